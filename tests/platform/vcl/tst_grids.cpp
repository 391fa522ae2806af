// The string grid (current cell, keys, mouse, fixed rows, cells), the status
// bar panels and the look-and-feel panels, read from form descriptions.
#include "ClassRegistry.h"
#include "FormDescription.h"
#include "Forms.h"
#include "Grids.h"
#include "VclTesting.h"
#include "cxControls.h"
#include "dxStatusBar.h"

#include <QFontMetrics>
#include <QtTest>
#include <memory>

using namespace vcl;

// Lets QList<int> be a QTest data column, so keys_data can hand each row's key sequence to keys
// through QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

/// A shown form with a 2-column grid of `rows` rows (one fixed) whose cells hold "c,r".
struct GridForm {
    // Only the form is held by a smart pointer here; the grid below is created with the form as
    // its owner and parent.
    std::unique_ptr<TForm> form = std::make_unique<TForm>();
    TStringGrid *grid = new TStringGrid(form.get());
    // Every (column, row) pair the grid passes to OnSelectCell, in call order, including requests
    // that were refused.
    QList<QPair<int, int>> asked;
    // Row that OnSelectCell refuses; -1 matches no row, so by default every move is allowed.
    int veto = -1;

    explicit GridForm(int rows)
    {
        form->SetClientSize(300, 200);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 300, 200);
        grid->SetColCount(2);
        // FixedRows keeps the grid's own default, which these tests expect to be one heading row,
        // so row 1 is the first row that can be current.
        grid->SetFixedCols(0);
        grid->SetRowCount(rows);
        // With whole-row selection, Right does not change Col, and the column reported to
        // OnSelectCell stays 0.
        grid->SetOptions(grid->Options() | TStringGrid::goRowSelect);
        // Each cell holds its own coordinates, column first: cell (1, 2) reads "1,2", which
        // cells() and onlyTheFixedRowLeft compare against.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 2; ++c)
                grid->SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
        // The request is recorded before the veto check, so a refused row still appears in asked.
        grid->OnSelectCell = [this](classes::TComponent *, int c, int r, bool &can) {
            asked << qMakePair(c, r);
            if (r == veto)
                can = false;
        };
    }
};

} // namespace

