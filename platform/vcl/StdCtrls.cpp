#include "StdCtrls.h"

#include "Controls_p.h"
#include "EventBinding_p.h"
#include "Forms.h"
#include "Graphics_p.h"
#include "Input_p.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace vcl {

namespace {

/// Runs a handler called from a Qt signal, keeping exceptions out of Qt.
template <class F> void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        detail::reportException(&e);
    } catch (...) {
        detail::reportException(nullptr);
    }
}

} // namespace

// --- TLabel ------------------------------------------------------------------

TLabel::TLabel(classes::TComponent *owner) : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csOpaque);
    SetBounds(0, 0, 65, 17);
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    Invalidate();
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustBounds();
}

void TLabel::SetLayout(TTextLayout layout)
{
    m_layout = layout;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool show)
{
    m_showAccelChar = show;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    SetControlStyle(transparent ? (ControlStyle() & ~TControlStyle(csOpaque)) : (ControlStyle() | csOpaque));
    Invalidate();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    AdjustBounds();
    Invalidate();
}

QStringList TLabel::Lines() const
{
    return detail::layoutLines(Font()->ToQFont(), Caption(), Width(), m_wordWrap, m_showAccelChar);
}

void TLabel::AdjustBounds()
{
    if (!m_autoSize || Loading())
        return;
    const QFont f = Font()->ToQFont();
    QString text = Caption();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const QStringList lines = detail::layoutLines(f, text, Width(), m_wordWrap, m_showAccelChar);
    const int h = detail::textHeight(f) * int(lines.size());
    int w = m_wordWrap ? Width() : detail::linesWidth(f, lines, m_showAccelChar);
    int left = Left();
    if (!m_wordWrap && m_alignment == taRightJustify)
        left += Width() - w;
    else if (!m_wordWrap && m_alignment == taCenter)
        left += (Width() - w) / 2;
    if (Align() != alNone)
        left = Left();
    SetBounds(left, Top(), w, h);
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::Paint()
{
    TCanvas *canvas = Canvas();
    canvas->Paint([&](QPainter &p) {
        const QFont f = Font()->ToQFont();
        const QStringList lines = detail::layoutLines(f, Caption(), Width(), m_wordWrap, m_showAccelChar);
        detail::drawLines(p, QRect(0, 0, Width(), Height()), f, lines, m_alignment, m_layout, m_showAccelChar,
                          Enabled(), ColorToQColor(Font()->Color()));
    });
    TGraphicControl::Paint();
}

bool TLabel::DialogChar(QChar ch)
{
    if (!m_showAccelChar || !m_focusControl || detail::acceleratorOf(Caption()) != ch)
        return false;
    if (!m_focusControl->CanFocus())
        return false;
    m_focusControl->SetFocus();
    return true;
}

// --- TStaticText -------------------------------------------------------------

TStaticText::TStaticText(classes::TComponent *owner) : TWinControl(owner, new QWidget, false)
{
    SetTabStop(false);
    SetBounds(0, 0, 65, 17);
    AdjustBounds();
}

int TStaticText::borderWidth() const
{
    switch (m_borderStyle) {
    case sbsSingle:
    case sbsSunken: return 1;
    default: return 0;
    }
}

void TStaticText::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Invalidate();
}

void TStaticText::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustBounds();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle style)
{
    m_borderStyle = style;
    AdjustBounds();
    Invalidate();
}

void TStaticText::SetShowAccelChar(bool show)
{
    m_showAccelChar = show;
    AdjustBounds();
    Invalidate();
}

void TStaticText::AdjustBounds()
{
    if (!m_autoSize || Loading())
        return;
    const QFont f = Font()->ToQFont();
    QString text = Caption();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const QStringList lines = detail::layoutLines(f, text, 0, false, m_showAccelChar);
    const int b = 2 * borderWidth();
    const int w = detail::linesWidth(f, lines, m_showAccelChar) + b;
    const int h = detail::textHeight(f) * int(lines.size()) + b;
    int left = Left();
    if (m_alignment == taRightJustify)
        left += Width() - w;
    else if (m_alignment == taCenter)
        left += (Width() - w) / 2;
    SetBounds(left, Top(), w, h);
}

