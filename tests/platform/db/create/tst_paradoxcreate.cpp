// Paradox tables written by CreateParadoxTable, read back with pxlib (through
// the pxdump helper).
#include "CreateTestTools.h"
#include "TableCreators.h"

#include "CodePages.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;
using namespace createtest;

Q_DECLARE_METATYPE(db::TFieldType)

namespace {

struct PxFile {
    QMap<QString, int> head; // type, version, fields, record, keys, codepage, sort, block, header, records
    QString table;
    QStringList fields;      // "name|type|length|decimals"
    QStringList errors;
};

// pxlib's view of each file.
QMap<QString, PxFile> PxRead(const QStringList &files)
{
    const ProcessResult r = Run(QStringLiteral(PXDUMP), files);
    QMap<QString, PxFile> out;
    QString current;
    const QList<QByteArray> lines = r.out.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = rtl::CodePage::Get(850).Decode(raw);
        if (line.startsWith(QLatin1String("FILE "))) {
            current = QFileInfo(line.mid(5)).fileName();
            out[current];
        } else if (line.startsWith(QLatin1String("HEAD "))) {
            for (const QString &kv : line.mid(5).split(QLatin1Char(' ')))
                out[current].head.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1).toInt());
        } else if (line.startsWith(QLatin1String("TABLE "))) {
            out[current].table = line.mid(6);
        } else if (line.startsWith(QLatin1String("FIELD "))) {
            out[current].fields.append(line.mid(6));
        } else if (line.startsWith(QLatin1String("ERROR ")) || line.startsWith(QLatin1String("OPENFAIL "))) {
            out[current].errors.append(line);
        }
    }
    if (r.exitCode != 0)
        qWarning("pxdump exit %d: %s", r.exitCode, r.err.constData());
    return out;
}

QString Primary(const QString &db, const QString &px)
{
    const ProcessResult r = Run(QStringLiteral(PXDUMP), {QStringLiteral("--primary"), db, px});
    return QString::fromLatin1(r.out).trimmed();
}

QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

// pxlib's version numbers per file version byte
int PxlibVersion(int level)
{
    switch (level) {
    case 3: return 35;
    case 4: return 40;
    case 5: return 50;
    default: return 70;
    }
}

} // namespace

class TstParadoxCreate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void registration();
    void typeCodes_data();
    void typeCodes();
    void levels_data();
    void levels();
    void secondaryIndexes_data();
    void secondaryIndexes();
    void blockSize_data();
    void blockSize();
    void errors_data();
    void errors();
    void fieldNames();
    void blobFile();
    void replacesExistingTable();

private:
    QTemporaryDir m_tmp;
    int m_serial = 0;
    QString freshDir()
    {
        const QString d = m_tmp.filePath(QStringLiteral("p%1").arg(++m_serial));
        QDir().mkpath(d);
        return d;
    }
};

void TstParadoxCreate::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(PXDUMP)).isExecutable(), PXDUMP);
}

void TstParadoxCreate::registration()
{
    QVERIFY(FindTableCreator(ttParadox) == &CreateParadoxTable);
}

// One row per type code of the structure arrays, plus the field types without
// a code. Every table is keyed on a long integer ID.
void TstParadoxCreate::typeCodes_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pxType");
    QTest::addColumn<int>("length");   // bytes in a record, as pxlib reports it
    QTest::addColumn<int>("decimals"); // pxlib's px_fdc
    QTest::addColumn<bool>("blob");    // an .MB file goes with the table

    QTest::newRow("C string") << ftString << 30 << 0x01 << 30 << 0 << false;
    QTest::newRow("Y bytes") << ftBytes << 10 << 0x18 << 10 << 0 << false;
    QTest::newRow("N smallint") << ftSmallint << 0 << 0x03 << 2 << 0 << false;
    QTest::newRow("A string 255") << ftString << 255 << 0x01 << 255 << 0 << false;
    QTest::newRow("I integer") << ftInteger << 0 << 0x04 << 4 << 0 << false;
    QTest::newRow("D date") << ftDate << 0 << 0x02 << 4 << 0 << false;
    QTest::newRow("T time") << ftTime << 0 << 0x14 << 4 << 0 << false;
    QTest::newRow("# bcd") << ftBCD << 2 << 0x17 << 17 << 2 << false;
    QTest::newRow("# bcd 32") << ftBCD << 32 << 0x17 << 17 << 32 << false;
    QTest::newRow("$ currency") << ftCurrency << 0 << 0x05 << 8 << 0 << false;
    QTest::newRow("G graphic") << ftGraphic << 0 << 0x10 << 10 << 0 << true;
    QTest::newRow("M memo") << ftMemo << 40 << 0x0C << 50 << 0 << true;
    QTest::newRow("M memo 240") << ftMemo << 240 << 0x0C << 250 << 0 << true;
    QTest::newRow("L boolean") << ftBoolean << 0 << 0x09 << 1 << 0 << false;
    QTest::newRow("B boolean") << ftBoolean << 0 << 0x09 << 1 << 0 << false;
    QTest::newRow("+ autoinc") << ftAutoInc << 0 << 0x16 << 4 << 0 << false;
    QTest::newRow("float") << ftFloat << 0 << 0x06 << 8 << 0 << false;
    QTest::newRow("timestamp") << ftDateTime << 0 << 0x15 << 8 << 0 << false;
    QTest::newRow("blob") << ftBlob << 20 << 0x0D << 30 << 0 << true;
    QTest::newRow("formatted memo") << ftFmtMemo << 1 << 0x0E << 11 << 0 << true;
    QTest::newRow("ole") << ftParadoxOle << 0 << 0x0F << 10 << 0 << true;
}

