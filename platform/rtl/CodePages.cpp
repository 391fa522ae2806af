#include "CodePages.h"
#include "Exceptions.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <iconv.h>
#include <memory>
#include <QCoreApplication>

namespace rtl {

CodePage::CodePage(int number) : m_number(number)
{
    const QByteArray name = "CP" + QByteArray::number(number);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EConvertError(QCoreApplication::translate("rtl", "Code page %1 is not available").arg(number));
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[8];
        char *ip = &in, *op = out;
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        if (r != size_t(-1) && ol == sizeof out - 2)
            m_toUnicode[b] = char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
        else
            m_toUnicode[b] = char16_t(b); // undefined byte: the control code of that value
    }
    iconv_close(cd);
    for (auto &v : m_fromUnicode)
        v = 0xFFFF;
    // Lowest byte wins where two bytes decode to one character.
    for (int b = 255; b >= 0; --b)
        m_fromUnicode[m_toUnicode[b]] = uint16_t(b);
}

uint8_t CodePage::ToByte(QChar c) const
{
    const uint16_t v = m_fromUnicode[c.unicode()];
    return v == 0xFFFF ? uint8_t('?') : uint8_t(v);
}

bool CodePage::CanEncode(QChar c) const { return m_fromUnicode[c.unicode()] != 0xFFFF; }

QString CodePage::Decode(const char *data, qsizetype size) const
{
    QString r(size, Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = QChar(m_toUnicode[uint8_t(data[i])]);
    return r;
}

QByteArray CodePage::Encode(const QString &text) const
{
    QByteArray r(text.size(), Qt::Uninitialized);
    char *d = r.data();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uint16_t v = m_fromUnicode[s[i].unicode()];
        d[i] = v == 0xFFFF ? '?' : char(v);
    }
    return r;
}

const CodePage &CodePage::Get(int number)
{
    static QMutex mutex;
    static QHash<int, std::shared_ptr<CodePage>> pages;
    QMutexLocker lock(&mutex);
    auto it = pages.find(number);
    if (it != pages.end())
        return **it;
    std::shared_ptr<CodePage> page(new CodePage(number));
    pages.insert(number, page);
    return *page;
}

const ByteTranslation &ByteTranslation::Get(int from, int to)
{
    static QMutex mutex;
    static QHash<QPair<int, int>, std::shared_ptr<ByteTranslation>> tables;
    const CodePage &src = CodePage::Get(from);
    const CodePage &dst = CodePage::Get(to);
    QMutexLocker lock(&mutex);
    const QPair<int, int> key(from, to);
    auto it = tables.find(key);
    if (it != tables.end())
        return **it;
    auto t = std::make_shared<ByteTranslation>();
    for (int b = 0; b < 256; ++b) {
        const QChar c = src.ToChar(uint8_t(b));
        t->mapped[b] = dst.CanEncode(c);
        t->to[b] = dst.ToByte(c);
    }
    tables.insert(key, t);
    return *t;
}

size_t ByteTranslation::Apply(const uint8_t *in, uint8_t *out, size_t n) const noexcept
{
    size_t missing = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        missing += !mapped[b];
        out[i] = to[b];
    }
    return missing;
}

namespace {
std::atomic<const CodePage *> g_ansi{nullptr};
std::atomic<const CodePage *> g_oem{nullptr};

const CodePage &ansi()
{
    const CodePage *p = g_ansi.load(std::memory_order_acquire);
    if (!p) {
        p = &CodePage::Get(1252);
        g_ansi.store(p, std::memory_order_release);
    }
    return *p;
}

const CodePage &oem()
{
    const CodePage *p = g_oem.load(std::memory_order_acquire);
    if (!p) {
        p = &CodePage::Get(850);
        g_oem.store(p, std::memory_order_release);
    }
    return *p;
}
} // namespace

int AnsiCodePage() { return ansi().Number(); }
void SetAnsiCodePage(int number) { g_ansi.store(&CodePage::Get(number)); }
int OemCodePage() { return oem().Number(); }
void SetOemCodePage(int number) { g_oem.store(&CodePage::Get(number)); }

QByteArray ToAnsi(const QString &text) { return ansi().Encode(text); }
QString FromAnsi(const QByteArray &bytes) { return ansi().Decode(bytes); }
uint8_t CharToAnsi(QChar c) { return ansi().ToByte(c); }
QChar AnsiToChar(uint8_t byte) { return ansi().ToChar(byte); }
QByteArray ToOem(const QString &text) { return oem().Encode(text); }
QString FromOem(const QByteArray &bytes) { return oem().Decode(bytes); }
uint8_t CharToOem(QChar c) { return oem().ToByte(c); }
QChar OemToChar(uint8_t byte) { return oem().ToChar(byte); }

} // namespace rtl