void TStaticText::Loaded()
{
    TWinControl::Loaded();
    AdjustBounds();
}

void TStaticText::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TStaticText::FontChanged()
{
    TWinControl::FontChanged();
    AdjustBounds();
}

bool TStaticText::DialogChar(QChar ch)
{
    if (!m_showAccelChar || !m_focusControl || detail::acceleratorOf(Caption()) != ch || !m_focusControl->CanFocus())
        return false;
    m_focusControl->SetFocus();
    return true;
}

bool TStaticText::WidgetEvent(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return TWinControl::WidgetEvent(event);
    QPainter p(m_widget);
    QRect r = m_widget->rect();
    p.fillRect(r, ColorToQColor(Color()));
    if (m_borderStyle == sbsSingle) {
        p.setPen(ColorToQColor(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (m_borderStyle == sbsSunken) {
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const int b = borderWidth();
    r.adjust(b, b, -b, -b);
    const QFont f = Font()->ToQFont();
    // Static text breaks its lines at blanks to fit the width.
    const QStringList lines = detail::layoutLines(f, Caption(), r.width(), true, m_showAccelChar);
    p.setClipRect(r);
    detail::drawLines(p, r, f, lines, m_alignment, tlTop, m_showAccelChar, Enabled(), ColorToQColor(Font()->Color()));
    return true;
}

// --- TCustomEdit, TEdit -----------------------------------------------------

TCustomEdit::TCustomEdit(classes::TComponent *owner) : TCustomEdit(owner, new QLineEdit) {}

TCustomEdit::TCustomEdit(classes::TComponent *owner, QLineEdit *widget) : TWinControl(owner, widget, true)
{
    QLineEdit *edit = LineEdit();
    SetParentColor(false);
    SetColor(clWindow);
    edit->setMaxLength(32767);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText)
            guarded([this] { Change(); });
    });
    QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_charCase == ecNormal)
            return;
        const QString converted = convertCase(text);
        if (converted != text) {
            QLineEdit *e = LineEdit();
            const int pos = e->cursorPosition();
            m_settingText = true;
            e->setText(converted);
            e->setModified(true);
            m_settingText = false;
            e->setCursorPosition(pos);
        }
    });
    SetBounds(0, 0, 121, 21);
    AdjustHeight();
}

QLineEdit *TCustomEdit::LineEdit() const { return static_cast<QLineEdit *>(m_widget); }

QString TCustomEdit::GetText() const { return LineEdit()->text(); }

void TCustomEdit::SetTextValue(const QString &text)
{
    LineEdit()->setText(convertCase(text));
    LineEdit()->setModified(false);
}

QString TCustomEdit::convertCase(const QString &text) const
{
    switch (m_charCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
    }
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustHeight();
}

void TCustomEdit::AdjustHeight()
{
    if (!m_autoSize || Loading())
        return;
    const int border = m_borderStyle == bsNone ? 0 : 8;
    SetHeight(detail::textHeight(Font()->ToQFont()) + border);
}

void TCustomEdit::Loaded()
{
    TWinControl::Loaded();
    AdjustHeight();
}

void TCustomEdit::FontChanged()
{
    TWinControl::FontChanged();
    AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style == bsNone ? bsNone : bsSingle;
    LineEdit()->setFrame(m_borderStyle != bsNone);
    AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    if (charCase != ecNormal)
        SetText(convertCase(Text()));
}

void TCustomEdit::SetMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    LineEdit()->setMaxLength(m_maxLength == 0 ? 32767 : m_maxLength);
}

