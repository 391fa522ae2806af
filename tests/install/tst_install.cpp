// The build installed to a temporary prefix, as another project uses it: the
// installed layout, a program built against it with find_package and with
// pkg-config, and the installed design host.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one program run; exitCode stays -1 when the program could not start or did not exit
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs a program to its end; `env` entries replace those of the test's environment.
Run run(const QString &program, const QStringList &args, const QStringList &env = {},
        const QString &workDir = QString())
{
    QProcess p;
    // Drops the library, CMake and pkg-config search paths the test may have inherited, so a child
    // finds the installed library only through what each test passes in env.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("LD_LIBRARY_PATH"));
    e.remove(QStringLiteral("CMAKE_PREFIX_PATH"));
    e.remove(QStringLiteral("PKG_CONFIG_PATH"));
    // Each entry is split at the first '=': "PKG_CONFIG_PATH=/p/lib/pkgconfig" sets
    // PKG_CONFIG_PATH to /p/lib/pkgconfig, and "QVUTEIS_TRANSLATIONS=" sets that variable to an
    // empty value.
    for (const QString &kv : env) {
        const qsizetype eq = kv.indexOf(QLatin1Char('='));
        e.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(e);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    Run r;
    // A program that does not start within 30 s is reported by name with exitCode -1.
    if (!p.waitForStarted(30000)) {
        r.err = program + QStringLiteral(": cannot start");
        return r;
    }
    // Builds and installs can be slow, so up to 540000 ms (nine minutes) is allowed.
    p.waitForFinished(540000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Exit code, output and error text together, for failure messages.
QString describe(const Run &r) { return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.out, r.err); }

// Resolves symbolic links and relative parts, so two spellings of the same path compare equal.
QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

class TstInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void noPrivateHeaders();
    void consumer_data();
    void consumer();
    void installedHost();
    void designerForm();

private:
    // Created under the build folder and removed with the test object; initTestCase fills m_prefix
    // and m_libDir from it and every later slot reads them.
    QTemporaryDir m_tmp{QStringLiteral(QV_BUILD_DIR "/tst_install-XXXXXX")};
    QString m_prefix;
    QString m_libDir;
};

void TstInstall::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_prefix = m_tmp.filePath(QStringLiteral("prefix"));
    m_libDir = m_prefix + QStringLiteral("/" QV_INSTALL_LIBDIR);
    // Installs the build tree into the temporary prefix; QtTest skips the remaining slots when
    // initTestCase fails, so no later test runs against a missing install.
    const Run r = run(QStringLiteral(QV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
}

// Each row is a path relative to the prefix and whether it must exist; the rows with false check
// that flat, test-helper and private headers stay out of the install.
void TstInstall::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("present");
    const QString inc = QStringLiteral(QV_INSTALL_INCLUDEDIR "/qvuteis/");
    const QString lib = QStringLiteral(QV_INSTALL_LIBDIR "/");
    QTest::newRow("routine header") << inc + "qFuncoes.h" << true;
    QTest::newRow("platform header") << inc + "Forms.h" << true;
    QTest::newRow("entry points header") << inc + "PackageInfo.h" << true;
    QTest::newRow("button header") << inc + "qbotoes2.h" << true;
    QTest::newRow("no flat headers") << QStringLiteral(QV_INSTALL_INCLUDEDIR "/qFuncoes.h") << false;
    QTest::newRow("no test helper header") << inc + "VclTesting.h" << false;
    QTest::newRow("library") << lib + "libqvuteis.so.1" << true;
    QTest::newRow("pkg-config file") << lib + "pkgconfig/qvuteis.pc" << true;
    QTest::newRow("package config") << lib + "cmake/qvuteis/qvuteisConfig.cmake" << true;
    QTest::newRow("package version") << lib + "cmake/qvuteis/qvuteisConfigVersion.cmake" << true;
    QTest::newRow("design host") << QStringLiteral(QV_INSTALL_BINDIR "/qvhost") << true;
    QTest::newRow("widget header") << inc + "QvDateEdit.h" << true;
    QTest::newRow("widget class header") << inc + "QvDocumentEdit" << true;
    QTest::newRow("no widget private header") << inc + "QvDateEdit_p.h" << false;
    QTest::newRow("translations header") << inc + "QvTranslations.h" << true;
    QTest::newRow("Portuguese catalog") << QStringLiteral("share/qvuteis/translations/qvuteis_pt_BR.qm") << true;
#ifdef QV_DESIGNER_PLUGIN
    QTest::newRow("Designer plug-in") << QStringLiteral(QV_DESIGNER_PLUGIN_DIR "/libqvuteisdesigner.so") << true;
#endif
}

void TstInstall::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, present);
    QCOMPARE(QFileInfo::exists(m_prefix + QLatin1Char('/') + path), present);
}

