// CPF/CNPJ checking: the checking routine (with a cross-check against
// python3-stdnum), the non-visual checker, the masks, the checking edit in a
// real window (typing, Tab, focus kept on a rejected number, exceptions), the
// data-aware edit over a real table, form descriptions and pictures.
#include "../platform/db/TableDefs.h"
#include "CheckDoc.h"
#include "DataSource.h"
#include "Enter.h"
#include "FormDescription.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Table.h"
#include "VclTesting.h"

#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace CheckDoc;

using testdefs::fd;

namespace {

// The full option set. masks() checks that a fresh TCheckDocEdit starts with exactly these
// options, so rows that pass kAll keep the default behaviour.
const TCheckDocOptions kAll = opAllowBlankValue | opAllowInvalidExit | opMaskSave | opUseMask;

// A real top-level window with the checking edit and a plain edit below it, so Tab has a place to
// move to. It records the control's events in firing order and the messages of exceptions that
// reached the application handler.
struct Form {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(vcl::Application());
    // The edit under test. DataForm deletes it and sets it to null, so tests that use DataForm
    // reach the control only through dbdoc.
    TCheckDocEdit *doc;
    vcl::TEdit *next;
    // Tests compare this list whole, so both the order and the count of events matter.
    QStringList events;   // "right", "invalid", "exit"
    QStringList errors;   // exceptions that reached the application
    Form()
    {
        form->SetName(QStringLiteral("Ficha"));
        form->SetClientSize(260, 80);
        doc = new TCheckDocEdit(form.get());
        doc->SetName(QStringLiteral("edtDoc"));
        doc->SetParent(form.get());
        doc->SetBounds(8, 8, 140, 21);
        next = new vcl::TEdit(form.get());
        next->SetName(QStringLiteral("edtNome"));
        next->SetParent(form.get());
        next->SetBounds(8, 40, 140, 21);
        doc->OnRightCheck = [this](classes::TComponent *) { events << QStringLiteral("right"); };
        doc->OnInvalidCheck = [this](classes::TComponent *) { events << QStringLiteral("invalid"); };
        doc->OnExit = [this](classes::TComponent *) { events << QStringLiteral("exit"); };
        // Exceptions raised while Qt delivers an event, such as a check on focus loss, land here
        // instead of reaching the test. EInvalidCPFCGC is stored by its message, so a row can
        // compare the configured text. Any other exception gets an "other: " prefix, so it fails
        // that comparison visibly.
        vcl::Application()->OnException = [this](classes::TComponent *, const std::exception *e) {
            const auto *ce = dynamic_cast<const EInvalidCPFCGC *>(e);
            errors << (ce ? ce->Message() : QStringLiteral("other: ") + QString::fromUtf8(e ? e->what() : "?"));
        };
    }
    // The handler lambda captures this, so it is cleared before the Form goes away. The next Form
    // then installs its own.
    ~Form() { vcl::Application()->OnException = nullptr; }
    // The result is verified by callers, because the focus and Tab checks only make sense in an
    // active window.
    bool show() { return vcl::testing::showActive(form.get()); }
    // Sends one character per key click to whatever widget has focus at that moment. The mask sees
    // each keystroke separately, and text follows focus if it moves while typing.
    static void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void key(Qt::Key k)
    {
        // The short wait lets events that follow the key, such as a focus change after Tab, be
        // processed before the test looks at focus.
        QTest::keyClick(QApplication::focusWidget(), k);
        QTest::qWait(10);
    }
};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TstCheckDoc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkNumber_data();
    void checkNumber();
    void againstStdnum();
    void checker();
    void checkerFromDescription();
    void masks_data();
    void masks();
    void blankCharacter();
    void focusLoss_data();
    void focusLoss();
    void textAssignedInCode();
    void dataAware();
    void dataAwareRefusal();
    void dataAwareMask();
    void withNavigator();
    void editDescriptions();
    void pictures();
    void alphanumericCnpj_data();
    void alphanumericCnpj();
    void alphanumericEdit();
};

