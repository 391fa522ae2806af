// dBASE level 3 tables written by CreateDBaseTable, read back with
// python3-dbfread and perl XBase / XBase::Index.
#include "CreateTestTools.h"
#include "TableCreators.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace db;
using namespace createtest;

Q_DECLARE_METATYPE(db::TFieldType)

namespace {

const char kDbfRead[] = R"PY(
import sys, json, dbfread
t = dbfread.DBF(sys.argv[1], load=True)
h = t.header
def plain(v):
    return v.isoformat() if hasattr(v, 'isoformat') else v
print(json.dumps({
    'version': h.dbversion, 'headerlen': h.headerlen, 'recordlen': h.recordlen,
    'numrecords': h.numrecords, 'mdx': h.mdx_flag, 'ldid': h.language_driver,
    'memofile': t.memofilename, 'encoding': t.encoding,
    'fields': [{'name': f.name, 'type': f.type, 'length': f.length,
                'decimals': f.decimal_count, 'indexed': f.index_field_flag} for f in t.fields],
    'records': [{k: plain(v) for k, v in r.items()} for r in t.records],
}, default=str))
)PY";

// Fields of a table, and with a second argument the tags of an MDX.
const char kPerlRead[] = R"PL(
use strict; use warnings; use XBase; use XBase::Index;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my @n = $t->field_names; my @ty = $t->field_types; my @l = $t->field_lengths; my @d = $t->field_decimals;
print "FIELD $n[$_] $ty[$_] $l[$_] $d[$_]\n" for 0 .. $#n;
print "RECORDS ", $t->last_record + 1, "\n";
$t->close;
if (@ARGV > 1) {
    my $first = XBase::Index->new($ARGV[1]) or die XBase::Index->errstr;
    for my $tag ($first->tags) {
        my $i = XBase::Index->new($ARGV[1], 'tag' => $tag) or die XBase::Index->errstr;
        my $h = $i->{'tags'}{$tag};
        $i->prepare_select;
        my $keys = 0;
        $keys++ while defined(($i->fetch)[0]);
        printf "TAG %s %s %s %d %d %d %d %d\n", $tag, $h->{'key_type'}, $h->{'key_type_1'},
            $h->{'key_length'}, $h->{'key_format_1'} & 0xFF, $h->{'unique'}, $h->{'key_record_length'}, $keys;
    }
}
)PL";

// Appends one record given as NAME=VALUE pairs.
const char kPerlAppend[] = R"PL(
use strict; use warnings; use XBase;
my $t = XBase->new(shift @ARGV) or die XBase->errstr;
my %h = map { split /=/, $_, 2 } @ARGV;
$t->set_record_hash($t->last_record + 1, %h) or die $t->errstr;
$t->close;
)PL";

QJsonObject DbfRead(const QString &dbf)
{
    const ProcessResult r = Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kDbfRead), dbf});
    if (r.exitCode != 0)
        qWarning("dbfread failed: %s", r.err.constData());
    return QJsonDocument::fromJson(r.out).object();
}

QStringList PerlRead(const QString &dbf, const QString &mdx = QString())
{
    QStringList args{QStringLiteral("-e"), QString::fromUtf8(kPerlRead), dbf};
    if (!mdx.isEmpty())
        args.append(mdx);
    const ProcessResult r = Run(QStringLiteral("/usr/bin/perl"), args);
    if (r.exitCode != 0) {
        qWarning("perl XBase failed: %s", r.err.constData());
        return {};
    }
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool PerlAppend(const QString &dbf, const QStringList &pairs)
{
    const ProcessResult r = Run(QStringLiteral("/usr/bin/perl"), QStringList{QStringLiteral("-e"), QString::fromUtf8(kPerlAppend), dbf} + pairs);
    if (r.exitCode != 0)
        qWarning("perl XBase append failed: %s", r.err.constData());
    return r.exitCode == 0;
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

} // namespace

class TstDBaseCreate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void registration();
    void typeCodes_data();
    void typeCodes();
    void indexes_data();
    void indexes();
    void tagTree();
    void errors_data();
    void errors();
    void replacesExistingTable();
    void failedWriteKeepsOldTable();
    void fileNames();

private:
    QTemporaryDir m_tmp;
    int m_serial = 0;
    QString freshDir()
    {
        const QString d = m_tmp.filePath(QStringLiteral("t%1").arg(++m_serial));
        QDir().mkpath(d);
        return d;
    }
};

