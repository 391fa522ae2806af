#pragma once
// A DBF table with its memo file and structural compound index, kept in
// step on every change.
#include "CdxIndex.h"
#include "DbError.h"
#include "DbfFile.h"
#include "Journal.h"
#include "MemoFile.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db::xbase {

class QVUTEIS_EXPORT XbaseTable {
public:
    struct Options {
        bool readOnly = false;
        /// Holds the table's file lock while open: no other handle may lock
        /// records or append, and no per-change locking is done.
        bool exclusive = false;
        /// Leaves the structural index closed (reading a table whose index is damaged).
        bool withoutIndex = false;
        /// Opened to be repaired: a change cut short whose keys cannot be
        /// undone (a damaged index) is undone in the records only, and the
        /// tags are left to be rebuilt.
        bool repair = false;
    };

    /// Opens `path` (.DBF, .DAT or any extension) with the structural index
    /// and memo file of the same base name, found regardless of letter case.
    XbaseTable(const QString &path, Options options);
    ~XbaseTable();

    const QString &Path() const { return m_path; }
    DbfFile &Dbf() { return *m_dbf; }
    const DbfFile &Dbf() const { return *m_dbf; }
    MemoFile *Memo() const { return m_memo.get(); }
    CdxIndex *Index() const { return m_index.get(); }
    bool ReadOnly() const { return m_options.readOnly; }
    bool Exclusive() const { return m_options.exclusive; }
    QStringList TagNames() const;
    CdxTag *FindTag(const QString &name) const;

    /// Why the table cannot be changed; empty when it can.
    QString WriteBlocker() const;
    /// Raises EDatabaseError with WriteBlocker() when not empty.
    void CheckWritable() const;

    /// Contents of a memo field of a record (raw bytes in the table's code page).
    QByteArray ReadMemo(int field, const uint8_t *rec, int *type = nullptr) const;
    /// Stores memo bytes and returns the block to put in the record (0 for empty).
    uint32_t WriteMemo(const QByteArray &data, bool text);

    /// Appends a record (auto-increment fields are filled in `rec`) and adds
    /// its keys to every tag, under the table's header lock. Returns its number.
    uint32_t Append(std::vector<uint8_t> &rec);
    /// Rewrites record `recno` from `before` (as read under the caller's
    /// record lock) to `after`, moving its keys in every tag.
    void Update(uint32_t recno, const uint8_t *before, const uint8_t *after);

    /// Changes to be flushed to the disk (fsync) when complete, so that
    /// they survive a power failure; off by default, or on when the
    /// environment variable QVUTEIS_XBASE_FSYNC is 1 when first asked.
    static bool SyncWrites();
    static void SetSyncWrites(bool on);

    /// Undoes what a writer that is gone left half done, if any (the check
    /// record and header locks make), so that reads without a lock from
    /// here on do not meet it. A read-only handle does it through a writing
    /// handle of its own when it can; best effort for it.
    void UndoGoneWriters();

    /// Record locks (no-ops that succeed when the table is exclusive).
    /// A change left pending by a writer that is gone is undone before the
    /// lock is had (false when it cannot be undone yet: another process
    /// holds what that needs).
    bool LockRecord(uint32_t recno, int timeoutMs);
    void UnlockRecord(uint32_t recno);

    /// Rebuilds the index from the records (exclusive use only).
    void Reindex();
    /// Adds a tag (exclusive use only).
    void AddTag(const QString &name, const QString &keyExpr, const QString &forExpr, bool descending, bool unique);

    /// Companion file of `path` with extension `ext` (".CDX"), regardless of
    /// case; empty when none exists.
    static QString Companion(const QString &path, const QString &ext);

private:
    TableLockFile *lockFile(bool create);
    bool writerGone();
    bool recover(bool atOpen);
    bool lockUndone(const std::function<bool()> &lock, const std::function<void()> &unlock);
    void lockHeader();
    void beginChange(const JournalEntry &entry);
    void endChange();
    [[noreturn]] void failedChange(const rtl::Exception *error);
    void undo(const JournalEntry &entry, bool keys = true);

    QString m_path;
    Options m_options;
    std::unique_ptr<DbfFile> m_dbf;
    std::unique_ptr<MemoFile> m_memo;
    std::unique_ptr<CdxIndex> m_index;
    QString m_blocker;
    bool m_fileLocked = false;
    std::unique_ptr<TableLockFile> m_lockFile;
    int m_slot = -1;
    std::unique_ptr<TableJournal> m_journal;
};

} // namespace db::xbase
