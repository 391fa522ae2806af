// libFuzzer target: what qvutil's validate and punctuate commands run on a
// file: the streamed line reader (pieces of at most one block, never holding
// a line end), the shape of each kind of number over the line's bytes, the
// checks of the digits it gives and the state registration check; and the
// routines' own validators on each line. A check may refuse a line, never
// crash.
#include "../tools/qvutil/Command.h"
#include "../tools/qvutil/NumberShape.h"
#include "DocumentCheck.h"
#include "Exceptions.h"
#include "MessageBox.h"
#include "qFuncoes.h"
#include "qFuncoesIE.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input as a file, as qvutil reads one: a memory file made once and
// refilled, so that an execution makes no file.
int inputFile(const uint8_t *data, size_t size)
{
    static const int fd = memfd_create("qvutil-fuzz", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        return -1;
    if (size && ::pwrite(fd, data, size, 0) != ssize_t(size))
        return -1;
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// What `validate cpf|cnpj [--alnum]|pis|cei|ie UF` and `punctuate` do with
// each piece of a line, and the routines' validators on the same text.
void checkPiece(std::string_view piece, bool more)
{
    if (piece.find('\n') != std::string_view::npos)
        std::abort();
    if (more || qvutil::BlankLine(piece))
        return;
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
    const QString line = QString::fromUtf8(piece.data(), qsizetype(piece.size()));
    for (const char *uf : {"SP", "MG", "BA", "RJ"})
        (void)qFuncoes::ValidaIE(line, QLatin1String(uf));
    const QString number = line.trimmed();
    const QString digitsOnly = qFuncoes::RetiraPonto(number);
    try {
        QString s = qFuncoes::FormataCPFCNPJ(digitsOnly);
        qFuncoes::vercpf(s);
        s = number;
        qFuncoes::VERCGC(s);
        qFuncoes::VPIS(digitsOnly);
        qFuncoes::ValidaCEI(digitsOnly);
    } catch (const rtl::Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        vcl::SetMessageBoxHook([](const QString &, const QString &, unsigned) { return int(vcl::IDOK); });
        return true;
    }();
    (void)quiet;
    const int fd = inputFile(data, size);
    if (fd < 0)
        return 0;
    // qvutil reads 1 MiB at a time; a small block here makes long lines come
    // in pieces as often as the inputs allow.
    qvutil::LineReader reader(fd, 256);
    std::string_view piece;
    bool more = false;
    size_t total = 0;
    while (reader.next(piece, more)) {
        total += piece.size();
        if (total > size)
            std::abort();
        checkPiece(piece, more);
    }
    return 0;
}
