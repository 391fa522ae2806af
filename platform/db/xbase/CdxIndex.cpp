#include "CdxIndex.h"

#include "CodePages.h"
#include "DbError.h"
#include "DbfFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>

// Page layout (FoxPro compact index):
//   every page: attributes (1 root, 2 leaf), key count, left and right
//   sibling offsets (-1 for none);
//   interior page: from byte 12, entries of key bytes, record number and
//   child offset (both big-endian); the key is the highest of the child;
//   leaf page: free bytes, record-number mask, duplicate and trailing count
//   masks and bit widths, bytes per entry; from byte 24 the packed entries
//   (record number | duplicates << r | trailing << (r + d)), the key bytes
//   themselves packed from the end of the page backwards, each without the
//   bytes it shares with the previous key and without its trailing pad.
//
// Changes are ordered so that a process killed between two writes leaves a
// tree that readers still walk correctly (each page write is a single
// 512-byte write):
//   - a key added to a page that has room: the bounds of the parents are
//     raised first (top-down; a bound above the child's highest key is
//     harmless), then the page is written;
//   - a page that splits: both halves go to new pages, then the parent (or
//     a new root, through the tag header's root pointer) is written once to
//     point at them; only then are the neighbours' sibling links moved to the
//     new pages. The old page is left in place (never reused), so a reader
//     following an old link still finds consistent keys;
//   - a key removed: the page is written, then the parent bounds lowered;
//     an emptied page is unhooked from its parent first and from its
//     neighbours after.
// The header's change counter is bumped before the first page of a change is
// written, so other handles drop their cached pages.

