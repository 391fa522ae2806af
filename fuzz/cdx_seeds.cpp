// Writes seed indexes for the cdx target: the tags of the TIPOS and FIRMAS
// fixtures' indexes, built by the engine over the target's fixed table of 64
// records, so that a seed is a few pages and not the 3,000 keys of TIPOS.
//   cdx_seeds OUTPUT_FOLDER
#include "CdxTable.h"
#include "Exceptions.h"
#include "xbase/CdxIndex.h"
#include "xbase/XbaseTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace db::xbase;

namespace {

struct TagDef {
    QString name, key, filter;
    bool descending, unique;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool copyTo(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The tags of a fixture's index, read from a copy.
std::vector<TagDef> fixtureTags(const QString &dir, const QString &table, const QString &index)
{
    const QString src = QStringLiteral(QV_FIXTURES_DIR "/xbase/");
    copyTo(src + table, dir + QStringLiteral("/F.DBF"));
    copyTo(src + index, dir + QStringLiteral("/F.CDX"));
    std::vector<TagDef> tags;
    XbaseTable t(dir + QStringLiteral("/F.DBF"), XbaseTable::Options{true, false});
    for (int i = 0; t.Index() && i < t.Index()->TagCount(); ++i) {
        const CdxTag *tag = t.Index()->Tag(i);
        tags.push_back({tag->Name(), tag->KeyExpression(), tag->ForExpression(), tag->Descending(), tag->Unique()});
    }
    return tags;
}

bool writeSeed(const QString &dir, const std::vector<TagDef> &tags, const QString &out)
{
    const QString dbf = dir + QStringLiteral("/T.DBF");
    QFile::remove(dir + QStringLiteral("/T.CDX"));
    QFile f(dbf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fuzzutil::cdxTableBytes()) < 0)
        return false;
    f.close();
    {
        XbaseTable t(dbf, XbaseTable::Options{false, true});
        for (const TagDef &d : tags)
            t.AddTag(d.name, d.key, d.filter, d.descending, d.unique);
    }
    if (!copyTo(dir + QStringLiteral("/T.CDX"), out))
        return false;
    std::printf("%s: %d tags, %lld bytes\n", qPrintable(out), int(tags.size()), qlonglong(readAll(out).size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cdx_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir tmp;
    try {
        const std::vector<TagDef> tipos = fixtureTags(tmp.path(), QStringLiteral("tipos/TIPOS.DBF"), QStringLiteral("tipos/TIPOS.cdx"));
        const std::vector<TagDef> firmas = fixtureTags(tmp.path(), QStringLiteral("firmas/FIRMAS.DAT"), QStringLiteral("firmas/FIRMAS.cdx"));
        if (tipos.empty() || firmas.empty()) {
            std::fprintf(stderr, "cdx_seeds: a fixture's index has no tags\n");
            return 1;
        }
        // Long keys with little in common: four keys to a leaf, and a tree of
        // three levels for the 32 records of each half of the table.
        const QString longKey = QStringLiteral("NOME + STR(VALOR, 12, 2) + NOME_EMP + CODIGO");
        const std::vector<TagDef> deep = {{QStringLiteral("LONGO"), longKey, QStringLiteral("ATIVO"), false, false}};
        const std::vector<TagDef> deepDesc = {{QStringLiteral("LONGODESC"), longKey, QStringLiteral(".NOT. ATIVO"), true, false}};
        bool ok = writeSeed(tmp.path(), tipos, out + QStringLiteral("/fixed-tipos.cdx"))
                  && writeSeed(tmp.path(), firmas, out + QStringLiteral("/fixed-firmas.cdx"))
                  && writeSeed(tmp.path(), deep, out + QStringLiteral("/fixed-deep.cdx"))
                  && writeSeed(tmp.path(), deepDesc, out + QStringLiteral("/fixed-deep-desc.cdx"));
        return ok ? 0 : 1;
    } catch (const rtl::Exception &e) {
        std::fprintf(stderr, "cdx_seeds: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
