#pragma once
// DBF table file: header, field descriptors, records, FoxPro-convention locks.
#include "CachePool.h"
#include "SharedFile.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rtl {
class CodePage;
}

namespace db::xbase {

/// One field descriptor of a DBF header.
struct QVUTEIS_EXPORT DbfField {
    QString Name;      // as stored, upper case in practice
    char Type = 'C';   // C N F D L M G P B I Y T 0 (VFP null flags)
    int Length = 0;
    int Decimals = 0;
    int Offset = 0;    // in the record; byte 0 is the deleted flag
    uint8_t Flags = 0; // Visual FoxPro: 0x01 system, 0x02 nullable, 0x04 binary, 0x0C auto-increment
    int NullBit = -1;  // bit in _NullFlags of a nullable field
    uint32_t AutoIncNext = 0;
    uint8_t AutoIncStep = 0;

    /// Memo-like field whose record bytes hold a block number.
    bool IsMemo() const { return Type == 'M' || Type == 'G' || Type == 'P' || (Type == 'B' && Length == 10); }
    /// Field whose bytes are kept without code-page translation.
    bool IsBinaryChar() const { return Type == 'C' && (Flags & 0x04); }
    bool IsSystem() const { return Flags & 0x01; }
};

/// Code page of a DBF code-page mark (byte 29); 0 for none or unknown.
QVUTEIS_EXPORT int CodePageOfMark(uint8_t mark);
/// Mark of a code page, 0 when the page has none.
QVUTEIS_EXPORT uint8_t MarkOfCodePage(int codePage);

/// FoxPro lock offsets for a table with a structural index: the header (and
/// append) lock is the byte 0x7FFFFFFE, record n locks 0x7FFFFFFE - n, and
/// the file lock covers the bytes of every record lock and the header lock.
struct FoxLockOffsets {
    static constexpr int64_t Base = 0x7FFFFFFE;
    static constexpr int64_t MaxRecords = 0x07FFFFFE;
    static constexpr int64_t Header = Base;
    static constexpr int64_t Record(uint32_t recno) { return Base - int64_t(recno); }
    static constexpr int64_t FileStart = Base - MaxRecords;
    static constexpr int64_t FileLength = MaxRecords + 1;
};

class QVUTEIS_EXPORT DbfFile : private CachePool::Owner {
public:
    /// Opens and checks the table; a damaged header raises EDatabaseError.
    DbfFile(const QString &path, bool readOnly);
    ~DbfFile();

    const QString &Path() const { return m_path; }
    SharedFile &File() { return *m_file; }
    bool ReadOnly() const { return m_readOnly; }

    uint8_t Version() const { return m_version; }
    bool IsVisualFoxPro() const { return m_version == 0x30 || m_version == 0x31 || m_version == 0x32; }
    /// dBASE III/IV table (0x83/0x8B memo versions, or an .MDX flag without a CDX).
    bool IsDBase() const;
    /// Byte 28: 0x01 structural index (FoxPro) or production MDX (dBASE), 0x02 memo (VFP).
    uint8_t TableFlags() const { return m_tableFlags; }
    uint8_t CodePageMark() const { return m_codePageMark; }
    /// Code page of the character data: the mark's page, else the process OEM page.
    const rtl::CodePage &CodePage() const { return *m_codePage; }
    int HeaderLength() const { return m_headerLength; }
    int RecordLength() const { return m_recordLength; }
    const std::vector<DbfField> &Fields() const { return m_fields; }
    /// Index of a field by name, ignoring case; -1 when absent. System
    /// fields (_NullFlags) are listed but not found by name.
    int FieldIndex(const QString &name) const;
    /// Index of the _NullFlags field, -1 when none.
    int NullFlagsField() const { return m_nullFlagsField; }

    /// Record count as last read from the header.
    uint32_t RecordCount() const { return m_recordCount; }
    /// Re-reads the header's record count (bounded by the file size).
    uint32_t RefreshRecordCount();

