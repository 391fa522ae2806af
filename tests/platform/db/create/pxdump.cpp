// What pxlib reads from Paradox files, one line per item, for the Paradox
// creation tests (run as a child process: pxlib faults stay outside the test).
//
//   pxdump FILE...              header and fields of each file
//   pxdump --primary DB PX      pxlib attaches the primary index to the table
//   pxdump --blob-header MB     pxlib's own .MB header written to MB
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void ErrorHandler(pxdoc_t *, int type, const char *msg, void *)
{
    std::printf("ERROR %d %s\n", type, msg);
}

pxdoc_t *Open(const char *file)
{
    pxdoc_t *doc = PX_new3(ErrorHandler, nullptr, nullptr, nullptr, nullptr);
    if (!doc || PX_open_file(doc, file) < 0) {
        std::printf("OPENFAIL %s\n", file);
        return nullptr;
    }
    return doc;
}

void Describe(const char *file)
{
    pxdoc_t *doc = Open(file);
    if (!doc)
        return;
    const pxhead_t *h = doc->px_head;
    std::printf("FILE %s\n", file);
    std::printf("HEAD type=%d version=%d fields=%d record=%d keys=%d codepage=%d sort=%d block=%d header=%d "
                "records=%d\n",
                h->px_filetype, h->px_fileversion, h->px_numfields, h->px_recordsize, h->px_primarykeyfields,
                h->px_doscodepage, int((unsigned char)h->px_sortorder), h->px_maxtablesize, h->px_headersize,
                h->px_numrecords);
    std::printf("TABLE %s\n", h->px_tablename ? h->px_tablename : "");
    for (int i = 0; i < h->px_numfields; ++i) {
        const pxfield_t *f = PX_get_field(doc, i);
        std::printf("FIELD %s|%d|%d|%d\n", f->px_fname ? f->px_fname : "", f->px_ftype, f->px_flen, f->px_fdc);
    }
    PX_delete(doc);
}

int Primary(const char *db, const char *px)
{
    pxdoc_t *table = Open(db);
    pxdoc_t *index = Open(px);
    if (!table || !index)
        return 1;
    if (PX_read_primary_index(index) < 0) {
        std::printf("PRIMARY unreadable\n");
        return 1;
    }
    if (PX_add_primary_index(table, index) < 0) {
        std::printf("PRIMARY mismatch\n");
        return 1;
    }
    std::printf("PRIMARY ok records=%d\n", PX_get_num_records(table));
    return 0;
}

int BlobHeader(const char *mb)
{
    pxdoc_t *doc = PX_new3(ErrorHandler, nullptr, nullptr, nullptr, nullptr);
    pxblob_t *blob = PX_new_blob(doc);
    if (PX_create_blob_file(blob, mb) < 0)
        return 1;
    PX_close_blob(blob);
    std::printf("BLOB written\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Line by line: a sanitizer ending the process must not lose the report.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PX_boot();
    if (argc == 4 && std::strcmp(argv[1], "--primary") == 0)
        return Primary(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--blob-header") == 0)
        return BlobHeader(argv[2]);
    for (int i = 1; i < argc; ++i)
        Describe(argv[i]);
    return 0;
}
