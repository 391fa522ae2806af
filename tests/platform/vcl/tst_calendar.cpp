// The month grid: cells, keys, clicks, events and form descriptions.
#include "Calendar.h"
#include "DateTime.h"
#include "FormDescription.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "VclTesting.h"

#include <QTest>
#include <memory>

using namespace vcl;

namespace {

struct Fixture {
    std::unique_ptr<TForm> form;
    TCalendar *cal = nullptr;
    int changes = 0;
    int dblClicks = 0;
    Fixture()
    {
        form.reset(new TForm(Application()));
        form->SetBounds(100, 100, 340, 200);
        cal = new TCalendar(form.get());
        cal->SetParent(form.get());
        cal->SetBounds(0, 0, 320, 144);
        cal->SetUseCurrentDate(false);
        cal->OnChange = [this](classes::TComponent *) { ++changes; };
        cal->OnDblClick = [this](classes::TComponent *) { ++dblClicks; };
    }
    QPoint centreOf(int col, int row) const
    {
        const TRect r = cal->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

} // namespace

class TstCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    void cells_data();
    void cells();
    void monthAndYearSteps_data();
    void monthAndYearSteps();
    void keys_data();
    void keys();
    void clicks();
    void useCurrentDate();
    void formDescriptionRoundTrip();
};

void TstCalendar::cells_data()
{
    QTest::addColumn<int>("startOfWeek");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<QString>("header0");
    // 1 February 2024 is a Thursday.
    QTest::newRow("week from Sunday") << 0 << 4 << "dom";
    QTest::newRow("week from Monday") << 1 << 3 << "seg";
    QTest::newRow("week from Saturday") << 6 << 5 << "sáb";
}

void TstCalendar::cells()
{
    QFETCH(int, startOfWeek);
    QFETCH(int, firstCol);
    Fixture f;
    f.cal->SetStartOfWeek(startOfWeek);
    f.cal->SetDate(rtl::EncodeDate(2024, 2, 10));
    QTEST(f.cal->CellText(0, 0), "header0");
    QCOMPARE(f.cal->DayAt(firstCol, 1), 1);
    QCOMPARE(f.cal->DayAt(firstCol - 1, 1), 0); // the cell before the 1st is empty
    int col, row;
    f.cal->CellOfDay(29, col, row);
    QCOMPARE(f.cal->DayAt(col, row), 29);
    QCOMPARE(f.cal->CellText(col, row), QStringLiteral("29"));
    // No day past the month's end.
    const int lastIndex = firstCol + 28;
    QCOMPARE(f.cal->DayAt((lastIndex + 1) % 7, (lastIndex + 1) / 7 + 1), 0);
}

void TstCalendar::monthAndYearSteps_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QDate>("to");
    QTest::newRow("next month keeps the day") << QDate(2024, 1, 15) << "NextMonth" << QDate(2024, 2, 15);
    QTest::newRow("next month, day past its end") << QDate(2024, 1, 31) << "NextMonth" << QDate(2024, 2, 29);
    QTest::newRow("previous month over the year") << QDate(2024, 1, 10) << "PrevMonth" << QDate(2023, 12, 10);
    QTest::newRow("next year from 29 February") << QDate(2024, 2, 29) << "NextYear" << QDate(2025, 2, 28);
    QTest::newRow("previous year") << QDate(2024, 7, 4) << "PrevYear" << QDate(2023, 7, 4);
}

void TstCalendar::monthAndYearSteps()
{
    QFETCH(QDate, from);
    QFETCH(QString, step);
    QFETCH(QDate, to);
    Fixture f;
    f.cal->SetDate(rtl::EncodeDate(from.year(), from.month(), from.day()));
    f.changes = 0;
    if (step == QLatin1String("NextMonth"))
        f.cal->NextMonth();
    else if (step == QLatin1String("PrevMonth"))
        f.cal->PrevMonth();
    else if (step == QLatin1String("NextYear"))
        f.cal->NextYear();
    else
        f.cal->PrevYear();
    QCOMPARE(QDate(f.cal->Year(), f.cal->Month(), f.cal->Day()), to);
    QCOMPARE(f.changes, 1);
}

