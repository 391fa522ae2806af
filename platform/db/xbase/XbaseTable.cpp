/*
 * Opens an xBase table together with its memo file and CDX index, and turns each record append or
 * edit into a journaled change. beginChange registers a slot in the table's lock file and writes
 * the journal entry before any data is touched. The record and its index keys are then written,
 * and endChange commits the journal, while failedChange undoes the entry and rethrows. Changes cut
 * short by a process that ended are found as orphaned journals or gone writer slots. recover
 * undoes them under the recovery, header and record locks. Header and record locks go through
 * lockUndone, so a gone writer's half-done change is undone before anything is read under the
 * lock. A process-wide flag decides whether data files are flushed before commits.
 */
#include "XbaseTable.h"

#include "CodePages.h"
#include "FieldCodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace db::xbase {

namespace {

// Releases the header lock only when dbf is set, so dbf is assigned only after the lock was
// actually taken.
struct HeaderLock {
    DbfFile *dbf = nullptr;
    ~HeaderLock()
    {
        if (dbf)
            dbf->UnlockHeader();
    }
};

struct RecordLock {
    DbfFile *dbf = nullptr;
    uint32_t recno = 0;
    ~RecordLock()
    {
        if (dbf)
            dbf->UnlockRecord(recno);
    }
};

// -1 means the environment has not been read yet; 0 and 1 are the off and on settings.
std::atomic<int> g_syncWrites{-1};

} // namespace

// completeBaseName keeps everything before the last dot; the lookup ignores letter case and
// returns an empty text when no file matches.
QString XbaseTable::Companion(const QString &path, const QString &ext)
{
    const QFileInfo fi(path);
    return FindFileNoCase(fi.absolutePath(), fi.completeBaseName() + ext);
}

XbaseTable::XbaseTable(const QString &path, Options options) : m_path(path), m_options(options)
{
    // A change cut short by a writer that is gone is undone before anything
    // is read; a reader does it through a writing handle of its own, and
    // waits while another opener does it.
    if (options.readOnly && !TableJournal::Files(path).isEmpty()) {
        bool orphans;
        {
            TableLockFile lockFile(path, true);
            if (lockFile.Usable() && !lockFile.LockRecovery(false, LockSettings().Header))
                throw EDatabaseError(QStringLiteral("Table %1 is in use by another user").arg(path));
            orphans = TableJournal::HasOrphans(path);
            if (lockFile.Usable())
                lockFile.UnlockRecovery();
        }
        if (orphans) {
            try {
                // Its constructor runs recover(true), and the handle is destroyed as soon as the
                // block ends.
                XbaseTable writer(path, Options{false, options.exclusive});
            } catch (const rtl::Exception &e) {
                throw EDatabaseError(QStringLiteral("Table %1 holds a change cut short by a process that ended; "
                                                    "it must be opened for writing once to undo it: %2")
                                         .arg(path, e.Message()));
            }
        }
    }
    m_dbf = std::make_unique<DbfFile>(path, options.readOnly);
    if (options.exclusive) {
        if (!m_dbf->LockFile(0))
            throw EDatabaseError(QStringLiteral("Table %1 is in use by another user").arg(path));
        m_fileLocked = true;
    } else {
        // A handle that has the table exclusively holds the file lock, which
        // covers the header byte; an append holds that byte only briefly.
        if (!m_dbf->File().Lock(FoxLockOffsets::Header, 1, LockKind::Shared, LockSettings().Header))
            throw EDatabaseError(QStringLiteral("Table %1 is in use by another user").arg(path));
        m_dbf->File().Unlock(FoxLockOffsets::Header, 1);
    }
    try {
        bool hasMemo = false;
        // A memo file is looked for only when some field is a memo field; an .FPT is preferred
        // over a .DBT.
        for (const DbfField &f : m_dbf->Fields())
            hasMemo = hasMemo || f.IsMemo();
        if (hasMemo) {
            QString memo = Companion(path, QStringLiteral(".FPT"));
            MemoFile::Format format = MemoFile::Fpt;
            if (memo.isEmpty()) {
                memo = Companion(path, QStringLiteral(".DBT"));
                format = MemoFile::Dbt;
            }
            if (!memo.isEmpty())
                m_memo = std::make_unique<MemoFile>(memo, format, options.readOnly);
        }
        const QString cdx = Companion(path, QStringLiteral(".CDX"));
        // A CDX that is present but left closed would get stale keys, so writing is blocked rather
        // than skipped.
        if (!cdx.isEmpty() && options.withoutIndex) {
            m_blocker = QStringLiteral("its index (.CDX) was left closed");
        } else if (!cdx.isEmpty()) {
            m_index = std::make_unique<CdxIndex>(cdx, *m_dbf, options.readOnly, options.exclusive);
        } else if ((m_dbf->TableFlags() & 0x01) && !Companion(path, QStringLiteral(".MDX")).isEmpty()) {
            m_blocker = QStringLiteral("its dBASE production index (.MDX) is not maintained by this engine");
        }
        if (m_index) {
            for (int i = 0; i < m_index->TagCount(); ++i) {
                CdxTag *t = m_index->Tag(i);
                if (!t->Maintainable()) {
                    // One tag whose keys cannot be computed blocks writes to the whole table,
                    // since its keys would go stale.
                    m_blocker = QStringLiteral("tag %1 cannot be kept up to date (%2)").arg(t->Name(), t->CompileError());
                    break;
                }
            }
        }
        if (hasMemo && !m_memo && m_blocker.isEmpty())
            m_blocker = QStringLiteral("its memo file is missing");
        // Only a writable handle with no blocker undoes leftover changes; a blocked table is left
        // untouched.
        if (!options.readOnly && m_blocker.isEmpty())
            recover(true);
    } catch (...) {
        // A throwing constructor runs no destructor, so the file lock taken above is released
        // here.
        if (m_fileLocked)
            m_dbf->UnlockFile();
        throw;
    }
}