namespace db::xbase {

namespace {

// Tag header (1024 bytes; the tag directory's header at offset 0 has the
// same layout).
namespace TagHdr {
constexpr int Root = 0;          // u32 LE: offset of the root page
constexpr int Counter = 8;       // u32 LE: change counter (index header only)
constexpr int KeyLength = 12;    // u16 LE: key length in bytes
constexpr int Options = 14;      // 0x01 unique, 0x08 FOR clause, 0x20 compact, 0x40 compound
constexpr int Signature = 15;    // always 1
constexpr int Descending = 502;  // u16 LE: 1 for a descending tag
constexpr int PoolLength = 504;  // u16 LE: expression pool length (key, terminator)
constexpr int ForLength = 506;   // u16 LE: FOR expression length with its terminator
constexpr int KeyExprLength = 510; // u16 LE: key expression length with its terminator
constexpr int Pool = 512;        // key expression, zero, FOR expression, zero
constexpr int PoolSize = 512;
constexpr int Size = 1024;
} // namespace TagHdr

// Every page (512 bytes).
namespace Page {
constexpr int Attributes = 0;    // u16 LE: 1 root, 2 leaf
constexpr int KeyCount = 2;      // u16 LE
constexpr int Left = 4;          // u32 LE: left sibling, -1 for none
constexpr int Right = 8;         // u32 LE: right sibling, -1 for none
constexpr int Entries = 12;      // interior: key bytes, recno (u32 BE), child (u32 BE)
// Leaf pages only:
constexpr int FreeBytes = 12;    // u16 LE: unused bytes
constexpr int RecnoMask = 14;    // u32 LE
constexpr int DupMask = 18;      // duplicate-count mask
constexpr int TrailMask = 19;    // trailing-count mask
constexpr int RecnoBits = 20;
constexpr int DupBits = 21;
constexpr int TrailBits = 22;
constexpr int EntryBytes = 23;   // bytes per packed entry
constexpr int LeafEntries = 24;  // packed entries; key bytes from the page end backwards
} // namespace Page



int bitsFor(uint64_t v)
{
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

constexpr int kLeafRoom = 512 - Page::LeafEntries;
constexpr int kInteriorRoom = 512 - Page::Entries;
constexpr int kMaxDepth = 32;

int64_t link(uint32_t v) { return v == 0xFFFFFFFFu ? -1 : int64_t(v); }
uint32_t unlink(int64_t v) { return v < 0 ? 0xFFFFFFFFu : uint32_t(v); }

struct LeafLayout {
    int dupBits, recBits, bytes;
};

LeafLayout leafLayout(const CdxNode &n, int keyLength)
{
    uint32_t maxRec = 0;
    for (const CdxEntry &e : n.entries)
        maxRec = std::max(maxRec, e.recno);
    LeafLayout l;
    l.dupBits = bitsFor(uint64_t(keyLength));
    const int need = std::max(1, bitsFor(maxRec)) + 2 * l.dupBits;
    l.bytes = std::max(3, (need + 7) / 8);
    l.recBits = std::min(32, l.bytes * 8 - 2 * l.dupBits);
    return l;
}

int trailOf(const uint8_t *key, int len, uint8_t pad)
{
    int t = 0;
    while (t < len && key[len - 1 - t] == pad)
        ++t;
    return t;
}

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
    for (size_t i = 0; i < n.entries.size(); ++i) {
        const uint8_t *k = n.KeyAt(i);
        const int trail = trailOf(k, keyLength, pad);
        const int dup = prev ? dupOf(prev, k, keyLength - trail) : 0;
        size += l.bytes + keyLength - dup - trail;
        prev = k;
    }
    return size;
}

// The bytes of a tag header (expressions already in the table's code page).
QByteArray tagHeader(int64_t root, int keyLength, uint8_t options, bool descending, const QByteArray &key,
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

} // namespace

// ---------------------------------------------------------------------------
// CdxIndex

CdxIndex::CdxIndex(const QString &path, const DbfFile &table, bool readOnly, bool exclusive)
    : m_path(path), m_table(&table), m_readOnly(readOnly), m_exclusive(exclusive)
{
    m_file = SharedFile::Open(path, readOnly);
    if (m_exclusive && !m_file->Lock(LockOffset, 1, readOnly ? LockKind::Shared : LockKind::Exclusive, 0))
        throw EDatabaseError(QStringLiteral("Index %1 is in use by another user").arg(path));
    try {
        ReadGuard guard(*this);
        loadDirectory();
    } catch (...) {
        clearCache(); // no destructor runs: the pool must not keep our pages
        if (m_exclusive)
            m_file->Unlock(LockOffset, 1);
        throw;
    }
}

CdxIndex::~CdxIndex()
{
    clearCache();
    if (m_exclusive)
        m_file->Unlock(LockOffset, 1);
}

void CdxIndex::fail(const QString &what) const
{
    throw EDatabaseError(QStringLiteral("%1 is not a valid compound index: %2").arg(m_path, what));
}

CdxTag *CdxIndex::FindTag(const QString &name) const
{
    const QString n = name.trimmed();
    for (const auto &t : m_tags)
        if (t->m_name.compare(n, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

std::unique_ptr<CdxTag> CdxIndex::readTagHeader(const QString &name, int64_t offset)
{
    if (offset < 0 || offset % PageSize || offset + TagHdr::Size > m_size)
        fail(QStringLiteral("tag %1 has its header at %2").arg(name).arg(offset));
    uint8_t h[TagHdr::Size];
    m_file->ReadExact(offset, h, TagHdr::Size, "a tag header");
    auto tag = std::unique_ptr<CdxTag>(new CdxTag);
    tag->m_index = this;
    tag->m_name = name;
    tag->m_header = offset;
    tag->m_keyLength = qFromLittleEndian<quint16>(h + TagHdr::KeyLength);
    const uint8_t options = h[TagHdr::Options];
    tag->m_unique = options & 0x01;
    tag->m_descending = qFromLittleEndian<quint16>(h + TagHdr::Descending) != 0;
    if (tag->m_keyLength < 1 || tag->m_keyLength > 240)
        fail(QStringLiteral("tag %1 has key length %2").arg(name).arg(tag->m_keyLength));
    // The pool holds the key expression and then the FOR expression, each
    // ended by a zero byte.
    const char *pool = reinterpret_cast<const char *>(h + TagHdr::Pool);
    const size_t keyLen = strnlen(pool, TagHdr::PoolSize);
    const QByteArray keyBytes(pool, qsizetype(keyLen));
    QByteArray forBytes;
    if (keyLen + 1 < TagHdr::PoolSize)
        forBytes = QByteArray(pool + keyLen + 1, qsizetype(strnlen(pool + keyLen + 1, TagHdr::PoolSize - keyLen - 1)));
    tag->m_keyText = m_table->CodePage().Decode(keyBytes).trimmed();
    tag->m_forText = (options & 0x08) ? m_table->CodePage().Decode(forBytes).trimmed() : QString();
    try {
        tag->m_key = Expression::Compile(tag->m_keyText, *m_table);
        if (!tag->m_forText.isEmpty())
            tag->m_for = Expression::Compile(tag->m_forText, *m_table);
        if (tag->m_for.IsValid() && tag->m_for.Type() != XValue::Logical)
            throw EDatabaseError(QStringLiteral("the FOR expression is not logical"));
        const auto type = tag->m_key.Type();
        tag->m_kind = type == XValue::Character ? 'C' : type == XValue::Logical ? 'L' : 'N';
        if (tag->m_kind == 'N' && tag->m_keyLength != 8)
            throw EDatabaseError(QStringLiteral("numeric key of length %1").arg(tag->m_keyLength));
    } catch (const rtl::Exception &e) {
        tag->m_compileError = e.Message();
        tag->m_key = Expression();
        tag->m_for = Expression();
        tag->m_kind = 'C';
    }
    return tag;
}

void CdxIndex::loadDirectory()
{
    uint8_t h[16];
    if (m_size < TagHdr::Size + PageSize)
        fail(QStringLiteral("the file is too short"));
    m_file->ReadExact(0, h, 16, "the index header");
    const int keyLength = qFromLittleEndian<quint16>(h + TagHdr::KeyLength);
    if (keyLength < 1 || keyLength > 240)
        fail(QStringLiteral("the tag directory has key length %1").arg(keyLength));
    m_directory.reset(new CdxTag);
    m_directory->m_index = this;
    m_directory->m_name = QStringLiteral("(directory)");
    m_directory->m_header = 0;
    m_directory->m_keyLength = keyLength;
    m_directory->m_directory = true;
    m_directory->m_kind = 'C';
    m_directory->m_order = Collation::Machine();
    m_tags.clear();
    for (const CdxEntry &e : m_directory->Entries()) {
        QByteArray n = e.key;
        while (!n.isEmpty() && (n.endsWith(' ') || n.endsWith('\0')))
            n.chop(1);
        const QString name = QString::fromLatin1(n);
        if (name.isEmpty())
            fail(QStringLiteral("a tag without name"));
        m_tags.push_back(readTagHeader(name, int64_t(e.recno)));
    }
}

void CdxIndex::sync()
{
    uint8_t c[4];
    m_file->ReadExact(TagHdr::Counter, c, 4, "the index header");
    const uint32_t counter = qFromLittleEndian<quint32>(c);
    const int64_t size = m_file->Size();
    if (counter != m_counter || size != m_size) {
        ++m_generation;
        clearCache();
        m_counter = counter;
        m_size = size;
    }
    m_nextPage = std::max(m_nextPage, (m_size + PageSize - 1) / PageSize * PageSize);
}

CdxIndex::ReadGuard::ReadGuard(CdxIndex &index) : m_index(index)
{
    if (m_index.m_readDepth == 0 && m_index.m_writeDepth == 0) {
        if (!m_index.m_exclusive
            && !m_index.m_file->Lock(LockOffset, 1, LockKind::Shared, LockSettings().Index))
            throw EDatabaseError(QStringLiteral("Index %1 is locked by another user").arg(m_index.m_path));
        try {
            m_index.sync();
        } catch (...) {
            if (!m_index.m_exclusive)
                m_index.m_file->Unlock(LockOffset, 1);
            throw;
        }
    }
    ++m_index.m_readDepth;
}

CdxIndex::ReadGuard::~ReadGuard()
{
    if (--m_index.m_readDepth == 0 && m_index.m_writeDepth == 0 && !m_index.m_exclusive)
        m_index.m_file->Unlock(LockOffset, 1);
}

CdxIndex::WriteGuard::WriteGuard(CdxIndex &index) : m_index(index)
{
    if (m_index.m_readOnly)
        throw EDatabaseError(QStringLiteral("Index %1 is open read-only").arg(m_index.m_path));
    if (m_index.m_writeDepth == 0) {
        if (m_index.m_readDepth > 0)
            throw EDatabaseError(QStringLiteral("Index %1: change requested while reading").arg(m_index.m_path));
        if (!m_index.m_exclusive
            && !m_index.m_file->Lock(LockOffset, 1, LockKind::Exclusive, LockSettings().Index))
            throw EDatabaseError(QStringLiteral("Index %1 is locked by another user").arg(m_index.m_path));
        try {
            m_index.sync();
        } catch (...) {
            if (!m_index.m_exclusive)
                m_index.m_file->Unlock(LockOffset, 1);
            throw;
        }
        m_index.m_changed = false;
    }
    ++m_index.m_writeDepth;
}

CdxIndex::WriteGuard::~WriteGuard()
{
    if (--m_index.m_writeDepth == 0) {
        if (m_index.m_changed) {
            try {
                m_index.m_size = m_index.m_file->Size();
            } catch (...) {
                m_index.m_size = -1; // forces a reload on the next read
            }
            m_index.m_changed = false;
        }
        if (!m_index.m_exclusive)
            m_index.m_file->Unlock(LockOffset, 1);
    }
}

void CdxIndex::beginChange()
{
    if (m_changed)
        return;
    ++m_counter;
    uint8_t c[4];
    qToLittleEndian<quint32>(m_counter, c);
    m_file->WriteAt(TagHdr::Counter, c, 4);
    m_changed = true;
    ++m_generation;
}

int64_t CdxIndex::allocatePage()
{
    m_nextPage = std::max(m_nextPage, (m_size + PageSize - 1) / PageSize * PageSize);
    const int64_t off = m_nextPage;
    if (off + PageSize > int64_t(0xFFFFFE00))
        throw EDatabaseError(QStringLiteral("Index %1 is full").arg(m_path));
    m_nextPage += PageSize;
    return off;
}

std::shared_ptr<CdxNode> CdxIndex::decode(int64_t offset, const uint8_t *page, int keyLength, uint8_t pad) const
{
    auto n = std::make_shared<CdxNode>();
    n->offset = offset;
    n->attr = qFromLittleEndian<quint16>(page + Page::Attributes);
    const int count = qFromLittleEndian<quint16>(page + Page::KeyCount);
    n->left = link(qFromLittleEndian<quint32>(page + Page::Left));
    n->right = link(qFromLittleEndian<quint32>(page + Page::Right));
    if (n->attr > 3)
        fail(QStringLiteral("page %1 has attributes %2").arg(offset).arg(n->attr));
    n->entries.resize(size_t(count));
    if (n->IsLeaf()) {
        const uint32_t recMask = qFromLittleEndian<quint32>(page + Page::RecnoMask);
        const uint8_t dupMask = page[Page::DupMask], trailMask = page[Page::TrailMask];
        const int recBits = page[Page::RecnoBits], dupBits = page[Page::DupBits], trailBits = page[Page::TrailBits],
                  bytes = page[Page::EntryBytes];
        if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > bytes * 8 || recBits > 32 || count * bytes > kLeafRoom)
            fail(QStringLiteral("leaf page %1 has a bad layout").arg(offset));
        int pos = PageSize;
        const int infoEnd = Page::LeafEntries + count * bytes;
        n->keys.assign(size_t(count) * size_t(keyLength), pad);
        for (int i = 0; i < count; ++i) {
            uint64_t v = 0;
            for (int b = bytes - 1; b >= 0; --b)
                v = v << 8 | page[Page::LeafEntries + i * bytes + b];
            const uint32_t rec = uint32_t(v) & recMask;
            const int dup = int((v >> recBits) & dupMask);
            const int trail = int((v >> (recBits + dupBits)) & trailMask);
            if (dup + trail > keyLength || (i == 0 && dup > 0))
                fail(QStringLiteral("leaf page %1 has a bad key %2").arg(offset).arg(i));
            const int len = keyLength - dup - trail;
            pos -= len;
            if (pos < infoEnd)
                fail(QStringLiteral("leaf page %1 overflows").arg(offset));
            uint8_t *kd = n->keys.data() + size_t(i) * size_t(keyLength);
            if (dup > 0)
                std::memcpy(kd, kd - keyLength, size_t(dup));
            if (len > 0)
                std::memcpy(kd + dup, page + pos, size_t(len));
            n->entries[size_t(i)].recno = rec;
        }
    } else {
        if (count * (keyLength + 8) > kInteriorRoom)
            fail(QStringLiteral("page %1 holds too many keys").arg(offset));
        n->keys.resize(size_t(count) * size_t(keyLength));
        for (int i = 0; i < count; ++i) {
            const uint8_t *p = page + Page::Entries + i * (keyLength + 8);
            CdxEntry &e = n->entries[size_t(i)];
            std::memcpy(n->keys.data() + size_t(i) * size_t(keyLength), p, size_t(keyLength));
            e.recno = qFromBigEndian<quint32>(p + keyLength);
            e.child = qFromBigEndian<quint32>(p + keyLength + 4);
            if (e.child % PageSize || e.child < uint32_t(PageSize))
                fail(QStringLiteral("page %1 points to %2").arg(offset).arg(e.child));
        }
    }
    n->keyLength = keyLength;
    n->pad = pad;
    return n;
}

bool CdxIndex::fits(const CdxNode &node, int keyLength, uint8_t pad)
{
    if (!node.IsLeaf())
        return int(node.entries.size()) * (keyLength + 8) <= kInteriorRoom;
    const LeafLayout l = leafLayout(node, keyLength);
    return leafSize(node, keyLength, pad, l) <= kLeafRoom;
}

QByteArray CdxIndex::encode(const CdxNode &node, int keyLength, uint8_t pad)
{
    // Every key must have the tag's length: a node decoded for another tag
    // would otherwise be read past its keys.
    for (size_t i = 0; i < node.entries.size(); ++i)
        if (node.KeySize(i) != size_t(keyLength))
            throw EDatabaseError(QStringLiteral("Index page %1 holds a key of %2 bytes in a tag of %3-byte keys")
                                     .arg(node.offset).arg(node.KeySize(i)).arg(keyLength));
    QByteArray out(PageSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(out.data());
    qToLittleEndian<quint16>(node.attr, p + Page::Attributes);
    qToLittleEndian<quint16>(uint16_t(node.entries.size()), p + Page::KeyCount);
    qToLittleEndian<quint32>(unlink(node.left), p + Page::Left);
    qToLittleEndian<quint32>(unlink(node.right), p + Page::Right);
    // A damaged page read from the file may hold more than our layout of
    // it can: an error, not a write past the page.
    auto tooMany = [&] {
        return EDatabaseError(QStringLiteral("Index page %1 holds more keys than fit in a page").arg(node.offset));
    };
    if (!node.IsLeaf()) {
        if (int(node.entries.size()) * (keyLength + 8) > kInteriorRoom)
            throw tooMany();
        for (size_t i = 0; i < node.entries.size(); ++i) {
            uint8_t *e = p + Page::Entries + i * size_t(keyLength + 8);
            const CdxEntry &ent = node.entries[i];
            std::memcpy(e, node.KeyAt(i), size_t(keyLength));
            qToBigEndian<quint32>(ent.recno, e + keyLength);
            qToBigEndian<quint32>(ent.child, e + keyLength + 4);
        }
        return out;
    }
    const LeafLayout l = leafLayout(node, keyLength);
    // Packed in one pass; the room is checked as the keys go.
    int pos = PageSize;
    const uint8_t *prev = nullptr;
    const int infoStart = Page::LeafEntries;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        const uint8_t *k = node.KeyAt(i);
        const int trail = trailOf(k, keyLength, pad);
        const int dup = prev ? dupOf(prev, k, keyLength - trail) : 0;
        const int len = keyLength - dup - trail;
        pos -= len;
        if (pos < infoStart + int(i + 1) * l.bytes)
            throw tooMany();
        const uint64_t v = uint64_t(node.entries[i].recno) | uint64_t(dup) << l.recBits
            | uint64_t(trail) << (l.recBits + l.dupBits);
        for (int b = 0; b < l.bytes; ++b)
            p[Page::LeafEntries + int(i) * l.bytes + b] = uint8_t(v >> (8 * b));
        std::memcpy(p + pos, k + dup, size_t(len));
        prev = k;
    }
    const int used = PageSize - pos + int(node.entries.size()) * l.bytes;
    qToLittleEndian<quint16>(uint16_t(kLeafRoom - used), p + Page::FreeBytes);
    qToLittleEndian<quint32>(l.recBits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << l.recBits) - 1, p + Page::RecnoMask);
    p[Page::DupMask] = uint8_t((1u << l.dupBits) - 1);
    p[Page::TrailMask] = uint8_t((1u << l.dupBits) - 1);
    p[Page::RecnoBits] = uint8_t(l.recBits);
    p[Page::DupBits] = uint8_t(l.dupBits);
    p[Page::TrailBits] = uint8_t(l.dupBits);
    p[Page::EntryBytes] = uint8_t(l.bytes);
    return out;
}

std::shared_ptr<const CdxNode> CdxIndex::cachedNode(int64_t offset, int keyLength, uint8_t pad)
{
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    const auto it = m_cache.find(uint32_t(offset / PageSize));
    if (it == m_cache.end())
        return nullptr;
    const CdxNode &n = *it->second->node;
    if (n.keyLength != keyLength || n.pad != pad)
        return nullptr;
    pool.Touch(&it->second->item);
    return it->second->node;
}

void CdxIndex::cacheNode(std::shared_ptr<const CdxNode> node)
{
    const uint32_t page = uint32_t(node->offset / PageSize);
    auto slot = std::make_unique<PageSlot>();
    slot->item.owner = this;
    slot->item.key = page;
    slot->item.bytes = node->Footprint() + sizeof(PageSlot) + 48;
    slot->node = std::move(node);
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    const auto it = m_cache.find(page);
    if (it != m_cache.end()) {
        pool.Remove(&it->second->item);
        m_cache.erase(it);
    }
    if (!pool.MakeRoom(slot->item.bytes, this, true))
        return;
    pool.Insert(&slot->item);
    m_cache.emplace(page, std::move(slot));
}

void CdxIndex::Evicted(CachePool::Item *item)
{
    const auto it = m_cache.find(uint32_t(item->key));
    if (it != m_cache.end() && &it->second->item == item)
        m_cache.erase(it);
}

void CdxIndex::clearCache()
{
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    for (auto &slot : m_cache)
        pool.Remove(&slot.second->item);
    m_cache.clear();
}

std::shared_ptr<const CdxNode> CdxIndex::Node(int64_t offset, int keyLength, uint8_t pad)
{
    if (m_readDepth == 0 && m_writeDepth == 0 && !m_exclusive)
        throw EDatabaseError(QStringLiteral("Index %1 read without a lock").arg(m_path));
    if (offset >= 0)
        if (auto hit = cachedNode(offset, keyLength, pad))
            return hit;
    if (offset < 512 || offset % PageSize || offset + PageSize > m_size)
        fail(QStringLiteral("a page offset %1 outside the file").arg(offset));
    uint8_t page[PageSize];
    m_file->ReadExact(offset, page, PageSize, "an index page");
    std::shared_ptr<const CdxNode> n = decode(offset, page, keyLength, pad);
    cacheNode(n);
    return n;
}

std::shared_ptr<const CdxNode> CdxIndex::writeNode(const CdxNode &node, int keyLength, uint8_t pad)
{
    beginChange();
    const QByteArray page = encode(node, keyLength, pad);
    m_file->WriteAt(node.offset, page.constData(), PageSize);
    m_size = std::max(m_size, node.offset + PageSize);
    // The page's one cached view is this one now.
    auto cached = std::make_shared<CdxNode>(node);
    cached->IndexKeys(keyLength);
    cached->pad = pad;
    cached->orderSeen = true; // its keys were placed in the order in use
    cacheNode(cached);
    return cached;
}

void CdxIndex::writeTagHeader(int64_t offset, int keyLength, uint8_t options, bool descending, const QString &keyExpr,
                              const QString &forExpr, int64_t root)
{
    const QByteArray key = m_table->CodePage().Encode(keyExpr);
    const QByteArray forB = m_table->CodePage().Encode(forExpr);
    if (key.size() + forB.size() + 2 > TagHdr::PoolSize)
        throw EDatabaseError(QStringLiteral("Index expressions are too long"));
    const QByteArray h = tagHeader(root, keyLength, options, descending, key, forB);
    beginChange();
    m_file->WriteAt(offset, h.constData(), TagHdr::Size);
    m_size = std::max(m_size, offset + TagHdr::Size);
}

QByteArray CdxIndex::emptyImage(uint32_t counter)
{
    // The tag directory: 10-byte tag names, compact compound index, and an
    // empty root leaf right after its header.
    QByteArray data = tagHeader(TagHdr::Size, 10, 0xE0, false, QByteArray(), QByteArray());
    qToLittleEndian<quint32>(counter, data.data() + TagHdr::Counter);
    CdxNode root;
    root.offset = TagHdr::Size;
    root.attr = CdxNode::Root | CdxNode::Leaf;
    data.append(encode(root, 10, ' '));
    return data;
}

void CdxIndex::CreateEmpty(const QString &path)
{
    const QByteArray data = emptyImage(0);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw EDatabaseError(QStringLiteral("Cannot create index %1: %2").arg(path, f.errorString()));
}

void CdxIndex::buildTag(CdxTag &tag, std::vector<CdxEntry> entries)
{
    const int kl = tag.m_keyLength;
    const uint8_t pad = tag.pad();
    // Leaves, filled as far as they go.
    std::vector<CdxNode> level;
    {
        CdxNode cur;
        cur.attr = CdxNode::Leaf;
        for (CdxEntry &e : entries) {
            cur.entries.push_back(std::move(e));
            if (!fits(cur, kl, pad)) {
                CdxEntry last = std::move(cur.entries.back());
                cur.entries.pop_back();
                level.push_back(std::move(cur));
                cur = CdxNode();
                cur.attr = CdxNode::Leaf;
                cur.entries.push_back(std::move(last));
            }
        }
        level.push_back(std::move(cur));
    }
    const int capacity = kInteriorRoom / (kl + 8);
    for (;;) {
        for (CdxNode &n : level)
            n.offset = allocatePage();
        for (size_t i = 0; i < level.size(); ++i) {
            level[i].left = i > 0 ? level[i - 1].offset : -1;
            level[i].right = i + 1 < level.size() ? level[i + 1].offset : -1;
        }
        if (level.size() == 1) {
            level[0].attr |= CdxNode::Root;
            writeNode(level[0], kl, pad);
            tag.m_root = level[0].offset;
            tag.m_rootGeneration = m_generation;
            return;
        }
        std::vector<CdxNode> up;
        CdxNode cur;
        for (CdxNode &n : level) {
            writeNode(n, kl, pad);
            cur.entries.push_back(CdxEntry{n.entries.back().key, n.entries.back().recno, uint32_t(n.offset)});
            if (int(cur.entries.size()) == capacity) {
                up.push_back(std::move(cur));
                cur = CdxNode();
            }
        }
        if (!cur.entries.empty())
            up.push_back(std::move(cur));
        level = std::move(up);
    }
}

void CdxIndex::AddTag(const QString &name, const QString &keyExpr, const QString &forExpr, bool descending, bool unique)
{
    const QString tagName = name.trimmed().toUpper();
    if (tagName.isEmpty() || tagName.size() > 10)
        throw EDatabaseError(QStringLiteral("Invalid tag name '%1': 1 to 10 characters").arg(name));
    for (QChar c : tagName)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            throw EDatabaseError(QStringLiteral("Invalid tag name '%1'").arg(name));
    if (FindTag(tagName))
        throw EDatabaseError(QStringLiteral("Tag %1 already exists in %2").arg(tagName, m_path));
    WriteGuard guard(*this);
    auto tag = std::unique_ptr<CdxTag>(new CdxTag);
    tag->m_index = this;
    tag->m_name = tagName;
    tag->m_keyText = keyExpr.trimmed();
    tag->m_forText = forExpr.trimmed();
    tag->m_descending = descending;
    tag->m_unique = unique;
    tag->m_key = Expression::Compile(tag->m_keyText, *m_table);
    if (!tag->m_forText.isEmpty()) {
        tag->m_for = Expression::Compile(tag->m_forText, *m_table);
        if (tag->m_for.Type() != XValue::Logical)
            throw EDatabaseError(QStringLiteral("The FOR expression of tag %1 is not logical").arg(tagName));
    }
    const auto type = tag->m_key.Type();
    tag->m_kind = type == XValue::Character ? 'C' : type == XValue::Logical ? 'L' : 'N';
    tag->m_keyLength = tag->m_kind == 'C' ? tag->m_key.Width() : tag->m_kind == 'L' ? 1 : 8;
    if (tag->m_keyLength < 1 || tag->m_keyLength > 240)
        throw EDatabaseError(QStringLiteral("The key of tag %1 is %2 bytes long; 1 to 240 are allowed")
                                 .arg(tagName)
                                 .arg(tag->m_keyLength));
    tag->m_header = allocatePage();
    allocatePage();
    tag->m_rootGeneration = 0;

    // Keys of every record, deleted ones included.
    std::vector<CdxEntry> entries;
    DbfFile &table = const_cast<DbfFile &>(*m_table);
    const uint32_t count = table.RefreshRecordCount();
    std::vector<uint8_t> rec(size_t(table.RecordLength()));
    for (uint32_t r = 1; r <= count; ++r) {
        table.ReadRecord(r, rec.data(), DbfFile::Read::Scan);
        QByteArray key;
        if (tag->KeyOfRecord(rec.data(), r, key))
            entries.push_back(CdxEntry{key, r, 0});
    }
    if (tag->m_kind == 'C')
        tag->m_order = DefaultCollation() == CollationKind::Machine ? Collation::Machine()
                                                                     : Collation::National(table.CodePage().Number());
    else
        tag->m_order = Collation::Machine();
    const Collation &order = *tag->m_order;
    const int kl = tag->m_keyLength;
    std::stable_sort(entries.begin(), entries.end(), [&](const CdxEntry &a, const CdxEntry &b) {
        const int c = order.Compare(reinterpret_cast<const uint8_t *>(a.key.constData()),
                                    reinterpret_cast<const uint8_t *>(b.key.constData()), size_t(kl));
        return c != 0 ? c < 0 : a.recno < b.recno;
    });
    if (unique) {
        auto last = std::unique(entries.begin(), entries.end(),
                                [](const CdxEntry &a, const CdxEntry &b) { return a.key == b.key; });
        entries.erase(last, entries.end());
    }
    buildTag(*tag, std::move(entries));
    uint8_t options = 0x60;
    if (unique)
        options |= 0x01;
    if (!tag->m_forText.isEmpty())
        options |= 0x08;
    writeTagHeader(tag->m_header, kl, options, descending, tag->m_keyText, tag->m_forText, tag->m_root);
    // The directory entry makes the tag part of the index.
    QByteArray dirKey = tagName.toLatin1();
    dirKey.append(QByteArray(m_directory->m_keyLength - dirKey.size(), ' '));
    m_directory->Insert(dirKey.left(m_directory->m_keyLength), uint32_t(tag->m_header));
    m_tags.push_back(std::move(tag));
    std::sort(m_tags.begin(), m_tags.end(), [](const auto &a, const auto &b) { return a->m_name < b->m_name; });
}

void CdxIndex::Rebuild()
{
    if (!m_exclusive)
        throw EDatabaseError(QStringLiteral("Rebuilding %1 needs exclusive use of the table").arg(m_path));
    struct Def {
        QString name, key, forExpr;
        bool descending, unique;
    };
    std::vector<Def> defs;
    for (const auto &t : m_tags) {
        if (!t->Maintainable())
            throw EDatabaseError(QStringLiteral("Tag %1 cannot be rebuilt: %2").arg(t->m_name, t->m_compileError));
        defs.push_back({t->m_name, t->m_keyText, t->m_forText, t->m_descending, t->m_unique});
    }
    WriteGuard guard(*this);
    const uint32_t counter = m_counter + 1;
    m_file->Truncate(0);
    clearCache();
    m_size = 0;
    m_nextPage = 0;
    {
        const QByteArray data = emptyImage(counter);
        m_file->WriteAt(0, data.constData(), data.size());
    }
    m_counter = counter;
    m_changed = true;
    ++m_generation;
    m_size = m_file->Size();
    m_nextPage = m_size;
    m_tags.clear();
    loadDirectory();
    for (const Def &d : defs)
        AddTag(d.name, d.key, d.forExpr, d.descending, d.unique);
}

// ---------------------------------------------------------------------------
// CdxTag

bool CdxTag::KeyOfRecord(const uint8_t *rec, uint32_t recno, QByteArray &key) const
{
    if (!m_key.IsValid())
        throw EDatabaseError(
            QStringLiteral("Tag %1 (%2) cannot be kept up to date: %3").arg(m_name, m_keyText, m_compileError));
    if (m_for.IsValid() && !m_for.IsTrue(rec, recno))
        return false;
    key = m_key.Key(rec, recno, m_keyLength);
    return true;
}

template <class Visit>
void CdxTag::walkLeaves(bool noteOrder, Visit &&visit)
{
    auto page = [&](int64_t offset) { return noteOrder ? node(offset) : m_index->Node(offset, m_keyLength, pad()); };
    struct Frame {
        std::shared_ptr<const CdxNode> node;
        size_t i;
    };
    std::vector<Frame> stack;
    stack.push_back({page(root()), 0});
    size_t visited = 0;
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.node->IsLeaf()) {
            visit(*f.node);
            stack.pop_back();
            continue;
        }
        if (f.i >= f.node->entries.size()) {
            stack.pop_back();
            continue;
        }
        const int64_t child = int64_t(f.node->entries[f.i++].child);
        if (stack.size() >= size_t(kMaxDepth))
            m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(kMaxDepth));
        if (++visited > size_t(m_index->m_size / CdxIndex::PageSize) + 1)
            m_index->fail(QStringLiteral("tag %1 has a page cycle").arg(m_name));
        stack.push_back({page(child), 0});
    }
}