void TstParadoxCreate::typeCodes()
{
    QFETCH(TFieldType, type);
    QFETCH(int, size);
    QFETCH(int, pxType);
    QFETCH(int, length);
    QFETCH(int, decimals);
    QFETCH(bool, blob);

    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/TIPOS.DB");
    CreateParadoxTable(db, 7, {Field(QStringLiteral("ID"), ftInteger, 0, true), Field(QStringLiteral("Campo"), type, size)},
                       {Index(QString(), QStringLiteral("ID"), ixPrimary)});
    QStringList expected{QStringLiteral("TIPOS.DB"), QStringLiteral("TIPOS.PX")};
    if (blob)
        expected.insert(1, QStringLiteral("TIPOS.MB"));
    QCOMPARE(Entries(dir), expected);

    const auto px = PxRead({db, dir + QStringLiteral("/TIPOS.PX")});
    const PxFile t = px.value(QStringLiteral("TIPOS.DB"));
    QVERIFY2(t.errors.isEmpty(), qPrintable(t.errors.join(QLatin1Char('\n'))));
    QCOMPARE(t.head.value(QStringLiteral("type")), 0);
    QCOMPARE(t.head.value(QStringLiteral("version")), 70);
    QCOMPARE(t.head.value(QStringLiteral("fields")), 2);
    QCOMPARE(t.head.value(QStringLiteral("record")), 4 + length);
    QCOMPARE(t.head.value(QStringLiteral("keys")), 1);
    QCOMPARE(t.head.value(QStringLiteral("codepage")), 850);
    QCOMPARE(t.head.value(QStringLiteral("sort")), 0x54);
    QCOMPARE(t.head.value(QStringLiteral("block")), 2);
    QCOMPARE(t.head.value(QStringLiteral("header")), 0x800);
    QCOMPARE(t.head.value(QStringLiteral("records")), 0);
    QCOMPARE(t.table, QStringLiteral("TIPOS.DB"));
    QCOMPARE(t.fields, (QStringList{QStringLiteral("ID|4|4|0"),
                                    QStringLiteral("Campo|%1|%2|%3").arg(pxType).arg(length).arg(decimals)}));

    const PxFile i = px.value(QStringLiteral("TIPOS.PX"));
    QVERIFY2(i.errors.isEmpty(), qPrintable(i.errors.join(QLatin1Char('\n'))));
    QCOMPARE(i.head.value(QStringLiteral("type")), 1);
    QCOMPARE(i.head.value(QStringLiteral("fields")), 1);
    QCOMPARE(i.head.value(QStringLiteral("record")), 4 + 6);
    QCOMPARE(i.head.value(QStringLiteral("keys")), 0);
    QCOMPARE(i.fields, QStringList{QStringLiteral("|4|4|0")});
    QCOMPARE(Primary(db, dir + QStringLiteral("/TIPOS.PX")), QStringLiteral("PRIMARY ok records=0"));
}

void TstParadoxCreate::levels_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("default (7)") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("4") << 4;
    QTest::newRow("5") << 5;
    QTest::newRow("7") << 7;
}

