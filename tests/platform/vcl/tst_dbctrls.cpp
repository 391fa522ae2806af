// The data-aware edit over a real table: reading on data change, edit state
// on typing, writing on exit and post, Esc, characters a field refuses, a
// refused exit that keeps the focus, and form descriptions.
#include "../db/TableDefs.h"
#include "DBCtrls.h"
#include "DataSource.h"
#include "FormDescription.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "FormatSettings.h"
#include "Table.h"
#include "VclTesting.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace db;

using testdefs::fd;

namespace {

// Builds a FoxPro table CLIENTES in a temporary directory and a form named Ficha holding a closed
// TTable, a TDataSource, two TDBEdit controls bound to NOME and SALDO, and one plain TEdit; each
// test builds its own fixture, opens the table itself and drives the controls through keys sent to
// the focused widget.
struct Fixture {
    // The table file lives here, so the directory must outlive every Open of the table, including
    // the one on the form read back in formDescription.
    QTemporaryDir dir;
    // The table, source and edits are created with this form passed as owner, and the fixture
    // keeps only raw pointers to them.
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(vcl::Application());
    TTable *table;
    TDataSource *source;
    vcl::TDBEdit *nome;
    vcl::TDBEdit *saldo;
    vcl::TEdit *other;
    QStringList errors;

    Fixture()
    {
        // A separate local table writes the file and two records, then closes, so the fixture's
        // own table starts closed and each test decides when to open it.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("CLIENTES"));
        t.SetTableType(ttFoxPro);
        // NOME's size of 20 is what readsOnDataChange expects as the edit's MaxLength; SALDO, a
        // BCD field, is expected to give 0.
        t.FieldDefs() = {fd("NOME", ftString, 20), fd("SALDO", ftBCD, 10, 2)};
        t.CreateTable();
        t.Open();
        // Order matters: Maria is the first record shown after Open and Pedro is reached by one
        // Next.
        for (const auto &[n, s] : {std::pair{"Maria", 1.5}, std::pair{"Pedro", 20.0}}) {
            t.Append();
            t.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(n));
            t.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(s);
            t.Post();
        }
        t.Close();

        form->SetName(QStringLiteral("Ficha"));
        form->SetClientSize(300, 120);
        table = new TTable(form.get());
        table->SetName(QStringLiteral("tbClientes"));
        table->SetDatabaseName(dir.path());
        table->SetTableName(QStringLiteral("CLIENTES"));
        source = new TDataSource(form.get());
        source->SetName(QStringLiteral("dsClientes"));
        source->SetDataSet(table);
        nome = addEdit("dbedtNome", "NOME", 8);
        saldo = addEdit("dbedtSaldo", "SALDO", 36);
        // A plain edit with no data link, used to check that GetDataLink returns null for it.
        other = new vcl::TEdit(form.get());
        other->SetName(QStringLiteral("edtOutro"));
        other->SetParent(form.get());
        other->SetBounds(8, 64, 150, 21);
        // Exceptions raised in event handling are collected here instead of shown, so
        // refusedExitKeepsFocus can count them; a null exception is recorded as "?".
        vcl::Application()->OnException = [this](classes::TComponent *, const std::exception *e) {
            errors << (e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
        };
    }
    // The lambda captures this, and the application outlives the fixture, so the handler must be
    // cleared here.
    ~Fixture() { vcl::Application()->OnException = nullptr; }
    vcl::TDBEdit *addEdit(const char *name, const char *field, int top)
    {
        auto *e = new vcl::TDBEdit(form.get());
        e->SetName(QString::fromLatin1(name));
        e->SetParent(form.get());
        e->SetBounds(8, top, 150, 21);
        e->SetDataSource(source);
        e->SetDataField(QString::fromLatin1(field));
        return e;
    }
    // Reads the field of the current record, not the edit's text, so a test can tell whether the
    // edit has written back yet.
    QString stored(const char *field) const { return table->FieldByName(QString::fromLatin1(field))->AsString(); }
    bool show() { return vcl::testing::showActive(form.get()); }
    // Each character is a separate click to whatever widget has focus at that moment, so every key
    // passes through the control's own key filtering.
    static void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        // Events are processed after each key so focus moves and writes caused by it are finished
        // before the test checks them.
        QCoreApplication::processEvents();
    }
};

} // namespace

// Each slot builds a fresh Fixture, so no table state carries over between tests.
class TstDBCtrls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsOnDataChange();
    void typingEditsAndExitWrites();
    void postWhileFocused();
    void escapeReverts();
    void refusedCharacters_data();
    void refusedCharacters();
    void readOnlyLink();
    void refusedExitKeepsFocus();
    void dataSourceRemoved();
    void formDescription();
};

