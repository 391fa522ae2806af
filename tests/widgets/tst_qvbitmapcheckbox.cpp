// The check box drawn with pictures: the cycle of clicks and the space bar,
// the package's pictures, custom pictures and their disabled half, the side
// of the picture.
#include "QvBitmapCheckBox.h"

#include "WidgetTesting.h"

#include <QPainter>
#include <QSignalSpy>

class TestQvBitmapCheckBox : public QObject {
    Q_OBJECT
private slots:
    void cycle_data();
    void cycle();
    void spaceBar();
    void codeFiresNoClick();
    void builtInPictures();
    void customPictureAndDisabledHalf();
    void pictureSide();
};

namespace {
// Renders the widget into an image, so pixels can be checked even for a widget that was never
// shown.
QImage grab(QWidget *w) { return w->grab().toImage(); }
} // namespace

void TestQvBitmapCheckBox::cycle_data()
{
    QTest::addColumn<bool>("tristate");
    QTest::addColumn<QList<int>>("states");
    // Two-state rows start Unchecked and alternate.
    QTest::newRow("two states") << false << QList<int>{Qt::Checked, Qt::Unchecked, Qt::Checked};
    // The tristate row shows the order from Unchecked: PartiallyChecked, Checked, Unchecked, and
    // round again.
    QTest::newRow("three states") << true
                                  << QList<int>{Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked};
}

void TestQvBitmapCheckBox::cycle()
{
    QFETCH(bool, tristate);
    QFETCH(QList<int>, states);
    TestWindow w;
    auto *b = w.add(new QvBitmapCheckBox(QStringLiteral("Ativo")));
    b->setTristate(tristate);
    QVERIFY(w.show());
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    for (int i = 0; i < states.size(); ++i) {
        // A click on the text counts as one on the picture.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
        // Each click must move exactly one step and emit clicked exactly once.
        QCOMPARE(int(b->checkState()), states[i]);
        QCOMPARE(clicked.count(), i + 1);
    }
    // A mouse click also gives the box the keyboard focus.
    QVERIFY(b->hasFocus());
}

void TestQvBitmapCheckBox::spaceBar()
{
    TestWindow w;
    auto *b = w.add(new QvBitmapCheckBox(QStringLiteral("Ativo")));
    QVERIFY(w.show());
    WidgetTesting::focus(b);
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::keyClick(b, Qt::Key_Space);
    QVERIFY(b->isChecked());
    QCOMPARE(clicked.count(), 1);
    b->setEnabled(false);
    // A disabled box ignores the click: the state stays checked and clicked is not emitted again.
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(b->isChecked());
    QCOMPARE(clicked.count(), 1);
}

void TestQvBitmapCheckBox::codeFiresNoClick()
{
    QvBitmapCheckBox b;
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    b.setCheckState(Qt::PartiallyChecked); // kept even without tristate
    QCOMPARE(b.checkState(), Qt::PartiallyChecked);
    b.setChecked(true);
    // clicked comes only from the user. Neither setter above emits it.
    QCOMPARE(clicked.count(), 0);
}

void TestQvBitmapCheckBox::builtInPictures()
{
    QvBitmapCheckBox b(QStringLiteral("X"));
    // Sizing to the hint makes the grabs below cover exactly the picture and text.
    b.resize(b.sizeHint());
    // The package's 19 x 14 pictures, one image each; the three differ.
    QVERIFY(b.sizeHint().height() >= 14);
    QCOMPARE(b.imageCount(Qt::Checked), 1);
    QImage shots[3];
    const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    for (int i = 0; i < 3; ++i) {
        b.setCheckState(states[i]);
        // The picture sits at the left and is 19 wide, so the first 19 columns hold it whole.
        shots[i] = grab(&b).copy(0, 0, 19, b.height());
    }
    QVERIFY(shots[0] != shots[1]);
    QVERIFY(shots[1] != shots[2]);
    QVERIFY(shots[0] != shots[2]);
    // The olive background of the pictures is left out.
    const QImage checked = shots[1];
    // Vertical offset of the centred 14-high picture. For a height of 20, y0 = (20 - 14) / 2 = 3,
    // and y0 + 13 = 16 is the picture's bottom row.
    const int y0 = (b.height() - 14) / 2;
    QVERIFY(checked.pixelColor(0, y0 + 13) != QColor(128, 128, 0));
    // A custom picture set and reset brings the check mark back.
    QPixmap red(19, 14);
    red.fill(Qt::red);
    b.setCheckState(Qt::Checked);
    b.setCheckedPixmap(red);
    // The point (5, y0 + 5) lies inside the 19 x 14 red picture.
    QCOMPARE(grab(&b).pixelColor(5, y0 + 5), QColor(Qt::red));
    b.resetCheckedPixmap();
    // After reset the grab must match the built-in check mark pixel for pixel.
    QCOMPARE(grab(&b).copy(0, 0, 19, b.height()), checked);
    // After reset the getter reports no custom picture, even though one is drawn.
    QVERIFY(b.checkedPixmap().isNull());
}

void TestQvBitmapCheckBox::customPictureAndDisabledHalf()
{
    QvBitmapCheckBox b(QStringLiteral("X"));
    // Two 16 x 16 halves side by side: green on the left, blue on the right. This width makes
    // imageCount 2.
    QPixmap two(32, 16);
    two.fill(Qt::green);
    {
        QPainter p(&two);
        p.fillRect(16, 0, 16, 16, Qt::blue);
    }
    b.setCheckedPixmap(two);
    QCOMPARE(b.imageCount(Qt::Checked), 2);
    QPixmap three(48, 16);
    three.fill(Qt::green);
    b.setUncheckedPixmap(three);
    QCOMPARE(b.imageCount(Qt::Unchecked), 2); // at most two
    // At 19 x 14 the width is no multiple of the height, and it counts as one image.
    QPixmap odd(19, 14);
    odd.fill(Qt::green);
    b.setPartiallyCheckedPixmap(odd);
    QCOMPARE(b.imageCount(Qt::PartiallyChecked), 1);
    b.setChecked(true);
    b.resize(b.sizeHint());
    const int y = b.height() / 2;
    // x = 8 falls in the first 16 columns. The enabled box draws the first half, which is green.
    QCOMPARE(grab(&b).pixelColor(8, y), QColor(Qt::green));
    b.setEnabled(false);
    // Disabled, the same spot shows the second, blue half.
    QCOMPARE(grab(&b).pixelColor(8, y), QColor(Qt::blue));
}

void TestQvBitmapCheckBox::pictureSide()
{
    QvBitmapCheckBox b(QStringLiteral("Texto"));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    b.setUncheckedPixmap(red);
    // With a width of 150 and a 16-wide picture, column 2 is inside it at the left and column 147
    // inside it at the right (134 to 149).
    b.resize(150, 20);
    QCOMPARE(grab(&b).pixelColor(2, 10), QColor(Qt::red));
    b.setPictureAtRight(true);
    const QImage img = grab(&b);
    QCOMPARE(img.pixelColor(147, 10), QColor(Qt::red));
    QVERIFY(img.pixelColor(2, 10) != QColor(Qt::red));
}

QTEST_MAIN(TestQvBitmapCheckBox)
#include "tst_qvbitmapcheckbox.moc"