const Collation &CdxTag::Order()
{
    if (m_order)
        return *m_order;
    if (m_kind != 'C' || m_directory) {
        m_order = Collation::Machine();
        return *m_order;
    }
    // Every adjacent pair of keys, walked by descent.
    CdxIndex::ReadGuard guard(*m_index);
    CollationDetector detector(m_index->Table().CodePage().Number());
    walkLeaves(false, [&](const CdxNode &leaf) {
        for (size_t i = 0; i < leaf.entries.size(); ++i)
            detector.Add(leaf.KeyAt(i), leaf.KeySize(i));
    });
    m_order = detector.Result();
    return *m_order;
}

int CdxTag::CompareKeys(const uint8_t *a, const uint8_t *b, size_t len)
{
    if (m_order || m_kind != 'C' || m_directory)
        return Order().Compare(a, b, len);
    // Not known yet: where the byte order and the code page's national order
    // agree on the first bytes that differ (always for two ASCII bytes), so
    // does an order learnt from the tree unless its pages showed otherwise
    // (seeOrder); elsewhere the order is read off the tree first.
    if (std::memcmp(a, b, len) == 0)
        return 0;
    for (size_t i = 0; i < len; ++i) {
        if (a[i] != b[i]) {
            const int machine = int(a[i]) - int(b[i]);
            if (a[i] < 0x80 && b[i] < 0x80)
                return machine;
            const Collation &national = nationalOrder();
            const int nat = int(national.Weight(a[i])) - int(national.Weight(b[i]));
            if ((machine < 0) == (nat < 0))
                return machine;
            return Order().Compare(a + i, b + i, len - i);
        }
    }
    return 0;
}

