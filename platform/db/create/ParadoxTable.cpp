// New, empty Paradox tables (levels 3, 4, 5 and 7).
//
// Format note (offsets in hex, little endian). Every file but the .MB starts
// with the same common header; an empty table has no data blocks, so each
// file is its header alone.
//
// Common header (.DB .PX .Xnn .Ynn .XGn .YGn)
//   00 record length          02 header length (multiple of 0x800)
//   04 file type: 0 keyed .DB, 1 .PX, 2 unkeyed .DB, 3/6 non-maintained
//      .Xnn/.XGn, 5/8 maintained .Xnn/.XGn, 4/7 .Ynn/.YGn
//   05 block size in KB (1, 2, 3, 4, 8, 16, 32)
//   06 record count (0)       0A/0C/0E/10 next, count, first and last block (0)
//   15 .Xnn only: number of the indexed field
//   1E/20 .PX and .Y: index root block and levels (0, no blocks yet)
//   21 field count            23 key field count (.DB: primary key fields;
//      .X: indexed fields + primary key fields; .PX and .Y: 0)
//   25 0xFF00FF00 in .DB and .X of level 4 and up, else 0
//   29 sort order 0x54 ('intl' 850)
//   39 file version: 4 (level 3), 9 (level 4), 0x0B (level 5), 0x0C (level 7)
//   3E 0x1F 0x0F (.DB and .X)
//   55 .X only: 0x01 case-sensitive, + 0x10 descending, + 0x20 unique
// Level 4 and up, .DB and .X only (0x58..0x77):
//   58/5A 0x0100 + file version   60 DOS date and time of creation
//   64 field count + 1            6A code page (850)
// Then, from 0x78 (0x58 for level 3 and for .PX and .Y files):
//   field types and sizes, 2 bytes each (A:1..255, D:4, S:2, I:4, $:8, N:8,
//   L:1, T:4, @:8, +:4, Y:1..255, #: decimals 0..32 (17 bytes in a record),
//   M B F O G: 10 + leader length)
//   table name pointer (4 bytes, 0)
//   .DB and .X only: one name pointer (4 bytes, 0) per field
//   file name, 79 bytes (261 at level 7), NUL padded
//   .DB and .X only: field names (NUL terminated, code page 850), field
//   numbers (2 bytes each; in .X the table's numbers of the indexed and key
//   fields), sort order name "intl850"; .X adds the index name.
//
// .X records hold the indexed fields ("Sec Key" when there is one), the
// primary key fields not already indexed and "Hint" (S); .PX and .Y records
// hold their key fields plus 6 bytes (block, count, reserved).
//
// .MB blob file: a 4096-byte header block
//   00 block type 0           01 size in 4 KB blocks (1)   03 modification count (1)
//   05 82 73 02 00 29 00 (as found in files Paradox wrote)
//   0B base block size 0x1000 0D sub-allocated block size 0x1000
//   10 chunk size 0x10        11 chunks per block 0x40     13 threshold 0x800
#include "TableCreators.h"
#include "TableFiles_p.h"

#include "CodePages.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace db {

