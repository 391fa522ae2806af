/*
 * Places a QLineEdit under an edit-mask engine. An event filter on the edit takes over key
 * presses, input-method commits, the context menu and drops while the mask is active. Each edit
 * goes through change(): it copies the line edit's caret or selection into the engine, runs the
 * engine operation, pushes the earlier state for undo, and writes the engine's text back with
 * show(). Text that reaches the edit through textChanged and differs from the engine's text is
 * retyped into the mask. Undo and redo keep whole states and are emptied whenever text is set from
 * outside.
 */
#include "QvMaskedInput_p.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

QvMaskedInput::QvMaskedInput(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    edit->installEventFilter(this);
    // Text set on the line edit itself (setText, a .ui file) goes through the
    // mask as if typed.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // show() calls setText, which emits textChanged; since the edit's text then equals
        // EditText, this echo is not retyped again.
        if (isMasked() && text != m_engine.EditText())
            retype(text);
    });
}

void QvMaskedInput::setMask(const QString &mask)
{
    m_engine.SetMask(mask);
    // Dragging text out would edit the line edit outside the engine; drops onto it are refused in
    // eventFilter.
    m_edit->setDragEnabled(false);
    // Saved states hold text laid out for the previous mask.
    clearUndo();
    // With an empty mask, show() does nothing and the line edit keeps the text it has.
    if (isMasked())
        show();
}

void QvMaskedInput::setActive(bool active)
{
    m_active = active;
    // Switching off leaves the line edit's text as it is; switching on rewrites it from the
    // engine.
    if (isMasked())
        show();
}

void QvMaskedInput::show()
{
    if (!isMasked())
        return;
    const QString t = m_engine.EditText();
    // setText is skipped when the text is equal, because it would reset the cursor and emit
    // textChanged for nothing.
    if (m_edit->text() != t)
        m_edit->setText(t);
    if (m_engine.SelLength() > 0)
        m_edit->setSelection(m_engine.SelStart(), m_engine.SelLength());
    else
        m_edit->setCursorPosition(m_engine.SelStart());
}

void QvMaskedInput::setText(const QString &text)
{
    m_engine.SetText(text);
    // After the text is set, the caret starts at the first position.
    m_engine.SetCaret(0);
    clearUndo();
    show();
}

void QvMaskedInput::retype(const QString &text)
{
    // The engine is emptied and the caret moved to 0 before Paste, so the text fills the mask from
    // its start.
    m_engine.Clear();
    m_engine.SetCaret(0);
    m_engine.Paste(text);
    m_engine.SetCaret(0);
    clearUndo();
    show();
}

void QvMaskedInput::clearUndo()
{
    m_undo.clear();
    m_redo.clear();
}

QvMaskedInput::State QvMaskedInput::state() const
{
    return State{m_engine.EditText(), m_engine.SelStart(), m_engine.SelLength()};
}

void QvMaskedInput::restore(const State &s)
{
    // The saved text is already in masked form, so it is restored directly rather than typed
    // through the mask.
    m_engine.SetEditText(s.editText);
    m_engine.SetSelection(s.selStart, s.selLength);
    show();
    emit edited();
}

bool QvMaskedInput::undo()
{
    if (m_undo.isEmpty())
        return false;
    // The current state goes onto the redo stack before the undo state replaces it; redo mirrors
    // this.
    m_redo.append(state());
    restore(m_undo.takeLast());
    return true;
}

bool QvMaskedInput::redo()
{
    if (m_redo.isEmpty())
        return false;
    m_undo.append(state());
    restore(m_redo.takeLast());
    return true;
}

// The line edit's caret and selection, which the user moves with the keys
// and the mouse, become the engine's before an edit.
void QvMaskedInput::takeSelection()
{
    // The user moves the caret with keys and the mouse on the line edit itself, so the engine's
    // selection is stale until this runs.
    if (m_edit->hasSelectedText())
        m_engine.SetSelection(m_edit->selectionStart(), int(m_edit->selectedText().size()));
    else
        m_engine.SetCaret(m_edit->cursorPosition());
}

// Runs an edit of the engine; a change is shown, kept for undo and reported.
void QvMaskedInput::change(const std::function<bool()> &op)
{
    // A read-only edit beeps and changes nothing, and nothing is recorded.
    if (m_edit->isReadOnly()) {
        QApplication::beep();
        return;
    }
    takeSelection();
    const State before = state();
    const bool ok = op();
    // Only text changes become undo steps; a new edit clears redo. A caret move alone leaves both
    // stacks as they are.
    if (m_engine.EditText() != before.editText) {
        m_undo.append(before);
        m_redo.clear();
    }
    show();
    // op returns false when the engine refused the input; the beep comes after the result is
    // shown.
    if (!ok)
        QApplication::beep();
    if (m_engine.EditText() != before.editText)
        emit edited();
}