const Collation &CdxTag::nationalOrder()
{
    if (!m_national)
        m_national = Collation::National(m_index->Table().CodePage().Number());
    return *m_national;
}

void CdxTag::seeOrder(const CdxNode &n)
{
    // Neighbours out of the byte order or of the national order rule that
    // order out; a tree that rules out both was written in another order:
    // learn it now.
    n.orderSeen = true;
    const Collation &national = nationalOrder();
    for (size_t i = 1; i < n.entries.size() && !(m_notMachine && m_notNational); ++i) {
        const uint8_t *a = n.KeyAt(i - 1), *b = n.KeyAt(i);
        const size_t len = std::min(n.KeySize(i - 1), n.KeySize(i));
        for (size_t j = 0; j < len; ++j) {
            if (a[j] != b[j]) {
                m_notMachine = m_notMachine || a[j] > b[j];
                m_notNational = m_notNational || national.Weight(a[j]) > national.Weight(b[j]);
                break;
            }
        }
    }
    if (m_notMachine && m_notNational)
        Order();
}

void CdxNode::IndexKeys(int length)
{
    if (!keys.empty() && keyLength == length)
        return;
    if (!keys.empty())
        *this = Editable();
    keyLength = length;
    for (const CdxEntry &e : entries)
        if (e.key.size() != length)
            return;
    keys.resize(entries.size() * size_t(length));
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(keys.data() + i * size_t(length), entries[i].key.constData(), size_t(length));
        entries[i].key = QByteArray();
    }
}

