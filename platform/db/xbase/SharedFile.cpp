#include "SharedFile.h"

#include "DbError.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db::xbase {

namespace {

struct HeldLock {
    const SharedFile *owner;
    int64_t offset;
    int64_t len;
    LockKind kind;
    int count;
    bool overlaps(int64_t o, int64_t l) const { return offset < o + l && o < offset + len; }
};

QString errnoText(int e) { return rtl::SysErrorMessage(e); }

} // namespace

class SharedFileData {
public:
    int fd = -1;
    bool writable = false;
    dev_t dev = 0;
    ino_t ino = 0;
    mutable QMutex mutex;
    std::vector<HeldLock> locks;

    ~SharedFileData()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Applies one fcntl request; returns 0 or errno.
    int setLock(short type, int64_t offset, int64_t len) const
    {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = len;
        for (;;) {
            if (::fcntl(fd, F_SETLK, &fl) == 0)
                return 0;
            if (errno != EINTR)
                return errno;
        }
    }

    // Brings the process lock on [offset, offset+len) in line with what the
    // handles of this process still hold there.
    void reconcile(int64_t offset, int64_t len) const
    {
        std::vector<int64_t> cuts{offset, offset + len};
        for (const HeldLock &h : locks)
            if (h.overlaps(offset, len)) {
                cuts.push_back(std::max(h.offset, offset));
                cuts.push_back(std::min(h.offset + h.len, offset + len));
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int64_t a = cuts[i], b = cuts[i + 1];
            int need = 0; // 0 none, 1 shared, 2 exclusive
            for (const HeldLock &h : locks)
                if (h.overlaps(a, b - a))
                    need = std::max(need, h.kind == LockKind::Exclusive && writable ? 2 : 1);
            setLock(need == 0 ? F_UNLCK : need == 1 ? F_RDLCK : F_WRLCK, a, b - a);
        }
    }
};

namespace {
QMutex g_registryMutex;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SharedFileData>> &registry()
{
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SharedFileData>> r;
    return r;
}
} // namespace

std::shared_ptr<SharedFile> SharedFile::Open(const QString &path, bool readOnly)
{
    const QByteArray native = QFile::encodeName(path);
    QMutexLocker lock(&g_registryMutex);
    auto &reg = registry();
    // Closing any descriptor of a file drops the process's locks on it, so a
    // file already open in this process is never opened (and closed) again.
    struct stat st = {};
    if (::stat(native.constData(), &st) == 0) {
        auto it = reg.find(std::make_pair(st.st_dev, st.st_ino));
        if (it != reg.end()) {
            if (std::shared_ptr<SharedFileData> data = it->second.lock()) {
                if (!readOnly && !data->writable)
                    throw EDatabaseError(QStringLiteral("Cannot open file %1 for writing: access denied").arg(path));
                return std::shared_ptr<SharedFile>(new SharedFile(data, path, readOnly));
            }
        }
    }
    // Opened for writing whenever the file allows it, so that a later
    // writing handle of this process can share the descriptor.
    int fd = ::open(native.constData(), O_CLOEXEC | O_RDWR);
    bool writable = fd >= 0;
    if (fd < 0 && readOnly && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(native.constData(), O_CLOEXEC | O_RDONLY);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("Cannot open file %1: %2").arg(path, errnoText(errno)));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        ::close(fd);
        throw EDatabaseError(QStringLiteral("Cannot open file %1: %2")
                                 .arg(path, S_ISREG(st.st_mode) ? errnoText(e) : QStringLiteral("not a regular file")));
    }
    auto data = std::make_shared<SharedFileData>();
    data->fd = fd;
    data->writable = writable;
    data->dev = st.st_dev;
    data->ino = st.st_ino;
    reg[std::make_pair(st.st_dev, st.st_ino)] = data;
    return std::shared_ptr<SharedFile>(new SharedFile(data, path, readOnly));
}

SharedFile::SharedFile(std::shared_ptr<SharedFileData> data, QString path, bool readOnly)
    : d(std::move(data)), m_path(std::move(path)), m_readOnly(readOnly)
{
}

SharedFile::~SharedFile()
{
    {
        QMutexLocker lock(&d->mutex);
        std::vector<std::pair<int64_t, int64_t>> released;
        for (auto it = d->locks.begin(); it != d->locks.end();) {
            if (it->owner == this) {
                released.emplace_back(it->offset, it->len);
                it = d->locks.erase(it);
            } else {
                ++it;
            }
        }
        for (auto &r : released)
            d->reconcile(r.first, r.second);
    }
    QMutexLocker lock(&g_registryMutex);
    auto &reg = registry();
    const auto key = std::make_pair(d->dev, d->ino);
    if (d.use_count() == 1) {
        auto it = reg.find(key);
        if (it != reg.end() && it->second.lock() == d)
            reg.erase(it);
    }
}

bool SharedFile::Writable() const { return d->writable && !m_readOnly; }

