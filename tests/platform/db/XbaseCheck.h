#pragma once
// Checks of tables and tags against the outside readers, shared by the
// xBase tests.
#include "DateTime.h"
#include "Table.h"
#include "XbaseTestUtil.h"
#include "xbase/CdxIndex.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <set>

namespace xbtest {

using namespace db;
using namespace db::xbase;

inline QString fieldText(TField *f) { return f->IsNull() ? QString() : f->AsString(); }

// Compares a record of ours with dbfread's view of it; returns the first difference.
inline QString compareRecord(TTable &t, const QJsonObject &row)
{
    for (int i = 0; i < t.FieldCount(); ++i) {
        TField *f = t.Fields(i);
        const QJsonValue v = row.value(f->FieldName());
        if (v.isUndefined())
            return QStringLiteral("dbfread has no field %1").arg(f->FieldName());
        if (v.isNull()) {
            // dbfread: None for blank numbers, dates, logicals and empty memos.
            if (!f->IsNull() && !(f->DataType() == ftString && f->AsString().isEmpty()))
                return QStringLiteral("%1: dbfread null, ours '%2'").arg(f->FieldName(), fieldText(f));
            continue;
        }
        switch (f->DataType()) {
        case ftString: case ftMemo:
            if (f->AsString() != v.toString())
                return QStringLiteral("%1: dbfread '%2', ours '%3'").arg(f->FieldName(), v.toString(), f->AsString());
            break;
        case ftGraphic: case ftBlob:
            if (QString::fromLatin1(static_cast<TBlobField *>(f)->AsBytes().toHex()) != v.toString())
                return QStringLiteral("%1: binary memo differs").arg(f->FieldName());
            break;
        case ftDateTime: {
            if (f->IsNull())
                return QStringLiteral("%1: dbfread %2, ours null").arg(f->FieldName(), v.toString());
            int y, m, d, h, n, sec, ms;
            rtl::DecodeDate(f->AsDateTime(), y, m, d);
            rtl::DecodeTime(f->AsDateTime(), h, n, sec, ms);
            const QString iso = QStringLiteral("%1-%2-%3T%4:%5:%6")
                                    .arg(y, 4, 10, QLatin1Char('0'))
                                    .arg(m, 2, 10, QLatin1Char('0'))
                                    .arg(d, 2, 10, QLatin1Char('0'))
                                    .arg(h, 2, 10, QLatin1Char('0'))
                                    .arg(n, 2, 10, QLatin1Char('0'))
                                    .arg(sec, 2, 10, QLatin1Char('0'));
            if (!v.toString().startsWith(iso))
                return QStringLiteral("%1: dbfread %2, ours %3").arg(f->FieldName(), v.toString(), iso);
            break;
        }
        case ftSmallint: case ftInteger: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
            if (f->IsNull() || std::fabs(f->AsFloat() - v.toDouble()) > 1e-9)
                return QStringLiteral("%1: dbfread %2, ours %3").arg(f->FieldName()).arg(v.toDouble()).arg(fieldText(f));
            break;
        case ftBoolean:
            if (f->IsNull() || f->AsBoolean() != v.toBool())
                return QStringLiteral("%1: dbfread %2, ours '%3'").arg(f->FieldName()).arg(v.toBool()).arg(fieldText(f));
            break;
        case ftDate: {
            if (f->IsNull())
                return QStringLiteral("%1: dbfread %2, ours null").arg(f->FieldName(), v.toString());
            int y, m, d;
            rtl::DecodeDate(f->AsDateTime(), y, m, d);
            const QString iso = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
            if (iso != v.toString())
                return QStringLiteral("%1: dbfread %2, ours %3").arg(f->FieldName(), v.toString(), iso);
            break;
        }
        default:
            break;
        }
    }
    return QString();
}

// Our records against dbfread's: live ones and deleted ones, in file order.
inline QString compareWithDbfread(const QString &dir, const QString &file)
{
    QString error;
    const QList<QJsonObject> rows = xbtest::dbfRead(QDir(dir).filePath(file), QStringLiteral("cp850"), &error);
    if (!error.isEmpty())
        return QStringLiteral("dbfread failed: %1").arg(error);
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(file);
    t.SetShowDeleted(true);
    t.SetReadOnly(true);
    t.Open();
    const QJsonArray fields = rows.value(0).value(QStringLiteral("fields")).toArray();
    if (fields.size() != t.FieldCount())
        return QStringLiteral("dbfread sees %1 fields, we %2").arg(fields.size()).arg(t.FieldCount());
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].toObject().value(QStringLiteral("name")).toString() != t.Fields(i)->FieldName())
            return QStringLiteral("field %1 named differently").arg(i);
    // Live and deleted records as the file holds them.
    QList<int> live, deleted;
    XbaseTable raw(t.FileName(), XbaseTable::Options{true, false});
    std::vector<uint8_t> buf(size_t(raw.Dbf().RecordLength()));
    for (uint32_t r = 1; r <= raw.Dbf().RecordCount(); ++r) {
        raw.Dbf().ReadRecord(r, buf.data());
        (buf[0] == '*' ? deleted : live) << int(r);
    }
    if (live.size() + deleted.size() != rows.size() - 1)
        return QStringLiteral("dbfread sees %1 records, we %2").arg(rows.size() - 1).arg(live.size() + deleted.size());
    int shown = 0;
    for (t.First(); !t.Eof(); t.Next())
        ++shown;
    if (shown != live.size() + deleted.size())
        return QStringLiteral("the table shows %1 records of %2").arg(shown).arg(live.size() + deleted.size());
    int row = 1;
    for (const bool isDeleted : {false, true}) {
        for (int r : isDeleted ? deleted : live) {
            t.SetBookmark(QByteArray::number(r));
            const QJsonObject &o = rows[row++];
            if (o.value(QStringLiteral("_deleted")).toBool() != isDeleted)
                return QStringLiteral("record %1: deleted flag differs").arg(r);
            const QString diff = compareRecord(t, o);
            if (!diff.isEmpty())
                return QStringLiteral("record %1: %2").arg(r).arg(diff);
        }
    }
    return QString();
}

