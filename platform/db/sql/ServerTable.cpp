/*
 * Maps a server table onto the record-at-a-time interface of a DBF table. TServerTableInfo::Read
 * takes the columns, the primary key and the usable indexes from the system tables.
 * ValueFromServer and ValueToServer convert between server values and the DBF forms, with dates
 * becoming day counts from kDelphiZero. TServerTable keeps every row of the table in m_rows, read
 * in the order of the selected index, and m_pos names the current row; moves read the table again
 * when m_stale is set, and rows are found again by primary key. Changes go through
 * TServerConnection::Run, and the record version of the row last read guards updates and deletes
 * against changes by other users.
 */
#include "ServerTable_p.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QSqlRecord>
#include <cmath>

namespace db::sql {

namespace {

// Day 0 of the numeric dates and times: 1899-12-31 is day 1 and 1900-01-01 is day 2.
const QDate kDelphiZero(1899, 12, 30);

// Whole days from kDelphiZero plus the fraction of the day, so 1900-01-01 12:00 gives 2.5.
double toDateTime(const QDateTime &dt)
{
    const QTime t = dt.time();
    return double(kDelphiZero.daysTo(dt.date())) + t.msecsSinceStartOfDay() / 86400000.0;
}

// The inverse of toDateTime: 2.5 gives 1900-01-01 12:00. The fraction is rounded to whole
// milliseconds, and floor keeps negative values consistent, so -0.25 gives 1899-12-29 18:00.
QDateTime fromDateTime(double v)
{
    const double day = std::floor(v);
    const qint64 ms = std::llround((v - day) * 86400000.0);
    return QDateTime(kDelphiZero.addDays(qint64(day)), QTime(0, 0)).addMSecs(ms);
}

// Strips the folders, with either kind of slash, and the last extension: C:\data\clients.dbf gives
// clients. A name whose only dot is its first character, such as .x, keeps it.
QString baseName(const QString &tableName)
{
    QString n = QFileInfo(QString(tableName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        n = n.left(dot);
    return n;
}

bool isText(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftMemo; }

} // namespace

// Null and invalid values both become an invalid QVariant, the form the rest of this file uses for
// an empty field.
QVariant ValueFromServer(const TServerColumn &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (c.type) {
    case ftString: case ftFixedChar: case ftMemo: {
        // Text blobs come as the bytes of the connection's character set.
        QString s = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        // Only ftString columns and fixed CHAR columns are trimmed; memo text keeps its trailing
        // blanks.
        if (c.fixedChar || c.type == ftString) {
            // CHAR(n) comes back padded (to 4n characters with UTF8); a DBF
            // field reads without its trailing blanks.
            int n = int(s.size());
            while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
                --n;
            s.truncate(n);
        }
        return s;
    }
    case ftSmallint: case ftInteger: case ftLargeint: case ftAutoInc: return v.toLongLong();
    case ftFloat: case ftCurrency: case ftBCD: return v.toDouble();
    case ftDate:
        // Dates become whole day counts from kDelphiZero; a numeric value is floored, which drops
        // any time part.
        if (v.typeId() == QMetaType::QDate)
            return double(kDelphiZero.daysTo(v.toDate()));
        return std::floor(v.toDouble());
    case ftDateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return toDateTime(v.toDateTime());
        return v.toDouble();
    case ftBoolean: return v.toBool();
    case ftBlob: return v.toByteArray();
    default: return v;
    }
}

// The reverse of ValueFromServer, applied before a value is bound. An empty value is bound as a
// null of string type, whatever the column type.
QVariant ValueToServer(const TServerColumn &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    switch (c.type) {
    case ftString: case ftFixedChar: {
        QString s = v.toString();
        // A size of 0 means no width is known, and nothing is cut.
        if (c.size > 0 && s.size() > c.size)
            s.truncate(c.size); // as a DBF field of that width stores it
        return s;
    }
    case ftMemo: return v.toString();
    case ftSmallint: case ftInteger: case ftLargeint: case ftAutoInc: return v.toLongLong();
    case ftFloat: case ftCurrency: case ftBCD: return v.toDouble();
    case ftDate:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        // Day counts are floored, so 2.9 gives 1900-01-01.
        return kDelphiZero.addDays(qint64(std::floor(v.toDouble())));
    case ftDateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        return fromDateTime(v.toDouble());
    case ftBoolean: return v.toBool();
    case ftBlob: return v.toByteArray();
    default: return v;
    }
}

// Rebuilds an index's expression source from tokens that admit only the listed words, the given
// column names, numbers and a few operators, re-quoted and joined by single spaces: UPPER(NAME)
// over the column NAME gives UPPER ( "NAME" ). Because column names come out exactly as
// QuoteIdentifier writes them, callers find the columns an expression reads with a plain substring
// search. Anything else, such as a string literal, a single |, or unbalanced parentheses, raises.
QString CheckIndexExpression(const QString &sql, const QStringList &columns)
{
    static const QSet<QString> words = {
        QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("TRIM"), QStringLiteral("SUBSTRING"),
        QStringLiteral("CAST"), QStringLiteral("EXTRACT"), QStringLiteral("COALESCE"), QStringLiteral("FROM"),
        QStringLiteral("FOR"), QStringLiteral("AS"), QStringLiteral("BOTH"), QStringLiteral("LEADING"),
        QStringLiteral("TRAILING"), QStringLiteral("VARCHAR"), QStringLiteral("CHAR"), QStringLiteral("INTEGER"),
        QStringLiteral("BIGINT"), QStringLiteral("SMALLINT"), QStringLiteral("DATE"), QStringLiteral("NUMERIC"),
        QStringLiteral("DOUBLE"), QStringLiteral("PRECISION"), QStringLiteral("YEAR"), QStringLiteral("MONTH"),
        QStringLiteral("DAY"), QStringLiteral("CHARACTER"), QStringLiteral("SET"), QStringLiteral("UTF8")};
    auto bad = [&] { return EDatabaseError(QStringLiteral("Index expression not accepted: %1").arg(sql.left(200))); };
    QStringList out;
    int depth = 0;
    for (int i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char('+')
                   || c == QLatin1Char('-')) {
            depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
            // A closing parenthesis with none open raises at once; parentheses left open are
            // caught after the loop.
            if (depth < 0)
                throw bad();
            out << QString(c);
            ++i;
        } else if (c == QLatin1Char('|') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('|')) {
            out << QStringLiteral("||");
            i += 2;
        } else if (c.isDigit()) {
            int j = i;
            while (j < sql.size() && sql.at(j).isDigit())
                ++j;
            out << sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('"')) {
            // A quoted name must match a column exactly, case included; unquoted words are
            // compared in upper case.
            const int j = sql.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0)
                throw bad();
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!columns.contains(name))
                throw bad();
            out << QuoteIdentifier(name);
            i = j + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            // A word may hold letters, digits, _ and $, so a name like RDB$X is read as one word
            // and then rejected, since it is not in the list.
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_') || sql.at(j) == QLatin1Char('$')))
                ++j;
            const QString w = sql.mid(i, j - i).toUpper();
            if (words.contains(w))
                out << w;
            else if (columns.contains(w))
                out << QuoteIdentifier(w);
            else
                throw bad();
            i = j;
        } else {
            throw bad();
        }
    }
    if (depth != 0 || out.isEmpty())
        throw bad();
    return out.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------

int TServerTableInfo::ColumnOf(const QString &name) const
{
    // Case-insensitive, with surrounding blanks ignored; the result is -1 when no column has that
    // name.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TServerIndex *TServerTableInfo::FindIndex(const QString &name) const
{
    const QString n = name.trimmed();
    // The TABLE_NAME form that MigrateTable gives is tried before the name as given, so NAME on
    // table CLIENTS finds CLIENTS_NAME ahead of an index called NAME.
    for (const QString &candidate : {table + QLatin1Char('_') + n, n})
        for (const TServerIndex &i : indexes)
            if (i.name.compare(candidate, Qt::CaseInsensitive) == 0)
                return &i;
    return nullptr;
}

TServerTableInfo TServerTableInfo::Read(TServerConnection &c, const QString &tableName)
{
    TServerTableInfo info;
    const QString base = baseName(tableName);
    // The base name as given is tried first, then in capitals, so clients finds a table created as
    // CLIENTS.
    for (const QString &candidate : {base, base.toUpper()}) {
        if (c.TableExists(candidate)) {
            info.table = candidate;
            break;
        }
    }
    if (info.table.isEmpty())
        throw EDatabaseError(QStringLiteral("Table does not exist on the server: %1").arg(base));
    const QVariantMap t{{QStringLiteral("t"), info.table}};
    QSqlQuery q = c.Exec(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_SCALE, "
        "f.RDB$CHARACTER_LENGTH, rf.RDB$IDENTITY_TYPE, f.RDB$CHARACTER_SET_ID "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = :t ORDER BY rf.RDB$FIELD_POSITION"), t);
    while (q.next()) {
        TServerColumn col;
        col.name = q.value(0).toString();
        const int type = q.value(1).toInt();
        const int sub = q.value(2).toInt();
        // The stored scale is negative for decimals; negated here, a NUMERIC(18,2) column gives
        // scale 2.
        col.scale = -q.value(3).toInt();
        col.size = q.value(4).toInt();
        // Any identity type marks a column the server numbers; Post leaves such a column out of an
        // insert when its value is empty.
        col.identity = !q.value(5).isNull();
        switch (type) {
        case 7: case 8: case 16:
            // An integer column with a scale holds decimals and reads as ftFloat.
            col.type = col.scale > 0 ? ftFloat : type == 7 ? ftSmallint : type == 8 ? ftInteger : ftLargeint;
            break;
        case 10: case 27: col.type = ftFloat; break;
        case 12: col.type = ftDate; break;
        case 35: col.type = ftDateTime; break;
        case 14: col.type = ftString; col.fixedChar = true; break;
        // Character set id 1 marks this type as binary; such a column ends up as ftBlob below.
        case 37: col.type = q.value(6).toInt() == 1 ? ftBytes : ftString; break;
        case 23: col.type = ftBoolean; break;
        // Blob sub-type 1 is text and reads as ftMemo; every other sub-type is read as bytes.
        case 261: col.type = sub == 1 ? ftMemo : ftBlob; break;
        default: col.type = ftUnknown; break;
        }
        if (col.type == ftBytes)
            col.type = ftBlob;
        info.columns << col;
    }
    QStringList names;
    for (const TServerColumn &col : info.columns)
        names << col.name;
    q = c.Exec(QStringLiteral(
        "SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "WHERE rc.RDB$RELATION_NAME = :t AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY s.RDB$FIELD_POSITION"), t);
    while (q.next())
        info.primaryKey << info.ColumnOf(q.value(0).toString());
    // Every key segment must name a known column, because rows are found again, changed and
    // deleted by their key alone.
    if (info.primaryKey.isEmpty() || info.primaryKey.contains(-1))
        throw EDatabaseError(QStringLiteral("Table %1 has no primary key: rows cannot be told apart").arg(info.table));
    // Inactive indexes and indexes that back foreign keys are left out. An expression index is
    // rebuilt by CheckIndexExpression, which raises, and with it the whole Read, for an expression
    // outside its word list.
    q = c.Exec(QStringLiteral(
        "SELECT TRIM(i.RDB$INDEX_NAME), i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE, i.RDB$EXPRESSION_SOURCE "
        "FROM RDB$INDICES i WHERE i.RDB$RELATION_NAME = :t AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 "
        "AND i.RDB$FOREIGN_KEY IS NULL ORDER BY i.RDB$INDEX_NAME"), t);
    while (q.next()) {
        TServerIndex ix;
        ix.name = q.value(0).toString();
        ix.unique = q.value(1).toInt() == 1;
        ix.descending = q.value(2).toInt() == 1;
        const QString expr = q.value(3).toString().trimmed();
        if (!expr.isEmpty())
            ix.expression = CheckIndexExpression(expr, names);
        info.indexes << ix;
    }
    // Column indexes get their columns in segment order. Expression indexes keep an empty list, so
    // IndexOfFields never matches them.
    for (TServerIndex &ix : info.indexes) {
        if (!ix.expression.isEmpty())
            continue;
        QSqlQuery s = c.Exec(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                            "WHERE RDB$INDEX_NAME = :i ORDER BY RDB$FIELD_POSITION"),
                             {{QStringLiteral("i"), ix.name}});
        while (s.next())
            ix.columns << s.value(0).toString();
    }
    return info;
}

// ---------------------------------------------------------------------------

TServerTable::TServerTable(TServerConnection &connection, const QString &tableName)
    : m_c(connection), m_info(TServerTableInfo::Read(connection, tableName))
{
}

// Fixed CHAR columns are presented as ftString. Only text columns other than memos carry a size,
// and the scale goes to Precision.
TFieldDefs TServerTable::FieldDefs() const
{
    TFieldDefs defs;
    for (const TServerColumn &c : m_info.columns) {
        TFieldDef d;
        d.Name = c.name;
        d.DataType = c.type == ftFixedChar ? ftString : c.type;
        d.Size = isText(c.type) && c.type != ftMemo ? c.size : 0;
        d.Precision = c.scale;
        defs << d;
    }
    return defs;
}

QStringList TServerTable::IndexNames() const
{
    QStringList names;
    const QString prefix = m_info.table + QLatin1Char('_');
    for (const TServerIndex &i : m_info.indexes) {
        // Indexes whose names start with RDB$ are not listed.
        if (i.name.startsWith(QLatin1String("RDB$")))
            continue;
        // The TABLE_ prefix is stripped, so the names listed are the tag names that MigrateTable
        // started from, and FindIndex accepts them back.
        names << (i.name.startsWith(prefix, Qt::CaseInsensitive) ? i.name.mid(prefix.size()) : i.name);
    }
    return names;
}

void TServerTable::SelectIndex(const QString &name)
{
    if (name.trimmed().isEmpty()) {
        m_index = nullptr;
    } else {
        const TServerIndex *ix = m_info.FindIndex(name);
        if (!ix)
            throw EDatabaseError(QStringLiteral("Index does not exist on %1: %2").arg(m_info.table, name));
        m_index = ix;
    }
    m_stale = true;
}

// Matches the index whose columns are exactly the ;-separated names, in order and without regard
// to case: "last; first" matches (LAST, FIRST) but neither (FIRST, LAST) nor (LAST). If no index
// matches, it raises.
QString TServerTable::IndexOfFields(const QString &names) const
{
    QStringList wanted;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        wanted << n.trimmed().toUpper();
    for (const TServerIndex &i : m_info.indexes) {
        QStringList cols;
        for (const QString &c : i.columns)
            cols << c.toUpper();
        if (!cols.isEmpty() && cols == wanted)
            return i.name;
    }
    throw EDatabaseError(QStringLiteral("No index for fields '%1'").arg(names));
}

QString TServerTable::selectList() const
{
    QStringList cols;
    for (const TServerColumn &c : m_info.columns)
        cols << QuoteIdentifier(c.name);
    // The record version is added as the last column; readRow reads it by position, after the
    // table's columns.
    return cols.join(QStringLiteral(", ")) + QStringLiteral(", RDB$RECORD_VERSION FROM ") + QuoteIdentifier(m_info.table);
}

// For an expression index the whole expression is the only order part, whatever `part` is.
QString TServerTable::orderExpression(int part) const
{
    if (!m_index->expression.isEmpty())
        return m_index->expression;
    return QuoteIdentifier(m_index->columns.value(part));
}

QString TServerTable::orderBy(bool reverse) const
{
    QStringList parts;
    // `reverse` flips the index direction, so a descending index read in reverse sorts ascending.
    // Without an index only the primary key orders the rows, ascending unless reversed.
    const bool desc = (m_index && m_index->descending) != reverse;
    const QString dir = desc ? QStringLiteral(" DESC") : QString();
    if (m_index) {
        const int n = m_index->expression.isEmpty() ? int(m_index->columns.size()) : 1;
        for (int i = 0; i < n; ++i)
            parts << orderExpression(i) + dir;
    }
    // Rows with equal keys come in primary key order.
    for (int k : m_info.primaryKey)
        parts << QuoteIdentifier(m_info.columns[k].name) + dir;
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// The key values in primary key order, taken from a full row; a row that is too short yields
// invalid entries.
QVariantList TServerTable::keyOf(const QVariantList &values) const
{
    QVariantList key;
    for (int k : m_info.primaryKey)
        key << values.value(k);
    return key;
}

// Adds one parameter per key column, named prefix0, prefix1 and so on, and returns the conditions
// joined by AND; with prefix k the SQL reads "ID" = :k0. The values pass through ValueToServer so
// that they bind as the column expects.
QString TServerTable::keyWhere(QVariantMap &params, const QVariantList &key, const QString &prefix) const
{
    QStringList conds;
    for (int i = 0; i < m_info.primaryKey.size(); ++i) {
        const TServerColumn &c = m_info.columns[m_info.primaryKey[i]];
        const QString p = prefix + QString::number(i);
        conds << QuoteIdentifier(c.name) + QStringLiteral(" = :") + p;
        params.insert(p, ValueToServer(c, key.value(i)));
    }
    return conds.join(QStringLiteral(" AND "));
}

TServerTable::Row TServerTable::readRow(const QSqlQuery &q) const
{
    Row r;
    const int n = int(m_info.columns.size());
    r.values.reserve(n);
    for (int i = 0; i < n; ++i)
        r.values << ValueFromServer(m_info.columns[i], q.value(i));
    // The version sits right after the columns, where selectList places it.
    r.version = q.value(n).toLongLong();
    return r;
}

// Reads the whole table in the current order and clears m_stale. m_pos is left as a bare index
// into the new list, so callers that need the same row find it again by key.
void TServerTable::load()
{
    QSqlQuery q = m_c.Exec(QStringLiteral("SELECT ") + selectList() + orderBy());
    std::vector<Row> rows;
    while (q.next())
        rows.push_back(readRow(q));
    m_rows = std::move(rows);
    m_stale = false;
}

// A linear search by primary key; the result is -1 when the row is not in the cache.
int TServerTable::indexOfKey(const QVariantList &key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (keyOf(m_rows[i].values) == key)
            return int(i);
    return -1;
}

// Steps from `from` in direction dir (+1 or -1) until Accept, when it is set, takes the row; m_pos
// is set before each call because Accept judges the current row. When no row is taken, m_pos ends
// at -1, and a `from` out of range, such as -1 on an empty list, returns false at once.
bool TServerTable::settle(int from, int dir)
{
    for (int i = from; i >= 0 && i < int(m_rows.size()); i += dir) {
        m_pos = i;
        if (!Accept || Accept())
            return true;
    }
    m_pos = -1;
    return false;
}

bool TServerTable::gotoKey(const QVariantList &key)
{
    // A row already read serves even when the order is to be read again:
    // the next move reads it.
    int i = indexOfKey(key);
    if (i < 0) {
        // A row not in the cache gets one fresh read before the search gives up.
        load();
        i = indexOfKey(key);
    }
    if (i < 0)
        return false;
    m_pos = i;
    return true;
}

// First and Last always read the table again, so they see every change made by other users.
bool TServerTable::First()
{
    load();
    return settle(0, +1);
}

bool TServerTable::Last()
{
    load();
    return settle(int(m_rows.size()) - 1, -1);
}

bool TServerTable::Next()
{
    // Without a current row there is nothing to move from.
    if (m_pos < 0)
        return false;
    const int saved = m_pos;
    // After a change of order, the current row is found again by key in the fresh order. If it has
    // gone, the walk starts at the row now in its old place, or at the last row, and that row is
    // itself a candidate.
    if (m_stale) {
        const QVariantList key = keyOf(m_rows[size_t(m_pos)].values);
        load();
        const int i = indexOfKey(key);
        if (i < 0)
            return settle(std::min(saved, int(m_rows.size()) - 1), +1);
        m_pos = i;
    }
    const int here = m_pos;
    if (settle(here + 1, +1))
        return true;
    // At the end the position stays on the last accepted row rather than becoming -1.
    m_pos = here;
    return false;
}

bool TServerTable::Prior()
{
    if (m_pos < 0)
        return false;
    if (m_stale) {
        const QVariantList key = keyOf(m_rows[size_t(m_pos)].values);
        load();
        const int i = indexOfKey(key);
        // When the current row has gone, the walk starts back from the last row.
        if (i < 0)
            return settle(int(m_rows.size()) - 1, -1);
        m_pos = i;
    }
    const int here = m_pos;
    if (settle(here - 1, -1))
        return true;
    m_pos = here;
    return false;
}

void TServerTable::Refresh()
{
    // Without a current row a refresh is the same as First.
    if (m_pos < 0) {
        First();
        return;
    }
    const QVariantList key = keyOf(m_rows[size_t(m_pos)].values);
    const int saved = m_pos;
    load();
    const int i = indexOfKey(key);
    if (i >= 0) {
        m_pos = i;
        return;
    }
    // The row went away: the next one in order, else the one before.
    if (!settle(std::min(saved, int(m_rows.size()) - 1), +1))
        settle(int(m_rows.size()) - 1, -1);
}

int TServerTable::RecordCount()
{
    // Counts the rows Accept takes after a fresh read. m_pos is moved over every row so Accept can
    // judge it, then put back on the same key, or set to -1 when that row is gone.
    const QVariantList key = m_pos >= 0 ? keyOf(m_rows[size_t(m_pos)].values) : QVariantList();
    load();
    int count = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_pos = int(i);
        if (!Accept || Accept())
            ++count;
    }
    m_pos = key.isEmpty() ? -1 : indexOfKey(key);
    return count;
}

// A bookmark is the current primary key written with QDataStream; it is empty when there is no
// current row.
QByteArray TServerTable::Bookmark() const
{
    if (m_pos < 0)
        return QByteArray();
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << keyOf(m_rows[size_t(m_pos)].values);
    return b;
}

bool TServerTable::GotoBookmark(const QByteArray &bookmark)
{
    QVariantList key;
    QDataStream s(bookmark);
    s >> key;
    // A bookmark that does not decode, or that has a different number of key values than this
    // table's primary key, is refused without moving.
    if (s.status() != QDataStream::Ok || key.size() != m_info.primaryKey.size())
        return false;
    const int saved = m_pos;
    if (gotoKey(key))
        return true;
    // On failure the old position is restored if it still lies within the cache, which gotoKey may
    // have read again.
    m_pos = saved < int(m_rows.size()) ? saved : -1;
    return false;
}

// Prepares the edit buffer for an insert with one invalid value per column, and keeps the current
// position for Cancel.
void TServerTable::InitRecord()
{
    m_savedPos = m_pos;
    m_edit = Row();
    for (int i = 0; i < m_info.columns.size(); ++i)
        m_edit.values << QVariant();
}

void TServerTable::Edit()
{
    if (m_pos < 0)
        throw EDatabaseError(QStringLiteral("No current record"));
    // What another user wrote last is what we edit.
    const QVariantList key = keyOf(m_rows[size_t(m_pos)].values);
    QVariantMap params;
    const QString where = keyWhere(params, key, QStringLiteral("k"));
    // The row is read by key alone. The fresh row, with its record version, becomes both the
    // cached row and m_before; Post compares against m_before, and its version guards the update.
    QSqlQuery q = m_c.Exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" WHERE ") + where, params);
    if (!q.next())
        throw EUpdateConflict(DeletedByOtherMessage());
    m_before = readRow(q);
    m_rows[size_t(m_pos)] = m_before;
    m_edit = m_before;
}

void TServerTable::Post(bool inserting)
{
    // Identity columns left empty are omitted so that the server numbers them. RETURNING gives the
    // key of the new row, by which the whole row is read back with its record version.
    if (inserting) {
        QStringList cols, values;
        QVariantMap params;
        for (int i = 0; i < m_info.columns.size(); ++i) {
            const TServerColumn &c = m_info.columns[i];
            const QVariant v = m_edit.values.value(i);
            if (c.identity && (!v.isValid() || v.isNull()))
                continue; // the server numbers it
            cols << QuoteIdentifier(c.name);
            values << QStringLiteral(":v") + QString::number(i);
            params.insert(QStringLiteral("v") + QString::number(i), ValueToServer(c, v));
        }
        QStringList returning;
        for (int k : m_info.primaryKey)
            returning << QuoteIdentifier(m_info.columns[k].name);
        Row row;
        m_c.Run(
            [&] {
                QSqlQuery q = m_c.Exec(QStringLiteral("INSERT INTO ") + QuoteIdentifier(m_info.table) + QStringLiteral(" (")
                                           + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                           + values.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING ")
                                           + returning.join(QStringLiteral(", ")),
                                       params);
                QVariantList key;
                if (q.next())
                    for (int i = 0; i < m_info.primaryKey.size(); ++i)
                        key << ValueFromServer(m_info.columns[m_info.primaryKey[i]], q.value(i));
                QVariantMap kp;
                const QString where = keyWhere(kp, key, QStringLiteral("k"));
                QSqlQuery r = m_c.Exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" WHERE ") + where, kp);
                if (!r.next())
                    throw EDatabaseError(QStringLiteral("The new row of %1 cannot be read back").arg(m_info.table));
                row = readRow(r);
            },
            m_c.Params().retries);
        // Where it belongs in the index order is known after the next read.
        const size_t at = m_pos >= 0 ? size_t(m_pos) + 1 : m_rows.size();
        // The new row goes right after the current one, or at the end when there is no current
        // row, and becomes current; m_stale makes the next move read the real order.
        m_rows.insert(m_rows.begin() + qint64(at), row);
        m_pos = int(at);
        m_stale = true;
        return;
    }
    QStringList sets;
    QVariantMap params;
    bool orderChanged = false;
    for (int i = 0; i < m_info.columns.size(); ++i) {
        // A column counts as changed when its value or its null state differs, so only changed
        // columns are written; when none changed, no statement is sent.
        if (m_edit.values.value(i) == m_before.values.value(i)
            && m_edit.values.value(i).isNull() == m_before.values.value(i).isNull())
            continue;
        const QString quoted = QuoteIdentifier(m_info.columns[i].name);
        // A change to a key column, an index column, or a column the index expression names may
        // move the row within the order.
        orderChanged = orderChanged || m_info.primaryKey.contains(i)
            || (m_index && (m_index->columns.contains(m_info.columns[i].name) || m_index->expression.contains(quoted)));
        const QString p = QStringLiteral("v") + QString::number(i);
        sets << QuoteIdentifier(m_info.columns[i].name) + QStringLiteral(" = :") + p;
        params.insert(p, ValueToServer(m_info.columns[i], m_edit.values.value(i)));
    }
    if (sets.isEmpty())
        return;
    // The WHERE uses the key as it was read, because the edit may change the key, together with
    // the record version, so a row another user changed since Edit is not overwritten. Key
    // parameters are named k0 onward, values v0 onward, and the version ver, so the names never
    // clash.
    const QString where = keyWhere(params, keyOf(m_before.values), QStringLiteral("k"));
    params.insert(QStringLiteral("ver"), m_before.version);
    Row row;
    m_c.Run(
        [&] {
            QSqlQuery q = m_c.Exec(QStringLiteral("UPDATE ") + QuoteIdentifier(m_info.table) + QStringLiteral(" SET ")
                                       + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where
                                       + QStringLiteral(" AND RDB$RECORD_VERSION = :ver"),
                                   params);
            // When no row is updated, the row was changed or removed since it was read;
            // raiseConflict tells which.
            if (q.numRowsAffected() != 1)
                raiseConflict(m_before);
            QVariantMap kp;
            // The row is read back by the new key, in case the key itself was changed.
            const QString w = keyWhere(kp, keyOf(m_edit.values), QStringLiteral("k"));
            QSqlQuery r = m_c.Exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" WHERE ") + w, kp);
            if (!r.next())
                throw EDatabaseError(QStringLiteral("The changed row of %1 cannot be read back").arg(m_info.table));
            row = readRow(r);
        },
        m_c.Params().retries);
    m_rows[size_t(m_pos)] = row;
    // The cache row is replaced, and an m_stale already set stays set.
    m_stale = m_stale || orderChanged;
}

