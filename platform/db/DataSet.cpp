#include "DataSet.h"

#include "DataSource.h"
#include "Strings.h"

#include <cmath>

namespace db {

bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert || state == dsSetKey; }

TDataSet::TDataSet(classes::TComponent *owner) : classes::TComponent(owner) {}

TDataSet::~TDataSet()
{
    // A concrete dataset closes itself in its own destructor; here only the
    // links are let go.
    const QList<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        s->SetDataSet(nullptr);
    DestroyFields();
}

void TDataSet::Error(const QString &message) const { throw EDatabaseError(message); }

void TDataSet::CheckActive() const
{
    if (!Active())
        Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        Error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckEditing() const
{
    if (!IsEditState(m_state))
        Error(QStringLiteral("Dataset not in edit or insert mode"));
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_modified = false;
    DataEvent(deUpdateState);
}

void TDataSet::CreateFields()
{
    DestroyFields();
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        const TFieldDef &d = m_fieldDefs[i];
        TField *f = CreateField(d.DataType, this);
        f->Define(d.Name, d.DataType, d.Size, d.Precision, i + 1);
        f->SetRequired(d.Required);
        f->m_dataSet = this;
        m_fields.append(f);
    }
}

void TDataSet::DestroyFields()
{
    const QList<TField *> fields = m_fields;
    m_fields.clear();
    for (TField *f : fields) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

void TDataSet::ResetBounds(bool hasRecord)
{
    m_bof = true;
    m_eof = !hasRecord;
}

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        Fire(BeforeOpen);
        InternalOpen();
        try {
            CreateFields();
            m_state = dsBrowse;
            m_modified = false;
            ResetBounds(InternalFirst());
        } catch (...) {
            m_state = dsInactive;
            DestroyFields();
            InternalClose();
            throw;
        }
        m_state = dsInactive;
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        Fire(AfterOpen);
        if (!IsEmpty())
            Fire(AfterScroll);
        return;
    }
    Fire(BeforeClose);
    if (m_state == dsSetKey)
        InternalSetKeyState(false);
    else if (m_state == dsEdit || m_state == dsInsert) {
        try {
            InternalCancel();
        } catch (...) {
        }
    }
    SetState(dsInactive);
    m_bof = m_eof = true;
    InternalClose();
    DestroyFields();
    Fire(AfterClose);
}

void TDataSet::Open() { SetActive(true); }
void TDataSet::Close() { SetActive(false); }

bool TDataSet::IsEmpty() const { return !Active() || (m_state != dsInsert && !InternalHasRecord()); }

int TDataSet::RecordCount() const
{
    CheckActive();
    return InternalRecordCount();
}

int TDataSet::RecNo() const
{
    CheckActive();
    if (m_state == dsInsert)
        return 0;
    return InternalRecNo();
}

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    ResetBounds(InternalFirst());
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    const bool has = InternalLast();
    m_eof = true;
    m_bof = !has;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    Fire(BeforeScroll);
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        if (!InternalHasRecord()) {
            m_bof = m_eof = true;
        } else {
            while (distance > 0) {
                if (!InternalNext()) {
                    m_eof = true;
                    break;
                }
                ++moved;
                --distance;
            }
            while (distance < 0) {
                if (!InternalPrior()) {
                    m_bof = true;
                    break;
                }
                --moved;
                ++distance;
            }
        }
        if (moved != 0)
            DataEvent(deDataSetScroll);
        Fire(AfterScroll);
    }
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

namespace {
bool valuesMatch(const TField *f, const QVariant &value, TLocateOptions options)
{
    const QVariant v = f->Value();
    if (!value.isValid() || value.isNull())
        return f->IsNull();
    if (f->IsNull())
        return value.typeId() == QMetaType::QString && value.toString().isEmpty();
    switch (f->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo: {
        const QString a = f->AsString();
        const QString b = value.toString();
        const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return a.startsWith(b, cs);
        return a.compare(b, cs) == 0;
    }
    case ftBoolean:
        return v.toBool() == value.toBool();
    case ftDate: case ftDateTime: case ftTime:
        return std::fabs(v.toDouble() - value.toDouble()) < 1e-9;
    default: {
        bool ok = false;
        double d = value.toDouble(&ok);
        if (!ok && value.typeId() == QMetaType::QString) {
            long double ld;
            ok = rtl::TryStrToFloat(value.toString(), ld);
            d = double(ld);
        }
        return ok && v.toDouble() == d;
    }
    }
}
} // namespace

