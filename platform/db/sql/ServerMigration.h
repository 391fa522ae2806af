#pragma once
// Copying a DBF table (with its memo file and its CDX tags) into a table of a
// database server.
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class TDatabase;

struct QVUTEIS_EXPORT TMigrationOptions {
    /// Drops a table of that name on the server first; otherwise an existing table is an error.
    bool replace = false;
    /// Primary key fields (";"-separated). Empty: a column QV_RECNO numbered
    /// by the server, filled with the DBF record numbers.
    QString keyFields;
    /// Rows copied per transaction.
    int batchRows = 2000;
    /// Called after each transaction with the rows copied so far and the total.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct QVUTEIS_EXPORT TMigrationReport {
    QString table;            ///< name on the server
    qint64 copied = 0;        ///< rows written
    qint64 deletedSkipped = 0;///< records marked deleted, not copied
    qint64 serverRows = 0;    ///< rows the server counts afterwards
    QStringList indexes;      ///< "TAG: SQL" of each index made
    QStringList notMapped;    ///< "TAG: reason" of each tag that has no index on the server
    QStringList notes;        ///< what differs from the DBF (unique tags, ...)
};

/// Copies `dbfPath` into the server `database` (connected, IsServer) as
/// `tableName` (empty: the file's base name in capitals). Field types map to
/// the server's (C to VARCHAR, N to INTEGER/BIGINT/NUMERIC, F/B to DOUBLE
/// PRECISION, Y to NUMERIC(18,4), D to DATE, T to TIMESTAMP, L to BOOLEAN, M
/// to text BLOB, binary memos to BLOB), text from the table's code page to
/// UTF-8; each CDX tag whose key is a field, fields joined by +, or UPPER()
/// of a field gets an index (descending tags too); other keys and FOR
/// conditions are reported in notMapped. The table and its rows are written
/// in transactions of batchRows rows; when the server's row count differs
/// from the rows copied, EDatabaseError is raised. Raises EDatabaseError for
/// an unreadable table, an existing table without `replace`, or a server error.
QVUTEIS_EXPORT TMigrationReport MigrateTable(const QString &dbfPath, TDatabase &database, const QString &tableName,
                                             const TMigrationOptions &options = {});

/// The SQL of a CDX key expression over `fields`: "" when it has none
/// (`why` says why). Plain fields give a column list ("A", "B"); UPPER of a
/// field gives an expression (UPPER("A")), flagged by `expression`.
QVUTEIS_EXPORT QString MapIndexKey(const QString &key, const QStringList &fields, bool &expression, QString &why);

} // namespace db
