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
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <pthread.h>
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

// Waiters of a lock queue at its gate: the same range this far above it,
// where no engine of the family locks anything.
constexpr int64_t kGateShift = int64_t(1) << 32;

} // namespace

class SharedFileData {
public:
    int fd = -1;
    bool writable = false;
    dev_t dev = 0;
    ino_t ino = 0;
    mutable QMutex mutex;
    std::vector<HeldLock> locks;
    // Gates this process queues at (see SharedFile::Lock), held by waiters.
    std::vector<HeldLock> gates;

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

    // Blocks until the process has the lock, `deadline` passes (ETIMEDOUT)
    // or a signal or a short sleep ends the wait (EAGAIN); 0 when granted.
    int waitLock(short type, int64_t offset, int64_t len, std::chrono::steady_clock::time_point deadline,
                 int &stepUs) const;
    // The process holding a lock that conflicts with `type` on the range (0: none, or unknown).
    pid_t holderOf(short type, int64_t offset, int64_t len) const;
    static void waitWhileEnding(pid_t pid, std::chrono::steady_clock::time_point deadline);
    // True while a waiter (of this process or another) queues at the gate of the range.
    bool gateBusy(int64_t offset, int64_t len) const;

    // Brings the process lock on [offset, offset+len) in line with what the
    // handles of this process still hold there.
    void reconcile(int64_t offset, int64_t len) const { reconcile(locks, offset, len); }
    // Lets the gate of [offset, offset+len) go for `owner`, if it holds it.
    void dropGate(const SharedFile *owner, int64_t offset, int64_t len)
    {
        for (auto it = gates.begin(); it != gates.end(); ++it)
            if (it->owner == owner && it->offset == offset + kGateShift && it->len == len) {
                gates.erase(it);
                reconcile(gates, offset + kGateShift, len);
                return;
            }
    }

    void reconcile(const std::vector<HeldLock> &held, int64_t offset, int64_t len) const
    {
        std::vector<int64_t> cuts{offset, offset + len};
        for (const HeldLock &h : held)
            if (h.overlaps(offset, len)) {
                cuts.push_back(std::max(h.offset, offset));
                cuts.push_back(std::min(h.offset + h.len, offset + len));
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int64_t a = cuts[i], b = cuts[i + 1];
            int need = 0; // 0 none, 1 shared, 2 exclusive
            for (const HeldLock &h : held)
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
        for (auto &r : released) {
            d->reconcile(r.first, r.second);
            d->dropGate(this, r.first, r.second);
        }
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

namespace {

// The signal that cuts a blocking lock request short at its deadline:
// delivered to the waiting thread only, by a timer of its own, to a
// handler that does nothing. Taken only while the application leaves it
// alone; otherwise waits poll.
void cutShort(int) {}

int waitSignal()
{
    static const int signo = [] {
        const int s = SIGRTMAX - 3;
        struct sigaction cur = {};
        if (::sigaction(s, nullptr, &cur) != 0 || cur.sa_handler != SIG_DFL)
            return 0;
        struct sigaction sa = {};
        sa.sa_handler = cutShort;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0; // no SA_RESTART: the lock request must return
        return ::sigaction(s, &sa, nullptr) == 0 ? s : 0;
    }();
    if (signo == 0)
        return 0;
    // Still ours (the application may have taken it since), and not blocked here.
    struct sigaction cur = {};
    if (::sigaction(signo, nullptr, &cur) != 0 || cur.sa_handler != cutShort || (cur.sa_flags & SA_RESTART))
        return 0;
    sigset_t mask;
    if (::pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, signo))
        return 0;
    return signo;
}

// Sleeps a short, growing and jittered time (0.2 to 2 ms), never past `deadline`.
void backOff(int &stepUs, std::chrono::steady_clock::time_point deadline)
{
    thread_local uint32_t seed = uint32_t(::gettid()) * 2654435761u;
    seed = seed * 1664525u + 1013904223u;
    const int us = stepUs / 2 + int((seed >> 8) % uint32_t(stepUs));
    stepUs = std::min(stepUs * 3 / 2, 2000);
    const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::microseconds(us));
    std::this_thread::sleep_until(until);
}

} // namespace

int SharedFileData::waitLock(short type, int64_t offset, int64_t len,
                             std::chrono::steady_clock::time_point deadline, int &stepUs) const
{
    using clock = std::chrono::steady_clock;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - clock::now()).count();
    if (left <= 0)
        return ETIMEDOUT;
    const int signo = waitSignal();
    timer_t timer;
    struct sigevent ev = {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = signo;
    ev._sigev_un._tid = ::gettid();
    if (signo == 0 || ::timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) {
        backOff(stepUs, deadline);
        return EAGAIN;
    }
    struct itimerspec when = {};
    when.it_value.tv_sec = time_t(left / 1000000000);
    when.it_value.tv_nsec = long(left % 1000000000);
    int rc = ::timer_settime(timer, 0, &when, nullptr);
    int err = 0;
    if (rc == 0) {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = len;
        rc = ::fcntl(fd, F_SETLKW, &fl);
        err = rc == 0 ? 0 : errno;
    }
    // A signal sent before the timer is gone is taken by the empty handler
    // on the way back from this call, not by a later call of the thread.
    ::timer_delete(timer);
    if (rc == 0)
        return 0;
    if (err == EINTR)
        return EAGAIN;
    if (err == EDEADLK) { // the kernel saw a cycle of waits: let it clear
        backOff(stepUs, deadline);
        return EAGAIN;
    }
    return err;
}

pid_t SharedFileData::holderOf(short type, int64_t offset, int64_t len) const
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = len;
    while (::fcntl(fd, F_GETLK, &fl) != 0)
        if (errno != EINTR)
            return 0;
    return fl.l_type == F_UNLCK ? 0 : fl.l_pid;
}