// Counts the rows with the key as read: if one is still there, another user changed it; if none
// is, it was deleted. Either way EUpdateConflict is raised.
void TServerTable::raiseConflict(const Row &read)
{
    QVariantMap kp;
    const QString w = keyWhere(kp, keyOf(read.values), QStringLiteral("k"));
    QSqlQuery e = m_c.Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(m_info.table) + QStringLiteral(" WHERE ") + w,
                           kp);
    throw EUpdateConflict(e.next() && e.value(0).toInt() > 0 ? ChangedByOtherMessage() : DeletedByOtherMessage());
}

void TServerTable::Cancel(bool inserting)
{
    // Cancelling an insert returns to the row that was current before InitRecord, or to none if
    // the cache is now shorter than that position. Cancelling an edit puts back the row as Edit
    // read it.
    if (inserting)
        m_pos = m_savedPos < int(m_rows.size()) ? m_savedPos : -1;
    else if (m_pos >= 0)
        m_rows[size_t(m_pos)] = m_before;
}

void TServerTable::Delete()
{
    if (m_pos < 0)
        throw EDatabaseError(QStringLiteral("No current record"));
    // row is a reference into m_rows; nothing changes the cache until the erase below.
    const Row &row = m_rows[size_t(m_pos)];
    QVariantMap params;
    const QString where = keyWhere(params, keyOf(row.values), QStringLiteral("k"));
    params.insert(QStringLiteral("ver"), row.version);
    m_c.Run(
        [&] {
            QSqlQuery q = m_c.Exec(QStringLiteral("DELETE FROM ") + QuoteIdentifier(m_info.table) + QStringLiteral(" WHERE ")
                                       + where + QStringLiteral(" AND RDB$RECORD_VERSION = :ver"),
                                   params);
            if (q.numRowsAffected() != 1)
                raiseConflict(row);
        },
        m_c.Params().retries);
    // After the erase, index `at` holds the row that followed, so the walk starts there.
    const int at = m_pos;
    m_rows.erase(m_rows.begin() + at);
    // The next row in order, else the one before, else none.
    if (!settle(at, +1))
        settle(int(m_rows.size()) - 1, -1);
}

