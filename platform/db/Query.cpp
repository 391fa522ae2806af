#include "Query.h"

#include "CodePages.h"
#include "Database.h"
#include "XbaseValues_p.h"
#include "sql/ServerTable_p.h"
#include "xbase/Collation.h"
#include "xbase/Expression.h"
#include "xbase/XbaseTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>

namespace db {

using namespace xbase;

namespace {

struct Token {
    enum Kind { Word, Number, String, Symbol, End } kind = End;
    QString text;
};

[[noreturn]] void sqlError(const QString &what) { throw EDatabaseError(QStringLiteral("Invalid SQL: %1").arg(what)); }

QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c.isLetter() || c == QLatin1Char('_')) {
            // Words may carry a file extension or a path (FROM clause).
            while (i < n && (sql[i].isLetterOrNumber() || QStringLiteral("_./\\-:").contains(sql[i])))
                t.text += sql[i++];
            t.kind = Token::Word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
                t.text += sql[i++];
            t.kind = Token::Number;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            ++i;
            for (;;) {
                if (i >= n)
                    sqlError(QStringLiteral("unterminated text"));
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) { // doubled quote
                        t.text += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += sql[i++];
            }
            // "name" is a quoted name, 'text' a literal.
            t.kind = q == QLatin1Char('"') ? Token::Word : Token::String;
        } else {
            const QString two = sql.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("!=")) {
                t.text = two;
                i += 2;
            } else if (QStringLiteral("=<>(),*;").contains(c)) {
                t.text = c;
                ++i;
            } else {
                sqlError(QStringLiteral("unexpected '%1'").arg(c));
            }
            t.kind = Token::Symbol;
        }
        out.append(t);
    }
    while (!out.isEmpty() && out.last().kind == Token::Symbol && out.last().text == QLatin1String(";"))
        out.removeLast();
    out.append(Token{Token::End, QString()});
    return out;
}

bool isWord(const Token &t, const char *w) { return t.kind == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }

QString xbaseLiteral(const QString &s)
{
    if (!s.contains(QLatin1Char('"')))
        return QLatin1Char('"') + s + QLatin1Char('"');
    if (!s.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    if (!s.contains(QLatin1Char(']')))
        return QLatin1Char('[') + s + QLatin1Char(']');
    sqlError(QStringLiteral("text holding every kind of quote"));
}

struct OrderItem {
    int field;
    bool descending;
};

} // namespace

class TQueryPrivate {
public:
    std::unique_ptr<XbaseTable> table;
    std::vector<uint32_t> rows;
    std::vector<int> fieldIndex;
    std::vector<uint8_t> current;
    int pos = -1;
    QVariantMap params;
    // A query on a database server: its result, read whole.
    bool onServer = false;
    QList<sql::TServerColumn> columns;
    std::vector<QVariantList> serverRows;

    bool load(int p, DbfFile::Read how = DbfFile::Read::Walk)
    {
        if (onServer) {
            if (p < 0 || p >= int(serverRows.size()))
                return false;
            pos = p;
            return true;
        }
        if (p < 0 || p >= int(rows.size()))
            return false;
        table->Dbf().ReadRecord(rows[size_t(p)], current.data(), how);
        pos = p;
        return true;
    }
};

TQuery::TQuery(classes::TComponent *owner) : TDataSet(owner), d(new TQueryPrivate) {}

TQuery::~TQuery()
{
    MarkDestroying();
    try {
        Close();
    } catch (...) {
    }
}

void TQuery::SetDatabaseName(const QString &name)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change DatabaseName of an open query"));
    m_databaseName = name;
}

void TQuery::SetSQLLines(const QStringList &lines)
{
    if (Active())
        Close(); // changing the text closes the query, as the platform does
    m_sql.Lines() = lines;
}

void TQuery::SetParamValue(const QString &name, const QVariant &value)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    d->params.insert(n, value);
}

QVariant TQuery::ParamValue(const QString &name) const
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    return d->params.value(n);
}

void TQuery::ClearParams() { d->params.clear(); }

namespace {
sql::TServerConnection *serverOf(const QString &databaseName)
{
    TDatabase *database = nullptr;
    ResolveDatabaseDirectory(databaseName, &database);
    if (!database || !database->IsServer())
        return nullptr;
    if (!database->Connected())
        database->Open();
    return database->ServerConnection();
}

TFieldType fieldTypeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::QString: return ftString;
    case QMetaType::Short: return ftSmallint;
    case QMetaType::Int: return ftInteger;
    case QMetaType::LongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftUnknown;
    }
}
} // namespace

