// Reference: Windows-1252 to code page 850 through a 256-byte table built
// with iconv, in 1 MiB blocks.
#include <cstdio>
#include <iconv.h>

int main(int argc, char **argv)
{
    if (argc != 3) { std::fprintf(stderr, "usage: ref_convert IN OUT\n"); return 2; }
    unsigned char table[256];
    iconv_t cd = iconv_open("CP850", "CP1252");
    for (int b = 0; b < 256; ++b) {
        char in = char(b), out[4];
        char *ip = &in, *op = out;
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        table[b] = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 3 ? (unsigned char)out[0] : '?';
    }
    iconv_close(cd);
    FILE *in = std::fopen(argv[1], "rb"), *out = std::fopen(argv[2], "wb");
    if (!in || !out) return 2;
    static unsigned char buf[1 << 20];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        for (size_t i = 0; i < n; ++i) buf[i] = table[buf[i]];
        std::fwrite(buf, 1, n, out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
