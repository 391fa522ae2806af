/*
 * Checks CPF and CNPJ numbers and runs the checking components around that test. CheckDocNumber
 * strips separators, tests length and characters in CleanDocNumber, verifies the check digits and
 * punctuates the result, trying CPF before CNPJ in moAutoDetect. TCheckDoc checks again whenever
 * Input, Mode or the alphanumeric switch changes. The edits rebuild their mask through the virtual
 * AdjustMask when mode or options change. They run VisualCheck on exit, on whole-text replacement
 * or, for the data-aware edit, when the data link writes the field.
 */
#include "CheckDoc.h"

#include "ClassRegistry.h"
#include "DocumentCheck.h"
#include "Units.h"

namespace CheckDoc {

namespace {

// Registers the three component classes under the unit name during static initialisation.
const bool registered = classes::RegisterUnitClasses<TCheckDoc, TCheckDocEdit, TDBCheckDocEdit>("CheckDoc");

qvuteis::UnitRegistration g_unit("CheckDoc", qvuteis::rankControls);

/// The entry without its separators and blanks.
QString stripped(QString text)
{
    // Punctuated and bare entries reduce to the same string here, so the length test that follows
    // counts only the characters that remain.
    text.removeIf([](QChar c) { return rtl::IsDocSeparator(c.unicode()); });
    return text;
}

/// Removes the separators; true when the rest has the shape of the kind.
bool CleanDocNumber(QString &text, TCheckDocMode kind, bool alphanumeric)
{
    text = stripped(text);
    // Length decides first: 11 characters for a CPF, 14 for a CNPJ. CheckDocNumber always passes a
    // concrete kind, never moAutoDetect.
    if (text.size() != (kind == moCPF ? 11 : 14))
        return false;
    // Letters are allowed only for an alphanumeric CNPJ, and only in its first 12 places; the last
    // two places must be digits.
    const bool letters = alphanumeric && kind == moCGC;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar &c = text[i];
        // A lower-case letter is upper-cased in place by subtracting 32, so 'b' (98) becomes 'B'
        // (66), and the output carries capitals into the check and the punctuation.
        if (letters && i < 12 && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
        if (letters && i < 12 && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool ValidateDocNumber(const QString &input, TCheckDocMode kind, QString &output, bool alphanumeric)
{
    output = input;
    // On a failed shape the output is cleared. On a failed check-digit test it keeps the stripped
    // characters, which is the bare-digits case that CheckDocNumber describes.
    if (!CleanDocNumber(output, kind, alphanumeric)) {
        output.clear();
        return false;
    }
    const bool cpf = kind == moCPF;
    // The letters of an alphanumeric CNPJ were let through by CleanDocNumber only when allowed.
    if (!(cpf ? rtl::CheckCPF(QStringView(output)) : rtl::CheckCNPJAlnum(QStringView(output))).ok())
        return false;
    // Only a fully valid number reaches the printed form built from the kind's pattern.
    output = rtl::Punctuate(output, cpf ? rtl::kCpfPattern : rtl::kCnpjPattern);
    return true;
}

} // namespace

bool CheckDocNumber(const QString &input, TCheckDocMode mode, TCheckDocMode &kind, QString &output, bool alphanumeric)
{
    kind = mode;
    if (mode != moAutoDetect)
        return ValidateDocNumber(input, mode, output, alphanumeric);
    // Autodetection tries CPF first, never with letters, then CNPJ. When both fail, kind stays
    // moAutoDetect and output is whatever the CNPJ attempt left.
    if (ValidateDocNumber(input, moCPF, output, false)) {
        kind = moCPF;
        return true;
    }
    const bool ok = ValidateDocNumber(input, moCGC, output, alphanumeric);
    if (ok)
        kind = moCGC;
    return ok;
}

// --- TCheckDoc ---------------------------------------------------------------

TCheckDoc::TCheckDoc(classes::TComponent *owner) : classes::TComponent(owner) {}

// Checks again even for an unchanged value; the kind found is discarded and only Result and Output
// are kept.
void TCheckDoc::SetInput(const QString &value)
{
    FInput = value;
    TCheckDocMode kind;
    FResult = CheckDocNumber(FInput, FMode, kind, FOutput, FAlphanumeric);
}

void TCheckDoc::SetAlphanumericCNPJ(bool value)
{
    // An unchanged value returns early, so no new check runs; otherwise Input is checked again
    // under the new setting.
    if (value == FAlphanumeric)
        return;
    FAlphanumeric = value;
    SetInput(FInput);
}

void TCheckDoc::SetMode(TCheckDocMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    SetInput(FInput);
}

// --- TCustomCheckDocEdit -----------------------------------------------------

TCustomCheckDocEdit::TCustomCheckDocEdit(classes::TComponent *owner) : vcl::TCustomMaskEdit(owner) {}

void TCustomCheckDocEdit::AdjustMask()
{
    // Starts empty, so without opUseMask, or in moAutoDetect, no mask is produced.
    InternalMask.clear();
    if (!FOptions.testFlag(opUseMask))
        return;
    // The middle field says whether the literals are saved in Text (1) or not (0), and the last
    // field is the blank character; with opMaskSave and '_' the suffix is "1;_".
    const QString suffix = (FOptions.testFlag(opMaskSave) ? QStringLiteral("1;") : QStringLiteral("0;")) + FDefaultBlank;
    // An alphanumeric CNPJ has letters in its first 12 places, typed as capitals.
    if (FMode == moCPF)
        InternalMask = rtl::PatternEditMask(rtl::kCpfPattern) + u';' + suffix;
    else if (FMode == moCGC)
        InternalMask = FAlphanumeric ? u'>' + rtl::PatternEditMask(rtl::kCnpjPattern, 12) + u';' + suffix
                                     : rtl::PatternEditMask(rtl::kCnpjPattern) + u';' + suffix;
}

void TCustomCheckDocEdit::SetAlphanumericCNPJ(bool value)
{
    if (value == FAlphanumeric)
        return;
    FAlphanumeric = value;
    AdjustMask();
}

void TCustomCheckDocEdit::SetDefaultBlank(QChar value)
{
    FDefaultBlank = value;
    // Only a masked edit needs its mask rebuilt for a new blank character.
    if (FOptions.testFlag(opUseMask))
        AdjustMask();
}

void TCustomCheckDocEdit::SetMode(TCheckDocMode value)
{
    FMode = value;
    AdjustMask();
}

void TCustomCheckDocEdit::SetOptions(TCheckDocOptions value)
{
    FOptions = value;
    if (FOptions.testFlag(opUseMask))
        AdjustMask();
    else
        SetEditMask(QString());
}

void TCustomCheckDocEdit::VisualCheck()
{
    // A form description being read sets the stored text unchecked; a text
    // set by the check itself is not checked again.
    if (Loading() || FChecking)
        return;
    const QString input = Text();
    TCheckDocMode kind;
    QString output;
    const bool ok = CheckDocNumber(input, FMode, kind, output, FAlphanumeric);
    // Blank means no character at all besides separators and blanks: a
    // partly typed number is no blank.
    const bool blank = stripped(input).isEmpty();
    // Accepted when valid, or when blank with blanks allowed; in moAutoDetect a blank entry is set
    // to an empty text.
    if (ok || (blank && FOptions.testFlag(opAllowBlankValue))) {
        if (FMode == moAutoDetect) {
            // FChecking guards the SetText below, since replacing the text can call VisualCheck
            // again (TCheckDocEdit does so from TextChanged). The flag makes that nested call
            // return at once and is reset on both the normal and the exception path.
            FChecking = true;
            try {
                SetText(ok ? output : QString());
            } catch (...) {
                FChecking = false;
                throw;
            }
            FChecking = false;
        }
        if (OnRightCheck)
            OnRightCheck(this);
        return;
    }
    if (OnInvalidCheck)
        OnInvalidCheck(this);
    if (FOptions.testFlag(opAllowInvalidExit))
        return;
    // Selection and focus come before the exception, so the user is left on the whole rejected
    // entry.
    SelectAll();
    if (CanFocus())
        SetFocus();
    TCheckDocMode messageKind = FMode;
    if (FMode == moAutoDetect)
        messageKind = stripped(input).size() > 11 ? moCGC : moCPF;
    const QString &message = messageKind == moCGC ? FInvalidCGCMessage : FInvalidCPFMessage;
    // An empty message raises nothing, so the rejection shows only through OnInvalidCheck.
    if (!message.isEmpty())
        throw EInvalidCPFCGC(message);
}

// --- TCheckDocEdit -----------------------------------------------------------

TCheckDocEdit::TCheckDocEdit(classes::TComponent *owner) : TCustomCheckDocEdit(owner)
{
    PublishEvent("OnInvalidCheck", &OnInvalidCheck);
    PublishEvent("OnRightCheck", &OnRightCheck);
    // Inside this constructor the call resolves to TCheckDocEdit::AdjustMask, so the default CPF
    // mask is applied to the edit at once.
    AdjustMask();
}

void TCheckDocEdit::AdjustMask()
{
    TCustomCheckDocEdit::AdjustMask();
    // Unlike the base version, this applies the mask to the edit itself.
    SetEditMask(InternalMask);
}

void TCheckDocEdit::DoExit()
{
    // The check runs before the base exit handling, so a raised message skips that handling.
    VisualCheck();
    TCustomCheckDocEdit::DoExit();
}

void TCheckDocEdit::SetTextValue(const QString &text)
{
    // A description holds Text before Mode and Options.
    if (Loading()) {
        // The text is kept aside while loading because Mode and Options, whose setters rebuild the
        // mask, arrive after it; Loaded applies it again under the final mask.
        FLoadedText = text;
        FHasLoadedText = true;
    }
    TCustomCheckDocEdit::SetTextValue(text);
}

void TCheckDocEdit::Loaded()
{
    TCustomCheckDocEdit::Loaded();
    if (FHasLoadedText) {
        FHasLoadedText = false;
        TCustomCheckDocEdit::SetTextValue(FLoadedText);
    }
}

void TCheckDocEdit::TextChanged()
{
    // VisualCheck itself returns at once while loading or while it is setting the text.
    VisualCheck();
    TCustomCheckDocEdit::TextChanged();
}

// --- TDBCheckDocEdit ---------------------------------------------------------

TDBCheckDocEdit::TDBCheckDocEdit(classes::TComponent *owner)
    : TCustomCheckDocEdit(owner), FDataLink(new vcl::TDBEditLink(this))
{
    PublishEvent("OnInvalidCheck", &OnInvalidCheck);
    PublishEvent("OnRightCheck", &OnRightCheck);
    // When the data link becomes active or inactive, the mask is rebuilt, so a newly linked string
    // field receives it.
    FDataLink->OnActiveChange = [this] { AdjustMask(); };
    // The mask validates the text first, then the document check runs. Either may raise and stop
    // the write, so the field is only written after both pass.
    FDataLink->OnUpdateData = [this] {
        ValidateEdit();
        VisualCheck();
        if (db::TField *field = FDataLink->Field())
            field->SetEditText(Text());
    };
}

TDBCheckDocEdit::~TDBCheckDocEdit() = default;

void TDBCheckDocEdit::AdjustMask()
{
    TCustomCheckDocEdit::AdjustMask();
    // Only a string field gets the mask; any other field, or no field, leaves it alone, and the
    // edit itself gets no mask here.
    if (auto *field = qobject_cast<db::TStringField *>(FDataLink ? FDataLink->Field() : nullptr))
        field->SetEditMask(InternalMask);
}

void TDBCheckDocEdit::Change()
{
    FDataLink->Change();
    TCustomCheckDocEdit::Change();
}

void TDBCheckDocEdit::KeyDown(vcl::word &key, vcl::TShiftState shift)
{
    // The data link sees the key first and may consume it by zeroing it; only a remaining key
    // reaches the base edit.
    FDataLink->KeyDown(key, shift);
    if (key)
        TCustomCheckDocEdit::KeyDown(key, shift);
}

void TDBCheckDocEdit::KeyPress(QChar &key)
{
    // A character turned null by the data link is not passed on.
    FDataLink->KeyPress(key);
    if (!key.isNull())
        TCustomCheckDocEdit::KeyPress(key);
}

bool TDBCheckDocEdit::WantsKey(vcl::word key, vcl::TShiftState shift) const
{
    // Escape is claimed whenever the data link wants it; otherwise the base decides.
    if (key == vcl::VK_ESCAPE && FDataLink->WantsEscape())
        return true;
    return TCustomCheckDocEdit::WantsKey(key, shift);
}

void TDBCheckDocEdit::DoEnter()
{
    FDataLink->Enter();
    TCustomCheckDocEdit::DoEnter();
}

void TDBCheckDocEdit::DoExit()
{
    // The data link's exit handling can write the field through OnUpdateData, which is where this
    // edit runs its check.
    FDataLink->Exit();
    TCustomCheckDocEdit::DoExit();
}

} // namespace CheckDoc