void TstDBCtrls::readsOnDataChange()
{
    Fixture f;
    // Before Open there is no field, so the edit is empty and read-only.
    QCOMPARE(f.nome->Text(), QString());
    QVERIFY(f.nome->LineEdit()->isReadOnly());
    f.table->Open();
    QCOMPARE(f.nome->Text(), QStringLiteral("Maria"));
    QCOMPARE(f.nome->MaxLength(), 20);
    QCOMPARE(f.saldo->MaxLength(), 0);
    QVERIFY(f.nome->Field() == f.table->FieldByName(QStringLiteral("NOME")));
    QVERIFY(vcl::GetDataLink(f.nome) == f.nome->EditLink()->DataLink());
    QVERIFY(!vcl::GetDataLink(f.other));
    // Numbers show right-aligned while not focused.
    QVERIFY(f.saldo->LineEdit()->alignment() & Qt::AlignRight);
    QVERIFY(f.nome->LineEdit()->alignment() & Qt::AlignLeft);
    QVERIFY(f.nome->LineEdit()->isReadOnly()); // browsing
    f.table->Next();
    QCOMPARE(f.nome->Text(), QStringLiteral("Pedro"));
    // Closing the table clears both the text and the edit's field.
    f.table->Close();
    QCOMPARE(f.nome->Text(), QString());
    QVERIFY(!f.nome->Field());
}

void TstDBCtrls::typingEditsAndExitWrites()
{
    Fixture f;
    f.table->Open();
    QVERIFY(f.show());
    f.nome->SetFocus();
    QCOMPARE(f.table->State(), dsBrowse);
    // End moves the cursor past "Maria", so typing " Silva" appends and gives "Maria Silva".
    f.key(Qt::Key_End);
    f.type(QStringLiteral(" Silva"));
    QCOMPARE(f.table->State(), dsEdit);
    QVERIFY(!f.nome->LineEdit()->isReadOnly());
    QCOMPARE(f.stored("NOME"), QStringLiteral("Maria")); // not yet in the record
    // Leaving the edit is what writes its text into the field, and the cursor goes back to
    // position 0.
    f.key(Qt::Key_Tab);
    QVERIFY(f.saldo->Focused());
    QCOMPARE(f.stored("NOME"), QStringLiteral("Maria Silva"));
    QCOMPARE(f.nome->SelStart(), 0);
    // Post, close and reopen check that the value reached the file, not just the record buffer.
    f.table->Post();
    f.table->Close();
    f.table->Open();
    QCOMPARE(f.stored("NOME"), QStringLiteral("Maria Silva"));
    QVERIFY(f.errors.isEmpty());
}

void TstDBCtrls::postWhileFocused()
{
    Fixture f;
    f.table->Open();
    QVERIFY(f.show());
    f.nome->SetFocus();
    // Selecting all first makes the typed text replace "Maria" instead of being inserted into it.
    f.nome->SelectAll();
    f.type(QStringLiteral("Ana"));
    f.table->Post(); // the record update asks the edit for its text
    QCOMPARE(f.table->State(), dsBrowse);
    QCOMPARE(f.stored("NOME"), QStringLiteral("Ana"));
    QCOMPARE(f.nome->Text(), QStringLiteral("Ana"));
}

void TstDBCtrls::escapeReverts()
{
    Fixture f;
    f.table->Open();
    QVERIFY(f.show());
    bool cancelPressed = false;
    auto *cancel = new vcl::TButton(f.form.get());
    cancel->SetParent(f.form.get());
    cancel->SetBounds(200, 8, 75, 25);
    // A cancel button would take Esc from the form; the test checks that the edit consumes the
    // first Esc while it has a change to revert.
    cancel->SetCancel(true);
    cancel->OnClick = [&](classes::TComponent *) { cancelPressed = true; };
    f.nome->SetFocus();
    f.nome->SelectAll();
    f.type(QStringLiteral("Outro"));
    QCOMPARE(f.nome->Text(), QStringLiteral("Outro"));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.nome->Text(), QStringLiteral("Maria"));
    // The revert selects the whole restored text, 5 characters for "Maria".
    QCOMPARE(f.nome->SelLength(), 5);
    QVERIFY(f.nome->Focused());
    QVERIFY(!cancelPressed); // Esc went to the field, not to the form
    f.key(Qt::Key_Tab);
    QCOMPARE(f.stored("NOME"), QStringLiteral("Maria"));
    // Nothing left to revert: Esc goes to the form.
    f.nome->SetFocus();
    f.key(Qt::Key_Escape);
    QVERIFY(cancelPressed);
}

void TstDBCtrls::refusedCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Letters are refused in the BCD field, so "1a2b" shows as "12".
    QTest::newRow("letters in a number") << "1a2b" << "12";
    // The separator comes from the current FormatSettings, so this row expects it to be accepted
    // in any locale.
    const QString sep = QString(rtl::FormatSettings().DecimalSeparator);
    QTest::newRow("decimal separator") << "3" + sep + "5" << "3" + sep + "5";
}

