#include "Journal.h"

#include "DbError.h"
#include "Exceptions.h"
#include "SharedFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    CallSyncHook(path);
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

// ---------------------------------------------------------------------------
// Lock file

namespace {
constexpr int64_t kRegistryLock = 0x40000000;
constexpr int64_t kRecoveryLock = 0x40000001;
constexpr int64_t kLifeBase = 0x40000100;
} // namespace

QString TableLockFile::PathOf(const QString &tablePath)
{
    return QFileInfo(tablePath).absoluteFilePath() + QStringLiteral(".qvl");
}

TableLockFile::TableLockFile(const QString &tablePath, bool create)
{
    const QString path = PathOf(tablePath);
    const QByteArray name = QFile::encodeName(path);
    if (create) {
        // A new file reads as zeros: no slot registered.
        const int fd = ::open(name.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    }
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return;
    try {
        m_file = SharedFile::Open(path, false);
    } catch (const rtl::Exception &) {
        try {
            m_file = SharedFile::Open(path, true);
        } catch (const rtl::Exception &) {
        }
    }
}

TableLockFile::~TableLockFile() = default;

namespace {
// These locks are held only inside the engine's own calls, so another
// handle of this process (another thread) holding one lets it go soon:
// waited for as well, not refused at once.
bool lockWaiting(SharedFile &file, int64_t offset, LockKind kind, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int left = int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
        if (file.Lock(offset, 1, kind, left))
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(1);
    }
}
} // namespace

bool TableLockFile::LockRecovery(bool exclusive, int timeoutMs)
{
    return lockWaiting(*m_file, kRecoveryLock, exclusive ? LockKind::Exclusive : LockKind::Shared, timeoutMs);
}

void TableLockFile::UnlockRecovery() { m_file->Unlock(kRecoveryLock, 1); }

void TableLockFile::lockRegistry(bool exclusive) const
{
    if (!lockWaiting(*m_file, kRegistryLock, exclusive ? LockKind::Exclusive : LockKind::Shared, LockSettings().Header))
        throw EDatabaseError(QStringLiteral("%1 is locked by another user").arg(m_file->Path()));
}

void TableLockFile::unlockRegistry() const { m_file->Unlock(kRegistryLock, 1); }

bool TableLockFile::gone(int slot) const { return !m_file->LockedByOthers(kLifeBase + slot, 1); }

int TableLockFile::Register()
{
    if (!m_file || !m_file->Writable())
        throw EDatabaseError(QStringLiteral("Cannot write %1").arg(m_file ? m_file->Path() : QStringLiteral("the lock file")));
    const RegistryHold hold(*this, true);
    uint8_t used[Slots] = {};
    m_file->ReadSome(0, used, Slots);
    for (int i = 0; i < Slots; ++i) {
        // A registered slot is a live writer's or a gone one's, left to recovery.
        if (used[i] || !m_file->Lock(kLifeBase + i, 1, LockKind::Exclusive, 0))
            continue;
        try {
            const uint8_t one = 1;
            m_file->WriteAt(i, &one, 1, false);
        } catch (...) {
            m_file->Unlock(kLifeBase + i, 1);
            throw;
        }
        return i;
    }
    throw EDatabaseError(QStringLiteral("Table %1 has %2 writers already").arg(m_file->Path()).arg(Slots));
}

void TableLockFile::Unregister(int slot, bool clean)
{
    if (slot < 0)
        return;
    if (clean) {
        try {
            const RegistryHold hold(*this, true);
            const uint8_t zero = 0;
            try {
                m_file->WriteAt(slot, &zero, 1, false);
            } catch (...) {
            }
        } catch (...) {
            // Still registered: found gone and freed by the next recovery.
        }
    }
    m_file->Unlock(kLifeBase + slot, 1);
}

bool TableLockFile::SlotLive(int slot) const
{
    return slot >= 0 && slot < Slots && (m_file->HoldsLock(kLifeBase + slot, 1) || !gone(slot));
}

bool TableLockFile::WriterGone(int mine) const
{
    const RegistryHold hold(*this, false);
    uint8_t used[Slots] = {};
    const int64_t n = m_file->ReadSome(0, used, Slots);
    for (int i = 0; i < n; ++i)
        if (used[i] && i != mine && gone(i))
            return true;
    return false;
}