int TQuery::ExecSQL()
{
    CheckInactive();
    sql::TServerConnection *c = serverOf(m_databaseName);
    if (!c)
        throw EDatabaseError(QStringLiteral("ExecSQL needs a database server (DriverName INTRBASE)"));
    int rows = 0;
    // In a transaction of its own unless the database has one open: the
    // commit's result is checked, which the driver's autocommit does not do.
    // Statements that define the schema count no rows (the driver warns when asked).
    static const QStringList definitions = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
                                            QStringLiteral("RECREATE"), QStringLiteral("COMMENT"), QStringLiteral("GRANT"),
                                            QStringLiteral("REVOKE")};
    const QString first = m_sql.Text().trimmed().section(QLatin1Char(' '), 0, 0).trimmed().toUpper();
    c->Run([&] {
        QSqlQuery q = c->Exec(m_sql.Text(), d->params);
        rows = definitions.contains(first) ? 0 : q.numRowsAffected();
    });
    return rows;
}

void TQuery::openOnServer(sql::TServerConnection &c)
{
    QSqlQuery q = c.Exec(m_sql.Text(), d->params);
    if (!q.isSelect())
        throw EDatabaseError(QStringLiteral("The statement returns no rows (use ExecSQL)"));
    const QSqlRecord rec = q.record();
    QList<sql::TServerColumn> columns;
    FieldDefs().clear();
    for (int i = 0; i < rec.count(); ++i) {
        sql::TServerColumn col;
        col.name = rec.fieldName(i);
        col.type = fieldTypeOf(rec.field(i));
        col.size = col.type == ftString ? qMax(0, rec.field(i).length()) : 0;
        TFieldDef def;
        def.Name = col.name;
        def.DataType = col.type;
        def.Size = col.size;
        FieldDefs().append(def);
        columns << col;
    }
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < columns.size(); ++i)
            r << sql::ValueFromServer(columns[i], q.value(i));
        rows.push_back(std::move(r));
    }
    d->columns = columns;
    d->serverRows = std::move(rows);
    d->onServer = true;
    d->pos = -1;
}

