/*
 * Converts between the 512-byte pages of a compound index and decoded CdxNode values, builds tag
 * header bytes, and makes the in-memory edits to a CdxNode. Decode and DecodeInto read the
 * attribute, key count and sibling fields, then either unpack a leaf's bit-packed entries,
 * rebuilding each key from the previous key's shared bytes and the pad, or copy an interior page's
 * fixed-size entries. EncodeInto writes the same layouts back, sizing a leaf's entries from its
 * largest record number and the key length; Fits applies the same size rule without writing.
 * Malformed pages raise EBadPage on decoding; on encoding they raise EDatabaseError or make
 * EncodeInto return false.
 */
#include "CdxPage_p.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace db::xbase::cdx {

namespace {

// Number of significant bits, 0 for 0: 5 gives 3, 255 gives 8.
int bitsFor(uint64_t v)
{
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

// On disk 0xFFFFFFFF means no sibling, in memory -1; unlink maps any negative value back to it.
int64_t link(uint32_t v) { return v == 0xFFFFFFFFu ? -1 : int64_t(v); }
uint32_t unlink(int64_t v) { return v < 0 ? 0xFFFFFFFFu : uint32_t(v); }

// Bit widths of the duplicate count and record number, and bytes per packed entry; the trailing
// count uses the duplicate width.
struct LeafLayout {
    int dupBits, recBits, bytes;
};

// Record numbers get every bit left after the two counts, capped at 32, with at least 3 bytes per
// entry. Example: keyLength 10 gives dupBits 4; the largest recno 1000 needs 10 bits, so need is
// 18, bytes 3 and recBits 24 - 8 = 16.
LeafLayout leafLayout(const CdxNode &n, int keyLength)
{
    uint32_t maxRec = 0;
    for (uint32_t r : n.recnos)
        maxRec = std::max(maxRec, r);
    LeafLayout l;
    l.dupBits = bitsFor(uint64_t(keyLength));
    const int need = std::max(1, bitsFor(maxRec)) + 2 * l.dupBits;
    l.bytes = std::max(3, (need + 7) / 8);
    l.recBits = std::min(32, l.bytes * 8 - 2 * l.dupBits);
    return l;
}

// An all-pad key gives len, so nothing of it is stored.
int trailOf(const uint8_t *key, int len, uint8_t pad)
{
    int t = 0;
    while (t < len && key[len - 1 - t] == pad)
        ++t;
    return t;
}

// Shared leading bytes, at most `limit`.
int dupOf(const uint8_t *a, const uint8_t *b, int limit)
{
    int d = 0;
    while (d < limit && a[d] == b[d])
        ++d;
    return d;
}

// Bytes the packed entries and keys of a leaf take (every key keyLength long).
int leafSize(const CdxNode &n, int keyLength, uint8_t pad, const LeafLayout &l)
{
    int size = 0;
    const uint8_t *prev = nullptr;
    for (size_t i = 0; i < n.Count(); ++i) {
        const uint8_t *k = n.KeyAt(i);
        const int trail = trailOf(k, keyLength, pad);
        // The shared prefix is limited to the bytes before the trailing pad, so dup + trail never
        // exceeds keyLength. This loop matches the one in EncodeInto, which keeps Fits and
        // EncodeInto in agreement.
        const int dup = prev ? dupOf(prev, k, keyLength - trail) : 0;
        size += l.bytes + keyLength - dup - trail;
        prev = k;
    }
    return size;
}

} // namespace

std::shared_ptr<CdxNode> Decode(int64_t offset, const uint8_t *page, int keyLength, uint8_t pad)
{
    auto n = std::make_shared<CdxNode>();
    DecodeInto(*n, offset, page, keyLength, pad);
    return n;
}

// The arrays are reused; orderSeen is reset because the keys are new, and children are cleared
// because a leaf has none.
void DecodeInto(CdxNode &node, int64_t offset, const uint8_t *page, int keyLength, uint8_t pad)
{
    CdxNode *n = &node;
    n->orderSeen = false;
    n->children.clear();
    n->offset = offset;
    n->attr = qFromLittleEndian<quint16>(page + Page::Attributes);
    const int count = qFromLittleEndian<quint16>(page + Page::KeyCount);
    n->left = link(qFromLittleEndian<quint32>(page + Page::Left));
    n->right = link(qFromLittleEndian<quint32>(page + Page::Right));
    // Only combinations of Root (1) and Leaf (2) are accepted.
    if (n->attr > 3)
        throw EBadPage(QStringLiteral("page %1 has attributes %2").arg(offset).arg(n->attr));
    n->keyLength = keyLength;
    n->pad = pad;
    n->recnos.resize(size_t(count));
    if (n->IsLeaf()) {
        const uint32_t recMask = qFromLittleEndian<quint32>(page + Page::RecnoMask);
        const uint8_t dupMask = page[Page::DupMask], trailMask = page[Page::TrailMask];
        const int recBits = page[Page::RecnoBits], dupBits = page[Page::DupBits], trailBits = page[Page::TrailBits],
                  bytes = page[Page::EntryBytes];
        // At most 8 entry bytes keep an entry within a uint64_t; the entries alone must fit the
        // leaf's room.
        if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > bytes * 8 || recBits > 32 || count * bytes > Page::LeafRoom)
            throw EBadPage(QStringLiteral("leaf page %1 has a bad layout").arg(offset));
        // Trailing counts of no bits may start at bit 64: they are all zero.
        const int trailShift = recBits + dupBits;
        // Key bytes are taken walking back from the page end.
        int pos = Page::Size;
        // Key bytes may not reach down into the packed entries.
        const int infoEnd = Page::LeafEntries + count * bytes;
        // Prefilled with pad so the trailing bytes that are not stored need no writing.
        n->keys.assign(size_t(count) * size_t(keyLength), pad);
        for (int i = 0; i < count; ++i) {
            uint64_t v = 0;
            // Entries are little-endian: bytes 0x10 0x20 0x03 give v = 0x032010.
            for (int b = bytes - 1; b >= 0; --b)
                v = v << 8 | page[Page::LeafEntries + i * bytes + b];
            const uint32_t rec = uint32_t(v) & recMask;
            const int dup = int((v >> recBits) & dupMask);
            const int trail = trailShift < 64 ? int((v >> trailShift) & trailMask) : 0;
            // The first key has no previous key to share bytes with.
            if (dup + trail > keyLength || (i == 0 && dup > 0))
                throw EBadPage(QStringLiteral("leaf page %1 has a bad key %2").arg(offset).arg(i));
            const int len = keyLength - dup - trail;
            pos -= len;
            if (pos < infoEnd)
                throw EBadPage(QStringLiteral("leaf page %1 overflows").arg(offset));
            uint8_t *kd = n->keys.data() + size_t(i) * size_t(keyLength);
            // Shared bytes come from the previous key, already rebuilt. Example: after "SMITH
            // " (keyLength 10), "SMYTHE    " is stored with dup 2, trail 4 and the 4 bytes "YTHE".
            if (dup > 0)
                std::memcpy(kd, kd - keyLength, size_t(dup));
            if (len > 0)
                std::memcpy(kd + dup, page + pos, size_t(len));
            n->recnos[size_t(i)] = rec;
        }
    } else {
        // Each interior entry is the key plus a 4-byte recno and a 4-byte child offset.
        if (count * (keyLength + 8) > Page::InteriorRoom)
            throw EBadPage(QStringLiteral("page %1 holds too many keys").arg(offset));
        n->keys.resize(size_t(count) * size_t(keyLength));
        n->children.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const uint8_t *p = page + Page::Entries + i * (keyLength + 8);
            std::memcpy(n->keys.data() + size_t(i) * size_t(keyLength), p, size_t(keyLength));
            n->recnos[size_t(i)] = qFromBigEndian<quint32>(p + keyLength);
            const uint32_t child = qFromBigEndian<quint32>(p + keyLength + 4);
            // A child must be a page-aligned offset of at least one page.
            if (child % Page::Size || child < uint32_t(Page::Size))
                throw EBadPage(QStringLiteral("page %1 points to %2").arg(offset).arg(child));
            n->children[size_t(i)] = child;
        }
    }
}

