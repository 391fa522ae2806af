// libFuzzer target: the CDX page codec alone. Input: the key length (byte 0,
// taken as 1 + byte % 240), the pad byte (byte 1), then one 512-byte page (a
// shorter one filled with zeros). The page decodes or raises EDatabaseError;
// what decodes encodes (unless its keys do not fit our layout of a page, which
// must raise) to a page that decodes to the same node and encodes to the same
// bytes.
#include "xbase/CdxPage_p.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace db;
using namespace db::xbase;

namespace {

void sameNode(const CdxNode &a, const CdxNode &b)
{
    if (a.attr != b.attr || a.left != b.left || a.right != b.right || a.Count() != b.Count()
        || a.keyLength != b.keyLength)
        abort();
    for (size_t i = 0; i < a.Count(); ++i) {
        if (a.Recno(i) != b.Recno(i) || a.Child(i) != b.Child(i))
            abort();
        if (std::memcmp(a.KeyAt(i), b.KeyAt(i), size_t(a.keyLength)) != 0)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int keyLength = 1 + data[0] % 240;
    const uint8_t pad = data[1];
    uint8_t page[cdx::Page::Size] = {};
    std::memcpy(page, data + 2, std::min(size - 2, sizeof page));

    std::shared_ptr<CdxNode> node;
    try {
        node = cdx::Decode(cdx::Page::Size, page, keyLength, pad);
    } catch (const EDatabaseError &) {
        return 0;
    }
    if (node->keyLength != keyLength || node->keys.size() != node->Count() * size_t(keyLength)
        || node->children.size() != (node->IsLeaf() ? 0 : node->Count()))
        abort();

    // A page another engine packed tighter than we do may not fit our layout:
    // then, and only then, encoding raises.
    const bool fits = cdx::Fits(*node, keyLength, pad);
    QByteArray bytes;
    try {
        bytes = cdx::Encode(*node, keyLength, pad);
    } catch (const EDatabaseError &) {
        if (fits)
            abort();
        return 0;
    }
    if (!fits || bytes.size() != cdx::Page::Size)
        abort();

    std::shared_ptr<CdxNode> again;
    try {
        again = cdx::Decode(cdx::Page::Size, reinterpret_cast<const uint8_t *>(bytes.constData()), keyLength, pad);
    } catch (const EDatabaseError &) {
        abort();
    }
    sameNode(*node, *again);
    if (cdx::Encode(*again, keyLength, pad) != bytes)
        abort();
    return 0;
}
