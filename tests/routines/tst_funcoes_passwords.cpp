// Password scrambling routines of qFuncoes.
#include "qFuncoes.h"

#include "CodePages.h"
#include "Exceptions.h"

#include <QtTest>

using namespace qFuncoes;

namespace {
const QByteArray kEnvKey = "BcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY";
const QString kSetKey = QStringLiteral("ZyxwvutsrqponmlkjihgfedcbaZYXWVUTSRQPONMLKJIHGFEDC");

// Every character that has a Windows-1252 code.
QString all1252()
{
    QString s;
    for (int b = 1; b < 256; ++b)
        s += rtl::AnsiToChar(uint8_t(b));
    return s;
}
} // namespace

class TestFuncoesPasswords : public QObject {
    Q_OBJECT
private slots:
    // The key tests run first: the environment is read at the first use of the key.
    void keyFromEnvironmentRejected();
    void keyFromEnvironment();
    void keySetter();
    void empties();
    void criptoKnownValues();
    void criptoKeyWalk();
    void criptoRoundTrip();
    void criptoFirstCharacterOnly();
    void senCriptRoundTrip_data();
    void senCriptRoundTrip();
    void senCriptOneCharacterKey();
    void senCriptChains();
    void gravSenha();
    void gravSenhaRoundTrip();
    void leSenhaWraps();
};

void TestFuncoesPasswords::keyFromEnvironmentRejected()
{
    for (const char *bad : {"short", "AbcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW1",
                            "AbcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", ""}) {
        qputenv("QVUTEIS_CRIPTO_KEY", bad);
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, cripto_e(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, cripto_d(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, CriptoKey());
    }
}

void TestFuncoesPasswords::keyFromEnvironment()
{
    qputenv("QVUTEIS_CRIPTO_KEY", kEnvKey);
    QCOMPARE(CriptoKey(), QString::fromLatin1(kEnvKey));
    // 'A' (65) + 'B' (66) = 131, the Windows-1252 small f with hook.
    QCOMPARE(cripto_e(QStringLiteral("A")), QString(QChar(0x0192)));
    // Read once: a later change of the environment does not count.
    qputenv("QVUTEIS_CRIPTO_KEY", kSetKey.toLatin1());
    QCOMPARE(CriptoKey(), QString::fromLatin1(kEnvKey));
    qunsetenv("QVUTEIS_CRIPTO_KEY");
}

void TestFuncoesPasswords::keySetter()
{
    const QString scrambledBefore = cripto_e(QStringLiteral("senha"));
    SetCriptoKey(kSetKey);
    QCOMPARE(CriptoKey(), kSetKey);
    QVERIFY(cripto_e(QStringLiteral("senha")) != scrambledBefore);
    for (const QString &bad : {QStringLiteral("abc"), QString(kSetKey).replace(5, 1, QStringLiteral("ç")),
                               QString(kSetKey).replace(5, 1, QStringLiteral(" ")), kSetKey + QStringLiteral("a"),
                               QString()}) {
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, SetCriptoKey(bad));
        QCOMPARE(CriptoKey(), kSetKey);
    }
}

void TestFuncoesPasswords::empties()
{
    QCOMPARE(cripto_e(QString()), QString());
    QCOMPARE(cripto_d(QString()), QString());
    QCOMPARE(SenCript(QString(), QStringLiteral("k")), QString());
    QCOMPARE(SenDescri(QString(), QStringLiteral("k")), QString());
    QCOMPARE(LESENHA(QString(), 3, 4), QString());
    // The empty text stores 256 blanks shifted by the offsets.
    const QString stored = GRAVSENHA(QString(), 1, 2);
    QCOMPARE(stored.size(), 256);
    for (int p = 1; p <= 256; ++p)
        QCOMPARE(stored[p - 1].unicode(), char16_t(p % 11 == 0 ? 0x21 : 0x22));
}

