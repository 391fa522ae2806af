/*
 * Holds the navigator's options and its highlight state: the line edit currently painted and the
 * palette it had before.
 */
#pragma once
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QStringList>

class QWidget;
class QLineEdit;

class QvEnterNavigatorPrivate {
public:
    bool listed(const QWidget *w) const;
    bool inForm(const QWidget *w) const;
    void focusChanged(QWidget *now);
    void unhighlight();

    QPointer<QWidget> form;
    QStringList classNames;
    QColor focusColor = QColor(255, 255, 0);
    bool enabled = true;
    bool arrowKeys = true;
    bool autoSkip = true;
    bool focusHighlight = true;
    /* A QPointer, so an edit deleted while painted reads null and is not touched. */
    QPointer<QLineEdit> highlighted;
    QPalette savedPalette;
};
