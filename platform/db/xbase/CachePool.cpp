/*
 * Keeps one process-wide least-recently-used list of cached items from every owner, with the
 * running total of their bytes held against a single budget. Insert links an item at the newest
 * end, Touch moves it there, and MakeRoom evicts from the oldest end, calling each victim's owner
 * through Evicted. Apart from Budget, Used and SetBudget, which locks for itself, each method
 * expects the caller to hold Mutex().
 */
#include "CachePool.h"

#include <QtGlobal>

namespace db::xbase {

CachePool &CachePool::Instance()
{
    // Never destroyed: tables closed by other static objects at exit still
    // give their share back.
    static CachePool *pool = new CachePool;
    return *pool;
}

CachePool::CachePool()
{
    bool ok = false;
    const int mb = qEnvironmentVariableIntValue("QVUTEIS_XBASE_CACHE_MB", &ok);
    // A missing, unparsable or negative value gives 16 MiB; 64 gives 64 << 20 = 67108864 bytes.
    m_budget = ok && mb >= 0 ? size_t(mb) << 20 : size_t(16) << 20;
}

size_t CachePool::Budget() const { return m_budget; }

void CachePool::SetBudget(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_budget = bytes;
    // Shrinking evicts at once, from any owner, until the total fits again.
    MakeRoom(0, nullptr, true);
}

size_t CachePool::Used() const { return m_used; }

bool CachePool::MakeRoom(size_t bytes, const Owner *self, bool ownToo)
{
    // A request larger than the whole budget can never fit, so nothing is evicted for it.
    if (bytes > m_budget)
        return false;
    while (m_used + bytes > m_budget && m_oldest) {
        Item *victim = m_oldest;
        // Eviction stops at the caller's first own item instead of skipping it, so newer items of
        // other owners survive too.
        if (!ownToo && victim->owner == self)
            return false;
        unlink(victim);
        m_used -= victim->bytes;
        // The item is already unlinked and uncounted here, so the owner may free it; the loop
        // reads only m_oldest afterwards.
        victim->owner->Evicted(victim);
    }
    return m_used + bytes <= m_budget;
}

void CachePool::Insert(Item *item)
{
    item->newer = nullptr;
    item->older = m_newest;
    if (m_newest)
        m_newest->newer = item;
    m_newest = item;
    if (!m_oldest)
        m_oldest = item;
    item->linked = true;
    m_used += item->bytes;
}

void CachePool::Remove(Item *item)
{
    // Items refused by MakeRoom or already evicted are unlinked, so this changes nothing for them.
    if (!item->linked)
        return;
    unlink(item);
    m_used -= item->bytes;
}

void CachePool::Resize(Item *item, size_t bytes)
{
    if (item->linked)
        m_used = m_used - item->bytes + bytes;
    item->bytes = bytes;
}

void CachePool::unlink(Item *item)
{
    if (item->newer)
        item->newer->older = item->older;
    else
        m_newest = item->older;
    if (item->older)
        item->older->newer = item->newer;
    else
        m_oldest = item->newer;
    item->newer = item->older = nullptr;
    item->linked = false;
}

void CachePool::moveToFront(Item *item)
{
    unlink(item);
    item->older = m_newest;
    if (m_newest)
        m_newest->newer = item;
    m_newest = item;
    if (!m_oldest)
        m_oldest = item;
    item->linked = true;
}

} // namespace db::xbase
