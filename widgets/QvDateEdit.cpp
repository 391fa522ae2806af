/*
 * Implements a date edit with two states. Without the focus it shows the formatted date, or
 * nothing, as plain text; with the focus a masked input edits it. Focus-in enters editing, and
 * focus-out calls leave(), which reads the masked text through the date text rules and then
 * completes or refuses it. On success leave() stores the value and returns to the display; on
 * refusal dateError() is emitted and the focus is pulled back. The private value is the single
 * stored date, and the calendar pop-up delivers its choice through setDate().
 */
#include "QvDateEdit.h"
#include "QvDateEdit_p.h"
#include "QvMaskedInput_p.h"

#include "Calendar.h"
#include "DateTime.h"
#include "qCalendario.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QvDateEdit::QvDateEdit(QWidget *parent) : QvButtonLineEdit(parent), d(new QvDateEditPrivate(this))
{
    d->input = new QvMaskedInput(this);
    // The masked input stays inactive until the edit gets the focus, so the display text is not
    // held to the mask.
    d->input->setActive(false);
    // Called again here so the virtual defaultIconName() resolves to this class and the button
    // gets the calendar picture.
    applyDefaultIcon();
    setButtonToolTip(tr("Opens the calendar"));
    connect(this, &QvButtonLineEdit::buttonClicked, this, &QvDateEdit::showCalendar);
    // The date follows the typing: a complete valid entry gives it, an
    // incomplete one leaves no date.
    connect(d->input, &QvMaskedInput::edited, this, [this] {
        // Each edit converts the whole masked text again; dateOf gives a null date for an empty or
        // invalid entry, so date() is null while the typing is incomplete.
        d->setValue(d->dateOf(d->rules().FormatStrDate(d->input->engine().EditText())));
    });
}

QvDateEdit::~QvDateEdit() = default;

QString QvDateEdit::defaultIconName() const { return QStringLiteral("QEditData"); }

QDate QvDateEditPrivate::dateOf(const QString &normal) const
{
    const qDateEdit::TDateTextRules r = rules();
    // Only a non-empty text the rules accept is decoded into day, month and year; anything else
    // yields a null QDate.
    if (qDateEdit::TqDateEdit::IsEmptyDate(normal) || !r.IsValidDate(normal))
        return QDate();
    int day, month, year;
    r.DecodeStrDate(normal, day, month, year);
    return QDate(year, month, day);
}

QString QvDateEditPrivate::display(const QDate &date) const
{
    // A null date shows as an empty string, both in the display and when editing starts.
    if (!date.isValid())
        return QString();
    return rtl::FormatDateTime(rules().GetFormatMask(), rtl::EncodeDate(date.year(), date.month(), date.day()));
}

void QvDateEditPrivate::setValue(const QDate &date)
{
    // Setting an equal value emits nothing, so the per-keystroke updates only signal real changes.
    if (date == value)
        return;
    value = date;
    emit q->dateChanged(value);
}

void QvDateEditPrivate::showDisplay()
{
    // Outside the editing state the edit shows the date alone, or nothing.
    settingText = true;
    q->QLineEdit::setText(display(value));
    settingText = false;
}

void QvDateEditPrivate::enterEditing()
{
    editing = true;
    // The mask comes from the current rules, which carry century and overCentury, so it is rebuilt
    // on each entry and whenever century changes.
    input->engine().SetMask(rules().EditMask(QLatin1Char('_')));
    input->engine().SetText(display(value));
    input->setActive(true);
    // Clearing the undo history stops undo from stepping back to the text that was there before
    // editing began.
    input->clearUndo();
}

bool QvDateEditPrivate::inRange(const QDate &date) const
{
    // A null date is always in range, so the limits never reject "no date".
    return !date.isValid() || (date >= minimum && date <= maximum);
}