// Rows give the input, the mode to check in, the expected result, the kind reported and the
// output. When the digit count fits, a failed check still outputs the bare digits, e.g.
// "111.444.777-45" gives "11144477745". A short input, a letter or an empty input gives empty
// output. In automatic mode, 11 wrong digits give an empty output and the kind stays moAutoDetect.
// 14 wrong digits, however, give the bare digits.
void TstCheckDoc::checkNumber_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("output");
    const QString cpf = QStringLiteral("111.444.777-35");
    const QString cnpj = QStringLiteral("11.222.333/0001-81");
    QTest::newRow("cpf bare") << "11144477735" << int(moCPF) << true << int(moCPF) << cpf;
    QTest::newRow("cpf printed") << cpf << int(moCPF) << true << int(moCPF) << cpf;
    // Blanks and any separators are dropped before checking, so only the digit sequence counts.
    QTest::newRow("cpf with blanks") << " 111 444 777 35 " << int(moCPF) << true << int(moCPF) << cpf;
    QTest::newRow("cpf odd separators") << "1/1-1.444 77735" << int(moCPF) << true << int(moCPF) << cpf;
    // againstStdnum skips numbers made of one repeated digit, so this row alone fixes that case:
    // it is accepted and printed.
    QTest::newRow("eleven zeros") << "00000000000" << int(moCPF) << true << int(moCPF) << "000.000.000-00";
    QTest::newRow("cpf last digit wrong") << "11144477736" << int(moCPF) << false << int(moCPF) << "11144477736";
    QTest::newRow("cpf first check digit wrong") << "111.444.777-45" << int(moCPF) << false << int(moCPF) << "11144477745";
    QTest::newRow("cpf short") << "1114447773" << int(moCPF) << false << int(moCPF) << "";
    QTest::newRow("cpf letter") << "1114447773X" << int(moCPF) << false << int(moCPF) << "";
    QTest::newRow("cpf empty") << "" << int(moCPF) << false << int(moCPF) << "";
    QTest::newRow("cnpj as cpf") << "11222333000181" << int(moCPF) << false << int(moCPF) << "";
    QTest::newRow("cnpj bare") << "11222333000181" << int(moCGC) << true << int(moCGC) << cnpj;
    QTest::newRow("cnpj printed") << cnpj << int(moCGC) << true << int(moCGC) << cnpj;
    QTest::newRow("cnpj wrong") << "11222333000182" << int(moCGC) << false << int(moCGC) << "11222333000182";
    QTest::newRow("auto cpf") << "11144477735" << int(moAutoDetect) << true << int(moCPF) << cpf;
    QTest::newRow("auto cnpj") << cnpj << int(moAutoDetect) << true << int(moCGC) << cnpj;
    QTest::newRow("auto 11 wrong") << "11144477736" << int(moAutoDetect) << false << int(moAutoDetect) << "";
    QTest::newRow("auto 14 wrong") << "11222333000182" << int(moAutoDetect) << false << int(moAutoDetect)
                                   << "11222333000182";
    QTest::newRow("auto partial") << "123.45" << int(moAutoDetect) << false << int(moAutoDetect) << "";
}

void TstCheckDoc::checkNumber()
{
    QFETCH(QString, input);
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    QFETCH(QString, output);
    // Both outputs are preset to values that differ from most expected ones. The comparisons
    // therefore prove that CheckDocNumber writes kind and output on failing paths too.
    TCheckDocMode found = moCGC;
    QString out = QStringLiteral("junk");
    QCOMPARE(CheckDocNumber(input, TCheckDocMode(mode), found, out), ok);
    QCOMPARE(int(found), kind);
    QCOMPARE(out, output);
}

// Any difference from stdnum on validity or printed form fails the test, with the number named.
// The script uses a fixed seed so runs repeat. It builds 1500 random bases with stdnum's check
// digits. In every third number it shifts one digit by 1 to 9 modulo 10, so that digit always
// changes. Validity is taken from stdnum's is_valid, not assumed from the change.
void TstCheckDoc::againstStdnum()
{
    // python3-stdnum builds valid numbers and spoils some; it also says how it prints them.
    QProcess py;
    // The script accepts either calc_check_digits or _calc_check_digits, whichever the installed
    // module has.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral(R"(
import random
from stdnum.br import cpf, cnpj
random.seed(20261213)
for i in range(1500):
    kind = random.choice(['cpf', 'cnpj'])
    m = cpf if kind == 'cpf' else cnpj
    base = ''.join(random.choice('0123456789') for _ in range(9 if kind == 'cpf' else 12))
    calc = getattr(m, 'calc_check_digits', None) or getattr(m, '_calc_check_digits')
    number = base + calc(base)
    if i % 3 == 0:
        pos = random.randrange(len(number))
        number = number[:pos] + str((int(number[pos]) + random.randrange(1, 10)) % 10) + number[pos + 1:]
    if len(set(number)) == 1:
        continue
    valid = m.is_valid(number)
    print(kind, number, int(valid), m.format(number) if valid else '-')
)")});
    // These messages name the missing dependency, so a failing run says what to install rather
    // than just failing.
    QVERIFY2(py.waitForStarted(), "/usr/bin/python3 missing (Debian package python3)");
    QVERIFY(py.waitForFinished(120000));
    QVERIFY2(py.exitCode() == 0, qPrintable(QStringLiteral("python3-stdnum missing? ") + QString::fromUtf8(py.readAllStandardError())));
    int checked = 0, valid = 0;
    for (const QByteArray &line : py.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Lines that do not split into exactly four fields, such as the empty text after the final
        // newline, are skipped.
        if (f.size() != 4)
            continue;
        const TCheckDocMode mode = f[0] == "cpf" ? moCPF : moCGC;
        const QString number = QString::fromLatin1(f[1]);
        TCheckDocMode kind;
        QString out;
        const bool ok = CheckDocNumber(number, mode, kind, out);
        // The number is the failure message, so a mismatch points to the exact input.
        QVERIFY2(ok == (f[2] == "1"), f[1].constData());
        if (ok) {
            QCOMPARE(out, QString::fromLatin1(f[3]));
            // Automatic detection finds the same kind.
            QVERIFY(CheckDocNumber(number, moAutoDetect, kind, out));
            QCOMPARE(kind, mode);
            ++valid;
        }
        ++checked;
    }
    // The lower bounds catch a script that prints far fewer lines than it should. About a third of
    // the numbers are altered and a few are skipped, so roughly 1500 are checked and most of them
    // are valid.
    QVERIFY(checked > 1400 && valid > 800);
}

