// The qvutil command-line tool, run as a separate process.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

namespace {

// Result of one run of the tool. An exitCode of -1 means it did not start, did not finish within
// the timeout, or did not exit normally. No tested case expects -1.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool with args and feeds input on its standard input. All output is collected only
// after the process ends, so one call gives the whole stdout and stderr of one run.
Run qvutil(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed so the tool cannot reach any display, even when the tests run
    // inside a desktop session.
    env.remove(QStringLiteral("DISPLAY")); // a message box would have nowhere to go
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The messages compared here are the English ones.
    for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(v));
    // With the more specific locale variables removed, LANG=C alone decides the message language.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_QVUTIL_FILE), args);
    Run r;
    if (!p.waitForStarted())
        return r;
    // The input is written and the write channel closed before waiting. Without the close, a tool
    // reading stdin to end-of-file would block until the 60-second timeout and the run would come
    // back as -1.
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Truncates any existing file. It returns true only when open succeeded and every byte was
// written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing file yields the marker text rather than an empty array, so it can never compare equal
// to an expected empty content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Converts bytes with the system iconv tool. Any nonzero exit gives a marker several bytes long,
// which callers checking for a one-byte result treat as "not mappable".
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
    void validateHugeLine();
    void validateManyLines();
    void validateAdditions_data();
    void validateAdditions();
    void punctuate_data();
    void punctuate();
    void convertRoundTrip();
    void convertUnmappable();
    void convertRefusesSameFile();
    void convertErrors();
    void help();
    void dbfFields();
    void dbfCsvInTagOrder();
    void dbfErrors();
    void unreadableInput_data();
    void unreadableInput();
    void dbfUnknownTagWritesNothing();
    void dbfInvalidDate();
    void dbfDamagedIndex();
    void nonUtf8FileNames();
};

void TestQvUtil::validate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("messages"); // the validators' own messages
    QTest::addColumn<int>("notOne");   // lines that hold no single number
    // Surrounding blanks and tabs are echoed unchanged before the tab and verdict. A CRLF line end
    // comes out as a plain "\n".
    QTest::newRow("cpf all valid") << "cpf" << QByteArray("123.456.789-09\n12345678909\r\n \t529.982.247-25\t \n")
                                   << QByteArray("123.456.789-09\tOK\n12345678909\tOK\n \t529.982.247-25\t \tOK\n") << 0 << 0
                                   << 0;
    // Trace: the first line fails its check digits (one validator message). The blank line yields
    // no output line at all. "abc" is not one number (one "not one" message). Any ERRO makes the
    // exit code 1.
    QTest::newRow("cpf mixed, blank line skipped")
        << "cpf" << QByteArray("123.456.789-10\n\n  111.111.111-11\nabc")
        << QByteArray("123.456.789-10\tERRO\n  111.111.111-11\tOK\nabc\tERRO\n") << 1 << 1 << 1;
    // One number and nothing else: a valid number followed or split by
    // anything, or punctuated otherwise than its own way, is no number.
    QTest::newRow("cpf with more on the line")
        << "cpf" << QByteArray("111.444.777-35 lixo\n11144477735 0\nx 111.444.777-35\n111.444.777-35\n")
        << QByteArray("111.444.777-35 lixo\tERRO\n11144477735 0\tERRO\nx 111.444.777-35\tERRO\n111.444.777-35\tOK\n")
        << 1 << 0 << 3;
    // Each of the five lines is a wrong grouping, a wrong separator, an extra digit or a missing
    // digit. So each counts as "not one" and none reaches the check-digit validator.
    QTest::newRow("cpf punctuated otherwise")
        << "cpf" << QByteArray("529 982 247 25\n111444777-35\n111.444.777.35\n111.444.777-355\n1114447773\n")
        << QByteArray("529 982 247 25\tERRO\n111444777-35\tERRO\n111.444.777.35\tERRO\n111.444.777-355\tERRO\n"
                      "1114447773\tERRO\n")
        << 1 << 0 << 5;
    // The second number differs only in its last check digit, so the validator rejects it. The
    // third lacks a digit, so it is not one number.
    QTest::newRow("cnpj") << "cnpj" << QByteArray("11.222.333/0001-81\n11222333000182\n11.222.333/0001-8\n")
                          << QByteArray("11.222.333/0001-81\tOK\n11222333000182\tERRO\n11.222.333/0001-8\tERRO\n") << 1
                          << 1 << 1;
    // Digits glued after a valid number make the whole run of digits something other than a CNPJ.
    // This row has no validator message, two "not one" messages, and exit 1.
    QTest::newRow("cnpj with digits after it")
        << "cnpj" << QByteArray("11.222.333/0001-81999\n11222333000181999\n11.222.333/0001-81\n")
        << QByteArray("11.222.333/0001-81999\tERRO\n11222333000181999\tERRO\n11.222.333/0001-81\tOK\n") << 1 << 0 << 2;
    // Eleven digits pass bare or punctuated as shown. Ten digits, fourteen digits and a letter are
    // each "not one" and give no validator message.
    QTest::newRow("pis") << "pis" << QByteArray("12345678900\n120.00000.00-4\n1234567890\n12345678900123\nx\n")
                         << QByteArray("12345678900\tOK\n120.00000.00-4\tOK\n1234567890\tERRO\n12345678900123\tERRO\nx\tERRO\n")
                         << 1 << 0 << 3;
    QTest::newRow("cei") << "cei" << QByteArray("123456789803\n 12.345.67898/03\n123456789013\n12345678980a\n")
                         << QByteArray("123456789803\tOK\n 12.345.67898/03\tOK\n123456789013\tERRO\n12345678980a\tERRO\n")
                         << 1 << 0 << 1;
    // Empty input gives no output and exit 0, with no messages.
    QTest::newRow("empty input") << "cpf" << QByteArray() << QByteArray() << 0 << 0 << 0;
}

