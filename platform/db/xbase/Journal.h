#pragma once
// Rollback journal of a table: what one change is about to do, written
// before the table is touched, so that a change cut short by the death of
// its process can be undone by the next process that opens the table.
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <cstdint>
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

/// The journal file of one writing handle: `<table file>.<pid>-<n>.qvj`
/// beside the table (a name other engines do not look at). The handle keeps
/// an exclusive flock on it while it lives, so a journal whose flock can be
/// taken belongs to a writer that is gone.
class QVUTEIS_TEST_EXPORT TableJournal {
public:
    explicit TableJournal(const QString &tablePath);
    /// Removes the file unless a change is still pending (its rollback
    /// failed): that one is left for the next opener.
    ~TableJournal();

    /// Writes the entry (creating the file on first use); the change may
    /// then touch the table. With `sync` the entry is flushed to the disk.
    void Begin(const JournalEntry &entry, bool sync);
    /// Marks the change complete.
    void Commit(bool sync);
    /// A change was begun and not committed.
    bool Pending() const { return m_pending; }
    const JournalEntry &Current() const { return m_entry; }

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
    /// Drops the claim; `remove` deletes the file (its change is undone).
    static void Release(Orphan &orphan, bool remove);

    /// Journal files of `tablePath`, live or not.
    static QStringList Files(const QString &tablePath);

    TableJournal(const TableJournal &) = delete;
    TableJournal &operator=(const TableJournal &) = delete;

private:
    void open();
    QString m_tablePath;
    QString m_path;
    int m_fd = -1;
    bool m_pending = false;
    JournalEntry m_entry;
};

} // namespace db::xbase
