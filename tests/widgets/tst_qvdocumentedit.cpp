// The CPF/CNPJ edit: typing through the mask, the check and its signal,
// automatic detection, alphanumeric CNPJ, blank, undo and paste.
#include "QvDocumentEdit.h"

#include "WidgetTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>

class TestQvDocumentEdit : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void validitySignal();
    void automaticRewritesOnLeaving();
    void alphanumericCnpj();
    void blankAllowed();
    void backspaceAndUndo();
    void pasteThroughMask();
    void kindKeepsNumber();
};

void TestQvDocumentEdit::typing_data()
{
    // The kind columns hold the enum as an int, and typing() casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("detected");
    const int cpf = QvDocumentEdit::Cpf, cnpj = QvDocumentEdit::Cnpj, aut = QvDocumentEdit::Automatic;
    QTest::newRow("cpf") << cpf << "11144477735" << "111.444.777-35" << "11144477735" << true << cpf;
    // A number that fails the check leaves detectedKind() at Automatic, even with the kind fixed
    // to Cpf.
    QTest::newRow("cpf wrong digit") << cpf << "11144477736" << "111.444.777-36" << "11144477736" << false << aut;
    // Punctuation typed is where the mask has it already: skipped.
    QTest::newRow("cpf with dots") << cpf << "111.444.777-35" << "111.444.777-35" << "11144477735" << true << cpf;
    // The letters are dropped, so only the digits 111444 fill the mask from the left.
    QTest::newRow("cpf letters refused") << cpf << "1a1b1444" << "111.444.___-__" << "111444" << false << aut;
    QTest::newRow("cpf partial") << cpf << "1114" << "111.4__.___-__" << "1114" << false << aut;
    QTest::newRow("cnpj") << cnpj << "11222333000181" << "11.222.333/0001-81" << "11222333000181" << true << cnpj;
    // The fifteenth digit finds no free place in the full mask and is lost.
    QTest::newRow("cnpj too many") << cnpj << "112223330001819" << "11.222.333/0001-81" << "11222333000181" << true
                                   << cnpj;
    // In Automatic mode there is no mask: the text stays as typed while detectedKind() still
    // reports Cpf.
    QTest::newRow("auto cpf") << aut << "11144477735" << "11144477735" << "11144477735" << true << cpf;
    QTest::newRow("auto cnpj") << aut << "11.222.333/0001-81" << "11.222.333/0001-81" << "11222333000181" << true
                               << cnpj;
    // Six digits fit neither kind, so the number is invalid and detection stays Automatic.
    QTest::newRow("auto neither") << aut << "123456" << "123456" << "123456" << false << aut;
    // Eleven equal digits pass the check: there is no list of excluded numbers.
    QTest::newRow("cpf zeros") << cpf << "00000000000" << "000.000.000-00" << "00000000000" << true << cpf;
}

void TestQvDocumentEdit::typing()
{
    QFETCH(int, kind);
    QFETCH(QString, keys);
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    // Every row sets the kind before the window is shown and before any key is typed.
    e->setKind(QvDocumentEdit::Kind(kind));
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QTest::keyClicks(e, keys);
    // QTEST compares the value against the named column of the current data row.
    QTEST(e->text(), "shown");
    QTEST(e->document(), "document");
    QTEST(e->isValid(), "valid");
    QTEST(int(e->detectedKind()), "detected");
}

void TestQvDocumentEdit::validitySignal()
{
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // An edit with nothing in it counts as valid because blank is allowed by default.
    QVERIFY(e->isValid()); // blank
    QSignalSpy spy(e, &QvDocumentEdit::validityChanged);
    // Only the first of the ten digits changes validity. The signal fires on changes only, so the
    // count is 1.
    QTest::keyClicks(e, QStringLiteral("1114447773"));
    QCOMPARE(spy.count(), 1); // blank -> invalid at the first digit
    QCOMPARE(spy.last().at(0).toBool(), false);
    QTest::keyClicks(e, QStringLiteral("5"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), true);
    QCOMPARE(e->formattedDocument(), QStringLiteral("111.444.777-35"));
    QVERIFY(e->hasAcceptableInput());
    // Removing the last check digit makes the number invalid again: a third emission.
    // formattedDocument() is then empty, because it is given only for a valid number.
    QTest::keyClick(e, Qt::Key_Backspace);
    QVERIFY(!e->hasAcceptableInput());
    QCOMPARE(spy.count(), 3);
    QVERIFY(!e->isValid());
    QVERIFY(e->formattedDocument().isEmpty());
}

void TestQvDocumentEdit::automaticRewritesOnLeaving()
{
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    auto *next = w.addEdit();
    e->setKind(QvDocumentEdit::Automatic);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // While the field has focus, the surrounding spaces are kept as typed.
    QTest::keyClicks(e, QStringLiteral(" 11222333000181 "));
    QCOMPARE(e->text(), QStringLiteral(" 11222333000181 "));
    // On leaving, a valid number is rewritten with the CNPJ punctuation and the spaces are
    // dropped.
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(e->text(), QStringLiteral("11.222.333/0001-81"));
    // A wrong number is left as typed.
    WidgetTesting::focus(e);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("11222333000182"));
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), QStringLiteral("11222333000182"));
    QVERIFY(!e->isValid());
    // The validator refuses what can be no number at all.
    WidgetTesting::focus(e);
    e->selectAll();
    // The "x" is refused outright, so only "12" stays.
    QTest::keyClicks(e, QStringLiteral("12x"));
    QCOMPARE(e->text(), QStringLiteral("12"));
    QVERIFY(!e->hasAcceptableInput());
}