void TestQvUtil::validate()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(int, messages);
    QFETCH(int, notOne);
    const Run r = qvutil({QStringLiteral("validate"), kind}, input);
    QCOMPARE(r.out, output);
    QCOMPARE(r.exitCode, exitCode);
    // The validators' messages come out on the standard error, with the line number.
    QCOMPARE(int(r.err.count("Este C.")), messages);
    QCOMPARE(int(r.err.count(": not one ")), notOne);
    // Every message of either kind carries the "qvutil: line " prefix. The prefix count must equal
    // the sum, so no other line-numbered message may appear.
    QCOMPARE(int(r.err.count("qvutil: line ")), messages + notOne);
}

void TestQvUtil::validateHugeLine()
{
    // 50 million digits whose first eleven make a valid CPF.
    QByteArray line = "11144477735";
    // The line is padded with '7' to exactly 50,000,000 bytes. A CPF prefix followed by more
    // digits is not one number.
    line += QByteArray(50'000'000 - line.size(), '7');
    const Run r = qvutil({QStringLiteral("validate"), QStringLiteral("cpf")}, line + '\n');
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.endsWith("\tERRO\n"));
    // The output is the whole line echoed plus "\tERRO\n" (6 bytes): 50,000,006 bytes, so the echo
    // is never cut short.
    QCOMPARE(r.out.size(), line.size() + 6);
    QVERIFY(r.err.contains("line 1: not one CPF number"));
}

void TestQvUtil::validateManyLines()
{
    // Several read blocks of lines, with both line ends, split anywhere.
    QByteArray input, expected;
    // 300,000 lines make an input of several megabytes, far more than one read, so line ends fall
    // across block boundaries.
    for (int i = 0; i < 300000; ++i) {
        // When i is a multiple of 3 the line is the bare number with a leading space. Otherwise it
        // is the punctuated form. Both must come back OK.
        const QByteArray number = i % 3 ? QByteArray("529.982.247-25") : QByteArray(" 11144477735");
        // Odd i ends with CRLF, even i with LF. The expected output never keeps the CR.
        input += number + (i % 2 ? "\r\n" : "\n");
        expected += number + "\tOK\n";
    }
    const Run r = qvutil({QStringLiteral("validate"), QStringLiteral("cpf")}, input);
    QCOMPARE(r.exitCode, 0);
    // Comparing sizes first, then using QVERIFY instead of QCOMPARE, keeps a failure from printing
    // the whole multi-megabyte output.
    QCOMPARE(r.out.size(), expected.size());
    QVERIFY(r.out == expected);
    QVERIFY(r.err.isEmpty());
}

