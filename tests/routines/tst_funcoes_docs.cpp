// Registry-number validators of qFuncoes, with a cross-check against python3-stdnum.
#include "qFuncoes.h"

#include "Exceptions.h"
#include "MessageBox.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace qFuncoes;

namespace {

struct Shown {
    QString text;
    QString caption;
    unsigned flags;
};

// Records the message boxes shown while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        vcl::SetMessageBoxHook([this](const QString &text, const QString &caption, unsigned flags) {
            shown.push_back({text, caption, flags});
            return int(vcl::IDOK);
        });
    }
    ~MessageRecorder() { vcl::SetMessageBoxHook({}); }
    QList<Shown> shown;
};

const char *const kPython = "/usr/bin/python3";

} // namespace

class TestFuncoesDocs : public QObject {
    Q_OBJECT
private slots:
    void cpf_data();
    void cpf();
    void cnpj_data();
    void cnpj();
    void pis_data();
    void pis();
    void pisConversionErrors();
    void cei_data();
    void cei();
    void ceiConversionErrors();
    void estado_data();
    void estado();
    void estadoExhaustivePairs();
    void nulo();
    void formataCpfCnpj_data();
    void formataCpfCnpj();
    void repeatedDigitsAgainstStdnum();
    void crossCheckStdnum();
};

// Columns shared by the two masked validators.
static void maskedColumns()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("message");
}

void TestFuncoesDocs::cpf_data()
{
    maskedColumns();
    QTest::newRow("valid") << "123.456.789-09" << true << "12345678909" << false;
    QTest::newRow("wrong check digits") << "123.456.789-10" << false << "12345678910" << true;
    QTest::newRow("no punctuation reads wrong positions") << "12345678909" << false << "123567909" << true;
    QTest::newRow("empty mask") << "   .   .   -" << false << "   .   .   -" << false;
    QTest::newRow("repeated digit accepted") << "111.111.111-11" << true << "11111111111" << false;
    QTest::newRow("all zeros accepted") << "000.000.000-00" << true << "00000000000" << false;
    QTest::newRow("half typed") << "123.4  .   -" << false << "1234     " << true;
    QTest::newRow("letter") << "123.456.78A-09" << false << "12345678A09" << true;
    QTest::newRow("blank check digit") << "123.456.789-0 " << false << "123456789" "0 " << true;
    QTest::newRow("empty") << "" << false << "" << true;
    QTest::newRow("other valid") << "529.982.247-25" << true << "52998224725" << false;
    QTest::newRow("leading zeros") << "000.000.001-91" << true << "00000000191" << false;
}

void TestFuncoesDocs::cpf()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, after);
    QFETCH(bool, message);
    MessageRecorder rec;
    QString s = input;
    QCOMPARE(vercpf(s), valid);
    QCOMPARE(s, after);
    QCOMPARE(rec.shown.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(rec.shown[0].text, QStringLiteral("Este C.P.F. esta errado !"));
        QCOMPARE(rec.shown[0].caption, QStringLiteral("Atenção!"));
        QCOMPARE(rec.shown[0].flags, unsigned(vcl::MB_OK | vcl::MB_ICONERROR));
    }
}

void TestFuncoesDocs::cnpj_data()
{
    maskedColumns();
    QTest::newRow("valid") << "11.222.333/0001-81" << true << "11222333000181" << false;
    QTest::newRow("wrong check digit") << "11.222.333/0001-82" << false << "11222333000182" << true;
    QTest::newRow("blank check digit: no message") << "11.222.333/0001-8 " << false << "1122233300018 " << false;
    QTest::newRow("letter: no message") << "11.2X2.333/0001-81" << false << "112X2333000181" << false;
    QTest::newRow("empty mask") << "  .   .   /    -" << false << "  .   .   /    -" << false;
    QTest::newRow("short: no message") << "11.222.333/0001-8" << false << "1122233300018" << false;
    QTest::newRow("empty: no message") << "" << false << "" << false;
    QTest::newRow("all zeros accepted") << "00.000.000/0000-00" << true << "00000000000000" << false;
    QTest::newRow("other valid") << "45.723.174/0001-10" << true << "45723174000110" << false;
}

void TestFuncoesDocs::cnpj()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, after);
    QFETCH(bool, message);
    MessageRecorder rec;
    QString s = input;
    QCOMPARE(VERCGC(s), valid);
    QCOMPARE(s, after);
    QCOMPARE(rec.shown.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(rec.shown[0].text, QStringLiteral("Este C.G.C. esta errado!"));
        QCOMPARE(rec.shown[0].caption, QStringLiteral("Atenção!"));
        QCOMPARE(rec.shown[0].flags, unsigned(vcl::MB_OK | vcl::MB_ICONERROR));
    }
}