// The field types of level 3 and a simple secondary index, at every level.
void TstParadoxCreate::levels()
{
    QFETCH(int, level);
    const int effective = level == 0 ? 7 : level;
    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/NIVEL.DB");
    CreateParadoxTable(db, level,
                       {Field(QStringLiteral("Codigo"), ftSmallint), Field(QStringLiteral("Nome"), ftString, 30),
                        Field(QStringLiteral("Preco"), ftCurrency), Field(QStringLiteral("Peso"), ftFloat),
                        Field(QStringLiteral("Data"), ftDate)},
                       {Index(QStringLiteral("PK"), QStringLiteral("Codigo"), ixPrimary),
                        Index(QStringLiteral("Nome"), QStringLiteral("Nome"))});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("NIVEL.DB"), QStringLiteral("NIVEL.PX"), QStringLiteral("NIVEL.X02"),
                                        QStringLiteral("NIVEL.Y02")}));
    const auto px = PxRead({db, dir + QStringLiteral("/NIVEL.PX"), dir + QStringLiteral("/NIVEL.X02"),
                             dir + QStringLiteral("/NIVEL.Y02")});
    for (const QString &f : px.keys()) {
        QVERIFY2(px.value(f).errors.isEmpty(), qPrintable(f + px.value(f).errors.join(QLatin1Char('\n'))));
        QCOMPARE(px.value(f).head.value(QStringLiteral("version")), PxlibVersion(effective));
    }
    const PxFile t = px.value(QStringLiteral("NIVEL.DB"));
    QCOMPARE(t.fields, (QStringList{QStringLiteral("Codigo|3|2|0"), QStringLiteral("Nome|1|30|0"),
                                    QStringLiteral("Preco|5|8|0"), QStringLiteral("Peso|6|8|0"),
                                    QStringLiteral("Data|2|4|0")}));
    // The code page is recorded from level 4 on.
    QCOMPARE(t.head.value(QStringLiteral("codepage")), effective >= 4 ? 850 : 0);
    QCOMPARE(t.table, QStringLiteral("NIVEL.DB"));

    const PxFile x = px.value(QStringLiteral("NIVEL.X02"));
    QCOMPARE(x.head.value(QStringLiteral("type")), 5);
    QCOMPARE(x.fields, (QStringList{QStringLiteral("Sec Key|1|30|0"), QStringLiteral("Codigo|3|2|0"),
                                    QStringLiteral("Hint|3|2|0")}));
    QCOMPARE(x.head.value(QStringLiteral("keys")), 2);
    QCOMPARE(x.head.value(QStringLiteral("record")), 34);
    const PxFile y = px.value(QStringLiteral("NIVEL.Y02"));
    QCOMPARE(y.head.value(QStringLiteral("type")), 4);
    QCOMPARE(y.head.value(QStringLiteral("fields")), 2);
    QCOMPARE(y.head.value(QStringLiteral("record")), 38);
    QCOMPARE(Primary(db, dir + QStringLiteral("/NIVEL.PX")), QStringLiteral("PRIMARY ok records=0"));

    // The index name follows the sort order name at the end of the .X header.
    const QByteArray xb = ReadAll(dir + QStringLiteral("/NIVEL.X02"));
    QVERIFY(xb.contains(QByteArray("intl850\0Nome\0", 13)));
    QCOMPARE(int(uchar(xb.at(0x15))), 2); // the indexed field
}

