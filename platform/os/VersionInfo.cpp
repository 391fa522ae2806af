#include "VersionInfo.h"

#include <QFile>

#include <cstring>

namespace os {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'V', 'E', 'R', 'I', 'N', 'F'};
constexpr quint32 kFormat = 1;
constexpr qsizetype kHeaderSize = 16;
constexpr qint64 kMaxBlock = 16 * 1024 * 1024;

// Bounds-checked little-endian reader over a byte range.
class Reader {
public:
    Reader(const uchar *data, qint64 size) : m_p(data), m_size(size) {}
    bool ok() const { return m_ok; }
    qint64 pos() const { return m_pos; }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = quint16(m_p[m_pos] | m_p[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        if (!need(4))
            return 0;
        const quint32 v = quint32(m_p[m_pos]) | quint32(m_p[m_pos + 1]) << 8 | quint32(m_p[m_pos + 2]) << 16
                          | quint32(m_p[m_pos + 3]) << 24;
        m_pos += 4;
        return v;
    }
    QString text()
    {
        const quint32 len = u32();
        if (!need(len))
            return QString();
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m_p + m_pos), qsizetype(len));
        m_pos += len;
        return s;
    }

private:
    bool need(qint64 n)
    {
        if (!m_ok || n < 0 || m_size - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }
    const uchar *m_p;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
};

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void putText(QByteArray &out, const QString &s)
{
    const QByteArray u = s.toUtf8();
    putU32(out, quint32(u.size()));
    out.append(u);
}

QStringList queryParts(const QString &subBlock)
{
    QStringList parts;
    for (const QString &p : subBlock.split(u'\\'))
        if (!p.isEmpty())
            parts << p;
    return parts;
}

} // namespace

// Parses a block at data; returns an empty result unless every part is sound.
VersionInfo decodeVersionBlock(const uchar *data, qint64 available);

QString FixedFileInfo::FileVersionText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(fileVersion[0]).arg(fileVersion[1]).arg(fileVersion[2]).arg(fileVersion[3]);
}

QString FixedFileInfo::ProductVersionText() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(productVersion[0])
        .arg(productVersion[1])
        .arg(productVersion[2])
        .arg(productVersion[3]);
}

