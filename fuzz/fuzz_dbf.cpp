// libFuzzer target: a DBF table (with an FPT memo file) read in full.
// Input: the DBF bytes, optionally followed by "@@FPT@@" and the memo file.
// A damaged file must end in EDatabaseError, never in a crash.
#include "DbTypes.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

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
        const QString d = QDir::tempPath() + QStringLiteral("/qv-fuzz-dbf-%1").arg(::getpid());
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
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf("@@FPT@@");
    const QString dbf = workDir() + QStringLiteral("/T.DBF");
    const QString fpt = workDir() + QStringLiteral("/T.FPT");
    QFile::remove(fpt);
    put(dbf, cut < 0 ? input : input.left(cut));
    if (cut >= 0)
        put(fpt, input.mid(cut + 7));
    try {
        XbaseTable table(dbf, XbaseTable::Options{true, false});
        DbfFile &file = table.Dbf();
        FieldCodec codec(file);
        std::vector<uint8_t> rec(size_t(file.RecordLength()));
        const uint32_t count = std::min<uint32_t>(file.RecordCount(), 2000);
        for (uint32_t r = 1; r <= count; ++r) {
            file.ReadRecord(r, rec.data(), DbfFile::Read::Scan);
            for (size_t i = 0; i < file.Fields().size(); ++i) {
                const DbfField &f = file.Fields()[i];
                const int k = int(i);
                codec.IsNull(k, rec.data());
                if (f.IsMemo()) {
                    table.ReadMemo(k, rec.data());
                    continue;
                }
                switch (f.Type) {
                case 'C': codec.GetString(k, rec.data()); break;
                case 'N': case 'F': case 'I': case 'Y': case 'B':
                    codec.GetNumber(k, rec.data());
                    codec.GetCurrencyRaw(k, rec.data());
                    break;
                case 'D': case 'T': codec.GetDateTime(k, rec.data()); break;
                case 'L': codec.GetLogical(k, rec.data()); break;
                default: break;
                }
            }
        }
    } catch (const rtl::Exception &) {
    }
    return 0;
}