// Reads from the edit buffer, the key buffer or the current cached row; an out-of-range column, or
// no current row, gives an invalid value.
QVariant TServerTable::Value(Buffer b, int column) const
{
    switch (b) {
    case Buffer::Edit: return m_edit.values.value(column);
    case Buffer::Key: return m_key.value(column);
    default: return m_pos >= 0 ? m_rows[size_t(m_pos)].values.value(column) : QVariant();
    }
}

void TServerTable::SetValue(Buffer b, int column, const QVariant &value)
{
    if (column < 0 || column >= m_info.columns.size())
        throw EDatabaseError(QStringLiteral("No such field"));
    // Stored as it reads back, so that unchanged values compare equal.
    const QVariant v = ValueFromServer(m_info.columns[column], ValueToServer(m_info.columns[column], value));
    // An empty input is stored as an invalid QVariant whatever the conversion made of it. For
    // example, "abc   " on a VARCHAR(5) column is cut to "abc  " and then trimmed to "abc", and a
    // QDate on a date column is stored as its day count.
    const QVariant stored = value.isValid() && !value.isNull() ? v : QVariant();
    if (b == Buffer::Key) {
        // The key buffer grows to one slot per column on first use; the edit buffer must already
        // have been sized by InitRecord or Edit.
        while (m_key.size() < m_info.columns.size())
            m_key << QVariant();
        m_key[column] = stored;
    } else {
        m_edit.values[column] = stored;
    }
}

