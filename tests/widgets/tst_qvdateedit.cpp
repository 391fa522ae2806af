// The date edit: typing through the mask, loose entries completed on
// leaving, the century rule, refusal without assumeDefault, the range, the
// display outside editing and the calendar pop-up.
#include "QvDateEdit.h"

#include "WidgetTesting.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

class TestQvDateEdit : public QObject {
    Q_OBJECT
private slots:
    void typeAndLeave_data();
    void typeAndLeave();
    void valueFollowsTyping();
    void overCentury();
    void refusedWithoutAssumeDefault();
    void emptyNotAllowed();
    void range();
    void clickSelectsAll();
    void calendarPopup();
    void setDateInCode();
};

namespace {
QDate today() { return QDate::currentDate(); }
// Zero-pads to two digits, so 3 gives "03". Used to build the month in the expected text.
QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }
} // namespace

void TestQvDateEdit::typeAndLeave_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    const int y = today().year();
    // The first two digits of the current year, so "20" for 2025. A typed "12" is then expected as
    // 2012.
    const QString century = QString::number(y).left(2);
    QTest::newRow("full") << "25122024" << QDate(2024, 12, 25) << "25/12/2024";
    QTest::newRow("separators typed") << "25/12/2024" << QDate(2024, 12, 25) << "25/12/2024";
    QTest::newRow("two-digit year") << "050112" << QDate((century + "12").toInt(), 1, 5)
                                    << "05/01/" + century + "12";
    // Only a day: month and year of today, the day limited to the month.
    const QDate d5(y, today().month(), 5);
    QTest::newRow("day only") << "05" << d5 << d5.toString(QStringLiteral("dd/MM/yyyy"));
    // The day is limited to the month's last day: 31 in April gives 30.
    QTest::newRow("31 in a 30-day month") << "31042023" << QDate(2023, 4, 30) << "30/04/2023";
    QTest::newRow("30 february") << "30022024" << QDate(2024, 2, 29) << "29/02/2024";
    // 1900 is divisible by 100 but not by 400, so it is not a leap year and 29 becomes 28.
    QTest::newRow("29 february 1900") << "29021900" << QDate(1900, 2, 28) << "28/02/1900";
    // 2000 is divisible by 400, so 29 February stands.
    QTest::newRow("29 february 2000") << "29022000" << QDate(2000, 2, 29) << "29/02/2000";
    // The month is limited too: 13 gives 12.
    QTest::newRow("month 13") << "01132023" << QDate(2023, 12, 1) << "01/12/2023";
    // All zeros leave no date and an empty text rather than being completed.
    QTest::newRow("zeros are no date") << "00000000" << QDate() << "";
    QTest::newRow("nothing") << "" << QDate() << "";
    // The mask refuses both letters, leaving only "12" as a day. The day-only rule then fills in
    // today's month and year.
    QTest::newRow("letters refused") << "ab12" << QDate(y, today().month(), 12)
                                     << "12/" + two(today().month()) + "/" + QString::number(y);
}

void TestQvDateEdit::typeAndLeave()
{
    QFETCH(QString, keys);
    TestWindow w;
    auto *before = w.addEdit();
    auto *e = w.add(new QvDateEdit);
    auto *after = w.addEdit();
    QVERIFY(w.show());
    WidgetTesting::focus(before);
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(e->hasFocus());
    // Entering with Tab shows the mask, everything selected.
    QCOMPARE(e->text(), QStringLiteral("__/__/____"));
    // Typing fills the mask from the left and replaces the selection.
    QTest::keyClicks(e, keys);
    // Tab moves focus away, and the entry is completed or refused on leaving.
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTEST(e->date(), "date");
    QTEST(e->text(), "shown");
}

void TestQvDateEdit::valueFollowsTyping()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QSignalSpy spy(e, &QvDateEdit::dateChanged);
    // Without a year there is no date yet; a short year is completed from
    // today's as soon as it is typed.
    QTest::keyClicks(e, QStringLiteral("0102"));
    // Day and month alone give no valid date, and no dateChanged is emitted.
    QVERIFY(!e->date().isValid());
    QCOMPARE(spy.count(), 0);
    QTest::keyClicks(e, QStringLiteral("2025"));
    QCOMPARE(e->text(), QStringLiteral("01/02/2025"));
    QCOMPARE(e->date(), QDate(2025, 2, 1));
    // The last emission carries the new date.
    QCOMPARE(spy.last().at(0).toDate(), QDate(2025, 2, 1));
    // Each Backspace clears one year digit back to its underscore, and the date becomes invalid
    // again.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("01/02/____"));
    QVERIFY(!e->date().isValid());
    // Undo brings the digits back, and the date with them.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    // The four undos restore the digits, and with them the date.
    QCOMPARE(e->date(), QDate(2025, 2, 1));
}

