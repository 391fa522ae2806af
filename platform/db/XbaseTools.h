#pragma once
// Table inspection for scripts: the structure of a DBF table and its records
// as CSV in the order of a tag.
#include "qvglobal.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>
#include <QStringList>

class QIODevice;

namespace db {

struct QVUTEIS_EXPORT DbfFieldInfo {
    QString Name;
    QChar Type;     // C N F D L M G I Y T B
    int Length = 0;
    int Decimals = 0;
};

struct QVUTEIS_EXPORT DbfTagInfo {
    QString Name;
    QString KeyExpression;
    QString ForExpression;
    int KeyLength = 0;
    bool Descending = false;
    bool Unique = false;
};

struct QVUTEIS_EXPORT DbfTableInfo {
    QString FileName;
    int Version = 0;
    int CodePage = 0;        // code page of the character data
    int CodePageMark = 0;    // the header's mark (0: none)
    int RecordCount = 0;
    int RecordLength = 0;
    QString IndexFile;       // empty when there is none
    QString MemoFile;
    QList<DbfFieldInfo> Fields;
    QList<DbfTagInfo> Tags;
};

/// Fields and tags of a table; raises EDatabaseError for a damaged file.
/// Without `useIndex` the structural index is not read (no tags listed).
QVUTEIS_EXPORT DbfTableInfo ReadTableInfo(const QString &fileName, bool useIndex = true);
/// The same as readable text, one field or tag per line.
QVUTEIS_EXPORT QString DbfStructure(const QString &fileName, bool useIndex = true);

struct QVUTEIS_EXPORT CsvOptions {
    QChar Separator = QLatin1Char(',');
    bool Header = true;          // a first line with the field names
    bool IncludeDeleted = false; // deleted records too, with a "_DELETED" column
    bool UseIndex = true;        // false: the structural index is not read (file order only)
    /// Told about values written as empty cells because they are invalid
    /// (a date field holding no date); may be empty.
    std::function<void(const QString &message)> Warning;
};

/// Writes the records as CSV (UTF-8, RFC 4180 quoting, CRLF line ends) in
/// the order of `tag` (file order when empty); a missing tag raises
/// EDatabaseError before anything is written. Dates are written as
/// YYYY-MM-DD, date-times as YYYY-MM-DDThh:mm:ss, numbers with a full stop,
/// logical values as T/F, memos as their text; a date field holding no valid
/// date is an empty cell, reported through CsvOptions::Warning.
QVUTEIS_EXPORT void WriteDbfCsv(QIODevice &out, const QString &fileName, const QString &tag = QString(),
                                const CsvOptions &options = CsvOptions());
QVUTEIS_EXPORT QString DbfToCsv(const QString &fileName, const QString &tag = QString(),
                                const CsvOptions &options = CsvOptions());

/// What CheckTable found (and RepairTable did).
struct QVUTEIS_EXPORT DbfCheckReport {
    QString FileName;
    /// False when the table or its index could not be opened at all.
    bool Readable = true;
    /// The reason when not readable.
    QString Error;
    /// Damage found, one line each.
    QStringList Problems;
    /// What RepairTable changed, one line each.
    QStringList Repairs;
    bool Clean() const { return Readable && Problems.isEmpty(); }
    /// The report as text, one line per problem or repair.
    QString Text() const;
};

/// Looks for damage that another engine (or a process killed while
/// writing) may leave: every tag against the records (missing, stale and
/// doubled keys, tree faults), the header's record count against the file
/// size, and fields whose bytes do not decode. Opening the table first undoes
/// a change of ours cut short by the death of its process.
QVUTEIS_EXPORT DbfCheckReport CheckTable(const QString &fileName);
/// Checks the table with exclusive use, cuts bytes left past the last
/// counted record, rebuilds the tags when any is out of step, and checks it
/// again: Problems holds what is left (fields that do not decode are
/// reported, not changed). Raises EDatabaseError when the table is in use.
QVUTEIS_EXPORT DbfCheckReport RepairTable(const QString &fileName);

} // namespace db
