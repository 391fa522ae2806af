#include "CdxIndex.h"

#include "CdxPage_p.h"
#include "CodePages.h"
#include "DbError.h"
#include "DbfFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

// The trees of the tags: the order of their keys, descents, changes (keys
// added and removed, pages split and relinked) and checks.
//
// Order of the page writes of a change (the one place it is explained):
// changes are ordered so that a process killed between two writes leaves a
// tree that readers still walk correctly (each page write is a single
// 512-byte write):
//   - a key added to a page that has room: the bounds of the parents are
//     raised first (top-down; a bound above the child's highest key is
//     harmless), then the page is written;
//   - a page that splits: both halves go to new pages, then the parent (or
//     a new root, through the tag header's root pointer) is written once to
//     point at them; only then are the neighbours' sibling links moved to the
//     new pages. The old page is left in place (never reused), so a reader
//     following an old link still finds consistent keys (the file grows by
//     the old page; a reindex compacts it);
//   - a key removed: the page is written, then the parent bounds lowered;
//     an emptied page is unhooked from its parent first and from its
//     neighbours after.
// The header's change counter is bumped before the first page of a change is
// written, so other handles drop their cached pages (CdxIndex::beginChange).

namespace db::xbase {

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
        if (f.i >= f.node->Count()) {
            stack.pop_back();
            continue;
        }
        const int64_t child = int64_t(f.node->Child(f.i++));
        if (stack.size() >= size_t(MaxDepth))
            m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(MaxDepth));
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
        for (size_t i = 0; i < leaf.Count(); ++i)
            detector.Add(leaf.KeyAt(i), size_t(leaf.keyLength));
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
    for (size_t i = 1; i < n.Count() && !(m_notMachine && m_notNational); ++i) {
        const uint8_t *a = n.KeyAt(i - 1), *b = n.KeyAt(i);
        const size_t len = size_t(n.keyLength);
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
    return compareKeyed(n.KeyAt(i), size_t(n.keyLength), n.recnos[i], b, rb);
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

std::shared_ptr<const CdxNode> CdxTag::node(int64_t offset, std::shared_ptr<const CdxNode> *spare)
{
    auto n = m_index->Node(offset, m_keyLength, pad(), spare);
    if (!m_order && m_kind == 'C' && !m_directory && !n->orderSeen)
        seeOrder(*n);
    return n;
}

std::shared_ptr<const CdxNode> CdxTag::put(CdxNode n, const uint8_t *page)
{
    return m_index->writeNode(std::move(n), m_keyLength, pad(), page);
}

std::vector<CdxTag::Level> CdxTag::descend(const QByteArray &key, uint32_t recno, bool)
{
    std::vector<Level> path;
    int64_t page = root();
    for (int depth = 0; depth < MaxDepth; ++depth) {
        auto n = node(page);
        // The first entry not before (key, recno).
        int lo = 0, hi = int(n->Count());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (CompareEntry(*n, size_t(mid), key, recno) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (n->IsLeaf()) {
            path.push_back({n, lo});
            return path;
        }
        if (n->Empty())
            m_index->fail(QStringLiteral("tag %1 has an empty interior page %2").arg(m_name).arg(page));
        const int idx = std::min(lo, int(n->Count()) - 1);
        path.push_back({n, idx});
        page = int64_t(n->Child(size_t(idx)));
    }
    m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(MaxDepth));
}

bool CdxTag::findPath(int64_t page, const QByteArray &key, uint32_t recno, std::vector<Level> &path, int depth)
{
    if (depth >= MaxDepth)
        m_index->fail(QStringLiteral("tag %1 is deeper than %2 levels").arg(m_name).arg(MaxDepth));
    auto n = node(page);
    for (size_t i = 0; i < n->Count(); ++i) {
        path.push_back({n, int(i)});
        if (n->IsLeaf()) {
            if (n->recnos[i] == recno && n->KeyEquals(i, key))
                return true;
        } else if (findPath(int64_t(n->Child(i)), key, recno, path, depth + 1)) {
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
            path[size_t(l)].node = put(std::move(copy));
        }
    }
}

void CdxTag::lowerBounds(std::vector<Level> &path, int from, const CdxEntry &bound)
{
    for (int l = from; l >= 0; --l) {
        Level &lv = path[size_t(l)];
        if (lv.node->recnos[size_t(lv.idx)] == bound.recno && lv.node->KeyEquals(size_t(lv.idx), bound.key))
            return;
        CdxNode copy = *lv.node;
        copy.SetEntry(size_t(lv.idx), bound.key, bound.recno);
        const bool last = lv.idx == int(copy.Count()) - 1;
        lv.node = put(std::move(copy));
        if (!last)
            return;
    }
}

std::vector<CdxNode> CdxTag::split(const CdxNode &n, bool appendMode)
{
    const int count = int(n.Count());
    auto make = [&](int from, int to) {
        CdxNode p;
        p.attr = uint16_t(n.attr & ~CdxNode::Root);
        p.AssignRange(n, size_t(from), size_t(to));
        return p;
    };
    int s = appendMode ? count - 1 : count / 2;
    CdxNode a = make(0, s), b = make(s, count);
    while (s > 1 && !cdx::Fits(a, m_keyLength, pad())) {
        --s;
        a = make(0, s);
        b = make(s, count);
    }
    while (s < count - 1 && !cdx::Fits(b, m_keyLength, pad())) {
        ++s;
        a = make(0, s);
        b = make(s, count);
    }
    if (!cdx::Fits(a, m_keyLength, pad()) || !cdx::Fits(b, m_keyLength, pad()))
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
    if (idx < int(leaf.Count()) && leaf.recnos[size_t(idx)] == recno && leaf.KeyEquals(size_t(idx), key))
        return;
    leaf.InsertEntry(size_t(idx), key, recno, 0);
    const bool atEnd = idx == int(leaf.Count()) - 1;
    const int depth = int(path.size());
    uint8_t page[CdxIndex::PageSize];
    if (cdx::EncodeInto(leaf, m_keyLength, pad(), page)) {
        if (atEnd)
            raiseBounds(path, depth - 2, key, recno);
        put(std::move(leaf), page);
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
            root.keyLength = m_keyLength;
            for (const CdxNode &p : pieces)
                root.PushBack(p.Key(p.Count() - 1), p.recnos.back(), uint32_t(p.offset));
            put(root);
            writeRoot(root.offset);
            break;
        }
        CdxNode parent = *path[size_t(level)].node;
        const int j = path[size_t(level)].idx;
        parent.EraseEntry(size_t(j));
        for (size_t k = 0; k < pieces.size(); ++k)
            parent.InsertEntry(size_t(j) + k, pieces[k].Last().key, pieces[k].recnos.back(),
                               uint32_t(pieces[k].offset));
        const bool lastInParent = j + int(pieces.size()) == int(parent.Count());
        if (cdx::Fits(parent, m_keyLength, pad())) {
            if (lastInParent)
                raiseBounds(path, level - 1, parent.Last().key, parent.recnos.back());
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
            put(std::move(n));
        }
        if (r.right >= 0) {
            CdxNode n = *node(r.right);
            n.left = r.last;
            put(std::move(n));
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
        if (!(idx < int(leaf.Count()) && leaf.recnos[size_t(idx)] == recno
              && leaf.KeyEquals(size_t(idx), key))) {
            // Not where the order puts it: look through the whole tree.
            path.clear();
            if (!findPath(root(), key, recno, path, 0))
                return false;
        }
    }
    CdxNode leaf = *path.back().node;
    const int idx = path.back().idx;
    const bool wasLast = idx == int(leaf.Count()) - 1;
    leaf.EraseEntry(size_t(idx));
    const int depth = int(path.size());
    if (!leaf.Empty() || leaf.IsRoot()) {
        const bool lower = wasLast && !leaf.Empty();
        const CdxEntry bound = lower ? leaf.Last() : CdxEntry{};
        path.back().node = put(std::move(leaf));
        if (lower)
            lowerBounds(path, depth - 2, bound);
        return true;
    }
    // The page is empty: unhook it (and any parent it empties).
    std::vector<std::shared_ptr<const CdxNode>> removed{path.back().node};
    for (int level = depth - 2; level >= 0; --level) {
        CdxNode parent = *path[size_t(level)].node;
        const int j = path[size_t(level)].idx;
        const bool lastP = j == int(parent.Count()) - 1;
        parent.EraseEntry(size_t(j));
        if (!parent.Empty() || parent.IsRoot()) {
            if (parent.Empty())
                parent.attr = CdxNode::Root | CdxNode::Leaf;
            path[size_t(level)].node = put(parent);
            if (lastP && !parent.Empty())
                lowerBounds(path, level - 1, parent.Last());
            break;
        }
        removed.push_back(path[size_t(level)].node);
    }
    for (const auto &r : removed) {
        if (r->left >= 0) {
            CdxNode n = *node(r->left);
            n.right = r->right;
            put(std::move(n));
        }
        if (r->right >= 0) {
            CdxNode n = *node(r->right);
            n.left = r->left;
            put(std::move(n));
        }
    }
    return true;
}

std::vector<CdxEntry> CdxTag::Entries()
{
    CdxIndex::ReadGuard guard(*m_index);
    std::vector<CdxEntry> out;
    walkLeaves(true, [&](const CdxNode &leaf) {
        for (size_t i = 0; i < leaf.Count(); ++i)
            out.push_back(CdxEntry{leaf.Key(i), leaf.recnos[i], leaf.Child(i)});
    });
    return out;
}

void CdxTag::checkNode(int64_t page, int depth, const CdxEntry *bound, bool strict, std::vector<int64_t> &leaves,
                       QString &fault, QByteArray &prevKey, uint32_t &prevRec, bool &havePrev)
{
    if (!fault.isEmpty())
        return;
    if (depth > MaxDepth) {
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
        for (size_t i = 0; i < n->Count(); ++i) {
            if (havePrev && CompareEntry(*n, i, prevKey, prevRec) <= 0) {
                fault = QStringLiteral("page %1: keys out of order at record %2").arg(page).arg(n->recnos[i]);
                return;
            }
            prevKey = n->Key(i);
            prevRec = n->recnos[i];
            havePrev = true;
        }
    } else {
        if (n->Empty()) {
            fault = QStringLiteral("page %1: empty interior page").arg(page);
            return;
        }
        for (size_t i = 0; i < n->Count(); ++i) {
            const CdxEntry e = n->Entry(i);
            checkNode(int64_t(e.child), depth + 1, &e, strict, leaves, fault, prevKey, prevRec, havePrev);
            if (!fault.isEmpty())
                return;
        }
    }
    if (bound && !n->Empty()) {
        const int c = CompareEntry(*n, n->Count() - 1, bound->key, bound->recno);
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

} // namespace db::xbase