void TstParadoxCreate::secondaryIndexes_data()
{
    QTest::addColumn<TIndexDefs>("indexes");
    QTest::addColumn<QStringList>("files");
    // per .X file: "file|type|keys|field;field;...", and the matching .Y file "file|type|record"
    QTest::addColumn<QStringList>("xFiles");
    QTest::addColumn<QStringList>("yFiles");
    QTest::addColumn<QList<int>>("flags"); // byte 0x55 of each .X, in xFiles order

    const TIndexDefs pk{Index(QString(), QStringLiteral("Id;Loja"), ixPrimary)};
    QTest::newRow("field index") << (pk + TIndexDefs{Index(QStringLiteral("Cidade"), QStringLiteral("Cidade"))})
                                 << QStringList{QStringLiteral("CLI.X04"), QStringLiteral("CLI.Y04")}
                                 << QStringList{QStringLiteral("CLI.X04|5|3|Sec Key,1,20;Id,4,4;Loja,3,2;Hint,3,2")}
                                 << QStringList{QStringLiteral("CLI.Y04|4|32")} << QList<int>{0x01};
    QTest::newRow("composite") << (pk + TIndexDefs{Index(QStringLiteral("PorCidade"), QStringLiteral("Cidade;Nome"))})
                               << QStringList{QStringLiteral("CLI.XG0"), QStringLiteral("CLI.YG0")}
                               << QStringList{QStringLiteral("CLI.XG0|8|4|Cidade,1,20;Nome,1,40;Id,4,4;Loja,3,2;Hint,3,2")}
                               << QStringList{QStringLiteral("CLI.YG0|7|72")} << QList<int>{0x01};
    QTest::newRow("case-insensitive") << (pk + TIndexDefs{Index(QStringLiteral("NomeCI"), QStringLiteral("Nome"), ixCaseInsensitive)})
                                      << QStringList{QStringLiteral("CLI.XG0"), QStringLiteral("CLI.YG0")}
                                      << QStringList{QStringLiteral("CLI.XG0|8|3|Sec Key,1,40;Id,4,4;Loja,3,2;Hint,3,2")}
                                      << QStringList{QStringLiteral("CLI.YG0|7|52")} << QList<int>{0x00};
    QTest::newRow("key field inside") << (pk + TIndexDefs{Index(QStringLiteral("LojaNome"), QStringLiteral("Loja;Nome"))})
                                      << QStringList{QStringLiteral("CLI.XG0"), QStringLiteral("CLI.YG0")}
                                      << QStringList{QStringLiteral("CLI.XG0|8|3|Loja,3,2;Nome,1,40;Id,4,4;Hint,3,2")}
                                      << QStringList{QStringLiteral("CLI.YG0|7|52")} << QList<int>{0x01};
    QTest::newRow("descending unique")
        << (pk + TIndexDefs{Index(QStringLiteral("Recentes"), QStringLiteral("Data"), ixDescending | ixUnique)})
        << QStringList{QStringLiteral("CLI.XG0"), QStringLiteral("CLI.YG0")}
        << QStringList{QStringLiteral("CLI.XG0|8|3|Sec Key,2,4;Id,4,4;Loja,3,2;Hint,3,2")}
        << QStringList{QStringLiteral("CLI.YG0|7|16")} << QList<int>{0x31};
    QTest::newRow("several") << (pk + TIndexDefs{Index(QStringLiteral("Nome"), QStringLiteral("Nome")),
                                                 Index(QStringLiteral("A"), QStringLiteral("Cidade;Data")),
                                                 Index(QStringLiteral("B"), QStringLiteral("Data"), ixCaseInsensitive)})
                             << QStringList{QStringLiteral("CLI.X03"), QStringLiteral("CLI.XG0"), QStringLiteral("CLI.XG1"),
                                            QStringLiteral("CLI.Y03"), QStringLiteral("CLI.YG0"), QStringLiteral("CLI.YG1")}
                             << QStringList{QStringLiteral("CLI.X03|5|3|Sec Key,1,40;Id,4,4;Loja,3,2;Hint,3,2"),
                                            QStringLiteral("CLI.XG0|8|4|Cidade,1,20;Data,2,4;Id,4,4;Loja,3,2;Hint,3,2"),
                                            QStringLiteral("CLI.XG1|8|3|Sec Key,2,4;Id,4,4;Loja,3,2;Hint,3,2")}
                             << QStringList{QStringLiteral("CLI.Y03|4|52"), QStringLiteral("CLI.YG0|7|36"),
                                            QStringLiteral("CLI.YG1|7|16")}
                             << QList<int>{0x01, 0x01, 0x00};
}