void TstDBaseCreate::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The readers we check against must be there (scripts/setup.sh installs them).
    QVERIFY2(Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")}).exitCode == 0,
             "python3 cannot import dbfread: install the Debian package python3-dbfread (scripts/setup.sh)");
    QVERIFY2(Run(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-MXBase"), QStringLiteral("-MXBase::Index"), QStringLiteral("-e1")}).exitCode == 0,
             "perl cannot load XBase: install the Debian package libdbd-xbase-perl (scripts/setup.sh)");
}

void TstDBaseCreate::registration()
{
    QVERIFY(FindTableCreator(ttDBase) == &CreateDBaseTable);
}

// One row per type code of the structure arrays ("C" ... "+"), plus the field
// types that have no code of their own.
void TstDBaseCreate::typeCodes_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("dbfType"); // empty: the type is refused
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("value");    // written by perl XBase
    QTest::addColumn<QString>("readBack"); // as dbfread returns it

    QTest::newRow("C string") << ftString << 30 << "C" << 30 << 0 << "Joao da Silva" << "Joao da Silva";
    QTest::newRow("Y bytes") << ftBytes << 10 << "" << 0 << 0 << "" << "";
    QTest::newRow("N smallint") << ftSmallint << 0 << "N" << 6 << 0 << "-32768" << "-32768";
    QTest::newRow("A string") << ftString << 254 << "C" << 254 << 0 << "x" << "x";
    QTest::newRow("I integer") << ftInteger << 0 << "N" << 11 << 0 << "-2147483648" << "-2147483648";
    QTest::newRow("D date") << ftDate << 0 << "D" << 8 << 0 << "20240229" << "2024-02-29";
    QTest::newRow("T time") << ftTime << 0 << "" << 0 << 0 << "" << "";
    QTest::newRow("# bcd") << ftBCD << 2 << "N" << 19 << 2 << "1234.5" << "1234.5";
    QTest::newRow("# bcd 0 decimals") << ftBCD << 0 << "N" << 19 << 0 << "42" << "42";
    QTest::newRow("$ currency") << ftCurrency << 0 << "N" << 19 << 4 << "-99.1234" << "-99.1234";
    QTest::newRow("G graphic") << ftGraphic << 0 << "M" << 10 << 0 << "GIF89a" << "GIF89a";
    QTest::newRow("M memo") << ftMemo << 40 << "M" << 10 << 0 << "texto longo do memo" << "texto longo do memo";
    QTest::newRow("L boolean") << ftBoolean << 0 << "L" << 1 << 0 << "T" << "True";
    QTest::newRow("B boolean") << ftBoolean << 0 << "L" << 1 << 0 << "0" << "False";
    QTest::newRow("+ autoinc") << ftAutoInc << 0 << "" << 0 << 0 << "" << "";
    QTest::newRow("float") << ftFloat << 0 << "N" << 19 << 4 << "3.25" << "3.25";
    QTest::newRow("blob") << ftBlob << 0 << "M" << 10 << 0 << "bin" << "bin";
    QTest::newRow("timestamp") << ftDateTime << 0 << "" << 0 << 0 << "" << "";
}