QString VersionInfo::TableName(quint16 language, quint16 codePage)
{
    return QStringLiteral("%1%2")
        .arg(language, 4, 16, QLatin1Char('0'))
        .arg(codePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString VersionInfo::TableName(quint32 translation)
{
    return TableName(quint16(translation & 0xffff), quint16(translation >> 16));
}

QStringList VersionInfo::StringTables() const
{
    QStringList names;
    for (const Table &t : m_tables)
        names << TableName(t.translation);
    return names;
}

const VersionInfo::Table *VersionInfo::findTable(const QString &name) const
{
    for (const Table &t : m_tables)
        if (TableName(t.translation).compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QStringList VersionInfo::Keys(const QString &table) const
{
    QStringList keys;
    if (const Table *t = findTable(table))
        for (const auto &e : t->entries)
            keys << e.first;
    return keys;
}

QString VersionInfo::Value(const QString &table, const QString &key) const
{
    QString v;
    QueryValue(QStringLiteral("\\StringFileInfo\\") + table + u'\\' + key, &v);
    return v;
}

bool VersionInfo::QueryValue(const QString &subBlock, QString *value) const
{
    const QStringList parts = queryParts(subBlock);
    if (IsEmpty() || parts.size() != 3 || parts[0].compare(QLatin1String("StringFileInfo"), Qt::CaseInsensitive) != 0)
        return false;
    const Table *t = findTable(parts[1]);
    if (!t)
        return false;
    for (const auto &e : t->entries) {
        if (e.first.compare(parts[2], Qt::CaseInsensitive) == 0) {
            if (value)
                *value = e.second;
            return true;
        }
    }
    return false;
}

bool VersionInfo::QueryTranslations(const QString &subBlock, QList<quint32> *table) const
{
    const QStringList parts = queryParts(subBlock);
    if (IsEmpty() || m_translations.isEmpty() || parts.size() != 2
        || parts[0].compare(QLatin1String("VarFileInfo"), Qt::CaseInsensitive) != 0
        || parts[1].compare(QLatin1String("Translation"), Qt::CaseInsensitive) != 0)
        return false;
    if (table)
        *table = m_translations;
    return true;
}

bool VersionInfo::QueryFixed(const QString &subBlock, FixedFileInfo *info) const
{
    if (IsEmpty() || !queryParts(subBlock).isEmpty() || !subBlock.contains(u'\\'))
        return false;
    if (info)
        *info = m_fixed;
    return true;
}

qint64 VersionInfo::Size() const
{
    if (!m_valid)
        return 0;
    return m_size > 0 ? m_size : Encode().size();
}

void VersionInfo::AddTranslation(quint16 language, quint16 codePage)
{
    m_translations << (quint32(codePage) << 16 | language);
    m_valid = true;
    m_size = 0;
}

void VersionInfo::SetValue(quint16 language, quint16 codePage, const QString &key, const QString &value)
{
    const quint32 tr = quint32(codePage) << 16 | language;
    Table *table = nullptr;
    for (Table &t : m_tables)
        if (t.translation == tr)
            table = &t;
    if (!table) {
        m_tables.append(Table{tr, {}});
        table = &m_tables.last();
    }
    bool replaced = false;
    for (auto &e : table->entries) {
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            replaced = true;
        }
    }
    if (!replaced)
        table->entries.append({key, value});
    m_valid = true;
    m_size = 0;
}

QByteArray VersionInfo::Encode() const
{
    QByteArray body;
    for (quint16 v : m_fixed.fileVersion)
        putU16(body, v);
    for (quint16 v : m_fixed.productVersion)
        putU16(body, v);
    putU32(body, m_fixed.fileFlagsMask);
    putU32(body, m_fixed.fileFlags);
    putU32(body, m_fixed.fileOS);
    putU32(body, m_fixed.fileType);
    putU32(body, m_fixed.fileSubtype);
    putU32(body, quint32(m_translations.size()));
    for (quint32 t : m_translations) {
        putU16(body, quint16(t & 0xffff));
        putU16(body, quint16(t >> 16));
    }
    putU32(body, quint32(m_tables.size()));
    for (const Table &t : m_tables) {
        putU16(body, quint16(t.translation & 0xffff));
        putU16(body, quint16(t.translation >> 16));
        putU32(body, quint32(t.entries.size()));
        for (const auto &e : t.entries) {
            putText(body, e.first);
            putText(body, e.second);
        }
    }
    QByteArray out(kMagic, sizeof kMagic);
    putU32(out, kFormat);
    putU32(out, quint32(kHeaderSize + body.size()));
    out.append(body);
    return out;
}

VersionInfo VersionInfo::Decode(const QByteArray &data)
{
    return decodeVersionBlock(reinterpret_cast<const uchar *>(data.constData()), data.size());
}

VersionInfo decodeVersionBlock(const uchar *data, qint64 available)
{
    VersionInfo none;
    if (available < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return none;
    Reader head(data + 8, 8);
    const quint32 format = head.u32();
    const quint32 total = head.u32();
    if (format != kFormat || total < kHeaderSize || qint64(total) > available || qint64(total) > kMaxBlock)
        return none;

    Reader r(data + kHeaderSize, qint64(total) - kHeaderSize);
    FixedFileInfo fixed;
    for (quint16 &v : fixed.fileVersion)
        v = r.u16();
    for (quint16 &v : fixed.productVersion)
        v = r.u16();
    fixed.fileFlagsMask = r.u32();
    fixed.fileFlags = r.u32();
    fixed.fileOS = r.u32();
    fixed.fileType = r.u32();
    fixed.fileSubtype = r.u32();

    VersionInfo info;
    info.SetFixed(fixed);
    const quint32 translations = r.u32();
    for (quint32 i = 0; i < translations && r.ok(); ++i) {
        const quint16 lang = r.u16();
        const quint16 cp = r.u16();
        if (r.ok())
            info.m_translations << (quint32(cp) << 16 | lang);
    }
    const quint32 tables = r.u32();
    for (quint32 i = 0; i < tables && r.ok(); ++i) {
        const quint16 lang = r.u16();
        const quint16 cp = r.u16();
        const quint32 entries = r.u32();
        VersionInfo::Table table;
        table.translation = quint32(cp) << 16 | lang;
        for (quint32 j = 0; j < entries && r.ok(); ++j) {
            QString key = r.text();
            QString value = r.text();
            if (r.ok())
                table.entries.append({std::move(key), std::move(value)});
        }
        info.m_tables.append(std::move(table));
    }
    if (!r.ok() || r.pos() != qint64(total) - kHeaderSize)
        return none;
    info.m_valid = true;
    info.m_size = total;
    return info;
}

namespace {

// Endian-aware field reader for ELF headers.
struct ElfView {
    const uchar *p;
    qint64 size;
    bool big;
    bool ok = true;

    quint64 get(qint64 off, int bytes)
    {
        if (off < 0 || bytes <= 0 || off > size - bytes) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 b = p[off + i];
            v |= big ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
        }
        return v;
    }
};

enum class ElfLookup { NotElf, NoSectionTable, NoSection, Found };

// Where the ".qvversion" section is.
ElfLookup findElfSection(const uchar *p, qint64 size, qint64 *offset, qint64 *length)
{
    if (size < 52 || std::memcmp(p, "\x7f" "ELF", 4) != 0)
        return ElfLookup::NotElf;
    const int cls = p[4];
    const int enc = p[5];
    if ((cls != 1 && cls != 2) || (enc != 1 && enc != 2))
        return ElfLookup::NotElf;
    const bool is64 = cls == 2;
    ElfView v{p, size, enc == 2};
    const int addr = is64 ? 8 : 4;
    const quint64 shoff = v.get(is64 ? 0x28 : 0x20, addr);
    const quint64 shentsize = v.get(is64 ? 0x3a : 0x2e, 2);
    quint64 shnum = v.get(is64 ? 0x3c : 0x30, 2);
    quint64 shstrndx = v.get(is64 ? 0x3e : 0x32, 2);
    const quint64 minEnt = is64 ? 64 : 40;
    if (!v.ok || shoff == 0 || shentsize < minEnt || shoff >= quint64(size))
        return ElfLookup::NoSectionTable;
    auto sh = [&](quint64 index, int field) -> quint64 {
        // field: 0 name, 1 type, 2 offset, 3 size, 4 link
        const qint64 base = qint64(shoff + index * shentsize);
        switch (field) {
        case 0: return v.get(base, 4);
        case 1: return v.get(base + 4, 4);
        case 2: return v.get(base + (is64 ? 0x18 : 0x10), addr);
        case 3: return v.get(base + (is64 ? 0x20 : 0x14), addr);
        default: return v.get(base + (is64 ? 0x28 : 0x18), 4);
        }
    };
    if (shnum == 0)
        shnum = sh(0, 3); // extended numbering
    if (shstrndx == 0xffff)
        shstrndx = sh(0, 4);
    if (!v.ok || shnum == 0 || shnum > 65536 * 16 || shstrndx >= shnum
        || (quint64(size) - shoff) / shentsize < shnum)
        return ElfLookup::NoSectionTable;
    const quint64 strOff = sh(shstrndx, 2);
    const quint64 strSize = sh(shstrndx, 3);
    if (!v.ok || strOff > quint64(size) || strSize > quint64(size) - strOff)
        return ElfLookup::NoSectionTable;
    static const char wanted[] = ".qvversion";
    for (quint64 i = 0; i < shnum; ++i) {
        const quint64 name = sh(i, 0);
        if (!v.ok)
            return ElfLookup::NoSectionTable;
        if (name + sizeof wanted > strSize)
            continue;
        if (std::memcmp(p + strOff + name, wanted, sizeof wanted) != 0)
            continue;
        const quint64 type = sh(i, 1);
        const quint64 off = sh(i, 2);
        const quint64 len = sh(i, 3);
        if (!v.ok || type == 8 /* no bits */ || off > quint64(size) || len > quint64(size) - off)
            return ElfLookup::NoSection;
        *offset = qint64(off);
        *length = qint64(len);
        return ElfLookup::Found;
    }
    return ElfLookup::NoSection;
}

VersionInfo searchBlock(const uchar *p, qint64 size)
{
    for (qint64 i = 0; i + kHeaderSize <= size; ++i) {
        const void *hit = std::memchr(p + i, kMagic[0], size_t(size - i));
        if (!hit)
            break;
        i = static_cast<const uchar *>(hit) - p;
        if (size - i >= kHeaderSize && std::memcmp(p + i, kMagic, sizeof kMagic) == 0) {
            VersionInfo info = decodeVersionBlock(p + i, size - i);
            if (!info.IsEmpty())
                return info;
        }
    }
    return VersionInfo();
}

} // namespace

VersionInfo ReadVersionInfo(const QString &fileName)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return VersionInfo();
    const qint64 size = f.size();
    if (size <= 0)
        return VersionInfo();
    QByteArray whole;
    const uchar *p = f.map(0, size);
    if (!p) {
        whole = f.readAll();
        p = reinterpret_cast<const uchar *>(whole.constData());
    }
    qint64 off = 0, len = 0;
    switch (findElfSection(p, size, &off, &len)) {
    case ElfLookup::Found: return searchBlock(p + off, len);
    case ElfLookup::NoSection: return VersionInfo();
    case ElfLookup::NoSectionTable: // section table stripped away: search it all
    case ElfLookup::NotElf: break;
    }
    return searchBlock(p, size);
}

qint64 VersionInfoSize(const QString &fileName) { return ReadVersionInfo(fileName).Size(); }

} // namespace os