void TestFuncoesDocs::pis_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("valid");
    QTest::newRow("check 0 from 11") << "12345678900" << true;
    QTest::newRow("check 4") << "12000000004" << true;
    QTest::newRow("wrong") << "12000000005" << false;
    QTest::newRow("characters after the 11th ignored") << "12345678900xyz" << true;
    QTest::newRow("check 10 becomes 0") << "40000000000" << true;
    QTest::newRow("check 10 is not 1") << "40000000001" << false;
    QTest::newRow("valid 2") << "17033259504" << true;
}

void TestFuncoesDocs::pis()
{
    QFETCH(QString, s);
    QFETCH(bool, valid);
    MessageRecorder rec;
    QCOMPARE(VPIS(s), valid);
    QVERIFY(rec.shown.isEmpty());
}

void TestFuncoesDocs::pisConversionErrors()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VPIS(QStringLiteral("1234567890")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VPIS(QStringLiteral("123.4567890")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VPIS(QStringLiteral("1234567890 ")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VPIS(QString()));
}

void TestFuncoesDocs::cei_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("valid");
    QTest::newRow("blanks around") << " 123456789803 " << true;
    QTest::newRow("11th digit 1") << "123456789013" << false;
    QTest::newRow("11th digit 5") << "123456789853" << false;
    QTest::newRow("d1 + d2 is 0") << "003456789809" << false;
    QTest::newRow("11 digits") << "12345678980" << false;
    QTest::newRow("13 digits") << "1234567898030" << false;
    QTest::newRow("wrong check") << "123456789804" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFuncoesDocs::cei()
{
    QFETCH(QString, s);
    QFETCH(bool, valid);
    QCOMPARE(ValidaCEI(s), valid);
}

void TestFuncoesDocs::ceiConversionErrors()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, ValidaCEI(QStringLiteral("12345678980a")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, ValidaCEI(QStringLiteral("12.456789803")));
}

void TestFuncoesDocs::estado_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower sp") << "sp" << true;
    QTest::newRow("DF") << "DF" << true;
    QTest::newRow("FN") << "FN" << true;
    QTest::newRow("mixed Ro") << "Ro" << true;
    QTest::newRow("PM straddles") << "PM" << false;
    QTest::newRow("XX") << "XX" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("single S") << "S" << true;
    QTest::newRow("single B") << "B" << true;
    QTest::newRow("single A (even only)") << "A" << false;
    QTest::newRow("run SPMG") << "SPMG" << true;
    QTest::newRow("run MGRJRS") << "MGRJRS" << true;
    QTest::newRow("run off pair") << "PMGR" << false;
    QTest::newRow("accented") << "SÃ" << false;
}

void TestFuncoesDocs::estado()
{
    QFETCH(QString, s);
    QFETCH(bool, valid);
    QCOMPARE(VESTADO(s), valid);
}

void TestFuncoesDocs::estadoExhaustivePairs()
{
    const QStringList states = QStringLiteral("AC AL AM AP BA CE DF ES FN GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO")
                                   .split(QLatin1Char(' '));
    QCOMPARE(states.size(), 28);
    int accepted = 0;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const QString pair = QString(QLatin1Char(a)) + QLatin1Char(b);
            const bool ok = VESTADO(pair);
            QCOMPARE(ok, states.contains(pair));
            QCOMPARE(VESTADO(pair.toLower()), ok);
            accepted += ok;
        }
    }
    QCOMPARE(accepted, 28);
}

void TestFuncoesDocs::nulo()
{
    QVERIFY(!VNULO(QStringLiteral("0")));
    QVERIFY(!VNULO(QString()));
    QVERIFY(VNULO(QStringLiteral("00")));
    QVERIFY(VNULO(QStringLiteral(" 0")));
    QVERIFY(VNULO(QStringLiteral("0,00")));
    QVERIFY(VNULO(QStringLiteral(" ")));
}

void TestFuncoesDocs::formataCpfCnpj_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cpf") << "12345678909" << "123.456.789-09";
    QTest::newRow("cnpj") << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("short keeps punctuation") << "123" << "12.3./-";
    QTest::newRow("no test of characters") << "abcdefghijk" << "abc.def.ghi-jk";
    QTest::newRow("long cut") << "1122233300018199" << "11.222.333/0001-81";
}

void TestFuncoesDocs::formataCpfCnpj()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(FormataCPFCNPJ(s), expected);
}

const char *const kNoStdnum = "python3-stdnum gave no verdicts: install the Debian package python3-stdnum (scripts/setup.sh)";

