#include "Mask.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QCoreApplication>

namespace vcl {

void MessageBeep()
{
    const QString platform = QGuiApplication::platformName();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal"))
        QApplication::beep();
}

TCustomMaskEdit::TCustomMaskEdit(classes::TComponent *owner) : TCustomMaskEdit(owner, new QLineEdit) {}

TCustomMaskEdit::TCustomMaskEdit(classes::TComponent *owner, QLineEdit *widget) : TCustomEdit(owner, widget)
{
    init();
}

TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::init()
{
    // Changes the line edit makes by itself (none while masked, as a rule)
    // are taken back into the mask.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_pushing || !IsMasked() || text == m_engine.EditText())
            return;
        m_engine.SetEditText(text);
        pushToWidget(true);
    });
}

QString TCustomMaskEdit::EditText() const { return IsMasked() ? m_engine.EditText() : LineEdit()->text(); }

void TCustomMaskEdit::SetEditText(const QString &text)
{
    if (!IsMasked()) {
        TCustomEdit::SetTextValue(text);
        return;
    }
    m_engine.SetEditText(text);
    m_engine.SetCaret(0);
    pushToWidget(false);
}

QString TCustomMaskEdit::GetText() const { return IsMasked() ? m_engine.Text() : TCustomEdit::GetText(); }

void TCustomMaskEdit::SetTextValue(const QString &text)
{
    if (!IsMasked()) {
        TCustomEdit::SetTextValue(text);
        return;
    }
    m_engine.SetText(text);
    m_engine.SetCaret(0);
    pushToWidget(false);
}

void TCustomMaskEdit::SetEditMask(const QString &mask)
{
    if (mask == m_engine.Mask())
        return;
    if (!IsMasked())
        m_engine.SetText(LineEdit()->text());
    m_engine.SetMask(mask);
    QLineEdit *e = LineEdit();
    if (IsMasked()) {
        e->setMaxLength(qMax(1, m_engine.Length()));
        e->setAcceptDrops(false);
        pushToWidget(false);
    } else {
        e->setAcceptDrops(true);
        const QString text = m_engine.Text();
        SetMaxLength(MaxLength());
        TCustomEdit::SetTextValue(text);
    }
    m_enterEditText = EditText();
}

void TCustomMaskEdit::pushToWidget(bool userEdit)
{
    QLineEdit *e = LineEdit();
    m_pushing = true;
    e->setText(m_engine.EditText());
    if (m_engine.SelLength() > 0)
        e->setSelection(m_engine.SelStart(), m_engine.SelLength());
    else
        e->setCursorPosition(m_engine.Caret());
    e->setModified(userEdit);
    m_pushing = false;
}

void TCustomMaskEdit::pullSelection()
{
    const QLineEdit *e = LineEdit();
    if (e->hasSelectedText())
        m_engine.SetSelection(e->selectionStart(), int(e->selectedText().size()));
    else
        m_engine.SetCaret(e->cursorPosition());
}

void TCustomMaskEdit::CheckCursor()
{
    if (!IsMasked() || LineEdit()->hasSelectedText())
        return;
    pullSelection();
    m_engine.CheckCursor();
    LineEdit()->setCursorPosition(m_engine.Caret());
}

void TCustomMaskEdit::Reset()
{
    if (!Modified())
        return;
    if (IsMasked()) {
        m_engine.SetEditText(m_enterEditText);
        m_engine.SetCaret(0);
        pushToWidget(false);
    } else {
        TCustomEdit::SetTextValue(m_enterEditText);
    }
    SetModified(false);
}

void TCustomMaskEdit::ValidateEdit()
{
    int pos = 0;
    if (IsMasked() && Modified() && !m_engine.Validate(&pos)) {
        LineEdit()->setCursorPosition(pos);
        ValidateError();
    }
}

void TCustomMaskEdit::ValidateError()
{
    MessageBeep();
    throw EDBEditError(QCoreApplication::translate("vcl", "Invalid input value.  Use escape key to abandon changes"));
}

bool TCustomMaskEdit::WantsKey(word key, TShiftState shift) const
{
    if (key == VK_ESCAPE && IsMasked() && Modified())
        return true;
    return TCustomEdit::WantsKey(key, shift);
}

