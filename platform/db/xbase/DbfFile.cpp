/*
 * Opens a DBF table file, checks its header and field descriptors, and reads and writes its
 * fixed-length records. The constructor reads the header once and sets field offsets, null bits,
 * the code page and the record count. Record reads can go through blocks of whole records kept in
 * the process-wide CachePool: every cache map and pointer is touched only under the pool's mutex,
 * and every write updates any cached copy. Appends and cuts keep the record bytes and the header's
 * count in an order that never lets the count cover a record that has not been written. Locks use
 * the FoxPro byte offsets of FoxLockOffsets, and taking the file lock or changing the count drops
 * the cache.
 */
#include "DbfFile.h"

#include "CodePages.h"
#include "DbError.h"
#include "DbfLayout_p.h"

#include <QDate>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace db::xbase {

namespace {

namespace Hdr = layout::DbfHeader;
namespace Desc = layout::DbfDescriptor;


// Pairs of a code-page mark byte and its code page, searched in order by the two lookups below.
const struct {
    uint8_t mark;
    int page;
} kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x57, 1252}, {0x64, 852},  {0x65, 865},
    {0x66, 866},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x7C, 874},  {0x96, 10007}, {0x97, 10029},
    {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},  {0xCB, 1253},
};

// Version bytes the reader accepts; any other first byte makes the file damaged.
bool knownVersion(uint8_t v)
{
    switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

bool knownType(char t)
{
    // strchr also matches the string's terminator, so a zero type byte would pass without the t !=
    // 0 test.
    return std::strchr("CNFDLMGPBIYT0", t) != nullptr && t != 0;
}


// Target size of one cache block; a block holds as many whole records as fit, at least one.
constexpr uint32_t kBlockBytes = 64 * 1024;

} // namespace

int CodePageOfMark(uint8_t mark)
{
    // A linear search; a mark absent from the table gives 0, which readHeader treats as "use the
    // OEM page".
    for (const auto &m : kMarks)
        if (m.mark == mark)
            return m.page;
    return 0;
}

uint8_t MarkOfCodePage(int codePage)
{
    // The first entry for the page wins and 0x57 is never returned, so page 1252 yields 0x03; a
    // page with no entry yields 0.
    for (const auto &m : kMarks)
        if (m.page == codePage && m.mark != 0x57)
            return m.mark;
    return 0;
}

DbfFile::DbfFile(const QString &path, bool readOnly) : m_path(path), m_readOnly(readOnly)
{
    // The file is opened before the header is read, so a damaged header throws with the file
    // already open.
    m_file = SharedFile::Open(path, readOnly);
    readHeader();
}

// Removes this table's blocks from the shared pool, so the pool keeps no items owned by a
// destroyed table.
DbfFile::~DbfFile() { InvalidateCache(); }

void DbfFile::damaged(const QString &what) const
{
    // Always throws, which lets the checks in readHeader continue as if the bad case cannot
    // happen.
    throw EDatabaseError(QStringLiteral("%1 is not a valid DBF table: %2").arg(m_path, what));
}

