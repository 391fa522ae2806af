// libFuzzer target: memo files (.FPT and .DBT). Input: one byte choosing the
// format (bit 0: DBT), then the memo file. Blocks spread over it are read; then a memo is
// written to a copy and must read back unchanged. A damaged file must end in
// EDatabaseError, never in a crash or a memo read back wrongly.
#include "FuzzTable.h"
#include "DbTypes.h"
#include "xbase/MemoFile.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace db;
using namespace db::xbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const MemoFile::Format format = data[0] & 1 ? MemoFile::Dbt : MemoFile::Fpt;
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = fuzzutil::workDir("memo") + (format == MemoFile::Dbt ? QStringLiteral("/T.DBT") : QStringLiteral("/T.FPT"));
    QFile::remove(path);
    fuzzutil::put(path, file);
    try {
        const MemoFile memo(path, format, true);
        // 64 block numbers spread over the file and the one past its end:
        // a file of many small blocks costs no more than a short one.
        const uint32_t blocks = uint32_t(file.size() / std::max(memo.BlockSize(), 1) + 1);
        const uint32_t step = std::max<uint32_t>(1, blocks / 64);
        auto read = [&](uint32_t b) {
            try {
                int type = 0;
                memo.Read(b, &type);
            } catch (const EDatabaseError &) {
            }
        };
        for (uint32_t b = 0; b < blocks; b += step)
            read(b);
        read(blocks);
    } catch (const EDatabaseError &) {
    }
    try {
        MemoFile memo(path, format, false);
        const QByteArray text = QByteArray("memo escrito ") + file.left(300).replace('\x1A', ' ');
        const uint32_t block = memo.Write(text);
        int type = -1;
        const QByteArray back = memo.Read(block, &type);
        if (back != text || type != MemoFile::Text)
            std::abort(); // a memo just written must read back as it was
    } catch (const EDatabaseError &) {
    }
    return 0;
}
