#pragma once
// FoxPro compound index (.CDX): a directory of tags, each a B+ tree of
// 512-byte pages with compressed leaf keys.
#include "CachePool.h"
#include "Collation.h"
#include "Expression.h"
#include "SharedFile.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db::xbase {

class DbfFile;
class CdxIndex;

/// One key of a page. Interior entries carry the highest key of their child
/// subtree and the child's offset.
struct CdxEntry {
    QByteArray key;
    uint32_t recno = 0;
    uint32_t child = 0;
};

/// A decoded page: the keys side by side (each `keyLength` bytes), the record
/// numbers, and for an interior page the children, one per key. Kept compact:
/// the page cache holds many of these.
struct CdxNode {
    static constexpr uint16_t Root = 1;
    static constexpr uint16_t Leaf = 2;
    int64_t offset = 0;
    int64_t left = -1;
    int64_t right = -1;
    uint16_t attr = 0;
    uint8_t pad = 0;
    // Looked over for the order of its keys (CdxTag).
    mutable bool orderSeen = false;
    int keyLength = 0;
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    // Interior pages only (set attr before adding entries).
    std::vector<uint32_t> children;

    bool IsLeaf() const { return attr & Leaf; }
    bool IsRoot() const { return attr & Root; }
    size_t Count() const { return recnos.size(); }
    bool Empty() const { return recnos.empty(); }
    const uint8_t *KeyAt(size_t i) const { return keys.data() + i * size_t(keyLength); }
    QByteArray Key(size_t i) const
    {
        return QByteArray(reinterpret_cast<const char *>(KeyAt(i)), qsizetype(keyLength));
    }
    bool KeyEquals(size_t i, const QByteArray &k) const
    {
        return size_t(k.size()) == size_t(keyLength) && std::memcmp(KeyAt(i), k.constData(), size_t(keyLength)) == 0;
    }
    uint32_t Recno(size_t i) const { return recnos[i]; }
    uint32_t Child(size_t i) const { return children.empty() ? 0 : children[i]; }
    CdxEntry Entry(size_t i) const { return CdxEntry{Key(i), recnos[i], Child(i)}; }
    /// Last entry with its key.
    CdxEntry Last() const { return Entry(Count() - 1); }

    /// Changes; every key must be keyLength bytes (EDatabaseError if not).
    void InsertEntry(size_t i, const QByteArray &key, uint32_t recno, uint32_t child);
    void PushBack(const QByteArray &key, uint32_t recno, uint32_t child) { InsertEntry(Count(), key, recno, child); }
    void EraseEntry(size_t i);
    void SetEntry(size_t i, const QByteArray &key, uint32_t recno);
    /// Entries [from, to) of another node.
    void AssignRange(const CdxNode &n, size_t from, size_t to);
    /// Bytes the node takes in memory.
    size_t Footprint() const;
};

/// A tag of a compound index.
class QVUTEIS_EXPORT CdxTag {
public:
    const QString &Name() const { return m_name; }
    int KeyLength() const { return m_keyLength; }
    bool Descending() const { return m_descending; }
    bool Unique() const { return m_unique; }
    const QString &KeyExpression() const { return m_keyText; }
    const QString &ForExpression() const { return m_forText; }
    int64_t HeaderOffset() const { return m_header; }
    CdxIndex &Index() const { return *m_index; }

    /// True when the key (and FOR) expressions compiled against the table;
    /// otherwise the tag can be walked but not kept up to date.
    bool Maintainable() const { return m_key.IsValid(); }
    const QString &CompileError() const { return m_compileError; }
    const Expression &KeyExpr() const { return m_key; }
    /// 'C' character, 'N' numeric/date/datetime, 'L' logical.
    char KeyKind() const { return m_kind; }

    /// The key of a record and whether the record belongs in the tag.
    bool KeyOfRecord(const uint8_t *rec, uint32_t recno, QByteArray &key) const;
    /// A search key for a value of the key's type (character values padded).
    QByteArray KeyOfValue(const XValue &v) const { return Expression::KeyOf(v, m_keyLength); }

    /// The order of the tag's keys; for character keys it is read off the
    /// existing tree (see Collation). Comparisons need it only when the
    /// first bytes that differ are not both ASCII, so a seek among ASCII keys
    /// does not read the tree.
    const Collation &Order();
    /// True once the order has been read off the tree (or set).
    bool OrderKnown() const { return m_order != nullptr; }
    /// Compares keys (over `len` bytes) in the tag's order.
    int CompareKeys(const uint8_t *a, const uint8_t *b, size_t len);
    int CompareEntries(const QByteArray &a, uint32_t ra, const QByteArray &b, uint32_t rb);
    /// Entry i of `n` against a key and record number, as CompareEntries.
    int CompareEntry(const CdxNode &n, size_t i, const QByteArray &b, uint32_t rb);

