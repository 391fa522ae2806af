#include "Journal.h"

#include "DbError.h"
#include "Exceptions.h"
#include "SharedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Journal file layout (little-endian):
//   0  "QVJ1"             magic; zeroed when the change is complete
//   4  payload length
//   8  CRC-32 of the payload
//   12 payload: kind (1 byte), 3 zero bytes, record number, header count
//      before, record length, auto-increment count, then per auto-increment
//      field its index, old and new next value; the record before (edits
//      only) and after.
// The entry is written in one write; a cut-short entry fails its length or
// CRC and means the table was not touched yet.

namespace db::xbase {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'J', '1'};
constexpr int kHead = 12;
constexpr const char *kSuffix = ".qvj";

uint32_t crc32(const char *p, qsizetype n)
{
    static uint32_t table[256];
    static const bool init = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)init;
    uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < n; ++i)
        c = table[(c ^ uint8_t(p[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QString errnoText() { return rtl::SysErrorMessage(errno); }

void writeAll(int fd, const QString &path, int64_t offset, const char *p, int64_t len)
{
    CallWriteHook(path, offset, p, len);
    int64_t done = 0;
    while (done < len) {
        const ssize_t n = ::pwrite(fd, p + done, size_t(len - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDatabaseError(QStringLiteral("Write error in %1: %2").arg(path, errnoText()));
        }
        done += n;
    }
}

void syncFd(int fd, const QString &path)
{
    if (::fdatasync(fd) != 0)
        throw EDatabaseError(QStringLiteral("Cannot flush %1 to the disk: %2").arg(path, errnoText()));
}

bool readEntry(int fd, JournalEntry &entry)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || st.st_size < kHead)
        return false;
    QByteArray all(qsizetype(st.st_size), '\0');
    int64_t done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::pread(fd, all.data() + done, size_t(st.st_size - done), done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
    if (done < kHead || std::memcmp(all.constData(), kMagic, 4) != 0)
        return false;
    const uint32_t len = qFromLittleEndian<uint32_t>(all.constData() + 4);
    const uint32_t crc = qFromLittleEndian<uint32_t>(all.constData() + 8);
    if (int64_t(len) > done - kHead)
        return false;
    const QByteArray payload = all.mid(kHead, qsizetype(len));
    if (crc32(payload.constData(), payload.size()) != crc)
        return false;
    return entry.Decode(payload);
}

} // namespace

QByteArray JournalEntry::Encode() const
{
    QByteArray out;
    out.append(char(kind));
    out.append(3, '\0');
    putU32(out, recno);
    putU32(out, countBefore);
    putU32(out, uint32_t(after.size()));
    putU32(out, uint32_t(autoInc.size()));
    for (const AutoInc &a : autoInc) {
        putU32(out, a.field);
        putU32(out, a.oldNext);
        putU32(out, a.newNext);
    }
    if (kind == Edit)
        out.append(reinterpret_cast<const char *>(before.data()), qsizetype(before.size()));
    out.append(reinterpret_cast<const char *>(after.data()), qsizetype(after.size()));
    return out;
}

bool JournalEntry::Decode(const QByteArray &bytes)
{
    if (bytes.size() < 20)
        return false;
    const char *p = bytes.constData();
    const uint8_t k = uint8_t(p[0]);
    if (k != Append && k != Edit)
        return false;
    kind = Kind(k);
    recno = qFromLittleEndian<uint32_t>(p + 4);
    countBefore = qFromLittleEndian<uint32_t>(p + 8);
    const uint32_t recLen = qFromLittleEndian<uint32_t>(p + 12);
    const uint32_t autoCount = qFromLittleEndian<uint32_t>(p + 16);
    const int64_t need = 20 + int64_t(autoCount) * 12 + int64_t(recLen) * (kind == Edit ? 2 : 1);
    if (recLen == 0 || autoCount > 255 || need != bytes.size())
        return false;
    int64_t pos = 20;
    autoInc.clear();
    for (uint32_t i = 0; i < autoCount; ++i, pos += 12)
        autoInc.push_back({qFromLittleEndian<uint32_t>(p + pos), qFromLittleEndian<uint32_t>(p + pos + 4),
                           qFromLittleEndian<uint32_t>(p + pos + 8)});
    before.clear();
    if (kind == Edit) {
        before.assign(p + pos, p + pos + recLen);
        pos += recLen;
    }
    after.assign(p + pos, p + pos + recLen);
    return true;
}

TableJournal::TableJournal(const QString &tablePath) : m_tablePath(tablePath) {}

TableJournal::~TableJournal()
{
    if (m_fd < 0)
        return;
    // Removed before the flock goes with the descriptor: another opener
    // must not find it unlocked and still there.
    if (!m_pending)
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

void TableJournal::open()
{
    static std::atomic<int> sequence{0};
    const QFileInfo fi(m_tablePath);
    const QString base = fi.absoluteFilePath() + QStringLiteral(".%1-%2").arg(QCoreApplication::applicationPid()).arg(++sequence);
    // Created under a temporary name and renamed once flocked, so no opener
    // ever sees it unlocked while this writer lives.
    const QString temp = base + QStringLiteral(".tmp");
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("Cannot create the journal of %1: %2").arg(m_tablePath, errnoText()));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const QString why = errnoText();
        ::close(fd);
        ::unlink(tempName.constData());
        throw EDatabaseError(QStringLiteral("Cannot lock the journal of %1: %2").arg(m_tablePath, why));
    }
    const QString final = base + QLatin1String(kSuffix);
    if (::rename(tempName.constData(), QFile::encodeName(final).constData()) != 0) {
        const QString why = errnoText();
        ::close(fd);
        ::unlink(tempName.constData());
        throw EDatabaseError(QStringLiteral("Cannot create the journal of %1: %2").arg(m_tablePath, why));
    }
    m_fd = fd;
    m_path = final;
}

void TableJournal::Begin(const JournalEntry &entry, bool sync)
{
    if (m_fd < 0)
        open();
    const QByteArray payload = entry.Encode();
    QByteArray out(kHead, '\0');
    std::memcpy(out.data(), kMagic, 4);
    qToLittleEndian(uint32_t(payload.size()), out.data() + 4);
    qToLittleEndian(crc32(payload.constData(), payload.size()), out.data() + 8);
    out.append(payload);
    m_entry = entry;
    writeAll(m_fd, m_path, 0, out.constData(), out.size());
    m_pending = true;
    if (sync)
        syncFd(m_fd, m_path);
}

void TableJournal::Commit(bool sync)
{
    if (!m_pending)
        return;
    static const char zero[4] = {0, 0, 0, 0};
    writeAll(m_fd, m_path, 0, zero, 4);
    m_pending = false;
    if (sync)
        syncFd(m_fd, m_path);
}

QStringList TableJournal::Files(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    const QDir dir = fi.absoluteDir();
    const QString prefix = fi.fileName() + QLatin1Char('.');
    QStringList found;
    for (const QString &e : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (e.startsWith(prefix) && e.endsWith(QLatin1String(kSuffix)) && e.size() > prefix.size() + 4)
            found << dir.filePath(e);
    }
    return found;
}

std::vector<TableJournal::Orphan> TableJournal::ClaimOrphans(const QString &tablePath)
{
    std::vector<Orphan> orphans;
    for (const QString &path : Files(tablePath)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its writer lives
            continue;
        }
        // Removed by its claimant between our listing and our flock.
        struct stat a = {}, b = {};
        if (::fstat(fd, &a) != 0 || ::stat(QFile::encodeName(path).constData(), &b) != 0 || a.st_ino != b.st_ino) {
            ::close(fd);
            continue;
        }
        Orphan o;
        o.path = path;
        o.fd = fd;
        o.hasEntry = readEntry(fd, o.entry);
        orphans.push_back(std::move(o));
    }
    return orphans;
}

bool TableJournal::HasOrphans(const QString &tablePath)
{
    for (const QString &path : Files(tablePath)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        JournalEntry e;
        const bool pending = gone && readEntry(fd, e);
        ::close(fd);
        if (pending)
            return true;
    }
    return false;
}

void TableJournal::Release(Orphan &orphan, bool remove)
{
    if (orphan.fd < 0)
        return;
    if (remove)
        ::unlink(QFile::encodeName(orphan.path).constData());
    ::close(orphan.fd);
    orphan.fd = -1;
}

} // namespace db::xbase
