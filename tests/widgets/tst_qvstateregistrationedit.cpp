// The state registration edit: the mask of a one-form state, free typing
// punctuated on leaving for states of several forms, the check, ISENTO.
#include "QvStateRegistrationEdit.h"

#include "WidgetTesting.h"

#include <QSignalSpy>

class TestQvStateRegistrationEdit : public QObject {
    Q_OBJECT
private slots:
    void maskOfState_data();
    void maskOfState();
    void severalForms();
    void exempt();
    void stateChangeKeepsDigits();
};

void TestQvStateRegistrationEdit::maskOfState_data()
{
    // The uf column may be lowercase; setState() uppercases it, as the comparison in maskOfState()
    // checks.
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    QTest::newRow("SC") << "SC" << "251040852" << "251.040.852" << true;
    QTest::newRow("SC wrong digit") << "SC" << "251040853" << "251.040.853" << false;
    QTest::newRow("SC partial") << "SC" << "2510" << "251.0__.___" << false;
    // The RS mask has one slash after three digits; the "x" is refused and the ten digits fill the
    // rest.
    QTest::newRow("RS letters refused") << "rs" << "224x3658792" << "224/3658792" << true;
    // AC takes 13 digits across the dots, slash and dash of its mask.
    QTest::newRow("AC") << "AC" << "0100482300112" << "01.004.823/001-12" << true;
}

void TestQvStateRegistrationEdit::maskOfState()
{
    QFETCH(QString, uf);
    QFETCH(QString, keys);
    TestWindow w;
    auto *e = w.add(new QvStateRegistrationEdit);
    e->setState(uf);
    QCOMPARE(e->state(), uf.toUpper());
    // Each state in these rows has exactly one mask.
    QCOMPARE(e->masks().size(), 1);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // The spy is attached after focusing, so only the typing is counted.
    QSignalSpy spy(e, &QvStateRegistrationEdit::validityChanged);
    QTest::keyClicks(e, keys);
    QTEST(e->text(), "shown");
    QTEST(e->isValid(), "valid");
    // Blank (valid) to a partial entry and, for a right number, back.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toBool(), e->isValid());
}

void TestQvStateRegistrationEdit::severalForms()
{
    TestWindow w;
    auto *e = w.add(new QvStateRegistrationEdit);
    auto *after = w.addEdit();
    e->setState(QStringLiteral("SP"));
    // SP has two forms, so there is no single mask to type through.
    QCOMPARE(e->masks(), (QStringList{QStringLiteral("000.000.000.000"), QStringLiteral("P-00000000.0/000")}));
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // Twelve digits match the first form, which is applied when the field is left.
    QTest::keyClicks(e, QStringLiteral("110042490114"));
    QVERIFY(e->isValid());
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(e->text(), QStringLiteral("110.042.490.114"));
    QCOMPARE(e->registration(), QStringLiteral("110042490114"));
    // The rural producer's form, the P typed in lower case.
    WidgetTesting::focus(e);
    e->selectAll();
    // The lowercase p is taken as the P that starts the second form, followed by twelve digits.
    QTest::keyClicks(e, QStringLiteral("p011004243002"));
    QVERIFY(e->isValid());
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), QStringLiteral("P-01100424.3/002"));
    QCOMPARE(e->registration(), QStringLiteral("P011004243002"));
    // The validator refuses letters other than the P.
    WidgetTesting::focus(e);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("11x"));
    QCOMPARE(e->text(), QStringLiteral("11"));
    QVERIFY(!e->isValid());
}

void TestQvStateRegistrationEdit::exempt()
{
    TestWindow w;
    auto *e = w.add(new QvStateRegistrationEdit);
    e->setState(QStringLiteral("SC"));
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QTest::keyClicks(e, QStringLiteral("isento"));
    // Without exemption the letters are refused; the edit may then show nothing or the blank mask,
    // and either passes.
    QVERIFY(e->text().isEmpty() || e->text() == QStringLiteral("___.___.___"));
    e->setExemptAllowed(true);
    WidgetTesting::focus(e);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("isento"));
    QVERIFY(e->isValid());
    // The word is stored in uppercase whatever case was typed.
    QCOMPARE(e->registration(), QStringLiteral("ISENTO"));
    QVERIFY(e->hasAcceptableInput());
    e->selectAll();
    // Typing digits over the selection brings back the numeric mask.
    QTest::keyClicks(e, QStringLiteral("251040852"));
    QVERIFY(e->isValid());
}

void TestQvStateRegistrationEdit::stateChangeKeepsDigits()
{
    QvStateRegistrationEdit e;
    e.setState(QStringLiteral("SC"));
    e.setRegistration(QStringLiteral("251040852"));
    QVERIFY(e.isValid());
    // The same digits are no number of Rio de Janeiro (8 digits).
    e.setState(QStringLiteral("RJ"));
    QVERIFY(!e.isValid());
    e.setBlankAllowed(false);
    e.setRegistration(QString());
    QVERIFY(!e.isValid());
    e.setBlankAllowed(true);
    // Allowing blank again makes the empty edit valid without setting any text.
    QVERIFY(e.isValid());
}

QTEST_MAIN(TestQvStateRegistrationEdit)
#include "tst_qvstateregistrationedit.moc"