void DbfFile::readHeader()
{
    const int64_t size = m_file->Size();
    // Less than the 32-byte header is rejected before any read.
    if (size < Hdr::Size)
        damaged(QStringLiteral("the file is shorter than a table header"));
    uint8_t h[Hdr::Size];
    m_file->ReadExact(0, h, Hdr::Size, "the table header");
    m_version = h[Hdr::Version];
    if (!knownVersion(m_version))
        damaged(QStringLiteral("unknown version byte 0x%1").arg(m_version, 2, 16, QLatin1Char('0')));
    m_headerLength = qFromLittleEndian<quint16>(h + Hdr::HeaderLength);
    m_recordLength = qFromLittleEndian<quint16>(h + Hdr::RecordLength);
    m_tableFlags = h[Hdr::Flags];
    m_codePageMark = h[Hdr::CodePageMark];
    // The header must hold the 32-byte header, at least one descriptor and the 0x0D terminator (65
    // bytes), and cannot be longer than the file.
    if (m_headerLength < Hdr::Size + Desc::Size + 1 || m_headerLength > size)
        damaged(QStringLiteral("header length %1 out of range").arg(m_headerLength));
    // A record needs at least its deleted flag and one byte of data.
    if (m_recordLength < 2)
        damaged(QStringLiteral("record length %1 out of range").arg(m_recordLength));

    std::vector<uint8_t> hdr(static_cast<size_t>(m_headerLength));
    m_file->ReadExact(0, hdr.data(), m_headerLength, "the field descriptors");
    m_fields.clear();
    int pos = Hdr::Size;
    // Descriptors end at the 0x0D terminator or when no whole descriptor fits before the header
    // length.
    while (pos + Desc::Size <= m_headerLength && hdr[size_t(pos)] != 0x0D) {
        const uint8_t *f = hdr.data() + pos;
        DbfField field;
        int nameLen = 0;
        // The name takes up to the 11 bytes before the type byte and stops at the first zero.
        while (nameLen < Desc::Type && f[Desc::Name + nameLen] != 0)
            ++nameLen;
        field.Name = QString::fromLatin1(reinterpret_cast<const char *>(f), nameLen).trimmed();
        field.Type = char(f[Desc::Type]);
        // A lower-case type letter is taken as its upper-case form.
        if (field.Type >= 'a' && field.Type <= 'z')
            field.Type = char(field.Type - 32);
        field.Length = f[Desc::Length];
        field.Decimals = f[Desc::Decimals];
        // Other versions leave the flags at 0, so no field of theirs is nullable, binary or
        // auto-incremented.
        field.Flags = IsVisualFoxPro() ? f[Desc::Flags] : 0;
        // Only a field with both bits of 0x0C set carries a next value and a step.
        if (IsVisualFoxPro() && (field.Flags & 0x0C) == 0x0C) {
            field.AutoIncNext = qFromLittleEndian<quint32>(f + Desc::AutoIncNext);
            field.AutoIncStep = f[Desc::AutoIncStep];
        }
        if (field.Name.isEmpty())
            damaged(QStringLiteral("field %1 has no name").arg(m_fields.size() + 1));
        if (!knownType(field.Type))
            damaged(QStringLiteral("field %1 has the unsupported type '%2'")
                        .arg(field.Name, QChar::fromLatin1(field.Type >= 32 && field.Type < 127 ? field.Type : '?')));
        if (field.Length == 0)
            damaged(QStringLiteral("field %1 has length 0").arg(field.Name));
        m_fields.push_back(field);
        pos += Desc::Size;
    }
    if (m_fields.empty())
        damaged(QStringLiteral("no field descriptors"));

    // Gives each field its offset after the deleted flag; for C10 then N5 the offsets are 1 and 11
    // and the returned sum is 16.
    auto layOut = [&](bool wideChar) {
        int off = 1;
        for (DbfField &f : m_fields) {
            if (wideChar && f.Type == 'C' && !IsVisualFoxPro())
                f.Length = f.Length + f.Decimals * 256;
            f.Offset = off;
            off += f.Length;
        }
        return off;
    };
    int sum = layOut(false);
    if (sum > m_recordLength) {
        // Character fields longer than 255 keep their high byte in the decimals byte.
        bool anyWide = false;
        for (const DbfField &f : m_fields)
            anyWide = anyWide || (f.Type == 'C' && f.Decimals > 0);
        if (anyWide)
            sum = layOut(true);
    }
    // A sum below the record length is accepted; the remaining record bytes belong to no field.
    if (sum > m_recordLength)
        damaged(QStringLiteral("the fields need %1 bytes but a record has %2").arg(sum).arg(m_recordLength));

    // Types with a fixed binary form must have their exact lengths; numeric fields may not exceed
    // 32 bytes.
    for (DbfField &f : m_fields) {
        switch (f.Type) {
        case 'D':
            if (f.Length != 8)
                damaged(QStringLiteral("date field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        case 'I':
            if (f.Length != 4)
                damaged(QStringLiteral("integer field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        case 'Y': case 'T':
            if (f.Length != 8)
                damaged(QStringLiteral("field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        case 'B':
            if (f.Length != 8 && f.Length != 10)
                damaged(QStringLiteral("field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        case 'M': case 'G': case 'P':
            if (f.Length != 4 && f.Length != 10)
                damaged(QStringLiteral("memo field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        case 'N': case 'F':
            if (f.Length > 32)
                damaged(QStringLiteral("numeric field %1 has length %2").arg(f.Name).arg(f.Length));
            break;
        default:
            break;
        }
    }
    // Visual FoxPro null flags: one bit per nullable field, in field order.
    m_nullFlagsField = -1;
    // If more than one null-flags field exists, the last one is used.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Type == '0')
            m_nullFlagsField = int(i);
    // Bits go to nullable fields in field order; a one-byte flags field gives 8 bits, and a
    // nullable field past them keeps NullBit -1.
    if (m_nullFlagsField >= 0) {
        int bit = 0;
        const int bits = m_fields[size_t(m_nullFlagsField)].Length * 8;
        for (DbfField &f : m_fields)
            if (f.Type != '0' && (f.Flags & 0x02) && bit < bits)
                f.NullBit = bit++;
    }

    const int page = CodePageOfMark(m_codePageMark);
    try {
        // A table without a known mark falls back to the process OEM page; a page that cannot be
        // loaded makes the table damaged.
        m_codePage = &rtl::CodePage::Get(page ? page : rtl::OemCodePage());
    } catch (const rtl::Exception &e) {
        damaged(QStringLiteral("code page %1 is not available").arg(page));
    }
    // Records are written before the count that includes them, so a count
    // beyond the file's records means the file was cut or the header is wrong.
    // The size is taken again after the header was read: another process may
    // have appended (record first, count after) since the first look.
    const uint32_t headerCount = qFromLittleEndian<quint32>(h + Hdr::RecordCount);
    // Whole records that fit after the header; a partial record at the end does not count.
    const int64_t room = (m_file->Size() - m_headerLength) / m_recordLength;
    if (int64_t(headerCount) > room)
        damaged(QStringLiteral("the header counts %1 records but the file holds %2").arg(headerCount).arg(room));
    m_recordCount = headerCount;
    // With 100-byte records a block holds 65536 / 100 = 655 records.
    m_blockRecords = std::max<uint32_t>(1, kBlockBytes / uint32_t(m_recordLength));
    // The cache starts empty for the freshly read header.
    InvalidateCache();
}

size_t DbfFile::CacheBudget() { return CachePool::Instance().Budget(); }
void DbfFile::SetCacheBudget(size_t bytes) { CachePool::Instance().SetBudget(bytes); }

bool DbfFile::IsDBase() const
{
    // Version bytes taken as dBASE tables rather than FoxPro ones.
    return m_version == 0x83 || m_version == 0x8B || m_version == 0x8E || m_version == 0xCB || m_version == 0x43
        || m_version == 0x63 || m_version == 0x04 || m_version == 0x05;
}

int DbfFile::FieldIndex(const QString &name) const
{
    // Surrounding blanks are ignored, system fields and the null-flags field are never matched,
    // and the first match wins.
    const QString n = name.trimmed();
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].IsSystem() && m_fields[i].Type != '0' && m_fields[i].Name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

uint32_t DbfFile::RefreshRecordCount()
{
    uint8_t c[4];
    m_file->ReadExact(Hdr::RecordCount, c, 4, "the record count");
    const int64_t room = (m_file->Size() - m_headerLength) / m_recordLength;
    // A count beyond the whole records in the file is reported as damage, as in readHeader.
    if (int64_t(qFromLittleEndian<quint32>(c)) > room)
        damaged(QStringLiteral("the header counts %1 records but the file holds %2").arg(qFromLittleEndian<quint32>(c)).arg(room));
    const uint32_t count = qFromLittleEndian<quint32>(c);
    // Any change of count drops the cache, so blocks read short of new records or holding cut ones
    // are not used.
    if (count != m_recordCount)
        InvalidateCache();
    m_recordCount = count;
    return count;
}

void DbfFile::InvalidateCache()
{
    CachePool &pool = CachePool::Instance();
    // The map and the pool are changed together under the pool's lock.
    std::lock_guard<std::mutex> lock(pool.Mutex());
    for (auto &b : m_blocks)
        pool.Remove(&b.second->item);
    m_blocks.clear();
    // Cleared so cachedBlock cannot return a freed block.
    m_lastBlock = nullptr;
}

void DbfFile::Evicted(CachePool::Item *item)
{
    const auto it = m_blocks.find(uint32_t(item->key));
    // The pool's item must be this very block: a block number may since have been replaced by a
    // newer block.
    if (it == m_blocks.end() || &it->second->item != item)
        return;
    if (m_lastBlock == it->second.get())
        m_lastBlock = nullptr;
    m_blocks.erase(it);
}

DbfFile::CacheBlock *DbfFile::cachedBlock(uint32_t block)
{
    // One-entry shortcut for runs of reads within the same block.
    if (m_lastBlock && m_lastBlock->block == block)
        return m_lastBlock;
    const auto it = m_blocks.find(block);
    if (it == m_blocks.end())
        return nullptr;
    m_lastBlock = it->second.get();
    return m_lastBlock;
}

// Under the pool's lock.
uint8_t *DbfFile::cachedCopy(uint32_t recno)
{
    if (recno < 1 || m_blocks.empty())
        return nullptr;
    // With 655 records per block, record 1000 is in block 1 at index 344.
    const uint32_t block = (recno - 1) / m_blockRecords;
    CacheBlock *b = cachedBlock(block);
    const uint32_t index = recno - 1 - block * m_blockRecords;
    // A block read short of later records misses for them, so they are read again.
    if (!b || index >= b->count)
        return nullptr;
    return b->data.get() + size_t(index) * size_t(m_recordLength);
}

bool DbfFile::readCached(uint32_t recno, uint8_t *buf, Read how)
{
    CachePool &pool = CachePool::Instance();
    const size_t len = size_t(m_recordLength);
    const uint32_t block = (recno - 1) / m_blockRecords;
    const uint32_t first = block * m_blockRecords + 1;
    // The last block is cut to the record count: with 1000 records, block 1 starts at 656 and
    // holds 345.
    const uint32_t n = std::min(m_blockRecords, m_recordCount - first + 1);
    // The pool's charge includes the block's bookkeeping besides the record bytes.
    const size_t bytes = size_t(n) * len + sizeof(CacheBlock) + 64;
    {
        std::lock_guard<std::mutex> lock(pool.Mutex());
        if (const uint8_t *hit = cachedCopy(recno)) {
            // A hit marks the block as recently used in the pool.
            pool.Touch(&m_lastBlock->item);
            std::memcpy(buf, hit, len);
            return true;
        }
        // A miss: a walk that would have to drop its own blocks reads the
        // record alone; a scan drops the oldest blocks of any table.
        if (!pool.MakeRoom(bytes, this, how == Read::Scan))
            return false;
    }
    // The block is read outside the lock, then put in the pool (in place of
    // a copy cached short of an appended record).
    auto b = std::make_unique<CacheBlock>();
    b->block = block;
    b->data = std::make_unique_for_overwrite<uint8_t[]>(size_t(n) * len);
    // The file may be shorter than expected, so only the bytes actually returned count, as whole
    // records.
    const int64_t got = m_file->ReadSome(int64_t(m_headerLength) + int64_t(first - 1) * m_recordLength, b->data.get(),
                                         int64_t(n) * int64_t(len));
    b->count = uint32_t(got / int64_t(len));
    // The requested record must be among those read, else the file ends before a record the count
    // includes.
    if (recno - first >= b->count)
        damaged(QStringLiteral("record %1 lies beyond the end of the file").arg(recno));
    b->item.owner = this;
    b->item.key = block;
    b->item.bytes = size_t(n) * len + sizeof(CacheBlock) + 64;
    std::memcpy(buf, b->data.get() + size_t(recno - first) * len, len);
    std::lock_guard<std::mutex> lock(pool.Mutex());
    // The pool may have filled while unlocked; the record is still returned and the block is freed
    // unused.
    if (!pool.MakeRoom(b->item.bytes, this, how == Read::Scan))
        return true;
    // A block with the same number, cached meanwhile or cached short, is replaced by the new read.
    if (CacheBlock *old = cachedBlock(block)) {
        pool.Remove(&old->item);
        m_blocks.erase(block);
    }
    pool.Insert(&b->item);
    m_lastBlock = b.get();
    m_blocks.emplace(block, std::move(b));
    return true;
}

void DbfFile::Prefetch(uint32_t recno)
{
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    // Only a cached record is hinted, at its first and last byte; a miss does nothing.
    if (const uint8_t *p = cachedCopy(recno)) {
        __builtin_prefetch(p);
        __builtin_prefetch(p + m_recordLength - 1);
    }
}

void DbfFile::updateCached(uint32_t recno, const uint8_t *buf, size_t len)
{
    CachePool &pool = CachePool::Instance();
    std::lock_guard<std::mutex> lock(pool.Mutex());
    // Keeps a cached copy equal to what was written or read; a length of 1 changes only the
    // deleted flag.
    if (uint8_t *copy = cachedCopy(recno))
        std::memcpy(copy, buf, len);
}

void DbfFile::ReadRecord(uint32_t recno, uint8_t *buf, Read how)
{
    if (recno < 1 || recno > m_recordCount)
        throw EDatabaseError(QStringLiteral("Record %1 out of range in %2").arg(recno).arg(m_path));
    const size_t len = size_t(m_recordLength);
    // What is read under a record lock comes from the file.
    if (how != Read::Fresh && !(m_recordLocks > 0 && HoldsRecordLock(recno)) && readCached(recno, buf, how))
        return;
    m_file->ReadExact(int64_t(m_headerLength) + int64_t(recno - 1) * m_recordLength, buf, int64_t(len), "a record");
    // A direct read also refreshes a cached copy of the record.
    updateCached(recno, buf, len);
}

void DbfFile::WriteRecord(uint32_t recno, const uint8_t *buf)
{
    if (recno < 1 || recno > m_recordCount)
        throw EDatabaseError(QStringLiteral("Record %1 out of range in %2").arg(recno).arg(m_path));
    // The write goes to the file first, then to any cached copy.
    m_file->WriteAt(int64_t(m_headerLength) + int64_t(recno - 1) * m_recordLength, buf, m_recordLength);
    updateCached(recno, buf, size_t(m_recordLength));
}

void DbfFile::WriteDeletedFlag(uint32_t recno, bool deleted)
{
    if (recno < 1 || recno > m_recordCount)
        throw EDatabaseError(QStringLiteral("Record %1 out of range in %2").arg(recno).arg(m_path));
    const uint8_t flag = deleted ? '*' : ' ';
    // The flag is byte 0 of the record: '*' for deleted, a blank otherwise.
    m_file->WriteAt(int64_t(m_headerLength) + int64_t(recno - 1) * m_recordLength, &flag, 1);
    updateCached(recno, &flag, 1);
}

uint32_t DbfFile::AppendRecord(const uint8_t *buf)
{
    // The header's count is the authority: re-read it under the lock.
    uint8_t c[4];
    m_file->ReadExact(Hdr::RecordCount, c, 4, "the record count");
    const uint32_t count = qFromLittleEndian<quint32>(c);
    // The record count may not pass the number of records the lock offsets can address.
    if (int64_t(count) + 1 > FoxLockOffsets::MaxRecords)
        throw EDatabaseError(QStringLiteral("%1 is full").arg(m_path));
    const uint32_t recno = count + 1;
    // 1. the record and the end-of-file mark, in one write
    std::vector<uint8_t> out(size_t(m_recordLength) + 1);
    std::memcpy(out.data(), buf, size_t(m_recordLength));
    out.back() = 0x1A;
    // The new record starts where the counted records end, overwriting the old end-of-file mark.
    m_file->WriteAt(int64_t(m_headerLength) + int64_t(count) * m_recordLength, out.data(), int64_t(out.size()));
    // 2. the header's date of last update and the new count, in one write
    uint8_t h[Hdr::RecordCount + 4 - Hdr::Updated];
    const QDate today = QDate::currentDate();
    // The year is stored as an offset from 1900 and clamped to a byte, so 2024 becomes 124.
    h[0] = uint8_t(std::clamp(today.year() - 1900, 0, 255));
    h[1] = uint8_t(today.month());
    h[2] = uint8_t(today.day());
    qToLittleEndian<quint32>(recno, h + Hdr::RecordCount - Hdr::Updated);
    m_file->WriteAt(Hdr::Updated, h, sizeof h);
    // A cached last block lacks the new record: its count says so.
    m_recordCount = recno;
    return recno;
}

void DbfFile::CutRecords(uint32_t count)
{
    // The count first: a record past it is not part of the table.
    uint8_t c[4];
    qToLittleEndian<quint32>(count, c);
    m_file->WriteAt(Hdr::RecordCount, c, 4);
    const int64_t end = int64_t(m_headerLength) + int64_t(count) * m_recordLength;
    // The file is cut right after the last kept record, then the end-of-file mark is written
    // there.
    m_file->Truncate(end);
    const uint8_t eof = 0x1A;
    m_file->WriteAt(end, &eof, 1);
    m_recordCount = count;
    // Cached blocks may hold the cut records, so all are dropped.
    InvalidateCache();
}

void DbfFile::BlankRecord(uint8_t *buf) const
{
    // Blanks also fill byte 0, so the record is not deleted; character, numeric, date and logical
    // fields stay blank.
    std::memset(buf, ' ', size_t(m_recordLength));
    for (const DbfField &f : m_fields) {
        // Fields kept as binary numbers or block numbers start as zero bytes rather than blanks.
        const bool binary = f.Type == 'I' || f.Type == 'Y' || f.Type == 'T' || f.Type == '0'
            || (f.Type == 'B' && f.Length == 8) || ((f.Type == 'M' || f.Type == 'G' || f.Type == 'P') && f.Length == 4);
        if (binary)
            std::memset(buf + f.Offset, 0, size_t(f.Length));
    }
    // A new record's nullable fields start as null.
    if (m_nullFlagsField >= 0) {
        const DbfField &nf = m_fields[size_t(m_nullFlagsField)];
        for (const DbfField &f : m_fields)
            if (f.NullBit >= 0)
                buf[nf.Offset + f.NullBit / 8] |= uint8_t(1u << (f.NullBit % 8));
    }
}

void DbfFile::WriteAutoIncNext(int field, uint32_t next)
{
    uint8_t v[4];
    qToLittleEndian<quint32>(next, v);
    // The descriptor of field i starts at 32 + 32 * i; for field 2 the value is written at offset
    // 115.
    m_file->WriteAt(Hdr::Size + int64_t(field) * Desc::Size + Desc::AutoIncNext, v, 4);
    m_fields[size_t(field)].AutoIncNext = next;
}

uint32_t DbfFile::ReadAutoIncNext(int field)
{
    uint8_t v[4];
    // The value is read from the file, not from the field list, and the field list is updated to
    // match.
    m_file->ReadExact(Hdr::Size + int64_t(field) * Desc::Size + Desc::AutoIncNext, v, 4, "a field descriptor");
    m_fields[size_t(field)].AutoIncNext = qFromLittleEndian<quint32>(v);
    return qFromLittleEndian<quint32>(v);
}

bool DbfFile::LockHeader(int timeoutMs)
{
    // The header lock is the single byte at Base; it also guards appends.
    return m_file->Lock(FoxLockOffsets::Header, 1, LockKind::Exclusive, timeoutMs);
}

void DbfFile::UnlockHeader() { m_file->Unlock(FoxLockOffsets::Header, 1); }

bool DbfFile::LockRecord(uint32_t recno, int timeoutMs)
{
    // A record number the lock offsets cannot address fails without trying to lock.
    if (recno < 1 || recno > FoxLockOffsets::MaxRecords)
        return false;
    if (!m_file->Lock(FoxLockOffsets::Record(recno), 1, LockKind::Exclusive, timeoutMs))
        return false;
    // Counted so that ReadRecord asks for held locks only while at least one is taken.
    ++m_recordLocks;
    return true;
}

void DbfFile::UnlockRecord(uint32_t recno)
{
    // Only a lock this handle holds is released and uncounted.
    if (recno >= 1 && recno <= FoxLockOffsets::MaxRecords && HoldsRecordLock(recno)) {
        m_file->Unlock(FoxLockOffsets::Record(recno), 1);
        --m_recordLocks;
    }
}

bool DbfFile::HoldsRecordLock(uint32_t recno) const
{
    return m_file->HoldsLock(FoxLockOffsets::Record(recno), 1);
}

bool DbfFile::LockFile(int timeoutMs)
{
    if (!m_file->Lock(FoxLockOffsets::FileStart, FoxLockOffsets::FileLength, LockKind::Exclusive, timeoutMs))
        return false;
    // Records cached before the lock may have changed; none can change after.
    InvalidateCache();
    return true;
}

void DbfFile::UnlockFile() { m_file->Unlock(FoxLockOffsets::FileStart, FoxLockOffsets::FileLength); }

QByteArray DbfFile::BuildHeader(uint8_t version, uint8_t flags, uint8_t codePageMark,
                                const std::vector<DbfField> &fields, uint32_t recordCount)
{
    const bool vfp = version == 0x30 || version == 0x31 || version == 0x32;
    // Two fields give 32 + 64 + 1 = 97 bytes; a Visual FoxPro header adds 263 bytes, making 360.
    const int headerLength = Hdr::Size + Desc::Size * int(fields.size()) + 1 + (vfp ? Hdr::VfpBacklink : 0);
    int recordLength = 1;
    // Record length is the deleted flag plus every field length; offsets follow the same order.
    for (const DbfField &f : fields)
        recordLength += f.Length;
    QByteArray h(headerLength, '\0');
    auto *p = reinterpret_cast<uint8_t *>(h.data());
    p[Hdr::Version] = version;
    const QDate today = QDate::currentDate();
    p[Hdr::Updated] = uint8_t(std::clamp(today.year() - 1900, 0, 255));
    p[Hdr::Updated + 1] = uint8_t(today.month());
    p[Hdr::Updated + 2] = uint8_t(today.day());
    qToLittleEndian<quint32>(recordCount, p + Hdr::RecordCount);
    qToLittleEndian<quint16>(uint16_t(headerLength), p + Hdr::HeaderLength);
    qToLittleEndian<quint16>(uint16_t(recordLength), p + Hdr::RecordLength);
    p[Hdr::Flags] = flags;
    p[Hdr::CodePageMark] = codePageMark;
    int off = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t *d = p + Hdr::Size + Desc::Size * i;
        // At most 10 name bytes are copied, so the 11th name byte stays zero.
        const QByteArray name = fields[i].Name.toLatin1().left(10);
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[Desc::Type] = uint8_t(fields[i].Type);
        if (vfp)
            qToLittleEndian<quint32>(uint32_t(off), d + Desc::Offset);
        // Only the low byte of the length is stored; a character field longer than 255 keeps its
        // high byte only if Decimals carries it, as readHeader reads it.
        d[Desc::Length] = uint8_t(fields[i].Length & 0xFF);
        d[Desc::Decimals] = uint8_t(fields[i].Decimals);
        if (vfp) {
            d[Desc::Flags] = fields[i].Flags;
            if ((fields[i].Flags & 0x0C) == 0x0C) {
                qToLittleEndian<quint32>(fields[i].AutoIncNext, d + Desc::AutoIncNext);
                d[Desc::AutoIncStep] = fields[i].AutoIncStep;
            }
        }
        off += fields[i].Length;
    }
    // The terminator follows the last descriptor; any backlink bytes after it stay zero.
    p[Hdr::Size + Desc::Size * fields.size()] = 0x0D;
    return h;
}

} // namespace db::xbase