void TestQvDateEdit::overCentury()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    auto *after = w.addEdit();
    // Sets the two-digit year cutoff. With 50, 75 falls in the previous century and 30 in the
    // current one.
    e->setOverCentury(50);
    QVERIFY(w.show());
    // The current century's first year, so 2000 for 2025. The expected dates are built from it.
    const int base = today().year() / 100 * 100;
    struct Case {
        const char *keys;
        QDate date;
    } cases[] = {{"010175", QDate(base - 100 + 75, 1, 1)}, {"010130", QDate(base + 30, 1, 1)},
                 {"01011975", QDate(1975, 1, 1)}};
    for (const Case &c : cases) {
        WidgetTesting::focus(e);
        // Refocusing and selecting all makes each case overwrite the last one's text.
        e->selectAll();
        QTest::keyClicks(e, QLatin1String(c.keys));
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(e->date(), c.date);
    }
}

void TestQvDateEdit::refusedWithoutAssumeDefault()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    auto *after = w.addEdit();
    // Without assumeDefault, incomplete or impossible entries are refused instead of completed.
    e->setAssumeDefault(false);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QSignalSpy errors(e, &QvDateEdit::dateError);
    // 31/02 with no year is neither complete nor a real day.
    QTest::keyClicks(e, QStringLiteral("3102"));
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(errors.count(), 1);
    // The focus comes back, the entry as typed and selected.
    QTRY_VERIFY(e->hasFocus());
    QVERIFY(!after->hasFocus());
    // The refused entry is kept as typed, underscores included, and left fully selected.
    QCOMPARE(e->text(), QStringLiteral("31/02/____"));
    QCOMPARE(e->selectedText(), e->text());
    // A valid date leaves.
    QTest::keyClicks(e, QStringLiteral("01022024"));
    // Typing over the selection replaces it. A full valid date lets Tab leave without a new error.
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(e->date(), QDate(2024, 2, 1));
    QCOMPARE(errors.count(), 1);
}

void TestQvDateEdit::emptyNotAllowed()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    auto *after = w.addEdit();
    // With empty disallowed, leaving an empty field is completed or refused, depending on
    // assumeDefault.
    e->setEmptyAllowed(false);
    QVERIFY(w.show());
    // Completed from today with assumeDefault...
    WidgetTesting::focus(e);
    // Tab with nothing typed fills in today.
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(e->date(), today());
    // ... refused without it.
    e->clear();
    e->setAssumeDefault(false);
    WidgetTesting::focus(e);
    QSignalSpy errors(e, &QvDateEdit::dateError);
    // Now, with nothing typed, leaving raises one dateError and the focus returns.
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(errors.count(), 1);
    QTRY_VERIFY(e->hasFocus());
}

void TestQvDateEdit::range()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    auto *after = w.addEdit();
    e->setMinimumDate(QDate(2020, 1, 1));
    e->setMaximumDate(QDate(2030, 12, 31));
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // 1990 is below the minimum. With assumeDefault it is limited to 2020-01-01 rather than
    // refused.
    QTest::keyClicks(e, QStringLiteral("01011990"));
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(e->date(), QDate(2020, 1, 1)); // limited, assumeDefault
    e->setDate(QDate(2040, 1, 1));           // out of range: ignored
    QCOMPARE(e->date(), QDate(2020, 1, 1));
    // Without assumeDefault, 2031, above the maximum, is refused instead of limited.
    e->setAssumeDefault(false);
    WidgetTesting::focus(e);
    QTest::keyClicks(e, QStringLiteral("01012031"));
    QSignalSpy errors(e, &QvDateEdit::dateError);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(errors.count(), 1);
    QTRY_VERIFY(e->hasFocus());
}

void TestQvDateEdit::clickSelectsAll()
{
    TestWindow w;
    auto *before = w.addEdit();
    auto *e = w.add(new QvDateEdit);
    e->setDate(QDate(2024, 3, 15));
    QVERIFY(w.show());
    QCOMPARE(e->text(), QStringLiteral("15/03/2024"));
    WidgetTesting::focus(before);
    // The first click from another widget selects the whole date.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(10, e->height() / 2));
    QVERIFY(e->hasFocus());
    QCOMPARE(e->selectedText(), QStringLiteral("15/03/2024"));
    // The second click places the caret.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(10, e->height() / 2));
    // A second click, already focused, only places the caret and clears the selection.
    QVERIFY(e->selectedText().isEmpty());
}

