/*
 * Reads xBase tables through XbaseTable to report their structure, export their records as CSV,
 * and check or repair them. ReadTableInfo gathers header, field and tag facts, and DbfStructure
 * turns them into text. WriteDbfCsv walks the records in physical order, or in the order of a
 * named tag, and skips deleted records unless IncludeDeleted is set. When the separator is a
 * nonzero ASCII character it writes through CsvBuffer, which converts each raw byte through
 * precomputed UTF-8 tables; any other separator goes through writeDbfCsvText, which builds each
 * cell as a QString through valueText. checkInto compares the file size with the header, decodes
 * every field and matches each tag's entries against keys recomputed from the records; CheckTable
 * reports its findings, and RepairTable cuts trailing bytes, rebuilds the tags and checks again.
 */
#include "XbaseTools.h"

#include "CodePages.h"
#include "DateTime.h"
#include "DbTypes.h"
#include "Numbers.h"
#include "xbase/FieldCodec.h"
#include "xbase/MemoFile.h"
#include "xbase/XbaseTable.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <string>
#include <map>
#include <memory>
#include <set>

namespace db {

using namespace xbase;

// Index reading is switched off when useIndex is false, so Tags stays empty and IndexFile is an
// empty string. RecordCount is narrowed to int.
DbfTableInfo ReadTableInfo(const QString &fileName, bool useIndex)
{
    XbaseTable table(fileName, XbaseTable::Options{true, false, !useIndex});
    const DbfFile &dbf = table.Dbf();
    DbfTableInfo info;
    info.FileName = fileName;
    info.Version = dbf.Version();
    info.CodePage = dbf.CodePage().Number();
    info.CodePageMark = dbf.CodePageMark();
    info.RecordCount = int(dbf.RecordCount());
    info.RecordLength = dbf.RecordLength();
    info.IndexFile = table.Index() ? table.Index()->Path() : QString();
    info.MemoFile = table.Memo() ? table.Memo()->Path() : QString();
    // Fields of type '0' are left out, the same rule the CSV export applies when it builds its
    // field list.
    for (const DbfField &f : dbf.Fields())
        if (f.Type != '0')
            info.Fields.append({f.Name, QChar::fromLatin1(f.Type), f.Length, f.Decimals});
    // The loop tests table.Index() first, so a table without an index produces no tag entries.
    for (int i = 0; table.Index() && i < table.Index()->TagCount(); ++i) {
        const CdxTag *t = table.Index()->Tag(i);
        info.Tags.append({t->Name(), t->KeyExpression(), t->ForExpression(), t->KeyLength(), t->Descending(), t->Unique()});
    }
    return info;
}

// The version is shown as two hex digits, so 3 becomes "0x03". A negative width such as -10
// left-aligns the field and tag names in ten columns, and the field length is right-aligned in
// three.
QString DbfStructure(const QString &fileName, bool useIndex)
{
    const DbfTableInfo info = ReadTableInfo(fileName, useIndex);
    QString s;
    s += QStringLiteral("Table: %1\n").arg(info.FileName);
    s += QStringLiteral("Version: 0x%1, code page %2, %3 records of %4 bytes\n")
             .arg(info.Version, 2, 16, QLatin1Char('0'))
             .arg(info.CodePage)
             .arg(info.RecordCount)
             .arg(info.RecordLength);
    s += QStringLiteral("Fields:\n");
    for (const DbfFieldInfo &f : info.Fields)
        s += QStringLiteral("  %1 %2 %3 %4\n").arg(f.Name, -10).arg(f.Type).arg(f.Length, 3).arg(f.Decimals);
    // An empty tag list gives the single line "Tags: none"; otherwise "Tags:" is followed by one
    // line per tag.
    s += QStringLiteral("Tags:%1\n").arg(info.Tags.isEmpty() ? QStringLiteral(" none") : QString());
    for (const DbfTagInfo &t : info.Tags) {
        s += QStringLiteral("  %1 %2").arg(t.Name, -10).arg(t.KeyExpression);
        if (!t.ForExpression.isEmpty())
            s += QStringLiteral(" FOR %1").arg(t.ForExpression);
        if (t.Descending)
            s += QStringLiteral(" DESCENDING");
        if (t.Unique)
            s += QStringLiteral(" UNIQUE");
        s += QLatin1Char('\n');
    }
    return s;
}

namespace {

// A cell is returned unchanged unless it holds the separator, a double quote, CR or LF. When it
// does, the quotes are doubled and the cell is wrapped, so a"b becomes "a""b".
QString csvQuote(const QString &v, QChar sep)
{
    if (!v.contains(sep) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n'))
        && !v.contains(QLatin1Char('\r')))
        return v;
    QString q = v;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Pads to two digits, so 7 gives "07" and 12 stays "12".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A date field as YYYY-MM-DD; blanks or zeros are an empty date. Anything
// else that is no calendar date is an empty cell and a warning.
QString dateText(const FieldCodec &codec, const DbfField &f, int i, const uint8_t *rec, uint32_t recno,
                 const CsvOptions &options)
{
    const QByteArray raw = codec.Raw(i, rec);
    bool empty = true;
    for (char c : raw)
        empty = empty && (c == ' ' || c == '0' || c == '\0');
    if (empty)
        return QString();
    // Bytes that are neither blanks nor zeros but give Julian day 0 become an empty cell. The
    // Warning callback is optional, and when set it receives the record number, the field name and
    // the raw bytes.
    if (codec.GetJulian(i, rec) == 0) {
        if (options.Warning)
            options.Warning(QStringLiteral("record %1, field %2: '%3' is no date; written as an empty cell")
                                .arg(recno)
                                .arg(f.Name, QString::fromLatin1(raw)));
        return QString();
    }
    int y, m, d;
    rtl::DecodeDate(codec.GetDateTime(i, rec), y, m, d);
    // The year is zero-padded to four digits, so year 987 is written as 0987.
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(two(m), two(d));
}

// Memo fields are handled before the null test. A type 'M' memo without flag 0x04 is decoded
// through the table's code page; every other memo kind, and 'M' with that flag, is written as
// lowercase hex of its bytes. A FieldCodec is built on each call.
QString valueText(XbaseTable &table, int i, const uint8_t *rec, uint32_t recno, const CsvOptions &options)
{
    const DbfFile &dbf = table.Dbf();
    const DbfField &f = dbf.Fields()[size_t(i)];
    FieldCodec codec(dbf);
    if (f.IsMemo()) {
        int type = 0;
        const QByteArray bytes = table.ReadMemo(i, rec, &type);
        if (f.Type == 'M' && !(f.Flags & 0x04))
            return dbf.CodePage().Decode(bytes);
        return QString::fromLatin1(bytes.toHex());
    }
    if (codec.IsNull(i, rec))
        return QString();
    switch (f.Type) {
    case 'C':
        return codec.GetString(i, rec);
    case 'N': case 'F':
        // Numeric text is passed on as stored, only trimmed, so the file's own digits and decimals
        // survive unchanged.
        return QString::fromLatin1(codec.Raw(i, rec).trimmed());
    case 'I':
        return QString::number(qint64(codec.GetNumber(i, rec)));
    case 'Y': {
        // Currency is held as an integer scaled by 10000, so a raw 123450 is written as 12.3450
        // with four decimals.
        const int64_t raw = codec.GetCurrencyRaw(i, rec);
        return rtl::FloatToFixedPoint(static_cast<long double>(raw) / 10000.0L, 4);
    }
    case 'B':
        // Seventeen significant digits are enough for the text to read back as the same double.
        return QString::number(codec.GetNumber(i, rec), 'g', 17);
    case 'D':
        return dateText(codec, f, i, rec, recno, options);
    // Only seconds precision is written; the milliseconds from DecodeTime are dropped.
    case 'T': {
        const rtl::TDateTime dt = codec.GetDateTime(i, rec);
        int y, m, d, h, n, s, ms;
        rtl::DecodeDate(dt, y, m, d);
        rtl::DecodeTime(dt, h, n, s, ms);
        return QStringLiteral("%1-%2-%3T%4:%5:%6").arg(y, 4, 10, QLatin1Char('0')).arg(two(m), two(d), two(h), two(n), two(s));
    }
    case 'L':
        return codec.GetLogical(i, rec) ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return QString();
    }
}


// The general writer, through QString cells: separators outside ASCII.
void writeDbfCsvText(QIODevice &out, XbaseTable &table, CdxTag *tag, const std::vector<int> &fields,
                     const CsvOptions &options)
{
    // Each line is joined, quoted, encoded to UTF-8 and written at once with a CRLF ending. A
    // short write throws EDatabaseError carrying the device's error text.
    DbfFile &dbf = table.Dbf();
    const QChar sep = options.Separator;
    auto writeLine = [&](const QStringList &cells) {
        QString line;
        for (int i = 0; i < cells.size(); ++i) {
            if (i)
                line += sep;
            line += csvQuote(cells[i], sep);
        }
        line += QLatin1String("\r\n");
        const QByteArray utf8 = line.toUtf8();
        if (out.write(utf8) != utf8.size())
            throw EDatabaseError(QStringLiteral("Cannot write the CSV output: %1").arg(out.errorString()));
    };
    if (options.Header) {
        QStringList names;
        for (int i : fields)
            names << dbf.Fields()[size_t(i)].Name;
        // The _DELETED column always comes last and holds T or F for each record.
        if (options.IncludeDeleted)
            names << QStringLiteral("_DELETED");
        writeLine(names);
    }
    // A single record buffer sized to RecordLength is reused for every record.
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    auto emitRecord = [&](uint32_t r, bool sequential) {
        // Sequential passes read in Scan mode, while jumps in tag order use Walk.
        dbf.ReadRecord(r, rec.data(), sequential ? DbfFile::Read::Scan : DbfFile::Read::Walk);
        // A '*' in the first byte of a record marks it deleted.
        const bool deleted = rec[0] == '*';
        if (deleted && !options.IncludeDeleted)
            return;
        QStringList cells;
        for (int i : fields)
            cells << valueText(table, i, rec.data(), r, options);
        if (options.IncludeDeleted)
            cells << (deleted ? QStringLiteral("T") : QStringLiteral("F"));
        writeLine(cells);
    };
    // Without a tag, records 1 through RecordCount are written in physical order.
    if (!tag) {
        for (uint32_t r = 1; r <= dbf.RecordCount(); ++r)
            emitRecord(r, true);
        return;
    }
    CdxCursor cursor(*tag);
    // Index entries whose record number lies outside 1..RecordCount are skipped without notice, so
    // they never reach ReadRecord.
    for (bool ok = cursor.First(); ok; ok = cursor.Next())
        if (cursor.Recno() >= 1 && cursor.Recno() <= dbf.RecordCount())
            emitRecord(cursor.Recno(), false);
}

} // namespace

namespace {

// CSV output in UTF-8, built in one buffer and written in large pieces.
// Each cell is copied once: quotes are doubled on the way, and the opening
// quote is put in front only when the cell turns out to need quoting.
class CsvBuffer {
public:
    // The UTF-8 form of every byte value is precomputed, both in the table's code page and in
    // Latin-1, so cell() can convert byte by byte without building strings. The reserve goes past
    // the flush threshold because flushing happens only at line ends.
    CsvBuffer(QIODevice &out, char sep, const rtl::CodePage &page)
        : m_out(out), m_sep(sep)
    {
        m_buf.reserve(kFlush + 4096);
        for (int b = 0; b < 256; ++b) {
            const QByteArray u = QString(page.ToChar(uint8_t(b))).toUtf8();
            std::memcpy(m_page[b].bytes, u.constData(), size_t(u.size()));
            m_page[b].size = uint8_t(u.size());
            const QByteArray l = QString(QChar::fromLatin1(char(b))).toUtf8();
            std::memcpy(m_latin1[b].bytes, l.constData(), size_t(l.size()));
            m_latin1[b].size = uint8_t(l.size());
        }
    }
    ~CsvBuffer() = default;

