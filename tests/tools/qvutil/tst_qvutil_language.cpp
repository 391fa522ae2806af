// qvutil in the user's language: English under C, Brazilian Portuguese
// under pt_BR, the messages of the routines the same in both.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built qvutil named by the QV_QVUTIL_FILE define, with LANG set to lang and args as
// given, writes input to its standard input, and waits up to 60 seconds. It returns the exit code
// and both streams decoded as UTF-8. If the process does not start, times out or crashes, exitCode
// stays -1 and out and err stay empty, so a comparison with a real exit code fails instead of
// passing on defaults.
Run qvutil(const QString &lang, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets neither display variable, so the run does not depend on the display settings
    // of the machine running the tests.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // In POSIX locale rules LC_ALL and LC_MESSAGES win over LANG, and GNU gettext also reads
    // LANGUAGE. Removing them, together with QVUTEIS_TRANSLATIONS, keeps an inherited value from
    // overriding the LANG set below.
    for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QVUTEIS_TRANSLATIONS"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_QVUTIL_FILE), args);
    Run r;
    if (!p.waitForStarted())
        return r;
    // Closing the write channel gives the tool end of input, so a command that reads lines until
    // EOF finishes. With the default empty input, stdin is closed at once.
    p.write(input);
    p.closeWriteChannel();
    // Output is read only after a normal finish, so out and err hold everything the tool wrote.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestQvUtilLanguage : public QObject {
    Q_OBJECT
private slots:
    void validate_data();
    void validate();
    void usage_data();
    void usage();
    void help();
    void unreadableFile();
};

void TestQvUtilLanguage::validate_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("err");
    // The line's words follow the language; the routine's message is the
    // routine's own in both.
    QTest::newRow("C") << "C"
                       << "qvutil: line 2: Este C.G.C. esta errado!\n"
                          "qvutil: line 3: not one CNPJ number (14 digits, or 99.999.999/9999-99)\n";
    // The UTF-8 variant of the C locale must still give English.
    QTest::newRow("C.UTF-8") << "C.UTF-8"
                             << "qvutil: line 2: Este C.G.C. esta errado!\n"
                                "qvutil: line 3: not one CNPJ number (14 digits, or 99.999.999/9999-99)\n";
    QTest::newRow("pt_BR") << "pt_BR.UTF-8"
                           << "qvutil: linha 2: Este C.G.C. esta errado!\n"
                              "qvutil: linha 3: não é um número de CNPJ (14 dígitos, ou 99.999.999/9999-99)\n";
}

void TestQvUtilLanguage::validate()
{
    QFETCH(QString, lang);
    const Run r = qvutil(lang, {QStringLiteral("validate"), QStringLiteral("cnpj")},
                         "11.222.333/0001-81\n11222333000182\n123\n");
    // Exit 1 means the input was read but some numbers failed. The usage and unreadable-file tests
    // expect 2 instead.
    QCOMPARE(r.exitCode, 1);
    // The report itself is data: the same in every language.
    QCOMPARE(r.out, QStringLiteral("11.222.333/0001-81\tOK\n11222333000182\tERRO\n123\tERRO\n"));
    QTEST(r.err, "err");
}

void TestQvUtilLanguage::usage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    // "XX" is not a state's two letters, so the ie message comes first and the general usage line
    // follows it.
    QTest::newRow("C ie") << "C" << QStringList{"validate", "ie", "XX"}
                          << "qvutil: ie needs the state's two letters (SP, RJ ...)\n"
                             "qvutil: usage: qvutil validate cpf|cnpj [--alnum]|pis|cei|ie UF [FILE]\n";
    QTest::newRow("pt_BR ie") << "pt_BR.UTF-8" << QStringList{"validate", "ie", "XX"}
                              << "qvutil: ie precisa das duas letras do estado (SP, RJ ...)\n"
                                 "qvutil: uso: qvutil validate cpf|cnpj [--alnum]|pis|cei|ie UF [ARQUIVO]\n";
    // punctuate takes at most one file, so two arguments give only its own usage line.
    QTest::newRow("pt_BR punctuate") << "pt_BR.UTF-8" << QStringList{"punctuate", "a", "b"}
                                     << "qvutil: uso: qvutil punctuate [ARQUIVO]\n";
}

void TestQvUtilLanguage::usage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, args);
    const Run r = qvutil(lang, args);
    QCOMPARE(r.exitCode, 2);
    QTEST(r.err, "err");
}

void TestQvUtilLanguage::help()
{
    const Run en = qvutil(QStringLiteral("C"), {QStringLiteral("help")});
    QCOMPARE(en.exitCode, 0);
    // Only the start and one line of the help are fixed. The rest is compared by line count below.
    QVERIFY(en.out.startsWith(QStringLiteral("usage: qvutil COMMAND [ARGS]\n\ncommands:\n")));
    QVERIFY(en.out.contains(QStringLiteral("      shows this text\n")));
    const Run pt = qvutil(QStringLiteral("pt_BR.UTF-8"), {QStringLiteral("help")});
    QCOMPARE(pt.exitCode, 0);
    QVERIFY2(pt.out.startsWith(QStringLiteral("uso: qvutil COMANDO [ARGUMENTOS]\n\ncomandos:\n")), qPrintable(pt.out));
    QVERIFY(pt.out.contains(QStringLiteral("      mostra este texto\n")));
    QVERIFY(pt.out.contains(QStringLiteral("confere um número por linha")));
    // Every command and its arguments are there in both.
    QCOMPARE(pt.out.count(QLatin1Char('\n')), en.out.count(QLatin1Char('\n')));
    // An unknown command names itself in the user's words.
    const Run bad = qvutil(QStringLiteral("pt_BR.UTF-8"), {QStringLiteral("xyz")});
    QCOMPARE(bad.exitCode, 2);
    // Only the first line of stderr is checked. Anything after it is left free.
    QVERIFY(bad.err.startsWith(QStringLiteral("qvutil: comando desconhecido 'xyz'\n")));
}

void TestQvUtilLanguage::unreadableFile()
{
    // The temporary directory starts empty, so a path inside it names a file that does not exist.
    // The directory goes away when dir leaves scope.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nada.txt"));
    const Run en = qvutil(QStringLiteral("C"), {QStringLiteral("validate"), QStringLiteral("cpf"), missing});
    QCOMPARE(en.exitCode, 2);
    // Under C the reason is the C library's English text for a missing file.
    QCOMPARE(en.err, QStringLiteral("qvutil: cannot read %1: No such file or directory\n").arg(missing));
    const Run pt = qvutil(QStringLiteral("pt_BR.UTF-8"), {QStringLiteral("validate"), QStringLiteral("cpf"), missing});
    QCOMPARE(pt.exitCode, 2);
    // Only the translated prefix is checked here, because the system's reason depends on which
    // locales are installed.
    QVERIFY2(pt.err.startsWith(QStringLiteral("qvutil: não foi possível ler %1: ").arg(missing)), qPrintable(pt.err));
    // The system's reason in Portuguese too, where the system has the locale.
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("locale -a | grep -qi '^pt_BR.utf-\\?8$'")}) == 0)
        QCOMPARE(pt.err, QStringLiteral("qvutil: não foi possível ler %1: Arquivo ou diretório inexistente\n").arg(missing));
}

// There is no GUI here, only child processes, so a core application is enough.
QTEST_GUILESS_MAIN(TestQvUtilLanguage)
#include "tst_qvutil_language.moc"
