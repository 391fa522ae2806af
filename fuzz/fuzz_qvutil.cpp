// libFuzzer target: qvutil's line parser and what its validate and punctuate
// commands do with each line (CPF, CNPJ, PIS and CEI checks, punctuation).
// No line may hold a line end; a check may refuse a line, never crash.
#include "../tools/qvutil/Command.h"
#include "Exceptions.h"
#include "MessageBox.h"
#include "qFuncoes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        vcl::SetMessageBoxHook([](const QString &, const QString &, unsigned) { return int(vcl::IDOK); });
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = qvutil::SplitLines(bytes);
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
