// The demo application run as a user runs it: the offscreen walk through
// every form (asked for, or because there is no display), the sample data
// folder it creates, and its options.
#include "XbaseTestUtil.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one demo run; code stays -1 when the run timed out or the process did not exit
// normally, so a crash never looks like exit code 0.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Starts the built demo with the given arguments, environment and working folder, and waits up to
// 180000 ms (three minutes); on timeout only the error text is filled and code stays -1, otherwise
// code is the exit code for a normal exit and -1 for a crash.
Result runDemo(const QStringList &args, const QProcessEnvironment &env, const QString &cwd)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(QStringLiteral(QV_QVDEMO_FILE), args);
    Result r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Waits again after kill so the child has ended before the QProcess object goes out of
        // scope.
        p.waitForFinished();
        r.err = QStringLiteral("qvdemo did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    // Appends, so a message already placed in err would be kept ahead of the process's own error
    // output.
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

// An environment with no display and the user's folders inside `home`.
QProcessEnvironment noDisplay(const QString &home)
{
    // Starts from the test's own environment and drops every display variable, so the demo must
    // notice there is no display and choose the offscreen walk itself; QT_QPA_PLATFORM and
    // QV_SCREENSHOT_DIR are removed so no forced platform or picture folder leaks in from the
    // machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QV_SCREENSHOT_DIR"})
        env.remove(QString::fromLatin1(v));
    // HOME and the XDG folders all point inside the temporary home, so the default data folder
    // (XDG_DATA_HOME plus qvuteis/qvdemo/dados, as walkOffscreen expects) is created in the
    // temporary tree and never in the real user's folders.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return env;
}

// The pictures every walk writes.
const QStringList kScreens = {
    QStringLiteral("01_empresas"),           QStringLiteral("01_empresas_opcoes"),
    QStringLiteral("01_empresas_codigo"),    QStringLiteral("01_empresas_cadastro"),
    QStringLiteral("04_clientes"),           QStringLiteral("05_clientes_aviso"),
    QStringLiteral("02_principal_operador"), QStringLiteral("02_principal_operador_menu"),
    QStringLiteral("03_principal_administrador"), QStringLiteral("03_principal_administrador_menu"),
    QStringLiteral("06_confirma"),           QStringLiteral("07_informacao"),
    QStringLiteral("08_relatorio"),          QStringLiteral("09_consulta"),
    QStringLiteral("10_mensagem"),           QStringLiteral("11_aviso_contagem"),
    QStringLiteral("12_nivel_acesso"),       QStringLiteral("13_configuracoes"),
    QStringLiteral("14_sobre"),
};

// A picture of a form: window-sized, and more than a flat fill.
QString checkPicture(const QString &file)
{
    // Returns an empty string when the picture passes, otherwise a message naming the file and the
    // reason.
    QImage img(file);
    if (img.isNull())
        return QStringLiteral("%1: not a picture").arg(file);
    // Anything under 150x80 pixels cannot be a whole window.
    if (img.width() < 150 || img.height() < 80)
        return QStringLiteral("%1: only %2x%3").arg(file).arg(img.width()).arg(img.height());
    QSet<QRgb> colours;
    // Samples every second pixel in each direction, a quarter of the image: a 640x480 picture
    // gives 320x240 = 76800 samples.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            colours.insert(img.pixel(x, y));
    // Fewer than 8 distinct colours means a flat or nearly blank fill rather than a drawn form.
    if (colours.size() < 8)
        return QStringLiteral("%1: only %2 colours").arg(file).arg(colours.size());
    return {};
}

} // namespace

class TstQvDemo : public QObject {
    Q_OBJECT
private slots:
    void walkOffscreen_data();
    void walkOffscreen();
    void sampleRegister();
    void badOption();
};

// Two runs: one with no options, where the defaults apply, and one that names both folders; an
// argument starting with '@' is a path inside the test's temporary folder, filled in by
// walkOffscreen.
void TstQvDemo::walkOffscreen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("defaultFolders"); // pictures in the current folder, data in the user's data folder
    QTest::newRow("no display, no options") << QStringList() << true;
    QTest::newRow("--screens-dir and --data") << QStringList{QStringLiteral("--screens"), QStringLiteral("--screens-dir"),
                                                            QStringLiteral("@out"), QStringLiteral("--data"),
                                                            QStringLiteral("@data")}
                                              << false;
}

