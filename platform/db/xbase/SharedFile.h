#pragma once
// One open file per inode and process, with byte-range locks that work
// between processes (POSIX fcntl) and between handles of one process.
#include "qvglobal.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace db::xbase {

class SharedFileData;

/// Lock kinds of a byte range.
enum class LockKind { Shared, Exclusive };

/// A handle on a file shared by every handle of the process that opened the
/// same inode. POSIX record locks belong to the process and vanish when any
/// descriptor of the file is closed, so the descriptor is opened once and
/// closed with the last handle; locks are kept per owner (a handle) so two
/// handles of one process also exclude each other.
class QVUTEIS_EXPORT SharedFile {
public:
    /// Opens `path` for reading and, unless `readOnly`, for writing.
    /// Raises EDatabaseError when the file cannot be opened.
    static std::shared_ptr<SharedFile> Open(const QString &path, bool readOnly);
    ~SharedFile();

    const QString &Path() const { return m_path; }
    bool Writable() const;

    /// Reads up to `len` bytes at `offset`; returns the count read (short at end of file).
    int64_t ReadSome(int64_t offset, void *buf, int64_t len) const;
    /// Reads exactly `len` bytes or raises EDatabaseError naming `what`.
    void ReadExact(int64_t offset, void *buf, int64_t len, const char *what) const;
    /// Writes all bytes in one call or raises EDatabaseError. `hooked`
    /// false skips the write hook (bookkeeping that is not table data).
    void WriteAt(int64_t offset, const void *buf, int64_t len, bool hooked = true);
    int64_t Size() const;
    void Truncate(int64_t size);
    /// Flushes the file's data to the disk (fdatasync).
    void Sync();

    /// Takes a lock on [offset, offset+len) for this handle. Waits up to
    /// `timeoutMs` for other processes; a conflicting lock of another handle of
    /// this process fails at once. Returns false when the lock was not had.
    /// Locks of one handle are counted: each Lock needs one Unlock.
    bool Lock(int64_t offset, int64_t len, LockKind kind, int timeoutMs);
    void Unlock(int64_t offset, int64_t len);
    /// True while this handle holds a lock on exactly that range.
    bool HoldsLock(int64_t offset, int64_t len) const;
    /// True while another handle of this process or another process holds
    /// a lock touching [offset, offset+len).
    bool LockedByOthers(int64_t offset, int64_t len) const;

    SharedFile(const SharedFile &) = delete;
    SharedFile &operator=(const SharedFile &) = delete;

private:
    SharedFile(std::shared_ptr<SharedFileData> data, QString path, bool readOnly);
    std::shared_ptr<SharedFileData> d;
    QString m_path;
    bool m_readOnly;
};

/// Case-insensitive lookup of `name` in `dir`: the existing file's full path,
/// or an empty text when none matches.
QVUTEIS_EXPORT QString FindFileNoCase(const QString &dir, const QString &name);

/// Test hook called before every write of the engine's files (tables,
/// indexes, memo files, journals) with the bytes about to be written; a
/// truncation passes `data` null and the new size as `offset`. The hook may
/// throw to make the write fail, or end the process.
using WriteHook = std::function<void(const QString &path, int64_t offset, const void *data, int64_t len)>;
QVUTEIS_TEST_EXPORT void SetWriteHook(WriteHook hook);
/// Calls the hook set by SetWriteHook, if any.
QVUTEIS_TEST_EXPORT void CallWriteHook(const QString &path, int64_t offset, const void *data, int64_t len);

/// Test hook called before every flush to the disk (fdatasync of a file,
/// fsync of a folder) with the path flushed; it may throw to make it fail.
using SyncHook = std::function<void(const QString &path)>;
QVUTEIS_TEST_EXPORT void SetSyncHook(SyncHook hook);
QVUTEIS_TEST_EXPORT void CallSyncHook(const QString &path);

/// Flushes the entries of folder `dir` to the disk (a file created, renamed
/// or removed there); raises EDatabaseError when that fails.
QVUTEIS_EXPORT void SyncFolder(const QString &dir);

/// Milliseconds that record, header and index locks are waited for.
struct LockTimeouts {
    int Record = 2000;
    int Header = 10000;
    int Index = 10000;
};
QVUTEIS_EXPORT LockTimeouts &LockSettings();

} // namespace db::xbase
