#include "DBCtrls.h"

#include "ClassRegistry.h"
#include "Query.h"
#include "Table.h"

#include <QLineEdit>

namespace vcl {

namespace {

// Forms with data-aware controls hold their datasets and data sources too.
const bool registered =
    classes::RegisterUnitClasses<TDBEdit, db::TDataSource, db::TTable, db::TQuery>("DBCtrls");

constexpr char16_t CtrlV = 22, CtrlX = 24, Esc = 27;

} // namespace

IDataLinkHolder::~IDataLinkHolder() = default;

db::TDataLink *GetDataLink(const QObject *control)
{
    const auto *holder = dynamic_cast<const IDataLinkHolder *>(control);
    return holder ? holder->GetDataLink() : nullptr;
}

// --- TDBEditLink -------------------------------------------------------------

TDBEditLink::TDBEditLink(TCustomMaskEdit *edit) : QObject(edit), FEdit(edit), FDataLink(new db::TFieldDataLink)
{
    FEdit->TCustomEdit::SetReadOnly(true);
    FEdit->SetControlStyle(FEdit->ControlStyle() | csReplicatable);
    FDataLink->SetControl(edit);
    OnDataChange = [this] { Reload(); };
    OnEditingChange = [this] { FEdit->TCustomEdit::SetReadOnly(!FDataLink->Editing()); };
    OnUpdateData = [this] { WriteBack(); };
    FDataLink->OnActiveChange = [this](classes::TComponent *) {
        if (OnActiveChange)
            OnActiveChange();
    };
    FDataLink->OnDataChange = [this](classes::TComponent *) {
        if (OnDataChange)
            OnDataChange();
    };
    FDataLink->OnEditingChange = [this](classes::TComponent *) {
        if (OnEditingChange)
            OnEditingChange();
    };
    FDataLink->OnUpdateData = [this](classes::TComponent *) {
        if (OnUpdateData)
            OnUpdateData();
    };
    FDataLink->OnFocusRequest = [this] {
        if (!FEdit->CanFocus())
            return false;
        FEdit->SetFocus();
        return true;
    };
}

TDBEditLink::~TDBEditLink()
{
    FDataLink->OnActiveChange = nullptr;
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnFocusRequest = nullptr;
    delete FDataLink;
}

void TDBEditLink::Reload()
{
    db::TField *field = FDataLink->Field();
    if (field) {
        if (FAlignment != field->Alignment()) {
            FEdit->SetEditText(QString());
            FAlignment = field->Alignment();
        }
        setMask(field->EditMask());
        setMaxLength(qobject_cast<db::TStringField *>(field) ? field->Size() : 0);
        // Unchanged text keeps the caret and the selection.
        if (FFocused && FDataLink->CanModify()) {
            if (FEdit->Text() != field->EditText())
                FEdit->SetText(field->EditText());
        } else if (FEdit->EditText() != field->DisplayText()) {
            FEdit->SetEditText(field->DisplayText());
        }
    } else {
        FAlignment = rtl::taLeftJustify;
        setMask(QString());
        setMaxLength(0);
        if (!FEdit->EditText().isEmpty())
            FEdit->SetEditText(QString());
    }
    FEdit->SetModified(false);
    applyAlignment();
}

void TDBEditLink::setMask(const QString &mask)
{
    if (FEdit->EditMask() != mask)
        FEdit->SetEditMask(mask);
}

void TDBEditLink::setMaxLength(int length)
{
    if (FEdit->MaxLength() != length)
        FEdit->SetMaxLength(length);
}

void TDBEditLink::WriteBack()
{
    FEdit->ValidateEdit();
    if (db::TField *field = FDataLink->Field())
        field->SetEditText(FEdit->Text());
}

void TDBEditLink::Reset()
{
    FDataLink->Reset();
    FEdit->SelectAll();
}

void TDBEditLink::KeyDown(word &key, TShiftState shift)
{
    const bool ctrl = shift.testFlag(ssCtrl);
    if (key == VK_ESCAPE && !ctrl && !shift.testFlag(ssAlt)) {
        Reset();
        key = 0;
        return;
    }
    if (key == VK_DELETE || key == VK_BACK || (key == VK_INSERT && shift.testFlag(ssShift))
        || (ctrl && (key == 'V' || key == 'X')))
        FDataLink->Edit();
}

void TDBEditLink::KeyPress(QChar &key)
{
    const char16_t c = key.unicode();
    if (c == Esc) {
        key = QChar();
        return;
    }
    db::TField *field = FDataLink->Field();
    if (c >= 32 && field && !field->IsValidChar(key)) {
        MessageBeep();
        key = QChar();
        return;
    }
    if (c == 8 || c == CtrlV || c == CtrlX || c >= 32)
        if (!FDataLink->Edit())
            key = QChar();
}

bool TDBEditLink::WantsEscape() const { return FDataLink->Editing() && FDataLink->IsModified(); }

void TDBEditLink::Exit()
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        FEdit->SelectAll();
        if (FEdit->CanFocus())
            FEdit->SetFocus();
        throw;
    }
    SetFocused(false);
    FEdit->SetSelStart(0);
}

void TDBEditLink::SetFocused(bool value)
{
    if (FFocused == value)
        return;
    FFocused = value;
    applyAlignment();
    FDataLink->Reset();
}

void TDBEditLink::applyAlignment()
{
    // A field's alignment shows while the edit shows its display text.
    Qt::Alignment a = Qt::AlignLeft;
    if (!FFocused && !FEdit->IsMasked()) {
        if (FAlignment == rtl::taRightJustify)
            a = Qt::AlignRight;
        else if (FAlignment == rtl::taCenter)
            a = Qt::AlignHCenter;
    }
    FEdit->LineEdit()->setAlignment(a | Qt::AlignVCenter);
}

// --- TDBEdit -----------------------------------------------------------------

TDBEdit::TDBEdit(classes::TComponent *owner) : TCustomMaskEdit(owner), FLink(new TDBEditLink(this)) {}

TDBEdit::~TDBEdit() = default;

void TDBEdit::Change()
{
    FLink->Change();
    TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(word &key, TShiftState shift)
{
    FLink->KeyDown(key, shift);
    if (key)
        TCustomMaskEdit::KeyDown(key, shift);
}

void TDBEdit::KeyPress(QChar &key)
{
    FLink->KeyPress(key);
    if (!key.isNull())
        TCustomMaskEdit::KeyPress(key);
}

bool TDBEdit::WantsKey(word key, TShiftState shift) const
{
    if (key == VK_ESCAPE && FLink->WantsEscape())
        return true;
    return TCustomMaskEdit::WantsKey(key, shift);
}

void TDBEdit::DoEnter()
{
    FLink->Enter();
    TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    FLink->Exit();
    TCustomMaskEdit::DoExit();
}

} // namespace vcl
