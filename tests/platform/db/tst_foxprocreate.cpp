// FoxPro tables made by our creator, read by python3-dbfread and perl
// XBase::Index; the CSV dump and the structure listing.
#include "TableDefs.h"
#include "CodePages.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Table.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "XbaseTools.h"
#include "TableFiles_p.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

using namespace db;
using namespace db::xbase;
using namespace xbtest;

// Registering TFieldType as a metatype lets it serve as a QTest data column, read back with QFETCH
// in fieldTypes.
Q_DECLARE_METATYPE(db::TFieldType)

using testdefs::fd;
using testdefs::ix;

namespace {

// Builds a FoxPro table from the given definitions. The tests rely on CreateTable replacing any
// existing table of the same name and throwing EDatabaseError on bad definitions.
void create(const QString &dir, const QString &name, const TFieldDefs &fields, const TIndexDefs &indexes)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(name);
    // ttFoxPro picks the FoxPro creator; noCreatorForType shows that a type with no creator makes
    // CreateTable throw.
    t.SetTableType(ttFoxPro);
    t.FieldDefs() = fields;
    t.IndexDefs() = indexes;
    t.CreateTable();
}

} // namespace

class TestFoxProCreate : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all slots, so its settings are global for the whole run. If an outside
    // reader is missing, the run fails here instead of in each test.
    void initTestCase()
    {
        const QString missing = missingReaders();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("outside readers missing, install the Debian packages: ") + missing));
        // Code page 850 is what fieldTypes expects as header mark 0x02, and it is the "cp850"
        // codec handed to dbfRead.
        rtl::SetOemCodePage(850);
        rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    }

    // Each row gives the requested type, size and precision, then the type letter, length and
    // decimals the file must hold. A zero size leaves the width to the creator: ftInteger, for
    // example, must come out as N of length 11.
    void fieldTypes_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("dbfType");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("decimals");
        auto row = [](const char *n, TFieldType t, int size, int prec, const char *dt, int len, int dec) {
            QTest::newRow(n) << t << size << prec << QString::fromLatin1(dt) << len << dec;
        };
        row("string", ftString, 30, 0, "C", 30, 0);
        row("fixed char", ftFixedChar, 5, 0, "C", 5, 0);
        row("smallint", ftSmallint, 0, 0, "N", 6, 0);
        row("integer", ftInteger, 0, 0, "N", 11, 0);
        row("word", ftWord, 0, 0, "N", 5, 0);
        row("largeint", ftLargeint, 0, 0, "N", 20, 0);
        row("float", ftFloat, 0, 0, "N", 20, 4);
        row("float sized", ftFloat, 12, 3, "N", 12, 3);
        row("bcd", ftBCD, 15, 2, "N", 15, 2);
        row("currency", ftCurrency, 0, 0, "Y", 8, 4);
        row("autoinc", ftAutoInc, 0, 0, "I", 4, 0);
        row("date", ftDate, 0, 0, "D", 8, 0);
        row("datetime", ftDateTime, 0, 0, "T", 8, 0);
        // ftTime has no type letter of its own here and must be stored as T, like ftDateTime.
        row("time", ftTime, 0, 0, "T", 8, 0);
        row("boolean", ftBoolean, 0, 0, "L", 1, 0);
        // The expected length of 10 holds only for non-Visual FoxPro headers; fieldTypes expects 4
        // when the version byte is 0x30.
        row("memo", ftMemo, 0, 0, "M", 10, 0);
        row("graphic", ftGraphic, 0, 0, "G", 10, 0);
        row("bytes", ftBytes, 4, 0, "C", 4, 0);
    }

    void fieldTypes()
    {
        QFETCH(TFieldType, type);
        QFETCH(int, size);
        QFETCH(int, precision);
        QFETCH(QString, dbfType);
        QFETCH(int, length);
        QFETCH(int, decimals);
        QTemporaryDir dir;
        // Index 1 of the field list is always the field under test. The single ID index makes
        // every row produce an index file, which the Tags check counts.
        create(dir.path(), QStringLiteral("T1"), {fd("ID", ftString, 5), fd("VALUE", type, size, precision)},
               {ix("ID", "ID")});
        const QString file = QDir(dir.path()).filePath(QStringLiteral("T1.DBF"));
        QVERIFY(QFileInfo::exists(file));
        QString error;
        // dbfRead runs the outside Python reader; the first object it returns carries the field
        // list.
        const QList<QJsonObject> rows = dbfRead(file, QStringLiteral("cp850"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject f = rows[0].value(QStringLiteral("fields")).toArray().at(1).toObject();
        QCOMPARE(f.value(QStringLiteral("name")).toString(), QStringLiteral("VALUE"));
        QCOMPARE(f.value(QStringLiteral("type")).toString(), dbfType);
        // Visual FoxPro tables keep memo pointers in 4 bytes.
        const bool vfp = ReadTableInfo(file).Version == 0x30;
        // For M and G fields the row's expected length is replaced with 4 when the version byte is
        // 0x30. For example, a memo row expects 10 but checks 4 on such a file.
        QCOMPARE(f.value(QStringLiteral("length")).toInt(), (vfp && (dbfType == "M" || dbfType == "G")) ? 4 : length);
        QCOMPARE(f.value(QStringLiteral("decimals")).toInt(), decimals);
        const DbfTableInfo info = ReadTableInfo(file);
        // The in-house header reader must agree with the outside reader on the type letter. The
        // one tag counted is the ID index.
        QCOMPARE(info.Fields.at(1).Type, dbfType.at(0));
        QCOMPARE(info.Tags.size(), 1);
        QCOMPARE(info.CodePageMark, 0x02); // code page 850
    }

    // A date-time field holds a 32-bit julian day: values beyond it are
    // refused, and what the file holds at the limits reads without overflow.
    void dateTimeLimits()
    {
        // Only QUANDO needs checking, so the table has just a short ID and the date-time field.
        QTemporaryDir dir;
        create(dir.path(), QStringLiteral("momentos.dbf"), {fd("ID", ftString, 3), fd("QUANDO", ftDateTime)}, {});
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("momentos.dbf"));
        t.Open();
        // Each value, 1e12 days, -1e12 days or NaN, must throw from either the set or the Post.
        // Cancel drops the pending append, so RecordCount stays 0.
        for (double v : {1e12, -1e12, std::nan("")}) {
            t.Append();
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, {
                t.FieldByName(QStringLiteral("QUANDO"))->SetAsDateTime(v);
                t.Post();
            });
            t.Cancel();
        }
        QCOMPARE(t.RecordCount(), 0);
        t.Close();
        // Julian day -2^31 written by hand.
        {
            // The raw writer bypasses TTable's range checks. Its block ends before the table
            // reopens.
            XbaseTable raw(QDir(dir.path()).filePath(QStringLiteral("momentos.dbf")), XbaseTable::Options{false, true});
            // BlankRecord fills the buffer with blank field values, so only QUANDO's eight bytes
            // need writing.
            std::vector<uint8_t> rec(size_t(raw.Dbf().RecordLength()));
            raw.Dbf().BlankRecord(rec.data());
            const int at = raw.Dbf().Fields()[1].Offset;
            // The first four bytes hold the little-endian julian day and the next four hold
            // milliseconds; 1000 is one second.
            qToLittleEndian<qint32>(INT32_MIN, rec.data() + at);
            qToLittleEndian<qint32>(1000, rec.data() + at + 4);
            raw.Append(rec);
        }
        t.Open();
        // The expected value is the julian day shifted by kJulianOfDelphiZero, computed in double,
        // plus one second as a fraction of a day (1000 / MSecsPerDay).
        QCOMPARE(t.FieldByName(QStringLiteral("QUANDO"))->AsFloat(), double(INT32_MIN) - kJulianOfDelphiZero + 1000.0 / rtl::MSecsPerDay);
    }

    void fullTable()
    {
        QTemporaryDir dir;
        // The fields cover every type the creator maps, including a memo and a graphic, which
        // force a memo file, and an autoinc.
        const TFieldDefs fields = {fd("ID", ftString, 5),     fd("NOME", ftString, 40),   fd("VALOR", ftBCD, 12, 2),
                                   fd("QTD", ftInteger),      fd("PRECO", ftCurrency),    fd("DATA", ftDate),
                                   fd("QUANDO", ftDateTime),  fd("ATIVO", ftBoolean),     fd("OBS", ftMemo),
                                   fd("FOTO", ftGraphic),     fd("SEQ", ftAutoInc)};
        TIndexDef expr = ix("EXPR", "LEFT(NOME,3)+ID", ixExpression);
        // The tags cover a primary, a case-insensitive, a compound "VALOR;DATA", a descending, a
        // filtered (fourth argument is the FOR field) and an expression key.
        const TIndexDefs indexes = {ix("ID", "ID", ixPrimary),
                                    ix("NOME", "NOME", ixCaseInsensitive),
                                    ix("VALDATA", "VALOR;DATA"),
                                    ix("DESCVAL", "VALOR", ixDescending),
                                    ix("ATIVOS", "ID", {}, "ATIVO"),
                                    expr};
        create(dir.path(), QStringLiteral("produtos.dbf"), fields, indexes);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("produtos.dbf"));
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("produtos.cdx"))));
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("produtos.fpt"))));

        QString error;
        // perlTags gives each tag as name, key and FOR, sorted by name. The expected keys show how
        // the creator translates them: case-insensitive becomes UPPER(NOME), and the compound key
        // becomes STR(VALOR,12,2)+DTOS(DATA).
        const QList<QStringList> tags = perlTags(QDir(dir.path()).filePath(QStringLiteral("produtos.cdx")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList seen;
        for (const QStringList &t : tags)
            seen << t.join(QLatin1Char('|'));
        QCOMPARE(seen, (QStringList{QStringLiteral("ATIVOS|ID|ATIVO"), QStringLiteral("DESCVAL|VALOR|"),
                                    QStringLiteral("EXPR|LEFT(NOME,3)+ID|"), QStringLiteral("ID|ID|"),
                                    QStringLiteral("NOME|UPPER(NOME)|"),
                                    QStringLiteral("VALDATA|STR(VALOR,12,2)+DTOS(DATA)|")}));

        // The accented names in both cases test cp850 encoding and the upper-casing of the NOME
        // key.
        const QStringList names = {QStringLiteral("café"), QStringLiteral("AÇÚCAR"), QStringLiteral("maçã"),
                                   QStringLiteral("Óleo"), QStringLiteral("arroz"), QStringLiteral("FEIJÃO")};
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(QStringLiteral("produtos.dbf"));
            t.SetIndexName(QStringLiteral("NOME"));
            t.Open();
            QVERIFY(t.FieldByName(QStringLiteral("SEQ"))->ReadOnly());
            for (int i = 0; i < 500; ++i) {
                t.Append();
                // IDs are zero-padded to the field width of 5, so i=42 gives "00042" and string
                // order matches numeric order.
                t.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
                // The names cycle through six entries, with a suffix of i*7 mod 500; i=3 gives
                // "Óleo 21".
                t.FieldByName(QStringLiteral("NOME"))->SetAsString(names[i % names.size()] + QStringLiteral(" %1").arg(i * 7 % 500));
                // Values run from -100 to 149.75 in quarters; i=1 gives 37/4-100 = -90.75. This
                // puts negative numbers into the DESCVAL and VALDATA keys.
                t.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(double((i * 37) % 1000) / 4 - 100);
                t.FieldByName(QStringLiteral("QTD"))->SetAsInteger(i * 3);
                t.FieldByName(QStringLiteral("PRECO"))->SetAsCurrency(rtl::Currency::FromRaw(123456789 + i));
                // Every tenth record (i%10 == 0) leaves DATA blank, so DTOS of an empty date
                // appears in VALDATA keys.
                if (i % 10)
                    t.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(rtl::EncodeDate(2020, 1, 1) + i);
                t.FieldByName(QStringLiteral("QUANDO"))->SetAsDateTime(rtl::EncodeDate(2021, 6, 1) + rtl::EncodeTime(10, i % 60, 30, 0));
                t.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(i % 3 == 0);
                // Every fourth record gets a memo with CRLF and accented text. Every 25th gets a
                // graphic whose bytes include 0x00 and 0xff.
                if (i % 4 == 0)
                    t.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("observação nº %1\r\nsegunda linha").arg(i));
                if (i % 25 == 0)
                    static_cast<TBlobField *>(t.FieldByName(QStringLiteral("FOTO")))->SetAsBytes(QByteArray("\x00\x01\xff\x89PNG", 7) + QByteArray::number(i));
                t.Post();
                QCOMPARE(t.FieldByName(QStringLiteral("SEQ"))->AsInteger(), i + 1);
            }
            // Edits and deletions.
            for (int i = 0; i < 500; i += 7) {
                QVERIFY(t.Locate(QStringLiteral("ID"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))));
                t.Edit();
                t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Édito %1").arg(i));
                t.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(-i);
                t.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(!t.FieldByName(QStringLiteral("ATIVO"))->AsBoolean());
                t.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("nova observação %1").arg(i));
                t.Post();
            }
            // i = 3, 14, ..., 498 gives (498-3)/11+1 = 46 deletions, some of them records edited
            // above (14, 35, ...). That count explains 500-46.
            for (int i = 3; i < 500; i += 11) {
                QVERIFY(t.Locate(QStringLiteral("ID"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))));
                t.Delete();
            }
            QCOMPARE(t.RecordCount(), 500 - 46);
        }
        XbaseTable table(file, XbaseTable::Options{true, false});
        // The key type of each tag follows its expression. DESCVAL indexes a lone numeric field,
        // so it is N; VALDATA concatenates strings, so it is C.
        for (const auto &[tag, type] : {std::pair{"ATIVOS", "C"}, std::pair{"DESCVAL", "N"}, std::pair{"EXPR", "C"},
                                        std::pair{"ID", "C"}, std::pair{"NOME", "C"}, std::pair{"VALDATA", "C"}}) {
            const QString r = checkTag(table, QString::fromLatin1(tag), QString::fromLatin1(type));
            QVERIFY2(r.isEmpty(), qPrintable(r));
        }
        // The outside reader's records must match ours; an empty result means no difference.
        const QString records = compareWithDbfread(dir.path(), QStringLiteral("produtos.dbf"));
        QVERIFY2(records.isEmpty(), qPrintable(records));
    }

    void foxPro2Versions()
    {
        QTemporaryDir dir;
        // A has neither memo nor index and must get version 0x03 with no index file named. B has
        // both and must get 0xF5, naming both files.
        create(dir.path(), QStringLiteral("A"), {fd("X", ftString, 3)}, {});
        create(dir.path(), QStringLiteral("B"), {fd("X", ftString, 3), fd("M", ftMemo)}, {ix("X", "X")});
        const DbfTableInfo a = ReadTableInfo(QDir(dir.path()).filePath(QStringLiteral("A.DBF")));
        const DbfTableInfo b = ReadTableInfo(QDir(dir.path()).filePath(QStringLiteral("B.DBF")));
        QCOMPARE(a.Version, 0x03);
        QVERIFY(a.IndexFile.isEmpty());
        QCOMPARE(b.Version, 0xF5);
        QVERIFY(!b.IndexFile.isEmpty());
        QVERIFY(!b.MemoFile.isEmpty());
    }

    void replacesExisting()
    {
        QTemporaryDir dir;
        create(dir.path(), QStringLiteral("T"), {fd("X", ftString, 3), fd("M", ftMemo)}, {ix("X", "X")});
        // The second definition has no memo or index, so recreating must also remove the old CDX
        // and FPT.
        create(dir.path(), QStringLiteral("T"), {fd("Y", ftInteger)}, {});
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("T.CDX"))));
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("T.FPT"))));
        const DbfTableInfo info = ReadTableInfo(QDir(dir.path()).filePath(QStringLiteral("T.DBF")));
        QCOMPARE(info.Fields.size(), 1);
        QCOMPARE(info.Fields[0].Name, QStringLiteral("Y"));
    }

    // A rename that fails while the new files go in leaves the old table,
    // index and memo as they were, and no temporary file behind.
    void failedReplaceKeepsOldTable_data()
    {
        QTest::addColumn<QString>("failOn");
        // The row names state the rename order the test relies on: index first, table last.
        QTest::newRow("index, the first file moved") << QStringLiteral("T.CDX");
        QTest::newRow("memo") << QStringLiteral("T.FPT");
        QTest::newRow("table, the last file moved") << QStringLiteral("T.DBF");
    }

    void failedReplaceKeepsOldTable()
    {
        QFETCH(QString, failOn);
        QTemporaryDir dir;
        create(dir.path(), QStringLiteral("T"), {fd("X", ftString, 3), fd("M", ftMemo)}, {ix("X", "X")});
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(QStringLiteral("T"));
            t.Open();
            t.Append();
            t.FieldByName(QStringLiteral("X"))->SetAsString(QStringLiteral("abc"));
            t.FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("memo antigo"));
            t.Post();
            t.Close();
        }
        QMap<QString, QByteArray> before;
        // Snapshot of every file's bytes, hidden and system files included, so any change or
        // newcomer is caught.
        for (const QString &n : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (n.endsWith(QLatin1String(".qvl")))
                continue; // the writers' lock file, left beside the table
            QFile f(QDir(dir.path()).filePath(n));
            QVERIFY(f.open(QIODevice::ReadOnly));
            before.insert(n, f.readAll());
        }
        // A fresh table with a memo and one index consists of exactly these three files.
        QCOMPARE(before.keys(), (QStringList{QStringLiteral("T.CDX"), QStringLiteral("T.DBF"), QStringLiteral("T.FPT")}));
        QStringList asked;
        // The hook sees each final path before its rename; returning false makes that rename fail.
        // asked records the order of the attempts.
        db::detail::SetStagedRenameHook([&](const QString &finalPath) {
            asked << QFileInfo(finalPath).fileName();
            return QFileInfo(finalPath).fileName() != failOn;
        });
        QString error;
        try {
            // The new definition differs in every file, so any partial move would show in the
            // bytes.
            create(dir.path(), QStringLiteral("T"), {fd("Y", ftInteger), fd("N", ftMemo)}, {ix("Y", "Y")});
        } catch (const EDatabaseError &e) {
            error = e.Message();
        }
        // The hook is global, so it is cleared before any check can fail and leave it installed
        // for later tests.
        db::detail::SetStagedRenameHook({});
        QVERIFY2(error.contains(failOn), qPrintable(error));
        QVERIFY(asked.contains(failOn));
        // The failing file being the last one asked means no rename was attempted after the
        // failure.
        QCOMPARE(asked.last(), failOn); // nothing moved after the failure
        QMap<QString, QByteArray> after;
        // AllEntries also lists directories, so a leftover staging folder would break the key
        // comparison.
        for (const QString &n : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (n.endsWith(QLatin1String(".qvl")))
                continue;
            QFile f(QDir(dir.path()).filePath(n));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(n));
            after.insert(n, f.readAll());
        }
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);
        // And the old table still reads.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("T"));
        t.SetIndexName(QStringLiteral("X"));
        t.Open();
        // FindKey through the X tag proves the old index still matches the old table.
        QVERIFY(t.FindKey({QStringLiteral("abc")}));
        QCOMPARE(t.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("memo antigo"));
    }

    void invalidDefinitions_data()
    {
        QTest::addColumn<TFieldDefs>("fields");
        QTest::addColumn<TIndexDefs>("indexes");
        // The rows about indexes reuse this valid field pair, so only the index definition is
        // wrong.
        const TFieldDefs ok = {fd("A", ftString, 5), fd("M", ftMemo)};
        QTest::newRow("cursor field") << TFieldDefs{fd("A", ftCursor)} << TIndexDefs{};
        QTest::newRow("string of size 0") << TFieldDefs{fd("A", ftString, 0)} << TIndexDefs{};
        QTest::newRow("string of size 255") << TFieldDefs{fd("A", ftString, 255)} << TIndexDefs{};
        QTest::newRow("bcd of 30 digits") << TFieldDefs{fd("A", ftBCD, 30, 2)} << TIndexDefs{};
        QTest::newRow("name starting with a digit") << TFieldDefs{fd("1A", ftString, 5)} << TIndexDefs{};
        QTest::newRow("name of 11 letters") << TFieldDefs{fd("ABCDEFGHIJK", ftString, 5)} << TIndexDefs{};
        // Field names clash regardless of case: "A" and "a" count as the same name.
        QTest::newRow("same name twice") << TFieldDefs{fd("A", ftString, 5), fd("a", ftInteger)} << TIndexDefs{};
        QTest::newRow("no fields") << TFieldDefs{} << TIndexDefs{};
        QTest::newRow("index on an unknown field") << ok << TIndexDefs{ix("B", "B")};
        QTest::newRow("index on a memo") << ok << TIndexDefs{ix("M", "M")};
        QTest::newRow("tag name too long") << ok << TIndexDefs{ix("ABCDEFGHIJK", "A")};
        // The FOR expression is the string field A, which is not logical.
        QTest::newRow("FOR not logical") << ok << TIndexDefs{ix("A", "A", {}, "A")};
        QTest::newRow("bad key expression") << ok << TIndexDefs{ix("A", "UPPER(A", ixExpression)};
    }

    void invalidDefinitions()
    {
        QFETCH(TFieldDefs, fields);
        QFETCH(TIndexDefs, indexes);
        QTemporaryDir dir;
        // KEEP exists first, so the test can show that a refused definition leaves it untouched.
        create(dir.path(), QStringLiteral("KEEP"), {fd("OLD", ftString, 3)}, {});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, create(dir.path(), QStringLiteral("KEEP"), fields, indexes));
        // The definitions are checked before the old table is touched.
        const DbfTableInfo info = ReadTableInfo(QDir(dir.path()).filePath(QStringLiteral("KEEP.DBF")));
        QCOMPARE(info.Fields.size(), 1);
        QCOMPARE(info.Fields[0].Name, QStringLiteral("OLD"));
    }

    void noCreatorForType()
    {
        QTemporaryDir dir;
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("X.TXT"));
        t.SetTableType(ttASCII);
        t.FieldDefs() = {fd("A", ftString, 5)};
        try {
            t.CreateTable();
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            // The error must name the table type that has no creator.
            QVERIFY2(e.Message().contains(QStringLiteral("ttASCII")), qPrintable(e.Message()));
        }
    }

    void csvDump()
    {
        QTemporaryDir dir;
        QVERIFY(copyFixture(QStringLiteral("firmas"), dir.path()));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("FIRMAS.DAT"));
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(QStringLiteral("FIRMAS.DAT"));
            t.Open();
            t.Append();
            t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(QStringLiteral("999"));
            t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(QStringLiteral("ZÉ \"DO\" BAR, LTDA"));
            t.Post();
        }
        // Passing the NOME tag orders the lines by that tag. The header line is counted in the
        // 1+38.
        const QStringList lines = DbfToCsv(file, QStringLiteral("NOME")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 38);
        QCOMPARE(lines[0], QStringLiteral("CODIGO_EMP,NOME_EMP,FANT_EMP,CNPJ_EMP,INSC_EMP,STATUS_EMP"));
        QCOMPARE(lines[1], QStringLiteral("300,ACOUGUE 23,ACOUGUE 23,11.222.333/0001-81,ISENTO,A"));
        QCOMPARE(lines[4], QStringLiteral("092,AçãO ACOUGUE 7,AÇÃO ACOUGUE 7,11.222.333/0001-81,ISENTO,A"));
        QCOMPARE(lines.last(), QStringLiteral("999,\"ZÉ \"\"DO\"\" BAR, LTDA\",,,,"));
        // File order with the deleted records marked.
        CsvOptions all;
        all.IncludeDeleted = true;
        all.Separator = QLatin1Char(';');
        // With deleted records included, lines come in file order with a trailing _DELETED column.
        // There are three more data lines than in the indexed dump.
        const QStringList every = DbfToCsv(file, QString(), all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(every.size(), 1 + 41);
        QVERIFY(every[0].endsWith(QStringLiteral(";_DELETED")));
        // The trailing T marks this record as deleted.
        QCOMPARE(every[11], QStringLiteral("144;AUTO PECAS 11;AUTO PECAS 11;11.222.333/0001-81;ISENTO;A;T"));
        // A tag name the index file lacks must throw rather than fall back to file order.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, DbfToCsv(file, QStringLiteral("NOPE")));

        QVERIFY(copyFixture(QStringLiteral("tipos"), dir.path()));
        const QStringList tipos = DbfToCsv(QDir(dir.path()).filePath(QStringLiteral("TIPOS.DBF")), QStringLiteral("VALCOD"))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(tipos[0], QStringLiteral("CODIGO,NOME,VALOR,DATA,ATIVO,OBS"));
        // Numbers use a dot with the field's decimals, dates print as yyyy-mm-dd, logicals as T,
        // and the memo text is inlined.
        QVERIFY2(tipos.contains(QStringLiteral("000002,JOSÉ DA SILVA,10.50,2020-01-02,T,memo")), qPrintable(tipos.mid(0, 5).join(QLatin1Char('\n'))));
        // A blank date, an unset logical and an empty memo all come out as empty fields.
        QVERIFY(tipos.contains(QStringLiteral("000003,zeta,0.00,,,")));
    }

    void structureListing()
    {
        QTemporaryDir dir;
        QVERIFY(copyFixture(QStringLiteral("tipos"), dir.path()));
        const QString text = DbfStructure(QDir(dir.path()).filePath(QStringLiteral("TIPOS.DBF")));
        // Field lines give the name padded to a column, then the type letter, length and decimals.
        QVERIFY2(text.contains(QStringLiteral("VALOR      N  12 2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ATIVOS     CODIGO FOR ATIVO")));
        // Tag lines show the key expression as stored in the index, followed by DESCENDING or a
        // FOR clause.
        QVERIFY(text.contains(QStringLiteral("VALCOD     Str( VALOR, 12, 2 ) + CODIGO DESCENDING")));
        QVERIFY(text.contains(QStringLiteral("3000 records of 78 bytes")));
    }
};

// Runs the slots without a GUI application. The .moc include is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestFoxProCreate)
#include "tst_foxprocreate.moc"
