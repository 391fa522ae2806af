// Dataset behaviour: states, events, fields, locks between handles, data
// sources and field data links, databases and the session.
#include "TableDefs.h"
#include "CodePages.h"
#include "DataSource.h"
#include "Database.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Query.h"
#include "Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

using testdefs::fd;
using testdefs::ix;

namespace {

// CLIENTES: CODIGO N(5), NOME C(30), SALDO N(10,2), NASC D, ATIVO L, OBS M;
// tags CODIGO and NOME (upper case).
void makeClientes(const QString &dir, int rows)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("CLIENTES"));
    t.SetTableType(ttFoxPro);
    // SALDO is declared as BCD with 10 digits and 2 decimals; fieldConversions relies on that
    // width when it rejects an oversized number.
    t.FieldDefs() = {fd("CODIGO", ftInteger), fd("NOME", ftString, 30), fd("SALDO", ftBCD, 10, 2), fd("NASC", ftDate),
                     fd("ATIVO", ftBoolean), fd("OBS", ftMemo)};
    t.IndexDefs() = {ix("CODIGO", "CODIGO"), ix("NOME", "NOME", ixCaseInsensitive)};
    // CreateTable writes the empty file and its tags; Open is needed before rows can be appended.
    t.CreateTable();
    t.Open();
    // Eight names with mixed case and accents are cycled, so the index, filter and query tests see
    // how case and accented letters sort.
    const char *names[] = {"Maria", "joão", "Ana", "Pedro", "carla", "Bruno", "Édson", "Zélia"};
    for (int i = 1; i <= rows; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(i * 10);
        // Row i is named names[(i - 1) % 8] plus " i"; for example, i = 3 gives "Ana 3" and i = 9
        // would give "Maria 9".
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(names[(i - 1) % 8]) + QStringLiteral(" %1").arg(i));
        // SALDO is i * 1.5, so row 3 holds 4,5, which locateLookupBookmarks finds by text.
        t.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(i * 1.5);
        // NASC is 1 January 1980 plus i days; row 1 shows as 02/01/1980.
        t.FieldByName(QStringLiteral("NASC"))->SetAsDateTime(rtl::EncodeDate(1980, 1, 1) + i);
        // ATIVO is true for odd i; the filter and query tests count on this.
        t.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(i % 2);
        t.Post();
    }
}

