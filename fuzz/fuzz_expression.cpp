// libFuzzer target: xBase expressions (filters, WHERE conditions, tag keys)
// compiled and evaluated over a small table, and the table creator's check of
// index expressions. Input: one flag byte (bit 0 exact comparison, bit 1 memo
// fields allowed), then the expression text (UTF-8). A bad expression or a
// runtime fault must end in EDatabaseError, never in a crash.
#include "FuzzTable.h"
#include "DbTypes.h"
#include "create/XBaseExpression_p.h"
#include "xbase/DbfFile.h"
#include "xbase/Expression.h"
#include "xbase/XbaseTable.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace db;
using namespace db::xbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static XbaseTable *table = [] {
        const QString d = fuzzutil::workDir("expression");
        fuzzutil::writeSmallTipos(d, 6);
        return new XbaseTable(d + QStringLiteral("/TIPOS.DBF"), XbaseTable::Options{true, false});
    }();
    static const std::vector<std::vector<uint8_t>> records = [] {
        std::vector<std::vector<uint8_t>> out;
        for (uint32_t r = 1; r <= table->Dbf().RecordCount(); ++r) {
            std::vector<uint8_t> rec(size_t(table->Dbf().RecordLength()));
            table->Dbf().ReadRecord(r, rec.data(), DbfFile::Read::Scan);
            out.push_back(std::move(rec));
        }
        return out;
    }();
    if (size < 1)
        return 0;
    const bool exact = data[0] & 1;
    const bool memo = data[0] & 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    try {
        Expression e = Expression::Compile(text, table->Dbf(), exact, memo);
        e.SetMemoReader([](int field, const uint8_t *rec) { return table->ReadMemo(field, rec); });
        for (size_t r = 0; r < records.size(); ++r) {
            try {
                const XValue v = e.Evaluate(records[r].data(), uint32_t(r + 1));
                if (v.type != e.Type())
                    std::abort(); // the value must have the type the compiler gave it
                e.Key(records[r].data(), uint32_t(r + 1), std::max(1, std::min(e.Width(), 240)));
            } catch (const EDatabaseError &) {
            }
        }
    } catch (const EDatabaseError &) {
    }

    static const QList<detail::XBaseField> fields = {
        {QStringLiteral("CODIGO"), 'C', 6, 0}, {QStringLiteral("NOME"), 'C', 40, 0},
        {QStringLiteral("VALOR"), 'N', 12, 2}, {QStringLiteral("DATA"), 'D', 8, 0},
        {QStringLiteral("ATIVO"), 'L', 1, 0},  {QStringLiteral("OBS"), 'M', 10, 0}};
    try {
        detail::AnalyzeXBaseExpression(text, fields);
    } catch (const EDatabaseError &) {
    }
    return 0;
}
