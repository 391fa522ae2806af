// The record cache: walks and scans read whole blocks once and keep them
// until the cache is dropped (first/last record, refresh, file lock); a
// record read under its lock comes from the file; own writes and appends
// keep the cached copy right; a full cache still gives the file's bytes.
#include "TableDefs.h"
#include "TableCreators.h"
#include "CodePages.h"
#include "Table.h"
#include "DbTypes.h"
#include "xbase/CachePool.h"
#include "xbase/CdxIndex.h"
#include "xbase/FieldCodec.h"
#include "xbase/MemoFile.h"
#include "xbase/XbaseTable.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <numeric>
#include <optional>

using namespace db;
using namespace db::xbase;
using testdefs::fd;
using testdefs::ix;

namespace {

constexpr int kRecords = 3000; // 72-byte records: four blocks of the cache

QString nameOf(int i) { return QStringLiteral("Empresa %1").arg(kRecords - i, 5, 10, QLatin1Char('0')); }

QString makeTable(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("CACHE.DBF"));
    CreateFoxProTable(path,
                      {fd("CODIGO", ftString, 5), fd("NOME", ftString, 50), fd("VALOR", ftFloat, 8, 2),
                       fd("DATA", ftDate)},
                      {ix("CODIGO", "CODIGO"), ix("NOME", "NOME")});
    XbaseTable t(path, XbaseTable::Options{false, true});
    FieldCodec codec(t.Dbf());
    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
    for (int i = 0; i < kRecords; ++i) {
        t.Dbf().BlankRecord(rec.data());
        codec.SetString(0, rec.data(), QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        codec.SetString(1, rec.data(), nameOf(i));
        codec.SetNumber(2, rec.data(), i * 0.5);
        t.Append(rec);
    }
    return path;
}

QByteArray readAs(DbfFile &f, uint32_t recno, DbfFile::Read how)
{
    QByteArray b(f.RecordLength(), '\0');
    f.ReadRecord(recno, reinterpret_cast<uint8_t *>(b.data()), how);
    return b;
}

QByteArray withName(DbfFile &f, uint32_t recno, const QString &name)
{
    QByteArray b = readAs(f, recno, DbfFile::Read::Fresh);
    FieldCodec(f).SetString(1, reinterpret_cast<uint8_t *>(b.data()), name);
    return b;
}

void write(DbfFile &f, uint32_t recno, const QByteArray &rec)
{
    f.WriteRecord(recno, reinterpret_cast<const uint8_t *>(rec.constData()));
}

} // namespace

class TestXbaseCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase()
    {
        rtl::SetOemCodePage(850);
        QVERIFY(m_dir.isValid());
        m_path = makeTable(m_dir.path());
    }

    void cleanup() { DbfFile::SetCacheBudget(size_t(16) << 20); }

    // One handle caches; another writes behind its back.
    void cachedReadsKeepTheirBlockUntilDropped()
    {
        XbaseTable reader(m_path, XbaseTable::Options{true, false});
        XbaseTable writer(m_path, XbaseTable::Options{false, false});
        DbfFile &r = reader.Dbf();
        const QByteArray old = readAs(r, 1200, DbfFile::Read::Walk);
        const QByteArray changed = withName(writer.Dbf(), 1200, QStringLiteral("Mudou"));
        write(writer.Dbf(), 1200, changed);

        QCOMPARE(readAs(r, 1200, DbfFile::Read::Walk), old);
        QCOMPARE(readAs(r, 1200, DbfFile::Read::Scan), old);
        // A fresh read takes the file's bytes and corrects the cached copy.
        QCOMPARE(readAs(r, 1200, DbfFile::Read::Fresh), changed);
        QCOMPARE(readAs(r, 1200, DbfFile::Read::Walk), changed);

        write(writer.Dbf(), 1200, old);
        QCOMPARE(readAs(r, 1200, DbfFile::Read::Walk), changed);
        r.InvalidateCache();
        QCOMPARE(readAs(r, 1200, DbfFile::Read::Walk), old);
    }

    void recordReadUnderItsLockComesFromTheFile()
    {
        XbaseTable reader(m_path, XbaseTable::Options{false, false});
        XbaseTable writer(m_path, XbaseTable::Options{false, false});
        DbfFile &r = reader.Dbf();
        const QByteArray old = readAs(r, 700, DbfFile::Read::Walk);
        const QByteArray neighbour = readAs(r, 701, DbfFile::Read::Walk);
        const QByteArray changed = withName(writer.Dbf(), 700, QStringLiteral("Sob trava"));
        write(writer.Dbf(), 700, changed);
        write(writer.Dbf(), 701, withName(writer.Dbf(), 701, QStringLiteral("Vizinho")));

        QVERIFY(reader.LockRecord(700, 0));
        QCOMPARE(readAs(r, 700, DbfFile::Read::Walk), changed);
        QCOMPARE(readAs(r, 700, DbfFile::Read::Scan), changed);
        // The lock is on record 700 only: its neighbour stays as cached.
        QCOMPARE(readAs(r, 701, DbfFile::Read::Walk), neighbour);
        reader.UnlockRecord(700);
        QCOMPARE(readAs(r, 700, DbfFile::Read::Walk), changed);

        write(writer.Dbf(), 700, old);
        write(writer.Dbf(), 701, neighbour);
    }

    void fileLockDropsTheCache()
    {
        XbaseTable writer(m_path, XbaseTable::Options{false, false});
        const QByteArray old = readAs(writer.Dbf(), 2500, DbfFile::Read::Fresh);
        const QByteArray changed = withName(writer.Dbf(), 2500, QStringLiteral("Antes da trava"));
        {
            XbaseTable reader(m_path, XbaseTable::Options{false, false});
            DbfFile &r = reader.Dbf();
            QCOMPARE(readAs(r, 2500, DbfFile::Read::Scan), old);
            write(writer.Dbf(), 2500, changed);
            QVERIFY(r.LockFile(0));
            QCOMPARE(readAs(r, 2500, DbfFile::Read::Walk), changed);
            r.UnlockFile();
        }
        write(writer.Dbf(), 2500, old);
    }

    void ownWritesAndAppendsStayVisible()
    {
        QTemporaryDir dir;
        const QString path = makeTable(dir.path());
        XbaseTable t(path, XbaseTable::Options{false, false});
        DbfFile &f = t.Dbf();
        for (uint32_t n = 1; n <= uint32_t(kRecords); ++n)
            readAs(f, n, DbfFile::Read::Scan);

        const QByteArray changed = withName(f, 3, QStringLiteral("Própria"));
        write(f, 3, changed);
        QCOMPARE(readAs(f, 3, DbfFile::Read::Walk), changed);
        f.WriteDeletedFlag(4, true);
        QCOMPARE(readAs(f, 4, DbfFile::Read::Walk).at(0), '*');

        // The last block was cached short of the new record.
        std::vector<uint8_t> rec(size_t(f.RecordLength()));
        f.BlankRecord(rec.data());
        FieldCodec(f).SetString(1, rec.data(), QStringLiteral("Nova"));
        const uint32_t added = t.Append(rec);
        QCOMPARE(added, uint32_t(kRecords + 1));
        QCOMPARE(FieldCodec(f).GetString(1, reinterpret_cast<const uint8_t *>(readAs(f, added, DbfFile::Read::Walk).constData())),
                 QStringLiteral("Nova"));
        QCOMPARE(readAs(f, added - 1, DbfFile::Read::Walk), readAs(f, added - 1, DbfFile::Read::Fresh));
    }

    // Whatever the budget, every way of reading gives the file's bytes.
    void anyBudgetGivesTheFileBytes_data()
    {
        QTest::addColumn<qulonglong>("budget");
        QTest::newRow("none") << qulonglong(0);
        QTest::newRow("one block") << qulonglong(64 * 1024);
        QTest::newRow("two blocks") << qulonglong(2 * 64 * 1024);
        QTest::newRow("default") << qulonglong(16) * 1024 * 1024;
    }

    void anyBudgetGivesTheFileBytes()
    {
        QFETCH(qulonglong, budget);
        DbfFile::SetCacheBudget(size_t(budget));
        XbaseTable t(m_path, XbaseTable::Options{true, false});
        DbfFile &f = t.Dbf();
        std::vector<uint32_t> order(kRecords);
        std::iota(order.begin(), order.end(), 1u);
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        for (uint32_t n : order)
            QCOMPARE(readAs(f, n, DbfFile::Read::Walk), readAs(f, n, DbfFile::Read::Fresh));
        for (uint32_t n = uint32_t(kRecords); n >= 1; --n)
            QCOMPARE(readAs(f, n, DbfFile::Read::Scan), readAs(f, n, DbfFile::Read::Fresh));
        for (uint32_t n : order)
            QCOMPARE(readAs(f, n, DbfFile::Read::Walk), readAs(f, n, DbfFile::Read::Fresh));
    }

    // One budget for every table: scanning one table takes the blocks of
    // another, which then reads the file again; the pool never holds more.
    void budgetIsSharedByEveryTable()
    {
        QTemporaryDir dir;
        const QString otherPath = makeTable(dir.path());
        const size_t budget = 2 * 66 * 1024; // two blocks
        DbfFile::SetCacheBudget(budget);
        CachePool &pool = CachePool::Instance();
        XbaseTable a(m_path, XbaseTable::Options{true, false});
        XbaseTable b(otherPath, XbaseTable::Options{false, false});
        XbaseTable writer(m_path, XbaseTable::Options{false, false});
        const QByteArray old = readAs(a.Dbf(), 100, DbfFile::Read::Scan);
        QVERIFY(pool.Used() > 0 && pool.Used() <= budget);
        const QByteArray changed = withName(writer.Dbf(), 100, QStringLiteral("Outra tabela"));
        write(writer.Dbf(), 100, changed);
        QCOMPARE(readAs(a.Dbf(), 100, DbfFile::Read::Walk), old); // still a's block
        for (uint32_t n = 1; n <= uint32_t(kRecords); ++n) {
            QCOMPARE(readAs(b.Dbf(), n, DbfFile::Read::Scan), readAs(b.Dbf(), n, DbfFile::Read::Fresh));
            QVERIFY(pool.Used() <= budget);
        }
        // b's scan took a's block: a reads the file again.
        QCOMPARE(readAs(a.Dbf(), 100, DbfFile::Read::Walk), changed);
        write(writer.Dbf(), 100, old);
        // Index pages share the budget: walking both tags of both tables
        // keeps within it and reads every key.
        for (XbaseTable *t : {&a, &b}) {
            for (const char *name : {"CODIGO", "NOME"}) {
                CdxCursor c(*t->FindTag(QString::fromLatin1(name)));
                int keys = 0;
                for (bool ok = c.First(); ok; ok = c.Next())
                    ++keys;
                QCOMPARE(keys, kRecords);
                QVERIFY(pool.Used() <= budget);
            }
        }
    }

    // With no room for pages, a walk decodes each page into the one it
    // leaves; every budget gives the same keys both ways, and two cursors
    // walking the same tag at once do not disturb each other.
    void tagWalkAtAnyBudget_data()
    {
        QTest::addColumn<int>("budget");
        QTest::newRow("none") << 0;
        QTest::newRow("a few pages") << 8 * 1024;
        QTest::newRow("default") << (16 << 20);
    }
    void tagWalkAtAnyBudget()
    {
        QFETCH(int, budget);
        XbaseTable t(m_path, XbaseTable::Options{true, false});
        CdxTag *tag = t.FindTag(QStringLiteral("NOME"));
        const std::vector<CdxEntry> want = tag->Entries();
        QCOMPARE(int(want.size()), kRecords);
        DbfFile::SetCacheBudget(size_t(budget));
        CdxCursor a(*tag), b(*tag);
        size_t i = 0;
        bool okA = a.First(), okB = b.Last();
        for (; okA && okB; okA = a.Next(), okB = b.Prior(), ++i) {
            QVERIFY(i < want.size());
            QCOMPARE(a.Key(), want[i].key);
            QCOMPARE(a.Recno(), want[i].recno);
            QCOMPARE(b.Key(), want[want.size() - 1 - i].key);
            QCOMPARE(b.Recno(), want[want.size() - 1 - i].recno);
        }
        QCOMPARE(i, want.size());
        QVERIFY(!okA && !okB);
    }

    void closedTablesGiveBackTheirShare()
    {
        CachePool &pool = CachePool::Instance();
        const size_t before = pool.Used();
        {
            XbaseTable t(m_path, XbaseTable::Options{true, false});
            for (uint32_t n = 1; n <= uint32_t(kRecords); ++n)
                readAs(t.Dbf(), n, DbfFile::Read::Scan);
            CdxCursor c(*t.FindTag(QStringLiteral("NOME")));
            QVERIFY(c.First());
            QVERIFY(pool.Used() > before);
        }
        QCOMPARE(pool.Used(), before);
        // An index that fails to open after its directory was read keeps
        // nothing in the pool either.
        QTemporaryDir dir;
        for (const char *ext : {".DBF", ".CDX"})
            QVERIFY(QFile::copy(QFileInfo(m_path).path() + QStringLiteral("/CACHE") + QLatin1String(ext),
                                dir.filePath(QStringLiteral("CACHE") + QLatin1String(ext))));
        QVERIFY(QFile::resize(dir.filePath(QStringLiteral("CACHE.CDX")), 2048)); // cuts the first tag's header
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, XbaseTable(dir.filePath(QStringLiteral("CACHE.DBF")),
                                                            XbaseTable::Options{true, false}));
        QCOMPARE(pool.Used(), before);
    }

    // A walk that finds the pool full of its own blocks keeps them and
    // reads the rest record by record; a scan replaces its oldest.
    void fullWalkKeepsItsOwnBlocks()
    {
        DbfFile::SetCacheBudget(2 * 66 * 1024);
        XbaseTable reader(m_path, XbaseTable::Options{true, false});
        XbaseTable writer(m_path, XbaseTable::Options{false, false});
        DbfFile &r = reader.Dbf();
        std::vector<QByteArray> seen;
        for (uint32_t n = 1; n <= uint32_t(kRecords); ++n)
            seen.push_back(readAs(r, n, DbfFile::Read::Walk));
        const uint32_t early = 10, late = uint32_t(kRecords) - 10;
        const QByteArray e = withName(writer.Dbf(), early, QStringLiteral("Cedo")),
                         l = withName(writer.Dbf(), late, QStringLiteral("Tarde"));
        write(writer.Dbf(), early, e);
        write(writer.Dbf(), late, l);
        QCOMPARE(readAs(r, early, DbfFile::Read::Walk), seen[early - 1]); // its block stayed
        QCOMPARE(readAs(r, late, DbfFile::Read::Walk), l);               // read alone
        for (uint32_t n = 1; n <= uint32_t(kRecords); ++n)
            readAs(r, n, DbfFile::Read::Scan);
        QCOMPARE(readAs(r, early, DbfFile::Read::Scan), e); // the scan replaced it
        write(writer.Dbf(), early, seen[early - 1]);
        write(writer.Dbf(), late, seen[late - 1]);
    }

    void memosOfAnyLength_data();
    void memosOfAnyLength();
    void memoClaimingMoreThanTheFile();

    // Through the dataset: a walk in tag order from First sees what another
    // handle wrote before it; an edit starts from the file's record.
    void tableWalkStartsFromTheFile()
    {
        TTable a;
        a.SetDatabaseName(m_dir.path());
        a.SetTableName(QStringLiteral("CACHE.DBF"));
        a.SetIndexName(QStringLiteral("NOME"));
        a.Open();
        int n = 0;
        for (a.First(); !a.Eof(); a.Next())
            ++n;
        QCOMPARE(n, kRecords);

        TTable b;
        b.SetDatabaseName(m_dir.path());
        b.SetTableName(QStringLiteral("CACHE.DBF"));
        b.Open();
        b.SetBookmark(QByteArray::number(1500));
        b.Edit();
        b.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(4321.5);
        b.Post();

        bool seen = false;
        QString previous;
        for (a.First(); !a.Eof(); a.Next()) {
            const QString name = a.FieldByName(QStringLiteral("NOME"))->AsString();
            QVERIFY(previous <= name);
            previous = name;
            if (a.RecNo() == 1500)
                seen = qFuzzyCompare(a.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 4321.5);
        }
        QVERIFY(seen);

        // The walk's cache now holds 4321.5; b changes it again, a edits.
        b.Edit();
        b.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(99.25);
        b.Post();
        a.SetBookmark(QByteArray::number(1500));
        a.Edit();
        QCOMPARE(a.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 99.25);
        a.Cancel();
        b.Close();
        a.Close();
    }
};