// A tag as our engine walks it against perl's walk of the same file, and
// against the keys its expression gives for the records.
inline QString checkTag(XbaseTable &table, const QString &tagName, const QString &perlType)
{
    CdxTag *tag = table.FindTag(tagName);
    if (!tag)
        return QStringLiteral("no tag %1").arg(tagName);
    const QString fault = tag->Check();
    if (!fault.isEmpty())
        return QStringLiteral("%1: %2").arg(tagName, fault);
    QList<QPair<uint32_t, QByteArray>> ours;
    CdxCursor c(*tag);
    for (bool ok = c.First(); ok; ok = c.Next())
        ours.append({c.Recno(), c.Key()});
    // Every record whose FOR holds has exactly its key in the tag.
    std::multiset<std::pair<QByteArray, uint32_t>> expected, found;
    std::vector<uint8_t> buf(size_t(table.Dbf().RecordLength()));
    for (uint32_t r = 1; r <= table.Dbf().RefreshRecordCount(); ++r) {
        table.Dbf().ReadRecord(r, buf.data());
        QByteArray key;
        if (tag->KeyOfRecord(buf.data(), r, key))
            expected.insert({key, r});
    }
    for (const auto &e : ours)
        found.insert({e.second, e.first});
    if (!tag->Unique() && expected != found)
        return QStringLiteral("%1: %2 keys in the tag, %3 expected from the records").arg(tagName).arg(found.size()).arg(expected.size());
    QString error;
    QList<xbtest::PerlEntry> perl = xbtest::perlWalk(table.Index()->Path(), tagName, perlType, &error);
    if (!error.isEmpty())
        return QStringLiteral("perl: %1").arg(error);
    if (tag->Descending())
        std::reverse(perl.begin(), perl.end());
    if (perl.size() != ours.size())
        return QStringLiteral("%1: perl walks %2 keys, we %3").arg(tagName).arg(perl.size()).arg(ours.size());
    for (int i = 0; i < ours.size(); ++i) {
        if (perl[i].recno != ours[i].first)
            return QStringLiteral("%1: entry %2 is record %3 for perl, %4 for us").arg(tagName).arg(i).arg(perl[i].recno).arg(ours[i].first);
        if (perlType == QLatin1String("C")) {
            QByteArray mine = ours[i].second;
            while (mine.endsWith(' '))
                mine.chop(1);
            QByteArray theirs = perl[i].key;
            while (theirs.endsWith(' '))
                theirs.chop(1);
            if (mine != theirs)
                return QStringLiteral("%1: entry %2 key differs").arg(tagName).arg(i);
        } else {
            const double mine = Expression::NumericFromKey(reinterpret_cast<const uint8_t *>(ours[i].second.constData()));
            if (std::fabs(mine - perl[i].key.toDouble()) > 1e-6)
                return QStringLiteral("%1: entry %2 key %3 vs perl %4").arg(tagName).arg(i).arg(mine).arg(QString::fromLatin1(perl[i].key));
        }
    }
    return QString();
}

} // namespace xbtest
