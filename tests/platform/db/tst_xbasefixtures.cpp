// Tables written by another xBase engine: read, walked, sought and updated
// by ours, and read back by python3-dbfread and perl XBase::Index.
#include "CodePages.h"
#include "DateTime.h"
#include "Table.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "xbase/CdxIndex.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <set>

using namespace db;
using namespace db::xbase;
using namespace xbtest;

namespace {

// Pairs a tag name with the type letter that checkTag receives as perlType for that tag.
struct TagInfo {
    QString name;
    QString perlType;
};

// Lists the tags checked for a fixture: "firmas" gets two, and any other name gets the six tags of
// the tipos fixture.
QList<TagInfo> tagsOf(const QString &fixture)
{
    if (fixture == QLatin1String("firmas"))
        return {{QStringLiteral("FIRMAS"), QStringLiteral("C")}, {QStringLiteral("NOME"), QStringLiteral("C")}};
    // DATA and VALOR are checked with type letter "N", the other four with "C".
    return {{QStringLiteral("ATIVOS"), QStringLiteral("C")}, {QStringLiteral("CODIGO"), QStringLiteral("C")},
            {QStringLiteral("DATA"), QStringLiteral("N")},   {QStringLiteral("FIRMAS"), QStringLiteral("C")},
            {QStringLiteral("VALCOD"), QStringLiteral("C")}, {QStringLiteral("VALOR"), QStringLiteral("N")}};
}

// Opens the table file directly with the same Options{true, false} used by the other direct opens
// in this file, then runs checkTag on each tag of the fixture in turn. It stops at the first
// non-empty report, so an empty result means every tag listed by tagsOf passed.
QString checkAllTags(const QString &dbfPath, const QString &fixture)
{
    XbaseTable table(dbfPath, XbaseTable::Options{true, false});
    for (const TagInfo &t : tagsOf(fixture)) {
        const QString r = checkTag(table, t.name, t.perlType);
        if (!r.isEmpty())
            return r;
    }
    return QString();
}

// Goes to a random record that is still there (deleted ones are skipped).
void gotoRandom(TTable &t, QRandomGenerator &rng, int total)
{
    for (;;) {
        try {
            // The bookmark is the record number as decimal text, drawn from 1 to total. A deleted
            // record makes SetBookmark throw EDatabaseError and a new number is drawn, so the loop
            // needs at least one live record in that range or it does not end.
            t.SetBookmark(QByteArray::number(1 + int(rng.bounded(total))));
            return;
        } catch (const EDatabaseError &) {
        }
    }
}

// The firmas fixture keeps its table in a .DAT file, and every other fixture name maps to
// TIPOS.DBF.
QString fileOf(const QString &fixture) { return fixture == QLatin1String("firmas") ? QStringLiteral("FIRMAS.DAT") : QStringLiteral("TIPOS.DBF"); }

} // namespace

