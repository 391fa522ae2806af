#pragma once
// Typing into a QLineEdit through the edit-mask engine: the line edit shows
// the engine's EditText, keys, paste, cut, undo and the context menu go
// through the engine. Used by the masked widgets of this folder.
#include "EditMask.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QKeyEvent;
class QMenu;

class QvMaskedInput : public QObject {
    Q_OBJECT
public:
    explicit QvMaskedInput(QLineEdit *edit);

    /// Sets the mask (empty: the line edit is left alone) keeping Text.
    void setMask(const QString &mask);
    QString mask() const { return m_engine.Mask(); }
    bool isMasked() const { return m_active && m_engine.IsMasked(); }
    /// Turns the engine's control of the line edit on or off (the date edit
    /// hands the text back while it does not have the focus).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    vcl::TEditMaskEngine &engine() { return m_engine; }
    const vcl::TEditMaskEngine &engine() const { return m_engine; }
    /// Shows the engine's text and selection in the line edit.
    void show();
    /// Sets the text through the mask, clearing undo.
    void setText(const QString &text);
    /// Types `text` into the emptied mask (characters refused are skipped,
    /// punctuation falls on the literals), clearing undo.
    void retype(const QString &text);
    void clearUndo();

    /// Undo and redo of the masked text (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y).
    bool undo();
    bool redo();

    /// The standard line-edit context menu acting on the engine.
    QMenu *createContextMenu(QWidget *parent);

signals:
    /// After the user changed the text (typing, paste, cut, undo).
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct State {
        QString editText;
        int selStart;
        int selLength;
    };
    State state() const;
    void restore(const State &s);
    void takeSelection();
    bool keyPress(QKeyEvent *event);
    void change(const std::function<bool()> &op);

    QLineEdit *m_edit;
    vcl::TEditMaskEngine m_engine;
    QList<State> m_undo;
    QList<State> m_redo;
    bool m_active = true;
};