class TstGrids : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the keys pressed from the starting row 1 and the row expected after them.
    // With 30 rows the last is 29; with six visible rows, Page Down from 1 lands on 7.
    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 3;
        QTest::newRow("up at the first row stays") << QList<int>{Qt::Key_Up} << 1;
        QTest::newRow("end") << QList<int>{Qt::Key_End} << 29;
        QTest::newRow("end then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 7;
        QTest::newRow("end then page down stays") << QList<int>{Qt::Key_End, Qt::Key_PageDown} << 29;
        QTest::newRow("right does not move a row selection") << QList<int>{Qt::Key_Right} << 1;
    }
    void keys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        GridForm f(30);
        // Page Down steps by this count, which the "page down" row relies on.
        QCOMPARE(f.grid->VisibleRowCount(), 6); // (196 - 25 + 1) / 25
        // Keys reach the grid only once the form is shown and active, so a failed show stops the
        // test here.
        QVERIFY(testing::showActive(f.form.get()));
        f.grid->SetFocus();
        for (int k : keys)
            QTest::keyClick(f.grid->Handle(), Qt::Key(k));
        QCOMPARE(f.grid->Row(), row);
        // After every key sequence the grid must have scrolled TopRow so that the current row is
        // one of the visible rows.
        QVERIFY(f.grid->Row() >= f.grid->TopRow());
        QVERIFY(f.grid->Row() < f.grid->TopRow() + f.grid->VisibleRowCount()); // kept in view
        QCOMPARE(f.grid->Col(), 0);
    }

    // Trace: setting row 2 asks (0, 2) and succeeds; row 3 asks (0, 3) and is vetoed, so Row stays
    // 2; setting 2 again asks once more though it is already current.
    void selectCellIsAskedAndCanRefuse()
    {
        GridForm f(6);
        f.veto = 3;
        f.grid->SetRow(2);
        QCOMPARE(f.grid->Row(), 2);
        f.grid->SetRow(3);
        QCOMPARE(f.grid->Row(), 2); // refused
        f.grid->SetRow(2);          // the same row is asked again
        QCOMPARE(f.asked, (QList<QPair<int, int>>{{0, 2}, {0, 3}, {0, 2}}));
        // Row 0 is the heading, so the request lands on row 1, the first non-fixed row.
        f.grid->SetRow(0); // the heading row is never current
        QCOMPARE(f.grid->Row(), 1);
    }

    // Cutting 10 rows to 4 while row 8 is current leaves the grid on the new last row, 3, and that
    // move goes through OnSelectCell once.
    void shrinkingMovesTheCurrentRow()
    {
        GridForm f(10);
        f.grid->SetRow(8);
        // Drops the request made by SetRow(8) so only what the shrink asks is compared.
        f.asked.clear();
        f.grid->SetRowCount(4);
        QCOMPARE(f.grid->Row(), 3);
        QCOMPARE(f.asked, (QList<QPair<int, int>>{{0, 3}}));
    }

    // With one row left and that row fixed, no row can be current, so SetRow(1) asks nothing;
    // growing back to 3 rows makes row 2 selectable again.
    void onlyTheFixedRowLeft()
    {
        GridForm f(5);
        f.grid->SetRowCount(1);
        QCOMPARE(f.grid->FixedRows(), 1); // the heading stays a heading
        f.asked.clear();
        f.grid->SetRow(1);
        QVERIFY(f.asked.isEmpty());
        QCOMPARE(f.grid->Cells(0, 1), QStringLiteral("0,1")); // cells outside keep their text
        f.grid->SetRowCount(3);
        QCOMPARE(f.grid->FixedRows(), 1);
        f.grid->SetRow(2);
        QCOMPARE(f.grid->Row(), 2);
    }

    // Cells outside the grid's size read as empty strings and can still be written and read back,
    // as row 40 of a 3-row grid shows.
    void cells()
    {
        GridForm f(3);
        QCOMPARE(f.grid->Cells(5, 40), QString());
        f.grid->SetCells(0, 40, QStringLiteral("x"));
        QCOMPARE(f.grid->Cells(0, 40), QStringLiteral("x"));
        // Clears column 0 in every row, the stored row 40 included, and leaves column 1 untouched.
        f.grid->ClearCol(0);
        QCOMPARE(f.grid->Cells(0, 1), QString());
        QCOMPARE(f.grid->Cells(0, 40), QString());
        QCOMPARE(f.grid->Cells(1, 1), QStringLiteral("1,1"));
        QCOMPARE(f.grid->Cols(1), (QStringList{"1,0", "1,1", "1,2"}));
    }

    void mouse()
    {
        GridForm f(20);
        QVERIFY(testing::showActive(f.form.get()));
        int doubleClicks = 0;
        f.grid->OnDblClick = [&](classes::TComponent *) { ++doubleClicks; };
        // The first click lands a few pixels inside cell (1, 4); the second, near the grid's
        // top-left corner, lands on the heading row and must not change the current row.
        const TRect r = f.grid->CellRect(1, 4);
        QTest::mouseClick(f.grid->Handle(), Qt::LeftButton, {}, QPoint(r.Left + 10, r.Top + 2 + 5));
        QCOMPARE(f.grid->Row(), 4);
        QTest::mouseClick(f.grid->Handle(), Qt::LeftButton, {}, QPoint(10, 2 + 5)); // heading
        QCOMPARE(f.grid->Row(), 4);
        // A double click on the same cell fires OnDblClick exactly once, and the grid keeps the
        // focus through all three clicks.
        QTest::mouseDClick(f.grid->Handle(), Qt::LeftButton, {}, QPoint(r.Left + 10, r.Top + 2 + 5));
        QCOMPARE(doubleClicks, 1);
        QVERIFY(f.grid->Focused());
    }

    // Reads a description into an existing form: a grid with two column widths and options, a tab
    // control with a look-and-feel kind, and a status bar whose two panels get only one width.
    void fromDescription()
    {
        const QByteArray text = "object F: TForm\n"
                                "  object G: TStringGrid\n"
                                "    ColCount = 2\n    FixedCols = 0\n"
                                "    ColWidths = (\n      '108'\n      '361')\n"
                                "    Options = [goFixedVertLine, goRowSelect]\n"
                                "  end\n"
                                "  object P: TcxTabControl\n    LookAndFeel.Kind = lfOffice11\n  end\n"
                                "  object S: TdxStatusBar\n    Width = 300\n"
                                "    Panels = (\n      'um'\n      'dois')\n"
                                "    PanelWidths = (\n      '50')\n"
                                "  end\n"
                                "end\n";
        TForm form;
        classes::ReadComponent(&form, text);
        auto *g = classes::FindChild<TStringGrid>(&form, "G");
        QCOMPARE(g->ColWidths(0), 108);
        QCOMPARE(g->ColWidths(1), 361);
        QCOMPARE(g->Options(), TGridOptions(TStringGrid::goFixedVertLine | TStringGrid::goRowSelect));
        auto *p = classes::FindChild<TcxTabControl>(&form, "P");
        QCOMPARE(p->LookAndFeel()->Kind(), lfOffice11);
        auto *s = classes::FindChild<TdxStatusBar>(&form, "S");
        QCOMPARE(s->PanelCount(), 2);
        QCOMPARE(s->PanelWidth(0), 50);
        // Only one width is listed, so the second panel reads 0.
        QCOMPARE(s->PanelWidth(1), 0);
        // The panel without a width takes the room left.
        QVERIFY(s->PanelRect(1).Right >= s->ClientWidth() - 3);
        // Written back, the description reads the same.
        const QByteArray written = classes::WriteComponent(&form);
        // Only checks that the written description still names the column widths and the
        // look-and-feel kind.
        QVERIFY(written.contains("ColWidths"));
        QVERIFY(written.contains("lfOffice11"));
    }

    // Panel 0 is given width 10 but its text needs more, so its rectangle must be at least as wide
    // as that text measured in the bar's font; panel 1 must start at or after panel 0's right
    // edge.
    void statusPanelsFitTheirText()
    {
        TdxStatusBar bar;
        bar.SetBounds(0, 0, 400, 20);
        bar.SetPanels({QStringLiteral("<Enter> Seleciona Empresa"), QStringLiteral("x")});
        bar.SetPanelWidths({QStringLiteral("10"), QStringLiteral("0")});
        const QFontMetrics fm(bar.Font()->ToQFont());
        QVERIFY(bar.PanelRect(0).Width() >= fm.horizontalAdvance(bar.PanelText(0)));
        QVERIFY(bar.PanelRect(1).Left >= bar.PanelRect(0).Right);
    }
};

QTEST_MAIN(TstGrids)
#include "tst_grids.moc"
