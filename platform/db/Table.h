#pragma once
// TTable: a dataset over one table file. FoxPro/dBASE tables (.DBF, .DAT
// or any other extension) are read and written by the xBase engine; other
// table types can be created through the registered creators.
#include "DataSet.h"
#include "DbTypes.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace db {

class TDatabase;
class TTablePrivate;

class QVUTEIS_EXPORT TTable : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(db::TTableType TableType READ TableType WRITE SetTableType)
    Q_PROPERTY(int TableLevel READ TableLevel WRITE SetTableLevel)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool ShowDeleted READ ShowDeleted WRITE SetShowDeleted)

public:
    Q_INVOKABLE explicit TTable(classes::TComponent *owner = nullptr);
    ~TTable() override;

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name);
    TTableType TableType() const { return m_tableType; }
    void SetTableType(TTableType type);
    int TableLevel() const { return m_tableLevel; }
    void SetTableLevel(int level);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    bool ShowDeleted() const { return m_showDeleted; }
    void SetShowDeleted(bool v);

    /// Selects an index tag by name (empty: natural order). Keeps the current record.
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    /// Selects the tag whose key is these fields (";"-separated), ignoring case.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    /// Tags of the table's structural index (from the file when closed).
    QStringList GetIndexNames();
    /// Definitions of the table's indexes (read from the file) or those set for creation.
    TIndexDefs &IndexDefs() { return m_indexDefs; }
    /// Reads FieldDefs and IndexDefs from the table file without opening it.
    void UpdateDefs();

    /// xBase filter expression; records for which it is false are skipped
    /// while Filtered is set (OnFilterRecord is asked too).
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &expression);

    /// Full path of the table file as it resolves now.
    QString FileName() const;
    bool Exists() const;
    TDatabase *Database() const;

    /// Creates the table from FieldDefs and IndexDefs through the creator
    /// registered for its type (replacing a table of that name).
    void CreateTable();
    /// Removes the table and its companion files (closed tables only).
    void DeleteTable();
    /// Rebuilds the indexes (needs Exclusive).
    void Reindex();

    // Searching the current index.
    /// Goes to the record whose key equals the one built from `values`
    /// (assigned in order to the fields the key expression reads); false
    /// (position unchanged) when there is none.
    bool FindKey(const QVariantList &values);
    /// Goes to the first record whose key is equal to or follows that key.
    void FindNearest(const QVariantList &values);
    /// Key buffer: fields written in dsSetKey state form the search key.
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    /// Partial-key search (xBase SEEK): the first record whose character key
    /// begins with `prefix`, or whose key equals a numeric/date/logical value.
    bool Seek(const QVariant &value, bool soft = false);

    bool CanModify() const override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRecord() const override;
    void InternalRefresh() override;
    void InternalInitRecord() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    int InternalRecordCount() const override;
    int InternalRecNo() const override;
    QByteArray InternalBookmark() const override;
    bool InternalGotoBookmark(const QByteArray &bookmark) override;
    QVariant GetFieldData(int fieldNo) const override;
    bool GetFieldNumber(int fieldNo, double &value) const override;
    void SetFieldData(int fieldNo, const QVariant &value) override;
    bool IsFieldDataNull(int fieldNo) const override;
    void InternalSetKeyState(bool entering) override;

private:
    friend class TTablePrivate;
    void CheckClosed(const char *what) const;
    void openOnServer(TDatabase *database);
    bool serverSearch(bool found, bool nearest);
    QString m_databaseName;
    QString m_tableName;
    TTableType m_tableType = ttDefault;
    int m_tableLevel = 0;
    QString m_indexName;
    QString m_indexFieldNames;
    QString m_filter;
    bool m_exclusive = false;
    bool m_readOnly = false;
    bool m_showDeleted = false;
    TIndexDefs m_indexDefs;
    std::unique_ptr<TTablePrivate> d;
};

} // namespace db