CdxNode CdxNode::Editable() const
{
    CdxNode n = *this;
    if (!keys.empty()) {
        for (size_t i = 0; i < n.entries.size(); ++i)
            n.entries[i].key = Key(i);
        n.keys.clear();
    }
    return n;
}

void CdxNode::InsertEntry(size_t i, const QByteArray &key, uint32_t recno, uint32_t child)
{
    if (!keys.empty() || (entries.empty() && keyLength > 0 && key.size() == keyLength)) {
        if (key.size() != keyLength) {
            *this = Editable();
        } else {
            keys.insert(keys.begin() + qsizetype(i) * keyLength, reinterpret_cast<const uint8_t *>(key.constData()),
                        reinterpret_cast<const uint8_t *>(key.constData()) + keyLength);
            entries.insert(entries.begin() + qsizetype(i), CdxEntry{QByteArray(), recno, child});
            return;
        }
    }
    entries.insert(entries.begin() + qsizetype(i), CdxEntry{key, recno, child});
}

void CdxNode::EraseEntry(size_t i)
{
    if (!keys.empty())
        keys.erase(keys.begin() + qsizetype(i) * keyLength, keys.begin() + qsizetype(i + 1) * keyLength);
    entries.erase(entries.begin() + qsizetype(i));
}

void CdxNode::SetEntry(size_t i, const QByteArray &key, uint32_t recno)
{
    if (!keys.empty() && key.size() != keyLength)
        *this = Editable();
    if (!keys.empty())
        std::memcpy(keys.data() + i * size_t(keyLength), key.constData(), size_t(keyLength));
    else
        entries[i].key = key;
    entries[i].recno = recno;
}