void TestQvUtil::validateAdditions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    // Without --alnum, letters in a CNPJ make the line ERRO.
    QTest::newRow("cnpj refuses letters") << QStringList{"cnpj"} << QByteArray("12.ABC.345/01DE-35\n")
                                          << QByteArray("12.ABC.345/01DE-35\tERRO\n") << 1;
    // With --alnum: uppercase letters pass, a digits-only CNPJ still passes, a wrong check
    // character fails, and lowercase letters fail.
    QTest::newRow("cnpj --alnum") << QStringList{"cnpj", "--alnum"}
                                  << QByteArray("12.ABC.345/01DE-35\nAA345678000A29\n11.222.333/0001-81\n"
                                                "12.ABC.345/01DE-36\n12.abc.345/01de-35\n")
                                  << QByteArray("12.ABC.345/01DE-35\tOK\nAA345678000A29\tOK\n11.222.333/0001-81\tOK\n"
                                                "12.ABC.345/01DE-36\tERRO\n12.abc.345/01de-35\tERRO\n")
                                  << 1;
    // The state is given as "sp" here and "MG" below, so both cases are accepted. The bare
    // 12-digit form with a changed last digit fails, and a non-number word fails.
    QTest::newRow("ie SP") << QStringList{"ie", "sp"}
                           << QByteArray("110.042.490.114\nP-01100424.3/002\n110042490115\nISENTO\n")
                           << QByteArray("110.042.490.114\tOK\nP-01100424.3/002\tOK\n110042490115\tERRO\nISENTO\tERRO\n")
                           << 1;
    QTest::newRow("ie MG") << QStringList{"ie", "MG"} << QByteArray("062.307.904/0081\n")
                           << QByteArray("062.307.904/0081\tOK\n") << 0;
    // A missing or unknown state is a usage error: exit 2 and no output line, even though input is
    // given.
    QTest::newRow("ie without state") << QStringList{"ie"} << QByteArray("1\n") << QByteArray() << 2;
    QTest::newRow("ie unknown state") << QStringList{"ie", "XX"} << QByteArray("1\n") << QByteArray() << 2;
}

void TestQvUtil::validateAdditions()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    // "validate" is prepended so each row lists only what follows it.
    const Run r = qvutil(QStringList{QStringLiteral("validate")} + args, input);
    QCOMPARE(r.out, output);
    QCOMPARE(r.exitCode, exitCode);
}

void TestQvUtil::validateFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cnpj.txt"));
    QVERIFY(writeFile(path, "11.222.333/0001-81\n45.723.174/0001-10\n"));
    // The file path is a third argument. No stdin is given, so the numbers can come only from the
    // file.
    const Run r = qvutil({QStringLiteral("validate"), QStringLiteral("cnpj"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("11.222.333/0001-81\tOK\n45.723.174/0001-10\tOK\n"));
    QVERIFY(r.err.isEmpty());
}

void TestQvUtil::validateErrors()
{
    // Exit 2 marks usage and input errors: no kind, an unknown kind, an unreadable file, an
    // unknown command.
    QCOMPARE(qvutil({QStringLiteral("validate")}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("validate"), QStringLiteral("rg")}).exitCode, 2);
    const Run missing = qvutil({QStringLiteral("validate"), QStringLiteral("cpf"), QStringLiteral("/nonexistent/x.txt")});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("cannot read /nonexistent/x.txt"));
    QCOMPARE(qvutil({QStringLiteral("nosuchcommand")}).exitCode, 2);
}