// A leaf is measured with the same layout and packing EncodeInto uses, so true here means the same
// keys encode.
bool Fits(const CdxNode &node, int keyLength, uint8_t pad)
{
    if (!node.IsLeaf())
        return int(node.Count()) * (keyLength + 8) <= Page::InteriorRoom;
    const LeafLayout l = leafLayout(node, keyLength);
    return leafSize(node, keyLength, pad, l) <= Page::LeafRoom;
}

bool EncodeInto(const CdxNode &node, int keyLength, uint8_t pad, uint8_t *p)
{
    // Every key must have the tag's length: a node decoded for another tag
    // would otherwise be read past its keys.
    if (node.Count() > 0 && node.keyLength != keyLength)
        throw EDatabaseError(QStringLiteral("Index page %1 holds keys of %2 bytes in a tag of %3-byte keys")
                                 .arg(node.offset).arg(node.keyLength).arg(keyLength));
    // Keys or children shorter than the count would make KeyAt or children[i] read past their
    // arrays.
    if (node.keys.size() != node.Count() * size_t(node.keyLength)
        || (!node.IsLeaf() && node.children.size() != node.Count()))
        throw EDatabaseError(QStringLiteral("Index page %1 is not whole").arg(node.offset));
    // Zeroed so unused bytes and unset fields read as zero.
    std::memset(p, 0, Page::Size);
    qToLittleEndian<quint16>(node.attr, p + Page::Attributes);
    qToLittleEndian<quint16>(uint16_t(node.Count()), p + Page::KeyCount);
    qToLittleEndian<quint32>(unlink(node.left), p + Page::Left);
    qToLittleEndian<quint32>(unlink(node.right), p + Page::Right);
    if (!node.IsLeaf()) {
        // False rather than writing past the page.
        if (int(node.Count()) * (keyLength + 8) > Page::InteriorRoom)
            return false;
        for (size_t i = 0; i < node.Count(); ++i) {
            uint8_t *e = p + Page::Entries + i * size_t(keyLength + 8);
            std::memcpy(e, node.KeyAt(i), size_t(keyLength));
            qToBigEndian<quint32>(node.recnos[i], e + keyLength);
            qToBigEndian<quint32>(node.children[i], e + keyLength + 4);
        }
        return true;
    }
    const LeafLayout l = leafLayout(node, keyLength);
    // Packed in one pass; the room is checked as the keys go.
    int pos = Page::Size;
    const uint8_t *prev = nullptr;
    const int infoStart = Page::LeafEntries;
    for (size_t i = 0; i < node.Count(); ++i) {
        const uint8_t *k = node.KeyAt(i);
        const int trail = trailOf(k, keyLength, pad);
        const int dup = prev ? dupOf(prev, k, keyLength - trail) : 0;
        const int len = keyLength - dup - trail;
        pos -= len;
        // The key bytes growing down must stay clear of the entries growing up through entry i.
        if (pos < infoStart + int(i + 1) * l.bytes)
            return false;
        // The trailing count is shifted past both other fields; its width equals dupBits.
        const uint64_t v = uint64_t(node.recnos[i]) | uint64_t(dup) << l.recBits
            | uint64_t(trail) << (l.recBits + l.dupBits);
        // Only the low l.bytes bytes are written, lowest first.
        for (int b = 0; b < l.bytes; ++b)
            p[Page::LeafEntries + int(i) * l.bytes + b] = uint8_t(v >> (8 * b));
        std::memcpy(p + pos, k + dup, size_t(len));
        prev = k;
    }
    // Used space is the key bytes plus the entries. Example: 3 entries of 3 bytes and 20 key bytes
    // use 29, leaving 488 - 29 = 459 free.
    const int used = Page::Size - pos + int(node.Count()) * l.bytes;
    qToLittleEndian<quint16>(uint16_t(Page::LeafRoom - used), p + Page::FreeBytes);
    // 32 bits is a separate case because shifting a 32-bit 1 by 32 is undefined.
    qToLittleEndian<quint32>(l.recBits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << l.recBits) - 1, p + Page::RecnoMask);
    p[Page::DupMask] = uint8_t((1u << l.dupBits) - 1);
    p[Page::TrailMask] = uint8_t((1u << l.dupBits) - 1);
    p[Page::RecnoBits] = uint8_t(l.recBits);
    p[Page::DupBits] = uint8_t(l.dupBits);
    p[Page::TrailBits] = uint8_t(l.dupBits);
    p[Page::EntryBytes] = uint8_t(l.bytes);
    return true;
}

