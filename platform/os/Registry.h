#pragma once
// TRegistry: registry keys and values kept in one INI file per root key.
//
// Files:
//   HKEY_CURRENT_USER   <user folder>/qvuteis/HKEY_CURRENT_USER.ini
//   every other root    <system folder>/qvuteis/<root name>.ini
// The user folder is $QVUTEIS_USER_REGISTRY when set, otherwise the QSettings
// user-scope INI folder (~/.config, or what QSettings::setPath gives); the
// system folder is $QVUTEIS_SYSTEM_REGISTRY when set, otherwise the QSettings
// system-scope INI folder (/etc/xdg).
//
// Format (QSettings INI rules): a key is a section named by its path, with
// backslashes between the levels; a value is a name=value line. By hand:
//   [SOFTWARE\Interbase Corp\Interbase\CurrentVersion]
//   ServerDirectory=/opt/interbase/
// QSettings itself writes the same entries under their first level:
//   [SOFTWARE]
//   Interbase%20Corp\Interbase\CurrentVersion\ServerDirectory=/opt/interbase/
// Key and value names match without regard to case. The default value (empty
// name) is stored under the name "@"; a value name holding '%', '/' or '\', or
// starting with '@', has those characters written as %25, %2F, %5C and %40
// (QSettings escapes '%' and '@' once more in the file). A key created without
// values holds the marker entry "@key". Strings are stored as text, integers
// as decimal text; text values with commas must be quoted in hand-written files.
#include "Exceptions.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace os {

using HKEY = quint32;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

/// Failure to read or write a registry value.
class QVUTEIS_EXPORT ERegistryException : public rtl::Exception {
public:
    using Exception::Exception;
};

class QVUTEIS_EXPORT TRegistry {
public:
    /// Starts on HKEY_CURRENT_USER with no key open.
    TRegistry();
    explicit TRegistry(HKEY rootKey);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const;
    /// Changing the root closes the open key.
    void SetRootKey(HKEY rootKey);
    /// Path of the open key below the root, without a leading backslash.
    QString CurrentPath() const;
    bool HasCurrentKey() const;
    bool ReadOnly() const;

    /// Opens a key: a leading backslash or no open key counts from the root,
    /// otherwise from the open key. Creates missing levels when canCreate.
    bool OpenKey(const QString &key, bool canCreate);
    /// Opens an existing key for reading only; writes then raise.
    bool OpenKeyReadOnly(const QString &key);
    /// Creates a key (and missing parents) without opening it; true when it exists afterwards.
    bool CreateKey(const QString &key);
    bool KeyExists(const QString &key);
    /// Removes a key with its values and sub-keys; false when it did not exist.
    bool DeleteKey(const QString &key);
    /// Flushes and closes the open key.
    void CloseKey();

    bool ValueExists(const QString &name);
    /// Removes a value of the open key; false when there was none.
    bool DeleteValue(const QString &name);
    QStringList GetValueNames();
    QStringList GetKeyNames();
    bool HasSubKeys();

    /// Text of a value; a missing value gives the empty text.
    QString ReadString(const QString &name);
    /// Integer value; raises ERegistryException when missing or not an integer.
    int ReadInteger(const QString &name);
    /// ReadInteger(name) != 0.
    bool ReadBool(const QString &name);
    /// Writes to the open key; raise ERegistryException when no key is open,
    /// the key is read-only or the file cannot be written.
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);

    /// Name of the root key ("HKEY_LOCAL_MACHINE" ...), empty for an unknown one.
    static QString RootKeyName(HKEY rootKey);
    /// INI file behind a root key (empty for an unknown root).
    static QString FileName(HKEY rootKey);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace os
