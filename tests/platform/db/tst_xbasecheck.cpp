// Damage other engines leave in a table (keys out of step with the
// records, records past the header's count, fields that do not decode) is
// found and repaired; a damaged index is an error, never a memory fault.
#include "TableDefs.h"
#include "TableCreators.h"
#include "CodePages.h"
#include "XbaseCheck.h"
#include "XbaseTestUtil.h"
#include "XbaseTools.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace db;
using namespace db::xbase;
using namespace xbtest;

using testdefs::fd;

namespace {

// CODIGO C(3) and NOME C(50) tags of different key lengths, VALOR N(10,2), DATA D.
QString makeTable(const QString &dir, int records)
{
    const QString path = QDir(dir).filePath(QStringLiteral("CHK.DBF"));
    TIndexDef codigo, nome;
    codigo.Name = QStringLiteral("CODIGO");
    codigo.Fields = QStringLiteral("CODIGO");
    nome.Name = QStringLiteral("NOME");
    nome.Fields = QStringLiteral("NOME");
    // The NOME tag is case-insensitive, so its keys come from the tag's own key expression and not
    // straight from the field bytes; keyOf below gets them from the tag for that reason.
    nome.Options = ixCaseInsensitive;
    CreateFoxProTable(path, {fd("CODIGO", ftString, 3), fd("NOME", ftString, 50), fd("VALOR", ftFloat, 10, 2), fd("DATA", ftDate)},
                      {codigo, nome});
    XbaseTable t(path, XbaseTable::Options{false, false});
    FieldCodec codec(t.Dbf());
    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
    // Record i gets CODIGO i padded to three digits (record 1 is "000", record 30 is "029") and a
    // NOME numbered from records down to 1, so every record has different keys in both tags.
    for (int i = 0; i < records; ++i) {
        t.Dbf().BlankRecord(rec.data());
        codec.SetString(0, rec.data(), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        codec.SetString(1, rec.data(), QStringLiteral("Empresa número %1").arg(records - i));
        codec.SetNumber(2, rec.data(), i * 1.5);
        t.Append(rec);
    }
    return path;
}

// Reads the record from the file and asks the tag for the key it would file that record under, so
// the damage below removes or copies exactly the key the index holds.
QByteArray keyOf(XbaseTable &t, const char *tag, uint32_t recno)
{
    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
    t.Dbf().ReadRecord(recno, rec.data());
    QByteArray key;
    t.FindTag(QString::fromLatin1(tag))->KeyOfRecord(rec.data(), recno, key);
    return key;
}

// Despite the name, a non-negative offset overwrites bytes in place; only a negative one appends
// at the end. A failed QVERIFY here returns from this helper only, and the test is then marked
// failed.
void appendBytes(const QString &path, const QByteArray &bytes, int64_t at)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at < 0 ? f.size() : at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Matches by substring, so each expected text in the data rows needs to be only a part of one
// problem line.
bool mentions(const DbfCheckReport &r, const QString &text)
{
    for (const QString &p : r.Problems)
        if (p.contains(text))
            return true;
    return false;
}

} // namespace

class TestXbaseCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rtl::SetOemCodePage(850); }

    void cleanTable()
    {
        QTemporaryDir dir;
        const QString path = makeTable(dir.path(), 30);
        // A freshly built table must report nothing; on failure the whole report is printed.
        const DbfCheckReport r = CheckTable(path);
        QVERIFY2(r.Clean(), qPrintable(r.Text()));
    }

    // Each kind of damage is reported; repair leaves a clean table (or, for
    // fields, still reports what it cannot change).
    void damageFoundAndRepaired_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("repairable");
        // Repairable rows expect a clean table after RepairTable. The two field rows expect the
        // problem to remain and no repairs to be listed.
        QTest::newRow("key missing") << "missing" << "record 7 is missing its key" << true;
        QTest::newRow("stale key") << "stale" << "record 7 is under a key it does not have" << true;
        QTest::newRow("record under two keys") << "both" << "record 7 is under a key it does not have" << true;
        QTest::newRow("key past the last record") << "pastkey" << "past the last record" << true;
        QTest::newRow("record past the count") << "pastrecord" << "lie past the 30 records" << true;
        QTest::newRow("number that does not decode") << "number" << "field VALOR: '1x.5' is not a number" << false;
        QTest::newRow("date that does not decode") << "date" << "field DATA: '20231399' is not a date" << false;
    }

    void damageFoundAndRepaired()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reported);
        QFETCH(bool, repairable);
        QTemporaryDir dir;
        const QString path = makeTable(dir.path(), 30);
        {
            // The table is closed when this block ends, so CheckTable and RepairTable open the
            // file with every change already written.
            XbaseTable t(path, XbaseTable::Options{false, true});
            CdxTag *nome = t.FindTag(QStringLiteral("NOME"));
            const QByteArray key = keyOf(t, "NOME", 7);
            // The same key with its first byte set to 'Z' is a key record 7 does not have, so
            // filing record 7 under it makes a stale entry.
            QByteArray other = key;
            other[0] = 'Z';
            // Records are numbered from 1, so record 7 starts six record lengths after the header.
            const int64_t recordAt = t.Dbf().HeaderLength() + 6 * int64_t(t.Dbf().RecordLength());
            const int valorAt = t.Dbf().Fields()[2].Offset, dataAt = t.Dbf().Fields()[3].Offset;
            if (damage == QLatin1String("missing")) {
                QVERIFY(nome->Remove(key, 7));
            } else if (damage == QLatin1String("stale")) {
                QVERIFY(nome->Remove(key, 7));
                nome->Insert(other, 7);
            } else if (damage == QLatin1String("both")) {
                // The right key stays, so record 7 ends up filed under two keys, one of them
                // wrong.
                nome->Insert(other, 7);
            } else if (damage == QLatin1String("pastkey")) {
                // Only 30 records exist, so this entry points one past the last record.
                nome->Insert(other, 31);
            } else if (damage == QLatin1String("pastrecord")) {
                std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
                t.Dbf().ReadRecord(3, rec.data());
                const int64_t end = t.Dbf().HeaderLength() + 30 * int64_t(t.Dbf().RecordLength());
                // A copy of record 3 and a 0x1A byte are written right after the 30th record,
                // while the header still counts 30. The record then lies past the count.
                appendBytes(path, QByteArray(reinterpret_cast<const char *>(rec.data()), qsizetype(rec.size())) + '\x1A', end);
            } else if (damage == QLatin1String("number")) {
                // Ten bytes fill VALOR's N(10,2) width, padded on the left like a number, but they
                // do not decode.
                appendBytes(path, QByteArray("      1x.5"), recordAt + valorAt);
            } else if (damage == QLatin1String("date")) {
                // Eight bytes fill the whole DATA field with digits that do not make a date.
                appendBytes(path, QByteArray("20231399"), recordAt + dataAt);
            }
        }
        const DbfCheckReport found = CheckTable(path);
        // All the damage lies in records or keys, not in the header, so the table must still be
        // readable.
        QVERIFY(found.Readable);
        QVERIFY2(mentions(found, reported), qPrintable(found.Text()));
        const DbfCheckReport repaired = RepairTable(path);
        QVERIFY2(repaired.Readable, qPrintable(repaired.Error));
        QCOMPARE(repaired.Clean(), repairable);
        // Repairs is empty exactly when nothing could be fixed, which is the case for the field
        // rows.
        QCOMPARE(repaired.Repairs.isEmpty(), !repairable);
        // A second check confirms that the repair reached the files and does not live only in the
        // report.
        const DbfCheckReport again = CheckTable(path);
        QCOMPARE(again.Clean(), repairable);
        // The outside readers run only when they are installed; both tags hold character keys,
        // hence "C".
        if (repairable && missingReaders().isEmpty()) {
            XbaseTable t(path, XbaseTable::Options{true, false});
            for (const QString &tag : t.TagNames()) {
                const QString r = checkTag(t, tag, QStringLiteral("C"));
                QVERIFY2(r.isEmpty(), qPrintable(r));
            }
        }
    }

    void countBeyondTheFileIsUnreadable()
    {
        QTemporaryDir dir;
        const QString path = makeTable(dir.path(), 5);
        char count[4];
        // Bytes 4 to 7 of the header hold the record count in little-endian order; 9 for a
        // five-record file claims records the file does not have.
        qToLittleEndian<uint32_t>(9, count);
        appendBytes(path, QByteArray(count, 4), 4);
        const DbfCheckReport r = CheckTable(path);
        QVERIFY(!r.Readable);
        QVERIFY2(r.Error.contains(QStringLiteral("counts 9 records")), qPrintable(r.Error));
    }

    // Two tags of different key lengths share a page (the NOME tag's root
    // points at the CODIGO tag's root). Reading and changing both tags must
    // end in errors or results, never in reads past a page's keys.
    void tagsSharingAPage_data()
    {
        QTest::addColumn<bool>("codigoFirst");
        QTest::newRow("short keys read first") << true;
        QTest::newRow("long keys read first") << false;
    }

    void tagsSharingAPage()
    {
        QFETCH(bool, codigoFirst);
        QTemporaryDir dir;
        const QString path = makeTable(dir.path(), 12);
        const QString cdx = XbaseTable::Companion(path, QStringLiteral(".CDX"));
        {
            XbaseTable t(path, XbaseTable::Options{true, false});
            CdxTag *codigo = t.FindTag(QStringLiteral("CODIGO"));
            CdxTag *nome = t.FindTag(QStringLiteral("NOME"));
            // The two key lengths must differ, or a shared page would not put a wrong length in
            // front of either tag.
            QCOMPARE(codigo->KeyLength(), 3);
            QCOMPARE(nome->KeyLength(), 50);
            QFile f(cdx);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Copies the first four bytes of CODIGO's tag header over NOME's, so NOME reaches
            // pages holding 3-byte keys while it expects 50-byte keys.
            QVERIFY(f.seek(codigo->HeaderOffset()));
            const QByteArray root = f.read(4);
            QVERIFY(f.seek(nome->HeaderOffset()));
            QCOMPARE(f.write(root), 4);
        }
        int errors = 0;
        // Only EDatabaseError is counted; any other exception, or a read past a page, ends the
        // test. A QVERIFY inside a lambda returns from that lambda only.
        auto attempt = [&](const std::function<void()> &f) {
            try {
                f();
            } catch (const EDatabaseError &) {
                ++errors;
            }
        };
        {
            XbaseTable t(path, XbaseTable::Options{false, false});
            const QStringList order = codigoFirst ? QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}
                                                  : QStringList{QStringLiteral("NOME"), QStringLiteral("CODIGO")};
            for (const QString &name : order)
                attempt([&] {
                    CdxCursor c(*t.FindTag(name));
                    for (bool ok = c.First(); ok; ok = c.Next())
                        QVERIFY(c.Key().size() == t.FindTag(name)->KeyLength());
                });
            // Changing both CODIGO and NOME makes Update move a key in each tag, which writes to
            // the shared page under both key lengths.
            attempt([&] {
                std::vector<uint8_t> before(size_t(t.Dbf().RecordLength()));
                t.Dbf().ReadRecord(2, before.data());
                std::vector<uint8_t> after = before;
                FieldCodec(t.Dbf()).SetString(0, after.data(), QStringLiteral("ZZZ"));
                FieldCodec(t.Dbf()).SetString(1, after.data(), QStringLiteral("AAAA"));
                QVERIFY(t.LockRecord(2, 1000));
                t.Update(2, before.data(), after.data());
                t.UnlockRecord(2);
            });
            // An append inserts a key into both tags as well.
            attempt([&] {
                std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
                t.Dbf().BlankRecord(rec.data());
                FieldCodec(t.Dbf()).SetString(1, rec.data(), QStringLiteral("NOVA"));
                t.Append(rec);
            });
        }
        // At least one of the reads or writes must have met the damage as an error.
        QVERIFY(errors > 0);
        const DbfCheckReport found = CheckTable(path);
        QVERIFY2(!found.Clean(), qPrintable(found.Text()));
        const DbfCheckReport repaired = RepairTable(path);
        QVERIFY2(repaired.Clean(), qPrintable(repaired.Text()));
    }
};

QTEST_GUILESS_MAIN(TestXbaseCheck)
#include "tst_xbasecheck.moc"
