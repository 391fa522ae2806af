/*
 * Builds the files of an xBase table: little-endian stores into growable byte buffers, splitting a
 * table name into folder, base and extension, and replacing a table's whole file set.
 * StagedFiles::add writes each new file under a hidden unique name in the table's folder and
 * fsyncs it. commit then renames the companions and finally the table file over the old ones,
 * keeping a hard link or copy of each replaced file so that a failure can rename them back in
 * reverse order. Once all files are placed, it drops those backups and deletes the old table's
 * family files that the new set lacks. If commit never succeeds, the destructor unlinks the
 * remaining temporaries.
 */
#include "TableFiles_p.h"

#include <QtEndian>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db::detail {

// ---------------------------------------------------------------- ByteBuffer

void ByteBuffer::ensure(int end)
{
    // Only grows, never shrinks, and new bytes are zero: on a 10-byte buffer, put32(12, v) grows
    // it to 16 bytes with bytes 10 and 11 left zero.
    if (end > size())
        m_data.resize(end, '\0');
}

void ByteBuffer::put8(int offset, uint8_t v)
{
    ensure(offset + 1);
    m_data[offset] = char(v);
}

void ByteBuffer::put16(int offset, uint16_t v)
{
    ensure(offset + 2);
    // Stored low byte first whatever the host order: 0x1234 becomes the bytes 0x34, 0x12.
    qToLittleEndian(v, m_data.data() + offset);
}

void ByteBuffer::put32(int offset, uint32_t v)
{
    ensure(offset + 4);
    qToLittleEndian(v, m_data.data() + offset);
}

void ByteBuffer::putBytes(int offset, const QByteArray &bytes)
{
    ensure(offset + int(bytes.size()));
    std::memcpy(m_data.data() + offset, bytes.constData(), size_t(bytes.size()));
}

void ByteBuffer::append16(uint16_t v)
{
    const int at = int(m_data.size());
    // A put at the current size makes ensure grow the buffer by exactly the value's width.
    put16(at, v);
}

void ByteBuffer::append32(uint32_t v)
{
    const int at = int(m_data.size());
    put32(at, v);
}

void ByteBuffer::appendFixed(const QByteArray &bytes, int width)
{
    // left() cuts and resize() pads with zeros: "AB" at width 4 becomes "AB\0\0", and "ABCDEF"
    // becomes "ABCD".
    QByteArray b = bytes.left(width);
    b.resize(width, '\0');
    m_data.append(b);
}

// ----------------------------------------------------------------- TablePath