// The non-visual checker starts in moCPF with empty input and a false result. Setting either Input
// or Mode checks again at once. A 14-digit input therefore fails in CPF mode with empty output,
// and passes after the switch to moCGC.
void TstCheckDoc::checker()
{
    TCheckDoc c(nullptr);
    QCOMPARE(c.Mode(), moCPF);
    QVERIFY(c.Input().isEmpty());
    QVERIFY(!c.Result());
    c.SetInput(QStringLiteral("11222333000181"));
    QVERIFY(!c.Result());
    QVERIFY(c.Output().isEmpty());
    c.SetMode(moCGC); // checks the same input again
    QVERIFY(c.Result());
    QCOMPARE(c.Output(), QStringLiteral("11.222.333/0001-81"));
    c.SetMode(moAutoDetect);
    QVERIFY(c.Result());
    c.SetInput(QStringLiteral("11144477735"));
    QCOMPARE(c.Output(), QStringLiteral("111.444.777-35"));
    // Output and Result only change by checking.
    c.SetOutput(QStringLiteral("x"));
    c.SetResult(false);
    QCOMPARE(c.Output(), QStringLiteral("111.444.777-35"));
    QVERIFY(c.Result());
    // The same holds when the value is set through Qt's dynamic property path.
    c.setProperty("Result", false);
    QVERIFY(c.Result());
}