void TServerTable::ClearKey()
{
    m_key.clear();
    for (int i = 0; i < m_info.columns.size(); ++i)
        m_key << QVariant();
}

// Returns the key buffer as the selected index sees it. For a column index these are the values in
// index column order; for an expression index it is the single value of the first column the
// expression names. With no index the list is empty.
QVariantList TServerTable::KeyBufferValues() const
{
    QVariantList values;
    if (!m_index)
        return values;
    if (!m_index->expression.isEmpty()) {
        for (int i = 0; i < m_info.columns.size(); ++i)
            if (m_index->expression.contains(QuoteIdentifier(m_info.columns[i].name)))
                return {m_key.value(i)};
        return values;
    }
    for (const QString &c : m_index->columns)
        values << m_key.value(m_info.ColumnOf(c));
    return values;
}

// Asks the server for the first key matching `where` in the current order, then moves to that row
// in the cache, reading the table again if the row is not there. The old position is restored when
// either step fails.
bool TServerTable::positionOnQuery(const QString &where, const QVariantMap &params)
{
    QStringList pk;
    for (int k : m_info.primaryKey)
        pk << QuoteIdentifier(m_info.columns[k].name);
    QSqlQuery q = m_c.Exec(QStringLiteral("SELECT FIRST 1 ") + pk.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                               + QuoteIdentifier(m_info.table) + QStringLiteral(" WHERE ") + where + orderBy(),
                           params);
    if (!q.next())
        return false;
    QVariantList key;
    for (int i = 0; i < m_info.primaryKey.size(); ++i)
        key << ValueFromServer(m_info.columns[m_info.primaryKey[i]], q.value(i));
    const int saved = m_pos;
    if (gotoKey(key))
        return true;
    m_pos = saved < int(m_rows.size()) ? saved : -1;
    return false;
}