    /// Adds a key; keys of a unique tag that are already present are not
    /// added again. Raises EDatabaseError on a damaged tree.
    void Insert(const QByteArray &key, uint32_t recno);
    /// Removes a key; false when it was not in the tag.
    bool Remove(const QByteArray &key, uint32_t recno);

    /// Every entry in physical (ascending) order.
    std::vector<CdxEntry> Entries();
    /// Checks the tree: keys sorted in the tag's order and every parent key
    /// equal to its child's highest key, leaves linked in order. Not
    /// `strict`: parent keys need only be upper bounds and sibling links are
    /// not looked at (what a change cut short by a crash may leave).
    /// Returns an empty text or the first fault.
    QString Check(bool strict = true);

private:
    friend class CdxIndex;
    friend class CdxCursor;
    CdxTag() = default;
    // Deepest tree walked: past it the tree is damaged (or has a cycle).
    static constexpr int MaxDepth = 32;
    int compareKeyed(const uint8_t *a, size_t alen, uint32_t ra, const QByteArray &b, uint32_t rb);
    struct Level {
        std::shared_ptr<const CdxNode> node;
        int idx = 0;
    };
    int64_t root();
    std::vector<Level> descend(const QByteArray &key, uint32_t recno, bool exact);
    bool findPath(int64_t page, const QByteArray &key, uint32_t recno, std::vector<Level> &path, int depth);
    void writeRoot(int64_t offset);
    uint8_t pad() const { return m_kind == 'C' ? uint8_t(' ') : uint8_t(0); }
    std::shared_ptr<const CdxNode> node(int64_t offset, std::shared_ptr<const CdxNode> *spare = nullptr);
    // Every leaf page in logical order, by descent (sibling links not relied
    // upon); `noteOrder` lets the pages read teach the tag its order.
    template <class Visit> void walkLeaves(bool noteOrder, Visit &&visit);
    void seeOrder(const CdxNode &n);
    const Collation &nationalOrder();
    std::shared_ptr<const CdxNode> put(CdxNode n, const uint8_t *page = nullptr);
    void raiseBounds(std::vector<Level> &path, int upto, const QByteArray &key, uint32_t recno);
    void lowerBounds(std::vector<Level> &path, int from, const CdxEntry &bound);
    std::vector<CdxNode> split(const CdxNode &n, bool appendMode);
    bool containsKey(const QByteArray &key);
    void checkNode(int64_t page, int depth, const CdxEntry *bound, bool strict, std::vector<int64_t> &leaves,
                   QString &fault, QByteArray &prevKey, uint32_t &prevRec, bool &havePrev);

    CdxIndex *m_index = nullptr;
    QString m_name;
    int64_t m_header = 0;
    int m_keyLength = 0;
    bool m_descending = false;
    bool m_unique = false;
    bool m_directory = false;
    QString m_keyText;
    QString m_forText;
    Expression m_key;
    Expression m_for;
    QString m_compileError;
    char m_kind = 'C';
    std::shared_ptr<const Collation> m_order;
    std::shared_ptr<const Collation> m_national;
    bool m_notMachine = false;  // a page had keys out of byte order
    bool m_notNational = false; // or out of the national order
    int64_t m_root = 0;
    uint64_t m_rootGeneration = 0;
};

/// Position in a tag, in the tag's logical order (a descending tag runs from
/// its highest key). Reads take the index's shared lock; a change by another
/// process or handle is noticed and the position is found again by its key.
class QVUTEIS_EXPORT CdxCursor {
public:
    explicit CdxCursor(CdxTag &tag) : m_tag(&tag) {}
    CdxTag &Tag() const { return *m_tag; }

    bool First();
    bool Last();
    bool Next();
    bool Prior();
    /// Positions on the first key in logical order that begins with `key`
    /// (over key.size() bytes), or else on the key that follows it in
    /// logical order. Returns true on an exact (prefix) match; Valid() tells
    /// whether a following key exists.
    bool Seek(const QByteArray &key);
    /// Positions on exactly (key, recno); false (positioned on the next
    /// entry) when it is not in the tag.
    bool GoTo(const QByteArray &key, uint32_t recno);