// Streams a form holding a checker, then reads it back. About is not written. Output and Result
// are written even though they are derived. Writing the read form must give the same text byte for
// byte.
void TstCheckDoc::checkerFromDescription()
{
    auto form = std::make_unique<vcl::TForm>(vcl::Application());
    form->SetName(QStringLiteral("Holder"));
    auto *c = new TCheckDoc(form.get());
    c->SetName(QStringLiteral("CheckDoc1"));
    c->SetAbout(QStringLiteral("x"));
    c->SetMode(moCGC);
    c->SetInput(QStringLiteral("11222333000181"));
    const QByteArray text = classes::WriteComponent(form.get());
    QVERIFY(!text.contains("About"));
    QVERIFY(text.contains("Output = '11.222.333/0001-81'"));
    QVERIFY(text.contains("Result = True"));
    // The original form is destroyed first, so anything found afterwards can only come from the
    // written text.
    form.reset();
    auto read = std::make_unique<vcl::TForm>(vcl::Application());
    classes::ReadComponent(read.get(), text);
    auto *back = classes::FindChild<TCheckDoc>(read.get(), QStringLiteral("CheckDoc1"));
    QVERIFY(back);
    // Input was read before Mode; the stored mode checked it again.
    QCOMPARE(back->Mode(), moCGC);
    QVERIFY(back->Result());
    QCOMPARE(back->Output(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(classes::WriteComponent(read.get()), text);
}

// Masks use the "pattern;save literals;blank character" form. With opMaskSave the middle field is
// 1, without it 0. Automatic mode, or any option set without opUseMask, gives no mask.
void TstCheckDoc::masks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("mask");
    QTest::newRow("cpf") << int(moCPF) << int(kAll) << "999\\.999\\.999\\-99;1;_";
    QTest::newRow("cnpj") << int(moCGC) << int(kAll) << "99\\.999\\.999\\/9999\\-99;1;_";
    QTest::newRow("auto") << int(moAutoDetect) << int(kAll) << "";
    QTest::newRow("cpf digits only") << int(moCPF) << int(opUseMask) << "999\\.999\\.999\\-99;0;_";
    QTest::newRow("no mask") << int(moCGC) << int(opMaskSave | opAllowBlankValue) << "";
    QTest::newRow("no mask, then auto") << int(moAutoDetect) << int(opMaskSave | opAllowBlankValue) << "";
}

// First checks the defaults of a fresh edit: the CPF mask, kAll and '_' as the blank character.
// Then it applies the row.
void TstCheckDoc::masks()
{
    QFETCH(int, mode);
    QFETCH(int, options);
    QFETCH(QString, mask);
    TCheckDocEdit e(nullptr);
    QCOMPARE(e.EditMask(), QStringLiteral("999\\.999\\.999\\-99;1;_"));
    QCOMPARE(e.Options(), kAll);
    QCOMPARE(e.DefaultBlank(), QChar(u'_'));
    e.SetMode(TCheckDocMode(mode));
    e.SetOptions(TCheckDocOptions(options));
    QCOMPARE(e.EditMask(), mask);
    // Without opUseMask the computed mask is left as it was; only the edit's mask goes.
    if (TCheckDocOptions(options).testFlag(opUseMask))
        QCOMPARE(e.GetInternalMask(), mask);
    // The base only computes.
    TCustomCheckDocEdit base(nullptr);
    base.SetMode(TCheckDocMode(mode));
    base.SetOptions(TCheckDocOptions(options));
    if (TCheckDocOptions(options).testFlag(opUseMask))
        QCOMPARE(base.GetInternalMask(), mask);
    QVERIFY(base.EditMask().isEmpty());
}

// A blank character set while the mask is off is kept. It appears once opUseMask returns. An empty
// masked edit then shows "#" in all eleven digit places, between the literal separators.
void TstCheckDoc::blankCharacter()
{
    TCheckDocEdit e(nullptr);
    e.SetOptions(opAllowBlankValue);
    QVERIFY(e.EditMask().isEmpty());
    e.SetDefaultBlank(QLatin1Char('#'));
    QVERIFY(e.EditMask().isEmpty());
    e.SetOptions(opUseMask | opMaskSave);
    QCOMPARE(e.EditMask(), QStringLiteral("999\\.999\\.999\\-99;1;#"));
    QCOMPARE(e.LineEdit()->text(), QStringLiteral("###.###.###-##"));
}

// Each row sets mode and options, types into the edit, then presses Tab. It expects the events,
// the one error message or none, and the resulting Text. "exit" is recorded only when focus really
// left the edit.
void TstCheckDoc::focusLoss_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    const QStringList right{"right", "exit"}, invalidLeaves{"invalid", "exit"}, invalidStays{"invalid"};
    // kAll without opAllowInvalidExit: a rejected entry raises the invalid message and keeps the
    // focus.
    const int strict = int(opAllowBlankValue | opMaskSave | opUseMask);
    QTest::newRow("cpf valid") << int(moCPF) << int(kAll) << "11144477735" << right << "" << "111.444.777-35";
    // An empty masked CPF counts as right because opAllowBlankValue is set. Text gives the
    // literals with spaces in the blank places.
    QTest::newRow("cpf empty") << int(moCPF) << int(kAll) << "" << right << "" << "   .   .   -  ";
    QTest::newRow("cpf wrong, may leave") << int(moCPF) << int(kAll) << "11144477736" << invalidLeaves << ""
                                         << "111.444.777-36";
    QTest::newRow("cpf partly typed, may leave")
        << int(moCPF) << int(kAll) << "12345" << invalidLeaves << "" << "123.45 .   -  ";
    QTest::newRow("cpf wrong, strict") << int(moCPF) << strict << "11144477736" << invalidStays << "CPF inválido!"
                                       << "111.444.777-36";
    QTest::newRow("cpf partly typed, strict")
        << int(moCPF) << strict << "12345" << invalidStays << "CPF inválido!" << "123.45 .   -  ";
    // Without opAllowBlankValue, the same empty entry is refused like a wrong number.
    QTest::newRow("cpf empty, blank refused")
        << int(moCPF) << int(opMaskSave | opUseMask) << "" << invalidStays << "CPF inválido!" << "   .   .   -  ";
    QTest::newRow("cpf digits only") << int(moCPF) << int(opAllowBlankValue | opUseMask) << "11144477735" << right
                                     << "" << "11144477735";
    QTest::newRow("cnpj valid") << int(moCGC) << int(kAll) << "11222333000181" << right << ""
                                << "11.222.333/0001-81";
    QTest::newRow("cnpj wrong, strict") << int(moCGC) << strict << "11222333000182" << invalidStays
                                        << "CNPJ inválido!" << "11.222.333/0001-82";
    QTest::newRow("auto cpf printed") << int(moAutoDetect) << int(kAll) << "11144477735" << right << ""
                                      << "111.444.777-35";
    QTest::newRow("auto cnpj printed") << int(moAutoDetect) << int(kAll) << "11222333000181" << right << ""
                                       << "11.222.333/0001-81";
    // In automatic mode there is no mask. Two typed blanks end as empty Text and count as right.
    QTest::newRow("auto empty") << int(moAutoDetect) << int(kAll) << "  " << right << "" << "";
    QTest::newRow("auto 11 wrong, strict") << int(moAutoDetect) << strict << "11144477736" << invalidStays
                                           << "CPF inválido!" << "11144477736";
    QTest::newRow("auto 14 wrong, strict") << int(moAutoDetect) << strict << "11222333000182" << invalidStays
                                           << "CNPJ inválido!" << "11222333000182";
    // A digit count that fits neither kind is reported with the CNPJ message in automatic mode.
    QTest::newRow("auto 13 digits, strict") << int(moAutoDetect) << strict << "1122233300018" << invalidStays
                                            << "CNPJ inválido!" << "1122233300018";
    QTest::newRow("auto 11 wrong, may leave") << int(moAutoDetect) << int(kAll) << "11144477736" << invalidLeaves
                                              << "" << "11144477736";
}

void TstCheckDoc::focusLoss()
{
    QFETCH(int, mode);
    QFETCH(int, options);
    QFETCH(QString, typed);
    QFETCH(QStringList, events);
    QFETCH(QString, error);
    QFETCH(QString, text);
    Form f;
    f.doc->SetMode(TCheckDocMode(mode));
    f.doc->SetOptions(TCheckDocOptions(options));
    f.doc->SetInvalidCPFMessage(QStringLiteral("CPF inválido!"));
    f.doc->SetInvalidCGCMessage(QStringLiteral("CNPJ inválido!"));
    QVERIFY(f.show());
    f.doc->SetFocus();
    // Clearing here means only events caused by the typing and the Tab are compared.
    f.events.clear();
    f.type(typed);
    QVERIFY(f.events.isEmpty()); // typing checks nothing
    f.key(Qt::Key_Tab);
    QCOMPARE(f.events, events);
    QCOMPARE(f.errors, error.isEmpty() ? QStringList() : QStringList{error});
    // Whether focus should stay is read from the expected events: no "exit" means the edit kept
    // the focus.
    const bool stays = !events.contains(QLatin1String("exit"));
    QCOMPARE(f.doc->Focused(), stays);
    QCOMPARE(f.next->Focused(), !stays);
    QCOMPARE(f.doc->Text(), text);
    // SelLength is compared with the displayed text length, which includes mask literals and
    // blanks.
    if (stays) // the rejected entry is selected for retyping
        QCOMPARE(f.doc->SelLength(), f.doc->LineEdit()->text().size());
}

