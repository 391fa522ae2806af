/*
 * Reads and appends memos in FoxPro FPT files (big-endian, an 8-byte type and length header per
 * memo) and dBASE DBT files (little-endian; dBASE IV memos carry a marker header, dBASE III text
 * ends at a 0x1A mark), all through a SharedFile. The constructor reads the first 32 bytes and
 * fixes the block size, which Read and Write use to turn block numbers into byte offsets. Read
 * uses the shared m_window read-ahead only while a Scan is open (m_scans > 0), and otherwise a
 * 4096-byte stack buffer. Write appends new blocks under an exclusive lock at LockOffset, and
 * Create writes an empty file.
 */
#include "MemoFile.h"

#include "DbError.h"
#include "DbfLayout_p.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace db::xbase {

namespace Hdr = layout::MemoHeader;
namespace Blk = layout::MemoBlock;

MemoFile::MemoFile(const QString &path, Format format, bool readOnly) : m_path(path), m_format(format)
{
    m_file = SharedFile::Open(path, readOnly);
    uint8_t h[32] = {};
    if (m_file->ReadSome(0, h, sizeof h) < int64_t(sizeof h))
        throw EDatabaseError(QStringLiteral("%1 is not a valid memo file: the header is incomplete").arg(path));
    if (format == Fpt) {
        m_blockSize = int(qFromBigEndian<quint16>(h + Hdr::FptBlockSize));
        if (m_blockSize == 0)
            m_blockSize = 1; // FoxPro allows single-byte blocks written as 0
    } else {
        const int declared = int(qFromLittleEndian<quint16>(h + Hdr::DbtBlockSize));
        // dBASE IV files carry a block size; dBASE III always uses 512.
        m_dbase4 = h[Hdr::DbtVersion] != 0x03 && declared >= 64 && declared % 64 == 0;
        m_blockSize = m_dbase4 ? declared : 512;
    }
    if (m_blockSize < 1 || m_blockSize > 0xFFFF)
        throw EDatabaseError(QStringLiteral("%1 is not a valid memo file: block size %2").arg(path).arg(m_blockSize));
}

namespace {
// The read-ahead window size; a refill always starts at the offset of the block being read.
constexpr int64_t kWindow = 64 * 1024;
}

QByteArray MemoFile::Read(uint32_t block, int *type) const
{
    if (type)
        *type = Text;
    if (block == 0)
        return QByteArray();
    // Block 8 with 64-byte blocks starts at byte 512.
    const int64_t offset = int64_t(block) * m_blockSize;
    if (offset < Hdr::Size)
        throw EDatabaseError(QStringLiteral("%1 is damaged: memo block %2 lies in the header").arg(m_path).arg(block));
    // One read brings the block header and, for most memos, the whole text;
    // a longer one is finished with a second read once its length is checked.
    uint8_t buffer[4096];
    const uint8_t *first = buffer;
    int64_t got;
    // The window is refilled only when this block's first 8 bytes are not all inside it; got
    // counts from the block to the window's end, so a long memo is finished by body's second read.
    if (m_scans > 0) {
        const int64_t end = m_windowStart + int64_t(m_window.size());
        if (offset < m_windowStart || offset + 8 > end) {
            m_window.resize(kWindow);
            const int64_t n = m_file->ReadSome(offset, m_window.data(), kWindow);
            // A failed or empty read leaves an empty window; got then becomes 0 and the check
            // below throws.
            m_window.resize(size_t(std::max<int64_t>(n, 0)));
            m_windowStart = offset;
        }
        first = m_window.data() + (offset - m_windowStart);
        got = m_windowStart + int64_t(m_window.size()) - offset;
    } else {
        got = m_file->ReadSome(offset, buffer, int64_t(sizeof buffer));
    }
    // FPT needs its whole 8-byte header, while a dBASE III memo needs just one byte.
    if (got <= 0 || (m_format == Fpt && got < 8))
        throw EDatabaseError(QStringLiteral("%1 is damaged: memo block %2 lies beyond the end of the file").arg(m_path).arg(block));
    // Copies the bytes the first read already holds after the 8-byte header and reads the rest:
    // with got 4096 and len 5000, 4088 bytes are copied and 912 are read from offset + 4096.
    auto body = [&](int64_t len) {
        QByteArray data(qsizetype(len), Qt::Uninitialized);
        const int64_t inFirst = std::min<int64_t>(len, got - 8);
        std::memcpy(data.data(), first + 8, size_t(inFirst));
        if (inFirst < len)
            m_file->ReadExact(offset + 8 + inFirst, data.data() + inFirst, len - inFirst, "a memo");
        return data;
    };
    // With a 10000-byte file, offset 9000 and len 2000, 2008 exceeds got and 2000 exceeds the 992
    // bytes left, so the block is damaged.
    auto claims = [&](int64_t len) {
        // A length the read did not cover is checked against the file first.
        return 8 + len > got && len > m_file->Size() - offset - 8;
    };
    if (m_format == Fpt) {
        const uint32_t len = qFromBigEndian<quint32>(first + 4);
        if (claims(len))
            throw EDatabaseError(
                QStringLiteral("%1 is damaged: memo block %2 claims %3 bytes").arg(m_path).arg(block).arg(len));
        if (type)
            *type = int(qFromBigEndian<quint32>(first));
        return body(len);
    }
    // dBASE IV block with its own header.
    const uint8_t *h = first;
    if (got >= 8 && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
        const uint32_t len = qFromLittleEndian<quint32>(h + 4);
        // The stored length counts the 8-byte header too, so the text is len - 8 bytes and a
        // length under 8 is rejected.
        if (len < 8 || claims(int64_t(len) - 8))
            throw EDatabaseError(QStringLiteral("%1 is damaged: memo block %2 claims %3 bytes").arg(m_path).arg(block).arg(len));
        return body(int64_t(len) - 8);
    }
    // dBASE III: text up to the first end-of-file mark.
    if (const void *end = std::memchr(first, 0x1A, size_t(got)))
        return QByteArray(reinterpret_cast<const char *>(first), static_cast<const uint8_t *>(end) - first);
    // No mark in the first read: further 4096-byte reads go on until the mark or end of file; text
    // running to the end without a mark is returned whole.
    QByteArray data(reinterpret_cast<const char *>(first), qsizetype(got));
    std::vector<char> buf(4096);
    for (int64_t pos = offset + got;;) {
        const int64_t n = m_file->ReadSome(pos, buf.data(), int64_t(buf.size()));
        if (n <= 0)
            break;
        const char *end = static_cast<const char *>(std::memchr(buf.data(), 0x1A, size_t(n)));
        if (end) {
            data.append(buf.data(), end - buf.data());
            return data;
        }
        data.append(buf.data(), qsizetype(n));
        pos += n;
    }
    return data;
}

