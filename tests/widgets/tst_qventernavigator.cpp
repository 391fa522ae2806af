// The Enter navigator: Enter and the arrows between fields, widgets it
// leaves alone, table views, auto-skip and the focus colour.
#include "QvDateEdit.h"
#include "QvDocumentEdit.h"
#include "QvEnterNavigator.h"

#include "WidgetTesting.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

class TestQvEnterNavigator : public QObject {
    Q_OBJECT
private slots:
    void enterAndArrows();
    void leavesOthersAlone();
    void derivedClassNotListed();
    void tableView();
    void autoSkip();
    void disabledKeepsColour();
    void focusColourRestored();
    void otherFormUntouched();
};

void TestQvEnterNavigator::enterAndArrows()
{
    TestWindow w;
    auto *a = w.addEdit();
    auto *doc = w.add(new QvDocumentEdit);
    auto *date = w.add(new QvDateEdit);
    auto *spin = w.add(new QSpinBox);
    // The navigator is constructed on the window and is not deleted in this slot.
    new QvEnterNavigator(w.window.get());
    QVERIFY(w.show());
    WidgetTesting::focus(a);
    QTest::keyClicks(a, QStringLiteral("x"));
    // Return moves focus to the next field and leaves the typed text in place.
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(doc->hasFocus());
    QCOMPARE(a->text(), QStringLiteral("x"));
    QTest::keyClick(doc, Qt::Key_Enter); // the keypad's Enter too
    QVERIFY(date->hasFocus());
    QTest::keyClicks(date, QStringLiteral("01022024"));
    // Down moves focus on and the typed date is kept as 1 February 2024.
    QTest::keyClick(date, Qt::Key_Down);
    QVERIFY(spin->hasFocus());
    QCOMPARE(date->date(), QDate(2024, 2, 1));
    // The arrows move between fields even in a spin box.
    QTest::keyClick(spin, Qt::Key_Up);
    QVERIFY(date->hasFocus());
    // The spin box's value stays 0: Up changed the field instead of stepping the value.
    QCOMPARE(spin->value(), 0);
    QTest::keyClick(date, Qt::Key_Up);
    QVERIFY(doc->hasFocus());
    // Backspace stays an edit key.
    QTest::keyClick(doc, Qt::Key_Up);
    QVERIFY(a->hasFocus());
    // End puts the caret after the "x", so Backspace deletes it and focus stays.
    QTest::keyClick(a, Qt::Key_End);
    QTest::keyClick(a, Qt::Key_Backspace);
    QVERIFY(a->text().isEmpty());
    QVERIFY(a->hasFocus());
}

void TestQvEnterNavigator::leavesOthersAlone()
{
    TestWindow w;
    auto *memo = w.add(new QPlainTextEdit);
    auto *button = w.add(new QPushButton(QStringLiteral("OK")));
    auto *a = w.addEdit();
    auto *nav = new QvEnterNavigator(w.window.get());
    QVERIFY(w.show());
    WidgetTesting::focus(memo);
    QTest::keyClicks(memo, QStringLiteral("a"));
    // The plain text edit keeps Return as a newline and keeps focus.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    QVERIFY(memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb"));
    // A push button keeps its Enter (a dialog's default button takes it).
    WidgetTesting::focus(button);
    QTest::keyClick(button, Qt::Key_Return);
    QVERIFY(button->hasFocus());
    // Switched off, Enter is Enter again.
    nav->setEnabled(false);
    WidgetTesting::focus(a);
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(a->hasFocus());
    // A list of one class name handles exactly that class.
    nav->setEnabled(true);
    // The lowercase name still matches QPlainTextEdit, so matching ignores case. The line edit, no
    // longer listed, keeps its Return.
    nav->setClassNames({QStringLiteral("qplaintextedit")});
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(a->hasFocus());
    WidgetTesting::focus(memo);
    QTest::keyClick(memo, Qt::Key_Return);
    // The memo now passes focus to the next widget in order, the button.
    QVERIFY(button->hasFocus());
}

namespace {
// Its own Q_OBJECT gives it a class name other than QLineEdit. The slot below shows that a
// subclass of a listed class is not handled.
class MyEdit : public QLineEdit {
    Q_OBJECT
};
} // namespace

void TestQvEnterNavigator::derivedClassNotListed()
{
    TestWindow w;
    auto *mine = w.add(new MyEdit);
    w.addEdit();
    new QvEnterNavigator(w.window.get());
    QVERIFY(w.show());
    WidgetTesting::focus(mine);
    QTest::keyClick(mine, Qt::Key_Return);
    QVERIFY(mine->hasFocus());
}