// Assigning Text from code checks at once, even while another control has focus. A valid number
// only fires "right" and leaves focus where it was. A wrong one raises EInvalidCPFCGC straight to
// the caller, keeps the rejected text and pulls the focus to the edit.
void TstCheckDoc::textAssignedInCode()
{
    Form f;
    f.doc->SetOptions(opAllowBlankValue | opMaskSave | opUseMask);
    f.doc->SetInvalidCPFMessage(QStringLiteral("CPF inválido!"));
    QVERIFY(f.show());
    f.next->SetFocus();
    f.events.clear();
    f.doc->SetText(QStringLiteral("111.444.777-35"));
    QCOMPARE(f.events, QStringList{"right"});
    QVERIFY(f.next->Focused());
    bool raised = false;
    try {
        f.doc->SetText(QStringLiteral("111.444.777-36"));
    } catch (const EInvalidCPFCGC &e) {
        raised = true;
        QCOMPARE(e.Message(), QStringLiteral("CPF inválido!"));
    }
    QVERIFY(raised);
    // Focus is checked only after pending events are processed.
    QTest::qWait(10);
    QVERIFY(f.doc->Focused());
    QCOMPARE(f.doc->Text(), QStringLiteral("111.444.777-36"));
    // With the invalid exit allowed only the event fires.
    f.doc->SetOptions(kAll);
    f.events.clear();
    f.doc->SetText(QStringLiteral("111.444.777-37"));
    QCOMPARE(f.events, QStringList{"invalid"});
}

namespace {

// Creates a FoxPro table with one record in a temporary directory. It then puts a second table
// component over the same files, owned by the form and linked through a data source. That table is
// left closed, so tests can watch what opening it does. The plain checking edit is swapped for a
// data-aware one at the same place. OnExit is not hooked here, so "exit" never appears in these
// tests.
struct DataForm : Form {
    QTemporaryDir dir;
    db::TTable *table;
    db::TDataSource *source;
    TDBCheckDocEdit *dbdoc;
    DataForm()
    {
        // This local table only creates and fills the file and is closed again before the form's
        // table uses it.
        db::TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("CLIENTES"));
        t.SetTableType(db::ttFoxPro);
        // A width of 14 holds the printed CPF "111.444.777-35" with its separators.
        t.FieldDefs() = {fd("NOME", db::ftString, 20), fd("CPF", db::ftString, 14)};
        t.CreateTable();
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Maria"));
        t.FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("111.444.777-35"));
        t.Post();
        t.Close();
        table = new db::TTable(form.get());
        table->SetName(QStringLiteral("tbClientes"));
        table->SetDatabaseName(dir.path());
        table->SetTableName(QStringLiteral("CLIENTES"));
        source = new db::TDataSource(form.get());
        source->SetName(QStringLiteral("dsClientes"));
        source->SetDataSet(table);
        delete doc;
        doc = nullptr;
        dbdoc = new TDBCheckDocEdit(form.get());
        dbdoc->SetName(QStringLiteral("dbedtCPF"));
        dbdoc->SetParent(form.get());
        dbdoc->SetBounds(8, 8, 140, 21);
        dbdoc->SetDataSource(source);
        dbdoc->SetDataField(QStringLiteral("CPF"));
        dbdoc->OnRightCheck = [this](classes::TComponent *) { events << QStringLiteral("right"); };
        dbdoc->OnInvalidCheck = [this](classes::TComponent *) { events << QStringLiteral("invalid"); };
        dbdoc->SetInvalidCPFMessage(QStringLiteral("CPF inválido!"));
    }
    // Reads the field of the current record, so it shows what the record holds rather than what
    // the control displays.
    QString stored() const { return table->FieldByName(QStringLiteral("CPF"))->AsString(); }
};

} // namespace