// Verdicts of python3-stdnum for "cpf <digits>" / "cnpj <digits>" lines.
static QList<bool> stdnumVerdicts(const QStringList &lines)
{
    QProcess py;
    py.start(QString::fromLatin1(kPython),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\n"
                             "from stdnum.br import cpf, cnpj\n"
                             "for line in sys.stdin:\n"
                             "    kind, number = line.split()\n"
                             "    ok = (cpf if kind == 'cpf' else cnpj).is_valid(number)\n"
                             "    sys.stdout.write('1\\n' if ok else '0\\n')\n")});
    if (!py.waitForStarted())
        return {};
    py.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    py.closeWriteChannel();
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    QList<bool> out;
    for (const QByteArray &l : py.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            out << (l == "1");
    return out;
}

void TestFuncoesDocs::repeatedDigitsAgainstStdnum()
{
    // Numbers of one repeated digit: vercpf accepts all of them (their check
    // digits are right); stdnum refuses at least the all-zero numbers.
    MessageRecorder rec;
    QStringList lines;
    for (char d = '0'; d <= '9'; ++d) {
        const QString digits(11, QLatin1Char(d));
        QString masked = FormataCPFCNPJ(digits);
        QVERIFY2(vercpf(masked), qPrintable(digits));
        lines << QStringLiteral("cpf ") + digits;
    }
    QString zeros = QStringLiteral("00.000.000/0000-00");
    QVERIFY(VERCGC(zeros));
    lines << QStringLiteral("cnpj 00000000000000");
    QVERIFY(rec.shown.isEmpty());
    const QList<bool> theirs = stdnumVerdicts(lines);
    QVERIFY2(theirs.size() == lines.size(), kNoStdnum);
    QCOMPARE(theirs.first(), false); // 000.000.000-00
    QCOMPARE(theirs.last(), false);  // 00.000.000/0000-00
}

void TestFuncoesDocs::crossCheckStdnum()
{
    // A sample of 10,000 CPF and 10,000 CNPJ: a third with computed check
    // digits, a third of those with one digit changed or two swapped, a third random.
    QRandomGenerator rng(20240611);
    auto randomDigits = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + rng.bounded(10));
        return s;
    };
    auto mod11 = [](const QString &s, const QList<int> &weights) {
        int sum = 0;
        for (int i = 0; i < weights.size(); ++i)
            sum += (s[i].unicode() - u'0') * weights[i];
        const int r = sum % 11;
        return QChar(u'0' + (r < 2 ? 0 : 11 - r));
    };
    auto withChecks = [&](QString base, bool isCpf) {
        if (isCpf) {
            base += mod11(base, {10, 9, 8, 7, 6, 5, 4, 3, 2});
            base += mod11(base, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
        } else {
            base += mod11(base, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
            base += mod11(base, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
        }
        return base;
    };
    auto repeated = [](const QString &s) { return s.count(s[0]) == s.size(); };

    QStringList lines;
    QStringList numbers;
    for (int kind = 0; kind < 2; ++kind) {
        const bool isCpf = kind == 0;
        const int len = isCpf ? 11 : 14;
        for (int i = 0; i < 10000; ++i) {
            QString n;
            switch (i % 3) {
            case 0: n = withChecks(randomDigits(len - 2), isCpf); break;
            case 1: {
                n = withChecks(randomDigits(len - 2), isCpf);
                const int p = rng.bounded(len - 1);
                if (rng.bounded(2))
                    n[p] = QChar(u'0' + rng.bounded(10));
                else
                    std::swap(n[p], n[p + 1]);
                break;
            }
            default: n = randomDigits(len); break;
            }
            if (repeated(n))
                continue; // asserted apart
            numbers << n;
            lines << (isCpf ? QStringLiteral("cpf ") : QStringLiteral("cnpj ")) + n;
        }
    }
    const QList<bool> theirs = stdnumVerdicts(lines);
    QVERIFY2(theirs.size() == lines.size(), kNoStdnum);

    MessageRecorder rec;
    int mismatches = 0, valid = 0, invalid = 0;
    QString firstMismatch;
    for (int i = 0; i < numbers.size(); ++i) {
        const bool isCpf = lines[i].startsWith(QLatin1String("cpf"));
        QString masked = FormataCPFCNPJ(numbers[i]);
        const qsizetype before = rec.shown.size();
        const bool ours = isCpf ? vercpf(masked) : VERCGC(masked);
        // A wrong number, and only a wrong one, shows one message.
        QCOMPARE(rec.shown.size() - before, ours ? 0 : 1);
        QCOMPARE(masked, numbers[i]);
        if (ours != theirs[i]) {
            ++mismatches;
            if (firstMismatch.isEmpty())
                firstMismatch = lines[i];
        }
        (ours ? valid : invalid)++;
    }
    QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 mismatches, first %2").arg(mismatches).arg(firstMismatch)));
    // The sample holds both kinds in number.
    QVERIFY(valid > numbers.size() / 4);
    QVERIFY(invalid > numbers.size() / 4);
}

QTEST_GUILESS_MAIN(TestFuncoesDocs)
#include "tst_funcoes_docs.moc"
