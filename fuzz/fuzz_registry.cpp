// libFuzzer target: registry value and key names. Input: key path, value name
// and value text separated by NUL bytes (UTF-8). A value written under any
// name must read back under that name, in a fresh TRegistry too, and be
// listed and removable; names the registry cannot hold are refused with an
// rtl::Exception (or false), never written wrongly.
#include "FuzzTable.h"
#include "Registry.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &key, const QString &name)
{
    std::fprintf(stderr, "registry: %s (key \"%s\", name \"%s\")\n", what, qPrintable(key), qPrintable(name));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool env = [] {
        qputenv("QVUTEIS_USER_REGISTRY", QFile::encodeName(fuzzutil::workDir("registry")));
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(fuzzutil::workDir("registry")));
        return true;
    }();
    (void)env;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString keyPath = QStringLiteral("Software\\Fuzz\\") + QString::fromUtf8(parts.value(0));
    const QString name = QString::fromUtf8(parts.value(1));
    const QString value = QString::fromUtf8(parts.value(2));
    QFile::remove(os::TRegistry::FileName(os::HKEY_CURRENT_USER));

    bool written = false;
    try {
        os::TRegistry reg;
        if (reg.OpenKey(keyPath, true)) {
            reg.WriteString(name, value);
            written = true;
            if (reg.ReadString(name) != value)
                fault("value read back differs", keyPath, name);
            reg.CloseKey();
        }
    } catch (const rtl::Exception &) {
    }
    if (!written)
        return 0;
    try {
        os::TRegistry reg;
        if (!reg.OpenKeyReadOnly(keyPath))
            fault("written key not found again", keyPath, name);
        if (!reg.ValueExists(name) || reg.ReadString(name) != value)
            fault("value not found again", keyPath, name);
        bool listed = false;
        for (const QString &n : reg.GetValueNames())
            listed = listed || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!listed)
            fault("value not listed", keyPath, name);
        reg.CloseKey();
        // The same handle opens the key for writing again.
        if (!reg.OpenKey(keyPath, false) || !reg.DeleteValue(name) || reg.ValueExists(name))
            fault("value not removed", keyPath, name);
    } catch (const rtl::Exception &e) {
        fault("written value raised on reading", keyPath, name);
    }
    return 0;
}