// While the table is closed, the control is read-only. Once the table opens, field and control
// share the CPF mask. Typing puts the table into edit mode, but the record keeps its number until
// Tab checks, formats and writes "529.982.247-25". Post, close and reopen prove the value reached
// the file.
void TstCheckDoc::dataAware()
{
    DataForm f;
    QVERIFY(f.dbdoc->LineEdit()->isReadOnly());
    f.table->Open();
    // Activation gave the string field the control's mask; the data change brought it back.
    QCOMPARE(f.table->FieldByName(QStringLiteral("CPF"))->EditMask(), QStringLiteral("999\\.999\\.999\\-99;1;_"));
    QCOMPARE(f.dbdoc->EditMask(), QStringLiteral("999\\.999\\.999\\-99;1;_"));
    QCOMPARE(f.dbdoc->Text(), QStringLiteral("111.444.777-35"));
    QVERIFY(f.show());
    f.dbdoc->SetFocus();
    f.dbdoc->SelectAll();
    // Only digits are typed; the mask supplies the separators.
    f.type(QStringLiteral("52998224725"));
    QCOMPARE(f.table->State(), db::dsEdit);
    QCOMPARE(f.stored(), QStringLiteral("111.444.777-35"));
    f.key(Qt::Key_Tab);
    QCOMPARE(f.events, QStringList{"right"});
    QVERIFY(f.next->Focused());
    QCOMPARE(f.stored(), QStringLiteral("529.982.247-25"));
    f.table->Post();
    f.table->Close();
    f.table->Open();
    QCOMPARE(f.stored(), QStringLiteral("529.982.247-25"));
    // Leaving without a change writes nothing and checks nothing.
    f.events.clear();
    f.dbdoc->SetFocus();
    f.key(Qt::Key_Tab);
    QVERIFY(f.events.isEmpty());
    QCOMPARE(f.table->State(), db::dsBrowse);
}

// With strict options a wrong number is refused on Tab. The message goes through the application
// handler, focus stays, and all 14 shown characters are selected. Posting from code raises the
// same exception and leaves the table in edit mode. Esc brings back the record's number, after
// which Tab leaves without changing it. Once read-only is set after Cancel, typing no longer
// starts an edit.
void TstCheckDoc::dataAwareRefusal()
{
    DataForm f;
    f.dbdoc->SetOptions(opAllowBlankValue | opMaskSave | opUseMask);
    f.table->Open();
    QVERIFY(f.show());
    f.dbdoc->SetFocus();
    f.dbdoc->SelectAll();
    f.type(QStringLiteral("52998224726"));
    f.key(Qt::Key_Tab);
    // Refused: the focus stays, all is selected, the record keeps its number.
    QCOMPARE(f.events, QStringList{"invalid"});
    QCOMPARE(f.errors, QStringList{"CPF inválido!"});
    QVERIFY(f.dbdoc->Focused());
    QCOMPARE(f.dbdoc->SelLength(), 14);
    QCOMPARE(f.stored(), QStringLiteral("111.444.777-35"));
    // Posting from code meets the same check.
    bool raised = false;
    try {
        f.table->Post();
    } catch (const EInvalidCPFCGC &) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(f.table->State(), db::dsEdit);
    QCOMPARE(f.stored(), QStringLiteral("111.444.777-35"));
    // Esc brings the record's number back; then leaving is fine.
    f.key(Qt::Key_Escape);
    QCOMPARE(f.dbdoc->Text(), QStringLiteral("111.444.777-35"));
    f.events.clear();
    f.key(Qt::Key_Tab);
    QVERIFY(f.next->Focused());
    QCOMPARE(f.stored(), QStringLiteral("111.444.777-35"));
    // A read-only link refuses typing.
    f.table->Cancel();
    f.dbdoc->SetReadOnly(true);
    f.dbdoc->SetFocus();
    f.type(QStringLiteral("1"));
    QCOMPARE(f.table->State(), db::dsBrowse);
}

// Dropping opUseMask empties the control's mask, but the field keeps the one it was given. After
// Refresh, the control takes the field's mask again. Choosing CNPJ with the mask on re-masks the
// field. Unlinking the data source leaves no field, no text and no mask.
void TstCheckDoc::dataAwareMask()
{
    DataForm f;
    f.table->Open();
    db::TField *field = f.table->FieldByName(QStringLiteral("CPF"));
    f.dbdoc->SetOptions(opAllowBlankValue | opAllowInvalidExit);
    QVERIFY(f.dbdoc->EditMask().isEmpty());
    // The field keeps the mask it was given; the next data change brings it back.
    QCOMPARE(field->EditMask(), QStringLiteral("999\\.999\\.999\\-99;1;_"));
    f.table->Refresh();
    QCOMPARE(f.dbdoc->EditMask(), field->EditMask());
    // A new mode gives the field the new mask.
    f.dbdoc->SetOptions(kAll);
    f.dbdoc->SetMode(moCGC);
    QCOMPARE(field->EditMask(), QStringLiteral("99\\.999\\.999\\/9999\\-99;1;_"));
    // Without a data source the control is empty and unmasked.
    f.dbdoc->SetDataSource(nullptr);
    QVERIFY(!f.dbdoc->Field());
    QVERIFY(f.dbdoc->Text().isEmpty());
    QVERIFY(f.dbdoc->EditMask().isEmpty());
}

