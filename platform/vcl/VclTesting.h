#pragma once
// Helpers for tests that drive forms (include from tests only: they need
// Qt Test). A modal form is driven from a timer that acts on the modal
// window once it is active; the test asserts after ShowModal returns:
//
//   const int result = vcl::testing::runModal(form, [&](QWidget *w) {
//       vcl::testing::key(w, Qt::Key_Return);   // record and act only
//   });
//   QCOMPARE(result, vcl::mrOk);
#include "Forms.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vcl::testing {

/// Shows `form` modally and runs `act` on the modal widget once the form is
/// active. `act` only records and acts; if the form is still open after it
/// (or if it never became modal), the form is closed with result -1 so a
/// test cannot hang. Returns what ShowModal returned.
inline int runModal(vcl::TForm *form, const std::function<void(QWidget *)> &act)
{
    QPointer<QWidget> handle = form->Handle();
    QTimer::singleShot(0, form->Handle(), [handle, form, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w == handle.data()) {
            (void)QTest::qWaitForWindowActive(w, 2000);
            act(w);
        }
        if (handle && form->Modal() && form->ModalResult() == vcl::mrNone)
            QTimer::singleShot(50, handle.data(), [handle, form] {
                if (handle && form->Modal()) {
                    form->OnCloseQuery = nullptr;
                    form->OnClose = nullptr;
                    form->SetModalResult(-1);
                }
            });
    });
    return form->ShowModal();
}

/// Presses a key on the focused widget (or the modal window when nothing
/// has the focus).
inline void key(QWidget *window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = window;
    QTest::keyClick(target, k, mods);
}

/// Shows a non-modal form and waits until it is the active window.
inline bool showActive(vcl::TForm *form)
{
    // Let the activation changes of windows closed before settle first.
    QTest::qWait(20);
    form->Show();
    // The offscreen platform keeps a hidden window as its focus window, and
    // showing it again reports no change of activation.
    if (QGuiApplication::focusWindow() == form->Handle()->windowHandle() && !form->Handle()->isActiveWindow()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(form->Handle());
        QT_WARNING_POP
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        form->Handle()->activateWindow();
        if (!QTest::qWaitForWindowActive(form->Handle(), 3000))
            return false;
        QTest::qWait(10);
        if (form->Handle()->isActiveWindow())
            return true;
    }
    return false;
}

/// Writes a picture when QV_SCREENSHOT_DIR is set; returns the path or empty.
inline QString screenshot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

} // namespace vcl::testing