void TstParadoxCreate::secondaryIndexes()
{
    QFETCH(TIndexDefs, indexes);
    QFETCH(QStringList, files);
    QFETCH(QStringList, xFiles);
    QFETCH(QStringList, yFiles);
    QFETCH(QList<int>, flags);

    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/CLI.DB");
    CreateParadoxTable(db, 7,
                       {Field(QStringLiteral("Id"), ftInteger), Field(QStringLiteral("Loja"), ftSmallint),
                        Field(QStringLiteral("Nome"), ftString, 40), Field(QStringLiteral("Cidade"), ftString, 20),
                        Field(QStringLiteral("Data"), ftDate)},
                       indexes);
    QStringList expected = QStringList{QStringLiteral("CLI.DB"), QStringLiteral("CLI.PX")} + files;
    expected.sort();
    QCOMPARE(Entries(dir), expected);

    QStringList paths{db};
    for (const QString &f : files)
        paths.append(dir + QLatin1Char('/') + f);
    const auto px = PxRead(paths);
    for (int i = 0; i < xFiles.size(); ++i) {
        const QStringList parts = xFiles.at(i).split(QLatin1Char('|'));
        const PxFile x = px.value(parts.at(0));
        QVERIFY2(x.errors.isEmpty(), qPrintable(x.errors.join(QLatin1Char('\n'))));
        QCOMPARE(x.head.value(QStringLiteral("type")), parts.at(1).toInt());
        QCOMPARE(x.head.value(QStringLiteral("keys")), parts.at(2).toInt());
        QCOMPARE(x.head.value(QStringLiteral("version")), 70);
        QCOMPARE(x.head.value(QStringLiteral("codepage")), 850);
        QStringList got;
        int record = 0;
        for (const QString &f : x.fields) {
            const QStringList p = f.split(QLatin1Char('|'));
            got.append(p.at(0) + QLatin1Char(',') + p.at(1) + QLatin1Char(',') + p.at(2));
            record += p.at(2).toInt();
        }
        QCOMPARE(got.join(QLatin1Char(';')), parts.at(3));
        QCOMPARE(x.head.value(QStringLiteral("record")), record);
        QCOMPARE(int(uchar(ReadAll(dir + QLatin1Char('/') + parts.at(0)).at(0x55))), flags.at(i));

        const QStringList yp = yFiles.at(i).split(QLatin1Char('|'));
        const PxFile y = px.value(yp.at(0));
        QVERIFY2(y.errors.isEmpty(), qPrintable(y.errors.join(QLatin1Char('\n'))));
        QCOMPARE(y.head.value(QStringLiteral("type")), yp.at(1).toInt());
        QCOMPARE(y.head.value(QStringLiteral("record")), yp.at(2).toInt());
        QCOMPARE(y.head.value(QStringLiteral("fields")), x.head.value(QStringLiteral("keys")));
        QCOMPARE(y.head.value(QStringLiteral("keys")), 0);
    }
}

// The smallest block size (from 2 KB) that holds one record of an unkeyed
// table, or three records of a keyed one.
void TstParadoxCreate::blockSize_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("alphaFields"); // A255 fields after a short integer
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("block");       // KB
    QTest::newRow("keyed 257") << 7 << 1 << true << 2;
    QTest::newRow("keyed 1022") << 7 << 4 << true << 4;
    QTest::newRow("keyed 1022 at level 3: 3K exactly") << 3 << 4 << true << 3;
    QTest::newRow("keyed 1532 at level 7") << 7 << 6 << true << 8;
    QTest::newRow("keyed 5102 at level 7") << 7 << 20 << true << 16;
    QTest::newRow("unkeyed 1787") << 5 << 7 << false << 2;
    QTest::newRow("unkeyed 3827") << 5 << 15 << false << 4;
}

void TstParadoxCreate::blockSize()
{
    QFETCH(int, level);
    QFETCH(int, alphaFields);
    QFETCH(bool, keyed);
    QFETCH(int, block);

    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/BLOCO.DB");
    TFieldDefs fields{Field(QStringLiteral("Id"), ftSmallint)};
    for (int i = 0; i < alphaFields; ++i)
        fields.append(Field(QStringLiteral("T%1").arg(i), ftString, 255));
    TIndexDefs idx;
    if (keyed)
        idx.append(Index(QString(), QStringLiteral("Id"), ixPrimary));
    CreateParadoxTable(db, level, fields, idx);
    const PxFile t = PxRead({db}).value(QStringLiteral("BLOCO.DB"));
    QVERIFY2(t.errors.isEmpty(), qPrintable(t.errors.join(QLatin1Char('\n'))));
    QCOMPARE(t.head.value(QStringLiteral("record")), 2 + 255 * alphaFields);
    QCOMPARE(t.head.value(QStringLiteral("block")), block);
}