void TestFuncoesPasswords::criptoKnownValues()
{
    SetCriptoKey(kSetKey);
    // 'a' (97) + 'Z' (90) = 187 (»); 'a' + 'y' (121) = 218 (Ú).
    QCOMPARE(cripto_e(QStringLiteral("aa")), QStringLiteral("»Ú"));
    // '~' (126) + 'Z' = 216 (Ø); 'ÿ' (255) + 'y' = 376 - 256 = 120 ('x').
    QCOMPARE(cripto_e(QStringLiteral("~ÿ")), QStringLiteral("Øx"));
    // Sums landing in 80-9F hex give the Windows-1252 characters of those codes.
    // '&' (38) + 'Z' = 128: the Windows-1252 euro sign.
    QCOMPARE(cripto_e(QStringLiteral("&")), QString(QChar(0x20AC)));
    QCOMPARE(cripto_d(QStringLiteral("»Ú")), QStringLiteral("aa"));
    // cripto_d builds code points: 0x20AC read as 80 hex, minus 'Z', wraps to 0x26.
    QCOMPARE(cripto_d(QString(QChar(0x20AC))), QStringLiteral("&"));
    // 65 - 90 wraps to 231, built as the code point U+00E7.
    QCOMPARE(cripto_d(QStringLiteral("A")), QStringLiteral("ç"));
}

void TestFuncoesPasswords::criptoKeyWalk()
{
    SetCriptoKey(kSetKey);
    // Position 1 of the key only for the first character; then 2..50 in turn.
    const QString text(200, QLatin1Char('a'));
    const QString out = cripto_e(text);
    QCOMPARE(out.size(), 200);
    for (int i = 2; i <= 200; ++i) {
        const int keyPos = 2 + (i - 2) % 49;
        const int expected = (97 + kSetKey[keyPos - 1].unicode()) % 256;
        QCOMPARE(int(rtl::CharToAnsi(out[i - 1])), expected);
    }
    QCOMPARE(out[50], out[1]);  // character 51 uses key position 2 again
    QVERIFY(out[0] != out[49]); // key position 1 ('Z') is not reused
}

void TestFuncoesPasswords::criptoRoundTrip()
{
    SetCriptoKey(kSetKey);
    QString text;
    for (char16_t c = 1; c < 0x80; ++c)
        text += QChar(c);
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        text += QChar(c);
    text += QStringLiteral("Ação, coração, pêssego; ÀÉÎÕÜ");
    QCOMPARE(cripto_d(cripto_e(text)), text);
    // Windows-1252 codes 80-9F come back as the control characters of those codes.
    QCOMPARE(cripto_d(cripto_e(QStringLiteral("€ x ‚"))), QString(QChar(0x80)) + QStringLiteral(" x ") + QChar(0x82));
}

void TestFuncoesPasswords::criptoFirstCharacterOnly()
{
    const QString a = cripto_e(QStringLiteral("Xsenha123"));
    const QString b = cripto_e(QStringLiteral("Ysenha123"));
    QVERIFY(a[0] != b[0]);
    QCOMPARE(a.mid(1), b.mid(1));
    const QString c = SenCript(QStringLiteral("Xsenha123"), QStringLiteral("chave"));
    const QString d = SenCript(QStringLiteral("Ysenha123"), QStringLiteral("chave"));
    QCOMPARE(c.size(), d.size());
    for (int i = 0; i < c.size(); ++i)
        QVERIFY2(c[i] != d[i], qPrintable(QString::number(i)));
}

void TestFuncoesPasswords::senCriptRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty key") << "";
    QTest::newRow("one character") << "K";
    QTest::newRow("word") << "chave";
    QTest::newRow("accented key") << "ação€";
    QTest::newRow("key longer than text") << QString(300, QLatin1Char('q'));
}

void TestFuncoesPasswords::senCriptRoundTrip()
{
    QFETCH(QString, key);
    const QString text = all1252() + QStringLiteral("Minha senha secreta");
    const QString scrambled = SenCript(text, key);
    QCOMPARE(scrambled.size(), text.size());
    QVERIFY(scrambled != text);
    QCOMPARE(SenDescri(scrambled, key), text);
}