// The zero-filled buffer is what EncodeInto expects to overwrite; a false return becomes an error.
QByteArray Encode(const CdxNode &node, int keyLength, uint8_t pad)
{
    QByteArray out(Page::Size, '\0');
    // A damaged page read from the file may hold more than our layout of it
    // can: an error, not a write past the page.
    if (!EncodeInto(node, keyLength, pad, reinterpret_cast<uint8_t *>(out.data())))
        throw EDatabaseError(QStringLiteral("Index page %1 holds more keys than fit in a page").arg(node.offset));
    return out;
}

// The pool holds the key expression, a zero, the FOR expression and a zero; the buffer starts
// zeroed, so both terminators are already in place. PoolLength and KeyExprLength both count the
// key expression with its terminator.
QByteArray TagHeader(int64_t root, int keyLength, uint8_t options, bool descending, const QByteArray &key,
                     const QByteArray &forB)
{
    QByteArray h(TagHdr::Size, '\0');
    auto *p = reinterpret_cast<uint8_t *>(h.data());
    qToLittleEndian<quint32>(uint32_t(root), p + TagHdr::Root);
    qToLittleEndian<quint16>(uint16_t(keyLength), p + TagHdr::KeyLength);
    p[TagHdr::Options] = options;
    p[TagHdr::Signature] = 1;
    qToLittleEndian<quint16>(descending ? 1 : 0, p + TagHdr::Descending);
    qToLittleEndian<quint16>(uint16_t(key.size() + 1), p + TagHdr::PoolLength);
    qToLittleEndian<quint16>(uint16_t(forB.size() + 1), p + TagHdr::ForLength);
    qToLittleEndian<quint16>(uint16_t(key.size() + 1), p + TagHdr::KeyExprLength);
    std::memcpy(p + TagHdr::Pool, key.constData(), size_t(key.size()));
    std::memcpy(p + TagHdr::Pool + key.size() + 1, forB.constData(), size_t(forB.size()));
    return h;
}

} // namespace db::xbase::cdx

