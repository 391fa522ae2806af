// New, empty dBASE level 3 tables with a production MDX index.
//
// Format note (offsets in bytes, little endian).
//
// <name>.DBF, dBASE III PLUS header
//    0  version: 0x03, or 0x83 when the table has a memo field
//    1  date of last update: year - 1900, month, day
//    4  record count (0)
//    8  header length = 32 + 32 * fields + 1
//   10  record length = 1 (deletion flag) + sum of field lengths
//   28  0x01 when a production MDX index exists
//   29  language driver 0x02 (code page 850)
//   32  field descriptors, 32 bytes each:
//         0 name (up to 10 characters, NUL padded), 11 type (C N D L M),
//         16 length, 17 decimals, 31 0x01 when a tag indexes the field alone
//  end  0x0D ends the header, 0x1A ends the (empty) file
//
// <name>.DBT, dBASE III memo file: one 512-byte block
//    0  next free block (1), 16 version 0x03
//
// <name>.MDX, dBASE IV production index; pages of 512 bytes, blocks of two
// pages. Pages 0-3 hold the header and the tag table; every tag then has a
// header block and a root block (an empty leaf).
//    0  version 2               1  creation date (yy-1900, mm, dd)
//    4  table name (16 bytes)   20 pages per block (2)   22 block size (1024)
//   24  production flag 1       25 tag table entries (48) 26 entry length (32)
//   28  tags in use             30 tags + 1               31 0x1B
//   32  pages in file           36 first free page (0)    40 free blocks (0)
//   44  date of last update     529 0x01
//  544  tag table, 32 bytes per tag:
//         0 tag header page, 4 tag name (NUL terminated, 11 bytes), 15 0x10,
//         16/17/18 left child, right child and parent in the binary tree of
//         tag names (1-based, 0 = none), 19 0x02, 20 key type (C N D)
//  tag header (at its page):
//    0  root page               4  pages used by the tag (2)
//    8  key format: 0x10, + 0x08 descending, + 0x40 unique
//    9  key type                11 0x1B
//   12  key length (C: width, N: 12-byte BCD, D: 8-byte double)
//   14  keys per block = (1024 - 12) / item length
//   16  1 for date keys, else 0 18 item length = key length + 4, rounded up to 4
//   20  serial number (1)       23 unique flag
//   24  key expression (NUL terminated, up to 220 characters)
//  245  1 when a FOR condition exists; 246 0 (no keys yet)
//  248  first and 252 last leaf page (the root)
//  257  creation date           480 1 when the key is one field alone
//  762  FOR condition (NUL terminated)
//  empty root leaf: key count 0 and no right pointer, i.e. all zeros.
#include "TableCreators.h"
#include "TableFiles_p.h"
#include "XBaseExpression_p.h"

#include "CodePages.h"
#include "DbfFile.h"
#include "DbfLayout_p.h"

#include <QHash>
#include <QSet>