void TestQvUtil::punctuate_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // Line numbers, counted from 1, that must each produce a "neither a CPF" message.
    QTest::addColumn<QList<int>>("badLines");
    // The output keeps one line per input line. The empty line stays empty with no message, and
    // spaces around a number are dropped.
    QTest::newRow("cpf and cnpj, bare and punctuated")
        << QByteArray("12345678909\n11222333000181\n\n123.456.789-09\n 11.222.333/0001-81 \n")
        << QByteArray("123.456.789-09\n11.222.333/0001-81\n\n123.456.789-09\n11.222.333/0001-81\n") << QList<int>{};
    // Neither 11 nor 14 digits: an empty line in its place and a message.
    QTest::newRow("too short") << QByteArray("123\n12345678909\n") << QByteArray("\n123.456.789-09\n") << QList<int>{1};
    QTest::newRow("19 digits") << QByteArray("1234567890123456789\n") << QByteArray("\n") << QList<int>{1};
    QTest::newRow("12 and 13 digits") << QByteArray("11222333000181\n123456789012\n1234567890123\n")
                                      << QByteArray("11.222.333/0001-81\n\n\n") << QList<int>{2, 3};
    QTest::newRow("text after the number") << QByteArray("123.456.789-09 x\n") << QByteArray("\n") << QList<int>{1};
}

void TestQvUtil::punctuate()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QList<int>, badLines);
    const Run r = qvutil({QStringLiteral("punctuate")}, input);
    QCOMPARE(r.out, output);
    // Exit 1 exactly when some line was rejected.
    QCOMPARE(r.exitCode, badLines.isEmpty() ? 0 : 1);
    QCOMPARE(int(r.err.count("qvutil: line ")), int(badLines.size()));
    for (int line : badLines)
        QVERIFY2(r.err.contains(QStringLiteral("qvutil: line %1: neither a CPF").arg(line).toUtf8()), r.err.constData());
}

void TestQvUtil::convertRoundTrip()
{
    QTemporaryDir dir;
    // Every Windows-1252 byte that code page 850 can hold.
    QByteArray ansi;
    // Each byte is sent through iconv alone. Only a one-byte result keeps it, which drops
    // unmappable bytes and also every byte if iconv fails.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QByteArray oem = iconv(one, "CP1252", "CP850");
        if (oem.size() == 1)
            ansi += one;
    }
    // If iconv were missing, every result would be the marker and ansi would stay empty. This
    // check stops the test from passing on an empty file.
    QVERIFY(ansi.size() > 200);
    // A text tail with a CRLF line end, which must also survive both directions byte for byte.
    ansi += "Ação, coração e pão: 100%\r\n";
    const QString in = dir.filePath(QStringLiteral("ansi.txt"));
    const QString oem = dir.filePath(QStringLiteral("oem.txt"));
    const QString back = dir.filePath(QStringLiteral("back.txt"));
    QVERIFY(writeFile(in, ansi));
    Run r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, oem});
    QCOMPARE(r.exitCode, 0);
    // The tool's output must match iconv's conversion of the same whole buffer.
    QCOMPARE(readFile(oem), iconv(ansi, "CP1252", "CP850"));
    // The converted file must be exactly one byte per input byte.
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
    // Offsets count bytes from 0, so the error points at the second byte.
    QVERIFY(r.err.contains("offset 1"));
    // A failed conversion creates no output file at all, not even a partial one.
    QVERIFY(!QFile::exists(out));
    r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), QStringLiteral("--lossy"), in, out});
    QCOMPARE(r.exitCode, 0);
    // --lossy writes '?' for each unmappable byte and exits 0.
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
    // Three spellings of the input itself: the plain path, a path through sub/.., and a symbolic
    // link to it.
    const QStringList sameNames = {in, dir.filePath(QStringLiteral("sub/../data.txt")),
                                   dir.filePath(QStringLiteral("link.txt"))};
    for (const QString &out : sameNames) {
        const Run r = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, out});
        // Each spelling is refused with exit 2, and the input bytes stay exactly as written.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("same file"));
        QCOMPARE(readFile(in), QByteArray("a\xE7\xE3o"));
    }
    // Another file is fine.
    const Run ok = qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, dir.filePath(QStringLiteral("x.txt"))});
    QCOMPARE(ok.exitCode, 0);
    // The same input to a different file converts normally, giving the expected bytes.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("x.txt"))), QByteArray("a\x87\xC6o"));
}