XbaseTable::~XbaseTable()
{
    // The slot is unregistered as clean only when the journal closed with nothing pending;
    // otherwise the slot looks like a gone writer's, and the next locker undoes the change.
    if (m_journal) {
        bool clean = false;
        try {
            clean = m_journal->Close(SyncWrites());
        } catch (...) {
            clean = !m_journal->Pending();
        }
        m_journal.reset();
        if (m_lockFile)
            m_lockFile->Unregister(m_slot, clean);
    }
    // The index is closed before the file lock is dropped.
    m_index.reset();
    if (m_fileLocked)
        m_dbf->UnlockFile();
}

QStringList XbaseTable::TagNames() const
{
    QStringList names;
    if (m_index)
        for (int i = 0; i < m_index->TagCount(); ++i)
            names << m_index->Tag(i)->Name();
    return names;
}

CdxTag *XbaseTable::FindTag(const QString &name) const { return m_index ? m_index->FindTag(name) : nullptr; }

QString XbaseTable::WriteBlocker() const
{
    if (m_options.readOnly)
        return QStringLiteral("it is open read-only");
    return m_blocker;
}

void XbaseTable::CheckWritable() const
{
    const QString why = WriteBlocker();
    if (!why.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 cannot be changed: %2").arg(m_path, why));
}

QByteArray XbaseTable::ReadMemo(int field, const uint8_t *rec, int *type) const
{
    // Block 0 means no memo; the type is reported as Text in that case.
    const uint32_t block = FieldCodec(*m_dbf).GetMemoBlock(field, rec);
    if (type)
        *type = MemoFile::Text;
    if (block == 0)
        return QByteArray();
    if (!m_memo)
        throw EDatabaseError(QStringLiteral("The memo file of %1 is missing").arg(m_path));
    return m_memo->Read(block, type);
}

uint32_t XbaseTable::WriteMemo(const QByteArray &data, bool text)
{
    CheckWritable();
    // Empty data is stored as block 0 and needs no memo file.
    if (data.isEmpty())
        return 0;
    if (!m_memo)
        throw EDatabaseError(QStringLiteral("The memo file of %1 is missing").arg(m_path));
    return m_memo->Write(data, text ? MemoFile::Text : MemoFile::Picture);
}

uint32_t XbaseTable::Append(std::vector<uint8_t> &rec)
{
    CheckWritable();
    if (int(rec.size()) != m_dbf->RecordLength())
        throw EDatabaseError(QStringLiteral("Record of %1 bytes for %2").arg(rec.size()).arg(m_path));
    HeaderLock lock;
    // An exclusive handle already covers the header through its file lock.
    if (!m_options.exclusive) {
        lockHeader();
        lock.dbf = m_dbf.get();
    }
    JournalEntry entry;
    entry.kind = JournalEntry::Append;
    // The count is reread under the header lock, so with 41 records on disk this append becomes
    // record 42.
    entry.countBefore = m_dbf->RefreshRecordCount();
    entry.recno = entry.countBefore + 1;
    // Auto-increment values come from the field descriptors, read under the lock.
    const auto &fields = m_dbf->Fields();
    FieldCodec codec(*m_dbf);
    for (size_t i = 0; i < fields.size(); ++i) {
        // Integer fields whose flags have both bits of 0x0C set take their value from the
        // descriptor's counter; the step counts as at least 1, so next 7 with step 0 stores 8 as
        // the new counter.
        if (fields[i].Type == 'I' && (fields[i].Flags & 0x0C) == 0x0C) {
            const uint32_t next = m_dbf->ReadAutoIncNext(int(i));
            codec.SetNumber(int(i), rec.data(), double(int32_t(next)));
            entry.autoInc.push_back({uint32_t(i), next, next + std::max<uint32_t>(1, fields[i].AutoIncStep)});
        }
    }
    // The journaled bytes include the auto-increment values just set in rec.
    entry.after = rec;
    // The entry is journaled before any write, so an undo covers a change cut short at any later
    // step.
    beginChange(entry);
    try {
        for (const JournalEntry::AutoInc &a : entry.autoInc)
            m_dbf->WriteAutoIncNext(int(a.field), a.newNext);
        const uint32_t recno = m_dbf->AppendRecord(rec.data());
        if (recno != entry.recno)
            throw EDatabaseError(QStringLiteral("The record count of %1 changed under its header lock").arg(m_path));
        if (m_index && m_index->TagCount()) {
            CdxIndex::WriteGuard guard(*m_index);
            for (int t = 0; t < m_index->TagCount(); ++t) {
                CdxTag *tag = m_index->Tag(t);
                QByteArray key;
                if (tag->KeyOfRecord(rec.data(), recno, key))
                    tag->Insert(key, recno);
            }
        }
        endChange();
        return recno;
    } catch (const rtl::Exception &e) {
        failedChange(&e);
    } catch (...) {
        failedChange(nullptr);
    }
}

void XbaseTable::Update(uint32_t recno, const uint8_t *before, const uint8_t *after)
{
    CheckWritable();
    const size_t len = size_t(m_dbf->RecordLength());
    JournalEntry entry;
    entry.kind = JournalEntry::Edit;
    entry.recno = recno;
    entry.countBefore = m_dbf->RecordCount();
    entry.before.assign(before, before + len);
    entry.after.assign(after, after + len);
    beginChange(entry);
    try {
        m_dbf->WriteRecord(recno, after);
        if (m_index && m_index->TagCount()) {
            CdxIndex::WriteGuard guard(*m_index);
            for (int t = 0; t < m_index->TagCount(); ++t) {
                CdxTag *tag = m_index->Tag(t);
                QByteArray kb, ka;
                const bool inBefore = tag->KeyOfRecord(before, recno, kb);
                const bool inAfter = tag->KeyOfRecord(after, recno, ka);
                // The new key first: a failure in between leaves the record findable.
                if (inAfter && (!inBefore || ka != kb))
                    tag->Insert(ka, recno);
                // The old key goes only when the record left the tag or its key changed.
                if (inBefore && (!inAfter || ka != kb))
                    tag->Remove(kb, recno);
            }
        }
        endChange();
    } catch (const rtl::Exception &e) {
        failedChange(&e);
    } catch (...) {
        failedChange(nullptr);
    }
}

bool XbaseTable::SyncWrites()
{
    // The environment is read once; QVUTEIS_XBASE_FSYNC=1 turns flushing on, and SetSyncWrites
    // overrides it at any time.
    int v = g_syncWrites.load();
    if (v < 0) {
        v = qEnvironmentVariableIntValue("QVUTEIS_XBASE_FSYNC") == 1 ? 1 : 0;
        g_syncWrites.store(v);
    }
    return v == 1;
}

void XbaseTable::SetSyncWrites(bool on) { g_syncWrites.store(on ? 1 : 0); }

TableLockFile *XbaseTable::lockFile(bool create)
{
    // A missing or unusable lock file is recreated when create is asked. Otherwise opening is
    // retried without creating, in case a writer has made it since. nullptr means no usable lock
    // file.
    if (!m_lockFile || (!m_lockFile->Usable() && create))
        m_lockFile = std::make_unique<TableLockFile>(m_path, create);
    else if (!m_lockFile->Usable())
        m_lockFile = std::make_unique<TableLockFile>(m_path, false); // made since by a writer?
    return m_lockFile->Usable() ? m_lockFile.get() : nullptr;
}

bool XbaseTable::writerGone()
{
    TableLockFile *f = lockFile(false);
    // Without a lock file no writer has registered, so none can be gone.
    return f && f->WriterGone(m_slot);
}

bool XbaseTable::lockUndone(const std::function<bool()> &lock, const std::function<void()> &unlock)
{
    // What a gone writer left half done is undone before anything is read
    // under the lock. Its locks went with it, so the lock is had first and
    // the check made under it; undoing needs the locks recover() takes.
    for (int pass = 0;; ++pass) {
        // At most two passes: if the check still finds a gone writer after one recovery, the lock
        // is refused.
        if (!lock())
            return false;
        bool gone = false;
        try {
            // A read-only handle cannot undo, so it does not look for gone writers.
            gone = !m_options.readOnly && writerGone();
        } catch (...) {
            unlock();
            throw;
        }
        if (!gone)
            return true;
        unlock();
        if (pass > 0 || !recover(false))
            return false;
    }
}

void XbaseTable::lockHeader()
{
    if (!lockUndone([this] { return m_dbf->LockHeader(LockSettings().Header); }, [this] { m_dbf->UnlockHeader(); }))
        throw EDatabaseError(QStringLiteral("Table %1 is locked by another user").arg(m_path));
}

void XbaseTable::beginChange(const JournalEntry &entry)
{
    // The slot and its journal are made on the first change and kept for the handle's life.
    if (!m_journal) {
        TableLockFile *f = lockFile(true);
        if (!f)
            throw EDatabaseError(QStringLiteral("Cannot create %1: the folder of the table must allow creating files")
                                     .arg(TableLockFile::PathOf(m_path)));
        m_slot = f->Register();
        m_journal = std::make_unique<TableJournal>(m_path, m_slot);
    }
    m_journal->Begin(entry, SyncWrites());
}

void XbaseTable::endChange()
{
    // Data, index and memo are flushed before the commit, so a committed journal never stands for
    // writes still in the cache.
    if (SyncWrites()) {
        m_dbf->File().Sync();
        if (m_index)
            m_index->Sync();
        if (m_memo)
            m_memo->Sync();
    }
    m_journal->Commit(SyncWrites());
}

void XbaseTable::failedChange(const rtl::Exception *error)
{
    // With nothing pending the failure came before the journal entry was written, so there is
    // nothing to undo.
    if (m_journal && m_journal->Pending()) {
        try {
            undo(m_journal->Current());
            m_journal->Commit(SyncWrites());
        } catch (const rtl::Exception &e) {
            // Left as a gone writer's: the journal loses its flock and the
            // slot its life lock, so whoever locks next undoes it under the
            // locks that needs, or refuses the table while it cannot.
            m_journal.reset();
            m_lockFile->Unregister(m_slot, false);
            m_slot = -1;
            throw EDatabaseError(QStringLiteral("%1; undoing the change failed too (%2): the table cannot be used until "
                                                "it is undone, which the next change or opener tries again; if that keeps "
                                                "failing, repair it with: qvutil dbf repair %3")
                                     .arg(error ? error->Message() : QStringLiteral("Change of %1 failed").arg(m_path),
                                          e.Message(), m_path));
        }
    }
    // Rethrows the exception being handled; this is called only from inside catch blocks.
    throw;
}

void XbaseTable::undo(const JournalEntry &e, bool keys)
{
    const size_t len = size_t(m_dbf->RecordLength());
    // An entry whose record sizes or number do not fit this table is refused before anything is
    // written.
    if (e.after.size() != len || (e.kind == JournalEntry::Edit && e.before.size() != len) || e.recno == 0)
        throw EDatabaseError(QStringLiteral("The journal of %1 does not fit the table").arg(m_path));
    const uint32_t count = m_dbf->RefreshRecordCount();
    std::vector<uint8_t> disk(len, 0);
    // With a 296-byte header and 50-byte records, record 3 starts at 296 + 2 * 50 = 396.
    const int64_t offset = int64_t(m_dbf->HeaderLength()) + int64_t(e.recno - 1) * int64_t(len);
    const int64_t got = m_dbf->File().ReadSome(offset, disk.data(), int64_t(len));
    auto keysOf = [&](const std::vector<uint8_t> &rec, CdxTag *tag, QByteArray &key) {
        return tag->KeyOfRecord(rec.data(), e.recno, key);
    };
    const bool tags = keys && m_index && m_index->TagCount();

    if (e.kind == JournalEntry::Append) {
        // The header never counted the record, so cutting back to the count drops any bytes
        // written past it.
        if (count < e.recno) {
            // Cut short before the header counted it: no key was added yet.
            m_dbf->CutRecords(count);
        } else if (got == int64_t(len) && disk == e.after) {
            // Still the last record: its keys are removed, then the record is cut off.
            if (count == e.recno) {
                if (tags) {
                    CdxIndex::WriteGuard guard(*m_index);
                    for (int t = 0; t < m_index->TagCount(); ++t) {
                        QByteArray key;
                        if (keysOf(e.after, m_index->Tag(t), key))
                            m_index->Tag(t)->Remove(key, e.recno);
                    }
                }
                m_dbf->CutRecords(e.recno - 1);
            } else if (tags) {
                // Others appended after it: it stays, with all its keys.
                CdxIndex::WriteGuard guard(*m_index);
                for (int t = 0; t < m_index->TagCount(); ++t) {
                    QByteArray key;
                    if (keysOf(e.after, m_index->Tag(t), key))
                        m_index->Tag(t)->Insert(key, e.recno);
                }
                return;
            }
        } else {
            return; // the record there is another writer's
        }
        // A counter is reset only if it still holds the value this append set, so increments made
        // by later appends stay.
        for (const JournalEntry::AutoInc &a : e.autoInc)
            if (a.field < m_dbf->Fields().size() && m_dbf->ReadAutoIncNext(int(a.field)) == a.newNext)
                m_dbf->WriteAutoIncNext(int(a.field), a.oldNext);
        return;
    }

    // An edit: the record back to its old bytes, unless another writer has
    // changed it since (bytes that are neither the old nor the new ones).
    if (e.recno > count || got != int64_t(len))
        return;
    // Each byte must be either the old or the new one; a mix means the write was cut short. For
    // example, "AB" changed to "CD" and read back as "CB" is restored, while "XB" is left alone.
    for (size_t i = 0; i < len; ++i)
        if (disk[i] != e.before[i] && disk[i] != e.after[i])
            return;
    if (disk != e.before)
        m_dbf->WriteRecord(e.recno, e.before.data());
    if (!tags)
        return;
    CdxIndex::WriteGuard guard(*m_index);
    for (int t = 0; t < m_index->TagCount(); ++t) {
        CdxTag *tag = m_index->Tag(t);
        QByteArray kb, ka;
        const bool inBefore = keysOf(e.before, tag, kb);
        const bool inAfter = keysOf(e.after, tag, ka);
        // The reverse of Update's key steps: the new key is removed and the old one put back.
        if (inAfter && (!inBefore || ka != kb))
            tag->Remove(ka, e.recno);
        if (inBefore && (!inAfter || ka != kb))
            tag->Insert(kb, e.recno);
    }
}

bool XbaseTable::recover(bool atOpen)
{
    // At open, a table with no journal files needs no locks at all.
    if (atOpen && TableJournal::Files(m_path).isEmpty())
        return true;
    // One process undoes at a time; openers wait for it (the recovery lock).
    TableLockFile *f = lockFile(true);
    struct Recovery {
        TableLockFile *f = nullptr;
        ~Recovery()
        {
            if (f)
                f->UnlockRecovery();
        }
    } recovery;
    if (f) {
        // At open, a quick check is made first; the second, stronger recovery lock is taken only
        // if there are orphans or a gone writer.
        if (atOpen) {
            if (!f->LockRecovery(false, LockSettings().Header))
                throw EDatabaseError(QStringLiteral("Table %1 is in use by another user").arg(m_path));
            const bool orphans = TableJournal::HasOrphans(m_path);
            f->UnlockRecovery();
            if (!orphans && !f->WriterGone(m_slot))
                return true;
        }
        if (!f->LockRecovery(true, LockSettings().Header)) {
            if (atOpen)
                throw EDatabaseError(QStringLiteral("Table %1 is in use by another user").arg(m_path));
            return false;
        }
        recovery.f = f;
    }
    // The header lock before any claim: no journal looks live to another
    // opener while its change is being undone.
    HeaderLock lock;
    // The header lock is taken before any journal is claimed.
    if (!m_options.exclusive) {
        if (!m_dbf->LockHeader(LockSettings().Header)) {
            if (atOpen)
                throw EDatabaseError(QStringLiteral("Table %1 is locked by another user").arg(m_path));
            return false;
        }
        lock.dbf = m_dbf.get();
    }
    std::vector<TableJournal::Orphan> orphans = TableJournal::ClaimOrphans(m_path);
    // The slot's life lock is what tells a live writer on every file system
    // (some keep flock to one machine): such a journal is not claimed.
    if (f) {
        // Journals whose slot is still live belong to running writers; they are released unclaimed
        // and dropped from the list.
        for (auto it = orphans.begin(); it != orphans.end();) {
            if (f->SlotLive(TableJournal::SlotOf(m_path, it->path))) {
                TableJournal::Release(*it, false);
                it = orphans.erase(it);
            } else {
                ++it;
            }
        }
    }
    // On an exception, claims still in the list are released without being marked done.
    struct Claims {
        std::vector<TableJournal::Orphan> &list;
        ~Claims()
        {
            for (TableJournal::Orphan &o : list)
                TableJournal::Release(o, false);
        }
    } claims{orphans};
    bool all = true;
    // The cache is cleared so that undo reads the bytes other processes wrote.
    m_dbf->InvalidateCache();
    for (TableJournal::Orphan &o : orphans) {
        // A journal with no entry holds nothing to undo and is only released.
        if (!o.hasEntry) {
            TableJournal::Release(o, true, SyncWrites());
            continue;
        }
        RecordLock record;
        // Edits also need the record lock; an append is covered by the header lock.
        if (!m_options.exclusive && o.entry.kind == JournalEntry::Edit) {
            // Held by a live writer now: left for later (that writer undoes
            // it when its lock check finds it).
            if (!m_dbf->LockRecord(o.entry.recno, LockSettings().Record)) {
                all = false;
                continue;
            }
            record.dbf = m_dbf.get();
            record.recno = o.entry.recno;
        }
        try {
            undo(o.entry);
        } catch (const rtl::Exception &e) {
            // In repair mode the undo is retried without touching index keys.
            if (!m_options.repair)
                throw EDatabaseError(QStringLiteral("Table %1: a change cut short by a process that ended cannot be "
                                                    "undone (%2); the table cannot be used until it is: free what that "
                                                    "needs (disk space, rights) and open it again, or repair it with: "
                                                    "qvutil dbf repair %1")
                                         .arg(m_path, e.Message()));
            undo(o.entry, false);
        }
        // Flushed before the journal is released, so the journal disappears only after the undone
        // data is on disk.
        if (SyncWrites()) {
            m_dbf->File().Sync();
            if (m_index)
                m_index->Sync();
        }
        TableJournal::Release(o, true, SyncWrites());
    }
    m_dbf->InvalidateCache();
    // Slots whose journal file no longer exists are freed.
    if (f)
        f->FreeGoneSlots([this](int slot) { return QFileInfo::exists(TableJournal::PathOf(m_path, slot)); });
    return all;
}

void XbaseTable::UndoGoneWriters()
{
    // An exclusive handle has no other writers to check for.
    if (m_options.exclusive || !writerGone())
        return;
    if (!m_options.readOnly) {
        recover(false);
        return;
    }
    // A read-only handle undoes through a temporary writing handle.
    try {
        XbaseTable writer(m_path, Options{false, false});
        writer.recover(false);
    } catch (const rtl::Exception &) {
        // No write permission: the next opener that has it undoes it.
    }
}

bool XbaseTable::LockRecord(uint32_t recno, int timeoutMs)
{
    // An exclusive handle's file lock already covers every record.
    if (m_options.exclusive)
        return true;
    return lockUndone([&] { return m_dbf->LockRecord(recno, timeoutMs); }, [&] { m_dbf->UnlockRecord(recno); });
}

void XbaseTable::UnlockRecord(uint32_t recno)
{
    if (!m_options.exclusive)
        m_dbf->UnlockRecord(recno);
}

void XbaseTable::Reindex()
{
    CheckWritable();
    // Rebuilding or adding tags is refused while other handles might be reading the index.
    if (!m_options.exclusive)
        throw EDatabaseError(QStringLiteral("Reindexing %1 needs exclusive use").arg(m_path));
    if (m_index)
        m_index->Rebuild();
}

void XbaseTable::AddTag(const QString &name, const QString &keyExpr, const QString &forExpr, bool descending, bool unique)
{
    CheckWritable();
    if (!m_options.exclusive)
        throw EDatabaseError(QStringLiteral("Adding a tag to %1 needs exclusive use").arg(m_path));
    if (!m_index) {
        const QFileInfo fi(m_path);
        // The new index's extension follows the first letter of the table's suffix: "t.dbf" gives
        // ".cdx", and no suffix gives ".CDX".
        const QString ext = fi.suffix().isEmpty() || fi.suffix().at(0).isUpper() ? QStringLiteral(".CDX") : QStringLiteral(".cdx");
        const QString cdx = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + ext;
        CdxIndex::CreateEmpty(cdx);
        m_index = std::make_unique<CdxIndex>(cdx, *m_dbf, false, true);
    }
    m_index->AddTag(name, keyExpr, forExpr, descending, unique);
}

} // namespace db::xbase