TablePath TablePath::parse(const QString &fileName, const QString &defaultExt)
{
    // A name of only blanks is refused before QFileInfo sees it.
    if (fileName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Table name is empty"));
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    // A name ending in a separator gives an empty file name, which is refused here.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw EDatabaseError(QStringLiteral("Invalid table name '%1'").arg(fileName));
    TablePath p;
    p.dir = fi.absolutePath();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // No dot, or only a leading one, means no extension: ".hidden" is the base as a whole. A
    // trailing dot is dropped and the default is used, so "t." gives base "t" with defaultExt.
    if (dot <= 0 || dot == name.size() - 1) {
        p.base = dot == name.size() - 1 ? name.left(dot) : name;
        p.ext = defaultExt;
    } else {
        p.base = name.left(dot);
        p.ext = name.mid(dot);
    }
    if (p.base.isEmpty())
        throw EDatabaseError(QStringLiteral("Invalid table name '%1'").arg(fileName));
    // True only for an extension with letters that are all lower case: ".dbf" yes, ".DBF" and
    // ".Dbf" no, and ".123" no because it equals its upper case.
    p.lowerCase = p.ext != p.ext.toUpper() && p.ext == p.ext.toLower();
    if (!QFileInfo(p.dir).isDir())
        throw EDatabaseError(QStringLiteral("Directory '%1' does not exist").arg(p.dir));
    return p;
}

QString TablePath::tableFile() const
{
    return dir + QLatin1Char('/') + base + ext;
}

QString TablePath::companion(const QString &extUpper) const
{
    // With dir "/d", base "t" and lowerCase set, companion("DBT") gives "/d/t.dbt".
    return dir + QLatin1Char('/') + base + QLatin1Char('.') + (lowerCase ? extUpper.toLower() : extUpper);
}

// --------------------------------------------------------------- StagedFiles

namespace {

// Combined with the pid and a random number, this keeps temporary names apart across the threads
// and processes writing in one folder.
std::atomic<unsigned> g_tempCounter{0};

StagedRenameHook &renameHook()
{
    static StagedRenameHook hook;
    return hook;
}

QByteArray Native(const QString &path)
{
    // POSIX calls take the path in the local 8-bit file-name encoding.
    return QFile::encodeName(path);
}

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

StagedFiles::StagedFiles(const TablePath &path, FamilyFilter isFamily)
    : m_path(path), m_isFamily(std::move(isFamily))
{
}

StagedFiles::~StagedFiles()
{
    // A set that was dropped, or whose commit failed, leaves no temporaries behind.
    if (!m_committed)
        discard();
}

void StagedFiles::discard()
{
    for (const Entry &e : std::as_const(m_entries))
        ::unlink(Native(e.tempPath).constData());
    m_entries.clear();
}

QString StagedFiles::uniqueName(const QString &kind) const
{
    // A leading dot hides the file; the name carries the base, the pid, the counter, 8 hex digits
    // of randomness and the kind ("tmp" or "old").
    return m_path.dir + QStringLiteral("/.%1.%2-%3-%4.%5")
                            .arg(m_path.base)
                            .arg(::getpid())
                            .arg(g_tempCounter.fetch_add(1))
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                            .arg(kind);
}

void StagedFiles::add(const QString &finalPath, const QByteArray &data)
{
    int fd = -1;
    QString temp;
    // O_EXCL makes an existing name fail instead of being reused; only EEXIST retries with a fresh
    // name, up to 100 times.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = uniqueName(QStringLiteral("tmp"));
        // 0666: the process umask gives the new table the usual permissions.
        fd = ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("Cannot create file in '%1': %2").arg(m_path.dir, ErrnoText(errno)));
    // Recorded before any byte is written, so a failed write leaves the temporary for discard() to
    // unlink.
    m_entries.append({temp, finalPath});

    const char *p = data.constData();
    qint64 left = data.size();
    // write() may store fewer bytes than asked or be interrupted, so the loop resumes from where
    // it stopped.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw EDatabaseError(QStringLiteral("Cannot write '%1': %2").arg(finalPath, ErrnoText(err)));
        }
        p += n;
        left -= n;
    }
    // The data reaches the disk before a rename can make the new name point at it.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw EDatabaseError(QStringLiteral("Cannot write '%1': %2").arg(finalPath, ErrnoText(err)));
    }
    if (::close(fd) != 0)
        throw EDatabaseError(QStringLiteral("Cannot write '%1': %2").arg(finalPath, ErrnoText(errno)));
}

// Second name for an existing file, so that it can be put back.
QString StagedFiles::keepOld(const QString &finalPath) const
{
    // A hard link is a second name without copying. Any failure other than EEXIST falls back to
    // one copy attempt, then gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString backup = uniqueName(QStringLiteral("old"));
        if (::link(Native(finalPath).constData(), Native(backup).constData()) == 0)
            return backup;
        if (errno == EEXIST)
            continue;
        // No hard links on this file system: keep a copy instead.
        if (QFile::copy(finalPath, backup))
            return backup;
        break;
    }
    throw EDatabaseError(QStringLiteral("Cannot keep a copy of '%1' while replacing it").arg(finalPath));
}

