// The design host run against the library, and what the library exports.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestQvHost : public QObject {
    Q_OBJECT
private slots:
    void hostReport();
    void hostRefusesMissingLibrary();
    void hostFindsLibrary();
    void hostOptions_data();
    void hostOptions();
    void exportedEntryPoints();
    void exportedApi_data();
    void exportedApi();
    void noInternalExports();

private:
    QString dynamicSymbols(bool demangle);
};

QString TestQvHost::dynamicSymbols(bool demangle)
{
    QProcess nm;
    QStringList args = {QStringLiteral("-D"), QStringLiteral("--defined-only")};
    if (demangle)
        args << QStringLiteral("-C");
    nm.start(QStringLiteral("nm"), args << QStringLiteral(QV_LIBRARY_FILE));
    if (!nm.waitForFinished(60000) || nm.exitCode() != 0)
        return QString();
    return QString::fromUtf8(nm.readAllStandardOutput());
}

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
    // The about units: the form's unit before the component's, which puts TySobre on "vaxel".
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x10 +\\d+ yunitSobre\\n"))));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\n  0x10 +\\d+ ySobre\\n"))));
    QVERIFY(out.indexOf(QStringLiteral(" yunitSobre")) < out.indexOf(QStringLiteral(" ySobre")));
    QVERIFY(out.contains(QStringLiteral("Register: ySobre\n")));
    QVERIFY(out.contains(QStringLiteral("\n  vaxel: TySobre\n")));
    QVERIFY(out.contains(QRegularExpression(QStringLiteral("\\nUnit table: \\d+ entries, [1-9]\\d* with initialise/finalise\\n"))));
    // The unit names list as many rows as announced, the container unit first.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Unit names: (\\d+)\\n((?:  .*\\n)*)")).match(out);
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(2).count(QLatin1Char('\n')), m.captured(1).toInt());
    QVERIFY(m.captured(2).startsWith(QStringLiteral("   1 qvpacotes\n")));
    QVERIFY(m.captured(2).contains(QRegularExpression(QStringLiteral("\\n +\\d+ qFuncoes\\n"))));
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

void TestQvHost::hostFindsLibrary()
{
    // With no argument the host loads the library by its soname through its
    // run path (here the build folder).
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(QV_QVHOST_FILE), {});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY2(host.exitCode() == 0, qPrintable(QString::fromUtf8(host.readAllStandardError())));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Package: (.*)$"), QRegularExpression::MultilineOption).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QCOMPARE(QFileInfo(m.captured(1)).canonicalFilePath(), QFileInfo(QStringLiteral(QV_LIBRARY_FILE)).canonicalFilePath());
    QVERIFY(out.contains(QStringLiteral("Finalize: done")));
}

void TestQvHost::hostOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStdout");
    QTest::addColumn<QString>("error");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << true << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true << QString();
    QTest::newRow("help after a library") << QStringList{"/nonexistent/lib.so", "--help"} << 0 << true << QString();
    QTest::newRow("unknown long option") << QStringList{"--verbose"} << 2 << false << "qvhost: unknown option --verbose";
    QTest::newRow("unknown short option") << QStringList{"-x", QV_LIBRARY_FILE} << 2 << false << "qvhost: unknown option -x";
    QTest::newRow("two libraries") << QStringList{QV_LIBRARY_FILE, QV_LIBRARY_FILE} << 2 << false
                                   << "qvhost: more than one library given";
}

void TestQvHost::hostOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);
    QFETCH(QString, error);
    QProcess host;
    host.start(QStringLiteral(QV_QVHOST_FILE), args);
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), exitCode);
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // Nothing is loaded: no package report on either stream.
    QVERIFY2(!out.contains(QLatin1String("Package:")) && !err.contains(QLatin1String("Package:")), qPrintable(out));
    if (usageOnStdout) {
        QVERIFY2(out.startsWith(QLatin1String("Usage: qvhost [LIBRARY]\n")), qPrintable(out));
        QVERIFY(out.contains(QLatin1String("--help")));
        QVERIFY(err.isEmpty());
    } else {
        QVERIFY(out.isEmpty());
        QVERIFY2(err.startsWith(error + QLatin1Char('\n')), qPrintable(err));
        QVERIFY(err.contains(QLatin1String("Usage: qvhost [LIBRARY]\n")));
    }
}

void TestQvHost::exportedEntryPoints()
{
    const QString out = dynamicSymbols(false);
    QVERIFY(!out.isEmpty());
    for (const char *entry : {"Initialize", "Finalize", "GetPackageInfoTable", "SetRegisterComponentsProc"}) {
        const QRegularExpression re(QStringLiteral("^[0-9a-f]+ T %1$").arg(QLatin1String(entry)),
                                    QRegularExpression::MultilineOption);
        QVERIFY2(out.contains(re), entry);
    }
}

void TestQvHost::exportedApi_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("routine") << "qFuncoes::Left(QString const&, int)";
    QTest::newRow("routine by reference") << "qFuncoes::vercpf(QString&)";
    QTest::newRow("name table") << "qFuncoes::Meses";
    QTest::newRow("button preset") << "qBotoes::TqBitBtn::GravaKindPersonalizado(qBotoes::TKindPersonalizado)";
    QTest::newRow("second generation") << "qbotoes2::TqBitBtn2::TqBitBtn2(classes::TComponent*)";
    QTest::newRow("meta object") << "qbotoes2::TqBitBtn2::staticMetaObject";
    QTest::newRow("exception type") << "typeinfo for rtl::EConvertError";
    QTest::newRow("form") << "vcl::TForm::ShowModal()";
}

void TestQvHost::exportedApi()
{
    QFETCH(QString, symbol);
    const QString out = dynamicSymbols(true);
    QVERIFY(!out.isEmpty());
    QVERIFY2(out.contains(QLatin1Char(' ') + symbol + QLatin1Char('\n')), qPrintable(symbol));
}

void TestQvHost::noInternalExports()
{
    // Internal names: helpers of anonymous namespaces and the classes of the
    // private headers (*_p.h) that no test reaches.
    QStringList internal;
    // Functions of private headers that the tests reach (QVUTEIS_TEST_EXPORT)
    // are exported on purpose, whatever types their signatures name.
    QStringList testExported;
    const QRegularExpression testFunction(QStringLiteral("QVUTEIS_TEST_EXPORT[^;{(]*?\\b(\\w+)\\s*\\("));
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR), {QStringLiteral("*_p.h")}, QDir::Files, QDirIterator::Subdirectories);
    const QRegularExpression decl(QStringLiteral("^(?:class|struct) (\\w+)\\s*(?:final\\s*)?[:{]"),
                                  QRegularExpression::MultilineOption);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/build")) || path.contains(QLatin1String("/tests/")))
            continue;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const auto &m : decl.globalMatch(text))
            internal << m.captured(1);
        for (const auto &m : testFunction.globalMatch(text))
            testExported << m.captured(1);
    }
    QVERIFY2(internal.size() > 1, "no private classes found");
    const QString out = dynamicSymbols(true);
    QVERIFY(!out.isEmpty());
    QStringList leaks;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("(anonymous namespace)")))
            leaks << line;
        bool onPurpose = false;
        for (const QString &name : testExported)
            onPurpose = onPurpose || line.contains(QStringLiteral("::%1(").arg(name));
        if (onPurpose)
            continue;
        for (const QString &name : internal)
            if (line.contains(QRegularExpression(QStringLiteral("[ :(<,*&]%1(::|[ >,*&)]|$)").arg(name))))
                leaks << line;
    }
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.mid(0, 40).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestQvHost)
#include "tst_qvhost.moc"