void TstDBaseCreate::typeCodes()
{
    QFETCH(TFieldType, type);
    QFETCH(int, size);
    QFETCH(QString, dbfType);
    QFETCH(int, length);
    QFETCH(int, decimals);
    QFETCH(QString, value);
    QFETCH(QString, readBack);

    const QString dir = freshDir();
    const QString dbf = dir + QStringLiteral("/TIPOS.DBF");
    const TFieldDefs fields{Field(QStringLiteral("ID"), ftString, 10, true), Field(QStringLiteral("campo"), type, size)};

    if (dbfType.isEmpty()) {
        const QString msg = ErrorOf([&] { CreateDBaseTable(dbf, 3, fields, {}); });
        QVERIFY2(msg.contains(QLatin1String("CAMPO")) && msg.contains(FieldTypeName(type)), qPrintable(msg));
        QVERIFY2(Entries(dir).isEmpty(), qPrintable(Entries(dir).join(QLatin1Char(' '))));
        return;
    }
    CreateDBaseTable(dbf, 3, fields, {});
    const bool memo = dbfType == QLatin1String("M");
    const QStringList expected = memo ? QStringList{QStringLiteral("TIPOS.DBF"), QStringLiteral("TIPOS.DBT")}
                                      : QStringList{QStringLiteral("TIPOS.DBF")};
    QCOMPARE(Entries(dir), expected);

    const QJsonObject t = DbfRead(dbf);
    QCOMPARE(t.value(QLatin1String("version")).toInt(), memo ? 0x83 : 0x03);
    QCOMPARE(t.value(QLatin1String("numrecords")).toInt(), 0);
    QCOMPARE(t.value(QLatin1String("mdx")).toInt(), 0);
    QCOMPARE(t.value(QLatin1String("headerlen")).toInt(), 32 + 2 * 32 + 1);
    QCOMPARE(t.value(QLatin1String("recordlen")).toInt(), 1 + 10 + length);
    QCOMPARE(t.value(QLatin1String("encoding")).toString(), QStringLiteral("cp850"));
    const QJsonArray f = t.value(QLatin1String("fields")).toArray();
    QCOMPARE(f.size(), 2);
    QCOMPARE(f.at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("ID"));
    const QJsonObject c = f.at(1).toObject();
    QCOMPARE(c.value(QLatin1String("name")).toString(), QStringLiteral("CAMPO"));
    QCOMPARE(c.value(QLatin1String("type")).toString(), dbfType);
    QCOMPARE(c.value(QLatin1String("length")).toInt(), length);
    QCOMPARE(c.value(QLatin1String("decimals")).toInt(), decimals);

    const QStringList perl = PerlRead(dbf);
    QCOMPARE(perl, (QStringList{QStringLiteral("FIELD ID C 10 0"),
                                QStringLiteral("FIELD CAMPO %1 %2 %3").arg(dbfType).arg(length).arg(decimals),
                                QStringLiteral("RECORDS 0")}));

    // Another program adds a record to the new table; the values come back.
    QVERIFY(PerlAppend(dbf, {QStringLiteral("ID=1"), QStringLiteral("CAMPO=") + value}));
    const QJsonObject after = DbfRead(dbf);
    const QJsonArray records = after.value(QLatin1String("records")).toArray();
    QCOMPARE(records.size(), 1);
    const QJsonValue v = records.at(0).toObject().value(QLatin1String("CAMPO"));
    const QString got = v.isBool() ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                        : v.isDouble() ? QString::number(v.toDouble(), 'g', 15)
                                       : v.toString();
    QCOMPARE(got, readBack);
}