void TstCalendar::keys_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("to");
    const int none = Qt::NoModifier;
    QTest::newRow("right") << QDate(2024, 2, 10) << int(Qt::Key_Right) << none << QDate(2024, 2, 11);
    QTest::newRow("left into the month before") << QDate(2024, 3, 1) << int(Qt::Key_Left) << none << QDate(2024, 2, 29);
    QTest::newRow("down a week") << QDate(2024, 2, 27) << int(Qt::Key_Down) << none << QDate(2024, 3, 5);
    QTest::newRow("up a week") << QDate(2024, 2, 10) << int(Qt::Key_Up) << none << QDate(2024, 2, 3);
    QTest::newRow("page down a month") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << none << QDate(2024, 2, 29);
    QTest::newRow("ctrl page up a year") << QDate(2024, 2, 29) << int(Qt::Key_PageUp) << int(Qt::ControlModifier)
                                         << QDate(2023, 2, 28);
    QTest::newRow("home") << QDate(2024, 2, 10) << int(Qt::Key_Home) << none << QDate(2024, 2, 1);
    QTest::newRow("end") << QDate(2024, 2, 10) << int(Qt::Key_End) << none << QDate(2024, 2, 29);
}

void TstCalendar::keys()
{
    QFETCH(QDate, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, to);
    Fixture f;
    f.cal->SetDate(rtl::EncodeDate(from.year(), from.month(), from.day()));
    QVERIFY(testing::showActive(f.form.get()));
    f.cal->SetFocus();
    QVERIFY(f.cal->Focused());
    QTest::keyClick(f.cal->Handle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QDate(f.cal->Year(), f.cal->Month(), f.cal->Day()), to);
    QVERIFY(f.cal->Focused()); // the arrows stay in the grid
    // Read-only: keys leave the date alone.
    f.cal->SetReadOnly(true);
    QTest::keyClick(f.cal->Handle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QDate(f.cal->Year(), f.cal->Month(), f.cal->Day()), to);
}

void TstCalendar::clicks()
{
    Fixture f;
    f.cal->SetStartOfWeek(0);
    f.cal->SetDate(rtl::EncodeDate(2024, 2, 10));
    QVERIFY(testing::showActive(f.form.get()));
    int col, row;
    f.cal->CellOfDay(20, col, row);
    f.changes = 0;
    QTest::mouseClick(f.cal->Handle(), Qt::LeftButton, {}, f.centreOf(col, row));
    QCOMPARE(f.cal->Day(), 20);
    QCOMPARE(f.changes, 1);
    QVERIFY(f.cal->Focused());
    // An empty cell and the header change nothing.
    QTest::mouseClick(f.cal->Handle(), Qt::LeftButton, {}, f.centreOf(0, 1));
    QTest::mouseClick(f.cal->Handle(), Qt::LeftButton, {}, f.centreOf(3, 0));
    QCOMPARE(f.cal->Day(), 20);
    // A double click selects the day and fires OnDblClick.
    f.cal->CellOfDay(7, col, row);
    QTest::mouseDClick(f.cal->Handle(), Qt::LeftButton, {}, f.centreOf(col, row));
    QCOMPARE(f.cal->Day(), 7);
    QCOMPARE(f.dblClicks, 1);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("calendar_grid"));
}

void TstCalendar::useCurrentDate()
{
    TCalendar cal(nullptr);
    QVERIFY(cal.UseCurrentDate());
    QCOMPARE(cal.Date(), rtl::Date());
    cal.SetUseCurrentDate(false);
    cal.SetDate(rtl::EncodeDate(2000, 1, 1));
    cal.UpdateCalendar();
    QCOMPARE(cal.Date(), rtl::EncodeDate(2000, 1, 1));
    cal.SetUseCurrentDate(true);
    QCOMPARE(cal.Date(), rtl::Date());
}

void TstCalendar::formDescriptionRoundTrip()
{
    Fixture f;
    f.cal->SetName(QStringLiteral("Cal"));
    f.cal->SetStartOfWeek(0);
    f.cal->SetDate(rtl::EncodeDate(1999, 12, 31));
    const QByteArray written = classes::WriteComponent(f.form.get());
    QVERIFY2(written.contains("StartOfWeek = 0"), written.constData());
    QVERIFY(written.contains("UseCurrentDate = False"));
    std::unique_ptr<classes::TComponent> again(classes::CreateComponentFromText(written, Application()));
    auto *c = classes::FindChild<TCalendar>(again.get(), QStringLiteral("Cal"));
    QCOMPARE(c->Date(), rtl::EncodeDate(1999, 12, 31));
    QCOMPARE(c->StartOfWeek(), 0);
    QVERIFY(!c->UseCurrentDate());
    QCOMPARE(classes::WriteComponent(again.get()), written);
}

QTEST_MAIN(TstCalendar)
#include "tst_calendar.moc"
