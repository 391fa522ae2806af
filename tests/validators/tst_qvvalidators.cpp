// QValidator adapters: states while typing, acceptance only for right
// numbers and real days, fixup of the punctuation; and a plain QLineEdit
// refusing what the validator calls invalid.
#include "QvValidators.h"

#include <QLineEdit>
#include <QtTest>

using namespace qvuteis;

class TestQvValidators : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void fixup_data();
    void fixup();
    void lineEdit();
};

// Maps the row's kind to a validator owned by parent. "cnpj" passes false and "cnpj-alnum" passes
// true. "ie-" is cut off, so "ie-sp" gives the state "sp". Any other kind gives the date
// validator.
static QValidator *make(const QString &kind, QObject *parent)
{
    if (kind == "cpf")
        return new QvCpfValidator(parent);
    if (kind == "cnpj")
        return new QvCnpjValidator(parent, false);
    if (kind == "cnpj-alnum")
        return new QvCnpjValidator(parent, true);
    if (kind.startsWith(QLatin1String("ie-")))
        return new QvInscricaoEstadualValidator(kind.mid(3), parent);
    return new QvDateValidator(parent);
}

void TestQvValidators::states_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("after"); // input after validate (letters upper-cased)
    // Held as int because the state column is declared int. The test compares validate's result
    // cast to int.
    const int inv = QValidator::Invalid, mid = QValidator::Intermediate, ok = QValidator::Acceptable;
    // An empty field is Intermediate, not Invalid, so the user can clear it.
    QTest::newRow("cpf empty") << "cpf" << "" << mid << "";
    QTest::newRow("cpf typing") << "cpf" << "123.45" << mid << "123.45";
    QTest::newRow("cpf right") << "cpf" << "123.456.789-09" << ok << "123.456.789-09";
    QTest::newRow("cpf right bare") << "cpf" << "12345678909" << ok << "12345678909";
    // Right length but wrong check digits is Intermediate, so the text stays editable rather than
    // being refused.
    QTest::newRow("cpf wrong digits") << "cpf" << "123.456.789-10" << mid << "123.456.789-10";
    QTest::newRow("cpf half punctuated") << "cpf" << "123456.789-09" << mid << "123456.789-09";
    QTest::newRow("cpf letter") << "cpf" << "123a" << inv << "123a";
    // Twelve digits is one more than a bare CPF holds, so it is Invalid.
    QTest::newRow("cpf too long") << "cpf" << "123456789091" << inv << "123456789091";
    QTest::newRow("cnpj right") << "cnpj" << "11.222.333/0001-81" << ok << "11.222.333/0001-81";
    QTest::newRow("cnpj letters refused") << "cnpj" << "12.ABC" << inv << "12.ABC";
    QTest::newRow("cnpj wrong") << "cnpj" << "11.222.333/0001-82" << mid << "11.222.333/0001-82";
    QTest::newRow("alnum official") << "cnpj-alnum" << "12.ABC.345/01DE-35" << ok << "12.ABC.345/01DE-35";
    // validate upper-cases letters in place, as the after column shows.
    QTest::newRow("alnum lower case") << "cnpj-alnum" << "aa.345.678/000a-29" << ok << "AA.345.678/000A-29";
    QTest::newRow("alnum numeric") << "cnpj-alnum" << "11222333000181" << ok << "11222333000181";
    // Letters are allowed in the body of the alphanumeric CNPJ but not in the check digits, so the
    // X makes it Invalid.
    QTest::newRow("alnum letter in check digit") << "cnpj-alnum" << "12ABC34501DE3X" << inv << "12ABC34501DE3X";
    QTest::newRow("ie sp right") << "ie-sp" << "110.042.490.114" << ok << "110.042.490.114";
    QTest::newRow("ie sp typing") << "ie-sp" << "110.04" << mid << "110.04";
    QTest::newRow("ie sp wrong") << "ie-sp" << "110.042.490.115" << mid << "110.042.490.115";
    // The rural form's leading letter is upper-cased like the CNPJ letters.
    QTest::newRow("ie sp rural lower p") << "ie-sp" << "p-01100424.3/002" << ok << "P-01100424.3/002";
    QTest::newRow("ie rj letter") << "ie-rj" << "99x" << inv << "99x";
    QTest::newRow("ie mg right") << "ie-mg" << "0623079040081" << ok << "0623079040081";
    QTest::newRow("date typing") << "date" << "31/1" << mid << "31/1";
    QTest::newRow("date right") << "date" << "29/02/2024" << ok << "29/02/2024";
    // 2023 is not a leap year, so 29/02 is no real day and stays Intermediate.
    QTest::newRow("date 29/02 non-leap") << "date" << "29/02/2023" << mid << "29/02/2023";
    QTest::newRow("date 31/04") << "date" << "31/04/2024" << mid << "31/04/2024";
    QTest::newRow("date letters") << "date" << "1a/02/2024" << inv << "1a/02/2024";
    QTest::newRow("date too long") << "date" << "01/02/20245" << inv << "01/02/20245";
    // Eight bare digits form a right date but are only Intermediate. fixup_data shows the same
    // digits punctuated to 01/02/2024.
    QTest::newRow("date bare digits") << "date" << "01022024" << mid << "01022024";
}

