#pragma once
// Rollback journal of a table: what one change is about to do, written
// before the table is touched, so that a change cut short by the death of
// its process can be undone by the next process that opens the table.
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db::xbase {

/// One change in progress.
struct QVUTEIS_TEST_EXPORT JournalEntry {
    enum Kind : uint8_t { Append = 'A', Edit = 'E' };
    struct AutoInc {
        uint32_t field = 0;
        uint32_t oldNext = 0;
        uint32_t newNext = 0;
    };
    Kind kind = Append;
    uint32_t recno = 0;
    /// The header's record count before the change.
    uint32_t countBefore = 0;
    /// The record before (edits) and after the change.
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    std::vector<AutoInc> autoInc;

    QByteArray Encode() const;
    /// False when `bytes` is not a whole entry (a write cut short).
    bool Decode(const QByteArray &bytes);
};

class SharedFile;

/// The table's lock file `<table file>.qvl` beside it (other engines do not
/// look at it), shared by the writers of every process:
/// - bytes 0..255 register writers: byte i is 1 while slot i belongs to a
///   writer, live or gone, whose journal may hold a change;
/// - byte 0x40000000 (lock) guards those bytes; 0x40000001 (lock) is held
///   exclusively while a gone writer's change is undone, shared by an
///   opener that waits for that;
/// - byte 0x40000100 + i (lock) is held exclusively by the writer of slot i
///   while it lives.
/// A registered slot whose byte is not locked is a gone writer's.
class QVUTEIS_TEST_EXPORT TableLockFile {
public:
    /// Opens the lock file of `tablePath`, creating it when `create` and the
    /// folder allows; Usable() is false when there is none.
    TableLockFile(const QString &tablePath, bool create);
    ~TableLockFile();

    static QString PathOf(const QString &tablePath);
    bool Usable() const { return bool(m_file); }

    /// The recovery lock: exclusive while undoing, shared while waiting for that.
    bool LockRecovery(bool exclusive, int timeoutMs);
    void UnlockRecovery();

    /// Takes a free slot and its life lock; raises EDatabaseError when none.
    int Register();
    /// Gives a slot up: with `clean` (its journal is gone) it is freed, else
    /// it is left registered, to be found gone and recovered.
    void Unregister(int slot, bool clean);
    /// True while the writer of `slot` lives (this handle or another).
    bool SlotLive(int slot) const;
    /// True when a registered writer other than slot `mine` is gone.
    bool WriterGone(int mine) const;
    /// Frees the slots of gone writers whose journal `journalLeft` says is gone.
    void FreeGoneSlots(const std::function<bool(int slot)> &journalLeft);

    static constexpr int Slots = 256;

    TableLockFile(const TableLockFile &) = delete;
    TableLockFile &operator=(const TableLockFile &) = delete;

private:
    void lockRegistry(bool exclusive) const;
    void unlockRegistry() const;
    // The registry lock, held for a scope.
    struct RegistryHold {
        RegistryHold(const TableLockFile &f, bool exclusive) : file(f) { f.lockRegistry(exclusive); }
        ~RegistryHold() { file.unlockRegistry(); }
        RegistryHold(const RegistryHold &) = delete;
        RegistryHold &operator=(const RegistryHold &) = delete;
        const TableLockFile &file;
    };
    bool gone(int slot) const;
    std::shared_ptr<SharedFile> m_file;
};

/// The journal file of one writing handle: `<table file>.<slot>.qvj` beside
/// the table, `slot` being the handle's slot in the lock file, so no two
/// live writers ever share a name. The handle keeps an exclusive flock on
/// it while it lives, so a journal whose flock can be taken belongs to a
/// writer that is gone.
class QVUTEIS_TEST_EXPORT TableJournal {
public:
    TableJournal(const QString &tablePath, int slot);
    /// Removes the file unless a change is still pending (its rollback
    /// failed): that one is left for the next opener.
    ~TableJournal();

    static QString PathOf(const QString &tablePath, int slot);
    /// The slot a journal's name gives, or -1 (a name of older versions).
    static int SlotOf(const QString &tablePath, const QString &journalPath);

    /// Writes the entry (creating the file on first use); the change may
    /// then touch the table. With `sync` the entry is flushed to the disk.
    void Begin(const JournalEntry &entry, bool sync);
    /// Marks the change complete. With `sync` the mark is flushed; if that
    /// fails the change is pending again (to be undone) and the error raised.
    void Commit(bool sync);
    /// A change was begun and not committed.
    bool Pending() const { return m_pending; }
    const JournalEntry &Current() const { return m_entry; }
    /// Closes the file; removes it (flushing the folder with `sync`) unless
    /// a change is pending. Returns true when no file is left.
    bool Close(bool sync);

    /// A journal left by a writer that is gone, claimed (flocked) by this
    /// process until Release.
    struct Orphan {
        QString path;
        int fd = -1;
        bool hasEntry = false;
        JournalEntry entry;
    };
    /// Claims the journals of `tablePath` whose writers are gone.
    static std::vector<Orphan> ClaimOrphans(const QString &tablePath);
    /// True when a journal of a gone writer exists (nothing is claimed).
    static bool HasOrphans(const QString &tablePath);
    /// Drops the claim; `remove` deletes the file (its change is undone),
    /// then flushes the folder with `sync`.
    static void Release(Orphan &orphan, bool remove, bool sync = false);

    /// Journal files of `tablePath`, live or not.
    static QStringList Files(const QString &tablePath);

    TableJournal(const TableJournal &) = delete;
    TableJournal &operator=(const TableJournal &) = delete;

private:
    void open(bool sync);
    QString m_tablePath;
    int m_slot;
    QString m_path;
    int m_fd = -1;
    bool m_pending = false;
    JournalEntry m_entry;
};

} // namespace db::xbase