QDate QvDateEditPrivate::bounded(const QDate &date) const
{
    // qBound needs minimum <= maximum, which setMinimumDate and setMaximumDate keep by moving the
    // other bound.
    return qBound(minimum, date, maximum);
}

// Checks the entry in order: empty, valid, then invalid. An empty entry stays null with
// emptyAllowed, is completed by the rules with assumeDefault, and is refused otherwise. An invalid
// entry is completed only with assumeDefault. An out-of-range result is then clamped with
// assumeDefault, or refused without it. For example, 01/01/1700 with the default minimum becomes
// 14/09/1752.
bool QvDateEditPrivate::leave()
{
    const qDateEdit::TDateTextRules r = rules();
    const QString t = r.FormatStrDate(input->engine().EditText());
    const bool empty = qDateEdit::TqDateEdit::IsEmptyDate(t);
    QDate result;
    if (empty) {
        if (!emptyAllowed && !assumeDefault)
            return false;
        if (!emptyAllowed)
            result = dateOf(r.FormatStrDate(r.AssumeDefaultDate(t)));
    } else if (r.IsValidDate(t)) {
        result = dateOf(t);
    } else if (assumeDefault) {
        result = dateOf(r.FormatStrDate(r.AssumeDefaultDate(t)));
    } else {
        return false;
    }
    if (!inRange(result)) {
        if (!assumeDefault)
            return false;
        result = bounded(result);
    }
    // The state changes only after every check has passed, so a refused entry stays in editing
    // exactly as typed.
    editing = false;
    input->setActive(false);
    // The value is set before showDisplay() so that display() formats the new date.
    setValue(result);
    showDisplay();
    return true;
}

QDate QvDateEdit::date() const { return d->value; }

void QvDateEdit::setDate(const QDate &date)
{
    // An invalid but non-null date is turned into a null one, so it empties the edit instead of
    // being stored.
    const QDate v = date.isValid() ? date : QDate();
    // An out-of-range date is dropped without notice, and the value and text stay unchanged.
    if (!d->inRange(v))
        return;
    d->setValue(v);
    // While editing, the new date replaces the masked text and is selected, so the next keystroke
    // overwrites it.
    if (d->editing) {
        d->input->setText(d->display(v));
        selectAll();
    } else {
        d->showDisplay();
    }
}

void QvDateEdit::clear() { setDate(QDate()); }

QDate QvDateEdit::minimumDate() const { return d->minimum; }

void QvDateEdit::setMinimumDate(const QDate &date)
{
    // Example: setting the minimum to 01/01/2020 while the value is 15/06/2010 moves the value to
    // 01/01/2020 through setDate, which emits dateChanged and rewrites the text.
    d->minimum = date.isValid() ? date : defaultMinimumDate();
    if (d->maximum < d->minimum)
        d->maximum = d->minimum;
    if (d->value.isValid() && !d->inRange(d->value))
        setDate(d->bounded(d->value));
}

void QvDateEdit::clearMinimumDate() { setMinimumDate(QDate()); }

QDate QvDateEdit::maximumDate() const { return d->maximum; }

void QvDateEdit::setMaximumDate(const QDate &date)
{
    d->maximum = date.isValid() ? date : defaultMaximumDate();
    // Mirrors setMinimumDate: the minimum is pulled down when it lies above the new maximum.
    if (d->minimum > d->maximum)
        d->minimum = d->maximum;
    if (d->value.isValid() && !d->inRange(d->value))
        setDate(d->bounded(d->value));
}

void QvDateEdit::clearMaximumDate() { setMaximumDate(QDate()); }

bool QvDateEdit::isEmptyAllowed() const { return d->emptyAllowed; }
void QvDateEdit::setEmptyAllowed(bool allowed) { d->emptyAllowed = allowed; }
bool QvDateEdit::assumeDefault() const { return d->assumeDefault; }
void QvDateEdit::setAssumeDefault(bool assume) { d->assumeDefault = assume; }
bool QvDateEdit::century() const { return d->century; }