void TCustomEdit::SetPasswordChar(QChar ch)
{
    m_passwordChar = ch;
    QLineEdit *e = LineEdit();
    e->setProperty("qvPasswordChar", ch.isNull() ? QVariant() : QVariant(int(ch.unicode())));
    e->setEchoMode(QLineEdit::Normal);
    if (!ch.isNull())
        e->setEchoMode(QLineEdit::Password);
}

bool TCustomEdit::ReadOnly() const { return LineEdit()->isReadOnly(); }

void TCustomEdit::SetReadOnly(bool readOnly) { LineEdit()->setReadOnly(readOnly); }

bool TCustomEdit::Modified() const { return LineEdit()->isModified(); }

void TCustomEdit::SetModified(bool modified) { LineEdit()->setModified(modified); }

int TCustomEdit::SelStart() const
{
    const QLineEdit *e = LineEdit();
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomEdit::SetSelStart(int start) { LineEdit()->setCursorPosition(qBound(0, start, int(Text().size()))); }

int TCustomEdit::SelLength() const { return int(LineEdit()->selectedText().size()); }

void TCustomEdit::SetSelLength(int length)
{
    const int start = SelStart();
    LineEdit()->setSelection(start, qBound(0, length, int(Text().size()) - start));
}

QString TCustomEdit::SelText() const { return LineEdit()->selectedText(); }

void TCustomEdit::SetSelText(const QString &text) { LineEdit()->insert(convertCase(text)); }

void TCustomEdit::SelectAll() { LineEdit()->selectAll(); }

void TCustomEdit::SetTextMargins(int left, int top, int right, int bottom)
{
    LineEdit()->setTextMargins(left, top, right, bottom);
}

TRect TCustomEdit::TextMargins() const
{
    const QMargins m = LineEdit()->textMargins();
    return Rect(m.left(), m.top(), m.right(), m.bottom());
}

void TCustomEdit::ClearSelection()
{
    if (LineEdit()->hasSelectedText())
        LineEdit()->del();
}

int TCustomEdit::ClientWidth() const { return qMax(0, Width() - (m_borderStyle == bsNone ? 0 : 4)); }

int TCustomEdit::ClientHeight() const { return qMax(0, Height() - (m_borderStyle == bsNone ? 0 : 4)); }

void TCustomEdit::DoEnter()
{
    if (m_autoSelect && !m_mouseFocus)
        SelectAll();
    TWinControl::DoEnter();
}

bool TCustomEdit::WantsKey(word key, TShiftState) const
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

bool TCustomEdit::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        m_mouseFocus = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
    return TWinControl::WidgetEvent(event);
}

void TCustomEdit::ApplyAppearance()
{
    TWinControl::ApplyAppearance();
    QPalette pal = m_widget->palette();
    const QColor bg = ColorToQColor(Color());
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, bg);
    m_widget->setPalette(pal);
}

bool TCustomEdit::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnChange", OnChange, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TWinControl::BindEvent(event, target, method);
}

TEdit::TEdit(classes::TComponent *owner) : TCustomEdit(owner) {}

// --- TMemo -------------------------------------------------------------------

TMemo::TMemo(classes::TComponent *owner) : TWinControl(owner, new QPlainTextEdit, true)
{
    QPlainTextEdit *e = editor();
    e->document()->setDocumentMargin(2);
    e->setTabChangesFocus(true);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    SetScrollBars(ssNone);
    SetParentColor(false);
    SetColor(clWindow);
    QObject::connect(e, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange)
            guarded([this] { OnChange(this); });
    });
    SetBounds(0, 0, 185, 89);
}

QPlainTextEdit *TMemo::editor() const { return static_cast<QPlainTextEdit *>(m_widget); }

QString TMemo::GetText() const { return editor()->toPlainText(); }

void TMemo::SetTextValue(const QString &text)
{
    editor()->setPlainText(detail::normalizeBreaks(text));
}

