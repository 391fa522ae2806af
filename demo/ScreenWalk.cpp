/*
 * A 30 ms timer polls for the active modal widget while the `open` callback passed to Run is
 * blocked inside its own modal loops. Each modal form not seen before takes the next step: it is
 * saved as a PNG and then answered from a zero-delay timer. Errors add up across runs, and Run
 * compares counts so that each call reports only the errors it caused.
 */
#include "ScreenWalk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>

namespace demo {

ScreenWalk::ScreenWalk(const QString &dir) : m_dir(dir)
{
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, &ScreenWalk::poll);
}

void ScreenWalk::Save(const QImage &image, const QString &name)
{
    const QString path = QDir(m_dir).filePath(name + QStringLiteral(".png"));
    // A null image is reported as a write failure, and no save is attempted.
    if (image.isNull() || !image.save(path))
        m_errors << QStringLiteral("cannot write %1").arg(path);
    else
        m_written << path;
}

void ScreenWalk::Save(vcl::TForm *form, const QString &name)
{
    QApplication::processEvents();
    Save(form->GrabWindow(), name);
}

void ScreenWalk::poll()
{
    if (m_busy)
        return;
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        return;
    // Guards of freed forms are null; pruning them keeps the list to forms that still exist.
    m_seen.removeAll(QPointer<QWidget>());
    if (m_seen.contains(QPointer<QWidget>(w))) {
        // An answered form that stays open too long is closed, so the walk cannot hang.
        if (w == m_last && m_since.elapsed() > 10000) {
            if (auto *stuck = qobject_cast<vcl::TForm *>(vcl::TControl::FromWidget(w))) {
                m_errors << QStringLiteral("window \"%1\" did not close").arg(stuck->Caption());
                stuck->SetModalResult(vcl::mrCancel);
            }
            m_since.restart();
        }
        return;
    }
    auto *form = qobject_cast<vcl::TForm *>(vcl::TControl::FromWidget(w));
    if (!form || !form->Modal())
        return;
    m_seen << QPointer<QWidget>(w);
    if (m_steps.isEmpty()) {
        m_errors << QStringLiteral("unexpected window \"%1\"").arg(form->Caption());
        form->SetModalResult(vcl::mrCancel);
        return;
    }
    const Step step = m_steps.takeFirst();
    // m_busy stops the nested wait loop, and the processEvents in Save, from re-entering poll for
    // the same form.
    m_busy = true;
    if (step.waitMs > 0) {
        QEventLoop pause;
        QTimer::singleShot(step.waitMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    Save(form, step.name);
    m_last = w;
    m_since.restart();
    m_busy = false;
    // Answered after this poll returns: an answer may open further modal
    // forms, and a timer does not fire again while its own handler runs.
    QPointer<vcl::TForm> alive(form);
    QTimer::singleShot(0, this, [alive, answer = step.answer] {
        if (alive)
            answer(alive.data());
    });
}

bool ScreenWalk::Run(const std::function<void()> &open, const QList<Step> &steps)
{
    const int errorsBefore = int(m_errors.size());
    m_steps = steps;
    m_seen.clear();
    m_timer.start();
    open();
    m_timer.stop();
    for (const Step &s : m_steps)
        m_errors << QStringLiteral("window %1 never appeared").arg(s.name);
    m_steps.clear();
    // Only errors added during this run count, so errors left by earlier runs do not make it fail.
    return m_errors.size() == errorsBefore;
}

} // namespace demo
