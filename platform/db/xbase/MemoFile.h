#pragma once
// Memo files: FoxPro .FPT and dBASE .DBT.
#include "SharedFile.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace db::xbase {

class QVUTEIS_EXPORT MemoFile {
public:
    enum Format { Fpt, Dbt };
    /// Block types of an FPT block.
    enum BlockType { Picture = 0, Text = 1 };

    /// Opens a memo file; a damaged header raises EDatabaseError.
    MemoFile(const QString &path, Format format, bool readOnly);

    Format FileFormat() const { return m_format; }
    int BlockSize() const { return m_blockSize; }
    const QString &Path() const { return m_path; }

    /// Contents of the memo starting at `block`; block 0 is an empty memo.
    /// `type` receives the FPT block type (Text for DBT memos).
    QByteArray Read(uint32_t block, int *type = nullptr) const;
    /// Stores `data` in new blocks at the end of the file (under the memo
    /// file's lock) and returns the first block. Old blocks are left to a pack.
    uint32_t Write(const QByteArray &data, int type = Text);

    /// While a scan is open, reads go through a read-ahead window (the
    /// memos of a table scan mostly lie in file order). What the window
    /// holds is not read again until the scan ends: open one only for a
    /// single pass over the table. Scans nest.
    class QVUTEIS_EXPORT Scan {
    public:
        explicit Scan(MemoFile *memo) : m_memo(memo)
        {
            if (m_memo)
                ++m_memo->m_scans;
        }
        ~Scan()
        {
            if (m_memo && --m_memo->m_scans == 0)
                m_memo->m_window.clear();
        }
        Scan(const Scan &) = delete;
        Scan &operator=(const Scan &) = delete;
    private:
        MemoFile *m_memo;
    };

    /// Flushes the memo file to the disk.
    void Sync() { m_file->Sync(); }
    /// Writes an empty memo file (an existing one is replaced).
    static void Create(const QString &path, Format format, int blockSize = 64);

    static constexpr int64_t LockOffset = 0x7FFFFFFE;

private:
    QString m_path;
    Format m_format;
    std::shared_ptr<SharedFile> m_file;
    int m_blockSize = 512;
    bool m_dbase4 = false;
    int m_scans = 0;
    mutable std::vector<uint8_t> m_window;
    mutable int64_t m_windowStart = 0;
};

} // namespace db::xbase