void CdxNode::AssignRange(const CdxNode &n, size_t from, size_t to)
{
    entries.assign(n.entries.begin() + qsizetype(from), n.entries.begin() + qsizetype(to));
    keyLength = n.keyLength;
    if (n.keys.empty())
        keys.clear();
    else
        keys.assign(n.keys.begin() + qsizetype(from) * n.keyLength, n.keys.begin() + qsizetype(to) * n.keyLength);
}

size_t CdxNode::Footprint() const
{
    size_t bytes = sizeof(CdxNode) + entries.capacity() * sizeof(CdxEntry) + keys.capacity();
    if (keys.empty())
        for (const CdxEntry &e : entries)
            bytes += size_t(e.key.capacity()) + 24;
    return bytes;
}

int CdxTag::compareKeyed(const uint8_t *a, size_t alen, uint32_t ra, const QByteArray &b, uint32_t rb)
{
    const size_t blen = size_t(b.size());
    const int c = CompareKeys(a, reinterpret_cast<const uint8_t *>(b.constData()), std::min(alen, blen));
    if (c != 0)
        return c;
    if (alen != blen)
        return alen < blen ? -1 : 1;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

int CdxTag::CompareEntry(const CdxNode &n, size_t i, const QByteArray &b, uint32_t rb)
{
    return compareKeyed(n.KeyAt(i), n.KeySize(i), n.entries[i].recno, b, rb);
}

int CdxTag::CompareEntries(const QByteArray &a, uint32_t ra, const QByteArray &b, uint32_t rb)
{
    return compareKeyed(reinterpret_cast<const uint8_t *>(a.constData()), size_t(a.size()), ra, b, rb);
}

int64_t CdxTag::root()
{
    if (m_rootGeneration != m_index->m_generation) {
        uint8_t r[4];
        m_index->m_file->ReadExact(m_header, r, 4, "a tag header");
        m_root = int64_t(qFromLittleEndian<quint32>(r));
        m_rootGeneration = m_index->m_generation;
    }
    return m_root;
}

void CdxTag::writeRoot(int64_t offset)
{
    uint8_t r[4];
    qToLittleEndian<quint32>(uint32_t(offset), r);
    m_index->beginChange();
    m_index->m_file->WriteAt(m_header, r, 4);
    m_root = offset;
    m_rootGeneration = m_index->m_generation;
}

std::shared_ptr<const CdxNode> CdxTag::node(int64_t offset)
{
    auto n = m_index->Node(offset, m_keyLength, pad());
    if (!m_order && m_kind == 'C' && !m_directory && !n->orderSeen)
        seeOrder(*n);
    return n;
}

std::shared_ptr<const CdxNode> CdxTag::put(const CdxNode &n)
{
    return m_index->writeNode(n, m_keyLength, pad());
}

std::vector<CdxTag::Level> CdxTag::descend(const QByteArray &key, uint32_t recno, bool)
{
    std::vector<Level> path;
    int64_t page = root();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        auto n = node(page);
        if (n->IsLeaf()) {
            int idx = 0;
            int lo = 0, hi = int(n->entries.size());
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (CompareEntry(*n, size_t(mid), key, recno) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            idx = lo;
            path.push_back({n, idx});
            return path;
        }
        if (n->entries.empty())
            m_index->fail(QStringLiteral("tag %1 has an empty interior page %2").arg(m_name).arg(page));
        int lo = 0, hi = int(n->entries.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (CompareEntry(*n, size_t(mid), key, recno) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int idx = std::min(lo, int(n->entries.size()) - 1);
        path.push_back({n, idx});
        page = int64_t(n->entries[size_t(idx)].child);
    }
    m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(kMaxDepth));
}

bool CdxTag::findPath(int64_t page, const QByteArray &key, uint32_t recno, std::vector<Level> &path, int depth)
{
    if (depth >= kMaxDepth)
        m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(kMaxDepth));
    auto n = node(page);
    for (size_t i = 0; i < n->entries.size(); ++i) {
        path.push_back({n, int(i)});
        if (n->IsLeaf()) {
            if (n->entries[i].recno == recno && n->KeyEquals(i, key))
                return true;
        } else if (findPath(int64_t(n->entries[i].child), key, recno, path, depth + 1)) {
            return true;
        }
        path.pop_back();
    }
    return false;
}

void CdxTag::raiseBounds(std::vector<Level> &path, int upto, const QByteArray &key, uint32_t recno)
{
    for (int l = 0; l <= upto; ++l) {
        if (CompareEntry(*path[size_t(l)].node, size_t(path[size_t(l)].idx), key, recno) < 0) {
            CdxNode copy = *path[size_t(l)].node;
            copy.SetEntry(size_t(path[size_t(l)].idx), key, recno);
            path[size_t(l)].node = put(copy);
        }
    }
}

void CdxTag::lowerBounds(std::vector<Level> &path, int from, const CdxEntry &bound)
{
    for (int l = from; l >= 0; --l) {
        Level &lv = path[size_t(l)];
        if (lv.node->entries[size_t(lv.idx)].recno == bound.recno && lv.node->KeyEquals(size_t(lv.idx), bound.key))
            return;
        CdxNode copy = *lv.node;
        copy.SetEntry(size_t(lv.idx), bound.key, bound.recno);
        lv.node = put(copy);
        if (lv.idx != int(copy.entries.size()) - 1)
            return;
    }
}

std::vector<CdxNode> CdxTag::split(const CdxNode &n, bool appendMode)
{
    const int count = int(n.entries.size());
    auto make = [&](int from, int to) {
        CdxNode p;
        p.attr = uint16_t(n.attr & ~CdxNode::Root);
        p.AssignRange(n, size_t(from), size_t(to));
        return p;
    };
    int s = appendMode ? count - 1 : count / 2;
    CdxNode a = make(0, s), b = make(s, count);
    while (s > 1 && !CdxIndex::fits(a, m_keyLength, pad())) {
        --s;
        a = make(0, s);
        b = make(s, count);
    }
    while (s < count - 1 && !CdxIndex::fits(b, m_keyLength, pad())) {
        ++s;
        a = make(0, s);
        b = make(s, count);
    }
    if (!CdxIndex::fits(a, m_keyLength, pad()) || !CdxIndex::fits(b, m_keyLength, pad()))
        m_index->fail(QStringLiteral("tag %1: a page cannot be split").arg(m_name));
    a.offset = m_index->allocatePage();
    b.offset = m_index->allocatePage();
    a.left = n.left;
    a.right = b.offset;
    b.left = a.offset;
    b.right = n.right;
    return {a, b};
}

bool CdxTag::containsKey(const QByteArray &key)
{
    CdxCursor c(*this);
    if (!c.GoTo(key, 0) && !c.Valid())
        return false;
    return c.Valid() && c.Key() == key;
}

void CdxTag::Insert(const QByteArray &key, uint32_t recno)
{
    if (key.size() != m_keyLength)
        throw EDatabaseError(QStringLiteral("Tag %1: key of %2 bytes, %3 expected").arg(m_name).arg(key.size()).arg(m_keyLength));
    CdxIndex::WriteGuard guard(*m_index);
    if (m_unique && containsKey(key))
        return;
    std::vector<Level> path = descend(key, recno, true);
    CdxNode leaf = *path.back().node;
    const int idx = path.back().idx;
    if (idx < int(leaf.entries.size()) && leaf.entries[size_t(idx)].recno == recno && leaf.KeyEquals(size_t(idx), key))
        return;
    leaf.InsertEntry(size_t(idx), key, recno, 0);
    const bool atEnd = idx == int(leaf.entries.size()) - 1;
    const int depth = int(path.size());
    if (CdxIndex::fits(leaf, m_keyLength, pad())) {
        if (atEnd)
            raiseBounds(path, depth - 2, key, recno);
        put(leaf);
        return;
    }
    // Split: new pages, then one write that hooks them in, then the links.
    struct Relink {
        int64_t left, right, first, last;
    };
    std::vector<Relink> relinks;
    std::vector<CdxNode> pieces = split(leaf, atEnd && leaf.right < 0);
    for (const CdxNode &p : pieces)
        put(p);
    relinks.push_back({leaf.left, leaf.right, pieces.front().offset, pieces.back().offset});
    int level = depth - 2;
    for (;;) {
        if (level < 0) {
            CdxNode root;
            root.offset = m_index->allocatePage();
            root.attr = CdxNode::Root;
            for (const CdxNode &p : pieces)
                root.entries.push_back(CdxEntry{p.Last().key, p.entries.back().recno, uint32_t(p.offset)});
            put(root);
            writeRoot(root.offset);
            break;
        }
        CdxNode parent = *path[size_t(level)].node;
        const int j = path[size_t(level)].idx;
        parent.EraseEntry(size_t(j));
        for (size_t k = 0; k < pieces.size(); ++k)
            parent.InsertEntry(size_t(j) + k, pieces[k].Last().key, pieces[k].entries.back().recno,
                               uint32_t(pieces[k].offset));
        const bool lastInParent = j + int(pieces.size()) == int(parent.entries.size());
        if (CdxIndex::fits(parent, m_keyLength, pad())) {
            if (lastInParent)
                raiseBounds(path, level - 1, parent.Last().key, parent.entries.back().recno);
            put(parent);
            break;
        }
        pieces = split(parent, lastInParent && parent.right < 0);
        for (const CdxNode &p : pieces)
            put(p);
        relinks.push_back({parent.left, parent.right, pieces.front().offset, pieces.back().offset});
        --level;
    }
    for (const Relink &r : relinks) {
        if (r.left >= 0) {
            CdxNode n = *node(r.left);
            n.right = r.first;
            put(n);
        }
        if (r.right >= 0) {
            CdxNode n = *node(r.right);
            n.left = r.last;
            put(n);
        }
    }
}

bool CdxTag::Remove(const QByteArray &key, uint32_t recno)
{
    CdxIndex::WriteGuard guard(*m_index);
    std::vector<Level> path = descend(key, recno, true);
    {
        const CdxNode &leaf = *path.back().node;
        const int idx = path.back().idx;
        if (!(idx < int(leaf.entries.size()) && leaf.entries[size_t(idx)].recno == recno
              && leaf.KeyEquals(size_t(idx), key))) {
            // Not where the order puts it: look through the whole tree.
            path.clear();
            if (!findPath(root(), key, recno, path, 0))
                return false;
        }
    }
    CdxNode leaf = *path.back().node;
    const int idx = path.back().idx;
    const bool wasLast = idx == int(leaf.entries.size()) - 1;
    leaf.EraseEntry(size_t(idx));
    const int depth = int(path.size());
    if (!leaf.entries.empty() || leaf.IsRoot()) {
        path.back().node = put(leaf);
        if (wasLast && !leaf.entries.empty())
            lowerBounds(path, depth - 2, leaf.Last());
        return true;
    }
    // The page is empty: unhook it (and any parent it empties).
    std::vector<std::shared_ptr<const CdxNode>> removed{path.back().node};
    for (int level = depth - 2; level >= 0; --level) {
        CdxNode parent = *path[size_t(level)].node;
        const int j = path[size_t(level)].idx;
        const bool lastP = j == int(parent.entries.size()) - 1;
        parent.EraseEntry(size_t(j));
        if (!parent.entries.empty() || parent.IsRoot()) {
            if (parent.entries.empty())
                parent.attr = CdxNode::Root | CdxNode::Leaf;
            path[size_t(level)].node = put(parent);
            if (lastP && !parent.entries.empty())
                lowerBounds(path, level - 1, parent.Last());
            break;
        }
        removed.push_back(path[size_t(level)].node);
    }
    for (const auto &r : removed) {
        if (r->left >= 0) {
            CdxNode n = *node(r->left);
            n.right = r->right;
            put(n);
        }
        if (r->right >= 0) {
            CdxNode n = *node(r->right);
            n.left = r->left;
            put(n);
        }
    }
    return true;
}

std::vector<CdxEntry> CdxTag::Entries()
{
    CdxIndex::ReadGuard guard(*m_index);
    std::vector<CdxEntry> out;
    walkLeaves(true, [&](const CdxNode &leaf) {
        for (size_t i = 0; i < leaf.entries.size(); ++i)
            out.push_back(CdxEntry{leaf.Key(i), leaf.entries[i].recno, leaf.entries[i].child});
    });
    return out;
}

void CdxTag::checkNode(int64_t page, int depth, const CdxEntry *bound, bool strict, std::vector<int64_t> &leaves,
                       QString &fault, QByteArray &prevKey, uint32_t &prevRec, bool &havePrev)
{
    if (!fault.isEmpty())
        return;
    if (depth > kMaxDepth) {
        fault = QStringLiteral("too deep");
        return;
    }
    auto n = node(page);
    if (n->IsRoot() != (depth == 0)) {
        fault = QStringLiteral("page %1: root flag wrong").arg(page);
        return;
    }
    if (n->IsLeaf()) {
        leaves.push_back(page);
        for (size_t i = 0; i < n->entries.size(); ++i) {
            const CdxEntry &e = n->entries[i];
            if (havePrev && CompareEntry(*n, i, prevKey, prevRec) <= 0) {
                fault = QStringLiteral("page %1: keys out of order at record %2").arg(page).arg(e.recno);
                return;
            }
            prevKey = n->Key(i);
            prevRec = e.recno;
            havePrev = true;
        }
    } else {
        if (n->entries.empty()) {
            fault = QStringLiteral("page %1: empty interior page").arg(page);
            return;
        }
        for (size_t i = 0; i < n->entries.size(); ++i) {
            const CdxEntry e{n->Key(i), n->entries[i].recno, n->entries[i].child};
            checkNode(int64_t(e.child), depth + 1, &e, strict, leaves, fault, prevKey, prevRec, havePrev);
            if (!fault.isEmpty())
                return;
        }
    }
    if (bound && !n->entries.empty()) {
        const int c = CompareEntry(*n, n->entries.size() - 1, bound->key, bound->recno);
        if (strict ? c != 0 : c > 0)
            fault = QStringLiteral("page %1: bound in the parent differs from the highest key").arg(page);
    }
}

QString CdxTag::Check(bool strict)
{
    CdxIndex::ReadGuard guard(*m_index);
    QString fault;
    std::vector<int64_t> leaves;
    QByteArray prevKey;
    uint32_t prevRec = 0;
    bool havePrev = false;
    try {
        checkNode(root(), 0, nullptr, strict, leaves, fault, prevKey, prevRec, havePrev);
        if (fault.isEmpty() && strict) {
            for (size_t i = 0; i < leaves.size(); ++i) {
                auto n = node(leaves[i]);
                const int64_t wantLeft = i > 0 ? leaves[i - 1] : -1;
                const int64_t wantRight = i + 1 < leaves.size() ? leaves[i + 1] : -1;
                if (n->left != wantLeft || n->right != wantRight) {
                    fault = QStringLiteral("leaf %1: sibling links wrong").arg(leaves[i]);
                    break;
                }
            }
        }
    } catch (const rtl::Exception &e) {
        fault = e.Message();
    }
    return fault;
}

// ---------------------------------------------------------------------------
// CdxCursor

bool CdxCursor::fresh() const { return m_generation == m_tag->m_index->Generation(); }

void CdxCursor::settle()
{
    if (m_path.empty()) {
        m_valid = false;
        return;
    }
    const CdxTag::Level &l = m_path.back();
    if (l.idx < 0 || l.idx >= int(l.node->entries.size())) {
        m_valid = false;
        return;
    }
    const CdxNode &node = *l.node;
    const CdxEntry &e = node.entries[size_t(l.idx)];
    if (!node.keys.empty()) {
        // Copied from the page's key block into our own buffer: no shared
        // string to count, and the bytes are those the search just read.
        m_keyValue.resize(node.keyLength);
        std::memcpy(m_keyValue.data(), node.KeyAt(size_t(l.idx)), size_t(node.keyLength));
    } else {
        m_keyValue = e.key;
    }
    m_recno = e.recno;
    m_valid = true;
}

bool CdxCursor::physicalFirst(bool last)
{
    m_path.clear();
    int64_t page = m_tag->root();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        auto n = m_tag->node(page);
        const int idx = last ? int(n->entries.size()) - 1 : 0;
        m_path.push_back({n, n->IsLeaf() ? idx : std::max(idx, 0)});
        if (n->IsLeaf()) {
            if (n->entries.empty())
                return physicalStep(!last); // an empty page: move on
            settle();
            return m_valid;
        }
        if (n->entries.empty())
            m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
        page = int64_t(n->entries[size_t(m_path.back().idx)].child);
    }
    m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
}

