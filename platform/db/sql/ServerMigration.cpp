/*
 * Copies one DBF table into a newly created server table through an open TServerConnection.
 * mapField turns each DBF field into a column type and a TServerColumn, which ValueToServer later
 * uses to convert every value read with ReadDbfValue, and MapIndexKey turns CDX key expressions
 * into index SQL. MigrateTable works in a fixed order: it checks the input and picks the key, then
 * runs DROP and CREATE in their own transactions, copies the rows in batches of committed
 * transactions, restarts the identity, makes one CREATE INDEX per tag that has a server form, and
 * finally compares a row count with the rows copied. Nothing is undone when a later step raises,
 * so the table and the batches already committed stay on the server.
 */
#include "ServerMigration.h"

#include "Database.h"
#include "ServerConnection_p.h"
#include "ServerTable_p.h"
#include "XbaseValues_p.h"
#include "xbase/XbaseTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace db {

using namespace xbase;

namespace {

// One DBF field as it goes to the server: the column type text for CREATE TABLE, the column
// description that ValueToServer converts with, and the field's position in the DBF field list,
// which ReadDbfValue reads by.
struct Mapped {
    QString sql;          // column type
    sql::TServerColumn column;
    int dbfField = -1;
};

// Picks the server type from the DBF type letter and size. `index` is the field's position in the
// full DBF field list, so skipped system fields do not shift the values read. Any letter not
// listed raises EDatabaseError, which stops the migration before any table on the server is
// touched.
Mapped mapField(const DbfField &f, int index)
{
    Mapped m;
    m.dbfField = index;
    m.column.name = f.Name.toUpper();
    auto set = [&](const QString &sqlType, TFieldType t) {
        m.sql = sqlType;
        m.column.type = t;
    };
    switch (f.Type) {
    case 'C':
        // Only C fields get a size; ValueToServer cuts longer text to this width.
        m.column.size = f.Length;
        if (f.IsBinaryChar())
            set(QStringLiteral("VARCHAR(%1) CHARACTER SET OCTETS").arg(f.Length), ftBlob);
        else
            set(QStringLiteral("VARCHAR(%1)").arg(f.Length), ftString);
        break;
    case 'N':
        // Worked cases: N(5,0) gives INTEGER, N(12,0) gives BIGINT, N(10,2) gives NUMERIC(18,2),
        // and N(20,0) or N(20,3) gives DOUBLE PRECISION; every case except the two integer ones
        // reads back as ftFloat.
        if (f.Decimals == 0 && f.Length <= 9)
            set(QStringLiteral("INTEGER"), ftInteger);
        else if (f.Decimals == 0 && f.Length <= 18)
            set(QStringLiteral("BIGINT"), ftLargeint);
        else if (f.Decimals > 0 && f.Length <= 18)
            set(QStringLiteral("NUMERIC(18,%1)").arg(f.Decimals), ftFloat);
        else
            set(QStringLiteral("DOUBLE PRECISION"), ftFloat);
        break;
    case 'F': set(QStringLiteral("DOUBLE PRECISION"), ftFloat); break;
    case 'I': set(QStringLiteral("INTEGER"), ftInteger); break;
    case 'Y': set(QStringLiteral("NUMERIC(18,4)"), ftFloat); break;
    case 'D': set(QStringLiteral("DATE"), ftDate); break;
    case 'T': set(QStringLiteral("TIMESTAMP"), ftDateTime); break;
    case 'L': set(QStringLiteral("BOOLEAN"), ftBoolean); break;
    case 'B':
        // A B field of length 8 is copied as a double; a B field of any other length is copied as
        // raw bytes.
        if (f.Length == 8)
            set(QStringLiteral("DOUBLE PRECISION"), ftFloat);
        else
            set(QStringLiteral("BLOB SUB_TYPE BINARY"), ftBlob);
        break;
    case 'M':
        // Bit 0x04 of the field flags chooses a binary BLOB over a text BLOB.
        if (f.Flags & 0x04)
            set(QStringLiteral("BLOB SUB_TYPE BINARY"), ftBlob);
        else
            set(QStringLiteral("BLOB SUB_TYPE TEXT"), ftMemo);
        break;
    case 'G': case 'P': set(QStringLiteral("BLOB SUB_TYPE BINARY"), ftBlob); break;
    default:
        throw EDatabaseError(QStringLiteral("Field %1 of type %2 has no server type").arg(f.Name, QString(QLatin1Char(f.Type))));
    }
    return m;
}

void runDdl(sql::TServerConnection &c, const QString &statement)
{
    // In a transaction whose commit is checked: the driver's autocommit
    // reports success even when the commit fails.
    c.Run([&] { c.Exec(statement); });
}

} // namespace

