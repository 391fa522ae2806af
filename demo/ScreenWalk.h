#pragma once
// Drives the modal windows the demo opens, one after the other: each new
// modal form is pictured to a PNG file and then answered.
#include "Forms.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace demo {

class ScreenWalk : public QObject {
    Q_OBJECT

public:
    explicit ScreenWalk(const QString &dir);

    /// Writes a picture of a form's window as <dir>/<name>.png.
    void Save(vcl::TForm *form, const QString &name);
    void Save(const QImage &image, const QString &name);

    /// Runs `open` (which shows modal forms); each modal form that appears
    /// meanwhile is taken by the next step: pictured as `name`, then handed
    /// to `answer`, which must end it. Returns false when a step's form did
    /// not appear or did not close, or when more forms came than steps.
    struct Step {
        QString name;
        std::function<void(vcl::TForm *)> answer;
        int waitMs = 0; ///< time the form stays open before its picture
    };
    bool Run(const std::function<void()> &open, const QList<Step> &steps);

    QStringList Written() const { return m_written; }
    QStringList Errors() const { return m_errors; }

private:
    void poll();
    QString m_dir;
    QStringList m_written;
    QStringList m_errors;
    QList<Step> m_steps;
    // Guarded: a freed form's address can come back for the next one.
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QElapsedTimer m_since;
    bool m_busy = false;
};

} // namespace demo
