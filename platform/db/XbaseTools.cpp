#include "XbaseTools.h"

#include "CodePages.h"
#include "DateTime.h"
#include "DbTypes.h"
#include "Numbers.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QBuffer>
#include <QFileInfo>
#include <cmath>

namespace db {

using namespace xbase;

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
    for (const DbfField &f : dbf.Fields())
        if (f.Type != '0')
            info.Fields.append({f.Name, QChar::fromLatin1(f.Type), f.Length, f.Decimals});
    for (int i = 0; table.Index() && i < table.Index()->TagCount(); ++i) {
        const CdxTag *t = table.Index()->Tag(i);
        info.Tags.append({t->Name(), t->KeyExpression(), t->ForExpression(), t->KeyLength(), t->Descending(), t->Unique()});
    }
    return info;
}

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
    if (codec.GetJulian(i, rec) == 0) {
        if (options.Warning)
            options.Warning(QStringLiteral("record %1, field %2: '%3' is no date; written as an empty cell")
                                .arg(recno)
                                .arg(f.Name, QString::fromLatin1(raw)));
        return QString();
    }
    int y, m, d;
    rtl::DecodeDate(codec.GetDateTime(i, rec), y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(two(m), two(d));
}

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
        return QString::fromLatin1(codec.Raw(i, rec).trimmed());
    case 'I':
        return QString::number(qint64(codec.GetNumber(i, rec)));
    case 'Y': {
        const int64_t raw = codec.GetCurrencyRaw(i, rec);
        return rtl::FloatToFixedPoint(static_cast<long double>(raw) / 10000.0L, 4);
    }
    case 'B':
        return QString::number(codec.GetNumber(i, rec), 'g', 17);
    case 'D':
        return dateText(codec, f, i, rec, recno, options);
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
            cells << valueText(table, i, rec.data(), r, options);
        if (options.IncludeDeleted)
            cells << (deleted ? QStringLiteral("T") : QStringLiteral("F"));
        writeLine(cells);
    };
    if (!tag) {
        for (uint32_t r = 1; r <= dbf.RecordCount(); ++r)
            emitRecord(r, true);
        return;
    }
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