    /// How a record read may use the record cache.
    enum class Read {
        Fresh, ///< from the file
        Scan,  ///< from the cache, reading ahead in blocks (file order)
        Walk,  ///< from the cache; a block is read while the pool has room
               ///< without dropping this table's own blocks
    };
    /// Reads record `recno` (1-based) into `buf` (RecordLength bytes).
    /// Cached reads keep what was read since the last InvalidateCache; a
    /// record this handle holds the lock of is always read from the file.
    /// Raises for a record out of range.
    void ReadRecord(uint32_t recno, uint8_t *buf, Read how = Read::Fresh);
    /// Rewrites record `recno` in place.
    void WriteRecord(uint32_t recno, const uint8_t *buf);
    /// Writes the deleted flag of a record.
    void WriteDeletedFlag(uint32_t recno, bool deleted);
    /// Appends a record after the last one: the record and the end-of-file
    /// mark in one write, then the header's date and count. The caller holds
    /// the header lock (or the table exclusively). Returns its number.
    uint32_t AppendRecord(const uint8_t *buf);
    /// Sets the header's count to `count` and cuts the file after that
    /// record (with the end-of-file mark): undoes an append. The caller
    /// holds the header lock (or the table exclusively).
    void CutRecords(uint32_t count);
    /// Empty record: blanks, binary fields zeroed, not deleted.
    void BlankRecord(uint8_t *buf) const;
    /// Asks the processor to fetch a cached record's bytes ahead of a read.
    void Prefetch(uint32_t recno);
    /// Forgets cached records (another process may have written since).
    void InvalidateCache();
    /// Bytes of records and index pages all open tables together may keep
    /// cached (CachePool; 16 MiB unless QVUTEIS_XBASE_CACHE_MB says otherwise).
    static size_t CacheBudget();
    static void SetCacheBudget(size_t bytes);
    /// Writes an auto-increment field's next value back to its descriptor.
    void WriteAutoIncNext(int field, uint32_t next);
    uint32_t ReadAutoIncNext(int field);

    // Locks with the FoxPro offsets; each returns false on timeout.
    bool LockHeader(int timeoutMs);
    void UnlockHeader();
    bool LockRecord(uint32_t recno, int timeoutMs);
    void UnlockRecord(uint32_t recno);
    bool HoldsRecordLock(uint32_t recno) const;
    bool LockFile(int timeoutMs);
    void UnlockFile();

    /// Header bytes as a whole (for the creator and tests).
    static QByteArray BuildHeader(uint8_t version, uint8_t flags, uint8_t codePageMark,
                                  const std::vector<DbfField> &fields, uint32_t recordCount);

private:
    void readHeader();
    [[noreturn]] void damaged(const QString &what) const;
    struct CacheBlock;
    CacheBlock *cachedBlock(uint32_t block);
    uint8_t *cachedCopy(uint32_t recno);
    bool readCached(uint32_t recno, uint8_t *buf, Read how);
    void Evicted(CachePool::Item *item) override;
    void updateCached(uint32_t recno, const uint8_t *buf, size_t len);

    QString m_path;
    bool m_readOnly;
    std::shared_ptr<SharedFile> m_file;
    uint8_t m_version = 0;
    uint8_t m_tableFlags = 0;
    uint8_t m_codePageMark = 0;
    const rtl::CodePage *m_codePage = nullptr;
    int m_headerLength = 0;
    int m_recordLength = 0;
    uint32_t m_recordCount = 0;
    std::vector<DbfField> m_fields;
    int m_nullFlagsField = -1;
    // Record cache: blocks of whole records, in the process's pool; looked
    // at under the pool's lock.
    struct CacheBlock {
        CachePool::Item item;
        uint32_t block = 0;
        uint32_t count = 0; // records held
        std::unique_ptr<uint8_t[]> data; // not zeroed: filled by the read
    };
    std::unordered_map<uint32_t, std::unique_ptr<CacheBlock>> m_blocks;
    CacheBlock *m_lastBlock = nullptr;
    uint32_t m_blockRecords = 1;
    int m_recordLocks = 0;
};

} // namespace db::xbase