QStringList TMemo::Lines() const
{
    const QString text = GetText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TMemo::SetLines(const QStringList &lines) { SetText(lines.join(QLatin1Char('\n'))); }

void TMemo::Add(const QString &line)
{
    QStringList lines = Lines();
    lines << line;
    SetLines(lines);
}

void TMemo::Clear() { SetText(QString()); }

bool TMemo::ReadOnly() const { return editor()->isReadOnly(); }

void TMemo::SetReadOnly(bool readOnly) { editor()->setReadOnly(readOnly); }

void TMemo::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    const bool h = style == ssHorizontal || style == ssBoth;
    const bool v = style == ssVertical || style == ssBoth;
    editor()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWantTabs(bool want)
{
    m_wantTabs = want;
    editor()->setTabChangesFocus(!want);
}

void TMemo::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    editor()->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QStringList TMemo::WrappedLines() const
{
    const QStringList lines = Lines();
    if (!m_wordWrap)
        return lines;
    const int margins = 2 * int(editor()->document()->documentMargin()) + 2 * editor()->frameWidth();
    const int width = qMax(1, Width() - margins);
    const QFont f = Font()->ToQFont();
    QStringList out;
    for (const QString &line : lines)
        out << detail::layoutLines(f, line, width, true, false);
    return out;
}

bool TMemo::WantsKey(word key, TShiftState) const
{
    switch (key) {
    case VK_RETURN: return m_wantReturns;
    case VK_TAB: return m_wantTabs;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END: return true;
    default: return false;
    }
}

void TMemo::ApplyAppearance()
{
    TWinControl::ApplyAppearance();
    QPalette pal = m_widget->palette();
    const QColor bg = ColorToQColor(Color());
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, bg);
    m_widget->setPalette(pal);
}

bool TMemo::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnChange", OnChange, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TWinControl::BindEvent(event, target, method);
}

// --- TButton -----------------------------------------------------------------

TButton::TButton(classes::TComponent *owner) : TButton(owner, new QPushButton) {}

