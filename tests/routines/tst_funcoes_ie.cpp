// State registrations: published examples of every state, punctuation, and
// a cross-check against the npm package br-validations on generated numbers.
#include "qFuncoesIE.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace qFuncoes;

class TestFuncoesIE : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void wrong_data();
    void wrong();
    void formata_data();
    void formata();
    void mascaras();
    void againstBrValidations();
};

void TestFuncoesIE::examples_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("number");
    // Examples published with the states' check-digit rules.
    const char *rows[][2] = {
        {"AC", "01.004.823/001-12"}, {"AL", "240000048"},         {"AP", "030123459"},
        {"AM", "99.999.999-0"},      {"BA", "123456-63"},         {"BA", "612345-57"},
        {"BA", "1000003-06"},        {"CE", "06000001-5"},        {"DF", "07300001001-09"},
        {"GO", "10.987.654-7"},      {"MA", "120000385"},         {"MT", "0013000001-9"},
        {"MG", "062.307.904/0081"},  {"PA", "15-999999-5"},       {"PB", "06000001-5"},
        {"PR", "12345678-50"},       {"PE", "0321418-40"},        {"PE", "18.1.001.0000004-9"},
        {"PI", "012345679"},         {"RJ", "99.999.99-3"},       {"RN", "20.040.040-1"},
        {"RN", "20.0.040.040-0"},    {"RS", "224/3658792"},       {"RO", "0000000062521-3"},
        {"RR", "24006628-1"},        {"SC", "251.040.852"},       {"SP", "110.042.490.114"},
        {"SP", "P-01100424.3/002"},  {"SE", "27123456-3"},        {"TO", "29010227836"},
        {"sp", "110042490114"},      {"pe", " 032141840 "},       {"SP", "P011004243002"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s", r[0], r[1]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestFuncoesIE::examples()
{
    QFETCH(QString, uf);
    QFETCH(QString, number);
    QVERIFY(ValidaIE(number, uf));
}

void TestFuncoesIE::wrong_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("number");
    QTest::newRow("check digit") << "SP" << "110.042.490.115";
    QTest::newRow("first check digit") << "SP" << "110.042.491.114";
    QTest::newRow("another state") << "RJ" << "110.042.490.114";
    QTest::newRow("AC prefix") << "AC" << "02.004.823/001-12";
    QTest::newRow("AL company type") << "AL" << "241000048";
    QTest::newRow("short") << "SC" << "25104085";
    QTest::newRow("wrong punctuation") << "SC" << "251-040-852";
    QTest::newRow("half punctuated") << "SP" << "110.042490114";
    QTest::newRow("letters") << "SC" << "25104085X";
    QTest::newRow("isento") << "SP" << "ISENTO";
    QTest::newRow("rural without P") << "SP" << "-01100424.3/002";
    QTest::newRow("unknown state") << "XX" << "251040852";
    QTest::newRow("empty state") << "" << "251040852";
    QTest::newRow("empty") << "SC" << "";
}

void TestFuncoesIE::wrong()
{
    QFETCH(QString, uf);
    QFETCH(QString, number);
    QVERIFY(!ValidaIE(number, uf));
}

void TestFuncoesIE::formata_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SP") << "SP" << "110042490114" << "110.042.490.114";
    QTest::newRow("SP rural") << "SP" << "p011004243002" << "P-01100424.3/002";
    QTest::newRow("MG") << "MG" << "0623079040081" << "062.307.904/0081";
    QTest::newRow("BA 8") << "BA" << "12345663" << "123456-63";
    QTest::newRow("BA 9") << "BA" << "100000306" << "1000003-06";
    QTest::newRow("PE 14") << "PE" << "18100100000049" << "18.1.001.0000004-9";
    QTest::newRow("RS") << "rs" << "2243658792" << "224/3658792";
    QTest::newRow("already punctuated") << "AC" << "01.004.823/001-12" << "01.004.823/001-12";
    QTest::newRow("wrong digits still punctuated") << "SC" << "251040853" << "251.040.853";
    QTest::newRow("wrong length") << "SC" << "2510408" << "";
    QTest::newRow("unknown state") << "ZZ" << "251040852" << "";
}

void TestFuncoesIE::formata()
{
    QFETCH(QString, uf);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(FormataIE(number, uf), expected);
}

void TestFuncoesIE::mascaras()
{
    QCOMPARE(MascarasIE(QStringLiteral("sc")), QStringList{QStringLiteral("000.000.000")});
    // Two forms of one mask are one entry; the rural form has its own.
    QCOMPARE(MascarasIE(QStringLiteral("BA")), (QStringList{QStringLiteral("000000-00"), QStringLiteral("0000000-00")}));
    QCOMPARE(MascarasIE(QStringLiteral("SP")),
             (QStringList{QStringLiteral("000.000.000.000"), QStringLiteral("P-00000000.0/000")}));
    QVERIFY(MascarasIE(QStringLiteral("ZZ")).isEmpty());
    QVERIFY(MascarasIE(QString()).isEmpty());
    // Every mask punctuates a number of its form as FormataIE does.
    QCOMPARE(FormataIE(QStringLiteral("2243658792"), QStringLiteral("RS")).size(),
             MascarasIE(QStringLiteral("RS")).constFirst().size());
}