void TestQvUtil::convertErrors()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(in, "abc"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // Each of these is a usage or input error with exit 2: no direction, both directions, no
    // output path, a missing input, and an output folder that does not exist.
    QCOMPARE(qvutil({QStringLiteral("convert"), in, out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), QStringLiteral("--to-ansi"), in, out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), dir.filePath(QStringLiteral("none")), out}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("convert"), QStringLiteral("--to-oem"), in, QStringLiteral("/nonexistent/dir/out")}).exitCode, 2);
    // None of the failed runs may leave the output behind.
    QVERIFY(!QFile::exists(out));
}

void TestQvUtil::help()
{
    const Run r = qvutil({QStringLiteral("help")});
    QCOMPARE(r.exitCode, 0);
    for (const char *cmd : {"validate", "punctuate", "convert", "dbf"})
        QVERIFY(r.out.contains(QByteArray("\n  ") + cmd + ' '));
    // No arguments at all is a usage error (exit 2), unlike the explicit "help".
    QCOMPARE(qvutil({}).exitCode, 2);
}

namespace {

// The company fixture, copied so that nothing touches the original.
QString copyFirmas(const QTemporaryDir &dir)
{
    const QString from = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/");
    for (const char *f : {"FIRMAS.DAT", "FIRMAS.cdx"}) {
        const QString to = dir.filePath(QLatin1String(f));
        // Without the fixture every dbf check is meaningless, so the whole test run stops.
        if (!QFile::copy(from + QLatin1String(f), to))
            qFatal("cannot copy the fixture %s", f);
        // The copies get owner read and write permissions whatever the fixture's own permissions
        // are, so tests can alter them.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // The .cdx copy sits beside the returned table path.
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
    // If python3 or dbfread is missing, stdout is empty and so is the list. Callers check for
    // that.
    p.waitForFinished(60000);
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TestQvUtil::dbfFields()
{
    QTemporaryDir dir;
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), copyFirmas(dir)});
    QCOMPARE(r.exitCode, 0);
    // Field lines show name, type and width in aligned columns. Tag lines show tag name then key
    // expression.
    for (const char *line : {"CODIGO_EMP C   3", "NOME_EMP   C  50", "STATUS_EMP C   1", "FIRMAS     CODIGO_EMP",
                             "NOME       Upper( NOME_EMP )"})
        QVERIFY2(r.out.contains(line), r.out.constData());
}

void TestQvUtil::dbfCsvInTagOrder()
{
    QTemporaryDir dir;
    const QString table = copyFirmas(dir);
    const QString out = dir.filePath(QStringLiteral("firmas.csv"));
    // The output path comes last, after the tag and separator options.
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"),
                          QStringLiteral("FIRMAS"), QStringLiteral("--separator"), QStringLiteral(";"), out});
    QCOMPARE(r.exitCode, 0);
    // Rows end in CRLF. SkipEmptyParts drops the empty piece after the last one.
    QStringList lines = QString::fromUtf8(readFile(out)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // The header lists the table's fields in table order, joined by the chosen separator.
    QCOMPARE(lines.takeFirst(), QStringLiteral("CODIGO_EMP;NOME_EMP;FANT_EMP;CNPJ_EMP;INSC_EMP;STATUS_EMP"));
    QStringList codes;
    for (const QString &l : lines)
        codes << l.section(QLatin1Char(';'), 0, 0);
    // The same records as another reader sees, in code order.
    QStringList expected = dbfreadCodes(table);
    QVERIFY2(!expected.isEmpty(), "python3-dbfread read nothing: install the Debian package python3-dbfread (scripts/setup.sh)");
    // Sorting the other reader's codes gives the order the FIRMAS tag is expected to yield.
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
    QCOMPARE(qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), dir.filePath(QStringLiteral("nada.dbf"))}).exitCode, 2);
    QCOMPARE(qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"), QStringLiteral("FIRMAS"),
                     QStringLiteral("--no-index")}).exitCode, 2);
    // --deleted does not apply to "fields".
    QCOMPARE(qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), table, QStringLiteral("--deleted")}).exitCode, 2);
    const QString junk = dir.filePath(QStringLiteral("lixo.dbf"));
    QVERIFY(writeFile(junk, "isto nao e uma tabela"));
    // A file that opens but is not a table gives exit 1 with a prefixed message, unlike an
    // unreadable file's 2.
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), junk});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith("qvutil: "));
}