void TstParadoxCreate::errors_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<TFieldDefs>("fields");
    QTest::addColumn<TIndexDefs>("indexes");
    QTest::addColumn<QString>("message");

    const TFieldDefs f{Field(QStringLiteral("Codigo"), ftInteger), Field(QStringLiteral("Nome"), ftString, 30),
                       Field(QStringLiteral("Obs"), ftMemo, 10), Field(QStringLiteral("Foto"), ftGraphic)};
    const TIndexDefs pk{Index(QString(), QStringLiteral("Codigo"), ixPrimary)};
    auto one = [](TFieldType t, int size) { return TFieldDefs{Field(QStringLiteral("Campo"), t, size)}; };

    QTest::newRow("alpha 0") << 7 << one(ftString, 0) << TIndexDefs{} << "Field 'Campo': size 0 is out of range 1..255";
    QTest::newRow("alpha 256") << 7 << one(ftString, 256) << TIndexDefs{} << "size 256 is out of range 1..255";
    QTest::newRow("memo 0") << 7 << one(ftMemo, 0) << TIndexDefs{} << "size 0 is out of range 1..240 for a memo (M) field";
    QTest::newRow("memo 241") << 7 << one(ftMemo, 241) << TIndexDefs{} << "size 241 is out of range 1..240";
    QTest::newRow("graphic 241") << 7 << one(ftGraphic, 241) << TIndexDefs{} << "size 241 is out of range 0..240";
    QTest::newRow("blob -1") << 7 << one(ftBlob, -1) << TIndexDefs{} << "size -1 is out of range 0..240";
    QTest::newRow("bytes 0") << 7 << one(ftBytes, 0) << TIndexDefs{} << "size 0 is out of range 1..255 for a bytes (Y) field";
    QTest::newRow("bytes 256") << 7 << one(ftBytes, 256) << TIndexDefs{} << "size 256 is out of range 1..255";
    QTest::newRow("bcd 33") << 7 << one(ftBCD, 33) << TIndexDefs{} << "size 33 is out of range 0..32 for a BCD (#) field";
    QTest::newRow("largeint") << 7 << one(ftLargeint, 0) << TIndexDefs{} << "type ftLargeint cannot be stored in a Paradox table";
    QTest::newRow("logical at level 4") << 4 << one(ftBoolean, 0) << TIndexDefs{}
                                        << "Field 'Campo': type ftBoolean needs Paradox table level 5 or higher (table level is 4)";
    QTest::newRow("memo at level 3") << 3 << one(ftMemo, 10) << TIndexDefs{} << "type ftMemo needs Paradox table level 4";
    QTest::newRow("level 6") << 6 << one(ftDate, 0) << TIndexDefs{} << "Paradox table level 6 is not supported";
    QTest::newRow("no fields") << 7 << TFieldDefs{} << TIndexDefs{} << "has no fields";
    QTest::newRow("duplicate field") << 7 << TFieldDefs{Field(QStringLiteral("Nome"), ftDate), Field(QStringLiteral("NOME"), ftDate)}
                                     << TIndexDefs{} << "Duplicate field name 'NOME'";
    QTest::newRow("name too long") << 7 << TFieldDefs{Field(QStringLiteral("Nome do cliente principal1"), ftDate)} << TIndexDefs{}
                                   << "Field name 'Nome do cliente principal1' is too long";
    QTest::newRow("bracket in name") << 7 << TFieldDefs{Field(QStringLiteral("Preco[1]"), ftDate)} << TIndexDefs{}
                                     << "Invalid field name 'Preco[1]': it cannot contain '['";
    QTest::newRow("arrow in name") << 7 << TFieldDefs{Field(QStringLiteral("a->b"), ftDate)} << TIndexDefs{}
                                   << "Invalid field name 'a->b'";
    QTest::newRow("name outside cp850") << 7 << TFieldDefs{Field(QStringLiteral("Preço€"), ftDate)} << TIndexDefs{}
                                        << "has no code in code page 850";
    QTest::newRow("key not leading") << 7 << f << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("Nome"), ixPrimary)}
                                     << "Primary index 'PK': the key fields must be the first fields of the table, in order; "
                                        "key field 1 is 'Nome' but field 1 of the table is 'Codigo'";
    QTest::newRow("key out of order") << 7 << f << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("Nome;Codigo"), ixPrimary)}
                                      << "key field 1 is 'Nome' but field 1 of the table is 'Codigo'";
    QTest::newRow("key skips a field")
        << 7 << TFieldDefs{Field(QStringLiteral("A"), ftDate), Field(QStringLiteral("B"), ftDate), Field(QStringLiteral("C"), ftDate)}
        << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("A;C"), ixPrimary)}
        << "key field 2 is 'C' but field 2 of the table is 'B'";
    QTest::newRow("key on memo") << 7 << TFieldDefs{Field(QStringLiteral("Obs"), ftMemo, 5)}
                                 << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("Obs"), ixPrimary)}
                                 << "field 'Obs' cannot be indexed";
    QTest::newRow("two primary") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("PK2"), QStringLiteral("Codigo"), ixPrimary)})
                                 << "Index 'PK2': a table has only one primary index";
    QTest::newRow("descending primary") << 7 << f << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("Codigo"), ixPrimary | ixDescending)}
                                        << "a primary index cannot be descending";
    QTest::newRow("case-insensitive primary") << 7 << f
                                              << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("Codigo"), ixPrimary | ixCaseInsensitive)}
                                              << "a primary index cannot be case-insensitive";
    QTest::newRow("expression index") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("E"), QStringLiteral("UPPER(Nome)"), ixExpression)})
                                      << "Paradox indexes are on fields, not expressions";
    QTest::newRow("secondary without key") << 7 << f << TIndexDefs{Index(QStringLiteral("PorNome"), QStringLiteral("Nome"))}
                                           << "Index 'PorNome': a maintained secondary index needs a primary index";
    QTest::newRow("secondary on first key field") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("C"), QStringLiteral("Codigo;Nome"))})
                                                  << "cannot start with the first field of the primary key ('Codigo')";
    QTest::newRow("field name on composite") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("Nome"), QStringLiteral("Nome;Codigo"))})
                                             << "only a single-field, case-sensitive index on field 'Nome' may have that field's name";
    QTest::newRow("field name on case-insensitive") << 7 << f
                                                    << (pk + TIndexDefs{Index(QStringLiteral("nome"), QStringLiteral("Nome"), ixCaseInsensitive)})
                                                    << "may have that field's name";
    QTest::newRow("descending at level 5") << 5 << f << (pk + TIndexDefs{Index(QStringLiteral("D"), QStringLiteral("Nome"), ixDescending)})
                                           << "descending and unique secondary indexes need table level 7 (table level is 5)";
    QTest::newRow("composite at level 3")
        << 3 << TFieldDefs{Field(QStringLiteral("A"), ftSmallint), Field(QStringLiteral("B"), ftDate), Field(QStringLiteral("C"), ftDate)}
        << TIndexDefs{Index(QString(), QStringLiteral("A"), ixPrimary), Index(QStringLiteral("BC"), QStringLiteral("B;C"))}
        << "need table level 4 or higher";
    QTest::newRow("index on blob") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("F"), QStringLiteral("Foto"))})
                                   << "field 'Foto' cannot be indexed";
    QTest::newRow("unknown index field") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("Cidade"))})
                                         << "Index 'X': unknown field 'Cidade'";
    QTest::newRow("duplicate index name") << 7 << f << (pk + TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("Nome")),
                                                                        Index(QStringLiteral("x"), QStringLiteral("Nome"), ixCaseInsensitive)})
                                          << "Duplicate index name 'x'";
    QTest::newRow("unnamed secondary") << 7 << f << (pk + TIndexDefs{Index(QString(), QStringLiteral("Nome"))})
                                       << "Index name is empty";
    TFieldDefs wide{Field(QStringLiteral("Id"), ftSmallint)};
    for (int i = 0; i < 9; ++i)
        wide.append(Field(QStringLiteral("T%1").arg(i), ftString, 255));
    QTest::newRow("record too large at level 5") << 5 << wide << TIndexDefs{Index(QString(), QStringLiteral("Id"), ixPrimary)}
                                                 << "Record length 2297 is too large for a Paradox level 5 keyed table";
}