void TstDBaseCreate::indexes_data()
{
    QTest::addColumn<TIndexDefs>("indexes");
    // per tag, as perl XBase::Index shows it: "TAG name type type length format unique itemlength keys"
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("expressions"); // key expression stored per tag, in tag table order
    QTest::addColumn<QString>("indexedFields");   // field flags of the DBF (byte 31), one digit per field
    QTest::addColumn<QString>("filter");          // FOR condition of the first tag

    QTest::newRow("character field") << TIndexDefs{Index(QStringLiteral("nome"), QStringLiteral("NOME"))}
                                     << QStringList{QStringLiteral("TAG NOME C C 40 16 0 44 0")}
                                     << QStringList{QStringLiteral("NOME")} << "01000" << "";
    QTest::newRow("numeric field") << TIndexDefs{Index(QStringLiteral("CODIGO"), QStringLiteral("codigo"))}
                                   << QStringList{QStringLiteral("TAG CODIGO N N 12 16 0 16 0")}
                                   << QStringList{QStringLiteral("CODIGO")} << "10000" << "";
    QTest::newRow("date field") << TIndexDefs{Index(QStringLiteral("DATA"), QStringLiteral("DATA"))}
                                << QStringList{QStringLiteral("TAG DATA D D 8 16 0 12 0")}
                                << QStringList{QStringLiteral("DATA")} << "00100" << "";
    QTest::newRow("several fields") << TIndexDefs{Index(QStringLiteral("NOMEDATA"), QStringLiteral("NOME;CODIGO;DATA;VALOR"))}
                                    << QStringList{QStringLiteral("TAG NOMEDATA C C 78 16 0 84 0")}
                                    << QStringList{QStringLiteral("NOME+STR(CODIGO,11)+DTOS(DATA)+STR(VALOR,19,2)")}
                                    << "00000" << "";
    QTest::newRow("unique descending")
        << TIndexDefs{Index(QStringLiteral("U"), QStringLiteral("NOME"), ixUnique | ixDescending)}
        << QStringList{QStringLiteral("TAG U C C 40 88 1 44 0")} << QStringList{QStringLiteral("NOME")} << "01000" << "";
    QTest::newRow("expression")
        << TIndexDefs{Index(QStringLiteral("EXPR"), QStringLiteral("UPPER(NOME)+DTOS(DATA)"), ixExpression)}
        << QStringList{QStringLiteral("TAG EXPR C C 48 16 0 52 0")} << QStringList{QStringLiteral("UPPER(NOME)+DTOS(DATA)")}
        << "00000" << "";
    QTest::newRow("numeric expression")
        << TIndexDefs{Index(QStringLiteral("SOMA"), QStringLiteral("CODIGO + VALOR"), ixExpression)}
        << QStringList{QStringLiteral("TAG SOMA N N 12 16 0 16 0")} << QStringList{QStringLiteral("CODIGO + VALOR")}
        << "00000" << "";
    QTest::newRow("three tags") << TIndexDefs{Index(QStringLiteral("NOME"), QStringLiteral("NOME")),
                                              Index(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), ixUnique),
                                              Index(QStringLiteral("ANTIGOS"), QStringLiteral("DATA"), ixDescending)}
                                << QStringList{QStringLiteral("TAG ANTIGOS D D 8 24 0 12 0"),
                                               QStringLiteral("TAG CODIGO N N 12 80 1 16 0"),
                                               QStringLiteral("TAG NOME C C 40 16 0 44 0")}
                                << QStringList{QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("DATA")}
                                << "11100" << "";
    QTest::newRow("functions")
        << TIndexDefs{Index(QStringLiteral("F"), QStringLiteral("SUBSTR(NOME,2,5)+LEFT(NOME,3)+RIGHT(DTOC(DATA),4)+"
                                                                "IIF(CODIGO>0,'P','N')+TRIM(STR(VALOR,8,2))"),
                            ixExpression)}
        << QStringList{QStringLiteral("TAG F C C 21 16 0 28 0")}
        << QStringList{QStringLiteral("SUBSTR(NOME,2,5)+LEFT(NOME,3)+RIGHT(DTOC(DATA),4)+IIF(CODIGO>0,'P','N')+"
                                      "TRIM(STR(VALOR,8,2))")}
        << "00000" << "";
    TIndexDefs withFor{Index(QStringLiteral("ATIVOS"), QStringLiteral("NOME"))};
    withFor.first().Filter = QStringLiteral("CODIGO > 0 .AND. .NOT. DELETED() .OR. NOME = 'X'");
    // a tag with a FOR condition does not mark its field in the DBF
    QTest::newRow("for condition") << withFor << QStringList{QStringLiteral("TAG ATIVOS C C 40 16 0 44 0")}
                                   << QStringList{QStringLiteral("NOME")} << "00000"
                                   << "CODIGO > 0 .AND. .NOT. DELETED() .OR. NOME = 'X'";
    // CTOD and date literals are dBASE too.
    TIndexDefs datesFor{Index(QStringLiteral("RECENTES"), QStringLiteral("DTOS(CTOD('12/31/2026'))+NOME"), ixExpression)};
    datesFor.first().Filter = QStringLiteral("DATA >= CTOD('01/01/2020') .AND. DATA < {12/31/2030}");
    QTest::newRow("dates") << datesFor << QStringList{QStringLiteral("TAG RECENTES C C 48 16 0 52 0")}
                           << QStringList{QStringLiteral("DTOS(CTOD('12/31/2026'))+NOME")} << "00000"
                           << "DATA >= CTOD('01/01/2020') .AND. DATA < {12/31/2030}";
}

