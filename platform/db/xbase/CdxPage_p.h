#pragma once
// The page codec of the compound index: the bytes of one 512-byte page to a
// CdxNode and back, and the bytes of a tag header. Pure functions over
// bytes (no file, no cache), so they can be fuzzed alone.
//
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
#include "CdxIndex.h"
#include "DbError.h"
#include "qvglobal.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace db::xbase::cdx {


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
constexpr int Size = CdxIndex::PageSize;
constexpr int LeafRoom = Size - LeafEntries;   // for packed entries and keys
constexpr int InteriorRoom = Size - Entries;   // for interior entries
} // namespace Page

/// A page that does not decode; the message says what is wrong with it (the
/// index adds its file's name).
class EBadPage : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

/// The page at `offset` (only named in errors) read for a tag of
/// `keyLength`-byte keys padded with `pad`. Raises EBadPage.
QVUTEIS_TEST_EXPORT std::shared_ptr<CdxNode> Decode(int64_t offset, const uint8_t *page, int keyLength, uint8_t pad);
/// The same into an existing node, whose arrays are reused.
void DecodeInto(CdxNode &n, int64_t offset, const uint8_t *page, int keyLength, uint8_t pad);
/// The 512 bytes of a node whose keys are all `keyLength` bytes long. Raises
/// EDatabaseError for a key of another length or more than a page holds.
QVUTEIS_TEST_EXPORT QByteArray Encode(const CdxNode &node, int keyLength, uint8_t pad);
/// Encode into `page` (512 bytes) in one pass: false when the entries do not
/// fit (the bytes are then of no use); raises as Encode for keys of another
/// length.
QVUTEIS_TEST_EXPORT bool EncodeInto(const CdxNode &node, int keyLength, uint8_t pad, uint8_t *page);
/// True when the node's entries fit in one page.
QVUTEIS_TEST_EXPORT bool Fits(const CdxNode &node, int keyLength, uint8_t pad);
/// The bytes of a tag header (expressions already in the table's code page).
QByteArray TagHeader(int64_t root, int keyLength, uint8_t options, bool descending, const QByteArray &key,
                     const QByteArray &forB);

} // namespace db::xbase::cdx