void TestFuncoesPasswords::senCriptOneCharacterKey()
{
    // Key code at odd positions, 0 at even ones; the sum runs on.
    const QString out = SenCript(QStringLiteral("aaaa"), QStringLiteral("K"));
    // 97+75+100 = 272 -> 16; +197 = 469 -> 213; +272 = 741 -> 229; +197 = 938 -> 170.
    QCOMPARE(out, QString(QChar(16)) + QChar(0xD5) + QChar(0xE5) + QChar(0xAA));
}

void TestFuncoesPasswords::senCriptChains()
{
    // Empty key: k is always 0.
    const QString out = SenCript(QStringLiteral("AB"), QString());
    // 65+100 = 165 (¥); 165+66+100 = 331 -> 75 ('K').
    QCOMPARE(out, QStringLiteral("¥K"));
    // Key "ab": a, b, 0, a, b, 0 ...
    const QString withKey = SenCript(QString(4, QChar(0x01)), QStringLiteral("ab"));
    // 1+97+100 = 198; +1+98+100 = 397 -> 141; +1+0+100 = 498 -> 242; +1+97+100 = 696 -> 184.
    QCOMPARE(withKey, QString(rtl::AnsiToChar(198)) + rtl::AnsiToChar(141) + rtl::AnsiToChar(242) + rtl::AnsiToChar(184));
}

void TestFuncoesPasswords::gravSenha()
{
    const QString stored = GRAVSENHA(QStringLiteral("abc"), 10, 10);
    QCOMPARE(stored, QStringLiteral("klm") + QString(253, QLatin1Char('*')));
    QCOMPARE(LESENHA(stored, 10, 10), QStringLiteral("abc") + QString(253, QLatin1Char(' ')));
    QCOMPARE(GRAVSENHA(QStringLiteral("  abc  "), 10, 10), stored);
    // Only the first 256 characters count.
    QString longText;
    for (int i = 0; i < 300; ++i)
        longText += QChar(u'a' + i % 26);
    QCOMPARE(GRAVSENHA(longText, 3, 5), GRAVSENHA(longText.left(256), 3, 5));
    // Positions that are multiples of 11 take the first offset.
    const QString z = GRAVSENHA(QString(256, QLatin1Char('A')), 1, 2);
    for (int p = 1; p <= 256; ++p)
        QCOMPARE(z[p - 1].unicode(), char16_t(p % 11 == 0 ? 'B' : 'C'));
    // Code points, not ANSI characters: 7F + 1 is U+0080.
    QCOMPARE(GRAVSENHA(QString(QChar(0x7F)), 0, 1)[0].unicode(), char16_t(0x80));
}

void TestFuncoesPasswords::gravSenhaRoundTrip()
{
    const QString text = QStringLiteral("Senha1 çÁ");
    QCOMPARE(LESENHA(GRAVSENHA(text, 5, 3), 5, 3), padr(text, 256));
    // Shifted beyond FF hex or into 80-9F hex, a position does not come back.
    QVERIFY(LESENHA(GRAVSENHA(QStringLiteral("ÿ"), 0, 1), 0, 1)[0] != QChar(u'ÿ'));
    QVERIFY(LESENHA(GRAVSENHA(QStringLiteral("}"), 0, 3), 0, 3)[0] != QChar(u'}'));
}

void TestFuncoesPasswords::leSenhaWraps()
{
    QCOMPARE(LESENHA(QString(QChar(5)), 0, 10)[0].unicode(), char16_t(0xFFFB));
    QCOMPARE(GRAVSENHA(QStringLiteral("a"), 0, -200)[0].unicode(), char16_t(0xFFFF - 102));
}

QTEST_GUILESS_MAIN(TestFuncoesPasswords)
#include "tst_funcoes_passwords.moc"
