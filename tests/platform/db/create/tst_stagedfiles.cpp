// The staging of table files: nothing of an old table changes unless every
// new file is in place.
#include "CreateTestTools.h"
#include "TableFiles_p.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;
using namespace db::detail;
using namespace createtest;

namespace {
void Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

bool AnyFamily(const QString &)
{
    return true;
}
} // namespace

class TstStagedFiles : public QObject {
    Q_OBJECT
private slots:
    void replacesAndRemovesStale()
    {
        QTemporaryDir tmp;
        Write(tmp.filePath(QStringLiteral("T.DBF")), "old table");
        Write(tmp.filePath(QStringLiteral("t.mdx")), "old index");
        Write(tmp.filePath(QStringLiteral("OTHER.DBF")), "other");
        const TablePath p = TablePath::parse(tmp.filePath(QStringLiteral("T.DBF")), QStringLiteral(".DBF"));
        {
            StagedFiles files(p, AnyFamily);
            files.add(p.companion(QStringLiteral("DBT")), "new memo");
            files.add(p.tableFile(), "new table");
            files.commit();
        }
        QCOMPARE(Entries(tmp.path()), (QStringList{QStringLiteral("OTHER.DBF"), QStringLiteral("T.DBF"), QStringLiteral("T.DBT")}));
        QCOMPARE(ReadAll(tmp.filePath(QStringLiteral("T.DBF"))), QByteArray("new table"));
        QCOMPARE(ReadAll(tmp.filePath(QStringLiteral("T.DBT"))), QByteArray("new memo"));
    }

    // A rename that fails after others succeeded puts the old files back.
    void failedRenameRollsBack()
    {
        QTemporaryDir tmp;
        Write(tmp.filePath(QStringLiteral("T.DBF")), "old table");
        Write(tmp.filePath(QStringLiteral("T.DBT")), "old memo");
        const auto before = Snapshot(tmp.path());
        const TablePath p = TablePath::parse(tmp.filePath(QStringLiteral("T.DBF")), QStringLiteral(".DBF"));
        QString msg;
        {
            StagedFiles files(p, AnyFamily);
            files.add(p.companion(QStringLiteral("DBT")), "new memo");
            files.add(p.companion(QStringLiteral("MDX")), "new index");
            files.add(tmp.filePath(QStringLiteral("missing/T.XYZ")), "cannot go there");
            files.add(p.tableFile(), "new table");
            try {
                files.commit();
            } catch (const EDatabaseError &e) {
                msg = e.Message();
            }
        }
        QVERIFY2(msg.contains(QLatin1String("Cannot replace")), qPrintable(msg));
        QCOMPARE(Snapshot(tmp.path()), before);
    }

    // Files staged but never committed disappear.
    void abandonedStagingLeavesNothing()
    {
        QTemporaryDir tmp;
        const TablePath p = TablePath::parse(tmp.filePath(QStringLiteral("novo.db")), QStringLiteral(".DB"));
        {
            StagedFiles files(p, AnyFamily);
            files.add(p.companion(QStringLiteral("PX")), "index");
            QCOMPARE(Entries(tmp.path()).size(), 1);
        }
        QVERIFY(Entries(tmp.path()).isEmpty());
        QCOMPARE(p.companion(QStringLiteral("X0A")), tmp.filePath(QStringLiteral("novo.x0a")));
    }
};

QTEST_GUILESS_MAIN(TstStagedFiles)
#include "tst_stagedfiles.moc"
