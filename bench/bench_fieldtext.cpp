// Field text: FloatToStr and DateToStr against the C library path they
// replace (the oracle the tests use), on values as tables hold them; and a
// check of a few million random values (BM_Check*: fails on any difference).
#include "../tests/platform/rtl/FieldTextOracle.h"
#include "DateTime.h"
#include "Numbers.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<double> tableValues()
{
    std::mt19937_64 rng(5);
    std::vector<double> v(4096);
    for (double &d : v)
        d = double(int64_t(rng() % 2000000) - 1000000) / 100.0;
    return v;
}

// `text` is the path measured: the library's or the old one (the oracle).
void BM_FloatToStr(benchmark::State &state, QString (*text)(long double))
{
    const auto values = tableValues();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(text(values[i++ & 4095]));
}
BENCHMARK_CAPTURE(BM_FloatToStr, new, &rtl::FloatToStr);
BENCHMARK_CAPTURE(BM_FloatToStr, old, &oracle::FloatToStr);

void BM_DateToStr(benchmark::State &state, QString (*text)(rtl::TDateTime))
{
    rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    double dt = 36526;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text(dt));
        dt = dt < 45000 ? dt + 1 : 36526;
    }
}
BENCHMARK_CAPTURE(BM_DateToStr, new, &rtl::DateToStr);
BENCHMARK_CAPTURE(BM_DateToStr, old, &oracle::DateToStr);

// Random bit patterns, values with up to 15 decimals, and neighbours of
// 16-digit ties, state.range(0) of each.
void BM_CheckFloatToStr(benchmark::State &state)
{
    rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    std::mt19937_64 rng(20261213);
    int64_t checked = 0;
    for (auto _ : state) {
        auto check = [&](double d) {
            if (rtl::FloatToStr(d) != oracle::FloatToStr(d)) {
                state.SkipWithError(qPrintable(QStringLiteral("differs at %1").arg(d, 0, 'g', 17)));
                return false;
            }
            ++checked;
            return true;
        };
        for (int64_t i = 0; i < state.range(0); ++i) {
            uint64_t bits = rng();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d) && !check(d))
                return;
            if (!check(double(int64_t(rng() % 100000000000000ull) - 50000000000000ll) / std::pow(10.0, int(rng() % 16))))
                return;
            const double tie = (double(rng() % 900000000000000ull + 100000000000000ull) * 10 + 5)
                * std::pow(10.0, int(rng() % 40) - 30);
            if (!check(tie) || !check(std::nextafter(tie, 0.0)) || !check(std::nextafter(tie, HUGE_VAL)))
                return;
        }
    }
    state.counters["values"] = double(checked);
}
BENCHMARK(BM_CheckFloatToStr)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// Every day from 0001-01-01 to 9999-12-31 and past both ends, in three formats.
void BM_CheckDateToStr(benchmark::State &state)
{
    int64_t checked = 0;
    for (auto _ : state) {
        for (const char *f : {"dd/mm/yyyy", "d/m/yy", "yyyy-mm-dd"}) {
            rtl::FormatSettings() = rtl::BrazilianFormatSettings();
            rtl::FormatSettings().ShortDateFormat = QString::fromLatin1(f);
            for (double dt = -693600; dt <= 2958470; dt += 1) {
                if (rtl::DateToStr(dt + 0.5) != oracle::DateToStr(dt + 0.5)) {
                    state.SkipWithError(qPrintable(QStringLiteral("differs at %1").arg(dt)));
                    return;
                }
                ++checked;
            }
        }
    }
    rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    state.counters["values"] = double(checked);
}
BENCHMARK(BM_CheckDateToStr)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
