// Code page tables of the run-time layer, against the iconv program.
#include "CodePages.h"
#include "Exceptions.h"

#include <QProcess>
#include <QtTest>

using namespace rtl;

class TestRtlCodePages : public QObject {
    Q_OBJECT
private slots:
    void everyByteAgainstIconv_data();
    void everyByteAgainstIconv();
    void encodeDecode();
    void processCodePages();
    void unknownCodePage();
    void byteTranslation_data();
    void byteTranslation();
};

void TestRtlCodePages::everyByteAgainstIconv_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("1252") << 1252;
    QTest::newRow("850") << 850;
}

void TestRtlCodePages::everyByteAgainstIconv()
{
    QFETCH(int, page);
    const CodePage &cp = CodePage::Get(page);
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP%1").arg(page),
                                              QStringLiteral("-t"), QStringLiteral("UTF-8")});
        QVERIFY(iconv.waitForStarted());
        iconv.write(QByteArray(1, char(b)));
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished(10000));
        const QString theirs = QString::fromUtf8(iconv.readAllStandardOutput());
        QChar expected;
        if (iconv.exitCode() == 0) {
            QCOMPARE(theirs.size(), 1);
            expected = theirs[0];
        } else {
            // A byte the page leaves undefined stands for the control code of that value.
            QVERIFY2(b >= 0x80 && b <= 0x9F, qPrintable(QString::number(b, 16)));
            expected = QChar(char16_t(b));
            ++undefined;
        }
        QVERIFY2(cp.ToChar(uint8_t(b)) == expected,
                 qPrintable(QStringLiteral("byte %1: U+%2, iconv U+%3")
                                .arg(b, 2, 16)
                                .arg(cp.ToChar(uint8_t(b)).unicode(), 4, 16, QLatin1Char('0'))
                                .arg(expected.unicode(), 4, 16, QLatin1Char('0'))));
        // Every byte comes back.
        QCOMPARE(int(cp.ToByte(expected)), b);
        QVERIFY(cp.CanEncode(expected));
    }
    QCOMPARE(undefined, page == 1252 ? 5 : 0);
}

void TestRtlCodePages::encodeDecode()
{
    const CodePage &ansi = CodePage::Get(1252);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QCOMPARE(ansi.Encode(ansi.Decode(all)), all);
    const CodePage &oem = CodePage::Get(850);
    QCOMPARE(oem.Encode(oem.Decode(all)), all);
    // Characters a page lacks become '?'.
    QCOMPARE(ansi.Encode(QStringLiteral("aΩ€")), QByteArray("a?\x80"));
    QVERIFY(!ansi.CanEncode(QChar(0x03A9)));
    QCOMPARE(oem.Encode(QStringLiteral("ç€")), QByteArray("\x87?"));
    QCOMPARE(ansi.Decode(QByteArray()), QString());
}

void TestRtlCodePages::byteTranslation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("1252 to 850") << 1252 << 850;
    QTest::newRow("850 to 1252") << 850 << 1252;
}

void TestRtlCodePages::byteTranslation()
{
    // Every byte through the table, against iconv's translation of the whole
    // range; bytes iconv refuses are the ones the table marks unmapped.
    QFETCH(int, from);
    QFETCH(int, to);
    const ByteTranslation &t = ByteTranslation::Get(from, to);
    QCOMPARE(&t, &ByteTranslation::Get(from, to));
    int unmapped = 0;
    for (int b = 0; b < 256; ++b) {
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP%1").arg(from),
                                              QStringLiteral("-t"), QStringLiteral("CP%1").arg(to)});
        QVERIFY2(iconv.waitForStarted(), "iconv is missing (Debian package libc-bin)");
        iconv.write(QByteArray(1, char(b)));
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished(10000));
        const QByteArray theirs = iconv.readAllStandardOutput();
        const CodePage &src = CodePage::Get(from);
        // Undefined bytes of the source page decode to C1 controls here, which
        // iconv refuses; compare only characters both sides define.
        if (iconv.exitCode() == 0 && theirs.size() == 1) {
            QVERIFY2(t.mapped[b], qPrintable(QStringLiteral("byte %1").arg(b)));
            QCOMPARE(int(t.to[b]), int(uint8_t(theirs[0])));
        } else if (src.ToChar(uint8_t(b)).unicode() >= 0x80 && src.ToChar(uint8_t(b)).unicode() != b) {
            QVERIFY2(!t.mapped[b], qPrintable(QStringLiteral("byte %1").arg(b)));
            QCOMPARE(int(t.to[b]), int('?'));
        }
        unmapped += !t.mapped[b];
    }
    QVERIFY(unmapped > 0);
    // Apply, in place, counts what it could not translate.
    uint8_t buf[256];
    for (int b = 0; b < 256; ++b)
        buf[b] = uint8_t(b);
    QCOMPARE(t.Apply(buf, buf, 256), size_t(unmapped));
    for (int b = 0; b < 256; ++b)
        QCOMPARE(buf[b], t.to[b]);
}

void TestRtlCodePages::processCodePages()
{
    QCOMPARE(AnsiCodePage(), 1252);
    QCOMPARE(OemCodePage(), 850);
    QCOMPARE(ToAnsi(QStringLiteral("ação")), QByteArray("a\xE7\xE3o"));
    QCOMPARE(ToOem(QStringLiteral("ação")), QByteArray("a\x87\xC6o"));
    QCOMPARE(FromOem(QByteArray("\x87")), QStringLiteral("ç"));
    QCOMPARE(CharToAnsi(QChar(0x20AC)), uint8_t(0x80));
    QCOMPARE(AnsiToChar(0x80), QChar(0x20AC));
    QCOMPARE(CharToOem(QChar(u'º')), uint8_t(0xA7));
    QCOMPARE(OemToChar(0xF8), QChar(u'°'));
    SetOemCodePage(437);
    QCOMPARE(OemCodePage(), 437);
    QCOMPARE(OemToChar(0xE4), QChar(0x03A3));
    SetOemCodePage(850);
    QCOMPARE(OemToChar(0xE4), QChar(u'õ'));
}

void TestRtlCodePages::unknownCodePage()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, CodePage::Get(99999));
    QVERIFY_THROWS_EXCEPTION(EConvertError, SetAnsiCodePage(99999));
    QCOMPARE(AnsiCodePage(), 1252);
}

QTEST_GUILESS_MAIN(TestRtlCodePages)
#include "tst_rtl_codepages.moc"