int64_t SharedFile::ReadSome(int64_t offset, void *buf, int64_t len) const
{
    char *p = static_cast<char *>(buf);
    int64_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(d->fd, p + done, size_t(len - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDatabaseError(QStringLiteral("Read error in %1: %2").arg(m_path, errnoText(errno)));
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void SharedFile::ReadExact(int64_t offset, void *buf, int64_t len, const char *what) const
{
    if (offset < 0 || ReadSome(offset, buf, len) != len)
        throw EDatabaseError(QStringLiteral("%1 is damaged: %2 at offset %3 lies beyond the end of the file")
                                 .arg(m_path, QString::fromLatin1(what))
                                 .arg(offset));
}

void SharedFile::WriteAt(int64_t offset, const void *buf, int64_t len, bool hooked)
{
    if (!Writable())
        throw EDatabaseError(QStringLiteral("%1 is open read-only").arg(m_path));
    if (hooked)
        CallWriteHook(m_path, offset, buf, len);
    const char *p = static_cast<const char *>(buf);
    int64_t done = 0;
    while (done < len) {
        const ssize_t n = ::pwrite(d->fd, p + done, size_t(len - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDatabaseError(QStringLiteral("Write error in %1: %2").arg(m_path, errnoText(errno)));
        }
        done += n;
    }
}

int64_t SharedFile::Size() const
{
    struct stat st = {};
    if (::fstat(d->fd, &st) != 0)
        throw EDatabaseError(QStringLiteral("Cannot read the size of %1: %2").arg(m_path, errnoText(errno)));
    return st.st_size;
}

void SharedFile::Truncate(int64_t size)
{
    if (!Writable())
        throw EDatabaseError(QStringLiteral("%1 is open read-only").arg(m_path));
    CallWriteHook(m_path, size, nullptr, 0);
    if (::ftruncate(d->fd, size) != 0)
        throw EDatabaseError(QStringLiteral("Cannot resize %1: %2").arg(m_path, errnoText(errno)));
}

void SharedFile::Sync()
{
    CallSyncHook(m_path);
    if (::fdatasync(d->fd) != 0)
        throw EDatabaseError(QStringLiteral("Cannot flush %1 to the disk: %2").arg(m_path, errnoText(errno)));
}

bool SharedFile::Lock(int64_t offset, int64_t len, LockKind kind, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    int sleepMs = 1;
    for (;;) {
        {
            QMutexLocker lock(&d->mutex);
            HeldLock *mine = nullptr;
            bool conflict = false;
            for (HeldLock &h : d->locks) {
                if (!h.overlaps(offset, len))
                    continue;
                if (h.owner == this) {
                    if (h.offset == offset && h.len == len)
                        mine = &h;
                } else if (h.kind == LockKind::Exclusive || kind == LockKind::Exclusive) {
                    conflict = true;
                }
            }
            // Another handle of this process holds it: waiting would not help
            // a single thread, so fail at once.
            if (conflict)
                return false;
            if (mine && (mine->kind == LockKind::Exclusive || kind == LockKind::Shared)) {
                ++mine->count;
                return true;
            }
            const bool exclusive = kind == LockKind::Exclusive && d->writable;
            const int err = d->setLock(exclusive ? F_WRLCK : F_RDLCK, offset, len);
            if (err == 0) {
                if (mine) {
                    mine->kind = LockKind::Exclusive;
                    ++mine->count;
                } else {
                    d->locks.push_back(HeldLock{this, offset, len, kind, 1});
                }
                return true;
            }
            if (err != EAGAIN && err != EACCES)
                throw EDatabaseError(QStringLiteral("Cannot lock %1: %2").arg(m_path, errnoText(err)));
        }
        if (clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        sleepMs = std::min(sleepMs * 2, 20);
    }
}

void SharedFile::Unlock(int64_t offset, int64_t len)
{
    QMutexLocker lock(&d->mutex);
    for (auto it = d->locks.begin(); it != d->locks.end(); ++it) {
        if (it->owner == this && it->offset == offset && it->len == len) {
            if (--it->count > 0)
                return;
            d->locks.erase(it);
            d->reconcile(offset, len);
            return;
        }
    }
}

bool SharedFile::HoldsLock(int64_t offset, int64_t len) const
{
    QMutexLocker lock(&d->mutex);
    for (const HeldLock &h : d->locks)
        if (h.owner == this && h.offset == offset && h.len == len)
            return true;
    return false;
}

bool SharedFile::LockedByOthers(int64_t offset, int64_t len) const
{
    QMutexLocker lock(&d->mutex);
    for (const HeldLock &h : d->locks)
        if (h.owner != this && h.overlaps(offset, len))
            return true;
    // Locks of this process never conflict with a test of its own.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = len;
    for (;;) {
        if (::fcntl(d->fd, F_GETLK, &fl) == 0)
            return fl.l_type != F_UNLCK;
        if (errno != EINTR)
            throw EDatabaseError(QStringLiteral("Cannot test the locks of %1: %2").arg(m_path, errnoText(errno)));
    }
}

QString FindFileNoCase(const QString &dir, const QString &name)
{
    const QString direct = QDir(dir).filePath(name);
    if (QFileInfo(direct).isFile())
        return direct;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(e);
    return QString();
}

namespace {
WriteHook &writeHook()
{
    static WriteHook hook;
    return hook;
}
} // namespace

void SetWriteHook(WriteHook hook) { writeHook() = std::move(hook); }

void CallWriteHook(const QString &path, int64_t offset, const void *data, int64_t len)
{
    if (const WriteHook &hook = writeHook())
        hook(path, offset, data, len);
}

namespace {
SyncHook &syncHook()
{
    static SyncHook hook;
    return hook;
}
} // namespace

void SetSyncHook(SyncHook hook) { syncHook() = std::move(hook); }

void CallSyncHook(const QString &path)
{
    if (const SyncHook &hook = syncHook())
        hook(path);
}

void SyncFolder(const QString &dir)
{
    CallSyncHook(dir);
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("Cannot open folder %1: %2").arg(dir, errnoText(errno)));
    const int rc = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; their entries are written with it.
    if (rc != 0 && e != EINVAL && e != EROFS)
        throw EDatabaseError(QStringLiteral("Cannot flush folder %1 to the disk: %2").arg(dir, errnoText(e)));
}

LockTimeouts &LockSettings()
{
    static LockTimeouts s;
    return s;
}

} // namespace db::xbase