// With strict options, Return on a wrong number keeps the focus, records exactly one message and
// shows the edit in yellow. Typing the right number then replaces the selected rejected entry.
// Return moves on, stores the formatted number and shows the edit in white.
void TstCheckDoc::withNavigator()
{
    // The data-aware document edit is on the navigator's list: Enter checks and moves on.
    DataForm f;
    f.dbdoc->SetOptions(opAllowBlankValue | opMaskSave | opUseMask);
    Enter::TZWEnter navigator(f.form.get());
    // Auto-skip would leave at the last free place, before the last digit.
    navigator.SetAutoSkip(false);
    f.table->Open();
    QVERIFY(f.show());
    f.dbdoc->SetFocus();
    f.dbdoc->SelectAll();
    f.type(QStringLiteral("52998224726"));
    f.key(Qt::Key_Return);
    QVERIFY(f.dbdoc->Focused());
    QCOMPARE(f.errors.join(QLatin1Char('|')), QStringLiteral("CPF inválido!"));
    QCOMPARE(f.dbdoc->Color(), vcl::TColor(vcl::clYellow));
    f.type(QStringLiteral("52998224725"));
    f.key(Qt::Key_Return);
    QVERIFY(f.next->Focused());
    QCOMPARE(f.stored(), QStringLiteral("529.982.247-25"));
    QCOMPARE(f.dbdoc->Color(), vcl::TColor(vcl::clWhite));
}

// Streams a form with a plain and a data-aware checking edit. About and EditMask are not written,
// because the mask is rebuilt from Mode, Options and DefaultBlank on reading. The read edit's mask
// ending in "; " proves this. Writing the read form must reproduce the text exactly.
void TstCheckDoc::editDescriptions()
{
    DataForm f;
    auto *doc = new TCheckDocEdit(f.form.get());
    doc->SetName(QStringLiteral("edtCNPJ"));
    doc->SetParent(f.form.get());
    doc->SetMode(moCGC);
    doc->SetOptions(opAllowBlankValue | opUseMask | opMaskSave);
    doc->SetDefaultBlank(QLatin1Char(' '));
    doc->SetInvalidCGCMessage(QStringLiteral("CNPJ inválido!"));
    doc->SetText(QStringLiteral("11.222.333/0001-81"));
    doc->SetAbout(QStringLiteral("not stored"));
    f.dbdoc->SetMode(moAutoDetect);
    f.dbdoc->SetReadOnly(true);
    const QByteArray text = classes::WriteComponent(f.form.get());
    const QString written = QString::fromUtf8(text);
    QVERIFY(!written.contains(QStringLiteral("About")));
    QVERIFY(!written.contains(QStringLiteral("EditMask")));
    // Only the ASCII prefix of the message is matched, so the test does not depend on how the
    // written text encodes the accented letter.
    for (const char *p : {"Mode = moCGC", "Options = [opAllowBlankValue, opMaskSave, opUseMask]", "DefaultBlank = ' '",
                          "InvalidCGCMessage = 'CNPJ inv", "Text = '11.222.333/0001-81'",
                          "DataField = 'CPF'", "DataSource = dsClientes", "Mode = moAutoDetect"})
        QVERIFY2(written.contains(QString::fromUtf8(p)), p);
    // Destroying the form also destroys the table and the source. Every control found below comes
    // from the written text alone.
    f.form.reset();
    auto read = std::make_unique<vcl::TForm>(vcl::Application());
    classes::ReadComponent(read.get(), text);
    auto *back = classes::FindChild<TCheckDocEdit>(read.get(), QStringLiteral("edtCNPJ"));
    auto *dbBack = classes::FindChild<TDBCheckDocEdit>(read.get(), QStringLiteral("dbedtCPF"));
    QVERIFY(back && dbBack);
    QCOMPARE(back->Mode(), moCGC);
    QCOMPARE(back->Options(), opAllowBlankValue | opUseMask | opMaskSave);
    QCOMPARE(back->DefaultBlank(), QChar(u' '));
    QCOMPARE(back->EditMask(), QStringLiteral("99\\.999\\.999\\/9999\\-99;1; "));
    QCOMPARE(back->Text(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(back->InvalidCGCMessage(), QStringLiteral("CNPJ inválido!"));
    QCOMPARE(dbBack->Mode(), moAutoDetect);
    QVERIFY(dbBack->ReadOnly());
    QCOMPARE(dbBack->DataField(), QStringLiteral("CPF"));
    QCOMPARE(classes::WriteComponent(read.get()), text);
}

// Lays out a table edit, an empty CPF edit with partly typed digits, a CNPJ edit, an automatic
// edit and a disabled edit, then saves a screenshot. The CNPJ and disabled edits must show their
// whole text inside the frame. The partly typed CPF edit shows '_' in its free places, whereas
// Text in focusLoss gave spaces.
void TstCheckDoc::pictures()
{
    DataForm f;
    f.form->SetClientSize(330, 190);
    f.table->Open();
    // Adds a label and a checking edit at the given top. The label is 4 pixels lower so it lines
    // up with the edit's text.
    auto add = [&](const char *name, int top, TCheckDocMode mode, const char *value) {
        auto *label = new vcl::TLabel(f.form.get());
        label->SetParent(f.form.get());
        label->SetBounds(8, top + 4, 120, 13);
        label->SetCaption(QString::fromUtf8(name));
        auto *e = new TCheckDocEdit(f.form.get());
        e->SetParent(f.form.get());
        e->SetBounds(130, top, 140, 21);
        e->SetMode(mode);
        e->SetText(QString::fromLatin1(value));
        return e;
    };
    f.dbdoc->SetBounds(130, 8, 140, 21);
    auto *lbl = new vcl::TLabel(f.form.get());
    lbl->SetParent(f.form.get());
    lbl->SetBounds(8, 12, 120, 13);
    lbl->SetCaption(QStringLiteral("CPF (tabela):"));
    auto *cpf = add("CPF:", 36, moCPF, "");
    auto *cnpj = add("CNPJ:", 64, moCGC, "11.222.333/0001-81");
    add("CPF ou CNPJ:", 92, moAutoDetect, "52998224725");
    auto *disabled = add("Desabilitado:", 120, moCPF, "111.444.777-35");
    disabled->SetEnabled(false);
    f.next->SetBounds(130, 150, 140, 21);
    QVERIFY(f.show());
    cpf->SetFocus();
    Form::type(QStringLiteral("12345"));
    vcl::testing::screenshot(f.form->GrabWindow(), QStringLiteral("checkdoc_form"));
    // Every edit shows its whole text inside its frame.
    for (TCheckDocEdit *e : {cnpj, disabled}) {
        QLineEdit *le = e->LineEdit();
        // The 4-pixel margin leaves room for the line edit's frame and padding.
        QVERIFY(le->fontMetrics().horizontalAdvance(le->text()) < le->width() - 4);
    }
    QCOMPARE(cpf->LineEdit()->text(), QStringLiteral("123.45_.___-__"));
}

// With the alphanumeric option, the first twelve CNPJ characters may be letters, but the check
// digits must still be digits. Lower case is accepted and printed in capitals. A wrong check digit
// outputs the bare characters in capitals. A letter in the check digits gives empty output. CPF
// rejects letters even with the option on.
void TstCheckDoc::alphanumericCnpj_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("alnum");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("output");
    QTest::newRow("official, option on") << "12.ABC.345/01DE-35" << int(moCGC) << true << true << "12.ABC.345/01DE-35";
    QTest::newRow("official 2, bare") << "AA345678000A29" << int(moCGC) << true << true << "AA.345.678/000A-29";
    QTest::newRow("lower case") << "12abc34501de35" << int(moCGC) << true << true << "12.ABC.345/01DE-35";
    QTest::newRow("option off") << "12.ABC.345/01DE-35" << int(moCGC) << false << false << "";
    QTest::newRow("wrong check digit") << "12.ABC.345/01DE-36" << int(moCGC) << true << false << "12ABC34501DE36";
    QTest::newRow("letter as check digit") << "12.ABC.345/01DE-3A" << int(moCGC) << true << false << "";
    QTest::newRow("numeric still right") << "11.222.333/0001-81" << int(moCGC) << true << true << "11.222.333/0001-81";
    QTest::newRow("auto-detect") << "12ABC34501DE35" << int(moAutoDetect) << true << true << "12.ABC.345/01DE-35";
    QTest::newRow("CPF takes no letters") << "123.456.78A-09" << int(moCPF) << true << false << "";
}

// The free function and TCheckDoc must agree on each row. Turning the option the other way must
// make a valid input that contains letters fail. All-digit inputs are not compared after the
// switch.
void TstCheckDoc::alphanumericCnpj()
{
    QFETCH(QString, input);
    QFETCH(int, mode);
    QFETCH(bool, alnum);
    QFETCH(bool, ok);
    QFETCH(QString, output);
    TCheckDocMode found;
    QString out;
    QCOMPARE(CheckDocNumber(input, TCheckDocMode(mode), found, out, alnum), ok);
    QCOMPARE(out, output);
    TCheckDoc checker;
    checker.SetMode(TCheckDocMode(mode));
    checker.SetAlphanumericCNPJ(alnum);
    checker.SetInput(input);
    QCOMPARE(checker.Result(), ok);
    // Switching the option checks the input again.
    checker.SetAlphanumericCNPJ(!alnum);
    if (input.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) && ok)
        QVERIFY(!checker.Result());
}