// A refused table leaves the folder as it was, an older table included.
void TstParadoxCreate::errors()
{
    QFETCH(int, level);
    QFETCH(TFieldDefs, fields);
    QFETCH(TIndexDefs, indexes);
    QFETCH(QString, message);

    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/ERRO.DB");
    QString msg = ErrorOf([&] { CreateParadoxTable(db, level, fields, indexes); });
    QVERIFY2(msg.contains(message), qPrintable(msg));
    QVERIFY(Entries(dir).isEmpty());

    CreateParadoxTable(db, 7, {Field(QStringLiteral("Velho"), ftInteger), Field(QStringLiteral("Memo"), ftMemo, 5)},
                       {Index(QString(), QStringLiteral("Velho"), ixPrimary)});
    const auto before = Snapshot(dir);
    msg = ErrorOf([&] { CreateParadoxTable(db, level, fields, indexes); });
    QVERIFY2(msg.contains(message), qPrintable(msg));
    QCOMPARE(Snapshot(dir), before);
}

void TstParadoxCreate::fieldNames()
{
    const QString dir = freshDir();
    const QString db = dir + QStringLiteral("/Nomes.db");
    CreateParadoxTable(db, 7,
                       {Field(QStringLiteral("Código"), ftInteger), Field(QStringLiteral("Descrição do produto"), ftString, 60),
                        Field(QStringLiteral("Preço unitário R$"), ftCurrency)},
                       {Index(QString(), QStringLiteral("código"), ixPrimary),
                        Index(QStringLiteral("Por descrição"), QStringLiteral("Descrição do produto"), ixCaseInsensitive)});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("Nomes.db"), QStringLiteral("Nomes.px"), QStringLiteral("Nomes.xg0"),
                                        QStringLiteral("Nomes.yg0")}));
    const auto px = PxRead({db, dir + QStringLiteral("/Nomes.xg0")});
    QCOMPARE(px.value(QStringLiteral("Nomes.db")).fields,
             (QStringList{QStringLiteral("Código|4|4|0"), QStringLiteral("Descrição do produto|1|60|0"),
                          QStringLiteral("Preço unitário R$|5|8|0")}));
    QCOMPARE(px.value(QStringLiteral("Nomes.xg0")).fields.first(), QStringLiteral("Sec Key|1|60|0"));
    QVERIFY(ReadAll(dir + QStringLiteral("/Nomes.xg0")).contains(rtl::CodePage::Get(850).Encode(QStringLiteral("Por descrição"))));
}

