// libFuzzer target: qvutil's line parsers and what its validate and punctuate
// commands do with each line: the streamed reader (pieces of at most one
// block, never holding a line end), the shape of each kind of number over the
// line's bytes and the checks of the digits it gives; and each whole line the
// reader gives with the routines' own validators. A check may refuse a line,
// never crash.
#include "../tools/qvutil/Command.h"
#include "../tools/qvutil/NumberShape.h"
#include "DocumentCheck.h"
#include "Exceptions.h"
#include "MessageBox.h"
#include "qFuncoes.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The whole lines, joined from the reader's pieces.
QStringList streamed(const uint8_t *data, size_t size)
{
    QStringList lines;
    const int fd = memfd_create("qvutil-fuzz", 0);
    if (fd < 0)
        return lines;
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return lines;
    }
    ::lseek(fd, 0, SEEK_SET);
    qvutil::LineReader reader(fd);
    std::string_view piece;
    bool more = false;
    size_t total = 0;
    QByteArray line;
    while (reader.next(piece, more)) {
        line.append(piece.data(), qsizetype(piece.size()));
        if (!more) {
            lines << QString::fromUtf8(line);
            line.clear();
        }
        total += piece.size();
        if (piece.find('\n') != std::string_view::npos || total > size)
            std::abort();
        for (const qvutil::NumberMask *mask : {&qvutil::kCpfMask, &qvutil::kCnpjMask, &qvutil::kPisMask, &qvutil::kCeiMask}) {
            for (bool letters : {false, true}) {
                char digits[14];
                const int n = qvutil::NumberDigits(piece, *mask, digits, letters);
                if (n >= 0 && n != mask->digits())
                    std::abort();
                if (n < 0)
                    continue;
                const std::string_view d(digits, size_t(n));
                (void)rtl::CheckCPF(d);
                (void)rtl::CheckCNPJ(d);
                (void)rtl::CheckCNPJAlnum(d);
                (void)rtl::CheckPIS(d);
                (void)rtl::CheckCEI(d);
            }
        }
        char bare[14];
        (void)rtl::ParseDocText(piece, bare, true);
        (void)qvutil::BlankLine(piece);
    }
    ::close(fd);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        vcl::SetMessageBoxHook([](const QString &, const QString &, unsigned) { return int(vcl::IDOK); });
        return true;
    }();
    (void)quiet;
    const QStringList lines = streamed(data, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (lines.size() > bytes.count('\n') + 1)
        std::abort();
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\n')))
            std::abort();
        const QString number = line.trimmed();
        if (number.isEmpty())
            continue;
        const QString bare = qFuncoes::RetiraPonto(number);
        try {
            QString s = qFuncoes::FormataCPFCNPJ(bare);
            qFuncoes::vercpf(s);
            s = number;
            qFuncoes::vercpf(s);
            s = qFuncoes::FormataCPFCNPJ(bare);
            qFuncoes::VERCGC(s);
            s = number;
            qFuncoes::VERCGC(s);
        } catch (const rtl::Exception &) {
        }
        try {
            qFuncoes::VPIS(bare);
        } catch (const rtl::Exception &) {
        }
        try {
            qFuncoes::ValidaCEI(bare);
        } catch (const rtl::Exception &) {
        }
    }
    return 0;
}
