#pragma once
// One budget in bytes for the record blocks and index pages that every open
// table of the process keeps cached; what was used least recently goes first.
#include "qvglobal.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace db::xbase {

class QVUTEIS_EXPORT CachePool {
public:
    class Owner;
    /// One cached thing, kept by its owner; the pool links it by use.
    struct Item {
        Owner *owner = nullptr;
        uint64_t key = 0; // the owner's name for it
        size_t bytes = 0;
        Item *newer = nullptr;
        Item *older = nullptr;
        bool linked = false;
    };
    /// A holder of cached things (a table's records, an index's pages).
    class Owner {
    public:
        /// The pool drops `item` (under the pool's lock): forget and free it.
        virtual void Evicted(Item *item) = 0;

    protected:
        ~Owner() = default;
    };

    static CachePool &Instance();

    /// Bytes all tables together may keep (16 MiB unless the environment's
    /// QVUTEIS_XBASE_CACHE_MB says otherwise).
    size_t Budget() const;
    void SetBudget(size_t bytes);
    size_t Used() const;

    /// Held around every look at or change of cached things, the owners' own
    /// maps included (an item may be evicted by a table of another thread).
    std::mutex &Mutex() { return m_mutex; }

    // Under Mutex():
    /// Evicts least recently used items until `bytes` more fit. With
    /// `ownToo` false the owner's own items are kept: when the oldest item is
    /// its own, nothing more is evicted and the answer is false.
    bool MakeRoom(size_t bytes, const Owner *self, bool ownToo);
    /// Counts and links a new item as the most recent.
    void Insert(Item *item);
    /// Marks an item as just used.
    void Touch(Item *item)
    {
        if (m_newest != item)
            moveToFront(item);
    }
    /// Unlinks and uncounts an item the owner drops itself.
    void Remove(Item *item);
    /// Changes the size an item is counted with.
    void Resize(Item *item, size_t bytes);

private:
    CachePool();
    void moveToFront(Item *item);
    void unlink(Item *item);
    std::mutex m_mutex;
    size_t m_budget;
    size_t m_used = 0;
    Item *m_newest = nullptr;
    Item *m_oldest = nullptr;
};

} // namespace db::xbase