    void separator() { m_buf.push_back(m_sep); }
    // A flush happens only after a whole line once the buffer holds at least 1 MiB, so each line
    // reaches the device within a single write.
    void endLine()
    {
        m_buf.append("\r\n", 2);
        if (m_buf.size() >= kFlush)
            flush();
    }
    /// Bytes of the table's code page (or Latin-1), decoded to UTF-8.
    void cell(const uint8_t *p, size_t n, bool latin1 = false)
    {
        // Bytes below 0x80 are copied as themselves, which assumes the code page maps ASCII
        // unchanged; only higher bytes go through the table. Quotes are doubled as they are
        // copied. If a special byte turns up, quote() adds the opening quote afterwards, so a"b
        // ends as "a""b".
        const Utf8 *table = latin1 ? m_latin1 : m_page;
        const size_t start = m_buf.size();
        bool special = false;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t c = p[i];
            if (c < 0x80) {
                special |= c == uint8_t(m_sep) || c == '"' || c == '\n' || c == '\r';
                if (c == '"')
                    m_buf.push_back('"');
                m_buf.push_back(char(c));
            } else {
                m_buf.append(table[c].bytes, table[c].size);
            }
        }
        if (special)
            quote(start);
    }
    /// Text already in UTF-8.
    void utf8Cell(const QByteArray &u)
    {
        // Multibyte UTF-8 sequences use only bytes of 0x80 and above, so they can never match the
        // ASCII separator or a quote.
        const size_t start = m_buf.size();
        bool special = false;
        for (char c : u) {
            special |= c == m_sep || c == '"' || c == '\n' || c == '\r';
            if (c == '"')
                m_buf.push_back('"');
            m_buf.push_back(c);
        }
        if (special)
            quote(start);
    }
    // Appends without scanning or quoting; it is used for fixed text such as dates, T/F and the
    // _DELETED header.
    void raw(const char *p, size_t n) { m_buf.append(p, n); }
    // The buffer is cleared only after the whole write succeeds; a short write throws and leaves
    // the data in the buffer.
    void flush()
    {
        if (m_buf.empty())
            return;
        if (m_out.write(m_buf.data(), qint64(m_buf.size())) != qint64(m_buf.size()))
            throw EDatabaseError(QStringLiteral("Cannot write the CSV output: %1").arg(m_out.errorString()));
        m_buf.clear();
    }

private:
    // The cell is the last thing in the buffer, so inserting at start shifts only that cell's
    // bytes.
    void quote(size_t start)
    {
        m_buf.insert(m_buf.begin() + std::ptrdiff_t(start), '"');
        m_buf.push_back('"');
    }
    struct Utf8 {
        char bytes[4];
        uint8_t size;
    };
    // The flush threshold is 1 << 20, that is 1048576 bytes.
    static constexpr size_t kFlush = size_t(1) << 20;
    QIODevice &m_out;
    char m_sep;
    std::string m_buf;
    Utf8 m_page[256];
    Utf8 m_latin1[256];
};

bool isDigitByte(uint8_t c) { return c >= '0' && c <= '9'; }

} // namespace

// The tag is resolved before any output, so a bad tag name throws with nothing written. A tag name
// of only whitespace means physical order, and any nonblank name throws while UseIndex is false.
void WriteDbfCsv(QIODevice &out, const QString &fileName, const QString &tagName, const CsvOptions &options)
{
    XbaseTable table(fileName, XbaseTable::Options{true, false, !options.UseIndex});
    DbfFile &dbf = table.Dbf();
    // The tag is found before anything is written.
    CdxTag *tag = nullptr;
    if (!tagName.trimmed().isEmpty()) {
        if (!options.UseIndex)
            throw EDatabaseError(QStringLiteral("Index '%1' cannot be used: the index of %2 is not read").arg(tagName, fileName));
        tag = table.FindTag(tagName);
        if (!tag)
            throw EDatabaseError(QStringLiteral("Index '%1' not found in %2").arg(tagName, fileName));
    }
    std::vector<int> fields;
    for (size_t i = 0; i < dbf.Fields().size(); ++i)
        if (dbf.Fields()[i].Type != '0')
            fields.push_back(int(i));
    const QChar sep = options.Separator;
    // CsvBuffer keeps the separator as a single byte, so a NUL separator or one at 0x80 and above
    // takes the QString path instead.
    if (sep.unicode() >= 0x80 || sep.unicode() == 0)
        return writeDbfCsvText(out, table, tag, fields, options);

    CsvBuffer csv(out, char(sep.unicode()), dbf.CodePage());
    FieldCodec codec(dbf);
    const MemoFile::Scan memoScan(table.Memo());
    if (options.Header) {
        bool first = true;
        for (int i : fields) {
            if (!first)
                csv.separator();
            first = false;
            csv.utf8Cell(dbf.Fields()[size_t(i)].Name.toUtf8());
        }
        if (options.IncludeDeleted) {
            if (!first)
                csv.separator();
            csv.raw("_DELETED", 8);
        }
        csv.endLine();
    }
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    auto emitRecord = [&](uint32_t r, bool sequential) {
        dbf.ReadRecord(r, rec.data(), sequential ? DbfFile::Read::Scan : DbfFile::Read::Walk);
        const bool deleted = rec[0] == '*';
        if (deleted && !options.IncludeDeleted)
            return;
        bool first = true;
        for (int i : fields) {
            if (!first)
                csv.separator();
            first = false;
            const DbfField &f = dbf.Fields()[size_t(i)];
            // p points at the field's bytes inside the current record.
            const uint8_t *p = rec.data() + f.Offset;
            if (f.IsMemo()) {
                // Text memos go straight through the code-page table; other memo kinds take
                // valueText's hex form.
                if (f.Type == 'M' && !(f.Flags & 0x04)) {
                    const QByteArray bytes = table.ReadMemo(i, rec.data(), nullptr);
                    csv.cell(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
                } else {
                    csv.utf8Cell(valueText(table, i, rec.data(), r, options).toUtf8());
                }
                continue;
            }
            // A null field leaves an empty cell, since its separator has already been written.
            if (f.NullBit >= 0 && codec.IsNull(i, rec.data()))
                continue;
            switch (f.Type) {
            // Trailing spaces and NULs are trimmed and leading ones kept. Binary character fields
            // map their high bytes through Latin-1 instead of the code page.
            case 'C': {
                size_t n = size_t(f.Length);
                while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
                    --n;
                csv.cell(p, n, f.IsBinaryChar());
                break;
            }
            case 'N':
            case 'F': {
                // Every byte at or below space is trimmed from both ends and the digits are kept
                // as stored, so "  12.50" is written as "12.50".
                size_t b = 0, e = size_t(f.Length);
                while (b < e && (p[b] <= ' '))
                    ++b;
                while (e > b && (p[e - 1] <= ' '))
                    --e;
                csv.cell(p + b, e - b);
                break;
            }
            case 'D': {
                // Eight digit bytes YYYYMMDD that form a real calendar date with a year of at
                // least 1 are copied with hyphens inserted after the fourth and sixth bytes.
                bool digits = f.Length == 8;
                for (int k = 0; digits && k < 8; ++k)
                    digits = isDigitByte(p[k]);
                if (digits) {
                    const int y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
                    const int m = (p[4] - '0') * 10 + (p[5] - '0');
                    const int d = (p[6] - '0') * 10 + (p[7] - '0');
                    // The Julian test keeps this fast path in agreement with dateText, which
                    // treats day 0 as no date.
                    if (y >= 1 && QDate::isValid(y, m, d) && codec.GetJulian(i, rec.data()) != 0) {
                        const char text[10] = {char(p[0]), char(p[1]), char(p[2]), char(p[3]), '-',
                                               char(p[4]), char(p[5]), '-', char(p[6]), char(p[7])};
                        csv.raw(text, 10);
                        break;
                    }
                }
                // Blank, zero or no date: the general path decides and warns.
                csv.utf8Cell(valueText(table, i, rec.data(), r, options).toUtf8());
                break;
            }
            case 'L':
                // IsNull is asked again here because the null-bit test above is skipped for fields
                // that have no null bit.
                if (!codec.IsNull(i, rec.data()))
                    csv.raw(codec.GetLogical(i, rec.data()) ? "T" : "F", 1);
                break;
            default:
                // Types such as I, Y, B and T are formatted by valueText.
                csv.utf8Cell(valueText(table, i, rec.data(), r, options).toUtf8());
                break;
            }
        }
        if (options.IncludeDeleted) {
            if (!first)
                csv.separator();
            csv.raw(deleted ? "T" : "F", 1);
        }
        csv.endLine();
    };
    // Record order follows the same rules as the QString path: physical order without a tag, and
    // out-of-range index entries skipped.
    if (!tag) {
        for (uint32_t r = 1; r <= dbf.RecordCount(); ++r)
            emitRecord(r, true);
    } else {
        CdxCursor cursor(*tag);
        for (bool ok = cursor.First(); ok; ok = cursor.Next())
            if (cursor.Recno() >= 1 && cursor.Recno() <= dbf.RecordCount())
                emitRecord(cursor.Recno(), false);
    }
    // The last partial buffer, under 1 MiB, reaches the device only through this flush.
    csv.flush();
}

// The whole export is held in memory and decoded from UTF-8; failures propagate from WriteDbfCsv.
QString DbfToCsv(const QString &fileName, const QString &tag, const CsvOptions &options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteDbfCsv(buffer, fileName, tag, options);
    return QString::fromUtf8(bytes);
}

} // namespace db

// ---------------------------------------------------------------------------
// Check and repair

namespace db {

namespace {

// The limit applies per tag and also to the shared count of bad record fields; anything beyond it
// is reported as a single summary line.
constexpr int kMaxLinesPerTag = 20;

// Why a field's bytes are not a value of its type; empty when they are.
QString undecodable(const DbfField &f, const uint8_t *p)
{
    const QByteArray raw(reinterpret_cast<const char *>(p), f.Length);
    // A number field that is blank or made only of '*' bytes counts as valid, and anything else
    // must parse as a double.
    switch (f.Type) {
    case 'N': case 'F': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.count('*') == t.size())
            return QString();
        bool ok = false;
        t.toDouble(&ok);
        return ok ? QString() : QStringLiteral("'%1' is not a number").arg(QString::fromLatin1(t));
    }
    case 'D': {
        // A date field that is blank or eight '0' bytes is an empty date; anything else must parse
        // as yyyyMMdd.
        if (raw.trimmed().isEmpty() || raw == QByteArray(8, '0'))
            return QString();
        const QDate d = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QString() : QStringLiteral("'%1' is not a date").arg(QString::fromLatin1(raw));
    }
    // Only the first byte of a logical field is tested against T, t, F, f, Y, y, N, n, ? and
    // space.
    case 'L':
        return QByteArray("TtFfYyNn? ").contains(char(p[0])) ? QString()
                                                               : QStringLiteral("byte 0x%1 is not a logical value").arg(p[0], 2, 16, QLatin1Char('0'));
    case 'M': case 'G': case 'P': case 'B':
        // Only 10-byte pointers are checked, and after trimming they must be all digits; pointers
        // of other lengths are accepted unchecked.
        if (f.Length == 10) {
            const QByteArray t = raw.trimmed();
            for (char c : t)
                if (c < '0' || c > '9')
                    return QStringLiteral("'%1' is not a memo block").arg(QString::fromLatin1(t));
        }
        return QString();
    default:
        return QString();
    }
}

// *pastCount receives the bytes past the counted records, and *tagsOutOfStep is set when any tag
// produces a fault line. For example, a 100-byte header, 50-byte records, a count of 10 and a
// 700-byte file give end 600 and 100 bytes past, which is 2 whole records.
void checkInto(XbaseTable &table, DbfCheckReport &r, bool *tagsOutOfStep, int64_t *pastCount)
{
    DbfFile &dbf = table.Dbf();
    const uint32_t count = dbf.RefreshRecordCount();
    const int64_t end = int64_t(dbf.HeaderLength()) + int64_t(count) * dbf.RecordLength();
    const int64_t size = dbf.File().Size();
    *pastCount = 0;
    if (size > end + 1) {
        *pastCount = size - end;
        const int64_t whole = (size - end) / dbf.RecordLength();
        r.Problems << QStringLiteral("%1 bytes (%2 whole records) lie past the %3 records the header counts")
                          .arg(size - end).arg(whole).arg(count);
    } else if (size == end + 1) {
        uint8_t mark = 0;
        dbf.File().ReadExact(end, &mark, 1, "the end-of-file mark");
        if (mark != 0x1A)
            r.Problems << QStringLiteral("a byte 0x%1 lies past the last record").arg(mark, 2, 16, QLatin1Char('0'));
    }

    const auto &fields = dbf.Fields();
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    // One counter covers both bad delete flags and undecodable fields. It keeps counting past the
    // cap so the summary can give the number of lines held back.
    int badFields = 0;
    std::vector<std::vector<uint8_t>> records;
    // Every record is kept in memory so the tag checks can recompute keys without reading again;
    // this costs about count times RecordLength bytes.
    records.reserve(count);
    for (uint32_t n = 1; n <= count; ++n) {
        dbf.ReadRecord(n, rec.data(), DbfFile::Read::Scan);
        // A deleted flag other than ' ' or '*' is reported as a fault.
        if (rec[0] != ' ' && rec[0] != '*' && badFields++ < kMaxLinesPerTag)
            r.Problems << QStringLiteral("record %1: deleted flag 0x%2").arg(n).arg(rec[0], 2, 16, QLatin1Char('0'));
        for (const DbfField &f : fields) {
            const QString why = undecodable(f, rec.data() + f.Offset);
            if (!why.isEmpty() && badFields++ < kMaxLinesPerTag)
                r.Problems << QStringLiteral("record %1, field %2: %3").arg(n).arg(f.Name, why);
        }
        records.push_back(rec);
    }
    if (badFields > kMaxLinesPerTag)
        r.Problems << QStringLiteral("%1 more fields that do not decode").arg(badFields - kMaxLinesPerTag);

    *tagsOutOfStep = false;
    CdxIndex *index = table.Index();
    for (int t = 0; index && t < index->TagCount(); ++t) {
        CdxTag *tag = index->Tag(t);
        const QString name = tag->Name();
        // A tag whose expression does not compile is reported but does not set tagsOutOfStep, so
        // on its own it does not trigger a rebuild during repair.
        if (!tag->Maintainable()) {
            r.Problems << QStringLiteral("tag %1 cannot be checked: %2").arg(name, tag->CompileError());
            continue;
        }
        QStringList lines;
        QString fault;
        // Structural faults found by Check, whether returned or thrown, become a single line.
        try {
            fault = tag->Check(false);
        } catch (const rtl::Exception &e) {
            fault = e.Message();
        }
        if (!fault.isEmpty())
            lines << QStringLiteral("tag %1: %2").arg(name, fault);
        // If the walk throws, the entries gathered so far are still compared below.
        std::multiset<std::pair<QByteArray, uint32_t>> found;
        try {
            for (const CdxEntry &e : tag->Entries())
                found.insert({e.key, e.recno});
        } catch (const rtl::Exception &e) {
            lines << QStringLiteral("tag %1 cannot be walked: %2").arg(name, e.Message());
        }
        std::map<QByteArray, uint32_t> firstOfKey;
        std::set<std::pair<QByteArray, uint32_t>> expected;
        // A record for which KeyOfRecord gives no key is expected to be absent from the tag. In a
        // unique tag, only the first record of each key is expected.
        for (uint32_t n = 1; n <= count; ++n) {
            QByteArray key;
            if (!tag->KeyOfRecord(records[n - 1].data(), n, key))
                continue;
            if (tag->Unique() && !firstOfKey.emplace(key, n).second)
                continue;
            expected.insert({key, n});
        }
        int shown = 0, hidden = 0;
        auto note = [&](const QString &line) {
            if (shown < kMaxLinesPerTag) {
                lines << line;
                ++shown;
            } else {
                ++hidden;
            }
        };
        // Advancing with upper_bound visits each distinct (key, record) pair once, and count()
        // reports how many copies of it there are.
        for (auto it = found.begin(); it != found.end(); it = found.upper_bound(*it)) {
            const size_t copies = found.count(*it);
            if (copies > 1)
                note(QStringLiteral("tag %1: record %2 is there %3 times").arg(name).arg(it->second).arg(copies));
            if (it->second < 1 || it->second > count)
                note(QStringLiteral("tag %1: a key points to record %2, past the last record").arg(name).arg(it->second));
            else if (!expected.count(*it)) {
                // A unique tag may keep any one record of a key.
                const bool uniqueOther = tag->Unique() && firstOfKey.count(it->first);
                if (!uniqueOther)
                    note(QStringLiteral("tag %1: record %2 is under a key it does not have").arg(name).arg(it->second));
            }
        }
        // For a unique tag, any entry under the same key satisfies the expected pair, matching the
        // leniency shown above.
        for (const auto &e : expected) {
            if (found.count(e))
                continue;
            if (tag->Unique()) {
                auto lo = found.lower_bound({e.first, 0});
                if (lo != found.end() && lo->first == e.first)
                    continue;
            }
            note(QStringLiteral("tag %1: record %2 is missing its key").arg(name).arg(e.second));
        }
        if (hidden)
            lines << QStringLiteral("tag %1: %2 more faults").arg(name).arg(hidden);
        // Any line at all for a tag, including only the "cannot be walked" line, marks the tags as
        // out of step.
        if (!lines.isEmpty())
            *tagsOutOfStep = true;
        r.Problems << lines;
    }
}

} // namespace