TButton::TButton(classes::TComponent *owner, QPushButton *widget) : TWinControl(owner, widget, true)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    widget->setAutoDefault(false);
    widget->setDefault(false);
    QObject::connect(widget, &QPushButton::clicked, this, [this] { guarded([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

QPushButton *TButton::PushButton() const { return static_cast<QPushButton *>(m_widget); }

void TButton::SetTextValue(const QString &text)
{
    if (Loading())
        m_readWhileLoading |= ReadCaption;
    TWinControl::SetTextValue(text);
    PushButton()->setText(text);
}

void TButton::SetCancel(bool cancel)
{
    if (Loading())
        m_readWhileLoading |= ReadCancel;
    m_cancel = cancel;
}

void TButton::SetDefault(bool isDefault)
{
    if (Loading())
        m_readWhileLoading |= ReadDefault;
    m_default = isDefault;
    PushButton()->setDefault(isDefault);
    Invalidate();
}

void TButton::SetModalResult(TModalResult result)
{
    if (Loading())
        m_readWhileLoading |= ReadModalResult;
    m_modalResult = result;
}

void TButton::Click()
{
    if (TForm *form = ParentForm())
        form->SetModalResult(m_modalResult);
    TWinControl::Click();
}

bool TButton::IsActiveButton() const
{
    TForm *form = ParentForm();
    if (!form)
        return false;
    TWinControl *active = form->ActiveControl();
    if (active == this)
        return true;
    return m_default && !qobject_cast<TButton *>(active);
}

bool TButton::DialogKey(word key, TShiftState shift)
{
    if (!CanFocus())
        return false;
    if ((key == VK_RETURN && IsActiveButton()) || (key == VK_ESCAPE && m_cancel)) {
        Click();
        return true;
    }
    return TWinControl::DialogKey(key, shift);
}

bool TButton::DialogChar(QChar ch)
{
    if (detail::acceleratorOf(Caption()) != ch || !CanFocus())
        return false;
    pressByAccelerator();
    return true;
}

void TButton::pressByAccelerator()
{
    // The focus comes here first, as with a mouse press: a control that
    // refuses to be left stops the press.
    QPointer<TButton> self(this);
    if (detail::Dispatch::takeFocus(this) && self)
        Click();
}

bool TButton::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        // Alt+letter: pressed at once, as the accelerator of its caption.
        if (CanFocus())
            pressByAccelerator();
        return true;
    }
    return TWinControl::WidgetEvent(event);
}

// --- TCheckBox ---------------------------------------------------------------

TCheckBox::TCheckBox(classes::TComponent *owner) : TWinControl(owner, new QCheckBox, true)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    auto *box = static_cast<QCheckBox *>(m_widget);
    QObject::connect(box, &QCheckBox::stateChanged, this, [this](int qtState) {
        if (m_syncing)
            return;
        m_state = qtState == Qt::Checked ? cbChecked : qtState == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
        guarded([this] { Click(); });
    });
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::syncWidget()
{
    auto *box = static_cast<QCheckBox *>(m_widget);
    m_syncing = true;
    box->setTristate(m_allowGrayed || m_state == cbGrayed);
    box->setCheckState(m_state == cbChecked ? Qt::Checked : m_state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    box->setLayoutDirection(m_alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    m_syncing = false;
}

void TCheckBox::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment == taLeftJustify ? taLeftJustify : taRightJustify;
    syncWidget();
}

void TCheckBox::SetAllowGrayed(bool allow)
{
    m_allowGrayed = allow;
    if (!allow && m_state == cbGrayed)
        m_state = cbUnchecked;
    syncWidget();
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == m_state)
        return;
    m_state = state;
    syncWidget();
    if (!Loading())
        Click();
}

void TCheckBox::Toggle()
{
    switch (m_state) {
    case cbUnchecked: SetState(m_allowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    default: SetState(cbChecked); break;
    }
}

void TCheckBox::SetTextValue(const QString &text)
{
    TWinControl::SetTextValue(text);
    static_cast<QCheckBox *>(m_widget)->setText(text);
}

bool TCheckBox::DialogChar(QChar ch)
{
    if (detail::acceleratorOf(Caption()) != ch || !CanFocus())
        return false;
    SetFocus();
    Toggle();
    return true;
}

bool TCheckBox::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (CanFocus()) {
            SetFocus();
            Toggle();
        }
        return true;
    }
    return TWinControl::WidgetEvent(event);
}

// --- TRadioButton ------------------------------------------------------------

TRadioButton::TRadioButton(classes::TComponent *owner) : TWinControl(owner, new QRadioButton, true)
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    auto *radio = static_cast<QRadioButton *>(m_widget);
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QRadioButton::clicked, this, [this] {
        if (!m_syncing)
            guarded([this] { SetChecked(true); });
    });
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment == taLeftJustify ? taLeftJustify : taRightJustify;
    m_widget->setLayoutDirection(m_alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRadioButton::SetChecked(bool checked)
{
    auto *radio = static_cast<QRadioButton *>(m_widget);
    if (checked == m_checked) {
        m_syncing = true;
        radio->setChecked(checked);
        m_syncing = false;
        return;
    }
    m_checked = checked;
    m_syncing = true;
    radio->setChecked(checked);
    m_syncing = false;
    if (!checked)
        return;
    // The other radio buttons of the parent go off.
    if (TWinControl *parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto *other = qobject_cast<TRadioButton *>(parent->Controls(i)); other && other != this)
                other->SetChecked(false);
    if (!Loading())
        Click();
}

void TRadioButton::SetTextValue(const QString &text)
{
    TWinControl::SetTextValue(text);
    static_cast<QRadioButton *>(m_widget)->setText(text);
}

bool TRadioButton::DialogChar(QChar ch)
{
    if (detail::acceleratorOf(Caption()) != ch || !CanFocus())
        return false;
    SetFocus();
    SetChecked(true);
    return true;
}

bool TRadioButton::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (CanFocus()) {
            SetFocus();
            SetChecked(true);
        }
        return true;
    }
    return TWinControl::WidgetEvent(event);
}

} // namespace vcl