// Each slot copies its fixture into a fresh QTemporaryDir before opening it, so appends, edits and
// byte patches never reach the fixture files themselves.
class TestXbaseFixtures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An empty list means the outside readers used by compareWithDbfread and checkTag are
        // installed. Failing here in initTestCase stops every slot.
        const QString missing = xbtest::missingReaders();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("outside readers missing, install the Debian packages: ") + missing));
        QVERIFY2(QFileInfo::exists(xbtest::fixtureDir(QStringLiteral("firmas/FIRMAS.DAT"))), "fixtures not found");
        // Set once before any table is opened, so every slot decodes the accented text it compares
        // through code page 850.
        rtl::SetOemCodePage(850);
    }

    void readRecords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("firmas") << QStringLiteral("firmas");
        QTest::newRow("tipos") << QStringLiteral("tipos");
    }

    // Every record in the copied table is compared with what dbfread reads from the same file, and
    // an empty diff means they agree.
    void readRecords()
    {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(fixture, dir.path()));
        const QString diff = compareWithDbfread(dir.path(), fileOf(fixture));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void readAccentsAndTypes()
    {
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(QStringLiteral("firmas"), dir.path()));
        QVERIFY(xbtest::copyFixture(QStringLiteral("tipos"), dir.path()));
        TTable firmas;
        firmas.SetDatabaseName(dir.path());
        firmas.SetTableName(QStringLiteral("firmas.dat")); // the name's case does not matter
        firmas.Open();
        // Both the search and the field lookups below pass lowercase and mixed-case field names.
        // AsInteger on the located record gives 92 while the search value is "092", so the code is
        // held as text with a leading zero.
        QVERIFY(firmas.Locate(QStringLiteral("codigo_emp"), QStringLiteral("092")));
        QCOMPARE(firmas.FieldByName(QStringLiteral("NOME_EMP"))->AsString(), QStringLiteral("AçãO ACOUGUE 7"));
        QCOMPARE(firmas.FieldByName(QStringLiteral("fant_emp"))->AsString(), QStringLiteral("AÇÃO ACOUGUE 7"));
        QCOMPARE(firmas.FieldByName(QStringLiteral("codigo_emp"))->AsInteger(), 92);
        QCOMPARE(firmas.GetIndexNames(), (QStringList{QStringLiteral("FIRMAS"), QStringLiteral("NOME")}));
        QCOMPARE(firmas.RecordCount(), 37); // three of the 40 are deleted

        TTable tipos;
        tipos.SetDatabaseName(dir.path());
        tipos.SetTableName(QStringLiteral("TIPOS"));
        // The name is given without its extension, and the table type is set before Open.
        tipos.SetTableType(ttFoxPro);
        tipos.Open();
        QCOMPARE(tipos.FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("000002"));
        QCOMPARE(tipos.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("JOSÉ DA SILVA"));
        QCOMPARE(tipos.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 10.5);
        QCOMPARE(tipos.FieldByName(QStringLiteral("DATA"))->AsDateTime(), rtl::EncodeDate(2020, 1, 2));
        QCOMPARE(tipos.FieldByName(QStringLiteral("ATIVO"))->AsBoolean(), true);
        QCOMPARE(tipos.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("memo"));
        QCOMPARE(tipos.FieldByName(QStringLiteral("OBS"))->DataType(), ftMemo);
        // The second record has empty logical and memo fields, and both must read back as null
        // rather than false or an empty string.
        tipos.Next();
        QVERIFY(tipos.FieldByName(QStringLiteral("ATIVO"))->IsNull());
        QVERIFY(tipos.FieldByName(QStringLiteral("OBS"))->IsNull());
        QCOMPARE(tipos.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ÁGUA LTDA"));
        tipos.Next();
        QVERIFY(tipos.FieldByName(QStringLiteral("DATA"))->IsNull());
        QCOMPARE(tipos.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("zeta"));
        // The count is taken after two Next calls, which do not change it.
        QCOMPARE(tipos.RecordCount(), 3000);
    }

    // Builds one row per tag, named like "tipos/VALCOD", for eight rows in all (two firmas tags
    // and six tipos tags).
    void tagOrder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("perlType");
        for (const QString &fx : {QStringLiteral("firmas"), QStringLiteral("tipos")})
            for (const TagInfo &t : tagsOf(fx))
                QTest::newRow(qPrintable(fx + QLatin1Char('/') + t.name)) << fx << t.name << t.perlType;
    }

    void tagOrder()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, tag);
        QFETCH(QString, perlType);
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(fixture, dir.path()));
        // Here the tag is checked through XbaseTable directly, without TTable.
        XbaseTable table(QDir(dir.path()).filePath(fileOf(fixture)), XbaseTable::Options{true, false});
        const QString r = checkTag(table, tag, perlType);
        QVERIFY2(r.isEmpty(), qPrintable(r));
    }

    void tableOrderLeavesOutDeleted()
    {
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(QStringLiteral("firmas"), dir.path()));
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.SetIndexName(QStringLiteral("NOME"));
        t.Open();
        QStringList names;
        // The walk follows the NOME tag, so the list is in key order, not record order.
        for (t.First(); !t.Eof(); t.Next())
            names << t.FieldByName(QStringLiteral("NOME_EMP"))->AsString();
        QCOMPARE(names.size(), 37);
        QCOMPARE(names.first(), QStringLiteral("ACOUGUE 23"));
        QCOMPARE(names.at(3), QStringLiteral("AçãO ACOUGUE 7")); // Ç after C, not after U
        QVERIFY(!names.contains(QStringLiteral("AUTO PECAS 11")));  // deleted
        QCOMPARE(names.last(), QStringLiteral("SãO JOÃO PAPELARIA 5"));
        // And backwards.
        QStringList back;
        // Each name is prepended while walking backwards, so the result equals the forward list
        // only if the backward walk visits the same records in exactly the reverse order.
        for (t.Last(); !t.Bof(); t.Prior())
            back.prepend(t.FieldByName(QStringLiteral("NOME_EMP"))->AsString());
        QCOMPARE(back, names);
    }

    void seek_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("recno"); // 0: the position before the search

        // Adds one seek row; recno 0 means the test expects the position taken before the search
        // to be kept.
        auto row = [](const char *name, const char *fx, const char *tag, const char *how, QVariant v, bool found, int recno) {
            QTest::newRow(name) << QString::fromLatin1(fx) << QString::fromLatin1(tag) << QString::fromLatin1(how) << v
                                << found << recno;
        };
        row("code found", "firmas", "FIRMAS", "FindKey", QStringLiteral("157"), true, 12);
        // A key that is not in the tag returns false and leaves the current record where it was.
        row("code missing", "firmas", "FIRMAS", "FindKey", QStringLiteral("158"), false, 0);
        // Code 144 belongs to a deleted record, and FindKey must not report it as found.
        row("code deleted", "firmas", "FIRMAS", "FindKey", QStringLiteral("144"), false, 0);
        // FindNearest on the missing code 158 moves to record 13, while the exact search for 158
        // above stays put.
        row("code nearest", "firmas", "FIRMAS", "FindNearest", QStringLiteral("158"), true, 13);
        // Seek accepts a prefix of the key: "SÃO" finds record 15.
        row("name partial", "firmas", "NOME", "Seek", QStringLiteral("SÃO"), true, 15);
        row("name with accent", "firmas", "NOME", "Seek", QStringLiteral("AÇÃO O"), true, 14);
        row("name through Upper", "firmas", "NOME", "FindKey", QStringLiteral("ação acougue 7"), true, 7);
        // A soft seek for "B" reports false but still moves to record 12, unlike the exact
        // searches that keep the old position.
        row("name soft", "firmas", "NOME", "SeekSoft", QStringLiteral("B"), false, 12);
        // FindKey does not accept the prefix "ACOUGUE", although Seek accepts a prefix in the
        // partial-name row.
        row("name exact only", "firmas", "NOME", "FindKey", QStringLiteral("ACOUGUE"), false, 0);
        row("number", "tipos", "VALOR", "FindKey", -40.25, true, 97);
        row("number missing", "tipos", "VALOR", "FindKey", -40.3, false, 0);
        // The nearest match for -40.3 is record 97, the same record the exact search for -40.25
        // finds.
        row("number nearest", "tipos", "VALOR", "FindNearest", -40.3, true, 97);
        row("date", "tipos", "DATA", "FindKey", rtl::EncodeDate(2000, 1, 5), true, 4);
        row("date missing", "tipos", "DATA", "FindKey", rtl::EncodeDate(1900, 1, 1), false, 0);
        row("code text", "tipos", "CODIGO", "FindKey", QStringLiteral("000001"), true, 2);
        row("upper accent", "tipos", "FIRMAS", "Seek", QStringLiteral("ÁGUA"), true, 2);
        // The search value is the first part of a VALCOD key, VALOR formatted in 12 characters.
        // The descendingWalk test builds the same key expression.
        row("descending", "tipos", "VALCOD", "Seek", QStringLiteral("       -3.00"), true, 2);
        row("FOR tag", "tipos", "ATIVOS", "FindKey", QStringLiteral("000002"), true, 1);
        // Record 3's code is not found through ATIVOS, because the tag holds only the records that
        // pass its FOR condition.
        row("FOR tag leaves out", "tipos", "ATIVOS", "FindKey", QStringLiteral("000003"), false, 0);
    }

    void seek()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, tag);
        QFETCH(QString, how);
        QFETCH(QVariant, value);
        QFETCH(bool, found);
        QFETCH(int, recno);
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(fixture, dir.path()));
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(fileOf(fixture));
        t.SetIndexName(tag);
        t.Open();
        // Taken before the search so that rows with recno 0 can check that the position did not
        // move.
        const int before = t.RecNo();
        bool result = false;
        if (how == QLatin1String("FindKey"))
            result = t.FindKey({value});
        else if (how == QLatin1String("FindNearest"))
            t.FindNearest({value}), result = true;
        else
            result = t.Seek(value, how == QLatin1String("SeekSoft"));
        QCOMPARE(result, found);
        QCOMPARE(t.RecNo(), recno ? recno : before);
    }

    // Recomputes each record's VALCOD key from its raw bytes while TTable walks that tag, and
    // checks that each key is no greater than the one before it.
    void descendingWalk()
    {
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(QStringLiteral("tipos"), dir.path()));
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("TIPOS.DBF"));
        t.SetIndexName(QStringLiteral("VALCOD"));
        t.Open();
        QByteArray prev;
        int n = 0;
        // A second, direct handle on the same file reads records by the number TTable is
        // positioned on.
        XbaseTable raw(t.FileName(), XbaseTable::Options{true, false});
        // A 12-character Str() plus the 6-character CODIGO makes the 18 passed as the key length
        // below.
        const Expression key = Expression::Compile(QStringLiteral("Str( VALOR, 12, 2 ) + CODIGO"), raw.Dbf());
        std::vector<uint8_t> buf(size_t(raw.Dbf().RecordLength()));
        for (t.First(); !t.Eof(); t.Next(), ++n) {
            raw.Dbf().ReadRecord(uint32_t(t.RecNo()), buf.data());
            const QByteArray k = key.Key(buf.data(), 0, 18);
            // The first key has nothing to compare with, so the check starts at n = 1.
            if (n)
                QVERIFY2(prev >= k, "descending tag walked out of order");
            prev = k;
        }
        // The walk must cover all 3000 records, so the descending tag leaves none out.
        QCOMPARE(n, 3000);
    }

    void updates_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("appends");
        QTest::newRow("firmas: single leaves grow to a multi-level tree") << QStringLiteral("firmas") << 2500;
        QTest::newRow("tipos: multi-level trees split inside") << QStringLiteral("tipos") << 3000;
    }

    void updates()
    {
        QFETCH(QString, fixture);
        QFETCH(int, appends);
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(fixture, dir.path()));
        const bool firmas = fixture == QLatin1String("firmas");
        // Mixes upper and lower case with accented leading letters, so new keys land throughout
        // the collated order of the name tags.
        const QStringList names = {QStringLiteral("ÁGUA"),  QStringLiteral("âncora"), QStringLiteral("AÇÃO"),
                                   QStringLiteral("ACOUGUE"), QStringLiteral("BÁRBARA"), QStringLiteral("ÉDEN"),
                                   QStringLiteral("EMPRESA"), QStringLiteral("ÇÉU"),   QStringLiteral("zebra"),
                                   QStringLiteral("ÓTICA"),   QStringLiteral("ótica"), QStringLiteral("ÚNICA")};
        // A fixed seed makes every run build the same records, so a failure repeats exactly.
        QRandomGenerator rng(1234);
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(fileOf(fixture));
            // One name tag is active during the changes, but checkAllTags later checks every tag
            // of the file.
            t.SetIndexName(firmas ? QStringLiteral("NOME") : QStringLiteral("FIRMAS"));
            t.Open();
            for (int i = 0; i < appends; ++i) {
                t.Append();
                // A name looks like "ÁGUA 4821": one of the twelve bases plus a number below
                // 100000.
                const QString name = names[int(rng.bounded(names.size()))] + QStringLiteral(" %1").arg(rng.bounded(100000));
                if (firmas) {
                    // Codes repeat every 400 appends; for example, i = 50 and i = 450 both give
                    // "650", so the FIRMAS tag gets duplicate keys.
                    t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(QString::number(600 + i % 400));
                    t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(name);
                    // bounded(3) is nonzero for 1 and 2, so about two records in three get "A".
                    t.FieldByName(QStringLiteral("STATUS_EMP"))->SetAsString(rng.bounded(3) ? QStringLiteral("A") : QStringLiteral("I"));
                } else {
                    // A six-digit, zero-padded code; for example, i = 17 gives "004017".
                    t.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("%1").arg(4000 + i, 6, 10, QLatin1Char('0')));
                    t.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
                    // bounded(200000) gives 0 to 199999; subtracting 100000 and dividing by 100
                    // gives values from -1000.00 to 999.99 in steps of hundredths.
                    t.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(double(int(rng.bounded(200000)) - 100000) / 100.0);
                    // Adds up to 11999 days to the start of 1990.
                    t.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(rtl::EncodeDate(1990, 1, 1) + rng.bounded(12000));
                    // Multiples of 6 get true, odd multiples of 3 get false, and all other records
                    // keep a null logical.
                    if (i % 3 == 0)
                        t.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(i % 2 == 0);
                    if (i % 50 == 0)
                        t.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("observação %1").arg(i));
                }
                t.Post();
                // After Post the current record is still the appended one, even though the active
                // tag has moved it in the order.
                QCOMPARE(t.FieldByName(firmas ? QStringLiteral("NOME_EMP") : QStringLiteral("NOME"))->AsString(), name);
            }
            // Edits move keys around (and in and out of the FOR tag).
            const int total = int(XbaseTable(t.FileName(), XbaseTable::Options{true, false}).Dbf().RecordCount());
            // Each edit changes the name key. On tipos it also changes VALOR and ATIVO, which can
            // move the record into or out of a FOR tag.
            for (int i = 0; i < 600; ++i) {
                gotoRandom(t, rng, total);
                t.Edit();
                const QString name = names[int(rng.bounded(names.size()))] + QStringLiteral(" E%1").arg(i);
                t.FieldByName(firmas ? QStringLiteral("NOME_EMP") : QStringLiteral("NOME"))->SetAsString(name);
                if (!firmas) {
                    // Values run from -300.5 to 298.5 as i goes from 0 to 599.
                    t.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(double(i) - 300.5);
                    // The int converts to bool, so ATIVO alternates between false and true.
                    t.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(i % 2);
                    if (i % 7 == 0)
                        t.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("alterado %1 ç").arg(i));
                }
                t.Post();
            }
            // gotoRandom skips deleted records, so each of the 300 deletions hits a record that is
            // still live.
            for (int i = 0; i < 300; ++i) {
                gotoRandom(t, rng, total);
                t.Delete();
            }
        }
        // Once the table is closed, every tag is checked against perl XBase::Index and every
        // record against dbfread.
        const QString tags = checkAllTags(QDir(dir.path()).filePath(fileOf(fixture)), fixture);
        QVERIFY2(tags.isEmpty(), qPrintable(tags));
        const QString records = compareWithDbfread(dir.path(), fileOf(fixture));
        QVERIFY2(records.isEmpty(), qPrintable(records));
    }

    void collationKeptOnInsert()
    {
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(QStringLiteral("firmas"), dir.path()));
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.SetIndexName(QStringLiteral("NOME"));
        t.Open();
        // Each inserted name starts with an accented letter whose place depends on the tag's
        // collation, not on byte values.
        for (const QString &n : {QStringLiteral("AÇAI"), QStringLiteral("ÁGUA"), QStringLiteral("ÇÉU")}) {
            t.Append();
            t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(QStringLiteral("900"));
            t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(n);
            t.Post();
        }
        QStringList order;
        for (t.First(); !t.Eof(); t.Next())
            order << t.FieldByName(QStringLiteral("NOME_EMP"))->AsString();
        // The other engine's order: C < Ç < D and A < Á, with Ç and Á never
        // sent behind Z as byte order would.
        QCOMPARE(order.indexOf(QStringLiteral("AÇAI")), order.indexOf(QStringLiteral("ACOUGUE 39")) + 1);
        // AÇAI must sit directly between "ACOUGUE 39" and "AçãO ACOUGUE 7".
        QCOMPARE(order.indexOf(QStringLiteral("AÇAI")) + 1, order.indexOf(QStringLiteral("AçãO ACOUGUE 7")));
        QVERIFY(order.indexOf(QStringLiteral("ÁGUA")) > order.indexOf(QStringLiteral("AUTO PECAS 3")));
        QVERIFY(order.indexOf(QStringLiteral("ÁGUA")) < order.indexOf(QStringLiteral("CONSTRUTORA 12")));
        QVERIFY(order.indexOf(QStringLiteral("ÇÉU")) > order.indexOf(QStringLiteral("CONSTRUTORA 4")));
        QVERIFY(order.indexOf(QStringLiteral("ÇÉU")) < order.indexOf(QStringLiteral("FARMACIA 18")));
        // Closed before checkAllTags and the direct XbaseTable open read the files again.
        t.Close();
        const QString r = checkAllTags(QDir(dir.path()).filePath(QStringLiteral("FIRMAS.DAT")), QStringLiteral("firmas"));
        QVERIFY2(r.isEmpty(), qPrintable(r));
        XbaseTable raw(QDir(dir.path()).filePath(QStringLiteral("FIRMAS.DAT")), XbaseTable::Options{true, false});
        // The NOME tag must still report National collation after the inserts.
        QCOMPARE(raw.FindTag(QStringLiteral("NOME"))->Order().Kind(), CollationKind::National);
    }

    void corrupted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("offset"); // -1: truncate to `size`
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        // Patch rows carry a size of 0, which is not used because their offset is not negative.
        auto patch = [](const char *name, const char *file, qint64 off, QByteArray b) {
            QTest::newRow(name) << QString::fromLatin1(file) << off << b << qint64(0);
        };
        // Cut rows carry offset -1 and no bytes; only the size is used.
        auto cut = [](const char *name, const char *file, qint64 size) {
            QTest::newRow(name) << QString::fromLatin1(file) << qint64(-1) << QByteArray() << size;
        };
        cut("dbf shorter than a header", "TIPOS.DBF", 20);
        cut("dbf cut inside the fields", "TIPOS.DBF", 100);
        // In the dBase header the version byte is the first byte.
        patch("dbf unknown version", "TIPOS.DBF", 0, QByteArray("\x00", 1));
        // In the dBase header the header length is the two bytes at offset 8 and the record length
        // the two at offset 10, as the next rows use.
        patch("dbf header length zero", "TIPOS.DBF", 8, QByteArray("\x00\x00", 2));
        patch("dbf header longer than the file", "TIPOS.DBF", 8, QByteArray("\xff\xff", 2));
        patch("dbf record length zero", "TIPOS.DBF", 10, QByteArray("\x00\x00", 2));
        patch("dbf record too short for the fields", "TIPOS.DBF", 10, QByteArray("\x10\x00", 2));
        // Field descriptors start at byte 32 and are 32 bytes each, so 32 + 11 is the type byte of
        // the first field.
        patch("dbf unknown field type", "TIPOS.DBF", 32 + 11, QByteArray("?"));
        patch("dbf field of length zero", "TIPOS.DBF", 32 + 16, QByteArray("\x00", 1));
        // 32 + 3 * 32 + 16 is the length byte of the fourth field descriptor.
        patch("dbf date of length five", "TIPOS.DBF", 32 + 3 * 32 + 16, QByteArray("\x05", 1));
        // Writing the 0x0D terminator where the first descriptor begins leaves the table with no
        // fields.
        patch("dbf no fields", "TIPOS.DBF", 32, QByteArray("\x0d", 1));
        cut("cdx cut to its header", "TIPOS.cdx", 600);
        patch("cdx root beyond the end", "TIPOS.cdx", 0, QByteArray("\x00\x00\x7f\x00", 4));
        patch("cdx root not on a page", "TIPOS.cdx", 0, QByteArray("\x01\x04\x00\x00", 4));
        patch("cdx tag key length zero", "TIPOS.cdx", 0x5800 + 12, QByteArray("\x00\x00", 2));
        patch("cdx tag key length 300", "TIPOS.cdx", 0x5800 + 12, QByteArray("\x2c\x01", 2));
        patch("cdx tag root beyond the end", "TIPOS.cdx", 0x5800, QByteArray("\x00\x00\xf0\x00", 4));
        patch("cdx leaf entry width zero", "TIPOS.cdx", 0x5c00 + 23, QByteArray("\x00", 1));
        patch("cdx leaf with 65535 keys", "TIPOS.cdx", 0x5c00 + 2, QByteArray("\xff\xff", 2));
        patch("cdx leaf bit widths too wide", "TIPOS.cdx", 0x5c00 + 20, QByteArray("\x20\x08\x08", 3));
        patch("cdx leaf duplicates beyond the key", "TIPOS.cdx", 0xa00 + 18, QByteArray("\xff", 1));
        patch("cdx interior child not on a page", "TIPOS.cdx", 0x6000 + 12 + 6 + 4, QByteArray("\x00\x00\x5c\x01", 4));
        patch("cdx interior child beyond the end", "TIPOS.cdx", 0x6000 + 12 + 6 + 4, QByteArray("\x0f\x00\x00\x00", 4));
        patch("cdx interior page pointing to itself", "TIPOS.cdx", 0x6000 + 12 + 6 + 4, QByteArray("\x00\x00\x60\x00", 4));
        patch("cdx page attributes unknown", "TIPOS.cdx", 0x6000, QByteArray("\x09\x00", 2));
        patch("cdx interior holding too many keys", "TIPOS.cdx", 0x6000 + 2, QByteArray("\x00\x01", 2));
        patch("fpt memo block beyond the end", "TIPOS.DBF", 0xe2 + 68, QByteArray("    999999", 10));
        patch("fpt memo length beyond the end", "TIPOS.fpt", 0x404, QByteArray("\x7f\x00\x00\x00", 4));
        patch("fpt memo block inside the header", "TIPOS.DBF", 0xe2 + 68, QByteArray("         1", 10));
    }

    // A damaged file gives EDatabaseError on opening, walking or reading,
    // never a crash or a silent wrong answer.
    void corrupted()
    {
        QFETCH(QString, file);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        QVERIFY(xbtest::copyFixture(QStringLiteral("tipos"), dir.path()));
        // The damaged file is one of the copy's TIPOS files, named by the row.
        QFile f(QDir(dir.path()).filePath(file));
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (offset < 0) {
            // Truncation rows shrink the file to the row's size.
            QVERIFY(f.resize(size));
        } else {
            QVERIFY(f.seek(offset));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        f.close();
        bool raised = false;
        QString message;
        try {
            // The damage can surface at any of three stages: opening, walking every tag, or
            // reading every record and its memos. Each stage runs only if the one before did not
            // throw.
            XbaseTable table(QDir(dir.path()).filePath(QStringLiteral("TIPOS.DBF")), XbaseTable::Options{true, false});
            // A table without an index is allowed, and then only the records are read.
            for (int i = 0; table.Index() && i < table.Index()->TagCount(); ++i) {
                CdxCursor c(*table.Index()->Tag(i));
                // The loop body is empty because only the walk itself, which reads every page,
                // matters.
                for (bool ok = c.First(); ok; ok = c.Next()) {
                }
            }
            std::vector<uint8_t> buf(size_t(table.Dbf().RecordLength()));
            for (uint32_t r = 1; r <= table.Dbf().RecordCount(); ++r) {
                table.Dbf().ReadRecord(r, buf.data());
                // Memo fields are read for every record, so a bad block number or length in any
                // record is reached.
                for (size_t k = 0; k < table.Dbf().Fields().size(); ++k)
                    if (table.Dbf().Fields()[k].IsMemo())
                        table.ReadMemo(int(k), buf.data());
            }
        } catch (const EDatabaseError &e) {
            raised = true;
            message = e.Message();
        }
        // Finishing all three stages without an exception fails the row.
        QVERIFY2(raised, "damage went unnoticed");
        // The error must also carry a message, not just be thrown.
        QVERIFY(!message.isEmpty());
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestXbaseFixtures)
#include "tst_xbasefixtures.moc"
