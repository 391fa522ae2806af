#pragma once
// TDataSet: a cursor over records with the edit states and events that data
// sources and data-aware controls follow.
#include "Component.h"
#include "DbTypes.h"
#include "Field.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace db {

class TDataSource;

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
    dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll, deConnectChange,
    deReconcileError, deDisabledStateChange
};

enum TLocateOption { loCaseInsensitive = 0x01, loPartialKey = 0x02 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)

using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;

/// True for dsEdit, dsInsert and dsSetKey.
QVUTEIS_EXPORT bool IsEditState(TDataSetState state);

class QVUTEIS_EXPORT TDataSet : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)

public:
    Q_INVOKABLE explicit TDataSet(classes::TComponent *owner = nullptr);
    ~TDataSet() override;

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    /// Moves by `distance` records; returns the count actually moved (signed).
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    /// Records visible in the current order (deleted and filtered ones left out).
    int RecordCount() const;
    /// Physical number of the current record (0 when none).
    int RecNo() const;
    /// Finds the first record (in the current order) whose fields equal the
    /// values; leaves the position unchanged when there is none.
    bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = {});
    bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options = {});
    /// Value(s) of `resultFields` of the record Locate would find, without moving.
    QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields);
    QByteArray Bookmark() const;
    void SetBookmark(const QByteArray &bookmark);
    bool BookmarkValid(const QByteArray &bookmark) const;

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    /// Posts pending changes (or cancels unmodified ones) before a move.
    void CheckBrowseMode();
    /// Lets data-aware controls write their pending text into the fields.
    void UpdateRecord();
    bool Modified() const { return m_modified; }
    /// True when records can be changed.
    virtual bool CanModify() const;
    void Refresh();

    // Fields.
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    const QList<TField *> &FieldList() const { return m_fields; }
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const;
    QStringList GetFieldNames() const;
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    /// Value of a field of the current record by name.
    QVariant FieldValues(const QString &name) const { return FieldByName(name)->Value(); }

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Filter: records for which OnFilterRecord answers false are skipped
    // while Filtered is set.
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool f);

    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool v) { m_autoCalcFields = v; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord;
    TFilterRecordEvent OnFilterRecord;

    // --- Interfaces used by fields and data sources ---------------------
    QVariant GetFieldValue(const TField *field) const;
    void SetFieldValue(TField *field, const QVariant &value);
    bool IsFieldNull(const TField *field) const;
    /// The field's value as a number read straight from the record, when
    /// the dataset can (false: read it through GetFieldValue).
    bool FieldNumber(const TField *field, double &value) const;
    /// Sends a data event to the data sources (not while controls are disabled).
    void DataEvent(TDataEvent event, TField *field = nullptr);
    void AddDataSource(TDataSource *source);
    void RemoveDataSource(TDataSource *source);
    const QList<TDataSource *> &DataSources() const { return m_sources; }

protected:
    // The cursor a concrete dataset provides. Positions are records the
    // cursor shows (deleted/filtered ones skipped by the cursor itself
    // through IsVisible).
    virtual void InternalOpen();
    virtual void InternalClose();
    virtual bool InternalFirst();
    virtual bool InternalLast();
    virtual bool InternalNext();
    virtual bool InternalPrior();
    virtual bool InternalHasRecord() const;
    virtual void InternalRefresh();
    virtual void InternalInitRecord();
    virtual void InternalEdit();
    virtual void InternalPost();
    virtual void InternalCancel();
    virtual void InternalDelete();
    virtual int InternalRecordCount() const;
    virtual int InternalRecNo() const;
    virtual QByteArray InternalBookmark() const;
    virtual bool InternalGotoBookmark(const QByteArray &bookmark);
    virtual QVariant GetFieldData(int fieldNo) const;
    virtual void SetFieldData(int fieldNo, const QVariant &value);
    virtual bool IsFieldDataNull(int fieldNo) const;
    /// A numeric field's value without a QVariant (null reads 0); false
    /// when the dataset has no such path for the field.
    virtual bool GetFieldNumber(int fieldNo, double &value) const;
    /// Called when the state changes to or from dsSetKey.
    virtual void InternalSetKeyState(bool entering);
    /// Whether the record the cursor stands on passes the filter.
    bool PassesFilter();

    void SetState(TDataSetState state);
    void CheckActive() const;
    void CheckInactive() const;
    void CheckEditing() const;
    /// Rebuilds the field objects from FieldDefs.
    void CreateFields();
    void DestroyFields();
    void Fire(const TDataSetNotifyEvent &event)
    {
        if (event && !m_destroying)
            event(this);
    }
    [[noreturn]] void Error(const QString &message) const;
    void SetModified(bool m) { m_modified = m; }
    void ResetBounds(bool hasRecord);
    void SetBounds(bool bof, bool eof)
    {
        m_bof = bof;
        m_eof = eof;
    }
    void Resync();
    /// Called first by a concrete dataset's destructor: closing then fires no events.
    void MarkDestroying() { m_destroying = true; }

private:
    friend class TField;
    void beginInsertAppend(bool append);
    TDataSetState m_state = dsInactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_filtered = false;
    bool m_autoCalcFields = true;
    bool m_updatingRecord = false;
    bool m_destroying = false;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    QList<TField *> m_fields;
    TFieldDefs m_fieldDefs;
    QList<TDataSource *> m_sources;
};

} // namespace db

Q_DECLARE_OPERATORS_FOR_FLAGS(db::TLocateOptions)