namespace db::xbase {

// ---------------------------------------------------------------------------
// CdxNode: a decoded page, and the changes made to one before it is encoded

namespace {

// Every key in a node must be exactly keyLength bytes.
void checkKey(const CdxNode &n, const QByteArray &key)
{
    if (key.size() != n.keyLength)
        throw EDatabaseError(QStringLiteral("Index page %1: a key of %2 bytes among keys of %3")
                                 .arg(n.offset).arg(key.size()).arg(n.keyLength));
}

} // namespace

// A node with no entries and no key length takes it from its first key. Children are kept only for
// interior nodes, so attr must be set before the first insert.
void CdxNode::InsertEntry(size_t i, const QByteArray &key, uint32_t recno, uint32_t child)
{
    if (Empty() && keys.empty() && keyLength == 0)
        keyLength = int(key.size());
    checkKey(*this, key);
    const auto *k = reinterpret_cast<const uint8_t *>(key.constData());
    keys.insert(keys.begin() + qsizetype(i) * keyLength, k, k + keyLength);
    recnos.insert(recnos.begin() + qsizetype(i), recno);
    if (!IsLeaf())
        children.insert(children.begin() + qsizetype(i), child);
}

// Children are erased whenever present, whatever the attributes say.
void CdxNode::EraseEntry(size_t i)
{
    keys.erase(keys.begin() + qsizetype(i) * keyLength, keys.begin() + qsizetype(i + 1) * keyLength);
    recnos.erase(recnos.begin() + qsizetype(i));
    if (!children.empty())
        children.erase(children.begin() + qsizetype(i));
}

// The child offset of the entry is left as it was.
void CdxNode::SetEntry(size_t i, const QByteArray &key, uint32_t recno)
{
    checkKey(*this, key);
    std::memcpy(keys.data() + i * size_t(keyLength), key.constData(), size_t(keyLength));
    recnos[i] = recno;
}

// Copies keyLength and the entries only; attr, offset and sibling links stay as they were.
void CdxNode::AssignRange(const CdxNode &n, size_t from, size_t to)
{
    keyLength = n.keyLength;
    keys.assign(n.keys.begin() + qsizetype(from) * n.keyLength, n.keys.begin() + qsizetype(to) * n.keyLength);
    recnos.assign(n.recnos.begin() + qsizetype(from), n.recnos.begin() + qsizetype(to));
    if (n.children.empty())
        children.clear();
    else
        children.assign(n.children.begin() + qsizetype(from), n.children.begin() + qsizetype(to));
}

// Counts capacity rather than size, since capacity is the memory actually held.
size_t CdxNode::Footprint() const
{
    return sizeof(CdxNode) + keys.capacity() + (recnos.capacity() + children.capacity()) * sizeof(uint32_t);
}

} // namespace db::xbase