void TstQvDemo::walkOffscreen()
{
    QFETCH(QStringList, args);
    QFETCH(bool, defaultFolders);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString cwd = tmp.filePath(QStringLiteral("trabalho"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(cwd));
    // For example "@out" becomes the temporary folder's "out" entry, so each run gets fresh
    // folders.
    for (QString &a : args)
        if (a.startsWith(QLatin1Char('@')))
            a = tmp.filePath(a.mid(1));
    const Result r = runDemo(args, noDisplay(home), cwd);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // Default pictures go to qvdemo-screens under the working folder; default data goes under the
    // XDG_DATA_HOME that noDisplay set, so both places are inside the temporary tree.
    const QString screens = defaultFolders ? QDir(cwd).filePath(QStringLiteral("qvdemo-screens")) : tmp.filePath(QStringLiteral("out"));
    const QString data = defaultFolders ? home + QStringLiteral("/.local/share/qvuteis/qvdemo/dados") : tmp.filePath(QStringLiteral("data"));
    // It says where the pictures went.
    QVERIFY2(r.out.contains(QDir(screens).absolutePath()), qPrintable(r.out));
    for (const QString &name : kScreens) {
        const QString file = QDir(screens).filePath(name + QStringLiteral(".png"));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const QString problem = checkPicture(file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The sample register went to the data folder, nothing to the current folder.
    QVERIFY(QFileInfo::exists(QDir(data).filePath(QStringLiteral("FIRMAS.DAT"))));
    // Only plain files are listed, so the qvdemo-screens folder itself does not count; any file
    // written straight into the working folder fails here.
    QCOMPARE(QDir(cwd).entryList(QDir::Files), QStringList());
    QVERIFY2(r.out.contains(QStringLiteral("empresas de exemplo criadas")), qPrintable(r.out));
    // A second run keeps the register it finds.
    const QFileInfo before(QDir(data).filePath(QStringLiteral("FIRMAS.DAT")));
    // Same arguments and home as the first run, so the demo finds the register it created before.
    const Result again = runDemo(args, noDisplay(home), cwd);
    QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
    QVERIFY(!again.out.contains(QStringLiteral("empresas de exemplo criadas")));
    // Compares the modification time of FIRMAS.DAT after the second run with the one taken before
    // it.
    QCOMPARE(QFileInfo(before.filePath()).lastModified(), before.lastModified());
}

// Reads the register the demo creates with programs outside this library, to check it in a form
// other tools understand.
void TstQvDemo::sampleRegister()
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("dados"));
    const Result r = runDemo({QStringLiteral("--screens-dir"), tmp.filePath(QStringLiteral("telas")), QStringLiteral("--data"), data},
                             noDisplay(tmp.path()), tmp.path());
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    const QString missing = xbtest::missingReaders();
    // Fails with the names of the missing reader packages rather than with an unclear read error.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("install the Debian packages: ") + missing));
    // The records as python3-dbfread reads them, in code page 850.
    QString error;
    const QList<QJsonObject> rows = xbtest::dbfRead(QDir(data).filePath(QStringLiteral("FIRMAS.DAT")), QStringLiteral("cp850"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // At least two rows are needed because the loop below starts at index 1.
    QVERIFY(rows.size() > 1);
    QStringList names;
    QStringList inactive;
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonObject row = rows[i];
        QVERIFY(!row.value(QStringLiteral("_deleted")).toBool());
        const QString code = row.value(QStringLiteral("CODIGO_EMP")).toString();
        QCOMPARE(code.size(), 3);
        names << row.value(QStringLiteral("NOME_EMP")).toString();
        if (row.value(QStringLiteral("STATUS_EMP")).toString() == QLatin1String("I"))
            inactive << code;
        // Each company has its folder "firma" + code without zeros.
        QVERIFY2(QFileInfo(QDir(data).filePath(QStringLiteral("firma") + QString::number(code.toInt()))).isDir(), qPrintable(code));
    }
    QVERIFY(names.contains(QStringLiteral("Açougue e Mercearia Conceição ME")));
    QVERIFY(names.contains(QStringLiteral("Confecções Pérola do Sul Ltda.")));
    // Exactly one company, code 003, is inactive; any other STATUS_EMP value counts as active.
    QCOMPARE(inactive, QStringList{QStringLiteral("003")});
    // The tag FIRMAS as perl XBase::Index walks it: codes in order.
    QString cdx;
    // The index file is matched without regard to case.
    for (const QString &f : QDir(data).entryList(QDir::Files))
        if (f.compare(QLatin1String("FIRMAS.CDX"), Qt::CaseInsensitive) == 0)
            cdx = QDir(data).filePath(f);
    QVERIFY(!cdx.isEmpty());
    const QList<xbtest::PerlEntry> tag = xbtest::perlWalk(cdx, QStringLiteral("FIRMAS"), QStringLiteral("C"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The tag holds one entry for each row the loop above checked, that is every row after the
    // first.
    QCOMPARE(tag.size(), rows.size() - 1);
    // Strictly increasing, so a repeated code fails as well as one out of order.
    for (int i = 1; i < tag.size(); ++i)
        QVERIFY(tag[i - 1].key < tag[i].key);
}

// An out-of-range access level is refused with exit code 2, an error naming the option, and no
// data folder on disk, so the options are checked before anything is created.
void TstQvDemo::badOption()
{
    QTemporaryDir tmp;
    const Result r = runDemo({QStringLiteral("--nivel"), QStringLiteral("9"), QStringLiteral("--data"), tmp.filePath(QStringLiteral("d"))},
                             noDisplay(tmp.path()), tmp.path());
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("--nivel")));
    // Nothing was created.
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("d"))));
}

QTEST_GUILESS_MAIN(TstQvDemo)
#include "tst_qvdemo.moc"