// Each Form lives in its own block. The first one's destructor clears the application handler, so
// it must run before the second installs its own, not after.
void TstCheckDoc::alphanumericEdit()
{
    {
        // Typed in lower case into the CNPJ mask, taken as capitals, accepted on leaving.
        Form f;
        f.doc->SetMode(moCGC);
        f.doc->SetAlphanumericCNPJ(true);
        f.doc->SetInvalidCGCMessage(QStringLiteral("CNPJ inválido!"));
        QVERIFY(f.show());
        f.doc->SetFocus();
        f.type(QStringLiteral("12abc34501de35"));
        // The letters reach the CNPJ mask as capitals while typing, before any check.
        QCOMPARE(f.doc->LineEdit()->text(), QStringLiteral("12.ABC.345/01DE-35"));
        f.key(Qt::Key_Tab);
        QVERIFY(f.errors.isEmpty());
        QVERIFY(f.next->Focused());
    }
    {
        // Without the option the letters do not get in.
        Form g;
        g.doc->SetMode(moCGC);
        QVERIFY(g.show());
        g.doc->SetFocus();
        g.type(QStringLiteral("12ab"));
        // Without the option, typed letters are kept out of the field in either case.
        QVERIFY(!g.doc->LineEdit()->text().contains(QLatin1Char('A')));
        QVERIFY(!g.doc->LineEdit()->text().contains(QLatin1Char('a')));
    }
}

// Supplies main, which creates the application object and runs each private slot in declaration
// order, feeding data slots to their tests.
QTEST_MAIN(TstCheckDoc)
#include "tst_checkdoc.moc"