namespace {

// True while process `pid` of this machine is ending (PF_EXITING) and has
// not yet become a zombie, which it does after closing its files.
bool ending(pid_t pid)
{
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int f = ::open(path, O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return false;
    char buf[512];
    const ssize_t n = ::read(f, buf, sizeof buf - 1);
    ::close(f);
    if (n <= 0)
        return false;
    buf[n] = 0;
    const char *p = std::strrchr(buf, ')');
    if (!p || p[1] != ' ')
        return false;
    const char state = p[2];
    if (state == 'Z' || state == 'X' || state == 'x')
        return false;
    // After the state: ppid pgrp session tty_nr tpgid, then the flags.
    unsigned long flags = 0;
    if (std::sscanf(p + 3, "%*d %*d %*d %*d %*d %lu", &flags) != 1)
        return false;
    return flags & 0x4; // PF_EXITING
}

} // namespace

void SharedFileData::waitWhileEnding(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    // At least a moment even at a lock's deadline: the ending is short.
    const auto until = std::max(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    while (ending(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool SharedFileData::gateBusy(int64_t offset, int64_t len) const
{
    for (const HeldLock &g : gates)
        if (g.overlaps(offset + kGateShift, len))
            return true;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset + kGateShift;
    fl.l_len = len;
    while (::fcntl(fd, F_GETLK, &fl) != 0)
        if (errno != EINTR)
            return false;
    return fl.l_type != F_UNLCK;
}

bool SharedFile::Lock(int64_t offset, int64_t len, LockKind kind, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    const bool exclusive = kind == LockKind::Exclusive && d->writable;
    const short type = exclusive ? F_WRLCK : F_RDLCK;
    const int64_t gate = offset + kGateShift;
    // Whether this call queues at the gate; a waiter holding the gate is
    // next, so a holder that locks again at once cannot starve it.
    bool atGate = false;
    bool got = false;
    bool granted = false; // the process was granted the range by a blocking request
    int stepUs = 200;
    pid_t holder = 0; // the process last seen holding the range
    const auto finish = [&] {
        QMutexLocker lock(&d->mutex);
        if (!got && granted)
            d->reconcile(offset, len);
        // A waiter that got the lock keeps its place at the gate until it
        // lets the lock go, so the next waiter is woken once, to a free lock.
        if (atGate && !got)
            d->dropGate(this, offset, len);
    };
    try {
    for (;;) {
        int err = EAGAIN;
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
            // a single thread, so fail at once (dropping what a blocking
            // request of this call may have been granted).
            if (conflict)
                break;
            if (mine && (mine->kind == LockKind::Exclusive || kind == LockKind::Shared)) {
                ++mine->count;
                got = true;
                break;
            }
            // Someone else waits at the gate: behind them.
            const bool queued = exclusive && timeoutMs > 0 && !atGate && d->gateBusy(offset, len);
            if (!queued)
                err = d->setLock(type, offset, len);
            if (err == 0) {
                if (mine) {
                    mine->kind = LockKind::Exclusive;
                    ++mine->count;
                } else {
                    d->locks.push_back(HeldLock{this, offset, len, kind, 1});
                }
                got = true;
                break;
            }
            if (err != EAGAIN && err != EACCES)
                throw EDatabaseError(QStringLiteral("Cannot lock %1: %2").arg(m_path, errnoText(err)));
            if (err != 0 && !queued)
                holder = d->holderOf(type, offset, len);
            if (!atGate && exclusive && timeoutMs > 0 && clock::now() < deadline) {
                bool ours = false;
                for (const HeldLock &g : d->gates)
                    ours = ours || g.overlaps(gate, len);
                if (ours || d->setLock(F_WRLCK, gate, len) == 0) {
                    d->gates.push_back(HeldLock{this, gate, len, LockKind::Exclusive, 1});
                    atGate = true;
                }
            }
        }
        if (clock::now() >= deadline)
            break;
        // Sleep in the kernel until the lock (or the gate) is free.
        const int w = atGate || !exclusive ? d->waitLock(type, offset, len, deadline, stepUs)
                                           : d->waitLock(F_WRLCK, gate, len, deadline, stepUs);
        if (w == ETIMEDOUT)
            break;
        if (w != 0 && w != EAGAIN)
            throw EDatabaseError(QStringLiteral("Cannot lock %1: %2").arg(m_path, errnoText(w)));
        // Granted: the loop books it under the mutex (or drops it).
        if (w == 0 && (atGate || !exclusive)) {
            granted = true;
        } else if (w == 0) {
            QMutexLocker lock(&d->mutex);
            d->gates.push_back(HeldLock{this, gate, len, LockKind::Exclusive, 1});
            atGate = true;
        }
    }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // A process that dies lets its locks go file by file: had from one that
    // is ending, the lock waits until it has let all go (its writer's life
    // lock included), so what it left unfinished is seen as a gone writer's.
    if (got && holder > 0)
        SharedFileData::waitWhileEnding(holder, deadline);
    return got;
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
            d->dropGate(this, offset, len);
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
        if (::fcntl(d->fd, F_GETLK, &fl) == 0) {
            // A process that is ending still holds what it has not let go
            // yet: it is gone once it has let all go.
            if (fl.l_type != F_UNLCK && fl.l_pid > 0 && ending(fl.l_pid)) {
                SharedFileData::waitWhileEnding(fl.l_pid, std::chrono::steady_clock::now());
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = offset;
                fl.l_len = len;
                continue;
            }
            return fl.l_type != F_UNLCK;
        }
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
