#pragma once
// Version information embedded in executables and shared libraries by the
// CMake function qv_add_version_info (cmake/QvVersionInfo.cmake).
//
// The block lives in the ELF section ".qvversion"; readers that find no
// section table search the file for the block's header. Layout, little-endian:
//   "QVVERINF"  u32 format (1)  u32 total size of the block in bytes
//   fixed info: u16 file version[4], u16 product version[4] (most significant
//               part first), u32 flags mask, flags, OS, file type, sub-type
//   u32 n, then n translations: u16 language, u16 code page
//   u32 n, then n string tables: u16 language, u16 code page, u32 m, then m
//               entries: u32 key length, key, u32 value length, value (UTF-8)
#include "qvglobal.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace os {

/// The fixed part: version numbers and file kind.
struct QVUTEIS_EXPORT FixedFileInfo {
    quint16 fileVersion[4] = {0, 0, 0, 0};    ///< e.g. {1, 2, 3, 4} for 1.2.3.4
    quint16 productVersion[4] = {0, 0, 0, 0};
    quint32 fileFlagsMask = 0x3f;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;                      ///< 1 application, 2 library
    quint32 fileSubtype = 0;

    quint32 FileVersionMS() const { return quint32(fileVersion[0]) << 16 | fileVersion[1]; }
    quint32 FileVersionLS() const { return quint32(fileVersion[2]) << 16 | fileVersion[3]; }
    quint32 ProductVersionMS() const { return quint32(productVersion[0]) << 16 | productVersion[1]; }
    quint32 ProductVersionLS() const { return quint32(productVersion[2]) << 16 | productVersion[3]; }
    /// "1.2.3.4"
    QString FileVersionText() const;
    QString ProductVersionText() const;
};

/// Version information of one file. Translations are 32-bit numbers with the
/// language in the low word and the code page in the high word; a string table
/// is named by language and code page as eight upper-case hex digits ("041604E4").
class QVUTEIS_EXPORT VersionInfo {
public:
    VersionInfo() = default;

    /// True when the file had no (valid) block.
    bool IsEmpty() const { return !m_valid; }
    /// Size in bytes of the block as stored; 0 when empty.
    qint64 Size() const;

    const FixedFileInfo &Fixed() const { return m_fixed; }
    QList<quint32> Translations() const { return m_translations; }
    /// Names of the string tables, in stored order.
    QStringList StringTables() const;
    /// Key names of a table (any case), in stored order.
    QStringList Keys(const QString &table) const;
    /// A value; key and table names match regardless of case. Empty when absent.
    QString Value(const QString &table, const QString &key) const;

    /// Lookups by query path; backslashes separate the levels (doubled ones
    /// count once) and names match regardless of case:
    ///   "\"                                   the fixed info
    ///   "\VarFileInfo\Translation"            the translation table
    ///   "\StringFileInfo\041604E4\CompanyName" a string
    /// Each returns false when the path names nothing of its kind.
    bool QueryValue(const QString &subBlock, QString *value) const;
    bool QueryTranslations(const QString &subBlock, QList<quint32> *table) const;
    bool QueryFixed(const QString &subBlock, FixedFileInfo *info) const;

    /// "041604E4" for language 0x0416 and code page 1252.
    static QString TableName(quint16 language, quint16 codePage);
    static QString TableName(quint32 translation);

    /// Building a block (tests, tools).
    void SetFixed(const FixedFileInfo &fixed) { m_fixed = fixed; }
    void AddTranslation(quint16 language, quint16 codePage);
    void SetValue(quint16 language, quint16 codePage, const QString &key, const QString &value);
    /// The stored form of this information.
    QByteArray Encode() const;
    /// Parses one block at the start of data; an empty result when it is not one.
    static VersionInfo Decode(const QByteArray &data);

    /// One string table: language and code page, entries in stored order.
    struct Table {
        quint32 translation = 0;
        QList<QPair<QString, QString>> entries;
    };
private:
    const Table *findTable(const QString &name) const;
    friend VersionInfo decodeVersionBlock(const uchar *data, qint64 available);

    bool m_valid = false;
    qint64 m_size = 0; // as stored, when decoded
    FixedFileInfo m_fixed;
    QList<quint32> m_translations;
    QList<Table> m_tables;
};

/// Reads the version block of a file (executable, library, or any file holding
/// one). A missing or unreadable file, or one without a block, gives an empty result.
QVUTEIS_EXPORT VersionInfo ReadVersionInfo(const QString &fileName);

/// Size of the file's version block, 0 when it has none.
QVUTEIS_EXPORT qint64 VersionInfoSize(const QString &fileName);

} // namespace os
