#include "Component.h"

#include "Exceptions.h"
#include "Strings.h"

#include <QMetaClassInfo>
#include <QMetaObject>
#include <QMetaProperty>

namespace classes {

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    m_destroying = true;
    // Tell whoever asked that this component goes away.
    const QList<TComponent *> notifies = m_freeNotifies;
    m_freeNotifies.clear();
    for (TComponent *c : notifies) {
        c->m_freeNotifies.removeAll(this);
        c->Notification(this, opRemove);
    }
    // Free what we own, last first.
    while (!m_components.isEmpty()) {
        TComponent *c = m_components.takeLast();
        if (!c->m_name.isEmpty() && m_byName.value(rtl::LowerCase(c->m_name)) == c)
            m_byName.remove(rtl::LowerCase(c->m_name));
        c->m_owner = nullptr;
        delete c;
    }
    if (m_owner)
        m_owner->RemoveComponent(this);
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= m_components.size())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_components[index];
}

int TComponent::ComponentIndex() const
{
    return m_owner ? int(m_owner->m_components.indexOf(const_cast<TComponent *>(this))) : -1;
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return m_byName.value(rtl::LowerCase(name));
}

static bool isIdent(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
        const bool digit = u >= '0' && u <= '9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

void TComponent::SetName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty() && !isIdent(name))
        throw rtl::Exception(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (m_owner && !name.isEmpty()) {
        TComponent *other = m_owner->FindComponent(name);
        if (other && other != this)
            throw rtl::Exception(QStringLiteral("A component named %1 already exists").arg(name));
    }
    if (m_owner) {
        if (!m_name.isEmpty() && m_owner->m_byName.value(rtl::LowerCase(m_name)) == this)
            m_owner->m_byName.remove(rtl::LowerCase(m_name));
        if (!name.isEmpty())
            m_owner->m_byName.insert(rtl::LowerCase(name), this);
    }
    m_name = name;
    setObjectName(name);
}

QString TComponent::ClassName() const
{
    QString n = QString::fromLatin1(metaObject()->className());
    const int p = int(n.lastIndexOf(QLatin1String("::")));
    return p >= 0 ? n.mid(p + 2) : n;
}

bool TComponent::InheritsFrom(const QString &className) const
{
    for (const QMetaObject *mo = metaObject(); mo; mo = mo->superClass()) {
        QString n = QString::fromLatin1(mo->className());
        const int p = int(n.lastIndexOf(QLatin1String("::")));
        if (p >= 0)
            n = n.mid(p + 2);
        if (rtl::SameText(n, className))
            return true;
    }
    return false;
}

void TComponent::InsertComponent(TComponent *c)
{
    if (!c || c->m_owner == this)
        return;
    if (c->m_owner)
        c->m_owner->RemoveComponent(c);
    if (!c->m_name.isEmpty() && FindComponent(c->m_name))
        throw rtl::Exception(QStringLiteral("A component named %1 already exists").arg(c->m_name));
    m_components.append(c);
    if (!c->m_name.isEmpty())
        m_byName.insert(rtl::LowerCase(c->m_name), c);
    c->m_owner = this;
    Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent *c)
{
    if (!c || c->m_owner != this)
        return;
    Notification(c, opRemove);
    m_components.removeAll(c);
    if (!c->m_name.isEmpty() && m_byName.value(rtl::LowerCase(c->m_name)) == c)
        m_byName.remove(rtl::LowerCase(c->m_name));
    c->m_owner = nullptr;
}

void TComponent::FreeNotification(TComponent *other)
{
    if (!other || other == this)
        return;
    if (!m_freeNotifies.contains(other))
        m_freeNotifies.append(other);
    if (!other->m_freeNotifies.contains(this))
        other->m_freeNotifies.append(this);
}

void TComponent::RemoveFreeNotification(TComponent *other)
{
    if (!other)
        return;
    m_freeNotifies.removeAll(other);
    other->m_freeNotifies.removeAll(this);
}

bool TComponent::IsPropertyStored(const char *name) const
{
    return classes::IsPropertyStored(this, name);
}

bool IsPropertyStored(const QObject *object, const char *name)
{
    if (!object)
        return false;
    const QMetaObject *mo = object->metaObject();
    const int pi = mo->indexOfProperty(name);
    if (pi < 0)
        return false;
    const QByteArray key = QByteArray("Stored.") + name;
    // classInfo() counts the base classes' entries first: the last match is
    // the most derived declaration.
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QMetaClassInfo info = mo->classInfo(i);
        if (key == info.name()) {
            bool stored = true;
            if (!QMetaObject::invokeMethod(const_cast<QObject *>(object), info.value(), Qt::DirectConnection,
                                           Q_RETURN_ARG(bool, stored)))
                throw rtl::Exception(QStringLiteral("%1 has no method %2() for the stored flag of %3")
                                         .arg(QString::fromLatin1(mo->className()), QString::fromLatin1(info.value()),
                                              QString::fromLatin1(name)));
            return stored;
        }
    }
    return mo->property(pi).isStored();
}

QStringList PublishedEvents(const QMetaObject *mo)
{
    QStringList r;
    if (!mo)
        return r;
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const char *n = mo->classInfo(i).name();
        if (qstrncmp(n, "Event.", 6) == 0) {
            const QString e = QString::fromLatin1(n + 6);
            if (!r.contains(e, Qt::CaseInsensitive))
                r << e;
        }
    }
    return r;
}

QString PublishedEventKind(const QMetaObject *mo, const QString &event)
{
    if (!mo)
        return {};
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QMetaClassInfo info = mo->classInfo(i);
        if (qstrncmp(info.name(), "Event.", 6) == 0
            && QLatin1String(info.name() + 6).compare(event, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(info.value());
    }
    return {};
}

void TComponent::Loaded() { m_loading = false; }

void TComponent::Notification(TComponent *, TOperation) {}

QList<TComponent *> TComponent::GetChildren() const
{
    QList<TComponent *> r;
    for (TComponent *c : m_components)
        if (!c->GetParentComponent() || c->GetParentComponent() == this)
            r << c;
    return r;
}

bool TComponent::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    for (auto it = m_eventBinders.cbegin(); it != m_eventBinders.cend(); ++it) {
        if (QLatin1String(it.key()).compare(event, Qt::CaseInsensitive) != 0)
            continue;
        it.value()(target, method);  // raises when the method does not fit
        RememberEvent(QString::fromLatin1(it.key()), target ? method : QByteArray());
        return true;
    }
    return false;
}

void TComponent::RememberEvent(const QString &event, const QByteArray &method)
{
    if (method.isEmpty())
        m_eventMethods.remove(event);
    else
        m_eventMethods.insert(event, method);
}

} // namespace classes
