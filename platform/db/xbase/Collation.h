#pragma once
// Orders of character index keys: by byte value ("machine"), by the code
// page's national order (accented letters right after their base letter), or
// an order learnt from an existing index tree.
#include "qvglobal.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace db::xbase {

enum class CollationKind { Machine, National, Learned };

/// A total order on the bytes of a code page, applied position by position.
class QVUTEIS_EXPORT Collation {
public:
    /// Byte order.
    static std::shared_ptr<const Collation> Machine();
    /// National order of a single-byte code page: the ASCII characters keep
    /// their relative order; A..Z form one group in which every accented
    /// capital of the page follows its base letter (acute, grave, circumflex,
    /// tilde, diaeresis, ring, cedilla), a..z likewise; the other bytes follow
    /// in byte order.
    static std::shared_ptr<const Collation> National(int codePage);
    /// An order in which every pair (a, b) of `before` has a before b, as close
    /// to `base` as possible; null when the pairs contradict each other.
    static std::shared_ptr<const Collation> Learn(const std::vector<std::pair<uint8_t, uint8_t>> &before,
                                                  const Collation &base);

    CollationKind Kind() const { return m_kind; }
    QString Name() const;
    uint16_t Weight(uint8_t b) const { return m_weight[b]; }
    bool IsMachine() const { return m_kind == CollationKind::Machine; }

    /// Compares n bytes: <0, 0, >0.
    int Compare(const uint8_t *a, const uint8_t *b, size_t n) const;
    /// True when every pair has its first byte before its second.
    bool Satisfies(const std::vector<std::pair<uint8_t, uint8_t>> &before) const;

private:
    CollationKind m_kind = CollationKind::Machine;
    int m_codePage = 0;
    std::array<uint16_t, 256> m_weight{};
};

/// Which order a tag gets when its keys fit more than one (e.g. no accented
/// key yet): the national order unless set otherwise.
QVUTEIS_EXPORT CollationKind DefaultCollation();
QVUTEIS_EXPORT void SetDefaultCollation(CollationKind kind);

/// Gathers, from keys in the order an index holds them, the byte pairs that
/// decide each step, and picks the collation that explains them.
class QVUTEIS_EXPORT CollationDetector {
public:
    explicit CollationDetector(int codePage) : m_codePage(codePage) {}
    /// Next key in tree order (all keys of one tag have the same length).
    void Add(const uint8_t *key, size_t len);
    std::shared_ptr<const Collation> Result() const;
    /// True when no order explains the keys (the tree is not sorted).
    bool Contradictory() const { return m_contradictory; }

private:
    int m_codePage;
    std::vector<uint8_t> m_prev;
    bool m_havePrev = false;
    std::array<std::array<bool, 256>, 256> m_seen{};
    std::vector<std::pair<uint8_t, uint8_t>> m_pairs;
    mutable bool m_contradictory = false;
};

} // namespace db::xbase
