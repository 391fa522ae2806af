/*
 * Walks one CDX tag's tree in key order, keeping the path of pages from root to leaf with the
 * chosen entry index at each level. First, Last, Seek and GoTo build that path under the index's
 * read lock and record the index generation. Next and Prior step within the leaf without locking
 * while that generation still holds; otherwise they lock, and if the index changed they find the
 * stored key and record number again before stepping. For a descending tag, each logical direction
 * maps to the opposite physical one. settle copies the current entry's key and record number out
 * of the leaf.
 */
#include "CdxIndex.h"

#include <algorithm>
#include <cstring>

namespace db::xbase {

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
    // An index of -1 or Count(), left by a search or step past an end, marks the cursor invalid
    // instead of reading outside the page.
    if (l.idx < 0 || l.idx >= int(l.node->Count())) {
        m_valid = false;
        return;
    }
    const CdxNode &node = *l.node;
    // Copied from the page's key block into our own buffer: no shared string
    // to count, and the bytes are those the search just read.
    m_keyValue.resize(node.keyLength);
    std::memcpy(m_keyValue.data(), node.KeyAt(size_t(l.idx)), size_t(node.keyLength));
    m_recno = node.recnos[size_t(l.idx)];
    m_valid = true;
}

// With last false it follows the first child at each level and takes the first leaf entry; with
// last true, the final ones. An interior index is clamped to 0 so an empty interior page reaches
// the failure below rather than Child(-1).
bool CdxCursor::physicalFirst(bool last)
{
    m_path.clear();
    int64_t page = m_tag->root();
    for (int depth = 0; depth < CdxTag::MaxDepth; ++depth) {
        auto n = m_tag->node(page);
        const int idx = last ? int(n->Count()) - 1 : 0;
        m_path.push_back({n, n->IsLeaf() ? idx : std::max(idx, 0)});
        if (n->IsLeaf()) {
            // An empty leaf holds index 0 going forward or -1 going back, so the step inside it
            // fails and climbs to the neighbouring subtree.
            if (n->Empty())
                return physicalStep(!last); // an empty page: move on
            settle();
            return m_valid;
        }
        if (n->Empty())
            m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
        page = int64_t(n->Child(size_t(m_path.back().idx)));
    }
    // Reached only after MaxDepth levels without a leaf; fail always throws, so nothing is
    // returned.
    m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
}

// A false result leaves the index and the current entry untouched, so the caller can climb
// instead.
bool CdxCursor::stepInLeaf(bool forward)
{
    CdxTag::Level &leaf = m_path.back();
    const int next = leaf.idx + (forward ? 1 : -1);
    if (next < 0 || next >= int(leaf.node->Count()))
        return false;
    leaf.idx = next;
    settle();
    return true;
}

bool CdxCursor::physicalStep(bool forward)
{
    if (m_path.empty()) {
        m_valid = false;
        return false;
    }
    if (stepInLeaf(forward))
        return true;
    // Climb to a level that can move, then go down its new child's edge. The
    // leaf left behind may take the next page read when it is not cached.
    std::shared_ptr<const CdxNode> spare;
    // Each pass of the outer loop finds the nearest ancestor that still has an entry in the step's
    // direction, cuts the path below it and goes down to a leaf.
    int level = int(m_path.size()) - 2;
    // At most 1 << 20 = 1048576 passes; each extra pass is one more empty leaf passed over, and
    // running out leaves the cursor invalid.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        while (level >= 0) {
            CdxTag::Level &l = m_path[size_t(level)];
            const int n = l.idx + (forward ? 1 : -1);
            if (n >= 0 && n < int(l.node->Count())) {
                l.idx = n;
                break;
            }
            --level;
        }
        if (level < 0) {
            m_valid = false;
            return false;
        }
        // Taken before the resize drops the path's reference, so node() can decode into this page
        // object when neither the cache nor another cursor still holds it.
        spare = std::move(m_path.back().node);
        m_path.resize(size_t(level) + 1);
        int64_t page = int64_t(m_path.back().node->Child(size_t(m_path.back().idx)));
        for (;;) {
            if (m_path.size() > size_t(CdxTag::MaxDepth))
                m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
            auto n = m_tag->node(page, &spare);
            // The new subtree is entered at its near edge: first entry going forward, last going
            // back.
            const int idx = forward ? 0 : int(n->Count()) - 1;
            m_path.push_back({n, idx});
            if (n->IsLeaf())
                break;
            if (n->Empty())
                m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
            page = int64_t(n->Child(size_t(idx)));
        }
        if (!m_path.back().node->Empty()) {
            settle();
            return true;
        }
        // The path now ends at the empty leaf, so climbing again from its parent moves past it.
        level = int(m_path.size()) - 2; // empty leaf: keep going
    }
    m_valid = false;
    return false;
}

