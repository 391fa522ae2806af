#include "ClassRegistry.h"

#include "Component.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <algorithm>

namespace classes {

namespace {

struct Registry {
    QMutex lock;
    QHash<QString, const QMetaObject *> byName;  // lower-case short name
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString keyOf(const QString &name)
{
    const int p = int(name.lastIndexOf(QLatin1String("::")));
    return (p >= 0 ? name.mid(p + 2) : name).toLower();
}

bool isOwnerType(QByteArray t)
{
    t = QMetaObject::normalizedType(t.constData());
    return t == "classes::TComponent*" || t == "TComponent*";
}

// Index of the owner constructor, -1 when the class has none.
int ownerConstructor(const QMetaObject *mo)
{
    for (int i = 0; i < mo->constructorCount(); ++i) {
        const QMetaMethod c = mo->constructor(i);
        if (c.parameterCount() == 1 && isOwnerType(c.parameterTypeName(0)))
            return i;
    }
    return -1;
}

} // namespace

QString ShortClassName(const QMetaObject *mo)
{
    if (!mo)
        return {};
    const QString n = QString::fromLatin1(mo->className());
    const int p = int(n.lastIndexOf(QLatin1String("::")));
    return p >= 0 ? n.mid(p + 2) : n;
}

void RegisterClass(const QMetaObject *mo)
{
    if (!mo)
        throw EFilerError(QStringLiteral("Cannot register a null class"));
    const QString name = ShortClassName(mo);
    if (!mo->inherits(&TComponent::staticMetaObject))
        throw EFilerError(QStringLiteral("Class %1 is not a component").arg(name));
    if (ownerConstructor(mo) < 0)
        throw EFilerError(QStringLiteral("Class %1 has no Q_INVOKABLE constructor taking the owner").arg(name));
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    const QString key = name.toLower();
    const QMetaObject *old = r.byName.value(key);
    if (old && old != mo)
        throw EFilerError(QStringLiteral("A class named %1 is already registered").arg(name));
    r.byName.insert(key, mo);
}

void RegisterClasses(std::initializer_list<const QMetaObject *> metaObjects)
{
    for (const QMetaObject *mo : metaObjects)
        RegisterClass(mo);
}

bool RegisterUnit(const char *unit, const std::function<void()> &registrations)
{
    try {
        registrations();
    } catch (const std::exception &e) {
        qWarning("%s: class registration failed: %s", unit, e.what());
        return false;
    }
    return true;
}

void UnRegisterClass(const QMetaObject *mo)
{
    if (!mo)
        return;
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    const QString key = ShortClassName(mo).toLower();
    if (r.byName.value(key) == mo)
        r.byName.remove(key);
}

const QMetaObject *GetClass(const QString &name)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    return r.byName.value(keyOf(name));
}

const QMetaObject *FindClass(const QString &name)
{
    if (const QMetaObject *mo = GetClass(name))
        return mo;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
}

QStringList RegisteredClassNames()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    QStringList names;
    for (const QMetaObject *mo : std::as_const(r.byName))
        names << ShortClassName(mo);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

TComponent *CreateComponent(const QMetaObject *mo, TComponent *owner)
{
    if (!mo)
        throw EFilerError(QStringLiteral("Cannot create a component of a null class"));
    const int ctor = ownerConstructor(mo);
    if (ctor < 0 || !mo->inherits(&TComponent::staticMetaObject))
        throw EFilerError(QStringLiteral("Class %1 has no Q_INVOKABLE constructor taking the owner")
                              .arg(ShortClassName(mo)));
    // Controls own widgets, which Qt cannot make before the QApplication.
    if (mo->indexOfClassInfo("NeedsApplication") >= 0) {
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || !app->inherits("QApplication"))
            throw EFilerError(QStringLiteral("Cannot create a %1: there is no application object (QApplication)")
                                  .arg(ShortClassName(mo)));
    }
    QObject *created = nullptr;
    void *argv[] = {&created, &owner};
    mo->static_metacall(QMetaObject::CreateInstance, ctor, argv);
    auto *c = qobject_cast<TComponent *>(created);
    if (!c) {
        delete created;
        throw EFilerError(QStringLiteral("Could not create a %1").arg(ShortClassName(mo)));
    }
    return c;
}

} // namespace classes