void TestQvUtil::unreadableInput_data()
{
    QTest::addColumn<QStringList>("args"); // %1: the input, %2: an output
    QTest::addColumn<QString>("input");
    // Six commands, each given two rows below, make twelve rows.
    const QList<QPair<const char *, QStringList>> commands = {
        {"validate", {"validate", "cpf", "%1"}},
        {"punctuate", {"punctuate", "%1"}},
        {"convert", {"convert", "--to-oem", "%1", "%2"}},
        {"dbf fields", {"dbf", "fields", "%1"}},
        {"dbf csv", {"dbf", "csv", "%1", "%2"}},
        {"dbf csv to standard output", {"dbf", "csv", "%1"}},
    };
    for (const auto &[name, args] : commands) {
        // A name that does not exist in the temporary folder.
        QTest::newRow(qPrintable(QStringLiteral("%1, missing file").arg(QLatin1String(name)))) << args << "nada.dbf";
        // A name that exists but is a folder.
        QTest::newRow(qPrintable(QStringLiteral("%1, a folder").arg(QLatin1String(name)))) << args << "pasta";
    }
}

// A file that cannot be read gives exit code 2 in every command, and no output.
void TestQvUtil::unreadableInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QTemporaryDir dir;
    // The folder is made in every row's fresh directory, so the "pasta" rows always point at a
    // directory.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    const QString out = dir.filePath(QStringLiteral("saida.txt"));
    // args is the row's local copy from QFETCH, so editing it in place leaves the data table
    // unchanged.
    for (QString &a : args)
        a.replace(QLatin1String("%1"), dir.filePath(input)).replace(QLatin1String("%2"), out);
    const Run r = qvutil(args);
    QCOMPARE(r.exitCode, 2);
    // encodeName gives the path as the bytes the tool prints.
    QVERIFY2(r.err.contains("cannot read " + QFile::encodeName(dir.filePath(input))), r.err.constData());
    QVERIFY(r.out.isEmpty());
    // Commands that take an output path must not create it when the input fails.
    QVERIFY(!QFile::exists(out));
}

void TestQvUtil::dbfUnknownTagWritesNothing()
{
    QTemporaryDir dir;
    const QString table = copyFirmas(dir);
    // Without an output path the CSV would go to standard output, which must stay empty.
    Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"), QStringLiteral("XYZ")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("'XYZ' not found"), r.err.constData());
    QVERIFY2(!r.err.contains("--no-index"), r.err.constData()); // the index is fine
    QCOMPARE(r.out, QByteArray());
    const QString out = dir.filePath(QStringLiteral("x.csv"));
    r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--tag"), QStringLiteral("XYZ"), out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(out));
    // Only FIRMAS.DAT and FIRMAS.cdx may remain. Hidden is included so a dot-named temporary would
    // also be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left either
}