namespace db {

namespace {

// Offsets of the structures in the format note above.
namespace DbfHeader = xbase::layout::DbfHeader;
namespace FieldDescriptor = xbase::layout::DbfDescriptor;
namespace MemoHeader = xbase::layout::MemoHeader;
namespace MdxHeader = xbase::layout::MdxHeader;
namespace MdxTagEntry = xbase::layout::MdxTagEntry;
namespace MdxTagHeader = xbase::layout::MdxTagHeader;

using detail::ByteBuffer;
using detail::XBaseExprType;
using detail::XBaseField;

constexpr int kMaxFields = 128;        // dBASE III
constexpr int kMaxRecordLength = 4000; // dBASE III
constexpr int kNumericWidth = 19;      // widest dBASE III numeric field
constexpr int kMaxDecimals = 15;
constexpr int kMaxTags = 47;
constexpr int kMaxKeyLength = 100;
constexpr int kMaxExpression = 220;
constexpr int kPage = 512;
constexpr int kBlock = 1024;
constexpr uint8_t kLanguageDriver = 0x02; // cp850

struct Tag {
    QString name;
    QString expression;
    QString filter;
    char keyType;
    int keyLength;
    bool unique;
    bool descending;
    int singleField = -1; // index of the field when the key is that field alone
};

QString Quoted(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

bool IsXBaseName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z');
        const bool digit = (c >= '0' && c <= '9');
        if (i == 0 ? !letter : !(letter || digit || c == '_'))
            return false;
    }
    return true;
}

XBaseField MapField(const TFieldDef &def)
{
    XBaseField f;
    f.name = def.Name.trimmed().toUpper();
    if (f.name.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name is empty"));
    if (f.name.size() > 10)
        throw EDatabaseError(
            QStringLiteral("Field name %1 is too long: dBASE field names have at most 10 characters").arg(Quoted(def.Name)));
    if (!IsXBaseName(f.name))
        throw EDatabaseError(QStringLiteral("Invalid field name %1: a dBASE field name starts with a letter and holds "
                                            "only letters A-Z, digits and '_'")
                                 .arg(Quoted(def.Name)));
    f.decimals = 0;
    switch (def.DataType) {
    case ftString:
    case ftFixedChar:
        if (def.Size < 1 || def.Size > 254)
            throw EDatabaseError(QStringLiteral("Field %1: size %2 is out of range 1..254 for a character field")
                                     .arg(Quoted(f.name))
                                     .arg(def.Size));
        f.type = 'C';
        f.length = def.Size;
        break;
    case ftSmallint:
        f.type = 'N';
        f.length = 6; // -32768
        break;
    case ftWord:
        f.type = 'N';
        f.length = 5; // 65535
        break;
    case ftInteger:
        f.type = 'N';
        f.length = 11; // -2147483648
        break;
    case ftFloat:
        f.type = 'N';
        f.length = kNumericWidth;
        f.decimals = def.Precision > 0 ? def.Precision : 4;
        if (f.decimals > kMaxDecimals)
            throw EDatabaseError(QStringLiteral("Field %1: %2 decimals, a dBASE numeric field holds at most %3")
                                     .arg(Quoted(f.name))
                                     .arg(f.decimals)
                                     .arg(kMaxDecimals));
        break;
    case ftCurrency:
        f.type = 'N';
        f.length = kNumericWidth;
        f.decimals = 4;
        break;
    case ftBCD:
        if (def.Size < 0 || def.Size > kMaxDecimals)
            throw EDatabaseError(
                QStringLiteral("Field %1: size %2 is out of range 0..%3 for a BCD field (its number of decimals)")
                    .arg(Quoted(f.name))
                    .arg(def.Size)
                    .arg(kMaxDecimals));
        f.type = 'N';
        f.length = kNumericWidth;
        f.decimals = def.Size;
        break;
    case ftDate:
        f.type = 'D';
        f.length = 8;
        break;
    case ftBoolean:
        f.type = 'L';
        f.length = 1;
        break;
    case ftMemo:
    case ftFmtMemo:
    case ftGraphic:
    case ftBlob:
        f.type = 'M';
        f.length = 10;
        break;
    default:
        throw EDatabaseError(QStringLiteral("Field %1: type %2 cannot be stored in a dBASE level 3 table")
                                 .arg(Quoted(f.name), FieldTypeName(def.DataType)));
    }
    return f;
}

// Key of a field list "A;B": one field alone, or the fields made character
// and joined with '+'.
QString KeyFromFieldList(const QString &indexName, const QString &list, const QList<XBaseField> &fields)
{
    const QStringList parts = list.split(QLatin1Char(';'));
    QStringList terms;
    for (const QString &raw : parts) {
        const QString name = raw.trimmed().toUpper();
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: empty field name in %2").arg(Quoted(indexName), Quoted(list)));
        const XBaseField *field = nullptr;
        for (const XBaseField &f : fields)
            if (f.name == name)
                field = &f;
        if (!field)
            throw EDatabaseError(QStringLiteral("Index %1: unknown field %2").arg(Quoted(indexName), Quoted(raw.trimmed())));
        if (field->type == 'M' || field->type == 'L')
            throw EDatabaseError(QStringLiteral("Index %1: a %2 field (%3) cannot be indexed")
                                     .arg(Quoted(indexName),
                                          field->type == 'M' ? QStringLiteral("memo") : QStringLiteral("logical"),
                                          name));
        terms.append(name);
    }
    if (terms.size() == 1)
        return terms.first();
    for (QString &t : terms) {
        const XBaseField *field = nullptr;
        for (const XBaseField &f : fields)
            if (f.name == t)
                field = &f;
        if (field->type == 'N')
            t = field->decimals > 0 ? QStringLiteral("STR(%1,%2,%3)").arg(t).arg(field->length).arg(field->decimals)
                                    : QStringLiteral("STR(%1,%2)").arg(t).arg(field->length);
        else if (field->type == 'D')
            t = QStringLiteral("DTOS(%1)").arg(t);
    }
    return terms.join(QLatin1Char('+'));
}

Tag MapIndex(const TIndexDef &def, const QList<XBaseField> &fields)
{
    const QString shown = def.Name.trimmed();
    if (def.Options.testFlag(ixPrimary))
        throw EDatabaseError(QStringLiteral("Index %1: dBASE tables have no primary index").arg(Quoted(shown)));
    if (def.Options.testFlag(ixCaseInsensitive))
        throw EDatabaseError(QStringLiteral("Index %1: dBASE tables have no case-insensitive indexes").arg(Quoted(shown)));
    if (def.Options.testFlag(ixNonMaintained))
        throw EDatabaseError(
            QStringLiteral("Index %1: non-maintained (.NDX) indexes are not written; dBASE tags are always maintained")
                .arg(Quoted(shown)));
    Tag tag;
    tag.name = shown.toUpper();
    if (tag.name.isEmpty())
        throw EDatabaseError(QStringLiteral("Index name is empty: every dBASE index is a named tag"));
    if (tag.name.size() > 10)
        throw EDatabaseError(
            QStringLiteral("Index name %1 is too long: MDX tag names have at most 10 characters").arg(Quoted(shown)));
    if (!IsXBaseName(tag.name))
        throw EDatabaseError(QStringLiteral("Invalid index name %1: a tag name starts with a letter and holds only "
                                            "letters A-Z, digits and '_'")
                                 .arg(Quoted(shown)));
    tag.unique = def.Options.testFlag(ixUnique);
    tag.descending = def.Options.testFlag(ixDescending);

    if (!def.Expression.trimmed().isEmpty())
        tag.expression = def.Expression.trimmed();
    else if (def.Options.testFlag(ixExpression))
        tag.expression = def.Fields.trimmed();
    else if (def.Fields.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Index %1 has no fields").arg(Quoted(shown)));
    else
        tag.expression = KeyFromFieldList(shown, def.Fields, fields);
    if (tag.expression.isEmpty())
        throw EDatabaseError(QStringLiteral("Index %1 has no key expression").arg(Quoted(shown)));
    if (tag.expression.size() > kMaxExpression)
        throw EDatabaseError(QStringLiteral("Index %1: key expression longer than %2 characters")
                                 .arg(Quoted(shown))
                                 .arg(kMaxExpression));

    const XBaseExprType type = detail::AnalyzeXBaseExpression(tag.expression, fields);
    switch (type.type) {
    case 'C':
        if (type.length < 1 || type.length > kMaxKeyLength)
            throw EDatabaseError(QStringLiteral("Index %1: key length %2 is out of range 1..%3")
                                     .arg(Quoted(shown))
                                     .arg(type.length)
                                     .arg(kMaxKeyLength));
        tag.keyType = 'C';
        tag.keyLength = type.length;
        break;
    case 'N':
        tag.keyType = 'N';
        tag.keyLength = 12;
        break;
    case 'D':
        tag.keyType = 'D';
        tag.keyLength = 8;
        break;
    default:
        throw EDatabaseError(QStringLiteral("Index %1: a logical expression cannot be a key").arg(Quoted(shown)));
    }
    if (type.singleField) {
        const QString name = tag.expression.trimmed().toUpper();
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).name == name)
                tag.singleField = i;
    }

    tag.filter = def.Filter.trimmed();
    if (!tag.filter.isEmpty()) {
        if (tag.filter.size() > kMaxExpression)
            throw EDatabaseError(QStringLiteral("Index %1: FOR condition longer than %2 characters")
                                     .arg(Quoted(shown))
                                     .arg(kMaxExpression));
        if (detail::AnalyzeXBaseExpression(tag.filter, fields).type != 'L')
            throw EDatabaseError(QStringLiteral("Index %1: the FOR condition is not a logical expression").arg(Quoted(shown)));
    }
    return tag;
}

QByteArray Oem(const QString &text)
{
    return rtl::CodePage::Get(850).Encode(text);
}

QByteArray BuildDbf(const QList<XBaseField> &fields, const QList<Tag> &tags, bool hasMemo)
{
    QSet<int> tagged;
    for (const Tag &t : tags)
        if (t.singleField >= 0 && t.filter.isEmpty())
            tagged.insert(t.singleField);

    QByteArray h = xbase::DbfFile::BuildHeader(hasMemo ? 0x83 : 0x03, tags.isEmpty() ? 0x00 : 0x01, kLanguageDriver,
                                               detail::DbfFieldsOf(fields), 0);
    for (int i : std::as_const(tagged))
        h[DbfHeader::Size + FieldDescriptor::Size * i + FieldDescriptor::MdxField] = char(0x01);
    h.append(char(0x1A));
    return h;
}

QByteArray BuildDbt()
{
    ByteBuffer b(kPage);
    b.put32(MemoHeader::NextFree, 1); // block 0 is this header
    b.put8(MemoHeader::DbtVersion, 0x03);
    return b.data();
}

// Binary tree of the tag names in the order of the tag table (1-based links).
void TagTree(const QList<Tag> &tags, QList<uint8_t> &left, QList<uint8_t> &right, QList<uint8_t> &parent)
{
    const int n = int(tags.size());
    left = right = parent = QList<uint8_t>(n, 0);
    for (int i = 1; i < n; ++i) {
        int at = 0;
        for (;;) {
            QList<uint8_t> &side = tags.at(i).name < tags.at(at).name ? left : right;
            if (side[at] == 0) {
                side[at] = uint8_t(i + 1);
                parent[i] = uint8_t(at + 1);
                break;
            }
            at = side[at] - 1;
        }
    }
}

QByteArray BuildMdx(const QString &tableBase, const QList<Tag> &tags)
{
    const int n = int(tags.size());
    const int pages = 4 + 4 * n;
    ByteBuffer b(pages * kPage);
    uint8_t yy, mm, dd;
    detail::TodayYmd(yy, mm, dd);

    b.put8(MdxHeader::Version, 2);
    b.put8(MdxHeader::Created, yy);
    b.put8(MdxHeader::Created + 1, mm);
    b.put8(MdxHeader::Created + 2, dd);
    b.putBytes(MdxHeader::TableName, Oem(tableBase).left(16));
    b.put16(MdxHeader::PagesPerBlock, kBlock / kPage);
    b.put16(MdxHeader::BlockSize, kBlock);
    b.put8(MdxHeader::Production, 1);
    b.put8(MdxHeader::TagEntries, 48);
    b.put8(MdxHeader::EntryLength, MdxTagEntry::Size);
    b.put16(MdxHeader::TagsInUse, uint16_t(n));
    b.put8(MdxHeader::TagsPlusOne, uint8_t(n + 1));
    b.put8(MdxHeader::Marker, 0x1B);
    b.put32(MdxHeader::Pages, uint32_t(pages));
    b.put32(MdxHeader::FirstFree, 0);
    b.put32(MdxHeader::FreeBlocks, 0);
    b.put8(MdxHeader::Updated, yy);
    b.put8(MdxHeader::Updated + 1, mm);
    b.put8(MdxHeader::Updated + 2, dd);
    b.put8(MdxHeader::Flag529, 0x01);

    QList<uint8_t> left, right, parent;
    TagTree(tags, left, right, parent);
    for (int i = 0; i < n; ++i) {
        const Tag &t = tags.at(i);
        const int headerPage = 4 + 4 * i;
        const int rootPage = headerPage + 2;

        const int e = MdxHeader::TagTable + MdxTagEntry::Size * i;
        b.put32(e + MdxTagEntry::HeaderPage, uint32_t(headerPage));
        b.putBytes(e + MdxTagEntry::Name, t.name.toLatin1());
        b.put8(e + MdxTagEntry::Flag15, 0x10);
        b.put8(e + MdxTagEntry::Left, left.at(i));
        b.put8(e + MdxTagEntry::Right, right.at(i));
        b.put8(e + MdxTagEntry::Parent, parent.at(i));
        b.put8(e + MdxTagEntry::Flag19, 0x02);
        b.put8(e + MdxTagEntry::KeyType, uint8_t(t.keyType));

        const int h = headerPage * kPage;
        int itemLength = t.keyLength + 4;
        itemLength = (itemLength + 3) / 4 * 4;
        uint8_t format = 0x10;
        if (t.descending)
            format |= 0x08;
        if (t.unique)
            format |= 0x40;
        b.put32(h + MdxTagHeader::RootPage, uint32_t(rootPage));
        b.put32(h + MdxTagHeader::PagesUsed, kBlock / kPage);
        b.put8(h + MdxTagHeader::KeyFormat, format);
        b.put8(h + MdxTagHeader::KeyType, uint8_t(t.keyType));
        b.put8(h + MdxTagHeader::Marker, 0x1B);
        b.put16(h + MdxTagHeader::KeyLength, uint16_t(t.keyLength));
        b.put16(h + MdxTagHeader::KeysPerBlock, uint16_t((kBlock - 12) / itemLength));
        b.put16(h + MdxTagHeader::DateKeys, t.keyType == 'D' ? 1 : 0);
        b.put16(h + MdxTagHeader::ItemLength, uint16_t(itemLength));
        b.put8(h + MdxTagHeader::Serial, 1);
        b.put8(h + MdxTagHeader::Unique, t.unique ? 1 : 0);
        b.putBytes(h + MdxTagHeader::Expression, Oem(t.expression));
        if (!t.filter.isEmpty()) {
            b.put8(h + MdxTagHeader::HasFilter, 1);
            b.putBytes(h + MdxTagHeader::Filter, Oem(t.filter));
        }
        b.put8(h + MdxTagHeader::KeyCount, 0);
        b.put32(h + MdxTagHeader::FirstLeaf, uint32_t(rootPage));
        b.put32(h + MdxTagHeader::LastLeaf, uint32_t(rootPage));
        b.put8(h + MdxTagHeader::Created, yy);
        b.put8(h + MdxTagHeader::Created + 1, mm);
        b.put8(h + MdxTagHeader::Created + 2, dd);
        b.put8(h + MdxTagHeader::SingleField, t.singleField >= 0 ? 1 : 0);
        // root block (rootPage .. rootPage + 1) stays zero: an empty leaf
    }
    return b.data();
}

} // namespace