void QvDateEdit::setCentury(bool century)
{
    if (century == d->century)
        return;
    d->century = century;
    if (d->editing)
        d->enterEditing();
    else
        d->showDisplay();
}

int QvDateEdit::overCentury() const { return d->overCentury; }
// Out-of-range years are clamped, so 150 becomes 99 and -5 becomes 0.
void QvDateEdit::setOverCentury(int year) { d->overCentury = qBound(0, year, 99); }
bool QvDateEdit::calendarPopup() const { return d->calendarPopup; }

void QvDateEdit::setCalendarPopup(bool on)
{
    d->calendarPopup = on;
    // Hiding the button also disables Alt+Down, since keyPressEvent triggers only a visible
    // action; showCalendar() itself can still be called.
    setButtonVisible(on);
}

void QvDateEdit::focusInEvent(QFocusEvent *event)
{
    const bool byMouse = event->reason() == Qt::MouseFocusReason;
    // The flag tells mousePressEvent, which runs after this handler for the same click, to select
    // all on that first press.
    d->clickFocus = byMouse;
    // The focus can return while editing is still on, after a pop-up or the refusal timer, so
    // editing is entered only when it is off.
    if (!d->editing)
        d->enterEditing();
    QvButtonLineEdit::focusInEvent(event);
    // Entering with the keyboard selects the whole date, as a click into an
    // unfocused edit does (mousePressEvent).
    if (!byMouse)
        selectAll();
}

void QvDateEdit::focusOutEvent(QFocusEvent *event)
{
    // A pop-up of our own (calendar, context menu) takes the focus for a while.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        QvButtonLineEdit::focusOutEvent(event);
        return;
    }
    // When leave() refuses, editing stays on and the typed text is kept.
    if (d->editing && !d->leave()) {
        QvButtonLineEdit::focusOutEvent(event);
        emit dateError();
        // The beep sounds only when nothing is connected to dateError().
        if (receivers(SIGNAL(dateError())) == 0)
            QApplication::beep();
        // Back to the edit once the focus change is over.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    QvButtonLineEdit::focusOutEvent(event);
}

void QvDateEdit::mousePressEvent(QMouseEvent *event)
{
    // The click that gave the focus selects all, the next places the caret.
    const bool first = d->clickFocus;
    // The flag is cleared before the base handler, so only the first press after a mouse focus-in
    // selects everything.
    d->clickFocus = false;
    QvButtonLineEdit::mousePressEvent(event);
    if (first && event->button() == Qt::LeftButton)
        selectAll();
}