namespace {

// A dBASE III table with a name and a date field, one record per pair.
QByteArray smallDateTable(const QList<QPair<QByteArray, QByteArray>> &records)
{
    // A 32-byte header filled with zeros, then the fields below set by offset.
    QByteArray h(32, '\0');
    h[0] = 0x03;
    h[1] = 124;
    h[2] = 1;
    h[3] = 1;
    const quint32 n = quint32(records.size());
    // The record count is stored little-endian in bytes 4 to 7. Six records give 06 00 00 00.
    for (int i = 0; i < 4; ++i)
        h[4 + i] = char((n >> (8 * i)) & 0xFF);
    // The header is 97 bytes: 32 for the header, two 32-byte field descriptors, and the '\r'
    // terminator appended below. The record is 19 bytes: one leading byte, 10 for NOME, 8 for
    // DATA.
    const quint16 headerLength = 32 + 2 * 32 + 1, recordLength = 1 + 10 + 8;
    // Both lengths are stored little-endian. 97 becomes 0x61 then 0x00, and 19 becomes 0x13 then
    // 0x00.
    h[8] = char(headerLength & 0xFF);
    h[9] = char(headerLength >> 8);
    h[10] = char(recordLength & 0xFF);
    h[11] = char(recordLength >> 8);
    // A 32-byte descriptor: the zero-padded name at offset 0, the type at 11, the length at 16.
    auto field = [](const char *name, char type, int length) {
        QByteArray f(32, '\0');
        f.replace(0, int(qstrlen(name)), name);
        f[11] = type;
        f[16] = char(length);
        return f;
    };
    QByteArray out = h + field("NOME", 'C', 10) + field("DATA", 'D', 8) + '\r';
    for (const auto &[name, date] : records)
        out += ' ' + name.leftJustified(10, ' ') + date;
    return out + '\x1A';
}

} // namespace

// A date field that holds no date is an empty cell and a warning, never a made-up date.
void TestQvUtil::dbfInvalidDate()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("DATAS.DBF"));
    // Month 13, a 29 February in a leap year, blanks, a 29 February outside a leap year, letters,
    // and all zeros.
    QVERIFY(writeFile(table, smallDateTable({{"ANA", "20231345"}, {"BIA", "20240229"}, {"CAIO", "        "},
                                             {"DANI", "20230229"}, {"EDU", "2023ab01"}, {"FABI", "00000000"}})));
    const Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table});
    QCOMPARE(r.exitCode, 0);
    // Default comma separator and CRLF rows. Only the valid date is printed, as YYYY-MM-DD. Every
    // other date cell is empty.
    QCOMPARE(r.out, QByteArray("NOME,DATA\r\nANA,\r\nBIA,2024-02-29\r\nCAIO,\r\nDANI,\r\nEDU,\r\nFABI,\r\n"));
    QVERIFY(!r.out.contains("1899"));
    // Records are numbered from 1, so the first pair is record 1.
    QVERIFY2(r.err.contains("record 1, field DATA: '20231345' is no date"), r.err.constData());
    QVERIFY2(r.err.contains("record 4, field DATA: '20230229' is no date"), r.err.constData());
    QVERIFY2(r.err.contains("record 5, field DATA: '2023ab01' is no date"), r.err.constData());
    QCOMPARE(int(r.err.count("is no date")), 3); // blanks and zeros are an empty date
}

// A damaged index: the dump fails with a hint, and --no-index reads the
// records in file order without it.
void TestQvUtil::dbfDamagedIndex()
{
    QTemporaryDir dir;
    const QString table = copyFirmas(dir);
    const QString cdx = dir.filePath(QStringLiteral("FIRMAS.cdx"));
    QByteArray damaged = readFile(cdx);
    // The index must be longer than the 1024 bytes overwritten next.
    QVERIFY(damaged.size() > 1024);
    // The first 1024 bytes become 0xFF, so the tail of the index is untouched but its start is
    // unreadable.
    damaged.replace(0, 1024, QByteArray(1024, '\xFF'));
    QVERIFY(writeFile(cdx, damaged));
    // The index is used by default even without --tag, so the damage makes the dump fail with exit
    // 1 and no output.
    Run r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("--no-index"), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    r = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), table, QStringLiteral("--no-index")});
    QCOMPARE(r.exitCode, 0);
    QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // The header row is removed, leaving only record rows.
    lines.removeFirst();
    QStringList codes;
    for (const QString &l : lines)
        codes << l.section(QLatin1Char(','), 0, 0);
    const QStringList expected = dbfreadCodes(table);
    QVERIFY2(!expected.isEmpty(), "python3-dbfread read nothing: install the Debian package python3-dbfread (scripts/setup.sh)");
    QCOMPARE(codes, expected); // file order
    r = qvutil({QStringLiteral("dbf"), QStringLiteral("fields"), table, QStringLiteral("--no-index")});
    QCOMPARE(r.exitCode, 0);
    // With --no-index the index is not opened at all, so no tags are listed.
    QVERIFY(r.out.contains("Tags: none"));
    QCOMPARE(readFile(cdx), damaged); // the index is left as it was
}

