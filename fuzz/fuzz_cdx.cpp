// libFuzzer target: a compound index (.CDX) over a fixed table, walked,
// checked, sought and changed. A damaged index must end in EDatabaseError,
// never in a crash or an endless loop.
#include "DbTypes.h"
#include "xbase/CdxIndex.h"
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
        const QString d = QDir::tempPath() + QStringLiteral("/qv-fuzz-cdx-%1").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

// The fields the fixtures' and our own key expressions name.
QByteArray tableBytes()
{
    std::vector<DbfField> fields;
    auto add = [&](const char *name, char type, int len, int dec = 0) {
        DbfField f;
        f.Name = QString::fromLatin1(name);
        f.Type = type;
        f.Length = len;
        f.Decimals = dec;
        fields.push_back(f);
    };
    add("CODIGO_EMP", 'C', 3);
    add("NOME_EMP", 'C', 50);
    add("STATUS_EMP", 'C', 1);
    add("CODIGO", 'C', 6);
    add("NOME", 'C', 40);
    add("VALOR", 'N', 12, 2);
    add("DATA", 'D', 8);
    add("ATIVO", 'L', 1);
    QByteArray bytes = DbfFile::BuildHeader(0x03, 0x01, 0x02, fields, 0);
    int len = 1;
    for (const DbfField &f : fields)
        len += f.Length;
    const int records = 64;
    for (int r = 0; r < records; ++r) {
        QByteArray rec(len, ' ');
        const QByteArray code = QByteArray::number(r).rightJustified(6, '0');
        rec.replace(1, 3, code.right(3));
        rec.replace(4, 9, "EMPRESA " + QByteArray::number(r % 10));
        rec.replace(54, 1, r % 3 ? "A" : "I");
        rec.replace(55, 6, code);
        rec.replace(61, 9, "NOME " + QByteArray::number(r * 7 % 64).rightJustified(4, '0'));
        rec.replace(101, 12, QByteArray::number(r * 1.25 - 20, 'f', 2).rightJustified(12, ' '));
        rec.replace(113, 8, "2020" + QByteArray::number(1 + r % 12).rightJustified(2, '0') + "15");
        rec.replace(121, 1, r % 2 ? "T" : "F");
        bytes += rec;
    }
    bytes[4] = char(records);
    bytes += '\x1A';
    return bytes;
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
    static const QByteArray table = tableBytes();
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