void QvDateEdit::showCalendar()
{
    // A disabled or read-only edit never opens the calendar, whether from the button or from
    // Alt+Down.
    if (!isEnabled() || isReadOnly())
        return;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // The pop-up starts on whatever is typed now, even if it is not yet committed, or on today
    // when the entry is incomplete.
    const QDate typed = d->dateOf(d->rules().FormatStrDate(d->input->engine().EditText()));
    const QDate start = typed.isValid() ? typed : QDate::currentDate();

    auto *frame = new QFrame(this, Qt::Popup);
    // Every way of closing the frame (a choice, Escape, or a click outside the popup) deletes it
    // together with its children, including the grid owner and the key filter.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::Box);
    frame->setObjectName(QStringLiteral("qv_calendar_popup"));
    d->popup = frame;
    // The grid is a control of the platform layer that owns its widget: it
    // goes first when the pop-up goes, before the pop-up deletes its children.
    struct GridOwner : QObject {
        vcl::TCalendar *grid = nullptr;
        ~GridOwner() override { delete grid; }
    };
    auto *owner = new GridOwner;
    owner->setParent(frame);
    // The grid is created without an owner, and GridOwner deletes it when the frame is destroyed.
    auto *cal = new vcl::TCalendar(nullptr);
    owner->grid = cal;
    cal->SetUseCurrentDate(false);
    cal->SetStartOfWeek(0);
    cal->SetCalendarDate(rtl::EncodeDate(start.year(), start.month(), start.day()));
    QWidget *grid = cal->Handle();
    grid->setObjectName(QStringLiteral("qv_calendar"));
    grid->setParent(frame);
    // The grid sits below the 25-pixel title row inside a 1-pixel border: 1 + 320 = 321 fits the
    // width of 322, and 27 + 144 = 171 fits the height of 172.
    cal->SetBounds(1, 27, 320, 144);
    frame->setFixedSize(322, 172);

    // Above the grid: the date spelled out, between the month buttons.
    auto *title = new QLabel(frame);
    title->setObjectName(QStringLiteral("qv_calendar_title"));
    title->setAlignment(Qt::AlignCenter);
    // The title fills the gap between the two 25-pixel month buttons at x 1 and x 296, spanning x
    // 27 to 295.
    title->setGeometry(27, 1, 268, 25);
    auto showTitle = [cal, title] {
        title->setText(qCalendario::Extenso_Data(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), cal->CalendarDate())));
    };
    showTitle();
    // The title is rewritten on each change the grid reports through OnChange, which includes the
    // month steps.
    cal->OnChange = [showTitle](classes::TComponent *) { showTitle(); };
    auto monthButton = [frame, grid](Qt::ArrowType arrow, int x, const QString &tip, const std::function<void()> &step) {
        auto *b = new QToolButton(frame);
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, 1, 25, 25);
        // Using the grid as the connection context ends the connection when the grid is destroyed.
        QObject::connect(b, &QToolButton::clicked, grid, step);
        return b;
    };
    monthButton(Qt::LeftArrow, 1, tr("Previous month (Page Up)"), [cal] { cal->PrevMonth(); })
        ->setObjectName(QStringLiteral("qv_calendar_previous"));
    monthButton(Qt::RightArrow, 296, tr("Next month (Page Down)"), [cal] { cal->NextMonth(); })
        ->setObjectName(QStringLiteral("qv_calendar_next"));

    auto choose = [this, cal, frame] {
        int y, m, dd;
        rtl::DecodeDate(cal->CalendarDate(), y, m, dd);
        const QDate chosen(y, m, dd);
        frame->close();
        // A date out of range closes the calendar with only a beep and leaves the value unchanged.
        if (d->inRange(chosen)) {
            setDate(chosen);
            // Clearing the undo history stops undo from bringing back the text from before the
            // choice.
            d->input->clearUndo();
        } else {
            QApplication::beep();
        }
    };
    cal->OnDblClick = [choose](classes::TComponent *) { choose(); };
    struct Keys : QObject {
        std::function<void()> ok;
        QFrame *frame;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Return and Enter choose the grid's date, and Escape closes without choosing; both
            // are consumed, and all other events reach the grid.
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent *>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    ok();
                    return true;
                }
                if (k == Qt::Key_Escape) {
                    frame->close();
                    return true;
                }
            }
            return QObject::eventFilter(o, e);
        }
    };
    auto *keys = new Keys;
    keys->setParent(frame);
    keys->ok = choose;
    keys->frame = frame;
    grid->installEventFilter(keys);

    // The pop-up opens below the edit. If it would pass the screen bottom, it flips above the
    // edit; for example, with the edit bottom at y 1000 in an area ending at 1079, 1000 + 172 is
    // too far, so the top goes 172 above the edit. x is clamped so the frame stays on screen.
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        if (pos.y() + frame->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - frame->height());
        pos.setX(qBound(avail.left(), pos.x(), avail.right() - frame->width()));
    }
    frame->move(pos);
    frame->show();
    // With the focus in the grid, the key filter receives Return, Enter and Escape, and the edit
    // sees a popup focus change, so it skips its entry check.
    grid->setFocus(Qt::PopupFocusReason);
}