void TstInstall::noPrivateHeaders()
{
    QStringList found;
    // Searches every folder under the prefix for private headers (*_p.h) and test helpers
    // (*Testing.h); any match is listed in the failure message.
    QDirIterator it(m_prefix, {QStringLiteral("*_p.h"), QStringLiteral("*Testing.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TstInstall::consumer_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("find_package") << "cmake";
    QTest::newRow("pkg-config") << "pkg-config";
}

// Builds the consumer program two ways, with CMake's find_package and with pkg-config flags, runs
// it and checks its output and which library it loaded.
void TstInstall::consumer()
{
    QFETCH(QString, how);
    const QString source = QStringLiteral(QV_SOURCE_DIR "/tests/install/consumer");
    const QString work = m_tmp.filePath(how);
    QVERIFY(QDir().mkpath(work));
    QString program;
    QStringList env;
    if (how == QLatin1String("cmake")) {
        // The consumer's own project, outside this source tree.
        const QString src = m_tmp.filePath(QStringLiteral("consumer-src"));
        QVERIFY(QDir().mkpath(src));
        QVERIFY(QFile::copy(source + QStringLiteral("/main.cpp"), src + QStringLiteral("/main.cpp")));
        QVERIFY(QFile::copy(source + QStringLiteral("/project.cmake"), src + QStringLiteral("/CMakeLists.txt")));
        Run r = run(QStringLiteral(QV_CMAKE_COMMAND),
                    {QStringLiteral("-S"), src, QStringLiteral("-B"), work, QStringLiteral("-G"), QStringLiteral("Ninja"),
                     QStringLiteral("-DCMAKE_CXX_COMPILER=" QV_CXX_COMPILER), QStringLiteral("-DCMAKE_PREFIX_PATH=") + m_prefix,
                     QStringLiteral("-DCMAKE_CXX_FLAGS=" QV_CONSUMER_FLAGS),
                     QStringLiteral("-DCMAKE_EXE_LINKER_FLAGS=" QV_CONSUMER_FLAGS)});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        r = run(QStringLiteral(QV_CMAKE_COMMAND), {QStringLiteral("--build"), work});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        program = work + QStringLiteral("/qvconsumer");
    } else {
        // pkg-config is pointed at the installed .pc file only, since run dropped any inherited
        // PKG_CONFIG_PATH.
        const QString pcPath = QStringLiteral("PKG_CONFIG_PATH=") + m_libDir + QStringLiteral("/pkgconfig");
        Run r = run(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("--libs"), QStringLiteral("qvuteis")},
                    {pcPath});
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("pkg-config (Debian package pkg-config): ") + describe(r)));
        // The flags are split as a shell would, so each -I and -l becomes its own compiler
        // argument.
        const QStringList flags = QProcess::splitCommand(r.out.trimmed());
        // The include folder is the installed one, however the prefix is spelt.
        bool includes = false;
        // Canonical paths are compared because the .pc file may spell the prefix differently from
        // m_prefix.
        for (const QString &f : flags)
            includes = includes || (f.startsWith(QLatin1String("-I")) &&
                                    canonical(f.mid(2)) == canonical(m_prefix + QStringLiteral("/" QV_INSTALL_INCLUDEDIR)));
        QVERIFY2(includes, qPrintable(r.out));
        program = work + QStringLiteral("/qvconsumer");
        QStringList args = {QStringLiteral("-std=c++20"), source + QStringLiteral("/main.cpp"), QStringLiteral("-o"), program};
        args += flags;
        args += QProcess::splitCommand(QStringLiteral(QV_CONSUMER_FLAGS));
        r = run(QStringLiteral(QV_CXX_COMPILER), args);
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        // Only the pkg-config build is run with LD_LIBRARY_PATH pointing at the installed library
        // folder.
        env << QStringLiteral("LD_LIBRARY_PATH=") + m_libDir;
    }
    const Run r = run(program, {}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Matches the consumer's output: Left of "qvuteis" by 2 gives "qv", StrZero(42, 6, 0) gives
    // "000042", and vercpf returns 1 and leaves the CPF as digits only.
    QCOMPARE(lines, QStringList({QStringLiteral("Left=qv"), QStringLiteral("StrZero=000042"),
                                 QStringLiteral("vercpf=1 11144477735"), QStringLiteral("Version=1.0.0.0"),
                                 QStringLiteral("Finalize=done")}));
    // It ran with the installed library, not the one in the build tree.
    const Run ldd = run(QStringLiteral("ldd"), {program}, env);
    // Accepts either the literal or the canonical library folder, since ldd may print the path
    // with links resolved.
    QVERIFY2(ldd.out.contains(QLatin1String("libqvuteis.so.1 => ") + m_libDir) ||
                 ldd.out.contains(QLatin1String("libqvuteis.so.1 => ") + canonical(m_libDir)),
             qPrintable(ldd.out));
}

void TstInstall::installedHost()
{
    // Runs the installed host with no arguments; its "Package:" line must name the installed
    // libqvuteis.so.1 and it must report that Finalize finished.
    const QString host = m_prefix + QStringLiteral("/" QV_INSTALL_BINDIR "/qvhost");
    Run r = run(host, {});
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    // MultilineOption lets ^ and $ match at each line, so the Package line can sit anywhere in the
    // output.
    const QRegularExpression package(QStringLiteral("^Package: (.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = package.match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    QCOMPARE(canonical(m.captured(1)), canonical(m_libDir + QStringLiteral("/libqvuteis.so.1")));
    QVERIFY(r.out.contains(QLatin1String("Finalize: done")));
    // --help must exit 0 and start with the usage line.
    r = run(host, {QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QLatin1String("Usage: qvhost")), qPrintable(r.out));
}

// A program with a form drawn in Designer, built with uic against the
// installed library, loading the form again through the installed plug-in.
void TstInstall::designerForm()
{
#ifndef QV_DESIGNER_PLUGIN
    // Without the Designer plug-in there is no plug-in to load the form through.
    QSKIP("built without the Designer plug-in (Debian qt6-tools-dev)");
#else
    const QString source = QStringLiteral(QV_SOURCE_DIR "/tests/install/designer");
    const QString src = m_tmp.filePath(QStringLiteral("designer-src"));
    const QString work = m_tmp.filePath(QStringLiteral("designer-build"));
    QVERIFY(QDir().mkpath(src));
    for (const char *f : {"main.cpp", "form.ui"})
        QVERIFY(QFile::copy(source + QLatin1Char('/') + QLatin1String(f), src + QLatin1Char('/') + QLatin1String(f)));
    QVERIFY(QFile::copy(source + QStringLiteral("/project.cmake"), src + QStringLiteral("/CMakeLists.txt")));
    Run r = run(QStringLiteral(QV_CMAKE_COMMAND),
                {QStringLiteral("-S"), src, QStringLiteral("-B"), work, QStringLiteral("-G"), QStringLiteral("Ninja"),
                 QStringLiteral("-DCMAKE_CXX_COMPILER=" QV_CXX_COMPILER), QStringLiteral("-DCMAKE_PREFIX_PATH=") + m_prefix,
                 QStringLiteral("-DCMAKE_CXX_FLAGS=" QV_CONSUMER_FLAGS),
                 QStringLiteral("-DCMAKE_EXE_LINKER_FLAGS=" QV_CONSUMER_FLAGS)});
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    r = run(QStringLiteral(QV_CMAKE_COMMAND), {QStringLiteral("--build"), work});
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    // absolutePath gives the parent of the plug-in folder (for example .../plugins/designer gives
    // .../plugins), which is the form QT_PLUGIN_PATH needs since Qt looks in subfolders by plug-in
    // type.
    const QString plugins = QFileInfo(m_prefix + QStringLiteral("/" QV_DESIGNER_PLUGIN_DIR)).absolutePath();
    // Offscreen needs no display; the empty QVUTEIS_TRANSLATIONS means the catalog must be found
    // beside the installed library.
    r = run(work + QStringLiteral("/qvform"), {src + QStringLiteral("/form.ui")},
            {QStringLiteral("QT_PLUGIN_PATH=") + plugins, QStringLiteral("QT_QPA_PLATFORM=offscreen"),
             QStringLiteral("QVUTEIS_TRANSLATIONS=")});
    QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The uic form and the loaded form must show the same document and date, and the Portuguese
    // catalog must supply the calendar button's tooltip.
    QCOMPARE(lines, QStringList({QStringLiteral("uic: documento 11.222.333/0001-81 valid=1 date=2024-03-15"),
                                 QStringLiteral("QUiLoader: documento 11.222.333/0001-81 valid=1 date=2024-03-15"),
                                 QStringLiteral("catalogs=qvuteis tip=Abre o calendário")}));
#endif
}

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