bool TDataSet::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options)
{
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        Error(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    QList<TField *> fields;
    for (const QString &n : names)
        fields << FieldByName(n.trimmed());
    const QByteArray saved = InternalBookmark();
    bool found = false;
    for (bool has = InternalFirst(); has; has = InternalNext()) {
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i)
            all = valuesMatch(fields[i], values[i], options);
        if (all) {
            found = true;
            break;
        }
    }
    if (!found) {
        if (saved.isEmpty() || !InternalGotoBookmark(saved))
            ResetBounds(InternalFirst());
        return false;
    }
    Fire(BeforeScroll);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
    return true;
}

bool TDataSet::Locate(const QString &keyField, const QVariant &value, TLocateOptions options)
{
    return Locate(keyField, QVariantList{value}, options);
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        Error(QStringLiteral("Lookup: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    QList<TField *> fields;
    for (const QString &n : names)
        fields << FieldByName(n.trimmed());
    const QStringList results = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QByteArray saved = InternalBookmark();
    QVariant result;
    for (bool has = InternalFirst(); has; has = InternalNext()) {
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i)
            all = valuesMatch(fields[i], values[i], {});
        if (all) {
            if (results.size() == 1) {
                result = FieldByName(results[0].trimmed())->Value();
            } else {
                QVariantList list;
                for (const QString &r : results)
                    list << FieldByName(r.trimmed())->Value();
                result = list;
            }
            break;
        }
    }
    if (saved.isEmpty() || !InternalGotoBookmark(saved))
        ResetBounds(InternalFirst());
    return result;
}

QByteArray TDataSet::Bookmark() const
{
    CheckActive();
    return InternalHasRecord() ? InternalBookmark() : QByteArray();
}

void TDataSet::SetBookmark(const QByteArray &bookmark)
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    if (!InternalGotoBookmark(bookmark))
        Error(QStringLiteral("Record not found"));
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

bool TDataSet::BookmarkValid(const QByteArray &bookmark) const { return Active() && !bookmark.isEmpty(); }

bool TDataSet::CanModify() const { return Active(); }

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    if (!InternalHasRecord()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset"));
    Fire(BeforeEdit);
    InternalEdit();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::beginInsertAppend(bool)
{
    CheckBrowseMode();
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset"));
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    InternalInitRecord();
    SetState(dsInsert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        InternalCancel();
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    m_modified = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Append() { beginInsertAppend(true); }
void TDataSet::Insert() { beginInsertAppend(false); }

void TDataSet::UpdateRecord()
{
    CheckEditing();
    if (m_updatingRecord)
        return;
    m_updatingRecord = true;
    try {
        DataEvent(deUpdateRecord);
    } catch (...) {
        m_updatingRecord = false;
        throw;
    }
    m_updatingRecord = false;
}

void TDataSet::Post()
{
    UpdateRecord();
    if (m_state == dsSetKey) {
        InternalSetKeyState(false);
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        return;
    }
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost);
    for (TField *f : m_fields) {
        if (f->Required() && !f->ReadOnly() && f->IsNull()) {
            f->FocusControl();
            Error(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    }
    InternalPost();
    SetState(dsBrowse);
    Resync();
    Fire(AfterPost);
}

void TDataSet::Resync()
{
    const bool has = InternalHasRecord();
    m_bof = !has;
    m_eof = !has;
    if (has)
        m_bof = m_eof = false;
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel()
{
    if (m_state == dsSetKey) {
        InternalSetKeyState(false);
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    InternalCancel();
    SetState(dsBrowse);
    Resync();
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (!InternalHasRecord())
        Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset"));
    DataEvent(deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    InternalDelete();
    SetState(dsBrowse);
    Resync();
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (m_state) {
    case dsEdit: case dsInsert:
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    InternalRefresh();
    Resync();
}

TField *TDataSet::Fields(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[index];
}

TField *TDataSet::FindField(const QString &name) const
{
    const QString n = name.trimmed();
    for (TField *f : m_fields)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f) {
        const QString who = Name().isEmpty() ? ClassName() : Name();
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(who, name));
    }
    return f;
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList names;
    if (!m_fields.isEmpty()) {
        for (TField *f : m_fields)
            names << f->FieldName();
    } else {
        for (const TFieldDef &d : m_fieldDefs)
            names << d.Name;
    }
    return names;
}

void TDataSet::DisableControls()
{
    if (m_disableCount == 0)
        m_disableState = m_state;
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        if (m_disableState != m_state)
            DataEvent(deUpdateState);
        if (m_state != dsInactive)
            DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool f)
{
    if (f == m_filtered)
        return;
    m_filtered = f;
    if (Active())
        First();
}

bool TDataSet::PassesFilter()
{
    if (!m_filtered || !OnFilterRecord)
        return true;
    bool accept = true;
    OnFilterRecord(this, accept);
    return accept;
}

QVariant TDataSet::GetFieldValue(const TField *field) const
{
    if (!Active() || !field || field->m_dataSet != this)
        return QVariant();
    return GetFieldData(field->FieldNo());
}

bool TDataSet::FieldNumber(const TField *field, double &value) const
{
    return Active() && field && field->m_dataSet == this && GetFieldNumber(field->FieldNo(), value);
}

bool TDataSet::IsFieldNull(const TField *field) const
{
    if (!Active() || !field || field->m_dataSet != this)
        return true;
    return IsFieldDataNull(field->FieldNo());
}

void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    if (!IsEditState(m_state))
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly() && m_state != dsSetKey)
        Error(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    const int no = field->FieldNo();
    const QVariant old = GetFieldData(no);
    SetFieldData(no, value);
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            SetFieldData(no, old);
            throw;
        }
    }
    if (m_state != dsSetKey)
        m_modified = true;
    DataEvent(deFieldChange, field);
    if (field->OnChange)
        field->OnChange(field);
}

void TDataSet::DataEvent(TDataEvent event, TField *field)
{
    if (m_sources.isEmpty() || ControlsDisabled())
        return;
    const QList<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        if (m_sources.contains(s))
            s->DataEvent(event, field);
}

void TDataSet::AddDataSource(TDataSource *source)
{
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource *source) { m_sources.removeAll(source); }

// Default cursor: a dataset without records.
void TDataSet::InternalOpen() { Error(QStringLiteral("%1 cannot be opened").arg(ClassName())); }
void TDataSet::InternalClose() {}
bool TDataSet::InternalFirst() { return false; }
bool TDataSet::InternalLast() { return false; }
bool TDataSet::InternalNext() { return false; }
bool TDataSet::InternalPrior() { return false; }
bool TDataSet::InternalHasRecord() const { return false; }
void TDataSet::InternalRefresh() {}
void TDataSet::InternalInitRecord() { Error(QStringLiteral("Cannot modify a read-only dataset")); }
void TDataSet::InternalEdit() { Error(QStringLiteral("Cannot modify a read-only dataset")); }
void TDataSet::InternalPost() { Error(QStringLiteral("Cannot modify a read-only dataset")); }
void TDataSet::InternalCancel() {}
void TDataSet::InternalDelete() { Error(QStringLiteral("Cannot modify a read-only dataset")); }
int TDataSet::InternalRecordCount() const { return 0; }
int TDataSet::InternalRecNo() const { return 0; }
QByteArray TDataSet::InternalBookmark() const { return QByteArray(); }
bool TDataSet::InternalGotoBookmark(const QByteArray &) { return false; }
QVariant TDataSet::GetFieldData(int) const { return QVariant(); }
void TDataSet::SetFieldData(int, const QVariant &) { Error(QStringLiteral("Cannot modify a read-only dataset")); }
bool TDataSet::IsFieldDataNull(int) const { return true; }
bool TDataSet::GetFieldNumber(int, double &) const { return false; }
void TDataSet::InternalSetKeyState(bool) {}

} // namespace db
