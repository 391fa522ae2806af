// Reference: a FoxPro table (code page 850, FPT memos) dumped as UTF-8 CSV in
// natural order (CRLF rows), deleted records left out, with mmap and one
// output buffer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static const unsigned char *map(const char *path, size_t &size)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    fstat(fd, &st);
    size = size_t(st.st_size);
    void *p = mmap(nullptr, size ? size : 1, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<const unsigned char *>(p);
}

int main(int argc, char **argv)
{
    if (argc != 2) { std::fprintf(stderr, "usage: ref_dbfcsv TABLE.DBF\n"); return 2; }
    size_t dsize = 0, msize = 0;
    const unsigned char *d = map(argv[1], dsize);
    if (!d) return 2;
    std::string memoPath = argv[1];
    memoPath.replace(memoPath.size() - 3, 3, "FPT");
    const unsigned char *m = map(memoPath.c_str(), msize);
    // UTF-8 of every code page 850 byte.
    std::string utf8[256];
    iconv_t cd = iconv_open("UTF-8", "CP850");
    for (int b = 0; b < 256; ++b) {
        char in = char(b), out[8];
        char *ip = &in, *op = out;
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &ip, &il, &op, &ol);
        utf8[b].assign(out, sizeof out - ol);
    }
    iconv_close(cd);
    uint32_t count; uint16_t hdr, reclen;
    std::memcpy(&count, d + 4, 4); std::memcpy(&hdr, d + 8, 2); std::memcpy(&reclen, d + 10, 2);
    struct Field { char name[12]; char type; int offset, len; };
    std::vector<Field> fields;
    int offset = 1;
    for (const unsigned char *p = d + 32; *p != 0x0D; p += 32) {
        Field f{};
        std::memcpy(f.name, p, 11);
        f.type = char(p[11]); f.offset = offset; f.len = p[16];
        offset += f.len;
        fields.push_back(f);
    }
    const uint32_t block = m ? (uint32_t(m[6]) << 8 | m[7]) : 64;
    std::string out;
    out.reserve(1 << 22);
    for (size_t i = 0; i < fields.size(); ++i) { if (i) out += ','; out += fields[i].name; }
    out += "\r\n";
    auto cell = [&](const unsigned char *p, size_t n) {
        bool quote = false;
        for (size_t i = 0; i < n; ++i) quote |= p[i] == ',' || p[i] == '"' || p[i] == '\n' || p[i] == '\r';
        if (quote) out += '"';
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '"') out += '"';
            if (p[i] < 0x80) out += char(p[i]); else out += utf8[p[i]];
        }
        if (quote) out += '"';
    };
    for (uint32_t r = 0; r < count; ++r) {
        const unsigned char *rec = d + hdr + size_t(r) * reclen;
        if (rec[0] == '*') continue;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            const Field &f = fields[i];
            const unsigned char *p = rec + f.offset;
            size_t b = 0, e = size_t(f.len);
            while (b < e && p[b] == ' ') ++b;
            while (e > b && p[e - 1] == ' ') --e;
            if (f.type == 'D') {
                if (e - b == 8) { out.append((const char *)p, 4); out += '-'; out.append((const char *)p + 4, 2); out += '-'; out.append((const char *)p + 6, 2); }
            } else if (f.type == 'M') {
                uint32_t blk = 0;
                for (size_t k = b; k < e; ++k) blk = blk * 10 + uint32_t(p[k] - '0');
                if (blk && m && size_t(blk) * block + 8 <= msize) {
                    const unsigned char *mb = m + size_t(blk) * block;
                    const uint32_t len = uint32_t(mb[4]) << 24 | uint32_t(mb[5]) << 16 | uint32_t(mb[6]) << 8 | mb[7];
                    cell(mb + 8, len);
                }
            } else {
                cell(p + b, e - b);
            }
        }
        out += "\r\n";
        if (out.size() > (1 << 22)) { std::fwrite(out.data(), 1, out.size(), stdout); out.clear(); }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
