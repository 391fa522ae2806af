/*
 * Opens a compound index file, turns its tag directory into tag objects, and brackets every read
 * or change with a byte-range lock on the shared file and a check of the header's change counter
 * and the file size. Decoded pages are cached by page number as items of the process-wide
 * CachePool: Node serves them from there or from the file, and writeNode writes a page and
 * replaces its cached view. The first write of each outermost write guard bumps the on-disk
 * counter and the in-memory generation that cursors compare against. AddTag builds a tag bottom-up
 * from every record; Rebuild empties the file and adds every tag again.
 */
#include "CdxIndex.h"

#include "CdxPage_p.h"
#include "CodePages.h"
#include "DbError.h"
#include "DbfFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

// The index file: its header and tag directory, the locks, the change
// counter, the cache of decoded pages, page reads and writes, and tags built
// whole. The order of the page writes of a change, and why, is explained at
// the top of CdxTree.cpp.

namespace db::xbase {

namespace TagHdr = cdx::TagHdr;
namespace Page = cdx::Page;

// ---------------------------------------------------------------------------
// CdxIndex

CdxIndex::CdxIndex(const QString &path, const DbfFile &table, bool readOnly, bool exclusive)
    : m_path(path), m_table(&table), m_readOnly(readOnly), m_exclusive(exclusive)
{
    m_file = SharedFile::Open(path, readOnly);
    // With exclusive use the lock is taken once for the object's whole life, shared when read-only
    // and exclusive otherwise, and the guards then skip locking.
    if (m_exclusive && !m_file->Lock(LockOffset, 1, readOnly ? LockKind::Shared : LockKind::Exclusive, 0))
        throw EDatabaseError(QStringLiteral("Index %1 is in use by another user").arg(path));
    try {
        // The guard's sync fills m_counter and m_size, and loadDirectory checks the file length
        // against m_size.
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
    // Always throws, so callers may treat it as not returning.
    throw EDatabaseError(QStringLiteral("%1 is not a valid compound index: %2").arg(m_path, what));
}

CdxTag *CdxIndex::FindTag(const QString &name) const
{
    // The name is trimmed and compared ignoring case, so " cust " finds CUST; the first match
    // wins.
    const QString n = name.trimmed();
    for (const auto &t : m_tags)
        if (t->m_name.compare(n, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

std::unique_ptr<CdxTag> CdxIndex::readTagHeader(const QString &name, int64_t offset)
{
    // A tag header must start on a page boundary and lie wholly inside the file.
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
    // Option bit 0x08 marks a FOR expression; without it, any bytes after the key expression are
    // ignored.
    tag->m_forText = (options & 0x08) ? m_table->CodePage().Decode(forBytes).trimmed() : QString();
    // A tag that does not compile is still listed, with its error kept, both expressions cleared
    // and kind 'C'; Rebuild refuses such tags.
    try {
        tag->m_key = Expression::Compile(tag->m_keyText, *m_table);
        if (!tag->m_forText.isEmpty())
            tag->m_for = Expression::Compile(tag->m_forText, *m_table);
        if (tag->m_for.IsValid() && tag->m_for.Type() != XValue::Logical)
            throw EDatabaseError(QStringLiteral("the FOR expression is not logical"));
        const auto type = tag->m_key.Type();
        // Character gives 'C', Logical gives 'L', and any other type gives 'N', which must be 8
        // bytes long.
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
    // The file must hold at least one header and one page.
    if (m_size < TagHdr::Size + PageSize)
        fail(QStringLiteral("the file is too short"));
    m_file->ReadExact(0, h, 16, "the index header");
    const int keyLength = qFromLittleEndian<quint16>(h + TagHdr::KeyLength);
    if (keyLength < 1 || keyLength > 240)
        fail(QStringLiteral("the tag directory has key length %1").arg(keyLength));
    // The directory is read as a tag whose keys are tag names and whose record numbers are tag
    // header offsets, ordered by plain byte comparison.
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
        // Names are padded with spaces or zero bytes, so "CUST      " becomes CUST.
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
    // Our own changes keep m_counter and m_size current, so a difference means another opener
    // changed the file: every cached page is dropped and cursors see a new generation.
    if (counter != m_counter || size != m_size) {
        ++m_generation;
        clearCache();
        m_counter = counter;
        m_size = size;
    }
    // Rounds the size up to whole pages and never moves the next free page back.
    m_nextPage = std::max(m_nextPage, (m_size + PageSize - 1) / PageSize * PageSize);
}

CdxIndex::ReadGuard::ReadGuard(CdxIndex &index) : m_index(index)
{
    // Only the outermost guard locks and syncs; nested reads, and reads inside a write, use the
    // state already taken.
    if (m_index.m_readDepth == 0 && m_index.m_writeDepth == 0) {
        if (!m_index.m_exclusive
            && !m_index.m_file->Lock(LockOffset, 1, LockKind::Shared, LockSettings().Index))
            throw EDatabaseError(QStringLiteral("Index %1 is locked by another user").arg(m_index.m_path));
        try {
            m_index.sync();
        } catch (...) {
            // The destructor does not run when the constructor throws, so the lock is released
            // here.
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
        // A held read lock is not turned into a write lock, so a change that starts inside a read
        // is refused.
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
        // Cleared so that beginChange bumps the counter once for this outermost guard.
        m_index.m_changed = false;
    }
    ++m_index.m_writeDepth;
}

CdxIndex::WriteGuard::~WriteGuard()
{
    if (--m_index.m_writeDepth == 0) {
        if (m_index.m_changed) {
            try {
                // Our own writes moved the file's end; recording it now keeps the next sync from
                // taking it for someone else's change.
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

// Before the first page of a change (the write order: CdxTree.cpp).
void CdxIndex::beginChange()
{
    // Once per outermost write guard; later pages of the same change add nothing.
    if (m_changed)
        return;
    ++m_counter;
    uint8_t c[4];
    qToLittleEndian<quint32>(m_counter, c);
    // Written before any page, so another opener's sync notices the change even if it is left
    // unfinished.
    m_file->WriteAt(TagHdr::Counter, c, 4);
    m_changed = true;
    // Our own change: cursors find their place again, but a root read
    // under this lock stays right (only writeRoot moves one, and it notes it).
    const uint64_t before = m_generation++;
    auto keepRoot = [&](CdxTag &t) {
        if (t.m_rootGeneration == before)
            t.m_rootGeneration = m_generation;
    };
    if (m_directory)
        keepRoot(*m_directory);
    for (const auto &t : m_tags)
        keepRoot(*t);
}

int64_t CdxIndex::allocatePage()
{
    // Same page rounding as sync, in case m_size changed since.
    m_nextPage = std::max(m_nextPage, (m_size + PageSize - 1) / PageSize * PageSize);
    const int64_t off = m_nextPage;
    // Refused once a page would end beyond 0xFFFFFE00 bytes; m_nextPage is not advanced when it
    // throws.
    if (off + PageSize > int64_t(0xFFFFFE00))
        throw EDatabaseError(QStringLiteral("Index %1 is full").arg(m_path));
    m_nextPage += PageSize;
    return off;
}

std::shared_ptr<const CdxNode> CdxIndex::cachedNode(int64_t offset, int keyLength, uint8_t pad)
{
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    const auto it = m_cache.find(uint32_t(offset / PageSize));
    if (it == m_cache.end())
        return nullptr;
    const CdxNode &n = *it->second->node;
    // A page cached under another key length or pad is a different view: it counts as a miss and
    // is decoded again, replacing the entry.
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
    // Counted as the decoded node plus the slot plus a fixed 48 bytes.
    slot->item.bytes = node->Footprint() + sizeof(PageSlot) + 48;
    slot->node = std::move(node);
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    const auto it = m_cache.find(page);
    // Replacing a page: the old slot is uncounted and destroyed first, so the pool never links two
    // items for one page.
    if (it != m_cache.end()) {
        pool.Remove(&it->second->item);
        m_cache.erase(it);
    }
    // Older pages of this index may go as well; a page bigger than the whole budget is simply not
    // cached, and the caller still gets the node.
    if (!pool.MakeRoom(slot->item.bytes, this, true))
        return;
    pool.Insert(&slot->item);
    m_cache.emplace(page, std::move(slot));
}

void CdxIndex::Evicted(CachePool::Item *item)
{
    const auto it = m_cache.find(uint32_t(item->key));
    // Erased only if the map still holds this very item; erasing destroys the slot and the item
    // with it, after the pool has unlinked it.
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

std::shared_ptr<const CdxNode> CdxIndex::Node(int64_t offset, int keyLength, uint8_t pad,
                                              std::shared_ptr<const CdxNode> *spare)
{
    // Outside a guard the cache could be stale, so reading without a lock is refused unless the
    // file is held exclusively.
    if (m_readDepth == 0 && m_writeDepth == 0 && !m_exclusive)
        throw EDatabaseError(QStringLiteral("Index %1 read without a lock").arg(m_path));
    // A negative offset skips the cache and fails the check below.
    if (offset >= 0)
        if (auto hit = cachedNode(offset, keyLength, pad))
            return hit;
    if (offset < 512 || offset % PageSize || offset + PageSize > m_size)
        fail(QStringLiteral("a page offset %1 outside the file").arg(offset));
    uint8_t page[PageSize];
    m_file->ReadExact(offset, page, PageSize, "an index page");
    // One use count means no cache and no other cursor holds the spare.
    std::shared_ptr<CdxNode> n = spare && *spare && spare->use_count() == 1
        ? std::const_pointer_cast<CdxNode>(std::move(*spare))
        : std::make_shared<CdxNode>();
    try {
        cdx::DecodeInto(*n, offset, page, keyLength, pad);
    } catch (const cdx::EBadPage &e) {
        fail(e.Message());
    }
    // The cache keeps its own reference, so the page object returned also stays shared.
    cacheNode(n);
    return n;
}

std::shared_ptr<const CdxNode> CdxIndex::writeNode(CdxNode node, int keyLength, uint8_t pad, const uint8_t *page)
{
    // Called before the page is written, so the counter on disk moves ahead of the page.
    beginChange();
    QByteArray encoded;
    // A caller may pass a page already encoded; otherwise the node is encoded here.
    if (!page) {
        encoded = cdx::Encode(node, keyLength, pad);
        page = reinterpret_cast<const uint8_t *>(encoded.constData());
    }
    m_file->WriteAt(node.offset, page, PageSize);
    m_size = std::max(m_size, node.offset + PageSize);
    // The page's one cached view is this one now.
    node.keyLength = keyLength;
    node.pad = pad;
    node.orderSeen = true; // its keys were placed in the order in use
    auto cached = std::make_shared<CdxNode>(std::move(node));
    cacheNode(cached);
    return cached;
}

void CdxIndex::writeTagHeader(int64_t offset, int keyLength, uint8_t options, bool descending, const QString &keyExpr,
                              const QString &forExpr, int64_t root)
{
    const QByteArray key = m_table->CodePage().Encode(keyExpr);
    const QByteArray forB = m_table->CodePage().Encode(forExpr);
    // The pool holds both expressions, each with its ending zero byte.
    if (key.size() + forB.size() + 2 > TagHdr::PoolSize)
        throw EDatabaseError(QStringLiteral("Index expressions are too long"));
    const QByteArray h = cdx::TagHeader(root, keyLength, options, descending, key, forB);
    beginChange();
    m_file->WriteAt(offset, h.constData(), TagHdr::Size);
    m_size = std::max(m_size, offset + TagHdr::Size);
}

QByteArray CdxIndex::emptyImage(uint32_t counter)
{
    // The tag directory: 10-byte tag names, compact compound index, and an
    // empty root leaf right after its header.
    QByteArray data = cdx::TagHeader(TagHdr::Size, 10, 0xE0, false, QByteArray(), QByteArray());
    // Rebuild passes the old counter plus one; CreateEmpty passes 0.
    qToLittleEndian<quint32>(counter, data.data() + TagHdr::Counter);
    CdxNode root;
    root.offset = TagHdr::Size;
    root.attr = CdxNode::Root | CdxNode::Leaf;
    data.append(cdx::Encode(root, 10, ' '));
    return data;
}

void CdxIndex::CreateEmpty(const QString &path)
{
    const QByteArray data = emptyImage(0);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw EDatabaseError(QStringLiteral("Cannot create index %1: %2").arg(path, f.errorString()));
}

// Builds the tree bottom-up from entries already in order: leaves are packed as full as they fit,
// then interior levels of at most capacity children each, until one page remains as the root. Each
// interior entry carries its child's last key and record number.
void CdxIndex::buildTag(CdxTag &tag, std::vector<CdxEntry> entries)
{
    const int kl = tag.m_keyLength;
    const uint8_t pad = tag.pad();
    auto newNode = [kl](uint16_t attr) {
        CdxNode n;
        n.attr = attr;
        n.keyLength = kl;
        return n;
    };
    // Leaves, filled as far as they go.
    std::vector<CdxNode> level;
    {
        CdxNode cur = newNode(CdxNode::Leaf);
        for (const CdxEntry &e : entries) {
            cur.PushBack(e.key, e.recno, 0);
            // The entry that made the page overflow is taken back and starts the next leaf.
            if (!cdx::Fits(cur, kl, pad)) {
                cur.EraseEntry(cur.Count() - 1);
                level.push_back(std::move(cur));
                cur = newNode(CdxNode::Leaf);
                cur.PushBack(e.key, e.recno, 0);
            }
        }
        level.push_back(std::move(cur));
    }
    // With key length 10 an interior page takes InteriorRoom / 18 entries.
    const int capacity = Page::InteriorRoom / (kl + 8);
    for (;;) {
        // Offsets are given to the whole level before any page is written, so each page can name
        // its left and right neighbours, with -1 at the ends.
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
            // Recorded as current, so the root just set is kept as the tag's root.
            tag.m_rootGeneration = m_generation;
            return;
        }
        std::vector<CdxNode> up;
        CdxNode cur = newNode(0);
        for (CdxNode &n : level) {
            // Each page is written before the parent entry that points to it is made.
            writeNode(n, kl, pad);
            cur.PushBack(n.Key(n.Count() - 1), n.recnos.back(), uint32_t(n.offset));
            if (int(cur.Count()) == capacity) {
                up.push_back(std::move(cur));
                cur = newNode(0);
            }
        }
        if (!cur.Empty())
            up.push_back(std::move(cur));
        level = std::move(up);
    }
}

void CdxIndex::AddTag(const QString &name, const QString &keyExpr, const QString &forExpr, bool descending, bool unique)
{
    // Tag names are kept in upper case.
    const QString tagName = name.trimmed().toUpper();
    if (tagName.isEmpty() || tagName.size() > 10)
        throw EDatabaseError(QStringLiteral("Invalid tag name '%1': 1 to 10 characters").arg(name));
    for (QChar c : tagName)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            throw EDatabaseError(QStringLiteral("Invalid tag name '%1'").arg(name));
    if (FindTag(tagName))
        throw EDatabaseError(QStringLiteral("Tag %1 already exists in %2").arg(tagName, m_path));
    // The guard is taken only after the name checks; a compile error below throws and the guard
    // releases the lock.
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
    // 0 until buildTag records the generation of the root it writes.
    tag->m_rootGeneration = 0;

    // Keys of every record, deleted ones included.
    std::vector<CdxEntry> entries;
    DbfFile &table = const_cast<DbfFile &>(*m_table);
    // The record count is refreshed first, so records added by others since the table was opened
    // are indexed too.
    const uint32_t count = table.RefreshRecordCount();
    std::vector<uint8_t> rec(size_t(table.RecordLength()));
    for (uint32_t r = 1; r <= count; ++r) {
        table.ReadRecord(r, rec.data(), DbfFile::Read::Scan);
        QByteArray key;
        if (tag->KeyOfRecord(rec.data(), r, key))
            entries.push_back(CdxEntry{key, r, 0});
    }
    // Character keys use the machine or the national order of the table's code page, as
    // DefaultCollation chooses; other keys compare as raw bytes.
    if (tag->m_kind == 'C')
        tag->m_order = DefaultCollation() == CollationKind::Machine ? Collation::Machine()
                                                                     : Collation::National(table.CodePage().Number());
    else
        tag->m_order = Collation::Machine();
    const Collation &order = *tag->m_order;
    const int kl = tag->m_keyLength;
    // Equal keys keep record-number order, so duplicates read in table order.
    std::stable_sort(entries.begin(), entries.end(), [&](const CdxEntry &a, const CdxEntry &b) {
        const int c = order.Compare(reinterpret_cast<const uint8_t *>(a.key.constData()),
                                    reinterpret_cast<const uint8_t *>(b.key.constData()), size_t(kl));
        return c != 0 ? c < 0 : a.recno < b.recno;
    });
    // Sorted order puts the lowest record number first among byte-equal neighbours, and that entry
    // is kept.
    if (unique) {
        auto last = std::unique(entries.begin(), entries.end(),
                                [](const CdxEntry &a, const CdxEntry &b) { return a.key == b.key; });
        entries.erase(last, entries.end());
    }
    buildTag(*tag, std::move(entries));
    // A FOR expression adds bit 0x08 and a unique tag bit 0x01, as readTagHeader reads them.
    uint8_t options = 0x60;
    if (unique)
        options |= 0x01;
    if (!tag->m_forText.isEmpty())
        options |= 0x08;
    writeTagHeader(tag->m_header, kl, options, descending, tag->m_keyText, tag->m_forText, tag->m_root);
    // The directory entry makes the tag part of the index.
    QByteArray dirKey = tagName.toLatin1();
    // Padded with spaces to the directory's key length and cut to it by left().
    dirKey.append(QByteArray(m_directory->m_keyLength - dirKey.size(), ' '));
    m_directory->Insert(dirKey.left(m_directory->m_keyLength), uint32_t(tag->m_header));
    m_tags.push_back(std::move(tag));
    // Kept sorted by name.
    std::sort(m_tags.begin(), m_tags.end(), [](const auto &a, const auto &b) { return a->m_name < b->m_name; });
}

void CdxIndex::Rebuild()
{
    // The file is truncated below, so no other opener may hold it.
    if (!m_exclusive)
        throw EDatabaseError(QStringLiteral("Rebuilding %1 needs exclusive use of the table").arg(m_path));
    struct Def {
        QString name, key, forExpr;
        bool descending, unique;
    };
    std::vector<Def> defs;
    // Definitions are copied first because m_tags is cleared below; one uncompilable tag stops the
    // whole rebuild before anything is written.
    for (const auto &t : m_tags) {
        if (!t->Maintainable())
            throw EDatabaseError(QStringLiteral("Tag %1 cannot be rebuilt: %2").arg(t->m_name, t->m_compileError));
        defs.push_back({t->m_name, t->m_keyText, t->m_forText, t->m_descending, t->m_unique});
    }
    WriteGuard guard(*this);
    // One past the last counter, so the new image differs from every earlier state.
    const uint32_t counter = m_counter + 1;
    m_file->Truncate(0);
    // Pages cached from the old file are dropped once it is cut.
    clearCache();
    m_size = 0;
    m_nextPage = 0;
    {
        const QByteArray data = emptyImage(counter);
        m_file->WriteAt(0, data.constData(), data.size());
    }
    m_counter = counter;
    // Set so that the AddTag calls below do not bump the counter again, and the guard's destructor
    // refreshes the size.
    m_changed = true;
    // Every cursor's path points into the old file and must resync.
    ++m_generation;
    m_size = m_file->Size();
    m_nextPage = m_size;
    m_tags.clear();
    // Reads the empty directory back from the new image; each AddTag then appends a tag and its
    // directory entry.
    loadDirectory();
    for (const Def &d : defs)
        AddTag(d.name, d.key, d.forExpr, d.descending, d.unique);
}

} // namespace db::xbase