namespace {

using detail::ByteBuffer;

constexpr uint8_t kSortOrder = 0x54;
constexpr int kCodePage = 850;
const char kSortOrderName[] = "intl850";
constexpr int kMaxFields = 255;
constexpr int kMaxNameLength = 25;
constexpr int kMaxKeyFields = 16;
constexpr int kMaxComposite = 16;

enum PxType : uint8_t {
    pxAlpha = 0x01, pxDate = 0x02, pxShort = 0x03, pxLong = 0x04, pxCurrency = 0x05, pxNumber = 0x06,
    pxLogical = 0x09, pxMemo = 0x0C, pxBlob = 0x0D, pxFmtMemo = 0x0E, pxOle = 0x0F, pxGraphic = 0x10,
    pxTime = 0x14, pxTimestamp = 0x15, pxAutoInc = 0x16, pxBcd = 0x17, pxBytes = 0x18
};

struct PxField {
    QString name;
    QByteArray nameBytes;
    uint8_t type;
    uint8_t size;   // as stored in the header
    int length;     // bytes in a record
    int number;     // 1-based position in the table
};

struct SecIndex {
    QString name;
    QByteArray nameBytes; // code page 850
    QList<int> fields;  // 0-based positions of the indexed fields
    QList<int> keyFields; // primary key fields appended to the records
    bool caseInsensitive;
    bool descending;
    bool unique;
    bool maintained;
    bool composite; // .XGn/.YGn rather than .Xnn/.Ynn
    QString xExt, yExt;
};

QString Quoted(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

const rtl::CodePage &Page()
{
    return rtl::CodePage::Get(kCodePage);
}

bool IsBlob(uint8_t t)
{
    return t == pxMemo || t == pxBlob || t == pxFmtMemo || t == pxOle || t == pxGraphic;
}

uint8_t VersionId(int level)
{
    switch (level) {
    case 3: return 0x04;
    case 4: return 0x09;
    case 5: return 0x0B;
    default: return 0x0C;
    }
}

bool HasDataHeader(int level)
{
    return level >= 4;
}

int TableNameLength(int level)
{
    return level >= 7 ? 261 : 79;
}

QByteArray CheckedName(const QString &what, const QString &raw)
{
    const QString name = raw.trimmed();
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 name is empty").arg(what));
    if (name.size() > kMaxNameLength)
        throw EDatabaseError(QStringLiteral("%1 name %2 is too long: Paradox names have at most %3 characters")
                                 .arg(what, Quoted(name))
                                 .arg(kMaxNameLength));
    if (name == QLatin1String("#") || name.contains(QLatin1String("->")))
        throw EDatabaseError(QStringLiteral("Invalid %1 name %2").arg(what.toLower(), Quoted(name)));
    for (const QChar c : name) {
        if (c.unicode() < 32 || QStringLiteral("[]{}()\"").contains(c))
            throw EDatabaseError(QStringLiteral("Invalid %1 name %2: it cannot contain %3")
                                     .arg(what.toLower(), Quoted(name), Quoted(QString(c))));
        if (!Page().CanEncode(c))
            throw EDatabaseError(QStringLiteral("Invalid %1 name %2: %3 has no code in code page %4")
                                     .arg(what.toLower(), Quoted(name), Quoted(QString(c)))
                                     .arg(kCodePage));
    }
    return Page().Encode(name);
}

PxField MapField(const TFieldDef &def, int level, int number)
{
    PxField f;
    f.name = def.Name.trimmed();
    f.nameBytes = CheckedName(QStringLiteral("Field"), def.Name);
    f.number = number;
    int minLevel = 3;
    auto sized = [&](int lo, int hi, const char *kind) {
        if (def.Size < lo || def.Size > hi)
            throw EDatabaseError(QStringLiteral("Field %1: size %2 is out of range %3..%4 for %5")
                                     .arg(Quoted(f.name))
                                     .arg(def.Size)
                                     .arg(lo)
                                     .arg(hi)
                                     .arg(QLatin1String(kind)));
        return def.Size;
    };
    switch (def.DataType) {
    case ftString:
    case ftFixedChar:
        f.type = pxAlpha;
        f.length = sized(1, 255, "an alpha (A) field");
        f.size = uint8_t(f.length);
        break;
    case ftSmallint:
        f.type = pxShort;
        f.length = 2;
        break;
    case ftInteger:
    case ftWord:
        f.type = pxLong;
        f.length = 4;
        minLevel = 5;
        break;
    case ftAutoInc:
        f.type = pxAutoInc;
        f.length = 4;
        minLevel = 5;
        break;
    case ftFloat:
        f.type = pxNumber;
        f.length = 8;
        break;
    case ftCurrency:
        f.type = pxCurrency;
        f.length = 8;
        break;
    case ftBCD:
        f.type = pxBcd;
        f.size = uint8_t(sized(0, 32, "a BCD (#) field, whose size is its number of decimals"));
        f.length = 17;
        minLevel = 5;
        break;
    case ftDate:
        f.type = pxDate;
        f.length = 4;
        break;
    case ftTime:
        f.type = pxTime;
        f.length = 4;
        minLevel = 5;
        break;
    case ftDateTime:
        f.type = pxTimestamp;
        f.length = 8;
        minLevel = 5;
        break;
    case ftBoolean:
        f.type = pxLogical;
        f.length = 1;
        minLevel = 5;
        break;
    case ftBytes:
        f.type = pxBytes;
        f.length = sized(1, 255, "a bytes (Y) field");
        f.size = uint8_t(f.length);
        minLevel = 5;
        break;
    case ftMemo:
        f.type = pxMemo;
        f.length = 10 + sized(1, 240, "a memo (M) field");
        minLevel = 4;
        break;
    case ftFmtMemo:
        f.type = pxFmtMemo;
        f.length = 10 + sized(0, 240, "a formatted memo (F) field");
        minLevel = 4;
        break;
    case ftGraphic:
        f.type = pxGraphic;
        f.length = 10 + sized(0, 240, "a graphic (G) field");
        minLevel = 4;
        break;
    case ftBlob:
        f.type = pxBlob;
        f.length = 10 + sized(0, 240, "a binary (B) field");
        minLevel = 4;
        break;
    case ftParadoxOle:
    case ftDBaseOle:
        f.type = pxOle;
        f.length = 10 + sized(0, 240, "an OLE (O) field");
        minLevel = 4;
        break;
    default:
        throw EDatabaseError(
            QStringLiteral("Field %1: type %2 cannot be stored in a Paradox table").arg(Quoted(f.name), FieldTypeName(def.DataType)));
    }
    if (f.type != pxAlpha && f.type != pxBcd && f.type != pxBytes)
        f.size = uint8_t(f.length);
    if (level < minLevel)
        throw EDatabaseError(QStringLiteral("Field %1: type %2 needs Paradox table level %3 or higher (table level is %4)")
                                 .arg(Quoted(f.name), FieldTypeName(def.DataType))
                                 .arg(minLevel)
                                 .arg(level));
    return f;
}

// Positions of the fields named in "A;B".
QList<int> ResolveFields(const QString &indexName, const QString &list, const QList<PxField> &fields)
{
    QList<int> out;
    if (list.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Index %1 has no fields").arg(Quoted(indexName)));
    for (const QString &raw : list.split(QLatin1Char(';'))) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: empty field name in %2").arg(Quoted(indexName), Quoted(list)));
        int found = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw EDatabaseError(QStringLiteral("Index %1: unknown field %2").arg(Quoted(indexName), Quoted(name)));
        if (out.contains(found))
            throw EDatabaseError(QStringLiteral("Index %1: field %2 appears twice").arg(Quoted(indexName), Quoted(name)));
        const uint8_t t = fields.at(found).type;
        if (IsBlob(t) || t == pxBytes)
            throw EDatabaseError(QStringLiteral("Index %1: field %2 cannot be indexed (blob and bytes fields have no key)")
                                     .arg(Quoted(indexName), Quoted(fields.at(found).name)));
        out.append(found);
    }
    if (out.size() > kMaxKeyFields)
        throw EDatabaseError(
            QStringLiteral("Index %1 has %2 fields; a Paradox index has at most %3").arg(Quoted(indexName)).arg(out.size()).arg(kMaxKeyFields));
    return out;
}

uint32_t DosDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const uint32_t date = uint32_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const uint32_t time = uint32_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return (date << 16) | time;
}

int RoundHeader(int size)
{
    return std::max(0x800, (size + 0x7FF) / 0x800 * 0x800);
}

struct HeaderInfo {
    int level;
    int blockKb;
    uint8_t fileType;
    int recordLength;
    int keyFields;       // value stored at 0x23
    int indexFieldNumber = 0;
    uint8_t xFlags = 0;  // 0x55 of .X files
    QString fileName;    // stored file name
};

// Common header and the rest of a .DB or .X header.
QByteArray DataFileHeader(const HeaderInfo &h, const QList<PxField> &fields, const QList<int> &numbers,
                          const QByteArray &indexName, bool isX)
{
    const bool data = HasDataHeader(h.level);
    const int start = data ? 0x78 : 0x58;
    const int n = int(fields.size());
    ByteBuffer b(start);
    b.put16(0x00, uint16_t(h.recordLength));
    b.put8(0x04, h.fileType);
    b.put8(0x05, uint8_t(h.blockKb));
    b.put8(0x15, uint8_t(h.indexFieldNumber));
    b.put16(0x21, uint16_t(n));
    b.put16(0x23, uint16_t(h.keyFields));
    b.put32(0x25, data ? 0xFF00FF00u : 0u);
    b.put8(0x29, kSortOrder);
    b.put8(0x39, VersionId(h.level));
    b.put8(0x3E, 0x1F);
    b.put8(0x3F, 0x0F);
    if (isX)
        b.put8(0x55, h.xFlags);
    if (data) {
        const uint16_t v = uint16_t(0x0100 | VersionId(h.level));
        b.put16(0x58, v);
        b.put16(0x5A, v);
        b.put32(0x60, DosDateTime());
        b.put16(0x64, uint16_t(n + 1));
        b.put16(0x6A, uint16_t(kCodePage));
    }
    for (const PxField &f : fields) {
        b.append8(f.type);
        b.append8(f.size);
    }
    b.append32(0); // table name pointer
    for (int i = 0; i < n; ++i)
        b.append32(0); // field name pointers
    b.appendFixed(Page().Encode(h.fileName).left(TableNameLength(h.level) - 1), TableNameLength(h.level));
    for (const PxField &f : fields) {
        b.appendBytes(f.nameBytes);
        b.append8(0);
    }
    for (int num : numbers)
        b.append16(uint16_t(num));
    b.appendBytes(QByteArray(kSortOrderName));
    b.append8(0);
    if (isX) {
        b.appendBytes(indexName);
        b.append8(0);
    }
    const int headerSize = RoundHeader(b.size());
    b.put16(0x02, uint16_t(headerSize));
    b.resize(headerSize);
    return b.data();
}

// Header of a .PX or .Y file: the key fields, no names.
QByteArray IndexFileHeader(const HeaderInfo &h, const QList<PxField> &keyFields)
{
    ByteBuffer b(0x58);
    b.put16(0x00, uint16_t(h.recordLength));
    b.put8(0x04, h.fileType);
    b.put8(0x05, uint8_t(h.blockKb));
    b.put16(0x1E, 0);
    b.put8(0x20, 0);
    b.put16(0x21, uint16_t(keyFields.size()));
    b.put16(0x23, 0);
    b.put8(0x29, kSortOrder);
    b.put8(0x39, VersionId(h.level));
    for (const PxField &f : keyFields) {
        b.append8(f.type);
        b.append8(f.size);
    }
    b.append32(0);
    b.appendFixed(Page().Encode(h.fileName).left(TableNameLength(h.level) - 1), TableNameLength(h.level));
    const int headerSize = RoundHeader(b.size());
    b.put16(0x02, uint16_t(headerSize));
    b.resize(headerSize);
    return b.data();
}

QByteArray BlobFileHeader()
{
    ByteBuffer b(0x1000);
    b.put8(0x00, 0);
    b.put16(0x01, 1);
    b.put16(0x03, 1);
    // bytes 05..0A: values found in header blocks Paradox wrote (meaning unknown)
    b.putBytes(0x05, QByteArray("\x82\x73\x02\x00\x29\x00", 6));
    b.put16(0x0B, 0x1000);
    b.put16(0x0D, 0x1000);
    b.put8(0x10, 0x10);
    b.put16(0x11, 0x40);
    b.put16(0x13, 0x800);
    return b.data();
}

QString FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void CreateParadoxTable(const QString &fileName, int tableLevel, const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs)
{
    const int level = tableLevel == 0 ? 7 : tableLevel;
    if (level != 3 && level != 4 && level != 5 && level != 7)
        throw EDatabaseError(QStringLiteral("Paradox table level %1 is not supported (levels 3, 4, 5 and 7)").arg(tableLevel));
    const detail::TablePath path = detail::TablePath::parse(fileName, QStringLiteral(".DB"));

    // Fields
    if (fieldDefs.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 has no fields").arg(Quoted(path.base)));
    if (fieldDefs.size() > kMaxFields)
        throw EDatabaseError(QStringLiteral("Table %1 has %2 fields; a Paradox table holds at most %3")
                                 .arg(Quoted(path.base))
                                 .arg(fieldDefs.size())
                                 .arg(kMaxFields));
    QList<PxField> fields;
    QSet<QString> names;
    bool hasBlob = false;
    for (const TFieldDef &def : fieldDefs) {
        const PxField f = MapField(def, level, int(fields.size()) + 1);
        const QString key = f.name.toUpper();
        if (names.contains(key))
            throw EDatabaseError(QStringLiteral("Duplicate field name %1").arg(Quoted(f.name)));
        names.insert(key);
        hasBlob = hasBlob || IsBlob(f.type);
        fields.append(f);
    }

    // Primary key
    QList<int> primary;
    bool hasPrimary = false;
    for (const TIndexDef &def : indexDefs) {
        if (!def.Options.testFlag(ixPrimary))
            continue;
        const QString shown = def.Name.trimmed();
        if (hasPrimary)
            throw EDatabaseError(QStringLiteral("Index %1: a table has only one primary index").arg(Quoted(shown)));
        hasPrimary = true;
        if (def.Options.testFlag(ixExpression) || !def.Expression.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: Paradox indexes are on fields, not expressions").arg(Quoted(shown)));
        if (def.Options.testFlag(ixDescending))
            throw EDatabaseError(QStringLiteral("Index %1: a primary index cannot be descending").arg(Quoted(shown)));
        if (def.Options.testFlag(ixCaseInsensitive))
            throw EDatabaseError(QStringLiteral("Index %1: a primary index cannot be case-insensitive").arg(Quoted(shown)));
        if (!def.Filter.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: Paradox indexes have no filter").arg(Quoted(shown)));
        primary = ResolveFields(shown, def.Fields, fields);
        for (int i = 0; i < primary.size(); ++i) {
            if (primary.at(i) != i)
                throw EDatabaseError(QStringLiteral("Primary index %1: the key fields must be the first fields of the "
                                                    "table, in order; key field %2 is %3 but field %2 of the table is %4")
                                         .arg(Quoted(shown))
                                         .arg(i + 1)
                                         .arg(Quoted(fields.at(primary.at(i)).name), Quoted(fields.at(i).name)));
        }
    }

    // Secondary indexes
    QList<SecIndex> secondary;
    QSet<QString> indexNames;
    int composites = 0;
    for (const TIndexDef &def : indexDefs) {
        if (def.Options.testFlag(ixPrimary))
            continue;
        SecIndex s;
        s.name = def.Name.trimmed();
        s.nameBytes = CheckedName(QStringLiteral("Index"), def.Name);
        if (indexNames.contains(s.name.toUpper()))
            throw EDatabaseError(QStringLiteral("Duplicate index name %1").arg(Quoted(s.name)));
        indexNames.insert(s.name.toUpper());
        if (def.Options.testFlag(ixExpression) || !def.Expression.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: Paradox indexes are on fields, not expressions").arg(Quoted(s.name)));
        if (!def.Filter.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Index %1: Paradox indexes have no filter").arg(Quoted(s.name)));
        s.fields = ResolveFields(s.name, def.Fields, fields);
        s.caseInsensitive = def.Options.testFlag(ixCaseInsensitive);
        s.descending = def.Options.testFlag(ixDescending);
        s.unique = def.Options.testFlag(ixUnique);
        s.maintained = !def.Options.testFlag(ixNonMaintained);
        if ((s.descending || s.unique) && level < 7)
            throw EDatabaseError(QStringLiteral("Index %1: descending and unique secondary indexes need table level 7 "
                                                "(table level is %2)")
                                     .arg(Quoted(s.name))
                                     .arg(level));
        if (s.maintained && !hasPrimary)
            throw EDatabaseError(QStringLiteral("Index %1: a maintained secondary index needs a primary index; define "
                                                "one or make this index non-maintained")
                                     .arg(Quoted(s.name)));
        if (hasPrimary && s.fields.first() == 0)
            throw EDatabaseError(QStringLiteral("Index %1: a secondary index cannot start with the first field of the "
                                                "primary key (%2)")
                                     .arg(Quoted(s.name), Quoted(fields.first().name)));
        // A secondary index may be named after its field only when it is that
        // one field, case-sensitive: it is then the field's own .Xnn index.
        int namedField = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).name.compare(s.name, Qt::CaseInsensitive) == 0)
                namedField = i;
        const bool simple = s.fields.size() == 1 && !s.caseInsensitive && namedField == s.fields.first();
        if (namedField >= 0 && !simple)
            throw EDatabaseError(QStringLiteral("Index %1: only a single-field, case-sensitive index on field %1 may "
                                                "have that field's name")
                                     .arg(Quoted(s.name)));
        if (level < 4 && !simple)
            throw EDatabaseError(QStringLiteral("Index %1: composite, case-insensitive and named secondary indexes need "
                                                "table level 4 or higher; at level 3 an index is one field, "
                                                "case-sensitive and named after that field")
                                     .arg(Quoted(s.name)));
        s.composite = !simple;
        if (s.composite) {
            if (composites >= kMaxComposite)
                throw EDatabaseError(
                    QStringLiteral("Index %1: a Paradox table has at most %2 named or composite secondary indexes")
                        .arg(Quoted(s.name))
                        .arg(kMaxComposite));
            const QString digit = QString::number(composites, 16).toUpper();
            s.xExt = QStringLiteral("XG") + digit;
            s.yExt = QStringLiteral("YG") + digit;
            ++composites;
        } else {
            const QString nn = QStringLiteral("%1").arg(fields.at(s.fields.first()).number, 2, 16, QLatin1Char('0')).toUpper();
            s.xExt = QStringLiteral("X") + nn;
            s.yExt = QStringLiteral("Y") + nn;
        }
        for (int k : std::as_const(primary))
            if (!s.fields.contains(k))
                s.keyFields.append(k);
        if (s.fields.size() + s.keyFields.size() > 2 * kMaxKeyFields)
            throw EDatabaseError(QStringLiteral("Index %1 has too many fields").arg(Quoted(s.name)));
        secondary.append(s);
    }

    // Record sizes and the block size that holds them
    auto lengthOf = [&](const QList<int> &list) {
        int sum = 0;
        for (int i : list)
            sum += fields.at(i).length;
        return sum;
    };
    int recordLength = 0;
    for (const PxField &f : std::as_const(fields))
        recordLength += f.length;
    struct Need {
        int length;
        int count;
    };
    QList<Need> needs{{recordLength, hasPrimary ? 3 : 1}};
    if (hasPrimary)
        needs.append({lengthOf(primary) + 6, 3});
    for (const SecIndex &s : std::as_const(secondary)) {
        const int key = lengthOf(s.fields) + lengthOf(s.keyFields);
        needs.append({key + 2, 3});
        needs.append({key + 6, 3});
    }
    const QList<int> sizes = level >= 7 ? QList<int>{2, 4, 8, 16, 32} : level == 3 ? QList<int>{2, 3, 4} : QList<int>{2, 4};
    int blockKb = 0;
    for (int kb : sizes) {
        bool fits = true;
        for (const Need &n : needs)
            fits = fits && n.count * n.length <= kb * 1024 - 6;
        if (fits) {
            blockKb = kb;
            break;
        }
    }
    if (blockKb == 0)
        throw EDatabaseError(QStringLiteral("Record length %1 is too large for a Paradox level %2 %3 table")
                                 .arg(recordLength)
                                 .arg(level)
                                 .arg(hasPrimary ? QStringLiteral("keyed") : QStringLiteral("unkeyed")));

    // Files
    detail::StagedFiles files(path, [tableExt = path.ext.mid(1).toUpper()](const QString &ext) {
        if (ext == tableExt || ext == QLatin1String("PX") || ext == QLatin1String("MB") || ext == QLatin1String("VAL"))
            return true;
        if (ext.size() != 3 || (ext.at(0) != QLatin1Char('X') && ext.at(0) != QLatin1Char('Y')))
            return false;
        const QString rest = ext.mid(1);
        static const QString hex = QStringLiteral("0123456789ABCDEF");
        if (hex.contains(rest.at(0)) && hex.contains(rest.at(1)))
            return true;
        return rest.at(0) == QLatin1Char('G') && rest.at(1).isLetterOrNumber();
    });

    const QString tableName = FileNameOf(path.tableFile());
    if (hasPrimary) {
        HeaderInfo h{level, blockKb, 1, lengthOf(primary) + 6, 0, 0, 0, tableName};
        QList<PxField> keys;
        for (int i : std::as_const(primary))
            keys.append(fields.at(i));
        files.add(path.companion(QStringLiteral("PX")), IndexFileHeader(h, keys));
    }
    for (const SecIndex &s : std::as_const(secondary)) {
        QList<PxField> xf;
        QList<int> numbers;
        for (int i : s.fields) {
            xf.append(fields.at(i));
            numbers.append(fields.at(i).number);
        }
        if (s.fields.size() == 1) {
            xf.first().name = QStringLiteral("Sec Key");
            xf.first().nameBytes = QByteArrayLiteral("Sec Key");
        }
        for (int i : s.keyFields) {
            xf.append(fields.at(i));
            numbers.append(fields.at(i).number);
        }
        const QList<PxField> yf = xf;
        xf.append(PxField{QStringLiteral("Hint"), QByteArrayLiteral("Hint"), pxShort, 2, 2, 0});
        numbers.append(0);
        const int keyLength = lengthOf(s.fields) + lengthOf(s.keyFields);

        HeaderInfo hx{level,
                      blockKb,
                      uint8_t(s.composite ? (s.maintained ? 8 : 6) : (s.maintained ? 5 : 3)),
                      keyLength + 2,
                      int(yf.size()),
                      s.composite ? 0 : fields.at(s.fields.first()).number,
                      uint8_t((s.caseInsensitive ? 0x00 : 0x01) | (s.descending ? 0x10 : 0x00) | (s.unique ? 0x20 : 0x00)),
                      FileNameOf(path.companion(s.xExt))};
        files.add(path.companion(s.xExt), DataFileHeader(hx, xf, numbers, s.nameBytes, true));

        HeaderInfo hy{level, blockKb, uint8_t(s.composite ? 7 : 4), keyLength + 6, 0, 0, 0,
                      FileNameOf(path.companion(s.yExt))};
        files.add(path.companion(s.yExt), IndexFileHeader(hy, yf));
    }
    if (hasBlob)
        files.add(path.companion(QStringLiteral("MB")), BlobFileHeader());

    HeaderInfo hd{level, blockKb, uint8_t(hasPrimary ? 0 : 2), recordLength, int(primary.size()), 0, 0, tableName};
    QList<int> numbers;
    for (const PxField &f : std::as_const(fields))
        numbers.append(f.number);
    files.add(path.tableFile(), DataFileHeader(hd, fields, numbers, QByteArray(), false));
    files.commit();
}

namespace {
struct ParadoxRegistration {
    ParadoxRegistration() { RegisterTableCreator(ttParadox, &CreateParadoxTable); }
} g_paradoxRegistration;
} // namespace

} // namespace db
