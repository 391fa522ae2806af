// libFuzzer target: version-information blocks, decoded from raw bytes and
// read from a file (ELF section or a search of the whole file). Whatever
// decodes must answer every query and encode to a block that decodes to the
// same information.
#include "FuzzTable.h"
#include "VersionInfo.h"

#include <cstdint>
#include <cstdlib>

namespace {

void exercise(const os::VersionInfo &info)
{
    if (info.IsEmpty())
        return;
    QString value;
    QList<quint32> table;
    os::FixedFileInfo fixed;
    info.QueryFixed(QStringLiteral("\\"), &fixed);
    info.QueryTranslations(QStringLiteral("\\VarFileInfo\\Translation"), &table);
    info.Fixed().FileVersionText();
    info.Fixed().ProductVersionText();
    for (const QString &t : info.StringTables()) {
        for (const QString &k : info.Keys(t)) {
            info.Value(t, k);
            info.QueryValue(QStringLiteral("\\StringFileInfo\\%1\\%2").arg(t, k), &value);
        }
    }
    const QByteArray once = info.Encode();
    const os::VersionInfo again = os::VersionInfo::Decode(once);
    if (again.IsEmpty() || again.Encode() != once || again.StringTables() != info.StringTables())
        std::abort(); // what was read must be written back as it was
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    exercise(os::VersionInfo::Decode(bytes));
    const QString file = fuzzutil::workDir("versioninfo") + QStringLiteral("/input.bin");
    fuzzutil::put(file, bytes);
    exercise(os::ReadVersionInfo(file));
    return 0;
}
