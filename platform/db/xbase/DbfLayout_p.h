#pragma once
// On-disk layouts of the xBase family: byte offsets of the DBF header and
// field descriptors, the memo file headers (FoxPro .FPT, dBASE .DBT) and the
// dBASE production index (.MDX). Numbers are little endian unless marked BE.
// The compound index (.CDX) keeps its page layout in CdxPage_p.h.

namespace db::xbase::layout {

/// DBF table header: 32 bytes, then one descriptor per field and a 0x0D.
namespace DbfHeader {
constexpr int Version = 0;        // version byte
constexpr int Updated = 1;        // year - 1900, month, day of the last update
constexpr int RecordCount = 4;    // u32
constexpr int HeaderLength = 8;   // u16: header and descriptors, up to the first record
constexpr int RecordLength = 10;  // u16: with the deleted flag
constexpr int Flags = 28;         // 0x01 structural index / production MDX, 0x02 memo (Visual FoxPro)
constexpr int CodePageMark = 29;  // language driver
constexpr int Size = 32;          // the first descriptor starts here
/// Visual FoxPro keeps this many bytes after the descriptors for the database container's path.
constexpr int VfpBacklink = 263;
} // namespace DbfHeader

/// Field descriptor of a DBF header (32 bytes each).
namespace DbfDescriptor {
constexpr int Name = 0;           // up to 11 bytes, zero-padded
constexpr int Type = 11;
constexpr int Offset = 12;        // u32: offset in the record (Visual FoxPro)
constexpr int Length = 16;
constexpr int Decimals = 17;      // or the high byte of a long character field's length
constexpr int Flags = 18;         // Visual FoxPro: 0x01 system, 0x02 nullable, 0x04 binary, 0x0C auto-increment
constexpr int AutoIncNext = 19;   // u32 (Visual FoxPro)
constexpr int AutoIncStep = 23;   // (Visual FoxPro)
constexpr int MdxField = 31;      // dBASE: 0x01 when the field has a tag of its own in the production MDX
constexpr int Size = 32;
} // namespace DbfDescriptor

/// Memo file header, in its first 512 bytes.
namespace MemoHeader {
constexpr int NextFree = 0;       // u32, BE in .FPT: first free block
constexpr int FptBlockSize = 6;   // u16 BE (.FPT); 0 stands for 1
constexpr int DbtVersion = 16;    // .DBT: 0x03 for dBASE III
constexpr int DbtBlockSize = 20;  // u16 (.DBT of dBASE IV)
constexpr int Size = 512;
} // namespace MemoHeader

/// Header of one memo block: .FPT, and .DBT of dBASE IV (after the marker FF FF 08 00).
namespace MemoBlock {
constexpr int FptType = 0;        // u32 BE: 0 picture, 1 text
constexpr int FptLength = 4;      // u32 BE: bytes of data after this header
constexpr int DbtMarker = 0;      // FF FF 08 00
constexpr int DbtLength = 4;      // u32: bytes of the block with this header
constexpr int Size = 8;
} // namespace MemoBlock

/// Production index of a dBASE table (.MDX): file header, tag table entries and tag headers.
namespace MdxHeader {
enum : int { Version = 0, Created = 1, TableName = 4, PagesPerBlock = 20, BlockSize = 22, Production = 24,
             TagEntries = 25, EntryLength = 26, TagsInUse = 28, TagsPlusOne = 30, Marker = 31, Pages = 32,
             FirstFree = 36, FreeBlocks = 40, Updated = 44, Flag529 = 529, TagTable = 544 };
} // namespace MdxHeader
namespace MdxTagEntry {
enum : int { Size = 32, HeaderPage = 0, Name = 4, Flag15 = 15, Left = 16, Right = 17, Parent = 18, Flag19 = 19,
             KeyType = 20 };
} // namespace MdxTagEntry
namespace MdxTagHeader {
enum : int { RootPage = 0, PagesUsed = 4, KeyFormat = 8, KeyType = 9, Marker = 11, KeyLength = 12,
             KeysPerBlock = 14, DateKeys = 16, ItemLength = 18, Serial = 20, Unique = 23, Expression = 24,
             HasFilter = 245, KeyCount = 246, FirstLeaf = 248, LastLeaf = 252, Created = 257, SingleField = 480,
             Filter = 762 };
} // namespace MdxTagHeader

} // namespace db::xbase::layout
