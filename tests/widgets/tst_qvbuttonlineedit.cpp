// The edit with an embedded button: the click through the button, the
// button's enabled state apart from the edit's, its icon and Alt+Down.
#include "QvButtonLineEdit.h"

#include "WidgetTesting.h"

#include <QSignalSpy>
#include <QToolButton>

class TestQvButtonLineEdit : public QObject {
    Q_OBJECT
private slots:
    void clickEmitsButtonClicked();
    void disabledButtonOnly();
    void iconAndReset();
    void altDown();
};

namespace {
// Takes the edit's first QToolButton child, or null if there is none. The tests take that child to
// be the embedded button.
QToolButton *buttonOf(QLineEdit *e)
{
    const auto buttons = e->findChildren<QToolButton *>();
    return buttons.isEmpty() ? nullptr : buttons.first();
}
} // namespace

void TestQvButtonLineEdit::clickEmitsButtonClicked()
{
    TestWindow w;
    auto *e = w.add(new QvButtonLineEdit);
    QVERIFY(w.show());
    QSignalSpy spy(e, &QvButtonLineEdit::buttonClicked);
    QToolButton *b = buttonOf(e);
    QVERIFY(b);
    QVERIFY(b->isVisible());
    // The button sits inside the edit at its right end.
    QVERIFY(b->geometry().right() <= e->width());
    QVERIFY(b->geometry().left() > e->width() / 2);
    // A real mouse click on the child button is turned into the edit's buttonClicked.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // Typing goes to the edit, not the button.
    WidgetTesting::focus(e);
    QTest::keyClicks(e, QStringLiteral("abc"));
    QCOMPARE(e->text(), QStringLiteral("abc"));
    // Keys typed into the edit do not emit buttonClicked.
    QCOMPARE(spy.count(), 1);
}

void TestQvButtonLineEdit::disabledButtonOnly()
{
    TestWindow w;
    auto *e = w.add(new QvButtonLineEdit);
    // Set before showing, so the button starts disabled.
    e->setButtonEnabled(false);
    QVERIFY(w.show());
    QSignalSpy spy(e, &QvButtonLineEdit::buttonClicked);
    QToolButton *b = buttonOf(e);
    QVERIFY(b && !b->isEnabled());
    // The disabled button swallows the click and nothing is emitted.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    // Disabling the button leaves the edit enabled and still taking keys.
    QVERIFY(e->isEnabled());
    WidgetTesting::focus(e);
    QTest::keyClicks(e, QStringLiteral("xy"));
    QCOMPARE(e->text(), QStringLiteral("xy"));
    e->setButtonEnabled(true);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // A hidden button takes no click.
    e->setButtonVisible(false);
    // Only visibility is checked. The same b is used before and after.
    QVERIFY(!b->isVisible());
}

void TestQvButtonLineEdit::iconAndReset()
{
    QvButtonLineEdit e;
    // The package's "..." picture is there by default.
    QVERIFY(!e.buttonIcon().isNull());
    // Keeps the default picture to compare against after the reset below.
    const QImage dots = e.buttonIcon().pixmap(16, 16).toImage();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    e.setButtonIcon(QIcon(red));
    QCOMPARE(e.buttonIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // An empty icon brings back the default "..." rather than leaving the button blank.
    e.setButtonIcon(QIcon());
    QCOMPARE(e.buttonIcon().pixmap(16, 16).toImage(), dots);
    e.setButtonToolTip(QStringLiteral("Escolher"));
    QCOMPARE(e.buttonToolTip(), QStringLiteral("Escolher"));
}

void TestQvButtonLineEdit::altDown()
{
    TestWindow w;
    auto *e = w.add(new QvButtonLineEdit);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QSignalSpy spy(e, &QvButtonLineEdit::buttonClicked);
    // Alt+Down from the edit acts as a click on the button.
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);
    e->setButtonEnabled(false);
    // With the button disabled, the shortcut emits nothing either.
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestQvButtonLineEdit)
#include "tst_qvbuttonlineedit.moc"