void TstDBaseCreate::indexes()
{
    QFETCH(TIndexDefs, indexes);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, expressions);
    QFETCH(QString, indexedFields);
    QFETCH(QString, filter);

    const QString dir = freshDir();
    const QString dbf = dir + QStringLiteral("/CLIENTES.DBF");
    const TFieldDefs fields{Field(QStringLiteral("CODIGO"), ftInteger), Field(QStringLiteral("NOME"), ftString, 40),
                            Field(QStringLiteral("DATA"), ftDate), Field(QStringLiteral("VALOR"), ftBCD, 2),
                            Field(QStringLiteral("OBS"), ftMemo)};
    CreateDBaseTable(dbf, 3, fields, indexes);
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("CLIENTES.DBF"), QStringLiteral("CLIENTES.DBT"),
                                        QStringLiteral("CLIENTES.MDX")}));

    const QJsonObject t = DbfRead(dbf);
    QCOMPARE(t.value(QLatin1String("mdx")).toInt(), 1);
    QString flags;
    for (const QJsonValue &f : t.value(QLatin1String("fields")).toArray())
        flags += QString::number(f.toObject().value(QLatin1String("indexed")).toInt());
    QCOMPARE(flags, indexedFields);

    const QString mdx = dir + QStringLiteral("/CLIENTES.MDX");
    const QStringList perl = PerlRead(dbf, mdx);
    QStringList perlTags;
    for (const QString &l : perl)
        if (l.startsWith(QLatin1String("TAG ")))
            perlTags.append(l);
    QCOMPARE(perlTags, tags);

    // The stored key expressions, in tag table order.
    const QByteArray bytes = ReadAll(mdx);
    QCOMPARE(bytes.size() % 512, 0);
    QCOMPARE(int(uchar(bytes.at(28))), int(expressions.size()));
    for (int i = 0; i < expressions.size(); ++i) {
        const int headerPage = qFromLittleEndian<quint32>(bytes.constData() + 544 + 32 * i);
        const QByteArray expr(bytes.constData() + headerPage * 512 + 24);
        QCOMPARE(QString::fromLatin1(expr), expressions.at(i));
        if (i == 0) {
            QCOMPARE(int(bytes.at(headerPage * 512 + 245)), filter.isEmpty() ? 0 : 1);
            QCOMPARE(QString::fromLatin1(QByteArray(bytes.constData() + headerPage * 512 + 762)), filter);
        }
    }
}

// The tag table links tags in a binary tree by name; XBase::Index walks the
// table itself, so the links are checked here against their definition.
void TstDBaseCreate::tagTree()
{
    const QString dir = freshDir();
    const QString dbf = dir + QStringLiteral("/T.DBF");
    const QStringList names{QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("A"),
                            QStringLiteral("E"), QStringLiteral("Z")};
    TIndexDefs idx;
    for (const QString &n : names)
        idx.append(Index(n, QStringLiteral("NOME")));
    CreateDBaseTable(dbf, 3, {Field(QStringLiteral("NOME"), ftString, 10)}, idx);
    const QByteArray b = ReadAll(dir + QStringLiteral("/T.MDX"));
    auto link = [&](int tag, int which) { return int(uchar(b.at(544 + 32 * tag + 16 + which))); };
    // M is the root: C left, T right; A under C left, E under C right; Z under T right.
    QCOMPARE(link(0, 0), 2);
    QCOMPARE(link(0, 1), 3);
    QCOMPARE(link(0, 2), 0);
    QCOMPARE(link(1, 0), 4);
    QCOMPARE(link(1, 1), 5);
    QCOMPARE(link(1, 2), 1);
    QCOMPARE(link(2, 1), 6);
    QCOMPARE(link(2, 2), 1);
    QCOMPARE(link(3, 2), 2);
    QCOMPARE(link(4, 2), 2);
    QCOMPARE(link(5, 2), 3);
    QCOMPARE(PerlRead(dbf, dir + QStringLiteral("/T.MDX")).filter(QStringLiteral("TAG ")).size(), 6);
}

