// Benchmarks of qFuncoes routines: validators, padding, zero-filled numbers,
// character-set conversion and password scrambling.
#include "qFuncoes.h"

#include "DocumentCheck.h"
#include "qFuncoesExtras.h"
#include "qFuncoesIE.h"

#include "MessageBox.h"
#include "PackageInfo.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace qFuncoes;

namespace {

// Starts the package once and keeps message boxes away from the screen.
struct Environment {
    Environment()
    {
        Initialize();
        vcl::SetMessageBoxHook([](const QString &, const QString &, unsigned) { return int(vcl::IDOK); });
    }
};
const Environment g_env;

const QString kText = QStringLiteral("Coração de São João: ação, pêssego, MÜLLER & Cia. Ltda. - Avenida Brasil nº 1500");

void BM_vercpf_valid(benchmark::State &state)
{
    const QString masked = QStringLiteral("123.456.789-09");
    for (auto _ : state) {
        QString s = masked;
        benchmark::DoNotOptimize(vercpf(s));
    }
}
BENCHMARK(BM_vercpf_valid);

// The argument refilled in place each time (an unshared string keeps its
// buffer): the routine's own cost, without the copy's allocation.
template <bool (*Check)(QString &)> void inPlace(benchmark::State &state, const QString &masked)
{
    QString s(masked.size(), Qt::Uninitialized);
    for (auto _ : state) {
        s.resize(masked.size());
        std::copy(masked.cbegin(), masked.cend(), s.begin());
        benchmark::DoNotOptimize(Check(s));
    }
}

void BM_vercpf_valid_inPlace(benchmark::State &state) { inPlace<vercpf>(state, QStringLiteral("123.456.789-09")); }
BENCHMARK(BM_vercpf_valid_inPlace);

void BM_VERCGC_valid_inPlace(benchmark::State &state) { inPlace<VERCGC>(state, QStringLiteral("11.222.333/0001-81")); }
BENCHMARK(BM_VERCGC_valid_inPlace);

void BM_vercpf_invalid(benchmark::State &state)
{
    // Includes the (hooked) message box call.
    const QString masked = QStringLiteral("123.456.789-10");
    for (auto _ : state) {
        QString s = masked;
        benchmark::DoNotOptimize(vercpf(s));
    }
}
BENCHMARK(BM_vercpf_invalid);

void BM_VERCGC_valid(benchmark::State &state)
{
    const QString masked = QStringLiteral("11.222.333/0001-81");
    for (auto _ : state) {
        QString s = masked;
        benchmark::DoNotOptimize(VERCGC(s));
    }
}
BENCHMARK(BM_VERCGC_valid);

void BM_VPIS(benchmark::State &state)
{
    const QString s = QStringLiteral("12345678900");
    for (auto _ : state)
        benchmark::DoNotOptimize(VPIS(s));
}
BENCHMARK(BM_VPIS);

void BM_ValidaCEI(benchmark::State &state)
{
    const QString s = QStringLiteral(" 123456789803 ");
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidaCEI(s));
}
BENCHMARK(BM_ValidaCEI);

// The allocation-free checks under the validators, and a tight hand-written
// loop doing the same CPF work as the reference.
void BM_CheckCPF(benchmark::State &state)
{
    const std::string_view s = "12345678909";
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(rtl::CheckCPF(s));
    }
}
BENCHMARK(BM_CheckCPF);

void BM_CheckCNPJ(benchmark::State &state)
{
    const std::string_view s = "11222333000181";
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(rtl::CheckCNPJ(s));
    }
}
BENCHMARK(BM_CheckCNPJ);

void BM_CheckCNPJAlnum(benchmark::State &state)
{
    const std::string_view s = "12ABC34501DE35";
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(rtl::CheckCNPJAlnum(s));
    }
}
BENCHMARK(BM_CheckCNPJAlnum);

void BM_ParseAndCheckMaskedCPF(benchmark::State &state)
{
    const std::string_view s = " 123.456.789-09\r";
    char bare[14];
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.data());
        const rtl::DocText t = rtl::ParseDocText(s, bare);
        benchmark::DoNotOptimize(rtl::CheckCPF(std::string_view(bare, size_t(t.size))));
    }
}
BENCHMARK(BM_ParseAndCheckMaskedCPF);

bool referenceCpf(const char *d)
{
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 9; ++i) {
        const int v = d[i] - '0';
        if (unsigned(v) > 9)
            return false;
        s1 += v * (10 - i);
        s2 += v * (11 - i);
    }
    int c1 = s1 % 11;
    c1 = c1 < 2 ? 0 : 11 - c1;
    s2 += c1 * 2;
    int c2 = s2 % 11;
    c2 = c2 < 2 ? 0 : 11 - c2;
    return d[9] - '0' == c1 && d[10] - '0' == c2;
}

