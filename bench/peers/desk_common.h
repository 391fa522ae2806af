// Shared by the desktop-workload programs (qvuteis and SQLite): the rows,
// the clock and the memory figures, so both do the same work.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>

namespace desk {

inline const char *const kNames[] = {"MERCADO", "FARMACIA", "PADARIA", "ACOUGUE", "OTICA", "CONSTRUTORA",
                                     "PAPELARIA", "AUTO PECAS", "SAO JOAO", "EMPRESA"};

struct Row {
    char codigo[16];
    std::string nome;
    double valor;
    int julian; // date as a day number from 2000-01-01
};

/// Row i of a table of n rows (same rows for every engine).
inline Row MakeRow(std::mt19937 &rng, int i, int n)
{
    Row r;
    std::snprintf(r.codigo, sizeof r.codigo, "%08d", int((int64_t(i) * 7) % std::max(n, 1)));
    r.nome = std::string(kNames[rng() % 10]) + " " + std::to_string(rng() % 1000000);
    r.valor = double(int(rng() % 2000000) - 1000000) / 100.0;
    r.julian = int(rng() % 9000);
    return r;
}

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// A line of /proc/self/status in kB (VmRSS, VmHWM).
inline long StatusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long v = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            v = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return v;
}

inline void Report(const char *what, double value, const char *unit)
{
    std::printf("%s %.4f %s\n", what, value, unit);
    std::fflush(stdout);
}

} // namespace desk