void CreateDBaseTable(const QString &fileName, int tableLevel, const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs)
{
    if (tableLevel != 0 && tableLevel != 3)
        throw EDatabaseError(
            QStringLiteral("dBASE table level %1 is not supported: tables are written at level 3").arg(tableLevel));
    const detail::TablePath path = detail::TablePath::parse(fileName, QStringLiteral(".DBF"));

    if (fieldDefs.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 has no fields").arg(Quoted(path.base)));
    if (fieldDefs.size() > kMaxFields)
        throw EDatabaseError(QStringLiteral("Table %1 has %2 fields; a dBASE level 3 table holds at most %3")
                                 .arg(Quoted(path.base))
                                 .arg(fieldDefs.size())
                                 .arg(kMaxFields));
    QList<XBaseField> fields;
    QSet<QString> names;
    int recordLength = 1;
    bool hasMemo = false;
    for (const TFieldDef &def : fieldDefs) {
        const XBaseField f = MapField(def);
        if (names.contains(f.name))
            throw EDatabaseError(QStringLiteral("Duplicate field name %1").arg(Quoted(f.name)));
        names.insert(f.name);
        recordLength += f.length;
        hasMemo = hasMemo || f.type == 'M';
        fields.append(f);
    }
    if (recordLength > kMaxRecordLength)
        throw EDatabaseError(QStringLiteral("Record length %1 exceeds the dBASE level 3 limit of %2 bytes")
                                 .arg(recordLength)
                                 .arg(kMaxRecordLength));

    if (indexDefs.size() > kMaxTags)
        throw EDatabaseError(
            QStringLiteral("%1 indexes requested; a production MDX holds at most %2 tags").arg(indexDefs.size()).arg(kMaxTags));
    QList<Tag> tags;
    QSet<QString> tagNames;
    for (const TIndexDef &def : indexDefs) {
        Tag t = MapIndex(def, fields);
        if (tagNames.contains(t.name))
            throw EDatabaseError(QStringLiteral("Duplicate index name %1").arg(Quoted(t.name)));
        tagNames.insert(t.name);
        tags.append(t);
    }

    const QString dbfExt = path.ext.mid(1).toUpper();
    detail::StagedFiles files(path, [dbfExt](const QString &ext) {
        return ext == dbfExt || ext == QLatin1String("DBT") || ext == QLatin1String("MDX");
    });
    if (hasMemo)
        files.add(path.companion(QStringLiteral("DBT")), BuildDbt());
    if (!tags.isEmpty())
        files.add(path.companion(QStringLiteral("MDX")), BuildMdx(path.base, tags));
    files.add(path.tableFile(), BuildDbf(fields, tags, hasMemo));
    files.commit();
}

namespace {
struct DBaseRegistration {
    DBaseRegistration() { RegisterTableCreator(ttDBase, &CreateDBaseTable); }
} g_dbaseRegistration;
} // namespace

} // namespace db
