#pragma once
// Shared pieces of the table writers: little-endian byte buffers and a set of
// files written beside the table and put in place together.
#include "DbError.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace db::detail {

/// Growable byte buffer with little-endian stores at fixed offsets.
class ByteBuffer {
public:
    explicit ByteBuffer(int size = 0) : m_data(size, '\0') {}

    int size() const { return int(m_data.size()); }
    void resize(int size) { m_data.resize(size, '\0'); }
    void put8(int offset, uint8_t v);
    void put16(int offset, uint16_t v);
    void put32(int offset, uint32_t v);
    /// Copies bytes; the buffer grows when they run past its end.
    void putBytes(int offset, const QByteArray &bytes);
    void append8(uint8_t v) { m_data.append(char(v)); }
    void append16(uint16_t v);
    void append32(uint32_t v);
    void appendBytes(const QByteArray &bytes) { m_data.append(bytes); }
    /// Appends bytes padded (or cut) to exactly `width` bytes.
    void appendFixed(const QByteArray &bytes, int width);
    const QByteArray &data() const { return m_data; }

private:
    void ensure(int end);
    QByteArray m_data;
};

/// Where a table lives: folder, base name and the spelling of its extension.
struct QVUTEIS_TEST_EXPORT TablePath {
    QString dir;      // absolute folder, no trailing separator
    QString base;     // file name without extension
    QString ext;      // extension with its dot, as given (".DBF", ".db")
    bool lowerCase;   // companions follow the case of the extension

    /// Splits `fileName`; adds `defaultExt` when there is no extension.
    /// Raises EDatabaseError for an empty name or a missing folder.
    static TablePath parse(const QString &fileName, const QString &defaultExt);
    QString tableFile() const;
    /// Companion file with extension `extUpper` ("DBT", "X02") in the table's case.
    QString companion(const QString &extUpper) const;
};

/// New files written under temporary names in the table's folder and renamed
/// over the old ones only when every file has been written. Files of the old
/// table that the new one does not have are then removed. When writing or a
/// rename fails, the old table is left (or put back) as it was.
class QVUTEIS_TEST_EXPORT StagedFiles {
public:
    using FamilyFilter = std::function<bool(const QString &extUpper)>;

    StagedFiles(const TablePath &path, FamilyFilter isFamily);
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    /// Writes `data` to a temporary file destined for `finalPath`.
    void add(const QString &finalPath, const QByteArray &data);
    /// Renames every file into place (the table file last), keeping the files
    /// they replace until all are in place, then removes the old table's
    /// other files. Raises EDatabaseError when a step fails.
    void commit();

private:
    struct Entry {
        QString tempPath;
        QString finalPath;
        bool operator==(const Entry &) const = default;
    };
    void discard();
    QString uniqueName(const QString &kind) const;
    QString keepOld(const QString &finalPath) const;
    TablePath m_path;
    FamilyFilter m_isFamily;
    QList<Entry> m_entries;
    bool m_committed = false;
};

/// Test hook: asked before each rename of StagedFiles::commit(); a false
/// answer makes that rename fail. An empty function removes the hook.
using StagedRenameHook = std::function<bool(const QString &finalPath)>;
QVUTEIS_TEST_EXPORT void SetStagedRenameHook(StagedRenameHook hook);

/// Today as the year-1900, month and day bytes of xBase headers.
void TodayYmd(uint8_t &yy, uint8_t &mm, uint8_t &dd);

} // namespace db::detail