void TestQvDocumentEdit::alphanumericCnpj()
{
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    e->setKind(QvDocumentEdit::Cnpj);
    e->setAlphanumeric(true);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // The letters are uppercased and take the places of the first eight characters after "12".
    QTest::keyClicks(e, QStringLiteral("12abc34501de35"));
    QCOMPARE(e->text(), QStringLiteral("12.ABC.345/01DE-35"));
    QCOMPARE(e->document(), QStringLiteral("12ABC34501DE35"));
    QVERIFY(e->isValid());
    // Letters are not check digits.
    e->setAlphanumeric(false);
    // Without alphanumeric mode only the digits remain: 12ABC34501DE35 becomes the nine digits
    // 123450135.
    QCOMPARE(e->document(), QStringLiteral("123450135"));
    QVERIFY(!e->isValid());
}

void TestQvDocumentEdit::blankAllowed()
{
    // This slot runs without a window or focus: setters and setText() work on a widget that is
    // never shown.
    QvDocumentEdit e;
    QVERIFY(e.isBlank());
    QVERIFY(e.isValid());
    QVERIFY(e.hasAcceptableInput()); // the validator agrees with isValid()
    QSignalSpy spy(&e, &QvDocumentEdit::validityChanged);
    // Disallowing blank makes the empty edit invalid and emits validityChanged exactly once.
    e.setBlankAllowed(false);
    QVERIFY(!e.isValid());
    QVERIFY(!e.hasAcceptableInput());
    QCOMPARE(spy.count(), 1);
    e.setDocument(QStringLiteral("111.444.777-35"));
    QVERIFY(e.isValid());
    QCOMPARE(e.text(), QStringLiteral("111.444.777-35"));
    // An empty document is blank, so with blank disallowed it is invalid.
    e.setDocument(QString());
    QVERIFY(!e.isValid());
    // Text set on the line edit goes through the mask as well.
    e.setText(QStringLiteral("11144477735"));
    QCOMPARE(e.text(), QStringLiteral("111.444.777-35"));
    QVERIFY(e.isValid());
    e.setText(QStringLiteral("111.444.777-3x"));
    // The refused "x" leaves its place blank, and ten digits are not a CPF.
    QCOMPARE(e.text(), QStringLiteral("111.444.777-3_"));
    QVERIFY(!e.isValid());
}

void TestQvDocumentEdit::backspaceAndUndo()
{
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    QTest::keyClicks(e, QStringLiteral("1114"));
    QCOMPARE(e->text(), QStringLiteral("111.4__.___-__"));
    // Backspace clears the position before the caret, over the literal.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("11_.___.___-__"));
    // Each undo restores one Backspace at a time, newest first.
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->text(), QStringLiteral("111.___.___-__"));
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->text(), QStringLiteral("111.4__.___-__"));
    // Ctrl+Shift+Z redoes the first Backspace only, leaving 111.
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(e->text(), QStringLiteral("111.___.___-__"));
    // document() holds only the digits typed, without the mask's blanks or punctuation.
    QCOMPARE(e->document(), QStringLiteral("111"));
}

void TestQvDocumentEdit::pasteThroughMask()
{
    TestWindow w;
    auto *e = w.add(new QvDocumentEdit);
    QVERIFY(w.show());
    WidgetTesting::focus(e);
    // The pasted punctuation lands on the mask's own literals, so the number fills the mask
    // unchanged.
    QApplication::clipboard()->setText(QStringLiteral("111.444.777-35"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->text(), QStringLiteral("111.444.777-35"));
    QVERIFY(e->isValid());
    // Cut takes the selection out and leaves the blanks of the mask.
    e->setSelection(0, 3);
    QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("111"));
    QCOMPARE(e->text(), QStringLiteral("___.444.777-35"));
}

void TestQvDocumentEdit::kindKeepsNumber()
{
    QvDocumentEdit e;
    e.setKind(QvDocumentEdit::Automatic);
    e.setDocument(QStringLiteral("11222333000181"));
    QVERIFY(e.isValid());
    QCOMPARE(e.detectedKind(), QvDocumentEdit::Cnpj);
    // Fixing the kind to Cnpj applies the mask to the number already held, and it stays valid.
    e.setKind(QvDocumentEdit::Cnpj);
    QCOMPARE(e.text(), QStringLiteral("11.222.333/0001-81"));
    QVERIFY(e.isValid());
    // Fourteen digits are no CPF, so the switch to Cpf makes the edit invalid.
    e.setKind(QvDocumentEdit::Cpf);
    QVERIFY(!e.isValid());
}

QTEST_MAIN(TestQvDocumentEdit)
#include "tst_qvdocumentedit.moc"