bool QvMaskedInput::keyPress(QKeyEvent *e)
{
    if (e == QKeySequence::Undo) {
        undo();
        return true;
    }
    if (e == QKeySequence::Redo) {
        redo();
        return true;
    }
    if (e == QKeySequence::Paste) {
        const QString t = QApplication::clipboard()->text();
        change([&] { return m_engine.Paste(t); });
        return true;
    }
    if (e == QKeySequence::Cut) {
        takeSelection();
        // On a read-only edit or with no selection, Cut is still consumed but does nothing.
        if (m_engine.SelLength() > 0 && !m_edit->isReadOnly()) {
            QApplication::clipboard()->setText(m_engine.SelText());
            change([&] { m_engine.Cut(); return true; });
        }
        return true;
    }
    if (e == QKeySequence::DeleteEndOfLine || e == QKeySequence::DeleteStartOfWord || e == QKeySequence::DeleteEndOfWord
        || e == QKeySequence::DeleteCompleteLine) {
        return true; // word and line deletion would shift the positions
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
        // Backspace and Delete always report success, so they never beep.
        change([&] { m_engine.Backspace(); return true; });
        return true;
    case Qt::Key_Delete:
        change([&] { m_engine.Delete(); return true; });
        return true;
    default:
        break;
    }
    const QString text = e->text();
    // Shift is allowed so capitals can be typed; Ctrl and Alt combinations are not treated as
    // text.
    if (!text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        change([&] {
            bool any = false;
            for (QChar c : text)
                any = m_engine.InputChar(c) || any;
            return any;
        });
        return true;
    }
    // Other keys (arrows, Home, End) go to QLineEdit to move the caret; takeSelection picks the
    // new position up on the next edit.
    return false;
}

QMenu *QvMaskedInput::createContextMenu(QWidget *parent)
{
    // The entries of QLineEdit's own menu, in its words (Qt's translations).
    auto *menu = new QMenu(parent);
    // Not marked for lupdate: these are the texts of Qt's own catalog.
    auto qtText = [](const char *s) { return QCoreApplication::translate("QLineEdit", s); };
    const bool ro = m_edit->isReadOnly();
    takeSelection();
    // Selection is read when the menu is built; the actions capture it and apply it again when
    // triggered.
    const bool sel = m_engine.SelLength() > 0;
    QAction *a = menu->addAction(qtText("&Undo"), this, [this] { undo(); });
    a->setShortcut(QKeySequence::Undo);
    a->setEnabled(!ro && !m_undo.isEmpty());
    a = menu->addAction(qtText("&Redo"), this, [this] { redo(); });
    a->setShortcut(QKeySequence::Redo);
    a->setEnabled(!ro && !m_redo.isEmpty());
    menu->addSeparator();
    const int selStart = m_engine.SelStart(), selLength = m_engine.SelLength();
    a = menu->addAction(qtText("Cu&t"), this, [this, selStart, selLength] {
        // Cut and Delete set the line edit's selection because change() reads the selection from
        // the line edit through takeSelection.
        m_edit->setSelection(selStart, selLength);
        QApplication::clipboard()->setText(m_engine.SelText());
        change([&] { m_engine.Cut(); return true; });
    });
    a->setShortcut(QKeySequence::Cut);
    a->setEnabled(!ro && sel);
    a = menu->addAction(qtText("&Copy"), this, [this, selStart, selLength] {
        // Copy runs no change(), so the engine's selection is set directly.
        m_engine.SetSelection(selStart, selLength);
        QApplication::clipboard()->setText(m_engine.SelText());
    });
    a->setShortcut(QKeySequence::Copy);
    a->setEnabled(sel);
    a = menu->addAction(qtText("&Paste"), this, [this] {
        const QString t = QApplication::clipboard()->text();
        change([&] { return m_engine.Paste(t); });
    });
    a->setShortcut(QKeySequence::Paste);
    a->setEnabled(!ro && !QApplication::clipboard()->text().isEmpty());
    a = menu->addAction(qtText("Delete"), this, [this, selStart, selLength] {
        m_edit->setSelection(selStart, selLength);
        change([&] { m_engine.Delete(); return true; });
    });
    a->setEnabled(!ro && sel);
    menu->addSeparator();
    // Select All acts on the line edit only; the engine learns of it on the next edit.
    a = menu->addAction(qtText("Select All"), m_edit, &QLineEdit::selectAll);
    a->setShortcut(QKeySequence::SelectAll);
    a->setEnabled(!m_edit->text().isEmpty());
    return menu;
}

bool QvMaskedInput::eventFilter(QObject *watched, QEvent *event)
{
    // Without an active mask, every event passes to the line edit untouched.
    if (watched != m_edit || !isMasked())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keep the editing shortcuts in the edit rather than a window action.
        auto *k = static_cast<QKeyEvent *>(event);
        if (k == QKeySequence::Undo || k == QKeySequence::Redo || k == QKeySequence::Paste || k == QKeySequence::Cut)
            event->accept();
        return false;
    }
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        // Only committed text is typed; every input-method event is consumed, so preedit text
        // never reaches the edit.
        const QString t = im->commitString();
        if (!t.isEmpty())
            change([&] { return m_engine.Paste(t); });
        return true;
    }
    case QEvent::ContextMenu: {
        auto *c = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = createContextMenu(m_edit);
        // popup does not block, so the menu deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(c->globalPos());
        return true;
    }
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        event->ignore();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
