// qFuncoes: password scrambling and storage.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "CodePages.h"
#include "Exceptions.h"

#include <QByteArray>
#include <optional>

namespace qFuncoes {

namespace {

// Built-in key used when neither SetCriptoKey nor QVUTEIS_CRIPTO_KEY gives one.
constexpr char kDefaultKey[] = "QvUteisKeyMbTrPsLdGhJcNwXzAqRfVyEoBuIkHnCsDmTgWlPa";
static_assert(sizeof kDefaultKey == 51);

constexpr int kKeyLength = 50;

std::optional<QByteArray> g_key; // ANSI codes of the key letters

bool isKey(const QString &key)
{
    if (key.size() != kKeyLength)
        return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return false;
    }
    return true;
}

QByteArray checkedKey(const QString &key, const QString &origin)
{
    if (!isKey(key))
        throw rtl::Exception(QStringLiteral("A chave de %1 deve ter 50 letras (A-Z, a-z).").arg(origin));
    return key.toLatin1();
}

const QByteArray &key()
{
    if (!g_key) {
        const QByteArray env = qgetenv("QVUTEIS_CRIPTO_KEY");
        if (!env.isNull())
            g_key = checkedKey(QString::fromLocal8Bit(env), QStringLiteral("QVUTEIS_CRIPTO_KEY"));
        else
            g_key = QByteArray(kDefaultKey);
    }
    return *g_key;
}

// Key code for the character at 0-based position i: key position 1 for the
// first character, then positions 2..50 in turn.
inline int keyCode(const QByteArray &k, qsizetype i)
{
    return uint8_t(k[i == 0 ? 0 : 1 + int((i - 1) % (kKeyLength - 1))]);
}

// Advances the position in the caller's key: k1 .. kL, then 0, then again.
class KeyWalk {
public:
    explicit KeyWalk(const QString &key) : m_key(key) {}
    int Next()
    {
        if (m_key.isEmpty())
            return 0;
        if (m_key.size() < m_q)
            m_q = 1;
        else
            ++m_q;
        return m_q <= m_key.size() ? rtl::CharToAnsi(m_key[m_q - 1]) : 0;
    }

private:
    const QString &m_key;
    int m_q = 0;
};

} // namespace

QString CriptoKey() { return QString::fromLatin1(key()); }

void SetCriptoKey(const QString &Key) { g_key = checkedKey(Key, QStringLiteral("cripto_e/cripto_d")); }

QString cripto_e(const QString &S)
{
    const QByteArray &k = key();
    QString r(S.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < S.size(); ++i)
        d[i] = rtl::AnsiToChar(uint8_t(rtl::CharToAnsi(S[i]) + keyCode(k, i)));
    return r;
}

QString cripto_d(const QString &S)
{
    const QByteArray &k = key();
    QString r(S.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < S.size(); ++i)
        d[i] = QChar(char16_t(uint8_t(rtl::CharToAnsi(S[i]) - keyCode(k, i))));
    return r;
}

QString SenCript(const QString &Senha, const QString &Chave)
{
    KeyWalk walk(Chave);
    unsigned sum = 0; // only its value modulo 256 matters
    QString r(Senha.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < Senha.size(); ++i) {
        const int k = walk.Next();
        sum += unsigned(rtl::CharToAnsi(Senha[i]) + k + 100);
        d[i] = rtl::AnsiToChar(uint8_t(sum));
    }
    return r;
}

QString SenDescri(const QString &Senha, const QString &Chave)
{
    KeyWalk walk(Chave);
    int previous = 0;
    QString r(Senha.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < Senha.size(); ++i) {
        const int k = walk.Next();
        const int c = rtl::CharToAnsi(Senha[i]);
        d[i] = rtl::AnsiToChar(uint8_t(c - k - previous - 100));
        previous = c;
    }
    return r;
}

QString GRAVSENHA(const QString &S, int Offset1, int Offset2)
{
    const QString t = padr(S, 256);
    QString r(256, Qt::Uninitialized);
    QChar *d = r.data();
    for (int p = 1; p <= 256; ++p) {
        const int offset = p % 11 == 0 ? Offset1 : Offset2;
        d[p - 1] = QChar(char16_t(unsigned(rtl::CharToAnsi(t[p - 1])) + unsigned(offset)));
    }
    return r;
}

QString LESENHA(const QString &S, int Offset1, int Offset2)
{
    QString r(S.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype p = 1; p <= S.size(); ++p) {
        const int offset = p % 11 == 0 ? Offset1 : Offset2;
        d[p - 1] = QChar(char16_t(unsigned(rtl::CharToAnsi(S[p - 1])) - unsigned(offset)));
    }
    return r;
}

} // namespace qFuncoes
