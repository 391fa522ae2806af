// Character-set conversion routines of qFuncoes, with a cross-check against iconv.
#include "qFuncoes.h"

#include "CodePages.h"

#include <QProcess>
#include <QtTest>

using namespace qFuncoes;

namespace {
// The letters of the recoding table of ConvASC, in table order.
const QString kRecodedLetters = QStringLiteral("áÁãÃâÂäÄàÀéÉêÊëËíÍîÎïÏóÓõÕôÔöÖúÚûÛüÜçÇºñÑ");

QByteArray iconvBytes(const QByteArray &input, const char *from, const char *to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(from), QStringLiteral("-t"), QLatin1String(to)});
    if (!p.waitForStarted())
        return QByteArray();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray("<iconv failed>");
    return p.readAllStandardOutput();
}
} // namespace

class TestFuncoesCharsets : public QObject {
    Q_OBJECT
private slots:
    void tiraAcentos_data();
    void tiraAcentos();
    void tiraAcentosWholeTable();
    void ansiToAscii_data();
    void ansiToAscii();
    void imprimeAcentosAgrees();
    void convAsc_data();
    void convAsc();
    void convAscAgainstIconv();
    void oemToStrInvertsConvAsc();
    void oemToStrFollowsOemCodePage();
};

void TestFuncoesCharsets::tiraAcentos_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Ação") << "Ação" << "Acao";
    QTest::newRow("PÊSSEGO") << "PÊSSEGO" << "PESSEGO";
    QTest::newRow("outside the table") << "ÿýºß" << "ÿýºß";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("mixed") << "Ñandú, Ötzi, maçã" << "Nandu, Otzi, maca";
    QTest::newRow("non-Latin kept") << "€ ő Ω" << "€ ő Ω";
}

void TestFuncoesCharsets::tiraAcentos()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    const QString before = s;
    QCOMPARE(TiraAcentos(s), expected);
    QCOMPARE(s, before);
}

void TestFuncoesCharsets::tiraAcentosWholeTable()
{
    QCOMPARE(TiraAcentos(QStringLiteral("áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇ")),
             QStringLiteral("aeiouaeiouaeiouaeiouaoncAEIOUAEIOUAEIOUAEIOUAONC"));
    // Nothing else below U+0100 changes.
    const QString accented = QStringLiteral("áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇ");
    for (char16_t c = 0; c < 0x100; ++c) {
        if (accented.contains(QChar(c)))
            continue;
        QCOMPARE(TiraAcentos(QString(QChar(c))), QString(QChar(c)));
    }
}

void TestFuncoesCharsets::ansiToAscii_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Ação") << "Ação" << "Acao";
    QTest::newRow("São João") << "São João" << "Sao Joao";
    QTest::newRow("õ becomes a blank") << "põe" << "p e";
    QTest::newRow("ü becomes a colon") << "Müller" << "M:ller";
    QTest::newRow("at sign") << "a@b" << "a-b";
    QTest::newRow("ÿ") << "ÿ" << "a";
    QTest::newRow("Å and ø pass") << "Åø" << "Åø";
    QTest::newRow("Ô Ö to =") << "ÔÖ" << "==";
    QTest::newRow("first stage symbols") << QString::fromUtf16(u"Ž\u008F\u0090§\u00ADµ¶½") << "-++:i:+o";
    QTest::newRow("second stage only") << "ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÕÙÚÛÜàáâãäçèéêëìíîïñòóôöùúû"
                                       << "AAAAACEEEEIIIINOOOUUUUaaaaaceeeeiiiinoooouuu";
    QTest::newRow("not replaced") << "ÆÐ×ØÝÞßåæð÷øýþ" << "ÆÐ×ØÝÞßåæð÷øýþ";
    QTest::newRow("outside the ANSI page") << "Ωő" << "Ωő";
    QTest::newRow("empty") << "" << "";
}

void TestFuncoesCharsets::ansiToAscii()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(AnsiToAscii(s), expected);
    QCOMPARE(ImprimeAcentos(s), expected);
    QCOMPARE(AnsiToAscii(s).size(), s.size());
}

void TestFuncoesCharsets::imprimeAcentosAgrees()
{
    QString all;
    for (char16_t c = 1; c < 0x300; ++c)
        all += QChar(c);
    all += QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    QCOMPARE(ImprimeAcentos(all), AnsiToAscii(all));
}

void TestFuncoesCharsets::convAsc_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ação") << "ação" << QString::fromUtf16(u"a\u2021\u00C6o");
    QTest::newRow("º to the degree position") << "º" << QString::fromUtf16(u"\u00F8");
    QTest::newRow("ò passes") << "ò" << "ò";
    QTest::newRow("ASCII passes") << "abc XYZ 123 @#" << "abc XYZ 123 @#";
    QTest::newRow("controls") << "ÉüÇ" << QString::fromUtf16(u"\u0090\u0081\u20AC");
    QTest::newRow("empty") << "" << "";
}

void TestFuncoesCharsets::convAsc()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(ConvASC(s), expected);
}

void TestFuncoesCharsets::convAscAgainstIconv()
{
    QCOMPARE(rtl::AnsiCodePage(), 1252);
    const QString letters = QString(kRecodedLetters).remove(QChar(u'º'));
    QCOMPARE(letters.size(), 40);
    // Stored in Windows-1252, the recoded text is the code page 850 text.
    const QByteArray ours = rtl::ToAnsi(ConvASC(letters));
    const QByteArray theirs = iconvBytes(letters.toUtf8(), "UTF-8", "CP850");
    QCOMPARE(ours.toHex(' '), theirs.toHex(' '));
    QCOMPARE(rtl::ToAnsi(ConvASC(QStringLiteral("ação"))), QByteArray("\x61\x87\xC6\x6F"));
    // º goes to F8, the degree sign of code page 850, not to its own A7.
    QCOMPARE(rtl::ToAnsi(ConvASC(QStringLiteral("º"))), QByteArray("\xF8"));
    QCOMPARE(iconvBytes(QStringLiteral("º").toUtf8(), "UTF-8", "CP850"), QByteArray("\xA7"));
}

void TestFuncoesCharsets::oemToStrInvertsConvAsc()
{
    QCOMPARE(rtl::OemCodePage(), 850);
    for (QChar c : kRecodedLetters) {
        const QString back = OEMToStr(ConvASC(QString(c)));
        QCOMPARE(back, c == QChar(u'º') ? QStringLiteral("°") : QString(c));
    }
    const QString letters = QString(kRecodedLetters).remove(QChar(u'º'));
    QCOMPARE(OEMToStr(ConvASC(letters)), letters);
    QCOMPARE(OEMToStr(QString()), QString());
    QCOMPARE(OEMToStr(QStringLiteral("plain ASCII 123")), QStringLiteral("plain ASCII 123"));
}

void TestFuncoesCharsets::oemToStrFollowsOemCodePage()
{
    // Each character stands for its ANSI byte, read in the OEM code page: here 437.
    rtl::SetOemCodePage(437);
    const QString got = OEMToStr(QString(QChar(0x00E4)) + QChar(0x2021)); // bytes E4 87
    rtl::SetOemCodePage(850);
    QCOMPARE(got, QStringLiteral("Σç"));
}

QTEST_GUILESS_MAIN(TestFuncoesCharsets)
#include "tst_funcoes_charsets.moc"
