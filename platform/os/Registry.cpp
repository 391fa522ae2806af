#include "Registry.h"

#include <QDir>
#include <QSettings>

namespace os {

namespace {

const QString kMarker = QStringLiteral("@key");

QString encodeKeyName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u'/')
            out += QLatin1String("%2F");
        else
            out += c;
    }
    return out;
}

// Undoes the escapes the encoders write (%25 %2F %5C %40); other text stays.
QString unescape(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QString code = stored.mid(i + 1, 2).toUpper();
            const char *known[] = {"25", "2F", "5C", "40"};
            const char16_t chars[] = {u'%', u'/', u'\\', u'@'};
            bool done = false;
            for (int k = 0; k < 4 && !done; ++k) {
                if (code == QLatin1String(known[k])) {
                    out += QChar(chars[k]);
                    i += 2;
                    done = true;
                }
            }
            if (done)
                continue;
        }
        out += stored[i];
    }
    return out;
}

QString decodeValueName(const QString &stored)
{
    return stored == QLatin1String("@") ? QString() : unescape(stored);
}

QString encodeValueName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("@");
    QString out;
    out.reserve(name.size() + 4);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u'/')
            out += QLatin1String("%2F");
        else if (c == u'\\')
            out += QLatin1String("%5C");
        else if (c == u'@' && i == 0)
            out += QLatin1String("%40");
        else
            out += c;
    }
    return out;
}

QStringList splitKey(const QString &key)
{
    QStringList parts;
    for (const QString &p : key.split(u'\\'))
        if (!p.isEmpty())
            parts << p;
    return parts;
}

QString groupPath(const QStringList &components) { return components.join(u'/'); }

QString join(const QString &group, const QString &name)
{
    return group.isEmpty() ? name : group + u'/' + name;
}

QStringList childGroups(QSettings &s, const QString &group)
{
    if (group.isEmpty())
        return s.childGroups();
    s.beginGroup(group);
    QStringList r = s.childGroups();
    s.endGroup();
    return r;
}

QStringList childKeys(QSettings &s, const QString &group)
{
    if (group.isEmpty())
        return s.childKeys();
    s.beginGroup(group);
    QStringList r = s.childKeys();
    s.endGroup();
    return r;
}

QString findCaseless(const QStringList &names, const QString &wanted)
{
    for (const QString &n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

} // namespace

struct TRegistry::Private {
    HKEY root = HKEY_CURRENT_USER;
    bool hasKey = false;
    bool readOnly = false;
    QStringList current; // stored (encoded) components of the open key
    std::unique_ptr<QSettings> settings;

    QSettings *store()
    {
        if (!settings) {
            const QString file = TRegistry::FileName(root);
            if (file.isEmpty())
                return nullptr;
            settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
            settings->setFallbacksEnabled(false);
        }
        return settings.get();
    }

    // Stored components of a key given as text: absolute from the root or
    // relative to the open key. *exists tells whether every level is there.
    QStringList resolve(const QString &key, bool *exists)
    {
        QStringList path;
        if (hasKey && !key.startsWith(u'\\'))
            path = current;
        *exists = true;
        QSettings *s = store();
        for (const QString &part : splitKey(key)) {
            const QString enc = encodeKeyName(part);
            if (*exists) {
                const QString found = findCaseless(childGroups(*s, groupPath(path)), enc);
                if (!found.isEmpty()) {
                    path << found;
                    continue;
                }
                *exists = false;
            }
            path << enc;
        }
        return path;
    }

    bool groupIsEmpty(const QString &group)
    {
        return childKeys(*settings, group).isEmpty() && childGroups(*settings, group).isEmpty();
    }

    // Keeps a key that lost its last entry.
    void keepKey(const QStringList &path)
    {
        if (path.isEmpty())
            return;
        const QString group = groupPath(path);
        if (groupIsEmpty(group))
            settings->setValue(join(group, kMarker), QString());
    }

    QString findValue(const QString &name)
    {
        if (!hasKey || !store())
            return QString();
        const QString enc = encodeValueName(name);
        QStringList keys = childKeys(*settings, groupPath(current));
        keys.removeAll(kMarker);
        return findCaseless(keys, enc);
    }

    void sync(const QString &name)
    {
        settings->sync();
        if (settings->status() != QSettings::NoError)
            throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }

    void requireWritable(const QString &name)
    {
        if (!hasKey || readOnly || !store())
            throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }

    void write(const QString &name, const QVariant &value)
    {
        requireWritable(name);
        QString stored = findValue(name);
        if (stored.isEmpty())
            stored = encodeValueName(name);
        const QString group = groupPath(current);
        settings->setValue(join(group, stored), value);
        settings->remove(join(group, kMarker));
        sync(name);
    }

    void close()
    {
        if (settings)
            settings->sync();
        hasKey = false;
        readOnly = false;
        current.clear();
    }
};

TRegistry::TRegistry() : d(std::make_unique<Private>()) {}

TRegistry::TRegistry(HKEY rootKey) : d(std::make_unique<Private>()) { d->root = rootKey; }

TRegistry::~TRegistry() { d->close(); }

HKEY TRegistry::RootKey() const { return d->root; }

void TRegistry::SetRootKey(HKEY rootKey)
{
    if (rootKey == d->root)
        return;
    d->close();
    d->settings.reset();
    d->root = rootKey;
}

QString TRegistry::CurrentPath() const
{
    QStringList names;
    for (const QString &c : d->current)
        names << unescape(c);
    return names.join(u'\\');
}

bool TRegistry::HasCurrentKey() const { return d->hasKey; }

bool TRegistry::ReadOnly() const { return d->readOnly; }

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    QSettings *s = d->store();
    if (!s)
        return false;
    s->sync();
    bool exists = false;
    const QStringList path = d->resolve(key, &exists);
    if (!exists) {
        if (!canCreate || path.isEmpty())
            return false;
        s->setValue(join(groupPath(path), kMarker), QString());
        s->sync();
        if (s->status() != QSettings::NoError) {
            s->remove(join(groupPath(path), kMarker));
            return false;
        }
    }
    d->current = path;
    d->hasKey = true;
    d->readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    QSettings *s = d->store();
    if (!s)
        return false;
    s->sync();
    bool exists = false;
    const QStringList path = d->resolve(key, &exists);
    if (!exists)
        return false;
    d->current = path;
    d->hasKey = true;
    d->readOnly = true;
    return true;
}