void TestQvValidators::states()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, after);
    QObject owner;
    QValidator *v = make(kind, &owner);
    // The cursor sits at the end, as after typing. input is passed by reference, so validate may
    // rewrite it, and the next comparison checks that.
    int pos = int(input.size());
    QCOMPARE(int(v->validate(input, pos)), state);
    QCOMPARE(input, after);
}

void TestQvValidators::fixup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("cpf bare") << "cpf" << "12345678909" << "123.456.789-09";
    QTest::newRow("cpf half") << "cpf" << "123456.789-09" << "123.456.789-09";
    // Ten digits is one short of a CPF, so fixup leaves it untouched.
    QTest::newRow("cpf short stays") << "cpf" << "1234567890" << "1234567890";
    QTest::newRow("cnpj bare") << "cnpj" << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("alnum bare lower") << "cnpj-alnum" << "12abc34501de35" << "12.ABC.345/01DE-35";
    QTest::newRow("ie mg") << "ie-mg" << "0623079040081" << "062.307.904/0081";
    // Partial punctuation is dropped and the state's full pattern is applied.
    QTest::newRow("ie ac half") << "ie-ac" << "01004823/00112" << "01.004.823/001-12";
    QTest::newRow("date digits") << "date" << "01022024" << "01/02/2024";
    QTest::newRow("date loose") << "date" << "1/2/2024" << "01/02/2024";
    // 30/02 is no real day, so the digits are left as they are rather than punctuated.
    QTest::newRow("date no such day") << "date" << "30022024" << "30022024";
}

void TestQvValidators::fixup()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, fixed);
    QObject owner;
    // fixup changes input in place and returns nothing. The validator is deleted with owner.
    make(kind, &owner)->fixup(input);
    QCOMPARE(input, fixed);
}

void TestQvValidators::lineEdit()
{
    QLineEdit edit;
    edit.setValidator(new QvCpfValidator(&edit));
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    // QLineEdit drops a keystroke that would make the text Invalid, so the x never enters.
    QTest::keyClicks(&edit, QStringLiteral("123x45678909"));
    QCOMPARE(edit.text(), QStringLiteral("12345678909")); // the letter was refused
    QVERIFY(edit.hasAcceptableInput());
    edit.clear();
    // Wrong check digits give Intermediate, so every key is kept but the input is not acceptable.
    QTest::keyClicks(&edit, QStringLiteral("12345678910"));
    QVERIFY(!edit.hasAcceptableInput());
}

QTEST_MAIN(TestQvValidators)
#include "tst_qvvalidators.moc"
