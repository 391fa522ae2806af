// The qvutil command-line tool, run as a separate process.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run qvutil(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // a message box would have nowhere to go
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_QVUTIL_FILE), args);
    Run r;
    if (!p.waitForStarted())
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray iconv(const QByteArray &input, const char *from, const char *to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(from), QStringLiteral("-t"), QLatin1String(to)});
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<iconv failed>");
}

} // namespace

class TestQvUtil : public QObject {
    Q_OBJECT
private slots:
    void validate_data();
    void validate();
    void validateFromFile();
    void validateErrors();
    void punctuate();
    void convertRoundTrip();
    void convertUnmappable();
    void convertRefusesSameFile();
    void convertErrors();
    void help();
    void dbfFields();
    void dbfCsvInTagOrder();
    void dbfErrors();
};

void TestQvUtil::validate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("messages");
    QTest::newRow("cpf all valid") << "cpf" << QByteArray("123.456.789-09\n12345678909\r\n529 982 247 25\n")
                                   << QByteArray("123.456.789-09\tOK\n12345678909\tOK\n529 982 247 25\tOK\n") << 0 << 0;
    QTest::newRow("cpf mixed, blank line skipped")
        << "cpf" << QByteArray("123.456.789-10\n\n  111.111.111-11\nabc")
        << QByteArray("123.456.789-10\tERRO\n  111.111.111-11\tOK\nabc\tERRO\n") << 1 << 2;
    QTest::newRow("cnpj") << "cnpj" << QByteArray("11.222.333/0001-81\n11222333000182\n11.222.333/0001-8\n")
                          << QByteArray("11.222.333/0001-81\tOK\n11222333000182\tERRO\n11.222.333/0001-8\tERRO\n") << 1
                          << 1;
    QTest::newRow("pis") << "pis" << QByteArray("12345678900\n120.00000.00-4\n1234567890\n12345678900123\nx\n")
                         << QByteArray("12345678900\tOK\n120.00000.00-4\tOK\n1234567890\tERRO\n12345678900123\tERRO\nx\tERRO\n")
                         << 1 << 0;
    QTest::newRow("cei") << "cei" << QByteArray("123456789803\n 12.345.67898/03\n123456789013\n12345678980a\n")
                         << QByteArray("123456789803\tOK\n 12.345.67898/03\tOK\n123456789013\tERRO\n12345678980a\tERRO\n")
                         << 1 << 0;
    QTest::newRow("empty input") << "cpf" << QByteArray() << QByteArray() << 0 << 0;
}

void TestQvUtil::validate()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(int, messages);
    const Run r = qvutil({QStringLiteral("validate"), kind}, input);
    QCOMPARE(r.out, output);
    QCOMPARE(r.exitCode, exitCode);
    // The validators' messages come out on the standard error, with the line number.
    QCOMPARE(int(r.err.count("Este C.")), messages);
    if (messages > 0)
        QVERIFY(r.err.contains("qvutil: line "));
}

void TestQvUtil::validateFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cnpj.txt"));
    QVERIFY(writeFile(path, "11.222.333/0001-81\n45.723.174/0001-10\n"));
    const Run r = qvutil({QStringLiteral("validate"), QStringLiteral("cnpj"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("11.222.333/0001-81\tOK\n45.723.174/0001-10\tOK\n"));
    QVERIFY(r.err.isEmpty());
}

void TestQvUtil::validateErrors()
{
    QCOMPARE(qvutil({QStringLiteral("validate")}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("validate"), QStringLiteral("rg")}).exitCode, 2);
    const Run missing = qvutil({QStringLiteral("validate"), QStringLiteral("cpf"), QStringLiteral("/nonexistent/x.txt")});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("cannot read /nonexistent/x.txt"));
    QCOMPARE(qvutil({QStringLiteral("nosuchcommand")}).exitCode, 2);
}

void TestQvUtil::punctuate()
{
    const Run r = qvutil({QStringLiteral("punctuate")},
                         "12345678909\n11222333000181\n\n123.456.789-09\n 11.222.333/0001-81 \n123\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("123.456.789-09\n11.222.333/0001-81\n\n123.456.789-09\n11.222.333/0001-81\n12.3./-\n"));
}

void TestQvUtil::convertRoundTrip()
{
    QTemporaryDir dir;
    // Every Windows-1252 byte that code page 850 can hold.
    QByteArray ansi;
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QByteArray oem = iconv(one, "CP1252", "CP850");
        if (oem.size() == 1)
            ansi += one;
    }
    QVERIFY(ansi.size() > 200);
    ansi += "Ação, coração e pão: 100%\r\n";
    const QString in = dir.filePath(QStringLiteral("ansi.txt"));
    const QString oem = dir.filePath(QStringLiteral("oem.txt"));
    const QString back = dir.filePath(QStringLiteral("back.txt"));
    QVERIFY(writeFile(in, ansi));
    Run r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, oem});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(oem), iconv(ansi, "CP1252", "CP850"));
    QCOMPARE(readFile(oem).size(), ansi.size());
    r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-ansi"), oem, back});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(back), ansi);
    QCOMPARE(readFile(in), ansi); // the input is untouched
}

