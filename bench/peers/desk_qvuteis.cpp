// The desktop workload on the xBase engine through the dataset layer
// (TTable): the same rows, work and figures as desk_sqlite.
//   desk_qvuteis gen FILE N | append FILE N | edit FILE N | seek FILE N |
//                firstseek FILE | scan FILE | walk FILE... | walktext FILE... |
//                writer FILE N
#include "desk_common.h"

#include "CodePages.h"
#include "DateTime.h"
#include "Table.h"
#include "TableCreators.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace db;
using namespace db::xbase;

namespace {

// Deletes any existing DBF and its same-named .CDX and .FPT siblings (for /tmp/a.DBF, that is
// /tmp/a.CDX and /tmp/a.FPT), so the new table starts empty.
void create(const QString &file)
{
    TFieldDef codigo{QStringLiteral("CODIGO"), ftString, 8};
    TFieldDef nome{QStringLiteral("NOME"), ftString, 40};
    TFieldDef valor{QStringLiteral("VALOR"), ftBCD, 12, false, 2};
    TFieldDef data{QStringLiteral("DATA"), ftDate};
    TIndexDef byCode;
    byCode.Name = QStringLiteral("CODIGO");
    byCode.Fields = QStringLiteral("CODIGO");
    TIndexDef byName;
    byName.Name = QStringLiteral("NOME");
    byName.Fields = QStringLiteral("NOME");
    byName.Options = ixCaseInsensitive;
    for (const char *ext : {".CDX", ".FPT"})
        QFile::remove(QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1String(ext));
    QFile::remove(file);
    CreateFoxProTable(file, {codigo, nome, valor, data}, {byCode, byName});
}

// The folder becomes the database name and the file name the table name; an empty index leaves no
// index name set.
std::unique_ptr<TTable> openTable(const QString &file, const QString &index)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QFileInfo(file).path());
    t->SetTableName(QFileInfo(file).fileName());
    if (!index.isEmpty())
        t->SetIndexName(index);
    t->Open();
    return t;
}

void setRow(TTable &t, const desk::Row &r)
{
    t.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QString::fromLatin1(r.codigo));
    t.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromStdString(r.nome));
    t.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(r.valor);
    t.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(rtl::EncodeDate(2000, 1, 1) + r.julian);
}

// Returns the longest single Append, setRow and Post, and puts the whole loop's wall time in
// total. The per-row timer starts after MakeRow, so row generation is left out of `longest`.
double appendRows(const QString &file, int n, int seed, double &total)
{
    auto t = openTable(file, QString());
    std::mt19937 rng(seed);
    double longest = 0;
    const double t0 = desk::Now();
    for (int i = 0; i < n; ++i) {
        const desk::Row r = desk::MakeRow(rng, i, n);
        const double a = desk::Now();
        t->Append();
        setRow(*t, r);
        t->Post();
        const double took = desk::Now() - a;
        // Posts over 5 ms are printed only when QV_DESK_TRACE is set.
        if (took > 0.005 && qEnvironmentVariableIsSet("QV_DESK_TRACE"))
            std::fprintf(stderr, "post %d: %.2f ms\n", i, took * 1e3);
        longest = std::max(longest, took);
    }
    total = desk::Now() - t0;
    return longest;
}

// The header's record count (TTable::RecordCount counts by walking).
int headerCount(const QString &file)
{
    // Reads the 32-bit little-endian count at byte 4 of the header, returning 0 if the file can't
    // be read; bytes A0 86 01 00 give 100000.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(4))
        return 0;
    const QByteArray b = f.read(4);
    // The top byte is widened to unsigned before the shift by 24.
    return b.size() == 4 ? int(uint8_t(b[0]) | uint8_t(b[1]) << 8 | uint8_t(b[2]) << 16 | uint32_t(uint8_t(b[3])) << 24) : 0;
}

