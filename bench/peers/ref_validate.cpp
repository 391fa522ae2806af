// Reference: the tightest plain C++ doing what `qvutil validate` does for one
// file (one number per line, bare or punctuated, "line<TAB>OK|ERRO" out).
#include <cstdio>
#include <cstring>
#include <string>

static int mod11(int s) { int r = s % 11; return r < 2 ? 0 : 11 - r; }

static bool check(const char *p, size_t n, bool cpf)
{
    while (n && (unsigned char)*p <= 32) { ++p; --n; }
    while (n && (unsigned char)p[n - 1] <= 32) --n;
    char d[14];
    int k = 0;
    const char *mask = cpf ? "___.___.___-__" : "__.___.___/____-__";
    const size_t want = cpf ? 11 : 14, mlen = cpf ? 14 : 18;
    if (n == want) {
        for (size_t i = 0; i < n; ++i) d[k++] = p[i];
    } else if (n == mlen) {
        for (size_t i = 0; i < n; ++i) {
            if (mask[i] == '_') d[k++] = p[i];
            else if (p[i] != mask[i]) return false;
        }
    } else {
        return false;
    }
    int v[14];
    for (int i = 0; i < k; ++i) { v[i] = d[i] - '0'; if (v[i] < 0 || v[i] > 9) return false; }
    if (cpf) {
        int s1 = 0, s2 = 0;
        for (int i = 0; i < 9; ++i) { s1 += v[i] * (10 - i); s2 += v[i] * (11 - i); }
        int c1 = mod11(s1), c2 = mod11(s2 + 2 * c1);
        return v[9] == c1 && v[10] == c2;
    }
    static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 12; ++i) { s1 += v[i] * w1[i]; s2 += v[i] * w2[i]; }
    int c1 = mod11(s1), c2 = mod11(s2 + 2 * c1);
    return v[12] == c1 && v[13] == c2;
}

int main(int argc, char **argv)
{
    if (argc != 3) { std::fprintf(stderr, "usage: ref_validate cpf|cnpj FILE\n"); return 2; }
    const bool cpf = std::strcmp(argv[1], "cpf") == 0;
    FILE *f = std::fopen(argv[2], "rb");
    if (!f) return 2;
    static char in[1 << 20];
    std::string carry, out;
    out.reserve(1 << 21);
    bool all = true;
    size_t n;
    auto line = [&](const char *p, size_t len) {
        if (len && p[len - 1] == '\r') --len;
        const bool ok = check(p, len, cpf);
        all = all && ok;
        out.append(p, len);
        out += ok ? "\tOK\n" : "\tERRO\n";
        if (out.size() > (1 << 20)) { std::fwrite(out.data(), 1, out.size(), stdout); out.clear(); }
    };
    while ((n = std::fread(in, 1, sizeof in, f)) > 0) {
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            if (in[i] != '\n') continue;
            if (!carry.empty()) { carry.append(in + start, i - start); line(carry.data(), carry.size()); carry.clear(); }
            else line(in + start, i - start);
            start = i + 1;
        }
        carry.append(in + start, n - start);
    }
    if (!carry.empty()) line(carry.data(), carry.size());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return all ? 0 : 1;
}
