// The design host run against the library, and the library's exported entry points.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestQvHost : public QObject {
    Q_OBJECT
private slots:
    void hostReport();
    void hostRefusesMissingLibrary();
    void exportedEntryPoints();
};

void TestQvHost::hostReport()
{
    QProcess host;
    host.start(QStringLiteral(QV_QVHOST_FILE), {QStringLiteral(QV_LIBRARY_FILE)});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
             qPrintable(QString::fromUtf8(host.readAllStandardError())));
    QVERIFY(out.contains(QStringLiteral("Version: 1.0.0.0, language 0x0416, code page 1252")));
    QVERIFY(out.contains(QStringLiteral("Flags: 0x4C100000")));
    QVERIFY(out.contains(QStringLiteral("Requires: 0")));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x03 +\\d+ qvuteis\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x00 +\\d+ qvpacotes\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x10 +\\d+ qFuncoes\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n +\\d+ qFuncoes +\\(initialise/finalise\\)\\n"))));
    // The about units: the form's unit before the component's, which puts TySobre on "vaxel".
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x10 +\\d+ yunitSobre\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x10 +\\d+ ySobre\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n +\\d+ yunitSobre +\\(initialise/finalise\\)\\n"))));
    QVERIFY(out.indexOf(QStringLiteral(" yunitSobre")) < out.indexOf(QStringLiteral(" ySobre")));
    QVERIFY(out.contains(QStringLiteral("Register: ySobre\n")));
    QVERIFY(out.contains(QStringLiteral("\n  vaxel: TySobre\n")));
    // The unit table lists as many rows as it announces.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Unit table: (\\d+) entries\\n((?:  .*\\n)*)")).match(out);
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(2).count(QLatin1Char('\n')), m.captured(1).toInt());
    const int init = out.indexOf(QStringLiteral("Initialize: done"));
    const int palette = out.indexOf(QStringLiteral("Palette:"));
    const int fini = out.indexOf(QStringLiteral("Finalize: done"));
    QVERIFY(init > 0 && palette > init && fini > palette);
}

void TestQvHost::hostRefusesMissingLibrary()
{
    QProcess host;
    host.start(QStringLiteral(QV_QVHOST_FILE), {QStringLiteral("/nonexistent/libqvuteis.so")});
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitCode(), 2);
    QVERIFY(host.readAllStandardError().contains("cannot load"));
}

void TestQvHost::exportedEntryPoints()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(QV_LIBRARY_FILE)});
    QVERIFY(nm.waitForFinished(60000));
    QCOMPARE(nm.exitCode(), 0);
    const QString out = QString::fromUtf8(nm.readAllStandardOutput());
    for (const char *entry : {"Initialize", "Finalize", "GetPackageInfoTable"}) {
        const QRegularExpression re(QStringLiteral("^[0-9a-f]+ T %1$").arg(QLatin1String(entry)),
                                    QRegularExpression::MultilineOption);
        QVERIFY2(out.contains(re), entry);
    }
}

QTEST_GUILESS_MAIN(TestQvHost)
#include "tst_qvhost.moc"
