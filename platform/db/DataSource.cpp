#include "DataSource.h"

namespace db {

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(classes::TComponent *owner) : classes::TComponent(owner) {}

TDataSource::~TDataSource()
{
    // No events while going away.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    OnUpdateData = nullptr;
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        l->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        RemoveFreeNotification(m_dataSet);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->AddDataSource(this);
        FreeNotification(m_dataSet);
    }
    updateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    updateState();
}

void TDataSource::updateState()
{
    const TDataSetState state = m_enabled && m_dataSet ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    const TDataSetState prior = m_state;
    m_state = state;
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        if (m_links.contains(l))
            l->DataEvent(deUpdateState, nullptr);
    if (Destroying())
        return;
    if (OnStateChange)
        OnStateChange(this);
    if (prior == dsInactive) {
        for (TDataLink *l : links)
            if (m_links.contains(l))
                l->DataEvent(deDataSetChange, nullptr);
        if (OnDataChange)
            OnDataChange(this, nullptr);
    }
}

void TDataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_state == dsBrowse)
        m_dataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet *dataSet) const { return dataSet && m_dataSet == dataSet; }

void TDataSource::DataEvent(TDataEvent event, TField *field)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        if (m_links.contains(l))
            l->DataEvent(event, field);
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, field);
        break;
    case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddLink(TDataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void TDataSource::RemoveLink(TDataLink *link) { m_links.removeAll(link); }

void TDataSource::Notification(classes::TComponent *component, classes::TOperation operation)
{
    classes::TComponent::Notification(component, operation);
    if (operation == classes::opRemove && component == m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        m_dataSet = nullptr;
        updateState();
    }
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink(classes::TComponent *owner) : classes::TComponent(owner) {}

TDataLink::~TDataLink()
{
    if (m_dataSource) {
        m_dataSource->RemoveLink(this);
        RemoveFreeNotification(m_dataSource);
        m_dataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource) {
        m_dataSource->RemoveLink(this);
        RemoveFreeNotification(m_dataSource);
    }
    m_dataSource = source;
    if (m_dataSource) {
        m_dataSource->AddLink(this);
        FreeNotification(m_dataSource);
    }
    updateState();
}

void TDataLink::SetReadOnly(bool r)
{
    if (r == m_readOnly)
        return;
    m_readOnly = r;
    updateState();
}

void TDataLink::updateState()
{
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    const bool editing = m_dataSource && IsEditState(m_dataSource->State());
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField *field)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (!m_active)
        return;
    switch (event) {
    case deFieldChange: case deRecordChange:
        if (!m_updating)
            RecordChanged(field);
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: {
        TField *f = field;
        FocusControl(&f);
        break;
    }
    default:
        break;
    }
}

void TDataLink::Notification(classes::TComponent *component, classes::TOperation operation)
{
    classes::TComponent::Notification(component, operation);
    if (operation == classes::opRemove && component == m_dataSource) {
        m_dataSource->RemoveLink(this);
        m_dataSource = nullptr;
        updateState();
    }
}

// ---------------------------------------------------------------------------
// TFieldDataLink

TFieldDataLink::TFieldDataLink(classes::TComponent *owner) : TDataLink(owner) {}

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    updateField();
}

void TFieldDataLink::updateField()
{
    TField *f = nullptr;
    if (Active() && !m_fieldName.isEmpty() && DataSet())
        f = DataSet()->FieldByName(m_fieldName);
    if (f != m_field.data()) {
        m_field = f;
        EditingChanged();
        RecordChanged(nullptr);
    }
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && m_field && m_field->CanModify(); }

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return m_fieldEditing;
}

void TFieldDataLink::setFieldEditing(bool editing)
{
    if (editing == m_fieldEditing)
        return;
    m_fieldEditing = editing;
    m_modified = false;
    if (OnEditingChange)
        OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { setFieldEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField **field)
{
    if (*field && *field == m_field.data() && OnFocusRequest && OnFocusRequest())
        *field = nullptr;
}

void TFieldDataLink::LayoutChanged() { updateField(); }

void TFieldDataLink::RecordChanged(TField *field)
{
    if (!field || field == m_field.data()) {
        if (OnDataChange)
            OnDataChange(this);
        m_modified = false;
    }
}

void TFieldDataLink::UpdateData()
{
    if (m_modified) {
        if (m_field && OnUpdateData)
            OnUpdateData(this);
        m_modified = false;
    }
}

} // namespace db