    bool Valid() const { return m_valid; }
    const QByteArray &Key() const { return m_keyValue; }
    uint32_t Recno() const { return m_recno; }
    /// Record number `steps` entries on in the logical direction, when it
    /// lies on the current leaf page; 0 otherwise. Reads nothing.
    uint32_t RecnoAhead(int steps, bool forward) const;
    void Invalidate() { m_valid = false; }

private:
    bool step(bool forward);
    bool physicalFirst(bool last);
    bool physicalStep(bool forward);
    /// One entry on within the current leaf (physical direction); false
    /// when the leaf ends there.
    bool stepInLeaf(bool forward);
    void settle();
    bool fresh() const;
    void resync();
    CdxTag *m_tag;
    std::vector<CdxTag::Level> m_path;
    bool m_valid = false;
    QByteArray m_keyValue;
    uint32_t m_recno = 0;
    uint64_t m_generation = 0;
};

/// A compound index file.
class QVUTEIS_EXPORT CdxIndex : private CachePool::Owner {
public:
    /// Opens the index of `table`. `exclusive` keeps the index locked for
    /// the whole time it is open. A damaged header raises EDatabaseError.
    CdxIndex(const QString &path, const DbfFile &table, bool readOnly, bool exclusive);
    ~CdxIndex();

    const QString &Path() const { return m_path; }
    const DbfFile &Table() const { return *m_table; }
    int TagCount() const { return int(m_tags.size()); }
    CdxTag *Tag(int i) const { return m_tags[size_t(i)].get(); }
    CdxTag *FindTag(const QString &name) const;
    bool ReadOnly() const { return m_readOnly; }

    /// Flushes the index file to the disk.
    void Sync() { m_file->Sync(); }
    /// Writes an index with no tags (replacing a file of that name).
    static void CreateEmpty(const QString &path);
    /// Adds a tag built from the table's current records.
    void AddTag(const QString &name, const QString &keyExpr, const QString &forExpr, bool descending, bool unique);
    /// Rebuilds every tag from the table (the index must not be shared).
    void Rebuild();

    /// Shared lock for reading pages; notices changes by others.
    class QVUTEIS_EXPORT ReadGuard {
    public:
        explicit ReadGuard(CdxIndex &index);
        ~ReadGuard();
    private:
        CdxIndex &m_index;
    };
    /// Exclusive lock for changes.
    class QVUTEIS_EXPORT WriteGuard {
    public:
        explicit WriteGuard(CdxIndex &index);
        ~WriteGuard();
    private:
        CdxIndex &m_index;
    };

    /// Changes whenever cached pages may be out of date.
    uint64_t Generation() const { return m_generation; }
    /// Page at `offset`, from the cache or the file (needs a guard). A page
    /// that has to be read may be decoded into `*spare` (taken) when nothing
    /// else holds that node.
    std::shared_ptr<const CdxNode> Node(int64_t offset, int keyLength, uint8_t pad,
                                        std::shared_ptr<const CdxNode> *spare = nullptr);
    static constexpr int64_t LockOffset = 0x7FFFFFFE;
    static constexpr int PageSize = 512;

private:
    friend class CdxTag;
    friend class CdxCursor;
    void loadDirectory();
    std::unique_ptr<CdxTag> readTagHeader(const QString &name, int64_t offset);
    void sync();
    void beginChange();
    int64_t allocatePage();
    /// Writes a page (its bytes already encoded when `page` is given) and
    /// makes it the page's one cached view.
    std::shared_ptr<const CdxNode> writeNode(CdxNode node, int keyLength, uint8_t pad, const uint8_t *page = nullptr);
    void writeTagHeader(int64_t offset, int keyLength, uint8_t options, bool descending, const QString &keyExpr,
                        const QString &forExpr, int64_t root);
    void buildTag(CdxTag &tag, std::vector<CdxEntry> entries);
    /// The bytes of an index with no tags.
    static QByteArray emptyImage(uint32_t counter);
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    const DbfFile *m_table;
    bool m_readOnly;
    bool m_exclusive;
    std::shared_ptr<SharedFile> m_file;
    std::unique_ptr<CdxTag> m_directory;
    std::vector<std::unique_ptr<CdxTag>> m_tags;
    // Decoded pages by page number, in the process's pool, each with the
    // key length and pad it was read with (a damaged file may give two tags
    // the same page: the other tag's view is a miss). Looked at under the
    // pool's lock.
    struct PageSlot {
        CachePool::Item item;
        std::shared_ptr<const CdxNode> node;
    };
    std::unordered_map<uint32_t, std::unique_ptr<PageSlot>> m_cache;
    std::shared_ptr<const CdxNode> cachedNode(int64_t offset, int keyLength, uint8_t pad);
    void cacheNode(std::shared_ptr<const CdxNode> node);
    void clearCache();
    void Evicted(CachePool::Item *item) override;
    uint32_t m_counter = 0;
    int64_t m_size = 0;
    uint64_t m_generation = 1;
    int m_readDepth = 0;
    int m_writeDepth = 0;
    bool m_changed = false;
    int64_t m_nextPage = 0;
};

} // namespace db::xbase