void TCustomMaskEdit::KeyDown(word &key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (!key || !IsMasked())
        return;
    const bool ctrl = shift.testFlag(ssCtrl);
    const bool alt = shift.testFlag(ssAlt);
    const bool sh = shift.testFlag(ssShift);
    const bool readOnly = ReadOnly();
    auto edit = [&](auto &&op) {
        key = 0;
        if (readOnly) {
            MessageBeep();
            return;
        }
        pullSelection();
        op();
        pushToWidget(true);
    };
    if (alt)
        return;
    switch (key) {
    case VK_BACK:
        edit([this] { m_engine.Backspace(); });
        return;
    case VK_DELETE:
        if (sh) {
            edit([this] { QGuiApplication::clipboard()->setText(m_engine.Cut()); });
        } else {
            edit([this] { m_engine.Delete(); });
        }
        return;
    case VK_INSERT:
        if (sh)
            edit([this] { m_engine.Paste(QGuiApplication::clipboard()->text()); });
        return;
    case VK_ESCAPE:
        if (Modified()) {
            key = 0;
            Reset();
        }
        return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        if (sh || ctrl)
            return; // selection and word moves stay the line edit's
        pullSelection();
        switch (key) {
        case VK_LEFT: m_engine.MoveLeft(); break;
        case VK_RIGHT: m_engine.MoveRight(); break;
        case VK_HOME: m_engine.Home(); break;
        default: m_engine.End(); break;
        }
        LineEdit()->setCursorPosition(m_engine.Caret());
        key = 0;
        return;
    default: break;
    }
    if (!ctrl)
        return;
    switch (key) {
    case 'V': edit([this] { m_engine.Paste(QGuiApplication::clipboard()->text()); }); return;
    case 'X': edit([this] { QGuiApplication::clipboard()->setText(m_engine.Cut()); }); return;
    case 'Z':
    case 'Y': key = 0; return; // the line edit's undo would bypass the mask
    default: return;
    }
}

void TCustomMaskEdit::KeyPress(QChar &key)
{
    TCustomEdit::KeyPress(key);
    if (key.isNull() || !IsMasked() || !key.isPrint())
        return;
    const QChar ch = key;
    key = QChar();
    if (ReadOnly()) {
        MessageBeep();
        return;
    }
    pullSelection();
    if (!m_engine.InputChar(ch)) {
        MessageBeep();
        return;
    }
    pushToWidget(true);
}

void TCustomMaskEdit::DoEnter()
{
    m_enterEditText = EditText();
    TCustomEdit::DoEnter();
    CheckCursor();
}

void TCustomMaskEdit::DoExit()
{
    if (IsMasked()) {
        ValidateEdit();
        CheckCursor();
    }
    TCustomEdit::DoExit();
}

// --- Formatting rectangle ----------------------------------------------------

TRect TCustomMaskEdit::GetTextRect() const
{
    return m_hasTextRect ? m_textRect : Rect(0, 0, ClientWidth(), ClientHeight());
}

void TCustomMaskEdit::SetTextRect(const TRect &rect)
{
    m_textRect = rect;
    m_hasTextRect = true;
    applyMargins();
}

int TCustomMaskEdit::LeftMargin() const { return m_leftMargin; }

int TCustomMaskEdit::RightMargin() const { return m_rightMargin; }

void TCustomMaskEdit::SetMargins(int left, int right)
{
    m_leftMargin = qMax(0, left);
    m_rightMargin = qMax(0, right);
    applyMargins();
}

void TCustomMaskEdit::applyMargins()
{
    const TRect r = GetTextRect();
    const int left = qMax(0, r.Left) + m_leftMargin;
    const int top = qMax(0, r.Top);
    const int right = qMax(0, ClientWidth() - r.Right) + m_rightMargin;
    const int bottom = qMax(0, ClientHeight() - r.Bottom);
    SetTextMargins(left, top, right, bottom);
}

void TCustomMaskEdit::BoundsChanged(bool sized)
{
    TCustomEdit::BoundsChanged(sized);
    if (sized) {
        // A new size gives the default rectangle back.
        m_hasTextRect = false;
        applyMargins();
    }
}

bool TCustomMaskEdit::WidgetEvent(QEvent *event)
{
    if (TCustomEdit::WidgetEvent(event))
        return true;
    // The line edit's own menu, drops and input methods would bypass the mask.
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return IsMasked();
    default:
        return false;
    }
}

TMaskEdit::TMaskEdit(classes::TComponent *owner) : TCustomMaskEdit(owner) {}

} // namespace vcl