void TstDBCtrls::refusedCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Fixture f;
    f.table->Open();
    QVERIFY(f.show());
    f.saldo->SetFocus();
    // Both rows replace the existing SALDO text, so only the typed characters remain.
    f.saldo->SelectAll();
    f.type(typed);
    QCOMPARE(f.saldo->Text(), shown);
}

void TstDBCtrls::readOnlyLink()
{
    Fixture f;
    // Set before Open, so typing and Delete must neither change the text nor put the table into
    // edit state.
    f.nome->SetReadOnly(true);
    f.table->Open();
    QVERIFY(f.show());
    f.nome->SetFocus();
    f.type(QStringLiteral("xyz"));
    f.key(Qt::Key_Delete);
    QCOMPARE(f.table->State(), dsBrowse);
    QCOMPARE(f.nome->Text(), QStringLiteral("Maria"));
    // The other field still edits.
    f.saldo->SetFocus();
    // The read-only flag belongs to one edit: typing in SALDO still starts editing the table.
    f.type(QStringLiteral("7"));
    QCOMPARE(f.table->State(), dsEdit);
}

void TstDBCtrls::refusedExitKeepsFocus()
{
    Fixture f;
    f.table->Open();
    // A mask that needs five digits.
    f.table->FieldByName(QStringLiteral("NOME"))->SetEditMask(QStringLiteral("00000;0;_"));
    QVERIFY(f.show());
    f.nome->SetFocus();
    f.nome->SelectAll();
    // Two digits do not fill the five-digit mask, so leaving the edit must fail.
    f.type(QStringLiteral("12"));
    QCOMPARE(f.table->State(), dsEdit);
    f.key(Qt::Key_Tab);
    // The short wait lets queued events run before focus is checked.
    QTest::qWait(20);
    QVERIFY(f.nome->Focused());
    // The failed exit is reported once through OnException and the record keeps "Maria".
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.stored("NOME"), QStringLiteral("Maria"));
    QCOMPARE(f.nome->SelLength(), 5); // all selected again
    // Typing replaces the selection with a full value, so the second Tab succeeds and adds no new
    // error.
    f.type(QStringLiteral("12345"));
    f.key(Qt::Key_Tab);
    QVERIFY(f.saldo->Focused());
    QCOMPARE(f.stored("NOME"), QStringLiteral("12345"));
    QCOMPARE(f.errors.size(), 1);
}

void TstDBCtrls::dataSourceRemoved()
{
    Fixture f;
    f.table->Open();
    QCOMPARE(f.nome->Text(), QStringLiteral("Maria"));
    // Deleting the source directly must detach the edit, leaving no source, no field and empty
    // text.
    delete f.source;
    QVERIFY(!f.nome->DataSource());
    QVERIFY(!f.nome->Field());
    QCOMPARE(f.nome->Text(), QString());
}

void TstDBCtrls::formDescription()
{
    Fixture f;
    f.nome->SetReadOnly(true);
    const QByteArray text = classes::WriteComponent(f.form.get());
    const QString written = QString::fromUtf8(text);
    QVERIFY(written.contains(QStringLiteral("DataField = 'NOME'")));
    QVERIFY(written.contains(QStringLiteral("DataSource = dsClientes")));
    QVERIFY(written.contains(QStringLiteral("ReadOnly = True")));
    // No EditMask line is expected, since none was set on the edits.
    QVERIFY(!written.contains(QStringLiteral("EditMask")));
    auto read = std::make_unique<vcl::TForm>(vcl::Application());
    // The original form is destroyed before reading, so the source and table found afterwards can
    // only come from the read form.
    f.form.reset();
    classes::ReadComponent(read.get(), text);
    auto *nome = classes::FindChild<vcl::TDBEdit>(read.get(), QStringLiteral("dbedtNome"));
    auto *saldo = classes::FindChild<vcl::TDBEdit>(read.get(), QStringLiteral("dbedtSaldo"));
    QVERIFY(nome && saldo);
    QVERIFY(nome->ReadOnly());
    QVERIFY(!saldo->ReadOnly());
    QCOMPARE(nome->DataField(), QStringLiteral("NOME"));
    QVERIFY(nome->DataSource() && nome->DataSource()->Name() == QLatin1String("dsClientes"));
    // Writing the read form again gives the same bytes, so every written property survives the
    // round trip.
    QCOMPARE(classes::WriteComponent(read.get()), text);
    // The table file is still there because only the form was destroyed; the fixture and its
    // directory are still alive.
    classes::FindChild<TTable>(read.get(), QStringLiteral("tbClientes"))->Open();
    QCOMPARE(nome->Text(), QStringLiteral("Maria"));
}

QTEST_MAIN(TstDBCtrls)
#include "tst_dbctrls.moc"