bool TRegistry::CreateKey(const QString &key)
{
    QSettings *s = d->store();
    if (!s)
        return false;
    s->sync();
    bool exists = false;
    const QStringList path = d->resolve(key, &exists);
    if (exists)
        return true;
    if (path.isEmpty())
        return false;
    s->setValue(join(groupPath(path), kMarker), QString());
    s->sync();
    return s->status() == QSettings::NoError;
}

bool TRegistry::KeyExists(const QString &key)
{
    QSettings *s = d->store();
    if (!s)
        return false;
    s->sync();
    bool exists = false;
    d->resolve(key, &exists);
    return exists;
}

bool TRegistry::DeleteKey(const QString &key)
{
    QSettings *s = d->store();
    if (!s || d->readOnly)
        return false;
    s->sync();
    bool exists = false;
    const QStringList path = d->resolve(key, &exists);
    if (!exists || path.isEmpty())
        return false;
    // Entry by entry: removing the group itself would also take a value of
    // the parent that has the key's name.
    s->beginGroup(groupPath(path));
    const QStringList all = s->allKeys();
    for (const QString &k : all)
        s->remove(k);
    s->endGroup();
    d->keepKey(path.mid(0, path.size() - 1));
    s->sync();
    return s->status() == QSettings::NoError;
}

void TRegistry::CloseKey() { d->close(); }

bool TRegistry::ValueExists(const QString &name) { return !d->findValue(name).isEmpty(); }

bool TRegistry::DeleteValue(const QString &name)
{
    if (!d->hasKey || d->readOnly)
        return false;
    const QString stored = d->findValue(name);
    if (stored.isEmpty())
        return false;
    d->settings->remove(join(groupPath(d->current), stored));
    d->keepKey(d->current);
    d->settings->sync();
    return d->settings->status() == QSettings::NoError;
}

QStringList TRegistry::GetValueNames()
{
    QStringList names;
    if (!d->hasKey || !d->store())
        return names;
    for (const QString &k : childKeys(*d->settings, groupPath(d->current)))
        if (k != kMarker)
            names << decodeValueName(k);
    return names;
}

QStringList TRegistry::GetKeyNames()
{
    QStringList names;
    QSettings *s = d->store();
    if (!s)
        return names;
    const QStringList base = d->hasKey ? d->current : QStringList();
    for (const QString &g : childGroups(*s, groupPath(base))) {
        names << unescape(g);
    }
    return names;
}

bool TRegistry::HasSubKeys() { return !GetKeyNames().isEmpty(); }

QString TRegistry::ReadString(const QString &name)
{
    const QString stored = d->findValue(name);
    if (stored.isEmpty())
        return QString();
    const QVariant v = d->settings->value(join(groupPath(d->current), stored));
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

int TRegistry::ReadInteger(const QString &name)
{
    const QString stored = d->findValue(name);
    if (stored.isEmpty())
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    const QVariant v = d->settings->value(join(groupPath(d->current), stored));
    bool ok = false;
    int result = 0;
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    if (v.typeId() == QMetaType::QString)
        result = v.toString().trimmed().toInt(&ok, 10);
    if (!ok)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return result;
}

bool TRegistry::ReadBool(const QString &name) { return ReadInteger(name) != 0; }

void TRegistry::WriteString(const QString &name, const QString &value) { d->write(name, value); }

void TRegistry::WriteInteger(const QString &name, int value) { d->write(name, value); }

void TRegistry::WriteBool(const QString &name, bool value) { d->write(name, value ? 1 : 0); }

QString TRegistry::RootKeyName(HKEY rootKey)
{
    switch (rootKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    default: return QString();
    }
}

QString TRegistry::FileName(HKEY rootKey)
{
    const QString name = RootKeyName(rootKey);
    if (name.isEmpty())
        return QString();
    const bool user = rootKey == HKEY_CURRENT_USER;
    const QString folder = qEnvironmentVariable(user ? "QVUTEIS_USER_REGISTRY" : "QVUTEIS_SYSTEM_REGISTRY");
    if (!folder.isEmpty())
        return QDir(folder).filePath(QStringLiteral("qvuteis/") + name + QStringLiteral(".ini"));
    QSettings probe(QSettings::IniFormat, user ? QSettings::UserScope : QSettings::SystemScope,
                    QStringLiteral("qvuteis"), name);
    return probe.fileName();
}

} // namespace os