void TableLockFile::FreeGoneSlots(const std::function<bool(int)> &journalLeft)
{
    if (!m_file->Writable())
        return;
    const RegistryHold hold(*this, true);
    uint8_t used[Slots] = {};
    const int64_t n = m_file->ReadSome(0, used, Slots);
    for (int i = 0; i < n; ++i) {
        if (!used[i] || m_file->HoldsLock(kLifeBase + i, 1) || !gone(i) || journalLeft(i))
            continue;
        const uint8_t zero = 0;
        m_file->WriteAt(i, &zero, 1, false);
    }
}

// ---------------------------------------------------------------------------
// Journal

TableJournal::TableJournal(const QString &tablePath, int slot) : m_tablePath(tablePath), m_slot(slot) {}

TableJournal::~TableJournal()
{
    try {
        Close(false);
    } catch (...) {
    }
}

QString TableJournal::PathOf(const QString &tablePath, int slot)
{
    return QFileInfo(tablePath).absoluteFilePath() + QStringLiteral(".%1").arg(slot) + QLatin1String(kSuffix);
}

int TableJournal::SlotOf(const QString &tablePath, const QString &journalPath)
{
    const QString prefix = QFileInfo(tablePath).fileName() + QLatin1Char('.');
    const QString name = QFileInfo(journalPath).fileName();
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(kSuffix)))
        return -1;
    bool ok = false;
    const int slot = name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&ok);
    return ok && slot >= 0 && slot < TableLockFile::Slots ? slot : -1;
}

namespace {

// The file at `path` is the one open as `fd`.
bool sameFile(int fd, const QString &path)
{
    struct stat a = {}, b = {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// Renames `from` to `to` unless `to` exists; errno EEXIST when it does.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
#endif
    // File systems without it: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    struct stat st = {};
    if (::stat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

} // namespace

void TableJournal::open(bool sync)
{
    const QString final = PathOf(m_tablePath, m_slot);
    // Created under a temporary name and renamed once flocked, so no opener
    // ever sees it unlocked while this writer lives. The slot is this
    // handle's alone: a temporary file there is a gone writer's.
    const QString temp = final + QStringLiteral(".tmp");
    const QByteArray tempName = QFile::encodeName(temp);
    int fd = ::open(tempName.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(tempName.constData()) == 0)
        fd = ::open(tempName.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("Cannot create the journal of %1: %2").arg(m_tablePath, errnoText()));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const QString why = errnoText();
        ::close(fd);
        ::unlink(tempName.constData());
        throw EDatabaseError(QStringLiteral("Cannot lock the journal of %1: %2").arg(m_tablePath, why));
    }
    if (renameNoReplace(tempName, QFile::encodeName(final)) != 0) {
        const QString why = errno == EEXIST ? QStringLiteral("%1 exists").arg(final) : errnoText();
        ::close(fd);
        ::unlink(tempName.constData());
        throw EDatabaseError(QStringLiteral("Cannot create the journal of %1: %2").arg(m_tablePath, why));
    }
    m_fd = fd;
    m_path = final;
    if (sync)
        SyncFolder(QFileInfo(final).absolutePath());
}

bool TableJournal::Close(bool sync)
{
    if (m_fd < 0)
        return true;
    bool removed = false;
    // Removed before the flock goes with the descriptor: another opener
    // must not find it unlocked and still there. Only the file this handle
    // created is removed.
    if (!m_pending && sameFile(m_fd, m_path))
        removed = ::unlink(QFile::encodeName(m_path).constData()) == 0;
    ::close(m_fd);
    m_fd = -1;
    if (removed && sync)
        SyncFolder(QFileInfo(m_path).absolutePath());
    return removed;
}

void TableJournal::Begin(const JournalEntry &entry, bool sync)
{
    if (m_fd < 0)
        open(sync);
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
    if (!sync)
        return;
    try {
        syncFd(m_fd, m_path);
    } catch (...) {
        // Not known to be on the disk: pending again, so that the caller
        // undoes the change rather than report a failure that stays.
        m_pending = true;
        try {
            writeAll(m_fd, m_path, 0, kMagic, 4);
        } catch (...) {
        }
        throw;
    }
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

void TableJournal::Release(Orphan &orphan, bool remove, bool sync)
{
    if (orphan.fd < 0)
        return;
    const bool removed = remove && sameFile(orphan.fd, orphan.path) && ::unlink(QFile::encodeName(orphan.path).constData()) == 0;
    ::close(orphan.fd);
    orphan.fd = -1;
    if (removed && sync)
        SyncFolder(QFileInfo(orphan.path).absolutePath());
}

} // namespace db::xbase