uint32_t MemoFile::Write(const QByteArray &data, int type)
{
    if (data.isEmpty())
        return 0;
    // The wait is bounded by LockSettings().Header; the Unlock guard below releases the byte on
    // every exit, including throws.
    if (!m_file->Lock(LockOffset, 1, LockKind::Exclusive, LockSettings().Header))
        throw EDatabaseError(QStringLiteral("Memo file %1 is locked by another user").arg(m_path));
    struct Unlock {
        SharedFile *f;
        ~Unlock() { f->Unlock(LockOffset, 1); }
    } unlock{m_file.get()};

    uint8_t h[4];
    m_file->ReadExact(Hdr::NextFree, h, 4, "the memo header");
    uint32_t next = m_format == Fpt ? qFromBigEndian<quint32>(h) : qFromLittleEndian<quint32>(h);
    const int64_t size = m_file->Size();
    // A next-free pointer inside the header or behind a shorter file is
    // corrected to the first block past the data.
    const int64_t headerBlocks = (Hdr::Size + m_blockSize - 1) / m_blockSize;
    const int64_t endBlock = (size + m_blockSize - 1) / m_blockSize;
    // The pointer is only ever raised, never lowered: with 512-byte blocks, a 1300-byte file gives
    // endBlock 3, so a stored 2 becomes 3 (given headerBlocks of at most 3).
    if (int64_t(next) < headerBlocks || int64_t(next) < endBlock)
        next = uint32_t(std::max(headerBlocks, endBlock));

    QByteArray block;
    if (m_format == Fpt) {
        block.resize(Blk::Size);
        auto *p = reinterpret_cast<uint8_t *>(block.data());
        qToBigEndian<quint32>(uint32_t(type), p + Blk::FptType);
        qToBigEndian<quint32>(uint32_t(data.size()), p + Blk::FptLength);
        block.append(data);
    } else if (m_dbase4) {
        block.resize(Blk::Size);
        auto *p = reinterpret_cast<uint8_t *>(block.data());
        static const uint8_t marker[] = {0xFF, 0xFF, 0x08, 0x00};
        std::memcpy(p + Blk::DbtMarker, marker, sizeof marker);
        qToLittleEndian<quint32>(uint32_t(data.size() + Blk::Size), p + Blk::DbtLength);
        block.append(data);
    } else {
        block = data;
        block.append("\x1A\x1A", 2);
    }
    // Pads to whole blocks: 108 bytes with 64-byte blocks take 2 blocks and 20 zero bytes.
    const int64_t blocks = (block.size() + m_blockSize - 1) / m_blockSize;
    block.append(QByteArray(qsizetype(blocks * m_blockSize - block.size()), '\0'));
    // Block numbers are stored in 32 bits, so an allocation reaching past 0xFFFFFFFF is refused.
    if (int64_t(next) + blocks > 0xFFFFFFFFLL)
        throw EDatabaseError(QStringLiteral("Memo file %1 is full").arg(m_path));
    // The data first, then the pointer that makes it allocated.
    m_file->WriteAt(int64_t(next) * m_blockSize, block.constData(), block.size());
    uint8_t nh[4];
    const uint32_t newNext = uint32_t(next + blocks);
    if (m_format == Fpt)
        qToBigEndian<quint32>(newNext, nh);
    else
        qToLittleEndian<quint32>(newNext, nh);
    m_file->WriteAt(Hdr::NextFree, nh, 4);
    return next;
}

void MemoFile::Create(const QString &path, Format format, int blockSize)
{
    QByteArray header(Hdr::Size, '\0');
    auto *p = reinterpret_cast<uint8_t *>(header.data());
    if (format == Fpt) {
        if (blockSize < 1 || blockSize > 0xFFFF)
            throw EDatabaseError(QStringLiteral("Invalid memo block size %1").arg(blockSize));
        // The header is padded to whole blocks, so the first memo starts at the block after it.
        const uint32_t first = uint32_t((Hdr::Size + blockSize - 1) / blockSize);
        qToBigEndian<quint32>(first, p + Hdr::NextFree);
        qToBigEndian<quint16>(uint16_t(blockSize), p + Hdr::FptBlockSize);
        header.resize(qsizetype(first) * blockSize);
    } else {
        // A DBT starts as dBASE III, so reopening it gives 512-byte blocks; the header is not
        // padded, and Write's end-of-file correction places the first memo.
        qToLittleEndian<quint32>(1, p + Hdr::NextFree);
        p[Hdr::DbtVersion] = 0x03;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(header) != header.size())
        throw EDatabaseError(QStringLiteral("Cannot create memo file %1: %2").arg(path, f.errorString()));
}

} // namespace db::xbase