// UPPER of a single field is tried first, because it is the only form that needs an expression
// index. Field names are matched without regard to case and returned as `fields` spells them. On
// failure the result is empty and `why` holds the reason. `expression` is reset on every call, so
// a value from an earlier call never carries over.
QString MapIndexKey(const QString &key, const QStringList &fields, bool &expression, QString &why)
{
    expression = false;
    static const QRegularExpression plain(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    static const QRegularExpression upper(QStringLiteral("^\\s*UPPER\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    auto field = [&](const QString &name) -> QString {
        for (const QString &f : fields)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return QString();
    };
    const QRegularExpressionMatch u = upper.match(key);
    if (u.hasMatch()) {
        const QString f = field(u.captured(1));
        if (f.isEmpty()) {
            why = QStringLiteral("unknown field %1").arg(u.captured(1));
            return QString();
        }
        expression = true;
        return QStringLiteral("UPPER(") + sql::QuoteIdentifier(f) + QLatin1Char(')');
    }
    // Fields joined by +: one column each (a padded concatenation orders as the columns do).
    QStringList cols;
    // Each part must be a bare field name: NAME+CITY gives "NAME", "CITY", while UPPER(NAME)+CITY,
    // STR(N) or an empty key fail here.
    for (const QString &part : key.split(QLatin1Char('+'))) {
        const QRegularExpressionMatch m = plain.match(part);
        const QString f = m.hasMatch() ? field(m.captured(1)) : QString();
        if (f.isEmpty()) {
            why = QStringLiteral("key expression %1 has no index form on the server").arg(key.trimmed());
            return QString();
        }
        cols << sql::QuoteIdentifier(f);
    }
    return cols.join(QStringLiteral(", "));
}

TMigrationReport MigrateTable(const QString &dbfPath, TDatabase &database, const QString &tableName,
                              const TMigrationOptions &options)
{
    // The target needs an open server connection, because all the SQL below goes through it.
    if (!database.IsServer() || !database.Connected() || !database.ServerConnection())
        throw EDatabaseError(QStringLiteral("The target must be a connected server database"));
    sql::TServerConnection &c = *database.ServerConnection();
    XbaseTable source(dbfPath, XbaseTable::Options{true, false});
    const DbfFile &dbf = source.Dbf();

    TMigrationReport report;
    // With no table name given, C:/data/clients.dbf becomes CLIENTS; a name that is given is used
    // as typed, only trimmed.
    report.table = tableName.trimmed().isEmpty() ? QFileInfo(dbfPath).completeBaseName().toUpper() : tableName.trimmed();
    const QString table = sql::QuoteIdentifier(report.table);

    QList<Mapped> columns;
    QStringList fieldNames;
    for (size_t i = 0; i < dbf.Fields().size(); ++i) {
        const DbfField &f = dbf.Fields()[i];
        // Fields of type '0' and system fields get no column, so fieldNames lists exactly the
        // columns created, in upper case.
        if (f.Type == '0' || f.IsSystem())
            continue;
        columns << mapField(f, int(i));
        fieldNames << f.Name.toUpper();
    }
    QStringList key;
    // Key fields are matched in upper case against the columns; an unknown name raises before
    // anything is written.
    for (const QString &k : options.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = k.trimmed().toUpper();
        if (!fieldNames.contains(name))
            throw EDatabaseError(QStringLiteral("Key field %1 is not a field of the table").arg(k.trimmed()));
        key << name;
    }
    // Without key fields the DBF record number becomes the key, so the name QV_RECNO must be free.
    const bool recnoKey = key.isEmpty();
    if (recnoKey && fieldNames.contains(QStringLiteral("QV_RECNO")))
        throw EDatabaseError(QStringLiteral("The table has a field QV_RECNO: name the key fields"));

    // The table.
    if (c.TableExists(report.table)) {
        // An existing table is dropped only when replace is set, and the drop is committed before
        // the new table is created.
        if (!options.replace)
            throw EDatabaseError(QStringLiteral("Table %1 exists on the server (replace it on request only)").arg(report.table));
        runDdl(c, QStringLiteral("DROP TABLE ") + table);
    }
    QStringList defs;
    // BY DEFAULT lets the copy supply the record numbers itself, while later inserts that give no
    // value are numbered by the server.
    if (recnoKey)
        defs << QStringLiteral("\"QV_RECNO\" INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL");
    // Key columns are made NOT NULL, as a primary key needs.
    for (const Mapped &m : columns)
        defs << sql::QuoteIdentifier(m.column.name) + QLatin1Char(' ') + m.sql
                + (key.contains(m.column.name) ? QStringLiteral(" NOT NULL") : QString());
    QStringList keyCols;
    for (const QString &k : recnoKey ? QStringList{QStringLiteral("QV_RECNO")} : key)
        keyCols << sql::QuoteIdentifier(k);
    defs << QStringLiteral("PRIMARY KEY (") + keyCols.join(QStringLiteral(", ")) + QLatin1Char(')');
    runDdl(c, QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')'));

    // The rows, in transactions of batchRows.
    QStringList names, holders;
    if (recnoKey) {
        names << QStringLiteral("\"QV_RECNO\"");
        holders << QStringLiteral(":r");
    }
    for (int i = 0; i < columns.size(); ++i) {
        names << sql::QuoteIdentifier(columns[i].column.name);
        holders << QStringLiteral(":v") + QString::number(i);
    }
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + holders.join(QStringLiteral(", ")) + QLatin1Char(')');
    // r walks the DBF record numbers from 1 to count and stays shared across the batches.
    const uint32_t count = dbf.RecordCount();
    // A batchRows of zero or less still copies one row per transaction.
    const int batch = qMax(1, options.batchRows);
    std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
    uint32_t r = 1;
    while (r <= count) {
        c.StartTransaction();
        try {
            // Prepared inside the transaction: a statement prepared before it is not valid after the commit.
            QSqlQuery q(c.Database());
            if (!q.prepare(insert))
                sql::RaiseSqlError(QStringLiteral("Invalid SQL"), q.lastError());
            // n counts only copied rows, so a batch of 2000 writes 2000 rows however many deleted
            // records lie between them; r advances on every record.
            for (int n = 0; n < batch && r <= count; ++r) {
                source.Dbf().ReadRecord(r, rec.data(), DbfFile::Read::Scan);
                // A leading '*' marks a deleted record. It is counted but not written, so the
                // QV_RECNO values have gaps where deleted records were.
                if (rec[0] == '*') {
                    ++report.deletedSkipped;
                    continue;
                }
                // The DBF record number itself is the key value, so the server rows keep the
                // numbers of the DBF.
                if (recnoKey)
                    q.bindValue(QStringLiteral(":r"), qlonglong(r));
                for (int i = 0; i < columns.size(); ++i) {
                    QVariant v = ReadDbfValue(source, columns[i].dbfField, rec.data());
                    // An empty date is no date.
                    if ((columns[i].column.type == ftDate || columns[i].column.type == ftDateTime) && v.isValid()
                        && v.toDouble() == 0.0)
                        v = QVariant();
                    q.bindValue(QStringLiteral(":v") + QString::number(i), sql::ValueToServer(columns[i].column, v));
                }
                // Any row that fails raises; the catch below rolls back the whole current batch,
                // and the earlier batches stay committed.
                if (!q.exec())
                    sql::RaiseSqlError(QStringLiteral("Record %1 cannot be copied").arg(r), q.lastError());
                ++report.copied;
                ++n;
            }
            c.Commit();
        } catch (...) {
            c.Rollback();
            throw;
        }
        // progress gets the records read so far, deleted ones included, measured against the DBF
        // record count.
        if (options.progress)
            options.progress(qint64(r - 1), qint64(count));
    }
    // Sets the identity to the record count, the highest record number in the DBF, because rows
    // inserted with explicit QV_RECNO values did not move it; this is skipped when the DBF has no
    // records.
    if (recnoKey && count > 0)
        runDdl(c, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN \"QV_RECNO\" RESTART WITH %1").arg(count));

    // An index for each tag that has one on the server.
    for (const QString &tagName : source.TagNames()) {
        const CdxTag *tag = source.FindTag(tagName);
        // A tag with a FOR condition gets no index and is only reported.
        if (!tag->ForExpression().trimmed().isEmpty()) {
            report.notMapped << QStringLiteral("%1: FOR %2 (the server has no conditional index)").arg(tagName, tag->ForExpression());
            continue;
        }
        bool expression = false;
        QString why;
        // fieldNames holds the upper-case column names, so the index SQL names the columns as they
        // were created.
        const QString sqlKey = MapIndexKey(tag->KeyExpression(), fieldNames, expression, why);
        if (sqlKey.isEmpty()) {
            report.notMapped << tagName + QStringLiteral(": ") + why;
            continue;
        }
        // Index names take the form TABLE_TAG; TServerTableInfo::FindIndex and
        // TServerTable::IndexNames look for and strip this same prefix.
        const QString indexName = report.table + QLatin1Char('_') + tagName.toUpper();
        // A descending tag becomes a DESCENDING index; an UPPER key becomes a COMPUTED BY index,
        // and a list of fields becomes a plain column index.
        const QString statement = QStringLiteral("CREATE ") + (tag->Descending() ? QStringLiteral("DESCENDING ") : QString())
            + QStringLiteral("INDEX ") + sql::QuoteIdentifier(indexName) + QStringLiteral(" ON ") + table
            + (expression ? QStringLiteral(" COMPUTED BY (") + sqlKey + QLatin1Char(')')
                          : QStringLiteral(" (") + sqlKey + QLatin1Char(')'));
        runDdl(c, statement);
        report.indexes << tagName + QStringLiteral(": ") + statement;
        // A unique tag only gets a note, because the index made here is not unique.
        if (tag->Unique())
            report.notes << QStringLiteral("%1: a unique tag lists the first record of each key; the server's index keeps every row").arg(tagName);
    }

    QSqlQuery n = c.Exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    // A missing count row gives -1, which never equals copied, so the check fails.
    report.serverRows = n.next() ? n.value(0).toLongLong() : -1;
    if (report.serverRows != report.copied)
        throw EDatabaseError(QStringLiteral("Row count check failed: %1 rows copied, %2 on the server")
                                 .arg(report.copied)
                                 .arg(report.serverRows));
    return report;
}

} // namespace db
