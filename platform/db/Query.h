#pragma once
// TQuery: a read-only dataset from a SELECT over one DBF table.
#include "DataSet.h"
#include "StringList.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace db {
namespace sql {
class TServerConnection;
}

class TQueryPrivate;

/// Runs the SQL held in SQL when opened. Understood:
///   SELECT * | field [, field ...] FROM table
///     [WHERE condition] [ORDER BY field [ASC | DESC] [, ...]]
/// where the table is a file name in DatabaseName's directory (the .DBF
/// extension may be left out) and the condition uses fields, numbers,
/// 'text' literals, = <> != < <= > >=, [NOT] LIKE 'pattern' (% and _),
/// IS [NOT] NULL, AND, OR, NOT and parentheses. Text compares whole, as in
/// SQL. The result is read-only; anything else raises EDatabaseError.
/// On a server database (TDatabase::IsServer) the SQL goes to the server as
/// written, with the :name parameters given by SetParamValue bound as
/// values, never pasted into the text.
class QVUTEIS_EXPORT TQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QStringList SQL READ SQLLines WRITE SetSQLLines)

public:
    Q_INVOKABLE explicit TQuery(classes::TComponent *owner = nullptr);
    ~TQuery() override;

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    classes::TStringList &SQL() { return m_sql; }
    const classes::TStringList &SQL() const { return m_sql; }
    QStringList SQLLines() const { return m_sql.Lines(); }
    void SetSQLLines(const QStringList &lines);

    bool CanModify() const override { return false; }

    /// Value of the parameter :name (server databases).
    void SetParamValue(const QString &name, const QVariant &value);
    QVariant ParamValue(const QString &name) const;
    void ClearParams();
    /// Runs SQL that returns no rows on a server database, in a transaction
    /// of its own unless the database has one open; returns the rows changed.
    int ExecSQL();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRecord() const override;
    void InternalRefresh() override;
    int InternalRecordCount() const override;
    int InternalRecNo() const override;
    QByteArray InternalBookmark() const override;
    bool InternalGotoBookmark(const QByteArray &bookmark) override;
    QVariant GetFieldData(int fieldNo) const override;
    bool IsFieldDataNull(int fieldNo) const override;

private:
    void openOnServer(sql::TServerConnection &c);
    QString m_databaseName;
    classes::TStringList m_sql;
    std::unique_ptr<TQueryPrivate> d;
};

} // namespace db
