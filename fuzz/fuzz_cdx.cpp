// libFuzzer target: a compound index (.CDX) over a fixed table, walked,
// checked, sought and changed. A damaged index must end in EDatabaseError,
// never in a crash or an endless loop.
#include "DbTypes.h"
#include "xbase/CdxIndex.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"
#include "CdxTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

using namespace db;
using namespace db::xbase;

namespace {
QString workDir()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/qv-fuzz-cdx-%1").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray table = fuzzutil::cdxTableBytes();
    const QString dbf = workDir() + QStringLiteral("/T.DBF");
    put(dbf, table);
    put(workDir() + QStringLiteral("/T.CDX"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        XbaseTable t(dbf, XbaseTable::Options{false, false});
        CdxIndex *index = t.Index();
        if (!index)
            return 0;
        for (int i = 0; i < index->TagCount(); ++i) {
            CdxTag *tag = index->Tag(i);
            try {
                tag->Check();
                CdxCursor c(*tag);
                int steps = 0;
                for (bool ok = c.First(); ok && steps < 5000; ok = c.Next())
                    ++steps;
                steps = 0;
                for (bool ok = c.Last(); ok && steps < 5000; ok = c.Prior())
                    ++steps;
                c.Seek(QByteArray("E"));
                c.Seek(QByteArray(tag->KeyLength(), '\0'));
                if (tag->Maintainable()) {
                    // Changes on a damaged tree: errors, not crashes.
                    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
                    t.Dbf().ReadRecord(1, rec.data());
                    QByteArray key;
                    if (tag->KeyOfRecord(rec.data(), 1, key)) {
                        tag->Remove(key, 1);
                        tag->Insert(key, 1);
                        tag->Insert(key, 65);
                    }
                }
            } catch (const rtl::Exception &) {
            }
        }
    } catch (const rtl::Exception &) {
    }
    return 0;
}