void TstDBaseCreate::errors_data()
{
    QTest::addColumn<TFieldDefs>("fields");
    QTest::addColumn<TIndexDefs>("indexes");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message"); // part of the error text

    const TFieldDefs good{Field(QStringLiteral("CODIGO"), ftInteger), Field(QStringLiteral("NOME"), ftString, 30),
                          Field(QStringLiteral("OBS"), ftMemo), Field(QStringLiteral("ATIVO"), ftBoolean)};
    QTest::newRow("time field") << TFieldDefs{Field(QStringLiteral("HORA"), ftTime)} << TIndexDefs{} << 3
                                << "Field 'HORA': type ftTime cannot be stored in a dBASE level 3 table";
    QTest::newRow("autoinc field") << TFieldDefs{Field(QStringLiteral("ID"), ftAutoInc)} << TIndexDefs{} << 3
                                   << "Field 'ID': type ftAutoInc cannot be stored";
    QTest::newRow("bytes field") << TFieldDefs{Field(QStringLiteral("B"), ftBytes, 4)} << TIndexDefs{} << 3
                                 << "type ftBytes cannot be stored";
    QTest::newRow("primary index") << good << TIndexDefs{Index(QStringLiteral("PK"), QStringLiteral("CODIGO"), ixPrimary)}
                                   << 3 << "Index 'PK': dBASE tables have no primary index";
    QTest::newRow("case-insensitive index")
        << good << TIndexDefs{Index(QStringLiteral("NOME"), QStringLiteral("NOME"), ixCaseInsensitive)} << 3
        << "Index 'NOME': dBASE tables have no case-insensitive indexes";
    QTest::newRow("name too long") << TFieldDefs{Field(QStringLiteral("NOMECOMPLETO"), ftString, 10)} << TIndexDefs{} << 3
                                   << "Field name 'NOMECOMPLETO' is too long";
    QTest::newRow("name with blank") << TFieldDefs{Field(QStringLiteral("NOME X"), ftString, 10)} << TIndexDefs{} << 3
                                     << "Invalid field name 'NOME X'";
    QTest::newRow("name starts with digit") << TFieldDefs{Field(QStringLiteral("1A"), ftString, 10)} << TIndexDefs{} << 3
                                            << "Invalid field name '1A'";
    QTest::newRow("accented name") << TFieldDefs{Field(QStringLiteral("DESCRIÇÃO"), ftString, 10)} << TIndexDefs{} << 3
                                   << "Invalid field name 'DESCRIÇÃO'";
    QTest::newRow("duplicate field") << TFieldDefs{Field(QStringLiteral("A"), ftString, 1), Field(QStringLiteral("a"), ftDate)}
                                     << TIndexDefs{} << 3 << "Duplicate field name 'A'";
    QTest::newRow("string size 0") << TFieldDefs{Field(QStringLiteral("A"), ftString, 0)} << TIndexDefs{} << 3
                                   << "size 0 is out of range 1..254";
    QTest::newRow("string size 255") << TFieldDefs{Field(QStringLiteral("A"), ftString, 255)} << TIndexDefs{} << 3
                                     << "size 255 is out of range 1..254";
    QTest::newRow("bcd 16 decimals") << TFieldDefs{Field(QStringLiteral("V"), ftBCD, 16)} << TIndexDefs{} << 3
                                     << "size 16 is out of range 0..15";
    QTest::newRow("no fields") << TFieldDefs{} << TIndexDefs{} << 3 << "has no fields";
    QTest::newRow("level 4") << good << TIndexDefs{} << 4 << "dBASE table level 4 is not supported";
    QTest::newRow("unknown index field") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("NOME;CIDADE"))}
                                         << 3 << "Index 'X': unknown field 'CIDADE'";
    QTest::newRow("memo in index") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("OBS"))} << 3
                                   << "a memo field (OBS) cannot be indexed";
    QTest::newRow("logical in index") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("ATIVO"))} << 3
                                      << "a logical field (ATIVO) cannot be indexed";
    QTest::newRow("tag name too long") << good << TIndexDefs{Index(QStringLiteral("PORNOMECOMP"), QStringLiteral("NOME"))}
                                       << 3 << "MDX tag names have at most 10 characters";
    QTest::newRow("tag without name") << good << TIndexDefs{Index(QString(), QStringLiteral("NOME"))} << 3
                                      << "Index name is empty";
    QTest::newRow("duplicate tag") << good << TIndexDefs{Index(QStringLiteral("N"), QStringLiteral("NOME")),
                                                         Index(QStringLiteral("n"), QStringLiteral("CODIGO"))}
                                   << 3 << "Duplicate index name 'N'";
    QTest::newRow("key too long")
        << TFieldDefs{Field(QStringLiteral("A"), ftString, 60), Field(QStringLiteral("B"), ftString, 41)}
        << TIndexDefs{Index(QStringLiteral("AB"), QStringLiteral("A;B"))} << 3 << "key length 101 is out of range 1..100";
    QTest::newRow("bad expression") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("UPPER(NOME"), ixExpression)}
                                    << 3 << "Invalid index expression 'UPPER(NOME': ')' expected";
    QTest::newRow("unknown function") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("FOO(NOME)"), ixExpression)}
                                      << 3 << "unknown function FOO()";
    // FoxPro has these; dBASE, which reads the .MDX, does not.
    QTest::newRow("PADL") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("PADL(NOME,50)"), ixExpression)}
                          << 3 << "PADL() is not part of dBASE expressions";
    QTest::newRow("STRZERO") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("STRZERO(CODIGO,6)"), ixExpression)}
                             << 3 << "STRZERO() is not part of dBASE expressions";
    QTest::newRow("%") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("STR(CODIGO % 7)"), ixExpression)}
                       << 3 << "'%' is not part of dBASE expressions";
    QTest::newRow("mixed types") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("NOME+CODIGO"), ixExpression)}
                                 << 3 << "cannot add character and numeric";
    QTest::newRow("logical key") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("CODIGO > 3"), ixExpression)}
                                 << 3 << "a logical expression cannot be a key";
    QTest::newRow("key nested 10000 deep")
        << good << TIndexDefs{Index(QStringLiteral("X"), QString(10000, QLatin1Char('(')) + QStringLiteral("NOME") + QString(10000, QLatin1Char(')')), ixExpression)}
        << 3 << "key expression longer than 220 characters";
    QTest::newRow("key nested 210 deep")
        << good << TIndexDefs{Index(QStringLiteral("X"), QString(210, QLatin1Char('(')) + QStringLiteral("NOME"), ixExpression)}
        << 3 << "expression nested too deeply";
    TIndexDefs deepFor{Index(QStringLiteral("X"), QStringLiteral("NOME"))};
    deepFor.first().Filter = QString(210, QLatin1Char('!')) + QStringLiteral(".T.");
    QTest::newRow("FOR negated 210 times") << good << deepFor << 3 << "expression nested too deeply";
    TIndexDefs badFor{Index(QStringLiteral("X"), QStringLiteral("NOME"))};
    badFor.first().Filter = QStringLiteral("NOME");
    QTest::newRow("filter not logical") << good << badFor << 3 << "Index 'X': the FOR condition is not a logical expression";
    QTest::newRow("non-maintained") << good << TIndexDefs{Index(QStringLiteral("X"), QStringLiteral("NOME"), ixNonMaintained)}
                                    << 3 << "non-maintained (.NDX) indexes are not written";
}