void TestQvDateEdit::calendarPopup()
{
    TestWindow w;
    auto *e = w.add(new QvDateEdit);
    e->setDate(QDate(2024, 3, 15));
    QVERIFY(w.show());
    auto *button = e->findChild<QToolButton *>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget *grid = nullptr;
    // The popup appears after the event loop runs, so QTRY polls. The grid is found by object name
    // inside the active popup.
    QTRY_VERIFY((grid = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->findChild<QWidget *>(
                                                                QStringLiteral("qv_calendar"))
                                                          : nullptr));
    QTRY_VERIFY(grid->hasFocus());
    auto *title = QApplication::activePopupWidget()->findChild<QLabel *>(QStringLiteral("qv_calendar_title"));
    QVERIFY(title);
    // The title shows the day, the Portuguese month name and the year.
    QCOMPARE(title->text(), QStringLiteral("15 de Março de 2024"));
    // The month buttons step the grid and leave the keys to it.
    auto *next = QApplication::activePopupWidget()->findChild<QToolButton *>(QStringLiteral("qv_calendar_next"));
    auto *previous = QApplication::activePopupWidget()->findChild<QToolButton *>(QStringLiteral("qv_calendar_previous"));
    // Stepping a month keeps the day: 15 March becomes 15 April, then back again.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(title->text(), QStringLiteral("15 de Abril de 2024"));
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(title->text(), QStringLiteral("15 de Março de 2024"));
    QVERIFY(grid->hasFocus());
    // One day on, then one week on, then Enter takes the date.
    QTest::keyClick(grid, Qt::Key_Right);
    // From 15 March, Right gives 16 and Down a week later gives 23. Return takes it and closes the
    // popup.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(e->date(), QDate(2024, 3, 23));
    QCOMPARE(e->text(), QStringLiteral("23/03/2024"));
    // Escape leaves the date alone.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    grid = QApplication::activePopupWidget()->findChild<QWidget *>(QStringLiteral("qv_calendar"));
    QTest::keyClick(grid, Qt::Key_Right);
    // Right moves the grid to 24, but Escape closes without taking it, so the date stays 23.
    QTest::keyClick(grid, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(e->date(), QDate(2024, 3, 23));
    // The edit may go while its calendar is open.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    // QPointer turns null when the popup is destroyed, so the check after delete shows that the
    // popup goes with the edit.
    QPointer<QWidget> popup = QApplication::activePopupWidget();
    delete e;
    QVERIFY(!popup);
}

void TestQvDateEdit::setDateInCode()
{
    QvDateEdit e;
    QSignalSpy spy(&e, &QvDateEdit::dateChanged);
    // Setting the date in code emits dateChanged once, unlike the user-only clicked of the check
    // box.
    e.setDate(QDate(1999, 12, 31));
    QCOMPARE(e.text(), QStringLiteral("31/12/1999"));
    QCOMPARE(spy.count(), 1);
    // Without century the year is shown in two digits.
    e.setCentury(false);
    QCOMPARE(e.text(), QStringLiteral("31/12/99"));
    // Clearing empties the text, leaves no valid date and emits dateChanged again, making the
    // count 2.
    e.clear();
    QCOMPARE(e.text(), QString());
    QVERIFY(!e.date().isValid());
    QCOMPARE(spy.count(), 2);
    // QDateEdit's range unless set; a null date sets it back.
    QCOMPARE(e.minimumDate(), QDate(1752, 9, 14));
    QCOMPARE(e.maximumDate(), QDate(9999, 12, 31));
    e.setDate(QDate(2000, 6, 1));
    e.setMinimumDate(QDate(2001, 1, 1));
    QCOMPARE(e.date(), QDate(2001, 1, 1)); // moved into the range
    e.setMaximumDate(QDate(2000, 1, 1));    // below the minimum: both
    QCOMPARE(e.minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(e.date(), QDate(2000, 1, 1));
    // A null limit puts back the default range on that side.
    e.setMinimumDate(QDate());
    e.setMaximumDate(QDate());
    QCOMPARE(e.minimumDate(), QDate(1752, 9, 14));
    QCOMPARE(e.maximumDate(), QDate(9999, 12, 31));
}

QTEST_MAIN(TestQvDateEdit)
#include "tst_qvdateedit.moc"
