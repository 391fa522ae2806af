#include "VersionInfo.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace os;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Runs a binutils tool; true on exit code 0.
bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

VersionInfo sampleInfo()
{
    VersionInfo v;
    FixedFileInfo f;
    f.fileVersion[0] = 3;
    f.fileVersion[3] = 65535;
    f.productVersion[1] = 9;
    f.fileType = 1;
    v.SetFixed(f);
    v.AddTranslation(0x0416, 1252);
    v.SetValue(0x0416, 1252, "ProductName", QString::fromUtf8("Gestão Comercial"));
    v.SetValue(0x0416, 1252, "Comments", "a#b#c");
    v.SetValue(0x0409, 1200, "ProductName", "Commerce");
    return v;
}

} // namespace

class TestVersionInfo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString path(const QString &name) const { return m_tmp.path() + u'/' + name; }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void sampleProgram()
    {
        const VersionInfo v = ReadVersionInfo(QV_VERSION_SAMPLE);
        QVERIFY(!v.IsEmpty());
        QVERIFY(v.Size() > 16);
        QCOMPARE(VersionInfoSize(QV_VERSION_SAMPLE), v.Size());
        QCOMPARE(v.Fixed().FileVersionText(), QString("1.2.3.4"));
        QCOMPARE(v.Fixed().ProductVersionText(), QString("5.6.0.0"));
        QCOMPARE(v.Fixed().FileVersionMS(), 0x00010002u);
        QCOMPARE(v.Fixed().FileVersionLS(), 0x00030004u);
        QCOMPARE(v.Fixed().ProductVersionMS(), 0x00050006u);
        QCOMPARE(v.Fixed().fileType, 1u);
        QCOMPARE(v.Translations(), QList<quint32>{0x04E40416u});
        QCOMPARE(v.StringTables(), QStringList{"041604E4"});
        QCOMPARE(v.Keys("041604e4"),
                 (QStringList{"CompanyName", "FileDescription", "ProductName", "LegalCopyright", "Comments",
                              "InternalName", "Empty", "FileVersion", "ProductVersion"}));
    }

    void queries_data()
    {
        QTest::addColumn<QString>("subBlock");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("company") << "\\StringFileInfo\\041604E4\\CompanyName" << true
                                 << QString::fromUtf8("Vaxel Informática Ltda.");
        QTest::newRow("doubled backslashes") << "\\\\StringFileInfo\\\\041604E4\\\\ProductName" << true << "Exemplo QV";
        QTest::newRow("any case") << "\\stringfileinfo\\041604e4\\legalcopyright" << true
                                  << QString::fromUtf8("© 2012 Vaxel");
        QTest::newRow("hash kept") << "\\StringFileInfo\\041604E4\\Comments" << true
                                   << "primeira linha#segunda#terceira";
        QTest::newRow("added file version") << "\\StringFileInfo\\041604E4\\FileVersion" << true << "1.2.3.4";
        QTest::newRow("added product version") << "\\StringFileInfo\\041604E4\\ProductVersion" << true << "5.6.0.0";
        QTest::newRow("empty value") << "\\StringFileInfo\\041604E4\\Empty" << true << "";
        QTest::newRow("missing key") << "\\StringFileInfo\\041604E4\\PrivateBuild" << false << "";
        QTest::newRow("other table") << "\\StringFileInfo\\040904B0\\CompanyName" << false << "";
        QTest::newRow("no table") << "\\StringFileInfo\\CompanyName" << false << "";
        QTest::newRow("too deep") << "\\StringFileInfo\\041604E4\\CompanyName\\x" << false << "";
        QTest::newRow("translation path") << "\\VarFileInfo\\Translation" << false << "";
    }
    void queries()
    {
        QFETCH(QString, subBlock);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const VersionInfo v = ReadVersionInfo(QV_VERSION_SAMPLE);
        QString got = "unchanged";
        QCOMPARE(v.QueryValue(subBlock, &got), found);
        QCOMPARE(got, found ? value : QString("unchanged"));
    }

    void translationAndFixedQueries()
    {
        const VersionInfo v = ReadVersionInfo(QV_VERSION_SAMPLE);
        QList<quint32> table;
        QVERIFY(v.QueryTranslations("\\\\VarFileInfo\\\\translation", &table));
        QCOMPARE(table.size(), 1);
        QCOMPARE(table[0] & 0xffff, 0x0416u);
        QCOMPARE(table[0] >> 16, 0x04E4u);
        QCOMPARE(VersionInfo::TableName(table[0]), QString("041604E4"));
        QVERIFY(!v.QueryTranslations("\\VarFileInfo", &table));
        QVERIFY(!v.QueryTranslations("\\StringFileInfo\\041604E4", &table));
        FixedFileInfo f;
        QVERIFY(v.QueryFixed("\\", &f));
        QCOMPARE(f.FileVersionText(), QString("1.2.3.4"));
        QVERIFY(!v.QueryFixed("\\VarFileInfo", &f));
    }

    // What the program itself reads from the file named by its argv[0].
    void programReadsItsOwnBlock()
    {
        QByteArray out;
        QVERIFY(run(QV_VERSION_SAMPLE, {}, &out));
        QCOMPARE(QString::fromUtf8(out), QString::fromUtf8("ProductName=Exemplo QV\nFileVersion=1.2.3.4\n"
                                                          "LegalCopyright=© 2012 Vaxel\n"
                                                          "Comments=primeira linha#segunda#terceira\n"));
    }

    void pluginLibrary()
    {
        const VersionInfo v = ReadVersionInfo(QV_VERSION_PLUGIN);
        QVERIFY(!v.IsEmpty());
        QCOMPARE(v.Fixed().fileType, 2u);
        QCOMPARE(v.Fixed().FileVersionText(), QString("7.0.1.0"));
        QCOMPARE(v.Fixed().ProductVersionText(), QString("7.0.1.0"));
        QCOMPARE(v.Translations(), QList<quint32>{0x04B00409u});
        QCOMPARE(v.Value("040904B0", "FileVersion"), QString("7.0 (beta)")); // given, not replaced
        QCOMPARE(v.Value("040904B0", "ProductVersion"), QString("7.0.1.0"));
        QCOMPARE(v.Keys("040904B0"), (QStringList{"ProductName", "FileVersion", "ProductVersion"}));
    }

    // The section as binutils sees it holds exactly the encoded block.
    void sectionMatchesTheEncoder()
    {
        QByteArray sections;
        QVERIFY(run("readelf", {"-S", "-W", QV_VERSION_SAMPLE}, &sections));
        QVERIFY(sections.contains(".qvversion"));
        const QString dump = path("section.bin");
        QVERIFY(run("objcopy", {"-O", "binary", "--only-section=.qvversion", QV_VERSION_SAMPLE, dump}));
        const QByteArray raw = readAll(dump);
        const VersionInfo v = ReadVersionInfo(QV_VERSION_SAMPLE);
        QCOMPARE(raw, v.Encode());
        QCOMPARE(qint64(raw.size()), v.Size());
        QVERIFY(raw.startsWith("QVVERINF"));
    }

    void strippedAndRemovedSections()
    {
        const QString stripped = path("stripped");
        QVERIFY(run("strip", {"-o", stripped, QV_VERSION_SAMPLE}));
        QCOMPARE(ReadVersionInfo(stripped).Value("041604E4", "ProductName"), QString("Exemplo QV"));

        const QString removed = path("removed");
        QVERIFY(run("objcopy", {"--remove-section=.qvversion", QV_VERSION_SAMPLE, removed}));
        QVERIFY(ReadVersionInfo(removed).IsEmpty());
        QCOMPARE(VersionInfoSize(removed), qint64(0));
    }

    // Without a section table the block is found by its header.
    void noSectionTable()
    {
        QByteArray elf = readAll(QV_VERSION_SAMPLE);
        QVERIFY(elf.size() > 64 && elf[4] == 2 && elf[5] == 1); // 64-bit little-endian
        for (int i = 0x28; i < 0x30; ++i)
            elf[i] = 0; // e_shoff
        elf[0x3c] = elf[0x3d] = 0; // e_shnum
        const QString file = path("nosections");
        QVERIFY(writeAll(file, elf));
        QCOMPARE(ReadVersionInfo(file).Value("041604E4", "CompanyName"),
                 QString::fromUtf8("Vaxel Informática Ltda."));
    }

    void filesWithoutBlock_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("program without block") << QV_VERSION_NONE;
        QTest::newRow("system program") << "/bin/true";
        QTest::newRow("missing") << "%1/nao-existe.exe";
        QTest::newRow("empty name") << "";
        QTest::newRow("folder") << "%1";
        QTest::newRow("empty file") << "%1/empty";
        QTest::newRow("text") << "%1/text";
        QTest::newRow("truncated ELF") << "%1/truncated";
        QTest::newRow("magic only") << "%1/magic";
    }
    void filesWithoutBlock()
    {
        QFETCH(QString, file);
        writeAll(path("empty"), QByteArray());
        writeAll(path("text"), "QVVERIN texto qualquer QVVERINF\n");
        writeAll(path("truncated"), readAll(QV_VERSION_SAMPLE).left(100));
        writeAll(path("magic"), QByteArray("xxQVVERINF\x01\0\0\0\xff\xff\0\0", 18));
        file.replace("%1", m_tmp.path());
        const VersionInfo v = ReadVersionInfo(file);
        QVERIFY(v.IsEmpty());
        QCOMPARE(v.Size(), qint64(0));
        QString s;
        QVERIFY(!v.QueryValue("\\StringFileInfo\\041604E4\\ProductName", &s));
        QList<quint32> t;
        QVERIFY(!v.QueryTranslations("\\VarFileInfo\\Translation", &t));
        FixedFileInfo f;
        QVERIFY(!v.QueryFixed("\\", &f));
    }

    void encodeDecodeRoundTrip()
    {
        const VersionInfo v = sampleInfo();
        const QByteArray block = v.Encode();
        const VersionInfo back = VersionInfo::Decode(block);
        QVERIFY(!back.IsEmpty());
        QCOMPARE(back.Encode(), block);
        QCOMPARE(back.Size(), qint64(block.size()));
        QCOMPARE(back.Fixed().FileVersionText(), QString("3.0.0.65535"));
        QCOMPARE(back.StringTables(), (QStringList{"041604E4", "040904B0"}));
        QCOMPARE(back.Value("041604E4", "productname"), QString::fromUtf8("Gestão Comercial"));
        QCOMPARE(back.Value("040904B0", "ProductName"), QString("Commerce"));
        // Found inside any file by its header.
        const QString file = path("blob.dat");
        QVERIFY(writeAll(file, QByteArray(1000, 'Q') + "QVVERINF" + block + QByteArray(10, '\0')));
        QCOMPARE(ReadVersionInfo(file).Encode(), block);
    }

    // Every cut or changed block is refused, never read past its end.
    void damagedBlocks()
    {
        const QByteArray block = sampleInfo().Encode();
        for (int len = 0; len < block.size(); ++len)
            QVERIFY2(VersionInfo::Decode(block.left(len)).IsEmpty(), qPrintable(QString::number(len)));
        QByteArray wrongFormat = block;
        wrongFormat[8] = 2;
        QVERIFY(VersionInfo::Decode(wrongFormat).IsEmpty());
        QByteArray longer = block;
        longer[12] = char(quint8(longer[12]) + 1);
        QVERIFY(VersionInfo::Decode(longer + "x").IsEmpty()); // size field disagrees with the content
        QByteArray hugeCount = block;
        const int tableCount = 16 + 36; // translation count follows the fixed part
        hugeCount[tableCount] = char(0xff);
        hugeCount[tableCount + 1] = char(0xff);
        QVERIFY(VersionInfo::Decode(hugeCount).IsEmpty());
        // Every single flipped byte gives a sound result or none.
        for (int i = 0; i < block.size(); ++i) {
            QByteArray b = block;
            b[i] = char(b[i] ^ 0x5a);
            const VersionInfo v = VersionInfo::Decode(b);
            if (!v.IsEmpty())
                QCOMPARE(v.Size(), qint64(b.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