bool TServerTable::FindKey(const QVariantList &values, bool nearest)
{
    if (!m_index)
        throw EDatabaseError(QStringLiteral("No index is selected"));
    QStringList parts;
    QList<const TServerColumn *> cols;
    // An expression index takes one value, put in place of the column it reads: UPPER ( "NAME" )
    // is compared with UPPER ( CAST(:k0 AS VARCHAR(n)) ), where the cast gives the parameter a
    // text type of the column's size.
    if (!m_index->expression.isEmpty()) {
        // The expression over the value: the column it reads replaced by the parameter.
        for (const TServerColumn &c : m_info.columns) {
            if (m_index->expression.contains(QuoteIdentifier(c.name))) {
                QString e = m_index->expression;
                const QString cast = c.type == ftString || c.type == ftFixedChar
                    ? QStringLiteral("CAST(:k0 AS VARCHAR(%1))").arg(qMax(1, c.size))
                    : QStringLiteral(":k0");
                parts << e.replace(QuoteIdentifier(c.name), cast);
                cols << &c;
                break;
            }
        }
        if (parts.isEmpty() || values.size() > 1)
            throw EDatabaseError(QStringLiteral("Index %1 takes one key value").arg(m_index->name));
    } else {
        // Fewer values than index columns match on a leading part of the key; more values than
        // index columns raise.
        if (values.size() > m_index->columns.size())
            throw EDatabaseError(QStringLiteral("Index %1 has %2 key fields, %3 values given")
                                     .arg(m_index->name)
                                     .arg(m_index->columns.size())
                                     .arg(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            parts << QStringLiteral(":k") + QString::number(i);
            cols << &m_info.columns[m_info.ColumnOf(m_index->columns[i])];
        }
    }
    QVariantMap params;
    for (int i = 0; i < values.size(); ++i)
        params.insert(QStringLiteral("k") + QString::number(i), ValueToServer(*cols[i], values[i]));
    QStringList conds;
    // An exact search requires every given part to be equal.
    if (!nearest) {
        for (int i = 0; i < values.size(); ++i)
            conds << orderExpression(i) + QStringLiteral(" = ") + parts[i];
    } else {
        // At or after the key in index order, compared part by part.
        const QString after = m_index->descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        // The parts compare in order. For two values the condition reads (A > :k0) OR (A = :k0 AND
        // B > :k1) OR (A = :k0 AND B = :k1), with < in place of > for a descending index.
        for (int i = 0; i < values.size(); ++i) {
            QStringList c;
            for (int j = 0; j < i; ++j)
                c << orderExpression(j) + QStringLiteral(" = ") + parts[j];
            c << orderExpression(i) + after + parts[i];
            conds << QLatin1Char('(') + c.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        QStringList eq;
        for (int i = 0; i < values.size(); ++i)
            eq << orderExpression(i) + QStringLiteral(" = ") + parts[i];
        conds << QLatin1Char('(') + eq.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // With no values every row qualifies, and the search lands on the first row in order.
    const QString where = conds.isEmpty() ? QStringLiteral("1 = 1")
                                          : conds.join(nearest ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    if (positionOnQuery(where, params))
        return true;
    // A failed nearest search leaves no current row; a failed exact search keeps the old position.
    if (nearest)
        m_pos = -1;
    return false;
}

// Text columns, and any expression index, are matched by prefix with STARTING WITH on the value as
// text, so SMI finds SMITH; other columns need an equal value. Only the first index column is
// searched.
bool TServerTable::Seek(const QVariant &value, bool soft)
{
    if (!m_index)
        throw EDatabaseError(QStringLiteral("No index is selected"));
    const TServerColumn *col = nullptr;
    if (!m_index->expression.isEmpty()) {
        for (const TServerColumn &c : m_info.columns)
            if (m_index->expression.contains(QuoteIdentifier(c.name))) {
                col = &c;
                break;
            }
    } else {
        col = &m_info.columns[m_info.ColumnOf(m_index->columns.value(0))];
    }
    if (!col)
        throw EDatabaseError(QStringLiteral("Index %1 cannot be searched").arg(m_index->name));
    const bool text = isText(col->type) || !m_index->expression.isEmpty();
    QVariantMap params{{QStringLiteral("k0"), text ? QVariant(value.toString()) : ValueToServer(*col, value)}};
    const QString e = orderExpression(0);
    if (positionOnQuery(text ? e + QStringLiteral(" STARTING WITH :k0") : e + QStringLiteral(" = :k0"), params))
        return true;
    // Soft: the first row after the key; false all the same, as no key matched.
    if (soft && !positionOnQuery(e + (m_index->descending ? QStringLiteral(" < :k0") : QStringLiteral(" > :k0")), params))
        m_pos = -1;
    // When the searches find no row and soft is not set, positionOnQuery has already put the old
    // position back.
    return false;
}

} // namespace db::sql