void StagedFiles::commit()
{
    // Companions go first and the table file last.
    const QString tableFile = m_path.tableFile();
    // Companions first, the table file last: a table file in place means
    // its companions are in place too.
    QList<Entry> order;
    for (const Entry &e : std::as_const(m_entries))
        if (e.finalPath != tableFile)
            order.append(e);
    for (const Entry &e : std::as_const(m_entries))
        if (e.finalPath == tableFile)
            order.append(e);

    // Every target is checked before anything moves, so a folder or device in the way fails with
    // the old table untouched.
    for (const Entry &e : std::as_const(order)) {
        const QFileInfo fi(e.finalPath);
        if ((fi.exists() || fi.isSymLink()) && !fi.isFile())
            throw EDatabaseError(QStringLiteral("Cannot replace '%1': it is not a file").arg(e.finalPath));
    }

    struct Placed {
        QString finalPath;
        QString backup; // the file it replaced, empty when there was none
    };
    QList<Placed> placed;
    try {
        for (const Entry &e : std::as_const(order)) {
            QString backup;
            if (QFileInfo::exists(e.finalPath))
                backup = keepOld(e.finalPath);
            // The hook is asked after the backup is taken; a refusal is reported as EIO.
            const bool refused = renameHook() && !renameHook()(e.finalPath);
            if (refused || ::rename(Native(e.tempPath).constData(), Native(e.finalPath).constData()) != 0) {
                const int err = refused ? EIO : errno;
                // This file was not replaced, so the old one is still in place and its backup is
                // only dropped.
                if (!backup.isEmpty())
                    ::unlink(Native(backup).constData());
                throw EDatabaseError(QStringLiteral("Cannot replace '%1': %2").arg(e.finalPath, ErrnoText(err)));
            }
            placed.append({e.finalPath, backup});
            // Taken out of the entries so that discard() no longer tracks it; its temporary name
            // is gone after the rename.
            m_entries.removeOne(e);
        }
    } catch (...) {
        // Put the old table back as it was.
        for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
            // Walking back in reverse puts the table file back first. A file that was new, with no
            // backup, is removed.
            if (it->backup.isEmpty())
                ::unlink(Native(it->finalPath).constData());
            else
                ::rename(Native(it->backup).constData(), Native(it->finalPath).constData());
        }
        throw;
    }
    // Set before cleanup: from here on the new table stands, and a later error no longer undoes
    // it.
    m_committed = true;
    QStringList finals;
    for (const Placed &p : std::as_const(placed)) {
        if (!p.backup.isEmpty())
            ::unlink(Native(p.backup).constData());
        finals.append(QFileInfo(p.finalPath).fileName());
    }

    // Files of the old table that the new one has no use for (an index or a
    // memo file it no longer has, or the same names in another letter case).
    const QDir dir(m_path.dir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList left;
    for (const QString &name : names) {
        if (finals.contains(name))
            continue;
        // Old family files are names whose base matches case-insensitively and whose upper-cased
        // extension the filter accepts, such as "T.DBT" left beside a new "t.fpt".
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        if (dot <= 0)
            continue;
        if (name.left(dot).compare(m_path.base, Qt::CaseInsensitive) != 0)
            continue;
        if (!m_isFamily(name.mid(dot + 1).toUpper()))
            continue;
        const QString path = dir.filePath(name);
        // A file already gone (ENOENT) counts as removed.
        if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
            left.append(path);
    }
    // Reported after the new table is fully in place, so the caller knows the swap itself
    // succeeded.
    if (!left.isEmpty())
        throw EDatabaseError(QStringLiteral("The new table is in place but files of the old one could not be removed: %1")
                                 .arg(left.join(QStringLiteral(", "))));
}

void SetStagedRenameHook(StagedRenameHook hook) { renameHook() = std::move(hook); }

void TodayYmd(uint8_t &yy, uint8_t &mm, uint8_t &dd)
{
    const QDate d = QDate::currentDate();
    // The header stores the year as its offset from 1900.
    yy = uint8_t(d.year() - 1900);
    mm = uint8_t(d.month());
    dd = uint8_t(d.day());
}

} // namespace db::detail
