#pragma once
// A shown, active window holding widgets one under another, for tests that
// type and click as the user does.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace WidgetTesting {
inline void focus(QWidget *w, Qt::FocusReason reason = Qt::TabFocusReason);
}

struct TestWindow {
    std::unique_ptr<QWidget> window{new QWidget};
    QVBoxLayout *layout = new QVBoxLayout(window.get());

    template <typename W> W *add(W *w)
    {
        layout->addWidget(w);
        return w;
    }
    QLineEdit *addEdit() { return add(new QLineEdit); }
    bool show()
    {
        window->resize(360, 60 * layout->count() + 20);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
};

namespace WidgetTesting {
/// Gives `w` the focus as the keyboard would.
inline void focus(QWidget *w, Qt::FocusReason reason)
{
    w->setFocus(reason);
    QTRY_VERIFY(w->hasFocus());
}
} // namespace WidgetTesting