void TestQvUtil::convertUnmappable()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // The euro sign (80 hex) has no place in code page 850.
    QVERIFY(writeFile(in, "R\x80 10"));
    Run r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("offset 1"));
    QVERIFY(!QFile::exists(out));
    r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), QStringLiteral("--lossy"), in, out});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(out), QByteArray("R? 10"));
    // Box drawing of code page 850 has no place in Windows-1252.
    QVERIFY(writeFile(in, "\xC9\xCD\xBB"));
    r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-ansi"), in, out});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(readFile(out), QByteArray("R? 10")); // the earlier output is left as it was
}

void TestQvUtil::convertRefusesSameFile()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("data.txt"));
    QVERIFY(writeFile(in, "a\xE7\xE3o"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(in, dir.filePath(QStringLiteral("link.txt"))));
    const QStringList sameNames = {in, dir.filePath(QStringLiteral("sub/../data.txt")),
                                   dir.filePath(QStringLiteral("link.txt"))};
    for (const QString &out : sameNames) {
        const Run r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("same file"));
        QCOMPARE(readFile(in), QByteArray("a\xE7\xE3o"));
    }
    // Another file is fine.
    const Run ok = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, dir.filePath(QStringLiteral("x.txt"))});
    QCOMPARE(ok.exitCode, 0);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("x.txt"))), QByteArray("a\x87\xC6o"));
}

void TestQvUtil::convertErrors()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(in, "abc"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QCOMPARE(qvutil({QStringLiteral("convert"), in, out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), QStringLiteral("--to-ansi"), in, out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), dir.filePath(QStringLiteral("none")), out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, QStringLiteral("/nonexistent/dir/out")}).exitCode, 2);
    QVERIFY(!QFile::exists(out));
}

void TestQvUtil::help()
{
    const Run r = qvutil({QStringLiteral("help")});
    QCOMPARE(r.exitCode, 0);
    for (const char *cmd : {"validate", "punctuate", "convert", "dbf"})
        QVERIFY(r.out.contains(QByteArray("\n  ") + cmd + ' '));
    QCOMPARE(qvutil({}).exitCode, 2);
}

namespace {

// The company fixture, copied so that nothing touches the original.
QString copyFirmas(const QTemporaryDir &dir)
{
    const QString from = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/");
    for (const char *f : {"FIRMAS.DAT", "FIRMAS.cdx"})
        QFile::copy(from + QLatin1String(f), dir.filePath(QLatin1String(f)));
    return dir.filePath(QStringLiteral("FIRMAS.DAT"));
}

// Active records of a DBF as python3-dbfread sees them: "CODIGO_EMP" values in file order.
QStringList dbfreadCodes(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp850'): print(r['CODIGO_EMP'])\n"),
             file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TestQvUtil::dbfFields()
{
    QTemporaryDir dir;
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), copyFirmas(dir)});
    QCOMPARE(r.exitCode, 0);
    for (const char *line : {"CODIGO_EMP C   3", "NOME_EMP   C  50", "STATUS_EMP C   1", "FIRMAS     CODIGO_EMP",
                             "NOME       Upper( NOME_EMP )"})
        QVERIFY2(r.out.contains(line), r.out.constData());
}

void TestQvUtil::dbfCsvInTagOrder()
{
    QTemporaryDir dir;
    const QString table = copyFirmas(dir);
    const QString out = dir.filePath(QStringLiteral("firmas.csv"));
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"),
                          QStringLiteral("FIRMAS"), QStringLiteral("--separator"), QStringLiteral(";"), out});
    QCOMPARE(r.exitCode, 0);
    QStringList lines = QString::fromUtf8(readFile(out)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeFirst(), QStringLiteral("CODIGO_EMP;NOME_EMP;FANT_EMP;CNPJ_EMP;INSC_EMP;STATUS_EMP"));
    QStringList codes;
    for (const QString &l : lines)
        codes << l.section(QLatin1Char(';'), 0, 0);
    // The same records as another reader sees, in code order.
    QStringList expected = dbfreadCodes(table);
    QVERIFY(!expected.isEmpty());
    expected.sort();
    QCOMPARE(codes, expected);
    // Accented names come out in UTF-8.
    QVERIFY(readFile(out).contains("Ç") || readFile(out).contains("ç") || readFile(out).contains("ã"));
}

void TestQvUtil::dbfErrors()
{
    QTemporaryDir dir;
    const QString table = copyFirmas(dir);
    QCOMPARE(qvutil({QStringLiteral("dbf")}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"),
                     QStringLiteral("NAOEXISTE")}).exitCode, 1);
    QCOMPARE(qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), dir.filePath(QStringLiteral("nada.dbf"))}).exitCode, 1);
    const QString junk = dir.filePath(QStringLiteral("lixo.dbf"));
    QVERIFY(writeFile(junk, "isto nao e uma tabela"));
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), junk});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith("qvutil: "));
}

QTEST_GUILESS_MAIN(TestQvUtil)
#include "tst_qvutil.moc"