void TQuery::InternalOpen()
{
    if (sql::TServerConnection *c = serverOf(m_databaseName)) {
        openOnServer(*c);
        return;
    }
    const QList<Token> tk = tokenize(m_sql.Text());
    int i = 0;
    if (!isWord(tk[i++], "SELECT"))
        sqlError(QStringLiteral("SELECT expected"));
    QStringList columns;
    if (tk[i].kind == Token::Symbol && tk[i].text == QLatin1String("*")) {
        ++i;
    } else {
        for (;;) {
            if (tk[i].kind != Token::Word)
                sqlError(QStringLiteral("column name expected"));
            columns << tk[i++].text;
            if (tk[i].kind == Token::Symbol && tk[i].text == QLatin1String(",")) {
                ++i;
                continue;
            }
            break;
        }
    }
    if (!isWord(tk[i++], "FROM"))
        sqlError(QStringLiteral("FROM expected"));
    if (tk[i].kind != Token::Word)
        sqlError(QStringLiteral("table name expected"));
    const QString tableName = MapPath(tk[i++].text);

    TDatabase *database = nullptr;
    const QString dir = ResolveDatabaseDirectory(m_databaseName, &database);
    if (database && !database->Connected())
        database->Open();
    QString path = QFileInfo(tableName).isAbsolute() ? tableName : QDir(dir).filePath(tableName);
    QFileInfo fi(path);
    QString found = FindFileNoCase(fi.absolutePath(), fi.fileName());
    if (found.isEmpty() && fi.suffix().isEmpty())
        found = FindFileNoCase(fi.absolutePath(), fi.fileName() + QStringLiteral(".DBF"));
    if (found.isEmpty())
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(path));
    auto table = std::make_unique<XbaseTable>(found, XbaseTable::Options{true, false});
    const DbfFile &dbf = table->Dbf();

    // WHERE: the condition in xBase terms, text compared whole.
    QString condition;
    if (isWord(tk[i], "WHERE")) {
        ++i;
        QStringList out;
        auto field = [&](const QString &name) {
            if (dbf.FieldIndex(name) < 0)
                sqlError(QStringLiteral("unknown column '%1'").arg(name));
            return name;
        };
        while (tk[i].kind != Token::End && !isWord(tk[i], "ORDER")) {
            const Token &t = tk[i];
            if (isWord(t, "AND") || isWord(t, "OR")) {
                out << QStringLiteral(".%1.").arg(t.text.toUpper());
                ++i;
            } else if (isWord(t, "NOT") && !isWord(tk[i + 1], "LIKE")) {
                out << QStringLiteral(".NOT.");
                ++i;
            } else if (isWord(t, "IS")) {
                if (out.isEmpty())
                    sqlError(QStringLiteral("IS without a column"));
                const QString col = out.takeLast();
                ++i;
                const bool negate = isWord(tk[i], "NOT");
                if (negate)
                    ++i;
                if (!isWord(tk[i++], "NULL"))
                    sqlError(QStringLiteral("NULL expected after IS"));
                out << QStringLiteral("%1EMPTY(%2)").arg(negate ? QStringLiteral(".NOT. ") : QString(), col);
            } else if (isWord(t, "LIKE") || (isWord(t, "NOT") && isWord(tk[i + 1], "LIKE"))) {
                const bool negate = isWord(t, "NOT");
                i += negate ? 2 : 1;
                if (out.isEmpty() || tk[i].kind != Token::String)
                    sqlError(QStringLiteral("LIKE needs a column and a 'pattern'"));
                QString pattern = tk[i++].text;
                pattern.replace(QLatin1Char('%'), QLatin1Char('*')).replace(QLatin1Char('_'), QLatin1Char('?'));
                const QString col = out.takeLast();
                out << QStringLiteral("%1LIKE(%2, %3)").arg(negate ? QStringLiteral(".NOT. ") : QString(), xbaseLiteral(pattern), col);
            } else if (t.kind == Token::Word) {
                out << field(t.text);
                ++i;
            } else if (t.kind == Token::String) {
                out << xbaseLiteral(t.text);
                ++i;
            } else if (t.kind == Token::Number) {
                out << t.text;
                ++i;
            } else if (t.kind == Token::Symbol && t.text != QLatin1String(",") && t.text != QLatin1String("*")) {
                out << (t.text == QLatin1String("!=") ? QStringLiteral("<>") : t.text);
                ++i;
            } else {
                sqlError(QStringLiteral("unexpected '%1' in WHERE").arg(t.text));
            }
        }
        condition = out.join(QLatin1Char(' '));
        if (condition.isEmpty())
            sqlError(QStringLiteral("empty WHERE"));
    }
    std::vector<OrderItem> order;
    if (isWord(tk[i], "ORDER")) {
        ++i;
        if (!isWord(tk[i++], "BY"))
            sqlError(QStringLiteral("BY expected after ORDER"));
        for (;;) {
            if (tk[i].kind != Token::Word)
                sqlError(QStringLiteral("column expected in ORDER BY"));
            const int f = dbf.FieldIndex(tk[i].text);
            if (f < 0 || dbf.Fields()[size_t(f)].IsMemo())
                sqlError(QStringLiteral("cannot order by '%1'").arg(tk[i].text));
            ++i;
            bool desc = false;
            if (isWord(tk[i], "DESC")) {
                desc = true;
                ++i;
            } else if (isWord(tk[i], "ASC")) {
                ++i;
            }
            order.push_back({f, desc});
            if (tk[i].kind == Token::Symbol && tk[i].text == QLatin1String(",")) {
                ++i;
                continue;
            }
            break;
        }
    }
    if (tk[i].kind != Token::End)
        sqlError(QStringLiteral("unexpected '%1'").arg(tk[i].text));

    Expression where;
    if (!condition.isEmpty()) {
        where = Expression::Compile(condition, dbf, true, true);
        XbaseTable *t = table.get();
        where.SetMemoReader([t](int field, const uint8_t *rec) { return t->ReadMemo(field, rec); });
        if (where.Type() != XValue::Logical)
            sqlError(QStringLiteral("the WHERE condition is not a condition"));
    }
    std::vector<Expression> keys;
    for (const OrderItem &o : order)
        keys.push_back(Expression::Compile(dbf.Fields()[size_t(o.field)].Name, dbf));

    // The rows, with their sort keys.
    struct Row {
        uint32_t recno;
        std::vector<QByteArray> keys;
    };
    std::vector<Row> rows;
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    DbfFile &file = table->Dbf();
    const uint32_t count = file.RefreshRecordCount();
    for (uint32_t r = 1; r <= count; ++r) {
        file.ReadRecord(r, rec.data(), DbfFile::Read::Scan);
        if (rec[0] == '*')
            continue;
        if (where.IsValid() && !where.IsTrue(rec.data(), r))
            continue;
        Row row{r, {}};
        for (const Expression &k : keys)
            row.keys.push_back(k.Key(rec.data(), r, std::max(1, k.Width())));
        rows.push_back(std::move(row));
    }
    if (!order.empty()) {
        const auto national = Collation::National(dbf.CodePage().Number());
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            for (size_t k = 0; k < order.size(); ++k) {
                const QByteArray &x = a.keys[k], &y = b.keys[k];
                const bool text = keys[k].Type() == XValue::Character;
                const size_t n = size_t(std::min(x.size(), y.size()));
                int c = text ? national->Compare(reinterpret_cast<const uint8_t *>(x.constData()),
                                                 reinterpret_cast<const uint8_t *>(y.constData()), n)
                             : std::memcmp(x.constData(), y.constData(), n);
                if (c != 0)
                    return order[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // The selected columns.
    TFieldDefs all;
    std::vector<int> allIndex;
    DbfFieldDefs(dbf, all, allIndex);
    FieldDefs().clear();
    d->fieldIndex.clear();
    if (columns.isEmpty()) {
        FieldDefs() = all;
        d->fieldIndex = allIndex;
    } else {
        for (const QString &c : columns) {
            const int f = dbf.FieldIndex(c);
            if (f < 0)
                sqlError(QStringLiteral("unknown column '%1'").arg(c));
            for (size_t k = 0; k < allIndex.size(); ++k) {
                if (allIndex[k] == f) {
                    FieldDefs().append(all[qsizetype(k)]);
                    d->fieldIndex.push_back(f);
                }
            }
        }
    }
    d->rows.clear();
    for (const Row &r : rows)
        d->rows.push_back(r.recno);
    d->current.assign(size_t(dbf.RecordLength()), ' ');
    d->pos = -1;
    d->table = std::move(table);
}

void TQuery::InternalClose()
{
    d->onServer = false;
    d->serverRows.clear();
    d->columns.clear();
    d->table.reset();
    d->rows.clear();
    d->pos = -1;
}

bool TQuery::InternalFirst()
{
    if (d->onServer)
        return d->load(0) || (d->pos = -1, false);
    d->table->Dbf().InvalidateCache();
    return d->load(0) || (d->pos = -1, false);
}

bool TQuery::InternalLast()
{
    if (d->onServer)
        return d->load(int(d->serverRows.size()) - 1) || (d->pos = -1, false);
    d->table->Dbf().InvalidateCache();
    return d->load(int(d->rows.size()) - 1) || (d->pos = -1, false);
}

bool TQuery::InternalNext() { return d->pos >= 0 && d->load(d->pos + 1); }
bool TQuery::InternalPrior() { return d->pos > 0 && d->load(d->pos - 1); }
bool TQuery::InternalHasRecord() const { return (d->table || d->onServer) && d->pos >= 0; }

void TQuery::InternalRefresh()
{
    if (d->onServer)
        return;
    if (d->pos >= 0)
        d->load(d->pos, DbfFile::Read::Fresh);
}

int TQuery::InternalRecordCount() const { return d->onServer ? int(d->serverRows.size()) : int(d->rows.size()); }
int TQuery::InternalRecNo() const { return d->pos + 1; }
QByteArray TQuery::InternalBookmark() const { return d->pos >= 0 ? QByteArray::number(d->pos) : QByteArray(); }

bool TQuery::InternalGotoBookmark(const QByteArray &bookmark)
{
    bool ok = false;
    const int p = bookmark.toInt(&ok);
    return ok && d->load(p);
}

QVariant TQuery::GetFieldData(int fieldNo) const
{
    if (d->onServer) {
        if (d->pos < 0 || fieldNo < 1 || fieldNo > d->columns.size())
            return QVariant();
        return d->serverRows[size_t(d->pos)].value(fieldNo - 1);
    }
    if (!d->table || d->pos < 0 || fieldNo < 1 || fieldNo > int(d->fieldIndex.size()))
        return QVariant();
    return ReadDbfValue(*d->table, d->fieldIndex[size_t(fieldNo - 1)], d->current.data());
}

bool TQuery::IsFieldDataNull(int fieldNo) const { return !GetFieldData(fieldNo).isValid(); }

} // namespace db