bool CdxCursor::physicalStep(bool forward)
{
    if (m_path.empty()) {
        m_valid = false;
        return false;
    }
    CdxTag::Level &leaf = m_path.back();
    const int next = leaf.idx + (forward ? 1 : -1);
    if (next >= 0 && next < int(leaf.node->entries.size())) {
        leaf.idx = next;
        settle();
        return true;
    }
    // Climb to a level that can move, then go down its new child's edge.
    int level = int(m_path.size()) - 2;
    for (int guard = 0; guard < 1 << 20; ++guard) {
        while (level >= 0) {
            CdxTag::Level &l = m_path[size_t(level)];
            const int n = l.idx + (forward ? 1 : -1);
            if (n >= 0 && n < int(l.node->entries.size())) {
                l.idx = n;
                break;
            }
            --level;
        }
        if (level < 0) {
            m_valid = false;
            return false;
        }
        m_path.resize(size_t(level) + 1);
        int64_t page = int64_t(m_path.back().node->entries[size_t(m_path.back().idx)].child);
        for (;;) {
            if (m_path.size() > size_t(kMaxDepth))
                m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
            auto n = m_tag->node(page);
            const int idx = forward ? 0 : int(n->entries.size()) - 1;
            m_path.push_back({n, idx});
            if (n->IsLeaf())
                break;
            if (n->entries.empty())
                m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
            page = int64_t(n->entries[size_t(idx)].child);
        }
        if (!m_path.back().node->entries.empty()) {
            settle();
            return true;
        }
        level = int(m_path.size()) - 2; // empty leaf: keep going
    }
    m_valid = false;
    return false;
}