bool CdxCursor::First()
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    // For a descending tag, the logical first entry is the physically last one.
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
    // Noted before descend reads pages, so the new path counts as fresh for the generation it was
    // read under.
    m_generation = m_tag->m_index->Generation();
    m_path = m_tag->descend(m_keyValue, m_recno, true);
}

bool CdxCursor::step(bool forward)
{
    if (!m_valid)
        return false;
    // Logical forward on a descending tag is physical backward: true != true gives false.
    const bool physForward = forward != m_tag->m_descending;
    // Lock-free only while this index object has seen no change since the path was built; changes
    // made by other openers are noticed at the next lock's sync.
    if (fresh() && stepInLeaf(physForward))
        return true;
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    if (!fresh()) {
        // The entry we stood on, to check whether resync landed exactly on it again.
        const QByteArray key = m_keyValue;
        const uint32_t rec = m_recno;
        resync();
        CdxTag::Level &leaf = m_path.back();
        // exact means the old entry is still there, so an ordinary step from it follows.
        const bool exact = leaf.idx < int(leaf.node->Count()) && leaf.node->KeyEquals(size_t(leaf.idx), key)
            && leaf.node->recnos[size_t(leaf.idx)] == rec;
        // A vanished entry going backward needs no special case: the physicalStep(false) below
        // moves from the landing point to the entry before it.
        if (!exact && physForward) {
            // The entry went away; the one after it is where we stand.
            if (leaf.idx < int(leaf.node->Count())) {
                settle();
                return true;
            }
            // The landing point lies past this leaf's end: standing on its last entry lets
            // physicalStep(true) reach the next leaf's first.
            leaf.idx = int(leaf.node->Count()) - 1;
            if (leaf.idx < 0) {
                return physicalStep(true);
            }
        }
    }
    return physicalStep(physForward);
}

// Looks only within the current leaf, without locking or checking freshness; for an ascending tag
// at index 5, steps 2 forward reads index 7. 0 means the entry is not in this leaf.
uint32_t CdxCursor::RecnoAhead(int steps, bool forward) const
{
    if (!m_valid || m_path.empty())
        return 0;
    const CdxTag::Level &leaf = m_path.back();
    const int i = leaf.idx + (forward != m_tag->m_descending ? steps : -steps);
    if (i < 0 || i >= int(leaf.node->Count()))
        return 0;
    return leaf.node->recnos[size_t(i)];
}

bool CdxCursor::Next() { return step(true); }
bool CdxCursor::Prior() { return step(false); }

bool CdxCursor::GoTo(const QByteArray &key, uint32_t recno)
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    m_path = m_tag->descend(key, recno, true);
    CdxTag::Level &leaf = m_path.back();
    // The searched position lies past the leaf's last entry: stand on the last one and step into
    // the next leaf.
    if (leaf.idx >= int(leaf.node->Count())) {
        leaf.idx = int(leaf.node->Count()) - 1;
        if (!physicalStep(true))
            return false;
    } else {
        settle();
    }
    // True only for the exact key and record number; otherwise the cursor is left on the entry
    // found after that position, or invalid.
    return m_valid && m_keyValue == key && m_recno == recno;
}

bool CdxCursor::Seek(const QByteArray &key)
{
    CdxIndex::ReadGuard guard(*m_tag->m_index);
    m_generation = m_tag->m_index->Generation();
    // Longer search keys are cut to the key length and shorter ones match as prefixes: "SMI" is
    // compared over 3 bytes against "SMITH     ".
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
        if (depth >= CdxTag::MaxDepth)
            m_tag->m_index->fail(QStringLiteral("tag %1 is too deep").arg(m_tag->m_name));
        auto node = m_tag->node(page);
        // lo ends at the first entry not before the key; ascending keys A, B, B, C searched for B
        // give lo = 1.
        int lo = 0, hi = int(node->Count());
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
        if (node->Empty())
            m_tag->m_index->fail(QStringLiteral("tag %1 has an empty interior page").arg(m_tag->m_name));
        // Past every entry of an interior page: follow its last child, where the leaf search then
        // ends past the end.
        const int idx = std::min(lo, int(node->Count()) - 1);
        m_path.push_back({node, idx});
        page = int64_t(node->Child(size_t(idx)));
    }
    CdxTag::Level &leaf = m_path.back();
    const int size = int(leaf.node->Count());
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
        // The entry at lo is the first beyond the key, so one step back gives the last entry at or
        // before it.
        if (!physicalStep(false))
            return false;
    } else if (size > 0) {
        leaf.idx = size - 1;
        settle();
    } else {
        // An empty leaf: a backward step from index 0 fails inside it and climbs to the previous
        // leaf.
        leaf.idx = 0;
        if (!physicalStep(false))
            return false;
    }
    if (!m_valid)
        return false;
    // True only when the found entry's prefix equals the key; otherwise the cursor stays on the
    // nearest entry found.
    return cmpAt(*m_path.back().node, m_path.back().idx) == 0;
}

} // namespace db::xbase
