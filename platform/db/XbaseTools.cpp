#include "XbaseTools.h"

#include "CodePages.h"
#include "DateTime.h"
#include "DbTypes.h"
#include "Numbers.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace db {

using namespace xbase;

DbfTableInfo ReadTableInfo(const QString &fileName)
{
    XbaseTable table(fileName, XbaseTable::Options{true, false});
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
    for (const DbfField &f : dbf.Fields())
        if (f.Type != '0')
            info.Fields.append({f.Name, QChar::fromLatin1(f.Type), f.Length, f.Decimals});
    for (int i = 0; table.Index() && i < table.Index()->TagCount(); ++i) {
        const CdxTag *t = table.Index()->Tag(i);
        info.Tags.append({t->Name(), t->KeyExpression(), t->ForExpression(), t->KeyLength(), t->Descending(), t->Unique()});
    }
    return info;
}

QString DbfStructure(const QString &fileName)
{
    const DbfTableInfo info = ReadTableInfo(fileName);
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

QString csvQuote(const QString &v, QChar sep)
{
    if (!v.contains(sep) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n'))
        && !v.contains(QLatin1Char('\r')))
        return v;
    QString q = v;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString valueText(XbaseTable &table, int i, const uint8_t *rec)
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
        return QString::fromLatin1(codec.Raw(i, rec).trimmed());
    case 'I':
        return QString::number(qint64(codec.GetNumber(i, rec)));
    case 'Y': {
        const int64_t raw = codec.GetCurrencyRaw(i, rec);
        return rtl::FloatToFixedPoint(static_cast<long double>(raw) / 10000.0L, 4);
    }
    case 'B':
        return QString::number(codec.GetNumber(i, rec), 'g', 17);
    case 'D': {
        int y, m, d;
        rtl::DecodeDate(codec.GetDateTime(i, rec), y, m, d);
        return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(two(m), two(d));
    }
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

} // namespace

void WriteDbfCsv(QIODevice &out, const QString &fileName, const QString &tagName, const CsvOptions &options)
{
    XbaseTable table(fileName, XbaseTable::Options{true, false});
    DbfFile &dbf = table.Dbf();
    std::vector<int> fields;
    for (size_t i = 0; i < dbf.Fields().size(); ++i)
        if (dbf.Fields()[i].Type != '0')
            fields.push_back(int(i));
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
        if (options.IncludeDeleted)
            names << QStringLiteral("_DELETED");
        writeLine(names);
    }
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    auto emitRecord = [&](uint32_t r, bool sequential) {
        dbf.ReadRecord(r, rec.data(), sequential);
        const bool deleted = rec[0] == '*';
        if (deleted && !options.IncludeDeleted)
            return;
        QStringList cells;
        for (int i : fields)
            cells << valueText(table, i, rec.data());
        if (options.IncludeDeleted)
            cells << (deleted ? QStringLiteral("T") : QStringLiteral("F"));
        writeLine(cells);
    };
    if (tagName.trimmed().isEmpty()) {
        for (uint32_t r = 1; r <= dbf.RecordCount(); ++r)
            emitRecord(r, true);
        return;
    }
    CdxTag *tag = table.FindTag(tagName);
    if (!tag)
        throw EDatabaseError(QStringLiteral("Index '%1' not found in %2").arg(tagName, fileName));
    CdxCursor cursor(*tag);
    for (bool ok = cursor.First(); ok; ok = cursor.Next())
        if (cursor.Recno() >= 1 && cursor.Recno() <= dbf.RecordCount())
            emitRecord(cursor.Recno(), false);
}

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

constexpr int kMaxLinesPerTag = 20;

// Why a field's bytes are not a value of its type; empty when they are.
QString undecodable(const DbfField &f, const uint8_t *p)
{
    const QByteArray raw(reinterpret_cast<const char *>(p), f.Length);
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
        if (raw.trimmed().isEmpty() || raw == QByteArray(8, '0'))
            return QString();
        const QDate d = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QString() : QStringLiteral("'%1' is not a date").arg(QString::fromLatin1(raw));
    }
    case 'L':
        return QByteArray("TtFfYyNn? ").contains(char(p[0])) ? QString()
                                                               : QStringLiteral("byte 0x%1 is not a logical value").arg(p[0], 2, 16, QLatin1Char('0'));
    case 'M': case 'G': case 'P': case 'B':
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
    int badFields = 0;
    std::vector<std::vector<uint8_t>> records;
    records.reserve(count);
    for (uint32_t n = 1; n <= count; ++n) {
        dbf.ReadRecord(n, rec.data(), true);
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
        if (!tag->Maintainable()) {
            r.Problems << QStringLiteral("tag %1 cannot be checked: %2").arg(name, tag->CompileError());
            continue;
        }
        QStringList lines;
        QString fault;
        try {
            fault = tag->Check(false);
        } catch (const rtl::Exception &e) {
            fault = e.Message();
        }
        if (!fault.isEmpty())
            lines << QStringLiteral("tag %1: %2").arg(name, fault);
        std::multiset<std::pair<QByteArray, uint32_t>> found;
        try {
            for (const CdxEntry &e : tag->Entries())
                found.insert({e.key, e.recno});
        } catch (const rtl::Exception &e) {
            lines << QStringLiteral("tag %1 cannot be walked: %2").arg(name, e.Message());
        }
        std::map<QByteArray, uint32_t> firstOfKey;
        std::set<std::pair<QByteArray, uint32_t>> expected;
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
        if (!lines.isEmpty())
            *tagsOutOfStep = true;
        r.Problems << lines;
    }
}

} // namespace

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

DbfCheckReport RepairTable(const QString &fileName)
{
    DbfCheckReport r;
    r.FileName = fileName;
    std::unique_ptr<XbaseTable> table;
    try {
        table = std::make_unique<XbaseTable>(fileName, XbaseTable::Options{false, true, true});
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
    if (past > 0) {
        const uint32_t count = table->Dbf().RecordCount();
        table->Dbf().CutRecords(count);
        r.Repairs << QStringLiteral("cut %1 bytes past the %2 counted records").arg(past).arg(count);
    }
    if (tags) {
        table->Reindex();
        r.Repairs << QStringLiteral("rebuilt the tags");
    }
    checkInto(*table, r, &tags, &past);
    return r;
}

} // namespace db