// A refused table leaves the folder as it was: no new files, and an existing
// table of that name untouched.
void TstDBaseCreate::errors()
{
    QFETCH(TFieldDefs, fields);
    QFETCH(TIndexDefs, indexes);
    QFETCH(int, level);
    QFETCH(QString, message);

    const QString dir = freshDir();
    const QString dbf = dir + QStringLiteral("/CLI.DBF");
    QString msg = ErrorOf([&] { CreateDBaseTable(dbf, level, fields, indexes); });
    QVERIFY2(msg.contains(message), qPrintable(msg));
    QVERIFY(Entries(dir).isEmpty());

    CreateDBaseTable(dbf, 3, {Field(QStringLiteral("OLD"), ftString, 5), Field(QStringLiteral("M"), ftMemo)},
                     {Index(QStringLiteral("OLD"), QStringLiteral("OLD"))});
    const auto before = Snapshot(dir);
    msg = ErrorOf([&] { CreateDBaseTable(dbf, level, fields, indexes); });
    QVERIFY2(msg.contains(message), qPrintable(msg));
    QCOMPARE(Snapshot(dir), before);
}

void TstDBaseCreate::replacesExistingTable()
{
    const QString dir = freshDir();
    // An older table of the same name in another letter case, with memo and index.
    CreateDBaseTable(dir + QStringLiteral("/estoque.dbf"), 3,
                     {Field(QStringLiteral("COD"), ftString, 5), Field(QStringLiteral("OBS"), ftMemo)},
                     {Index(QStringLiteral("COD"), QStringLiteral("COD"))});
    QVERIFY(PerlAppend(dir + QStringLiteral("/estoque.dbf"), {QStringLiteral("COD=A1"), QStringLiteral("OBS=nota")}));
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("estoque.dbf"), QStringLiteral("estoque.dbt"),
                                        QStringLiteral("estoque.mdx")}));

    CreateDBaseTable(dir + QStringLiteral("/ESTOQUE.DBF"), 3,
                     {Field(QStringLiteral("PRODUTO"), ftString, 20), Field(QStringLiteral("QTD"), ftInteger)}, {});
    QCOMPARE(Entries(dir), QStringList{QStringLiteral("ESTOQUE.DBF")});
    const QJsonObject t = DbfRead(dir + QStringLiteral("/ESTOQUE.DBF"));
    QCOMPARE(t.value(QLatin1String("numrecords")).toInt(), 0);
    QCOMPARE(t.value(QLatin1String("mdx")).toInt(), 0);
    QCOMPARE(t.value(QLatin1String("fields")).toArray().size(), 2);
    QCOMPARE(t.value(QLatin1String("fields")).toArray().at(0).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("PRODUTO"));

    // Other tables in the folder stay.
    CreateDBaseTable(dir + QStringLiteral("/ESTOQUE2.DBF"), 3, {Field(QStringLiteral("A"), ftDate)}, {});
    CreateDBaseTable(dir + QStringLiteral("/ESTOQUE.DBF"), 3, {Field(QStringLiteral("A"), ftDate)}, {});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("ESTOQUE.DBF"), QStringLiteral("ESTOQUE2.DBF")}));
}

