#include "Collation.h"

#include "CodePages.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <queue>

namespace db::xbase {

namespace {

// Rank of a combining mark among the accented forms of one letter.
int markRank(char16_t mark)
{
    switch (mark) {
    case 0x0301: return 1; // acute
    case 0x0300: return 2; // grave
    case 0x0302: return 3; // circumflex
    case 0x0303: return 4; // tilde
    case 0x0308: return 5; // diaeresis
    case 0x030A: return 6; // ring
    case 0x0327: return 7; // cedilla
    default: return 8;
    }
}

// Base ASCII letter and mark of a precomposed letter, or 0.
char16_t baseLetter(QChar c, char16_t *mark)
{
    if (c.decompositionTag() != QChar::Canonical)
        return 0;
    const QString dec = c.decomposition();
    if (dec.size() != 2)
        return 0;
    const char16_t base = dec[0].unicode();
    if (!((base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z')))
        return 0;
    *mark = dec[1].unicode();
    return base;
}

std::atomic<int> g_default{int(CollationKind::National)};

} // namespace

std::shared_ptr<const Collation> Collation::Machine()
{
    static const std::shared_ptr<const Collation> machine = [] {
        auto c = std::make_shared<Collation>();
        for (int i = 0; i < 256; ++i)
            c->m_weight[i] = uint16_t(i);
        return c;
    }();
    return machine;
}

std::shared_ptr<const Collation> Collation::National(int codePage)
{
    static QMutex mutex;
    static QHash<int, std::shared_ptr<const Collation>> cache;
    QMutexLocker lock(&mutex);
    if (auto c = cache.value(codePage))
        return c;
    const rtl::CodePage &page = rtl::CodePage::Get(codePage);
    // Accented variants per base letter, in mark order.
    struct Variant {
        int rank;
        int byte;
    };
    std::array<std::vector<Variant>, 128> variants;
    std::array<bool, 256> grouped{};
    for (int b = 128; b < 256; ++b) {
        char16_t mark = 0;
        const char16_t base = baseLetter(page.ToChar(uint8_t(b)), &mark);
        if (base) {
            variants[base].push_back({markRank(mark), b});
            grouped[b] = true;
        }
    }
    for (auto &v : variants)
        std::sort(v.begin(), v.end(), [](const Variant &x, const Variant &y) {
            return x.rank != y.rank ? x.rank < y.rank : x.byte < y.byte;
        });
    auto c = std::make_shared<Collation>();
    c->m_kind = CollationKind::National;
    c->m_codePage = codePage;
    uint16_t w = 0;
    for (int b = 0; b < 256; ++b) {
        if (b == 'A' || b == 'a') {
            for (int l = b; l < b + 26; ++l) {
                c->m_weight[l] = w++;
                for (const Variant &v : variants[l])
                    c->m_weight[v.byte] = w++;
            }
        } else if ((b > 'A' && b <= 'Z') || (b > 'a' && b <= 'z') || grouped[b]) {
            continue;
        } else {
            c->m_weight[b] = w++;
        }
    }
    cache.insert(codePage, c);
    return c;
}

std::shared_ptr<const Collation> Collation::Learn(const std::vector<std::pair<uint8_t, uint8_t>> &before,
                                                  const Collation &base)
{
    // Kahn's topological sort, always taking the available byte of lowest
    // base weight, so the result departs from the base only where it must.
    std::array<std::vector<uint8_t>, 256> next;
    std::array<int, 256> indegree{};
    std::array<std::array<bool, 256>, 256> edge{};
    for (const auto &p : before) {
        if (p.first == p.second)
            return nullptr;
        if (!edge[p.first][p.second]) {
            edge[p.first][p.second] = true;
            next[p.first].push_back(p.second);
            ++indegree[p.second];
        }
    }
    using Item = std::pair<uint16_t, uint8_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> ready;
    for (int b = 0; b < 256; ++b)
        if (indegree[b] == 0)
            ready.push({base.Weight(uint8_t(b)), uint8_t(b)});
    auto c = std::make_shared<Collation>();
    c->m_kind = CollationKind::Learned;
    c->m_codePage = base.m_codePage;
    uint16_t w = 0;
    while (!ready.empty()) {
        const uint8_t b = ready.top().second;
        ready.pop();
        c->m_weight[b] = w++;
        for (uint8_t n : next[b])
            if (--indegree[n] == 0)
                ready.push({base.Weight(n), n});
    }
    if (w != 256)
        return nullptr; // a cycle: no order explains the pairs
    return c;
}

QString Collation::Name() const
{
    switch (m_kind) {
    case CollationKind::Machine: return QStringLiteral("MACHINE");
    case CollationKind::National: return QStringLiteral("NATIONAL-%1").arg(m_codePage);
    case CollationKind::Learned: return QStringLiteral("LEARNED-%1").arg(m_codePage);
    }
    return QString();
}

int Collation::Compare(const uint8_t *a, const uint8_t *b, size_t n) const
{
    if (m_kind == CollationKind::Machine)
        return std::memcmp(a, b, n);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return int(m_weight[a[i]]) - int(m_weight[b[i]]);
    return 0;
}

bool Collation::Satisfies(const std::vector<std::pair<uint8_t, uint8_t>> &before) const
{
    for (const auto &p : before)
        if (m_weight[p.first] >= m_weight[p.second])
            return false;
    return true;
}

CollationKind DefaultCollation() { return CollationKind(g_default.load()); }
void SetDefaultCollation(CollationKind kind) { g_default.store(int(kind)); }

void CollationDetector::Add(const uint8_t *key, size_t len)
{
    if (m_havePrev && m_prev.size() == len) {
        for (size_t i = 0; i < len; ++i) {
            if (m_prev[i] != key[i]) {
                const uint8_t a = m_prev[i], b = key[i];
                if (!m_seen[a][b]) {
                    m_seen[a][b] = true;
                    m_pairs.emplace_back(a, b);
                }
                break;
            }
        }
    }
    m_prev.assign(key, key + len);
    m_havePrev = true;
}

std::shared_ptr<const Collation> CollationDetector::Result() const
{
    auto machine = Collation::Machine();
    auto national = Collation::National(m_codePage);
    const bool machineOk = machine->Satisfies(m_pairs);
    const bool nationalOk = national->Satisfies(m_pairs);
    m_contradictory = false;
    if (machineOk && nationalOk)
        return DefaultCollation() == CollationKind::Machine ? machine : national;
    if (nationalOk)
        return national;
    if (machineOk)
        return machine;
    if (auto learned = Collation::Learn(m_pairs, *national))
        return learned;
    m_contradictory = true;
    return national;
}

} // namespace db::xbase