// File names in another encoding than UTF-8 (here Latin-1) are used byte for byte.
void TestQvUtil::nonUtf8FileNames()
{
    QTemporaryDir dir;
    // The folder path as the bytes the operating system uses. Raw-byte names are appended to it.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    // Stdio takes the byte path unchanged, without any decoding through QString.
    auto writeRaw = [](const QByteArray &path, const QByteArray &data) {
        FILE *f = std::fopen(path.constData(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
        // fclose is checked as well, since buffered write errors can show up only on close.
        return std::fclose(f) == 0 && ok;
    };
    // Returns an empty array when the file cannot be opened.
    auto readRaw = [](const QByteArray &path) {
        QByteArray data;
        if (FILE *f = std::fopen(path.constData(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                data.append(buf, qsizetype(n));
            std::fclose(f);
        }
        return data;
    };
    const QString fixtures = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/");
    // 0xE3 is a Latin-1 byte that is not valid UTF-8 on its own here.
    QVERIFY(writeRaw(base + "s\xe3o.txt", "111.444.777-35\n"));
    QVERIFY(writeRaw(base + "firm\xe1s.DAT", readFile(fixtures + QStringLiteral("FIRMAS.DAT"))));
    QVERIFY(writeRaw(base + "firm\xe1s.cdx", readFile(fixtures + QStringLiteral("FIRMAS.cdx"))));
    // QProcess passes arguments as UTF-8, so the shell makes the raw bytes.
    auto run = [&](const QString &script) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // The script gets the tool's path as $0. exec replaces the shell, so the exit status is
        // the tool's own.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(QV_QVUTIL_FILE)});
        p.waitForFinished(60000);
        Run r;
        // A crash or timeout gives -1, as in qvutil().
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    };
    // The source holds "\\343", so the script sees \343, and printf turns octal 343 into byte
    // 0xE3, matching the file written above.
    Run r = run(QStringLiteral("exec \"$0\" validate cpf \"$(printf 's\\343o.txt')\""));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("111.444.777-35\tOK\n"));
    // Octal 355 becomes byte 0xED, giving the output name read back below.
    r = run(QStringLiteral("exec \"$0\" convert --to-oem \"$(printf 's\\343o.txt')\" \"$(printf 'sa\\355da.txt')\""));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The literal is split because a "d" right after \xed would be read as another hex digit of
    // the escape.
    QCOMPARE(readRaw(base + "sa\xed" "da.txt"), QByteArray("111.444.777-35\n"));
    // Octal 341 and 363 give bytes 0xE1 and 0xF3, matching the table copied above and the CSV read
    // below.
    r = run(QStringLiteral("exec \"$0\" dbf csv \"$(printf 'firm\\341s.DAT')\" --tag FIRMAS \"$(printf 'c\\363digos.csv')\""));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray csv = readRaw(base + "c\xf3" "digos.csv");
    QVERIFY(csv.startsWith("CODIGO_EMP,NOME_EMP"));
    // copyFirmas puts FIRMAS.DAT beside the raw-named copies. Its CSV goes to standard output.
    const Run plain = qvutil({QStringLiteral("dbf"), QStringLiteral("csv"), copyFirmas(dir), QStringLiteral("--tag"),
                              QStringLiteral("FIRMAS")});
    QCOMPARE(plain.exitCode, 0);
    // The CSV written to a raw-named file must equal the bytes sent to standard output.
    QCOMPARE(csv, plain.out);
    // A missing one is reported with its own bytes.
    r = run(QStringLiteral("exec \"$0\" dbf fields \"$(printf 'nada\\347.dbf')\""));
    QCOMPARE(r.exitCode, 2);
    // Octal 347 is byte 0xE7, which must come back unchanged in the message.
    QVERIFY2(r.err.contains("cannot read nada\xe7.dbf"), r.err.constData());
}

QTEST_GUILESS_MAIN(TestQvUtil)
#include "tst_qvutil.moc"