// Memos of every length read back whole, one by one or through a scan's
// read-ahead window (around the first read's 4 KiB and the window's 64 KiB).
void TestXbaseCache::memosOfAnyLength_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("fpt") << int(MemoFile::Fpt);
    QTest::newRow("dbt") << int(MemoFile::Dbt);
}

void TestXbaseCache::memosOfAnyLength()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("M.MEM"));
    MemoFile::Create(path, MemoFile::Format(format), 64);
    MemoFile memo(path, MemoFile::Format(format), false);
    const int lengths[] = {1, 100, 4080, 4087, 4088, 4089, 5000, 65000, 65528, 65536, 70000, 3, 200000, 17};
    QList<QByteArray> texts;
    std::vector<uint32_t> blocks;
    for (int n : lengths) {
        QByteArray t(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            t[i] = char('A' + (i * 7 + n) % 26);
        texts << t;
        blocks.push_back(memo.Write(t));
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<MemoFile::Scan> scan;
        if (pass == 1)
            scan.emplace(&memo);
        for (size_t i = 0; i < blocks.size(); ++i)
            QCOMPARE(memo.Read(blocks[i]), texts[int(i)]);
        // Backwards: every read outside the window moves it.
        for (size_t i = blocks.size(); i-- > 0;)
            QCOMPARE(memo.Read(blocks[i]), texts[int(i)]);
    }
}

void TestXbaseCache::memoClaimingMoreThanTheFile()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("M.FPT"));
    MemoFile::Create(path, MemoFile::Fpt, 64);
    uint32_t block;
    {
        MemoFile memo(path, MemoFile::Fpt, false);
        block = memo.Write(QByteArray(10, 'x'));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(block) * 64 + 4));
    const char huge[4] = {'\x7F', '\0', '\0', '\0'};
    QCOMPARE(f.write(huge, 4), qint64(4));
    f.close();
    MemoFile memo(path, MemoFile::Fpt, true);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, memo.Read(block));
    MemoFile::Scan scan(&memo);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, memo.Read(block));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, memo.Read(block + 1000));
}

QTEST_GUILESS_MAIN(TestXbaseCache)
#include "tst_xbasecache.moc"
