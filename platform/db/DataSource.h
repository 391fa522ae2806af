#pragma once
// TDataSource joins a dataset to data-aware controls; TDataLink and
// TFieldDataLink are the controls' ends of that join.
#include "Component.h"
#include "DataSet.h"
#include "qvglobal.h"

#include <QList>
#include <QPointer>
#include <functional>

namespace db {

class TDataLink;

using TDataChangeEvent = std::function<void(classes::TComponent *sender, TField *field)>;

class QVUTEIS_EXPORT TDataSource : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(db::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)

public:
    Q_INVOKABLE explicit TDataSource(classes::TComponent *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool v) { m_autoEdit = v; }
    /// The dataset's state while enabled, else dsInactive.
    TDataSetState State() const { return m_state; }
    /// Puts the dataset in edit state when AutoEdit is set and it browses.
    void Edit();
    bool IsLinkedTo(TDataSet *dataSet) const;
    const QList<TDataLink *> &DataLinks() const { return m_links; }

    classes::TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    classes::TNotifyEvent OnUpdateData;

    /// Called by the dataset.
    void DataEvent(TDataEvent event, TField *field);
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);

protected:
    void Notification(classes::TComponent *component, classes::TOperation operation) override;

private:
    void updateState();
    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = dsInactive;
    QList<TDataLink *> m_links;
};

/// A control's link to a data source: it is told of state, record and
/// editing changes and asked for its data before a record is posted.
class QVUTEIS_EXPORT TDataLink : public classes::TComponent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDataLink(classes::TComponent *owner = nullptr);
    ~TDataLink() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }
    bool Active() const { return m_active; }
    /// The dataset is in edit, insert or set-key state.
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r);
    /// Asks the data source to edit; true when the dataset is now editing.
    virtual bool Edit();
    /// Has the control store its data (UpdateData), once.
    void UpdateRecord();

    /// Called by the data source.
    void DataEvent(TDataEvent event, TField *field);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField **) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField *) {}
    virtual void UpdateData() {}
    void Notification(classes::TComponent *component, classes::TOperation operation) override;

private:
    friend class TDataSource;
    void updateState();
    TDataSource *m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

/// Link of a control that shows one field.
class QVUTEIS_EXPORT TFieldDataLink : public TDataLink {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
public:
    Q_INVOKABLE explicit TFieldDataLink(classes::TComponent *owner = nullptr);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    /// The linked field while the dataset is open (null otherwise).
    TField *Field() const { return m_field; }
    /// The control the link belongs to.
    QObject *Control() const { return m_control; }
    void SetControl(QObject *control) { m_control = control; }
    /// The link may write the field: not read-only, a field that can be modified.
    bool CanModify() const;
    /// The dataset is editing and this link may modify its field.
    bool Editing() const { return m_fieldEditing; }
    bool Edit() override;
    /// The control's text changed; UpdateData will run before the next post.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    /// Reloads the control from the field.
    void Reset() { RecordChanged(nullptr); }

    classes::TNotifyEvent OnDataChange;
    classes::TNotifyEvent OnEditingChange;
    classes::TNotifyEvent OnUpdateData;
    classes::TNotifyEvent OnActiveChange;
    /// Asked to focus the control for FocusControl; answers whether it did.
    std::function<bool()> OnFocusRequest;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField **field) override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    void updateField();
    void setFieldEditing(bool editing);
    QString m_fieldName;
    QPointer<TField> m_field;
    QPointer<QObject> m_control;
    bool m_fieldEditing = false;
    bool m_modified = false;
};

} // namespace db