bool CdxCursor::First()
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    return physicalFirst(m_tag->m_descending);
}

bool CdxCursor::Last()
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    return physicalFirst(!m_tag->m_descending);
}

void CdxCursor::resync()
{
    m_generation = m_tag->m_index->Generation();
    m_path = m_tag->descend(m_keyValue, m_recno, true);
}

bool CdxCursor::step(bool forward)
{
    if (!m_valid)
        return false;
    const bool physForward = forward != m_tag->m_descending;
    if (fresh()) {
        CdxTag::Level &leaf = m_path.back();
        const int next = leaf.idx + (physForward ? 1 : -1);
        if (next >= 0 && next < int(leaf.node->entries.size())) {
            leaf.idx = next;
            settle();
            return true;
        }
    }
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    if (!fresh()) {
        const QByteArray key = m_keyValue;
        const uint32_t rec = m_recno;
        resync();
        CdxTag::Level &leaf = m_path.back();
        const bool exact = leaf.idx < int(leaf.node->entries.size()) && leaf.node->KeyEquals(size_t(leaf.idx), key)
            && leaf.node->entries[size_t(leaf.idx)].recno == rec;
        if (!exact && physForward) {
            // The entry went away; the one after it is where we stand.
            if (leaf.idx < int(leaf.node->entries.size())) {
                settle();
                return true;
            }
            leaf.idx = int(leaf.node->entries.size()) - 1;
            if (leaf.idx < 0) {
                return physicalStep(true);
            }
        }
    }
    return physicalStep(physForward);
}

uint32_t CdxCursor::RecnoAhead(int steps, bool forward) const
{
    if (!m_valid || m_path.empty())
        return 0;
    const CdxTag::Level &leaf = m_path.back();
    const int i = leaf.idx + (forward != m_tag->m_descending ? steps : -steps);
    if (i < 0 || i >= int(leaf.node->entries.size()))
        return 0;
    return leaf.node->entries[size_t(i)].recno;
}

bool CdxCursor::Next() { return step(true); }
bool CdxCursor::Prior() { return step(false); }

bool CdxCursor::GoTo(const QByteArray &key, uint32_t recno)
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    m_path = m_tag->descend(key, recno, true);
    CdxTag::Level &leaf = m_path.back();
    if (leaf.idx >= int(leaf.node->entries.size())) {
        leaf.idx = int(leaf.node->entries.size()) - 1;
        if (!physicalStep(true))
            return false;
    } else {
        settle();
    }
    return m_valid && m_keyValue == key && m_recno == recno;
}

bool CdxCursor::Seek(const QByteArray &key)
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    const int n = int(std::min<qsizetype>(key.size(), m_tag->m_keyLength));
    const auto *k = reinterpret_cast<const uint8_t *>(key.constData());
    const bool desc = m_tag->m_descending;
    // Ascending: first entry whose prefix >= key. Descending: the last entry
    // whose prefix <= key, i.e. one before the first whose prefix > key.
    auto cmpAt = [&](const CdxNode &node, int i) { return m_tag->CompareKeys(node.KeyAt(size_t(i)), k, size_t(n)); };
    auto before = [&](const CdxNode &node, int i) { return desc ? cmpAt(node, i) <= 0 : cmpAt(node, i) < 0; };
    m_path.clear();
    int64_t page = m_tag->root();
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth)
            m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
        auto node = m_tag->node(page);
        int lo = 0, hi = int(node->entries.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (before(*node, mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (node->IsLeaf()) {
            m_path.push_back({node, lo});
            break;
        }
        if (node->entries.empty())
            m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
        const int idx = std::min(lo, int(node->entries.size()) - 1);
        m_path.push_back({node, idx});
        page = int64_t(node->entries[size_t(idx)].child);
    }
    CdxTag::Level &leaf = m_path.back();
    const int size = int(leaf.node->entries.size());
    if (!desc) {
        if (leaf.idx < size) {
            settle();
        } else {
            // Past this page: the first entry of the next one.
            leaf.idx = size - 1;
            if (!physicalStep(true))
                return false;
        }
    } else if (leaf.idx < size) {
        // One before the first entry beyond the key.
        settle();
        if (!physicalStep(false))
            return false;
    } else if (size > 0) {
        leaf.idx = size - 1;
        settle();
    } else {
        leaf.idx = 0;
        if (!physicalStep(false))
            return false;
    }
    if (!m_valid)
        return false;
    return cmpAt(*m_path.back().node, m_path.back().idx) == 0;
}

} // namespace db::xbase
