#pragma once
// A table on the database server as TTable reads and writes it: the rows in
// the order of the selected index, read into memory, each with its primary
// key and record version; changes go back as parameterised statements that
// refuse to touch a row another user changed since it was read.
#include "DbTypes.h"
#include "ServerConnection_p.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace db::sql {

struct TServerColumn {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;         ///< characters of a text column
    int scale = 0;        ///< decimals of an exact numeric
    bool fixedChar = false;
    bool identity = false;
};

struct TServerIndex {
    QString name;
    QStringList columns;  ///< column indexes' names, for a plain index
    QString expression;   ///< checked SQL of an expression index
    bool descending = false;
    bool unique = false;
};

/// Metadata of one table.
struct QVUTEIS_TEST_EXPORT TServerTableInfo {
    QString table;                     ///< name as the server holds it
    QList<TServerColumn> columns;
    QList<int> primaryKey;             ///< column positions
    QList<TServerIndex> indexes;
    /// Reads the table's metadata; the name may carry a folder and an
    /// extension (FIRMAS.DAT is FIRMAS). Raises when the table or its primary key is missing.
    static TServerTableInfo Read(TServerConnection &c, const QString &tableName);
    int ColumnOf(const QString &name) const; ///< -1 when none (case-insensitive)
    const TServerIndex *FindIndex(const QString &name) const;
};

/// An expression index's SQL, checked: column names of the table, a few
/// functions (UPPER, LOWER, TRIM, SUBSTRING, CAST, EXTRACT, COALESCE), ||,
/// + and -, numbers, parentheses and commas. Raises EDatabaseError for anything else.
QVUTEIS_TEST_EXPORT QString CheckIndexExpression(const QString &sql, const QStringList &columns);

/// Converts between the dataset's values and the server's.
QVariant ValueFromServer(const TServerColumn &c, const QVariant &v);
QVariant ValueToServer(const TServerColumn &c, const QVariant &v);

class QVUTEIS_TEST_EXPORT TServerTable {
public:
    TServerTable(TServerConnection &connection, const QString &tableName);

    const TServerTableInfo &Info() const { return m_info; }
    TFieldDefs FieldDefs() const;
    /// Selects an index by name (TAG or TABLE_TAG, any case); empty: primary key order.
    void SelectIndex(const QString &name);
    /// Index whose plain columns are these (";"-separated); raises when none.
    QString IndexOfFields(const QString &names) const;
    QStringList IndexNames() const;
    const TServerIndex *CurrentIndex() const { return m_index; }

    /// Whether a row passes the dataset's filter (OnFilterRecord).
    std::function<bool()> Accept;

    bool First();
    bool Last();
    bool Next();
    bool Prior();
    bool HasRecord() const { return m_pos >= 0; }
    void Refresh();
    int RecordCount();
    int RecNo() const { return m_pos + 1; }
    QByteArray Bookmark() const;
    bool GotoBookmark(const QByteArray &bookmark);

    void InitRecord();
    void Edit();
    void Post(bool inserting);
    void Cancel(bool inserting);
    void Delete();

    /// Values of the row the dataset shows: the edit buffer while editing,
    /// the key buffer in set-key state, the current row otherwise.
    enum class Buffer { Current, Edit, Key };
    QVariant Value(Buffer b, int column) const;
    void SetValue(Buffer b, int column, const QVariant &value);
    void ClearKey();

    /// Goes to the first row whose key in the current index equals (nearest:
    /// is at or after) the key built from `values` (one per index column, in
    /// order; fewer match a leading part). False, position unchanged, when none.
    bool FindKey(const QVariantList &values, bool nearest);
    /// Key values from the key buffer, for FindKey.
    QVariantList KeyBufferValues() const;
    /// Partial search: a text key that begins with `value` (soft: the first at or after).
    bool Seek(const QVariant &value, bool soft);

private:
    struct Row {
        QVariantList values;
        qint64 version = 0;
    };
    QString selectList() const;
    QString orderBy(bool reverse = false) const;
    QString keyWhere(QVariantMap &params, const QVariantList &key, const QString &prefix) const;
    QVariantList keyOf(const QVariantList &values) const;
    Row readRow(const QSqlQuery &q) const;
    // A change that met no row of the version read: changed or deleted by another user.
    [[noreturn]] void raiseConflict(const Row &read);
    void load();
    int indexOfKey(const QVariantList &key) const;
    bool settle(int from, int dir);
    bool gotoKey(const QVariantList &key);
    bool positionOnQuery(const QString &where, const QVariantMap &params);
    QString orderExpression(int part) const;

    TServerConnection &m_c;
    TServerTableInfo m_info;
    const TServerIndex *m_index = nullptr;
    std::vector<Row> m_rows;
    int m_pos = -1;
    bool m_stale = false;
    Row m_edit;
    Row m_before;
    QVariantList m_key;
    int m_savedPos = -1;
};

} // namespace db::sql