// In text mode every field of each record is read as a string and its length is summed; otherwise
// only CODIGO's length and VALOR are used. The returned sum keeps the reads from being dropped.
double walk(TTable &t, bool text)
{
    double sum = 0;
    if (text) {
        std::vector<TField *> fields;
        for (int i = 0; i < t.FieldCount(); ++i)
            fields.push_back(t.Fields(i));
        for (t.First(); !t.Eof(); t.Next())
            for (TField *f : fields)
                sum += double(f->AsString().size());
    } else {
        TField *codigo = t.FieldByName(QStringLiteral("CODIGO")), *valor = t.FieldByName(QStringLiteral("VALOR"));
        for (t.First(); !t.Eof(); t.Next())
            sum += double(codigo->AsString().size()) + valor->AsFloat();
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rtl::SetOemCodePage(850);
    // Fewer than two arguments, or an unknown command, exits with status 2.
    if (argc < 3)
        return 2;
    const std::string cmd = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int n = argc > 3 ? std::atoi(argv[3]) : 0;
    if (cmd == "gen") {
        create(file);
        // Records written in one go, then the tags built from them.
        XbaseTable table(file, XbaseTable::Options{false, true});
        DbfFile &dbf = table.Dbf();
        FieldCodec codec(dbf);
        std::mt19937 rng(42);
        QByteArray block;
        std::vector<uint8_t> rec(size_t(dbf.RecordLength()));
        // All records are built in memory; the file gets the data after the header, then the 0x1A
        // end byte, then the record count at offset 4.
        for (int i = 0; i < n; ++i) {
            const desk::Row r = desk::MakeRow(rng, i, n);
            dbf.BlankRecord(rec.data());
            codec.SetString(0, rec.data(), QString::fromLatin1(r.codigo));
            codec.SetString(1, rec.data(), QString::fromStdString(r.nome));
            codec.SetNumber(2, rec.data(), r.valor);
            codec.SetDateTime(3, rec.data(), rtl::EncodeDate(2000, 1, 1) + r.julian);
            block.append(reinterpret_cast<const char *>(rec.data()), qsizetype(rec.size()));
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return 1;
        f.seek(dbf.HeaderLength());
        f.write(block);
        f.write("\x1A");
        f.seek(4);
        // Little-endian count: n = 100000 is written as A0 86 01 00.
        const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        f.write(count, 4);
        f.close();
        dbf.RefreshRecordCount();
        // RefreshRecordCount picks up the count written straight to the file, and Reindex then
        // builds both tags from the records.
        table.Reindex();
    } else if (cmd == "append" || cmd == "writer") {
        if (cmd == "append")
            create(file);
        double total = 0;
        // append uses a fixed seed. writer seeds from its pid, so concurrent writers produce
        // different names, but the same codes, since MakeRow derives CODIGO from i and n only.
        const double longest = appendRows(file, n, cmd == "append" ? 9 : int(getpid()), total);
        if (cmd == "append")
            desk::Report("append_us", total / n * 1e6, "us");
        else
            desk::Report("longest_post_ms", longest * 1e3, "ms");
    } else if (cmd == "edit") {
        const int rows = headerCount(file);
        auto t = openTable(file, QString());
        std::mt19937 rng(11);
        TField *nome = t->FieldByName(QStringLiteral("NOME"));
        const double t0 = desk::Now();
        for (int i = 0; i < n; ++i) {
            // The name is drawn before the record number, so seed 11 fixes the whole sequence of
            // edits.
            const std::string text = std::string(desk::kNames[rng() % 10]) + " EDITADO " + std::to_string(rng() % 1000000);
            // The bookmark is the decimal record number, from 1 to the header count.
            t->SetBookmark(QByteArray::number(1 + int(rng() % unsigned(rows))));
            t->Edit();
            nome->SetAsString(QString::fromStdString(text));
            t->Post();
        }
        desk::Report("edit_us", (desk::Now() - t0) / n * 1e6, "us");
    } else if (cmd == "seek" || cmd == "firstseek") {
        const int rows = headerCount(file);
        // t0 is taken before the open, so open_and_first_seek_ms includes opening the table; the
        // keys are built before t1, so seek times cover only FindKey and the two field reads.
        const double t0 = desk::Now();
        auto t = openTable(file, QStringLiteral("CODIGO"));
        std::mt19937 rng(7);
        const int seeks = cmd == "seek" ? n : 1;
        QList<QVariant> keys;
        for (int i = 0; i < seeks; ++i)
            keys.append(QStringLiteral("%1").arg(int(rng() % unsigned(rows)), 8, 10, QLatin1Char('0')));
        TField *codigo = t->FieldByName(QStringLiteral("CODIGO")), *valor = t->FieldByName(QStringLiteral("VALOR"));
        const double t1 = desk::Now();
        double sum = 0;
        for (const QVariant &k : keys) {
            if (!t->FindKey({k})) {
                std::fprintf(stderr, "key %s not found\n", qPrintable(k.toString()));
                return 1;
            }
            sum += valor->AsFloat() + double(codigo->AsString().size());
        }
        const double t2 = desk::Now();
        if (cmd == "seek") {
            desk::Report("seek_us", (t2 - t1) / seeks * 1e6, "us");
        } else {
            desk::Report("first_seek_ms", (t2 - t1) * 1e3, "ms");
            desk::Report("open_and_first_seek_ms", (t2 - t0) * 1e3, "ms");
        }
        // Comparing sum makes the exit status depend on the values read, so the reading work is
        // kept.
        return sum == 0.12345 ? 3 : 0;
    } else if (cmd == "scan") {
        auto t = openTable(file, QString());
        TField *valor = t->FieldByName(QStringLiteral("VALOR"));
        const double t0 = desk::Now();
        double sum = 0;
        for (t->First(); !t->Eof(); t->Next())
            sum += valor->AsFloat();
        desk::Report("scan_ms", (desk::Now() - t0) * 1e3, "ms");
        return sum == 0.12345 ? 3 : 0;
    } else if (cmd == "walk" || cmd == "walktext") {
        // Every FILE given is opened in NOME order and kept open until the end, so the reported
        // RSS covers all the tables at once.
        std::vector<std::unique_ptr<TTable>> open;
        const double t0 = desk::Now();
        double sum = 0;
        for (int i = 2; i < argc; ++i) {
            open.push_back(openTable(QString::fromLocal8Bit(argv[i]), QStringLiteral("NOME")));
            sum += walk(*open.back(), cmd == "walktext");
        }
        desk::Report("walk_s", desk::Now() - t0, "s");
        // VmRSS is the current resident size and VmHWM its peak, both in kB divided by 1024; a
        // failed read of /proc gives -1 kB.
        desk::Report("rss_mb", desk::StatusKb("VmRSS") / 1024.0, "MB");
        desk::Report("peak_rss_mb", desk::StatusKb("VmHWM") / 1024.0, "MB");
        return sum == 0.12345 ? 3 : 0;
    } else {
        return 2;
    }
    return 0;
}