void TestQvEnterNavigator::tableView()
{
    TestWindow w;
    auto *table = w.add(new QTableWidget(3, 3));
    w.addEdit();
    new QvEnterNavigator(w.window.get());
    QVERIFY(w.show());
    WidgetTesting::focus(table);
    table->setCurrentCell(0, 0);
    // Return moves the current cell one column right, and focus stays in the table.
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(table->currentColumn(), 1);
    QVERIFY(table->hasFocus());
    // Down moves the current row instead of leaving the table.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
    QVERIFY(table->hasFocus());
}

void TestQvEnterNavigator::autoSkip()
{
    TestWindow w;
    auto *a = w.addEdit();
    auto *b = w.addEdit();
    // With a limit of 3, the third character is the last free place that triggers the skip.
    a->setMaxLength(3);
    auto *nav = new QvEnterNavigator(w.window.get());
    QVERIFY(w.show());
    WidgetTesting::focus(a);
    // At the last free place the key goes on to the next field, untyped.
    QTest::keyClicks(a, QStringLiteral("ab"));
    QVERIFY(a->hasFocus());
    QTest::keyClicks(a, QStringLiteral("c"));
    QVERIFY(b->hasFocus());
    QCOMPARE(a->text(), QStringLiteral("ab"));
    QVERIFY(b->text().isEmpty());
    // Moving the caret is no typing.
    WidgetTesting::focus(a);
    a->setCursorPosition(2);
    // Shift alone and Left move the caret or change nothing, so they cause no skip.
    QTest::keyClick(a, Qt::Key_Shift);
    QTest::keyClick(a, Qt::Key_Left);
    QVERIFY(a->hasFocus());
    // With auto-skip off, the third character is typed into the field.
    nav->setAutoSkip(false);
    a->setCursorPosition(2);
    QTest::keyClicks(a, QStringLiteral("c"));
    QCOMPARE(a->text(), QStringLiteral("abc"));
}

void TestQvEnterNavigator::disabledKeepsColour()
{
    TestWindow w;
    auto *a = w.addEdit();
    w.addEdit();
    auto *nav = new QvEnterNavigator(w.window.get());
    nav->setEnabled(false);
    QVERIFY(w.show());
    WidgetTesting::focus(a);
    // The default focus colour is yellow, and it is applied even with navigation switched off.
    QCOMPARE(a->palette().color(QPalette::Base), QColor(255, 255, 0));
}

void TestQvEnterNavigator::focusColourRestored()
{
    TestWindow w;
    auto *a = w.addEdit();
    auto *b = w.addEdit();
    QPalette pink = a->palette();
    pink.setColor(QPalette::Base, QColor(255, 200, 200));
    // A palette of its own on a, so the restore can be told apart from the default.
    a->setPalette(pink);
    auto *nav = new QvEnterNavigator(w.window.get());
    nav->setFocusColor(Qt::cyan);
    QVERIFY(w.show());
    WidgetTesting::focus(a);
    QCOMPARE(a->palette().color(QPalette::Base), QColor(Qt::cyan));
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(b->hasFocus());
    QCOMPARE(b->palette().color(QPalette::Base), QColor(Qt::cyan));
    // The colour it had before comes back.
    QCOMPARE(a->palette().color(QPalette::Base), QColor(255, 200, 200));
    nav->setFocusHighlight(false);
    // Switching highlight off clears the colour from the field that has focus now.
    QVERIFY(b->palette().color(QPalette::Base) != QColor(Qt::cyan));
    // Gone with the form: nothing stays coloured.
    nav->setFocusHighlight(true);
    QCOMPARE(b->palette().color(QPalette::Base), QColor(Qt::cyan));
    delete nav;
    // Deleting the navigator restores the colour of the field still holding focus.
    QVERIFY(b->palette().color(QPalette::Base) != QColor(Qt::cyan));
}

void TestQvEnterNavigator::otherFormUntouched()
{
    TestWindow one, two;
    one.addEdit();
    auto *a = two.addEdit();
    two.addEdit();
    // Only window one gets a navigator; only window two is shown and typed into.
    new QvEnterNavigator(one.window.get());
    QVERIFY(two.show());
    WidgetTesting::focus(a);
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(a->hasFocus());
    // No yellow from the default focus colour reaches window two.
    QVERIFY(a->palette().color(QPalette::Base) != QColor(255, 255, 0));
}

QTEST_MAIN(TestQvEnterNavigator)
#include "tst_qventernavigator.moc"