// Every line is prefixed with the file name; "no damage found" is added when Clean() holds, and
// the text always ends with a newline.
QString DbfCheckReport::Text() const
{
    QStringList lines;
    if (!Readable)
        lines << QStringLiteral("%1: cannot be read: %2").arg(FileName, Error);
    for (const QString &p : Problems)
        lines << QStringLiteral("%1: %2").arg(FileName, p);
    for (const QString &p : Repairs)
        lines << QStringLiteral("%1: repaired: %2").arg(FileName, p);
    if (Clean())
        lines << QStringLiteral("%1: no damage found").arg(FileName);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Any rtl::Exception marks the file unreadable with its message. Problems recorded before the
// throw stay in the report, and the tags and past results are discarded.
DbfCheckReport CheckTable(const QString &fileName)
{
    DbfCheckReport r;
    r.FileName = fileName;
    try {
        XbaseTable table(fileName, XbaseTable::Options{true, false});
        bool tags = false;
        int64_t past = 0;
        checkInto(table, r, &tags, &past);
    } catch (const rtl::Exception &e) {
        r.Readable = false;
        r.Error = e.Message();
    }
    return r;
}

// The first check fills a scratch report that is never returned. The final check writes into r, so
// its Problems list what remains after the repairs. Exceptions from CheckWritable, CutRecords and
// Reindex are not caught here and propagate to the caller.
DbfCheckReport RepairTable(const QString &fileName)
{
    DbfCheckReport r;
    r.FileName = fileName;
    std::unique_ptr<XbaseTable> table;
    try {
        table = std::make_unique<XbaseTable>(fileName, XbaseTable::Options{false, true, false, true});
    } catch (const rtl::Exception &e) {
        r.Readable = false;
        r.Error = e.Message();
        return r;
    }
    table->CheckWritable();
    DbfCheckReport before;
    before.FileName = fileName;
    bool tags = false;
    int64_t past = 0;
    checkInto(*table, before, &tags, &past);
    // Only data past the counted records is cut, down to the header's record count; a single stray
    // byte gives a pastCount of 0 and is left in place.
    if (past > 0) {
        const uint32_t count = table->Dbf().RecordCount();
        table->Dbf().CutRecords(count);
        r.Repairs << QStringLiteral("cut %1 bytes past the %2 counted records").arg(past).arg(count);
    }
    // The tags are rebuilt only when the first check found a fault line for some tag.
    if (tags) {
        table->Reindex();
        r.Repairs << QStringLiteral("rebuilt the tags");
    }
    checkInto(*table, r, &tags, &past);
    return r;
}

} // namespace db