// pxlib 0.6.8 cannot open .MB files (it overruns its stack reading any of
// them, its own included), so the header is compared with the one pxlib writes.
void TstParadoxCreate::blobFile()
{
    const QString dir = freshDir();
    CreateParadoxTable(dir + QStringLiteral("/B.DB"), 7, {Field(QStringLiteral("M"), ftMemo, 1)}, {});
    const QString theirs = dir + QStringLiteral("/pxlib.mb");
    QCOMPARE(Run(QStringLiteral(PXDUMP), {QStringLiteral("--blob-header"), theirs}).exitCode, 0);
    const QByteArray a = ReadAll(dir + QStringLiteral("/B.MB"));
    const QByteArray b = ReadAll(theirs);
    QCOMPARE(a.size(), 4096);
    QCOMPARE(b.size(), 4096);
    QCOMPARE(a.toHex(), b.toHex());
}

void TstParadoxCreate::replacesExistingTable()
{
    const QString dir = freshDir();
    CreateParadoxTable(dir + QStringLiteral("/vendas.db"), 7,
                       {Field(QStringLiteral("Id"), ftAutoInc), Field(QStringLiteral("Cliente"), ftString, 40),
                        Field(QStringLiteral("Obs"), ftMemo, 20)},
                       {Index(QString(), QStringLiteral("Id"), ixPrimary), Index(QStringLiteral("Cliente"), QStringLiteral("Cliente")),
                        Index(QStringLiteral("PorCli"), QStringLiteral("Cliente"), ixCaseInsensitive)});
    QFile other(dir + QStringLiteral("/vendas.tv"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    CreateParadoxTable(dir + QStringLiteral("/VENDAS2.DB"), 7, {Field(QStringLiteral("A"), ftDate)}, {});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("VENDAS2.DB"), QStringLiteral("vendas.db"), QStringLiteral("vendas.mb"),
                                        QStringLiteral("vendas.px"), QStringLiteral("vendas.tv"), QStringLiteral("vendas.x02"),
                                        QStringLiteral("vendas.xg0"), QStringLiteral("vendas.y02"), QStringLiteral("vendas.yg0")}));

    CreateParadoxTable(dir + QStringLiteral("/VENDAS.DB"), 5, {Field(QStringLiteral("Numero"), ftInteger), Field(QStringLiteral("Data"), ftDate)},
                       {});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("VENDAS.DB"), QStringLiteral("VENDAS2.DB"), QStringLiteral("vendas.tv")}));
    const PxFile t = PxRead({dir + QStringLiteral("/VENDAS.DB")}).value(QStringLiteral("VENDAS.DB"));
    QCOMPARE(t.head.value(QStringLiteral("type")), 2);
    QCOMPARE(t.head.value(QStringLiteral("version")), 50);
    QCOMPARE(t.fields, (QStringList{QStringLiteral("Numero|4|4|0"), QStringLiteral("Data|2|4|0")}));
}

QTEST_GUILESS_MAIN(TstParadoxCreate)
#include "tst_paradoxcreate.moc"