void BM_reference_cpf(benchmark::State &state)
{
    const char *s = "12345678909";
    for (auto _ : state) {
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(referenceCpf(s));
    }
}
BENCHMARK(BM_reference_cpf);

void BM_ValidaCNPJ_alnum(benchmark::State &state)
{
    const QString s = QStringLiteral("12.ABC.345/01DE-35");
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidaCNPJ(s));
}
BENCHMARK(BM_ValidaCNPJ_alnum);

void BM_ValidaIE(benchmark::State &state)
{
    // A state with one form (SP, two check digits) and one with four (BA).
    const QString sp = QStringLiteral("110.042.490.114");
    const QString ba = QStringLiteral("1000003-06");
    const QString uf = state.range(0) ? QStringLiteral("BA") : QStringLiteral("SP");
    const QString &n = state.range(0) ? ba : sp;
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidaIE(n, uf));
}
BENCHMARK(BM_ValidaIE)->Arg(0)->Arg(1);

void BM_ValorExtenso(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ValorExtensoCentavos(123456789));
}
BENCHMARK(BM_ValorExtenso);

void BM_FormataCPFCNPJ(benchmark::State &state)
{
    const QString s = QStringLiteral("11222333000181");
    for (auto _ : state)
        benchmark::DoNotOptimize(FormataCPFCNPJ(s));
}
BENCHMARK(BM_FormataCPFCNPJ);

void BM_padl(benchmark::State &state)
{
    const QString s = QStringLiteral("  Produto 123  ");
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(padl(s, n));
}
BENCHMARK(BM_padl)->Arg(10)->Arg(40)->Arg(256);

void BM_padr(benchmark::State &state)
{
    const QString s = QStringLiteral("  Produto 123  ");
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(padr(s, n));
}
BENCHMARK(BM_padr)->Arg(10)->Arg(40)->Arg(256);

void BM_Pad_center(benchmark::State &state)
{
    const QString s = QStringLiteral("  Produto 123  ");
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Pad(s, n, rtl::taCenter));
}
BENCHMARK(BM_Pad_center)->Arg(10)->Arg(40)->Arg(256);

void BM_StrZero(benchmark::State &state)
{
    double x = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrZero(x, 12, 2));
        x += 1.0;
    }
}
BENCHMARK(BM_StrZero);

void BM_StrZero_integer(benchmark::State &state)
{
    double x = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrZero(x, 8, 0));
        x += 1.0;
    }
}
BENCHMARK(BM_StrZero_integer);

void BM_TiraAcentos(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TiraAcentos(kText));
    state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_TiraAcentos);

void BM_AnsiToAscii(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiToAscii(kText));
    state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_AnsiToAscii);

void BM_ImprimeAcentos(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImprimeAcentos(kText));
    state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_ImprimeAcentos);

void BM_ConvASC(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvASC(kText));
    state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_ConvASC);

void BM_OEMToStr(benchmark::State &state)
{
    const QString oem = ConvASC(kText);
    for (auto _ : state)
        benchmark::DoNotOptimize(OEMToStr(oem));
    state.SetItemsProcessed(state.iterations() * oem.size());
}
BENCHMARK(BM_OEMToStr);

void BM_cripto_e(benchmark::State &state)
{
    const QString s = QStringLiteral("MinhaSenha#2024");
    for (auto _ : state)
        benchmark::DoNotOptimize(cripto_e(s));
}
BENCHMARK(BM_cripto_e);

void BM_cripto_d(benchmark::State &state)
{
    const QString s = cripto_e(QStringLiteral("MinhaSenha#2024"));
    for (auto _ : state)
        benchmark::DoNotOptimize(cripto_d(s));
}
BENCHMARK(BM_cripto_d);

void BM_SenCript(benchmark::State &state)
{
    const QString s = QStringLiteral("MinhaSenha#2024");
    const QString key = QStringLiteral("chave");
    for (auto _ : state)
        benchmark::DoNotOptimize(SenCript(s, key));
}
BENCHMARK(BM_SenCript);

void BM_GRAVSENHA(benchmark::State &state)
{
    const QString s = QStringLiteral("MinhaSenha#2024");
    for (auto _ : state)
        benchmark::DoNotOptimize(GRAVSENHA(s, 7, 13));
}
BENCHMARK(BM_GRAVSENHA);

void BM_LESENHA(benchmark::State &state)
{
    const QString s = GRAVSENHA(QStringLiteral("MinhaSenha#2024"), 7, 13);
    for (auto _ : state)
        benchmark::DoNotOptimize(LESENHA(s, 7, 13));
}
BENCHMARK(BM_LESENHA);

} // namespace

BENCHMARK_MAIN();