// Numbers of each state's forms that both sides know, with the right check
// digits (found through ValidaIE over every candidate) and with one digit
// changed; the verdicts of both must agree.
void TestFuncoesIE::againstBrValidations()
{
    const QString modules = QStringLiteral(QV_SOURCE_DIR "/tests/npm/node_modules");
    QVERIFY2(QDir(modules + QStringLiteral("/br-validations")).exists(),
             "npm package br-validations is missing: run scripts/setup.sh (installs tests/npm)");
    struct Form {
        const char *uf;
        int length;
        const char *prefix;
        int checkDigits; // trailing digits to search
        const char *lead; // literal before the digits (SP rural)
    };
    // RN's 10-digit form is left out: the peer reads its check digit at the
    // wrong position. TO's 9-digit form is unknown to the peer.
    const Form forms[] = {
        {"AC", 13, "01", 2, ""},  {"AL", 9, "240", 1, ""},  {"AL", 9, "248", 1, ""},  {"AP", 9, "03", 1, ""},
        {"AM", 9, "", 1, ""},     {"BA", 8, "1", 2, ""},    {"BA", 8, "6", 2, ""},    {"BA", 9, "03", 2, ""},
        {"BA", 9, "07", 2, ""},   {"CE", 9, "", 1, ""},     {"DF", 13, "07", 2, ""},  {"ES", 9, "", 1, ""},
        {"GO", 9, "10", 1, ""},   {"GO", 9, "15", 1, ""},   {"MA", 9, "12", 1, ""},   {"MT", 11, "", 1, ""},
        {"MS", 9, "28", 1, ""},   {"MG", 13, "", 2, ""},    {"PA", 9, "15", 1, ""},   {"PB", 9, "", 1, ""},
        {"PR", 10, "", 2, ""},    {"PE", 9, "", 2, ""},     {"PE", 14, "", 1, ""},    {"PI", 9, "", 1, ""},
        {"RJ", 8, "", 1, ""},     {"RN", 9, "20", 1, ""},   {"RS", 10, "", 1, ""},    {"RO", 14, "", 1, ""},
        {"RR", 9, "24", 1, ""},   {"SC", 9, "", 1, ""},     {"SP", 12, "", 0, ""},    {"SP", 12, "", 0, "P"},
        {"SE", 9, "", 1, ""},     {"TO", 11, "2901", 1, ""},
    };
    QRandomGenerator rng(2612);
    QStringList lines;
    QList<bool> ours;
    for (const Form &f : forms) {
        for (int n = 0; n < 300; ++n) {
            QString digits = QString::fromLatin1(f.prefix);
            while (digits.size() < f.length)
                digits += QChar(u'0' + rng.bounded(10));
            const QString lead = QString::fromLatin1(f.lead);
            QString valid;
            if (f.checkDigits == 0) {
                // SP: the check digits sit inside the number; search positions 8 and 11.
                for (int a = 0; a < 10 && valid.isEmpty(); ++a)
                    for (int b = 0; b < 10 && valid.isEmpty(); ++b) {
                        QString c = digits;
                        c[8] = QChar(u'0' + a);
                        if (!*f.lead)
                            c[11] = QChar(u'0' + b);
                        if (ValidaIE(lead + c, QLatin1String(f.uf)))
                            valid = lead + c;
                    }
            } else {
                const int tail = f.checkDigits == 2 ? 100 : 10;
                for (int v = 0; v < tail && valid.isEmpty(); ++v) {
                    QString c = digits.left(f.length - f.checkDigits) +
                                QString::number(v).rightJustified(f.checkDigits, QLatin1Char('0'));
                    if (ValidaIE(c, QLatin1String(f.uf)))
                        valid = c;
                }
            }
            const QString candidate = valid.isEmpty() ? lead + digits : valid;
            lines << QStringLiteral("%1 %2").arg(QLatin1String(f.uf), candidate);
            ours << ValidaIE(candidate, QLatin1String(f.uf));
            // One digit changed (after the prefix).
            QString changed = candidate;
            const int at = int(lead.size() + qstrlen(f.prefix) + rng.bounded(f.length - int(qstrlen(f.prefix))));
            changed[at] = QChar(u'0' + (changed[at].unicode() - u'0' + 1 + rng.bounded(9)) % 10);
            lines << QStringLiteral("%1 %2").arg(QLatin1String(f.uf), changed);
            ours << ValidaIE(changed, QLatin1String(f.uf));
        }
    }
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"),
                QStringLiteral("const BrV = require('%1/br-validations');\n"
                               "const lines = require('fs').readFileSync(0, 'utf8').split('\\n');\n"
                               "const out = [];\n"
                               "for (const l of lines) if (l) { const [uf, n] = l.split(' ');"
                               " out.push(BrV.ie(uf).validate(n) ? '1' : '0'); }\n"
                               "process.stdout.write(out.join('\\n') + '\\n');\n")
                    .arg(modules)});
    QVERIFY2(node.waitForStarted(), "node is missing (Debian package nodejs)");
    node.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    node.closeWriteChannel();
    QVERIFY(node.waitForFinished(120000));
    QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    const QList<QByteArray> theirs = node.readAllStandardOutput().split('\n');
    QVERIFY(theirs.size() >= lines.size());
    QStringList differ;
    int validCount = 0;
    for (int i = 0; i < lines.size(); ++i) {
        validCount += ours[i];
        if ((theirs[i] == "1") != ours[i])
            differ << lines[i] + (ours[i] ? QStringLiteral(" (ours valid)") : QStringLiteral(" (theirs valid)"));
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 10).join(QLatin1Char('\n'))));
    // Most generated numbers found their check digits (GO and AP bases may not).
    QVERIFY(validCount > lines.size() / 3);
}

QTEST_GUILESS_MAIN(TestFuncoesIE)
#include "tst_funcoes_ie.moc"