// A write that fails half way leaves the old table as it was and no
// temporary files behind.
void TstDBaseCreate::failedWriteKeepsOldTable()
{
    const QString dir = freshDir();
    const QString dbf = dir + QStringLiteral("/VENDAS.DBF");
    CreateDBaseTable(dbf, 3, {Field(QStringLiteral("A"), ftString, 3)}, {Index(QStringLiteral("A"), QStringLiteral("A"))});
    const auto before = Snapshot(dir);
    if (::geteuid() == 0) {
        // root writes into read-only folders: put a folder where the table
        // file goes instead, which no file can replace.
        QFile::remove(dbf);
        QVERIFY(QDir().mkdir(dbf));
        const auto withFolder = Snapshot(dir);
        const QString msg = ErrorOf([&] {
            CreateDBaseTable(dbf, 3, {Field(QStringLiteral("B"), ftString, 3), Field(QStringLiteral("M"), ftMemo)}, {});
        });
        QVERIFY2(msg.contains(QLatin1String("Cannot replace")), qPrintable(msg));
        QCOMPARE(Snapshot(dir), withFolder);
        return;
    }
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0555) == 0);
    const QString msg = ErrorOf([&] { CreateDBaseTable(dbf, 3, {Field(QStringLiteral("B"), ftString, 3)}, {}); });
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    QVERIFY2(msg.contains(QLatin1String("Cannot create file")), qPrintable(msg));
    QCOMPARE(Snapshot(dir), before);
}

void TstDBaseCreate::fileNames()
{
    const QString dir = freshDir();
    // No extension: .DBF is added. A lower-case extension gives lower-case companions.
    CreateDBaseTable(dir + QStringLiteral("/SEMEXT"), 3, {Field(QStringLiteral("A"), ftMemo)}, {});
    CreateDBaseTable(dir + QStringLiteral("/minusc.dbf"), 3, {Field(QStringLiteral("A"), ftMemo)},
                     {Index(QStringLiteral("x"), QStringLiteral("UPPER(STR(RECNO()))"), ixExpression)});
    QCOMPARE(Entries(dir), (QStringList{QStringLiteral("SEMEXT.DBF"), QStringLiteral("SEMEXT.DBT"),
                                        QStringLiteral("minusc.dbf"), QStringLiteral("minusc.dbt"),
                                        QStringLiteral("minusc.mdx")}));
    QVERIFY(ErrorOf([&] { CreateDBaseTable(dir + QStringLiteral("/nao/existe/T.DBF"), 3, {Field(QStringLiteral("A"), ftDate)}, {}); })
                .contains(QLatin1String("does not exist")));
    // The MDX names its table.
    QCOMPARE(ReadAll(dir + QStringLiteral("/minusc.mdx")).mid(4, 7), QByteArray("minusc\0", 7));
}

QTEST_GUILESS_MAIN(TstDBaseCreate)
#include "tst_dbasecreate.moc"