// Opens the table by its lower-case file name with an optional tag; an empty index name keeps the
// file order. The caller owns the returned table.
std::unique_ptr<TTable> openClientes(const QString &dir, const QString &index = QString())
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(dir);
    t->SetTableName(QStringLiteral("clientes.dbf"));
    t->SetIndexName(index);
    t->Open();
    return t;
}

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Code page 850 and the Brazilian settings apply to all the tests that follow: comma
        // decimals ("1,5"), dd/mm/yyyy dates and OEM text on disk.
        rtl::SetOemCodePage(850);
        rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    }

    void openAndNavigate()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 5);
        auto t = openClientes(dir.path());
        QCOMPARE(t->State(), dsBrowse);
        QVERIFY(t->Bof());
        QVERIFY(!t->Eof());
        QCOMPARE(t->RecNo(), 1);
        QCOMPARE(t->RecordCount(), 5);
        QCOMPARE(t->FieldCount(), 6);
        int n = 0;
        for (t->First(); !t->Eof(); t->Next())
            ++n;
        QCOMPARE(n, 5);
        QCOMPARE(t->RecNo(), 5); // Eof stays on the last record
        t->Next();
        QVERIFY(t->Eof());
        t->Prior();
        QCOMPARE(t->RecNo(), 4);
        // Moving back 10 from record 4 can only go 3 steps to record 1, so MoveBy returns -3 and
        // sets Bof.
        QCOMPARE(t->MoveBy(-10), -3);
        QVERIFY(t->Bof());
        t->Last();
        // Last also leaves Eof set here, as the loop above does.
        QVERIFY(t->Eof());
        QCOMPARE(t->RecNo(), 5);
        t->Close();
        QCOMPARE(t->State(), dsInactive);
        QCOMPARE(t->FieldCount(), 0);
        // Asking a closed dataset for its record count throws instead of returning 0.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->RecordCount());
    }

    void emptyTable()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 0);
        auto t = openClientes(dir.path(), QStringLiteral("NOME"));
        // With no rows, Bof and Eof are both true and each field reads as null.
        QVERIFY(t->Bof() && t->Eof());
        QVERIFY(t->IsEmpty());
        QCOMPARE(t->RecordCount(), 0);
        QVERIFY(t->FieldByName(QStringLiteral("NOME"))->IsNull());
        // Delete on an empty dataset throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Delete());
        t->Edit(); // an empty dataset inserts instead
        QCOMPARE(t->State(), dsInsert);
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Primeiro"));
        t->Post();
        QCOMPARE(t->RecordCount(), 1);
        QVERIFY(!t->IsEmpty());
    }

    void eventsInOrder()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 3);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("CLIENTES.DBF"));
        QStringList log;
        // rec builds a handler that only records its event name; the name points to a string
        // literal, so it stays valid after rec returns.
        auto rec = [&log](const char *name) { return [&log, name](TDataSet *) { log << QString::fromLatin1(name); }; };
        t.BeforeOpen = rec("BeforeOpen");
        t.AfterOpen = rec("AfterOpen");
        t.BeforeScroll = rec("BeforeScroll");
        t.AfterScroll = rec("AfterScroll");
        t.BeforeInsert = rec("BeforeInsert");
        t.AfterInsert = rec("AfterInsert");
        t.OnNewRecord = [&log](TDataSet *ds) {
            log << QStringLiteral("OnNewRecord");
            ds->FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(true); // allowed in insert state
        };
        t.BeforeEdit = rec("BeforeEdit");
        t.AfterEdit = rec("AfterEdit");
        t.BeforePost = rec("BeforePost");
        t.AfterPost = rec("AfterPost");
        t.BeforeCancel = rec("BeforeCancel");
        t.AfterCancel = rec("AfterCancel");
        t.BeforeDelete = rec("BeforeDelete");
        t.AfterDelete = rec("AfterDelete");
        t.BeforeClose = rec("BeforeClose");
        t.AfterClose = rec("AfterClose");
        t.Open();
        // Opening fires AfterScroll for the first record without a BeforeScroll.
        QCOMPARE(log, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"}));
        log.clear();
        t.Append();
        QVERIFY(!t.Modified()); // what OnNewRecord sets does not count
        QVERIFY(t.FieldByName(QStringLiteral("ATIVO"))->AsBoolean());
        t.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(99);
        QVERIFY(t.Modified());
        t.Post();
        // Append fires BeforeInsert and BeforeScroll, then OnNewRecord inside the insert, then
        // AfterInsert and AfterScroll; a Post fires no scroll events.
        QCOMPARE(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                   "BeforePost", "AfterPost"}));
        log.clear();
        t.Edit();
        t.Cancel();
        t.Delete();
        // Edit followed by Cancel fires no scroll events; Delete fires them because the current
        // record changes.
        QCOMPARE(log, (QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                   "BeforeScroll", "AfterDelete", "AfterScroll"}));
        log.clear();
        t.Next();
        t.Close();
        // Close fires no scroll events.
        QCOMPARE(log, (QStringList{"BeforeScroll", "AfterScroll", "BeforeClose", "AfterClose"}));
    }

    void editPostCancel()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 3);
        auto t = openClientes(dir.path());
        TField *nome = t->FieldByName(QStringLiteral("nome"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, nome->SetAsString(QStringLiteral("x"))); // browse state
        // Post outside an edit or insert state throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Post());
        t->Edit();
        QCOMPARE(t->State(), dsEdit);
        nome->SetAsString(QStringLiteral("Alterado"));
        t->Cancel();
        // Cancel restores the value read from the file, "Maria 1".
        QCOMPARE(nome->AsString(), QStringLiteral("Maria 1"));
        t->Edit();
        nome->SetAsString(QStringLiteral("Alterado"));
        t->Next(); // moving posts the change
        QCOMPARE(t->State(), dsBrowse);
        t->First();
        QCOMPARE(nome->AsString(), QStringLiteral("Alterado"));
        // Insert then cancel returns to where we were.
        t->Next();
        t->Insert();
        t->Cancel();
        // Cancelling an Insert at record 2 goes back to record 2 and adds no row.
        QCOMPARE(t->RecNo(), 2);
        QCOMPARE(t->RecordCount(), 3);
        // Delete moves to the next record; deleting the last goes back one.
        t->Delete();
        // RecNo is the record's number in the file, so after record 2 is deleted the next record
        // still reports 3.
        QCOMPARE(t->RecNo(), 3);
        t->Delete();
        QCOMPARE(t->RecNo(), 1);
        // Deleting record 3, the last one, leaves only record 1, which becomes current.
        QCOMPARE(t->RecordCount(), 1);
        t->Delete();
        QVERIFY(t->IsEmpty());
        QVERIFY(t->Eof() && t->Bof());
    }

    void postKeepsIndexPosition()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 8);
        auto t = openClientes(dir.path(), QStringLiteral("NOME"));
        t->First();
        // In NOME order "Ana 3" comes first.
        QCOMPARE(t->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana 3"));
        t->Edit();
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Zuleica"));
        // Post puts the record at its new key position and keeps it current, so the field still
        // reads "Zuleica".
        t->Post();
        QCOMPARE(t->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Zuleica"));
        t->Next();
        QVERIFY(t->Eof()); // it moved to the end of the name order
        t->Prior();
        // "Zélia 8" is the last key before "Zuleica".
        QCOMPARE(t->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Zélia 8"));
    }

    void fieldConversions()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 2);
        auto t = openClientes(dir.path());
        TField *codigo = t->FieldByName(QStringLiteral("CODIGO"));
        TField *nome = t->FieldByName(QStringLiteral("NOME"));
        TField *saldo = t->FieldByName(QStringLiteral("SALDO"));
        TField *nasc = t->FieldByName(QStringLiteral("NASC"));
        TField *ativo = t->FieldByName(QStringLiteral("ATIVO"));
        QVERIFY(qobject_cast<TIntegerField *>(codigo));
        QVERIFY(qobject_cast<TStringField *>(nome));
        // The BCD column is served as a TFloatField.
        QVERIFY(qobject_cast<TFloatField *>(saldo));
        QVERIFY(qobject_cast<TDateField *>(nasc));
        QVERIFY(qobject_cast<TBooleanField *>(ativo));
        QCOMPARE(nome->Size(), 30);
        QCOMPARE(codigo->AsString(), QStringLiteral("10"));
        // The numbers come from row 1 of makeClientes, formatted with the Brazilian settings: 1,5
        // and 02/01/1980.
        QCOMPARE(saldo->AsString(), QStringLiteral("1,5"));
        QCOMPARE(nasc->AsString(), QStringLiteral("02/01/1980"));
        // A boolean shows as "True" no matter what the locale is.
        QCOMPARE(ativo->AsString(), QStringLiteral("True"));
        QCOMPARE(codigo->Alignment(), rtl::taRightJustify);
        QCOMPARE(nome->Alignment(), rtl::taLeftJustify);
        QVERIFY(codigo->IsValidChar(QLatin1Char('7')));
        QVERIFY(!codigo->IsValidChar(QLatin1Char('a')));
        QVERIFY(saldo->IsValidChar(QLatin1Char(',')));
        // A string field accepts any character here, including one the code page cannot store.
        QVERIFY(nome->IsValidChar(QChar(0x20AC)));
        t->Edit();
        nome->SetAsString(QStringLiteral("007"));
        // A string field holding "007" reads as the integer 7.
        QCOMPARE(nome->AsInteger(), 7);
        nome->SetAsString(QStringLiteral("abc"));
        // Unconvertible text read as an integer throws EConvertError, while the integer field
        // refuses "12a" on write with EDatabaseError.
        QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, nome->AsInteger());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, codigo->SetAsString(QStringLiteral("12a")));
        saldo->SetAsString(QStringLiteral("1234,5"));
        QCOMPARE(saldo->AsFloat(), 1234.5);
        // The format pattern uses ',' for groups and '.' for decimals but prints with the
        // Brazilian separators; Text, used for editing, ignores the display format.
        static_cast<TFloatField *>(saldo)->SetDisplayFormat(QStringLiteral("#,##0.00"));
        QCOMPARE(saldo->DisplayText(), QStringLiteral("1.234,50"));
        QCOMPARE(saldo->Text(), QStringLiteral("1234,5"));
        // A number the field cannot hold is refused, the old value kept.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, saldo->SetAsFloat(123456789.0));
        QCOMPARE(saldo->AsFloat(), 1234.5);
        // A single "f" is accepted as false; an unknown word throws.
        ativo->SetAsString(QStringLiteral("f"));
        QCOMPARE(ativo->AsBoolean(), false);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ativo->SetAsString(QStringLiteral("talvez")));
        nasc->SetAsString(QStringLiteral("05/03/2012"));
        QCOMPARE(nasc->AsDateTime(), rtl::EncodeDate(2012, 3, 5));
        // 31/02/2012 is not a real date, so the conversion throws.
        QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, nasc->SetAsString(QStringLiteral("31/02/2012")));
        nasc->Clear();
        QVERIFY(nasc->IsNull());
        // Text longer than the field is cut to its size.
        nome->SetAsString(QString(40, QLatin1Char('x')));
        QCOMPARE(nome->AsString().size(), 30);
        t->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("linha 1\r\nlinha 2 ç"));
        t->Post();
        // Refresh reloads from the file, which proves the memo, with its CRLF and ç, the null date
        // and the name cut to 30 characters were all written.
        t->Refresh();
        QCOMPARE(t->FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("linha 1\r\nlinha 2 ç"));
        // A memo field's display text is the "(MEMO)" placeholder, not its content.
        QCOMPARE(t->FieldByName(QStringLiteral("OBS"))->DisplayText(), QStringLiteral("(MEMO)"));
        QVERIFY(nasc->IsNull());
        QCOMPARE(nome->AsString(), QString(30, QLatin1Char('x')));
    }

    void editMaskAndTextEvents()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 1);
        auto t = openClientes(dir.path());
        TField *nome = t->FieldByName(QStringLiteral("NOME"));
        // The formatter is a process-wide hook: while it is set, DisplayText of a field with an
        // edit mask goes through it, and Text does not.
        SetMaskTextFormatter([](const QString &mask, const QString &value) { return QStringLiteral("[%1|%2]").arg(mask, value); });
        nome->SetEditMask(QStringLiteral("!aaa;0;_"));
        QCOMPARE(nome->DisplayText(), QStringLiteral("[!aaa;0;_|Maria 1]"));
        QCOMPARE(nome->Text(), QStringLiteral("Maria 1"));
        // Clearing the hook makes DisplayText show the plain value again and keeps the hook out of
        // later tests.
        SetMaskTextFormatter(nullptr);
        QCOMPARE(nome->DisplayText(), QStringLiteral("Maria 1"));
        // OnGetText replaces both texts; the display flag tells DisplayText apart from Text.
        nome->OnGetText = [](TField *f, QString &text, bool display) { text = display ? f->AsString().toUpper() : f->AsString(); };
        QCOMPARE(nome->DisplayText(), QStringLiteral("MARIA 1"));
        // SetText goes through OnSetText, which trims the text before storing it.
        nome->OnSetText = [](TField *f, const QString &text) { f->SetAsString(text.trimmed()); };
        t->Edit();
        nome->SetText(QStringLiteral("  Rosa  "));
        QCOMPARE(nome->AsString(), QStringLiteral("Rosa"));
        t->Cancel();
    }

    void requiredAndReadOnly()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 1);
        auto t = openClientes(dir.path());
        t->FieldByName(QStringLiteral("NOME"))->SetRequired(true);
        t->Append();
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(5);
        try {
            // Post checks required fields and must throw because NOME was never set.
            t->Post();
            QFAIL("posted without a required value");
        } catch (const EDatabaseError &e) {
            // The message names the field in upper case.
            QCOMPARE(e.Message(), QStringLiteral("Field 'NOME' must have a value"));
        }
        // A failed Post stays in insert state so the values can still be corrected.
        QCOMPARE(t->State(), dsInsert);
        t->Cancel();
        t->FieldByName(QStringLiteral("CODIGO"))->SetReadOnly(true);
        t->Edit();
        // A read-only field refuses writes even while the dataset is in edit state.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1));
        t->Cancel();
        // A read-only table.
        t->Close();
        // The table's ReadOnly setting is changed while the table is closed and takes effect on
        // the next Open.
        t->SetReadOnly(true);
        t->Open();
        QVERIFY(!t->CanModify());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Append());
    }

    void validateAndChange()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 1);
        auto t = openClientes(dir.path());
        TField *saldo = t->FieldByName(QStringLiteral("SALDO"));
        int changes = 0;
        // OnValidate runs before the value is stored; throwing from it rejects the value.
        saldo->OnValidate = [](TField *f) {
            if (f->AsFloat() < 0)
                throw EDatabaseError(QStringLiteral("negativo"));
        };
        saldo->OnChange = [&changes](TField *) { ++changes; };
        t->Edit();
        saldo->SetAsFloat(10);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, saldo->SetAsFloat(-1));
        QCOMPARE(saldo->AsFloat(), 10.0);
        // Only the accepted value 10 fires OnChange; the rejected -1 keeps 10 and fires nothing.
        QCOMPARE(changes, 1);
        t->Post();
    }

    void locateLookupBookmarks()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 8);
        auto t = openClientes(dir.path());
        // Locate matches case and accents exactly unless options say otherwise.
        QVERIFY(t->Locate(QStringLiteral("NOME"), QStringLiteral("joão 2")));
        QCOMPARE(t->RecNo(), 2);
        // A failed Locate leaves the current record where it was.
        QVERIFY(!t->Locate(QStringLiteral("NOME"), QStringLiteral("JOÃO 2")));
        QCOMPARE(t->RecNo(), 2); // unchanged
        QVERIFY(t->Locate(QStringLiteral("NOME"), QStringLiteral("JOÃO 2"), loCaseInsensitive));
        // A partial key matches by prefix, so "Éd" finds "Édson 7".
        QVERIFY(t->Locate(QStringLiteral("NOME"), QStringLiteral("Éd"), loPartialKey));
        QCOMPARE(t->RecNo(), 7);
        // Several fields are joined with ';' and take a list of values: CODIGO 40 and ATIVO false
        // match row 4, which is even and so inactive.
        QVERIFY(t->Locate(QStringLiteral("CODIGO;ATIVO"), {40, false}));
        QCOMPARE(t->RecNo(), 4);
        // The number is given as Brazilian text; 4,5 is 3 * 1.5, so row 3 matches.
        QVERIFY(t->Locate(QStringLiteral("SALDO"), QStringLiteral("4,5")));
        QCOMPARE(t->RecNo(), 3);
        // Lookup reads NOME from the match (80 is row 8) without moving the current record, which
        // stays at 3.
        QCOMPARE(t->Lookup(QStringLiteral("CODIGO"), {80}, QStringLiteral("NOME")).toString(), QStringLiteral("Zélia 8"));
        QCOMPARE(t->RecNo(), 3);
        // With no match, Lookup returns an invalid QVariant.
        QVERIFY(!t->Lookup(QStringLiteral("CODIGO"), {81}, QStringLiteral("NOME")).isValid());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Locate(QStringLiteral("NADA"), QStringLiteral("x")));
        const QByteArray mark = t->Bookmark();
        t->Last();
        t->SetBookmark(mark);
        QCOMPARE(t->RecNo(), 3);
    }

    void filters()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 8);
        auto t = openClientes(dir.path(), QStringLiteral("NOME"));
        // The filter uses xBase syntax: odd rows with SALDO over 3 are rows 3, 5 and 7, read here
        // in NOME order.
        t->SetFilter(QStringLiteral("ATIVO .AND. SALDO > 3"));
        t->SetFiltered(true);
        QStringList names;
        for (t->First(); !t->Eof(); t->Next())
            names << t->FieldByName(QStringLiteral("NOME"))->AsString();
        QCOMPARE(names, (QStringList{QStringLiteral("Ana 3"), QStringLiteral("carla 5"), QStringLiteral("Édson 7")}));
        QCOMPARE(t->RecordCount(), 3);
        // OnFilterRecord is applied on top of the expression and takes out CODIGO 50, "carla 5",
        // after the cursor moves again.
        t->OnFilterRecord = [](TDataSet *ds, bool &accept) { accept = ds->FieldByName(QStringLiteral("CODIGO"))->AsInteger() != 50; };
        t->First();
        QCOMPARE(t->RecordCount(), 2);
        t->SetFiltered(false);
        QCOMPARE(t->RecordCount(), 8);
        // A malformed expression is rejected at SetFilter time.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->SetFilter(QStringLiteral("NOME +")));
    }

    void keysAndIndexes()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 8);
        auto t = openClientes(dir.path());
        QCOMPARE(t->GetIndexNames(), (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}));
        QCOMPARE(t->IndexDefs().size(), 2);
        // The case-insensitive NOME tag keeps UPPER(NOME) as its expression.
        QCOMPARE(t->IndexDefs()[1].Expression, QStringLiteral("UPPER(NOME)"));
        // A field name given in any case selects the tag built on that field.
        t->SetIndexFieldNames(QStringLiteral("codigo"));
        QCOMPARE(t->IndexName(), QStringLiteral("CODIGO"));
        // Key 50 is row 5, "carla 5".
        QVERIFY(t->FindKey({50}));
        QCOMPARE(t->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("carla 5"));
        QVERIFY(!t->FindKey({55}));
        // A failed FindKey leaves the record where it was.
        QCOMPARE(t->RecNo(), 5);
        t->FindNearest({55});
        // FindNearest for 55 stops at the next key, 60, which is row 6.
        QCOMPARE(t->RecNo(), 6);
        QVERIFY(!t->Eof());
        t->FindNearest({1000}); // beyond every key: the last record, at the end
        QCOMPARE(t->RecNo(), 8);
        QVERIFY(t->Eof());
        // SetKey enters dsSetKey, in which field writes build a search key instead of changing a
        // record; GotoKey then looks for it.
        t->SetKey();
        QCOMPARE(t->State(), dsSetKey);
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(70);
        QVERIFY(t->GotoKey());
        QCOMPARE(t->RecNo(), 7);
        t->SetIndexName(QStringLiteral("NOME"));
        QCOMPARE(t->RecNo(), 7); // the record stays current in the new order
        // The NOME tag is upper case, so a lower-case key still matches "Maria 1".
        QVERIFY(t->FindKey({QStringLiteral("maria 1")}));
        // Seek matches by prefix: "ZÉ" finds "Zélia 8".
        QVERIFY(t->Seek(QStringLiteral("ZÉ")));
        QCOMPARE(t->RecNo(), 8);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->SetIndexName(QStringLiteral("NADA")));
        // SetIndexFieldNames throws when no tag is built on SALDO.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->SetIndexFieldNames(QStringLiteral("SALDO")));
        // An empty index name goes back to file order, where key searches throw.
        t->SetIndexName(QString());
        t->First();
        QCOMPARE(t->RecNo(), 1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->FindKey({1}));
    }

    void locksBetweenHandles()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 3);
        auto a = openClientes(dir.path());
        auto b = openClientes(dir.path());
        // Editing in handle a locks record 1 against the other handle until Post or Cancel.
        a->Edit();
        a->FieldByName(QStringLiteral("SALDO"))->SetAsFloat(100);
        // The record is locked: the other handle cannot edit or delete it.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b->Edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b->Delete());
        // The refused Edit and Delete leave b in browse state.
        QCOMPARE(b->State(), dsBrowse);
        b->Next();
        b->Edit(); // another record is free
        b->Cancel();
        a->Post();
        b->First();
        b->Edit(); // reads what the other handle wrote
        QCOMPARE(b->FieldByName(QStringLiteral("SALDO"))->AsFloat(), 100.0);
        // 100 + 1 is written through b; a sees 101 only after Refresh.
        b->FieldByName(QStringLiteral("SALDO"))->SetAsFloat(b->FieldByName(QStringLiteral("SALDO"))->AsFloat() + 1);
        b->Post();
        a->Refresh();
        QCOMPARE(a->FieldByName(QStringLiteral("SALDO"))->AsFloat(), 101.0);
        // An exclusive handle keeps the others out.
        a->Close();
        b->Close();
        TTable ex;
        ex.SetDatabaseName(dir.path());
        ex.SetTableName(QStringLiteral("CLIENTES"));
        ex.SetTableType(ttFoxPro);
        ex.SetExclusive(true);
        ex.Open();
        // While one handle holds the table exclusively, a shared open is refused.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, openClientes(dir.path()));
        TTable ex2;
        ex2.SetDatabaseName(dir.path());
        ex2.SetTableName(QStringLiteral("CLIENTES.DBF"));
        ex2.SetExclusive(true);
        // A second exclusive open of the same file is refused as well.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ex2.Open());
        // Reindex works on the exclusive handle and keeps all 3 rows.
        ex.Reindex();
        QCOMPARE(ex.RecordCount(), 3);
    }

    void dataLinks()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 3);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("CLIENTES.DBF"));
        TDataSource ds;
        ds.SetDataSet(&t);
        TFieldDataLink link;
        link.SetFieldName(QStringLiteral("NOME"));
        link.SetDataSource(&ds);
        int dataChanges = 0, editingChanges = 0, updates = 0, activeChanges = 0;
        QString shown;
        // Each data change copies the linked field's display text into shown, which stands in for
        // what a control would show.
        link.OnDataChange = [&](classes::TComponent *) {
            ++dataChanges;
            shown = link.Field() ? link.Field()->DisplayText() : QString();
        };
        link.OnEditingChange = [&](classes::TComponent *) { ++editingChanges; };
        link.OnActiveChange = [&](classes::TComponent *) { ++activeChanges; };
        // OnUpdateData is where a control would write its text back into the field; Post calls it
        // only after the link was marked as modified.
        link.OnUpdateData = [&](classes::TComponent *) {
            ++updates;
            link.Field()->SetText(QStringLiteral("Do controle"));
        };
        QStringList states;
        // Records each state the data source reports.
        ds.OnStateChange = [&](classes::TComponent *) { states << QString::number(ds.State()); };
        QVERIFY(!link.Active());
        QVERIFY(!link.Field());
        t.Open();
        QVERIFY(link.Active());
        // Opening activates the link once and loads the first record.
        QCOMPARE(activeChanges, 1);
        QVERIFY(link.Field());
        QCOMPARE(shown, QStringLiteral("Maria 1"));
        t.Next();
        QCOMPARE(shown, QStringLiteral("joão 2"));
        // Editing through the link (AutoEdit).
        QVERIFY(!link.Editing());
        // AutoEdit is on by default, so the link can put the dataset into edit state.
        QVERIFY(link.Edit());
        QCOMPARE(t.State(), dsEdit);
        QVERIFY(link.Editing());
        QCOMPARE(editingChanges, 1);
        // Modified marks the control as changed, so the next Post asks it for data.
        link.Modified();
        t.Post(); // asks the control for its data first
        QCOMPARE(updates, 1);
        QCOMPARE(t.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Do controle"));
        QVERIFY(!link.Editing());
        // The end of editing after Post is the second editing change.
        QCOMPARE(editingChanges, 2);
        // Unmodified: no update asked.
        link.Edit();
        t.Post();
        QCOMPARE(updates, 1);
        // A change of another field does not reload this control.
        t.Edit();
        const int before = dataChanges;
        t.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(7);
        // Writing SALDO does not notify a link bound to NOME; writing NOME notifies it once.
        QCOMPARE(dataChanges, before);
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Outro"));
        QCOMPARE(dataChanges, before + 1);
        t.Cancel();
        // AutoEdit off: the link cannot start editing.
        ds.SetAutoEdit(false);
        QVERIFY(!link.Edit());
        QCOMPARE(t.State(), dsBrowse);
        // Disabled controls hear nothing until enabled again.
        t.DisableControls();
        const int quiet = dataChanges;
        t.Next();
        t.Next();
        QCOMPARE(dataChanges, quiet);
        t.EnableControls();
        // EnableControls sends one data change for the record now current, not one per move.
        QCOMPARE(dataChanges, quiet + 1);
        // A read-only link or field does not edit.
        link.SetReadOnly(true);
        // A read-only link reports it cannot modify.
        QVERIFY(!link.CanModify());
        link.SetReadOnly(false);
        ds.SetEnabled(false);
        // Disabling the data source makes it report an inactive state and deactivates the link,
        // while the table stays open.
        QCOMPARE(ds.State(), dsInactive);
        QVERIFY(!link.Active());
        ds.SetEnabled(true);
        QVERIFY(link.Active());
        // Focus requests reach the control of that field.
        bool focused = false;
        link.OnFocusRequest = [&] { focused = true; return true; };
        // A focus request from SALDO does not reach the link bound to NOME.
        t.FieldByName(QStringLiteral("SALDO"))->FocusControl();
        QVERIFY(!focused);
        t.FieldByName(QStringLiteral("NOME"))->FocusControl();
        QVERIFY(focused);
        t.Close();
        // Closing the dataset clears the link's field.
        QVERIFY(!link.Field());
        QVERIFY(!states.isEmpty());
        // A bad field name is reported when the link becomes active.
        link.SetFieldName(QStringLiteral("NADA"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
    }

    void dataSourceFollowsDataSet()
    {
        auto *t = new TTable;
        TDataSource ds;
        ds.SetDataSet(t);
        QCOMPARE(ds.DataSet(), t);
        delete t; // the data source lets go of a freed dataset
        QVERIFY(!ds.DataSet());
        QCOMPARE(ds.State(), dsInactive);
    }

    void databaseAndSession()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 2);
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("DADOS"));
        // Directory comes from the PATH parameter.
        database.Params().Add(QStringLiteral("PATH=") + dir.path());
        database.Params().Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
        QCOMPARE(database.Directory(), dir.path());
        // The session finds the database by name, ignoring case.
        QCOMPARE(Session()->FindDatabase(QStringLiteral("dados")), &database);
        TTable t;
        t.SetDatabaseName(QStringLiteral("DADOS"));
        t.SetTableName(QStringLiteral("CLIENTES.DBF"));
        t.Open(); // connects the database
        QVERIFY(database.Connected());
        QCOMPARE(t.Database(), &database);
        // The open table is counted among the database's datasets.
        QCOMPARE(database.DataSetCount(), 1);
        // Renaming a connected database throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, database.SetDatabaseName(QStringLiteral("OUTRO")));
        database.Close(); // closes its tables
        QVERIFY(!t.Active());
        t.Open();
        Session()->SetActive(false); // closes every database and their tables
        QVERIFY(!database.Connected());
        QVERIFY(!t.Active());
        // A path that does not exist.
        database.Params().Clear();
        database.Params().Add(QStringLiteral("PATH=") + dir.path() + QStringLiteral("/nada"));
        // Opening with a PATH that does not exist throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, database.Open());
        // DOS separators are accepted at the file-system boundary.
        database.Params().SetValues(QStringLiteral("PATH"), QDir::toNativeSeparators(dir.path()).replace(QLatin1Char('/'), QLatin1Char('\\')));
        database.Open();
        QVERIFY(database.Connected());
        database.Close();
        // Aliases.
        Session()->AddStandardAlias(QStringLiteral("CADASTRO"), dir.path());
        QVERIFY(Session()->IsAlias(QStringLiteral("cadastro")));
        TTable viaAlias;
        viaAlias.SetDatabaseName(QStringLiteral("CADASTRO"));
        viaAlias.SetTableName(QStringLiteral("CLIENTES"));
        viaAlias.SetTableType(ttFoxPro);
        viaAlias.Open();
        QCOMPARE(viaAlias.RecordCount(), 2);
        Session()->DeleteAlias(QStringLiteral("CADASTRO"));
        // Session directories must exist.
        Session()->SetPrivateDir(dir.path());
        QCOMPARE(Session()->PrivateDir(), dir.path());
        // Setting a private directory that does not exist throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Session()->SetPrivateDir(dir.path() + QStringLiteral("/nada")));
        Session()->SetNetFileDir(QString());
        QCOMPARE(Session()->NetFileDir(), QString());
        // The private directory is reset to empty so later tests start from the same session
        // state.
        Session()->SetPrivateDir(QString());
    }

    void missingTables()
    {
        QTemporaryDir dir;
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("NADA.DBF"));
        QVERIFY(!t.Exists());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        QVERIFY(!t.Active());
        // Another table name that is not in the folder also fails to open.
        t.SetTableName(QStringLiteral("PARADOX.DB"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        TTable noName;
        // A table with no name cannot be opened.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, noName.Open());
    }

    void deleteTable()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 1);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("CLIENTES.DBF"));
        QVERIFY(t.Exists());
        t.DeleteTable();
        QVERIFY(!t.Exists());
        // DeleteTable removes every file of the table, including those of its tags and memo,
        // leaving the folder empty.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void queries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        const QString all = QStringLiteral("Maria 1,joão 2,Ana 3,Pedro 4,carla 5,Bruno 6,Édson 7,Zélia 8");
        // Without ORDER BY the rows come in file order.
        QTest::newRow("all in file order") << "SELECT * FROM CLIENTES" << all.split(QLatin1Char(','));
        QTest::newRow("where and order") << "select NOME, SALDO from clientes.dbf where ATIVO and SALDO > 3 order by NOME desc"
                                         << QStringList{"carla 5", "Édson 7", "Ana 3"}; // capitals sort before small letters
        // '=' compares the whole text, so "Maria" does not match "Maria 1".
        QTest::newRow("text compares whole") << "SELECT NOME FROM CLIENTES WHERE NOME = 'Maria'" << QStringList{};
        QTest::newRow("text equal") << "SELECT NOME FROM CLIENTES WHERE NOME = 'Maria 1';" << QStringList{"Maria 1"};
        QTest::newRow("not equal") << "SELECT NOME FROM CLIENTES WHERE CODIGO <> 10 AND CODIGO < 40" << QStringList{"joão 2", "Ana 3"};
        // In LIKE, '%' matches any run of characters and '_' matches one, so this finds names
        // ending in "a" followed by a space and one character.
        QTest::newRow("like") << "SELECT NOME FROM CLIENTES WHERE NOME LIKE '%a _'" << QStringList{"Maria 1", "Ana 3", "carla 5", "Zélia 8"};
        // Matching is case-sensitive: none of these names contains a small 'a' ("joão" has only
        // 'ã'), and CODIGO 20 is already among them.
        QTest::newRow("not like") << "SELECT NOME FROM CLIENTES WHERE NOME NOT LIKE '%a%' OR CODIGO = 20" << QStringList{"joão 2", "Pedro 4", "Bruno 6", "Édson 7"};
        // OBS is null for every row except the one queries sets, and NOT (CODIGO > 20) keeps codes
        // 10 and 20.
        QTest::newRow("is null") << "SELECT NOME FROM CLIENTES WHERE OBS IS NULL AND NOT (CODIGO > 20)" << QStringList{"Maria 1", "joão 2"};
        // Memo text is searched too; queries writes "uma nota" into row 4 before each query.
        QTest::newRow("memo text") << "SELECT NOME FROM CLIENTES WHERE OBS LIKE '%nota%'" << QStringList{"Pedro 4"};
        // From rows 5 to 8, the active rows 5 and 7 come first, each group ordered by NOME with
        // capitals before small letters.
        QTest::newRow("order by two") << "SELECT NOME FROM CLIENTES WHERE CODIGO >= 50 ORDER BY ATIVO DESC, NOME" << QStringList{"Édson 7", "carla 5", "Bruno 6", "Zélia 8"};
        // A doubled quote stands for one quote inside the text; no name matches.
        QTest::newRow("quoted text") << "SELECT NOME FROM CLIENTES WHERE NOME = 'Pedro''s'" << QStringList{};
    }

    void queries()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        makeClientes(dir.path(), 8);
        {
            // The table is opened in its own scope so it is gone before the query opens the file.
            auto t = openClientes(dir.path());
            QVERIFY(t->Locate(QStringLiteral("CODIGO"), 40));
            t->Edit();
            t->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("uma nota"));
            t->Post();
        }
        TQuery q;
        q.SetDatabaseName(dir.path());
        q.SQL().Add(sql);
        q.Open();
        QStringList got;
        for (q.First(); !q.Eof(); q.Next())
            got << q.FieldByName(QStringLiteral("NOME"))->AsString();
        QCOMPARE(got, names);
        QCOMPARE(q.RecordCount(), names.size());
        QVERIFY(!q.CanModify());
        if (!names.isEmpty())
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Edit());
        q.Close();
        QVERIFY(!q.Active());
    }

    void queryAndTableTogether()
    {
        QTemporaryDir dir;
        makeClientes(dir.path(), 3);
        TQuery q;
        q.SetDatabaseName(dir.path());
        q.SQL().Add(QStringLiteral("SELECT * FROM CLIENTES"));
        q.Open(); // read-only handle first
        auto t = openClientes(dir.path());
        t->Edit();
        // Typographic punctuation the code page lacks is stored plainly.
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("“Sá” – ‘Cia’… €"));
        t->Post();
        QCOMPARE(t->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("\"Sá\" - 'Cia'... ?"));
        q.Close();
        // Reopening the query reads the row the table handle wrote.
        q.Open();
        QCOMPARE(q.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("\"Sá\" - 'Cia'... ?"));
    }

    void queryErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("not a select") << "UPDATE CLIENTES SET NOME = 'x'";
        QTest::newRow("no table") << "SELECT * FROM";
        QTest::newRow("missing table") << "SELECT * FROM NADA";
        QTest::newRow("unknown column") << "SELECT IDADE FROM CLIENTES";
        QTest::newRow("unknown column in where") << "SELECT * FROM CLIENTES WHERE IDADE > 3";
        QTest::newRow("unterminated text") << "SELECT * FROM CLIENTES WHERE NOME = 'abc";
        QTest::newRow("types differ") << "SELECT * FROM CLIENTES WHERE NOME > 3";
        QTest::newRow("trailing words") << "SELECT * FROM CLIENTES GROUP BY NOME";
        QTest::newRow("order by memo") << "SELECT * FROM CLIENTES ORDER BY OBS";
    }

    void queryErrors()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        makeClientes(dir.path(), 2);
        TQuery q;
        q.SetDatabaseName(dir.path());
        q.SQL().Add(sql);
        // Each statement is refused at Open and leaves the query closed.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        QVERIFY(!q.Active());
    }

    void componentsOnForms()
    {
        classes::TComponent queryOwner;
        // newInstance finds the constructor that takes an owner, as creating a component by class
        // name requires.
        QObject *query = TQuery::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &queryOwner));
        QVERIFY(query && query->setProperty("SQL", QStringList{QStringLiteral("SELECT * FROM X")}));
        // The SQL property takes a string list; its text ends each line with a newline.
        QCOMPARE(static_cast<TQuery *>(query)->SQL().Text(), QStringLiteral("SELECT * FROM X\n"));
        // Created by class name as a form reader does, with their properties.
        classes::TComponent owner;
        QObject *o = TTable::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &owner));
        QVERIFY(o);
        QVERIFY(o->setProperty("TableName", QStringLiteral("FIRMAS.DAT")));
        QVERIFY(o->setProperty("IndexName", QStringLiteral("FIRMAS")));
        QVERIFY(o->setProperty("TableType", QVariant::fromValue(ttFoxPro)));
        QCOMPARE(static_cast<TTable *>(o)->TableType(), ttFoxPro);
        QCOMPARE(o->property("Active").toBool(), false);
        // The owner lists the table it was passed at creation.
        QCOMPARE(owner.ComponentCount(), 1);
        QObject *src = TDataSource::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &owner));
        // DataSet is set through the property as a TDataSet pointer.
        QVERIFY(src->setProperty("DataSet", QVariant::fromValue(static_cast<TDataSet *>(static_cast<TTable *>(o)))));
        QCOMPARE(static_cast<TDataSource *>(src)->DataSet(), static_cast<TTable *>(o));
        QVERIFY(TDatabase::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &owner)));
        QVERIFY(TSession::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &owner)));
        QVERIFY(TFieldDataLink::staticMetaObject.newInstance(Q_ARG(classes::TComponent *, &owner)));
    }
};

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
