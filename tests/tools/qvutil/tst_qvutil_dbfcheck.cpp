// qvutil dbf check|repair, run as a separate process: exit 0 for a clean
// table, 1 for damage found, 2 for a table that cannot be read.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// out holds standard output followed by standard error, so a test finds a message on either
// stream. An exitCode of -1 means no start, no finish within 60 s, or an abnormal exit.
struct Run {
    int exitCode = -1;
    QByteArray out;
};

Run qvutil(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QV_QVUTIL_FILE), args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

QString copyFirmas(const QTemporaryDir &dir)
{
    const QString from = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/");
    for (const char *f : {"FIRMAS.DAT", "FIRMAS.cdx"}) {
        // Copy failures are not checked here. A missing copy shows up as a wrong exit code later.
        QFile::copy(from + QLatin1String(f), dir.filePath(QLatin1String(f)));
        QFile(dir.filePath(QLatin1String(f))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return dir.filePath(QStringLiteral("FIRMAS.DAT"));
}

bool appendTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Append mode creates the file when it does not exist, which is how the "text" row makes its
    // file.
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

} // namespace

class TestQvUtilDbfCheck : public QObject {
    Q_OBJECT

private slots:
    void checkAndRepair_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("repair");
        QTest::addColumn<QByteArray>("says");
        // An empty damage name leaves the copied table as it is.
        QTest::newRow("clean") << "" << 0 << 0 << QByteArray("no damage found");
        // check reports the damage with exit 1. repair then fixes it with exit 0.
        QTest::newRow("record past the count") << "past" << 1 << 0 << QByteArray("lie past the 40 records");
        QTest::newRow("not a table") << "text" << 2 << 2 << QByteArray("cannot be read");
        // A file that cannot be opened is reported as by every command, on the standard error.
        QTest::newRow("no such file") << "missing" << 2 << 2 << QByteArray("cannot read");
    }

    void checkAndRepair()
    {
        QFETCH(QString, damage);
        QFETCH(int, check);
        QFETCH(int, repair);
        QFETCH(QByteArray, says);
        QTemporaryDir dir;
        QString table = copyFirmas(dir);
        if (damage == QLatin1String("past"))
            QVERIFY(appendTo(table, QByteArray(143, 'X')));
        if (damage == QLatin1String("text")) {
            table = dir.filePath(QStringLiteral("NOTES.DBF"));
            // A new file holding only a line of text, never a table.
            QVERIFY(appendTo(table, QByteArray("just some text\n")));
        }
        if (damage == QLatin1String("missing"))
            table = dir.filePath(QStringLiteral("NONE.DBF"));
        const Run c = qvutil({QStringLiteral("dbf"), QStringLiteral("check"), table});
        QCOMPARE(c.exitCode, check);
        QVERIFY2(c.out.contains(says), c.out.constData());
        const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("repair"), table});
        QCOMPARE(r.exitCode, repair);
        // Only the "past" row has check 1.
        if (check == 1)
            QVERIFY2(r.out.contains("repaired: cut 144 bytes"), r.out.constData());
        // A repair that exits 0 must leave a table that checks clean again.
        if (repair == 0) {
            const Run again = qvutil({QStringLiteral("dbf"), QStringLiteral("check"), table});
            QCOMPARE(again.exitCode, 0);
        }
    }

    void usage()
    {
        // No table argument: a usage error, whose message must name the expected form.
        const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("check")});
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.out.contains("dbf check TABLE"), r.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestQvUtilDbfCheck)
#include "tst_qvutil_dbfcheck.moc"
