#include "Events.h"

#include "Exceptions.h"

#include <QMetaMethod>

namespace classes {

static bool isCallable(const QMetaMethod &m)
{
    return m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method;
}

static bool sameName(const QMetaMethod &m, const QByteArray &name, Qt::CaseSensitivity cs)
{
    const QByteArray n = m.name();
    return cs == Qt::CaseSensitive ? n == name : n.compare(name, Qt::CaseInsensitive) == 0;
}

bool HasEventMethod(const QObject *target, const QByteArray &name)
{
    if (!target || name.isEmpty())
        return false;
    const QMetaObject *mo = target->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (isCallable(m) && sameName(m, name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

static bool paramFits(const QMetaMethod &m, int i, const detail::EventParam &p)
{
    QByteArray typeName = m.parameterTypeName(i);
    const bool isRef = typeName.endsWith('&');
    if (isRef != p.byReference)
        return false;
    QMetaType t;
    if (isRef) {
        typeName.chop(1);
        // Types not yet registered by name are matched by their spelling.
        if (QMetaObject::normalizedType(typeName.constData()) == QByteArray(p.type.name()))
            return true;
        t = QMetaType::fromName(typeName);
    } else {
        t = m.parameterMetaType(i);
    }
    if (!t.isValid())
        return false;
    if (t == p.type)
        return true;
    // A handler may take a base class of the object pointer the event passes.
    if ((t.flags() & QMetaType::PointerToQObject) && (p.type.flags() & QMetaType::PointerToQObject)) {
        const QMetaObject *want = t.metaObject();
        const QMetaObject *have = p.type.metaObject();
        return want && have && have->inherits(want);
    }
    return false;
}

static QString describe(std::initializer_list<detail::EventParam> params)
{
    QStringList parts;
    for (const detail::EventParam &p : params)
        parts << QString::fromLatin1(p.type.name()) + (p.byReference ? QStringLiteral("&") : QString());
    return parts.join(QLatin1Char(','));
}

int detail::FindEventMethod(const QObject *target, const QByteArray &name,
                            std::initializer_list<EventParam> params)
{
    const QMetaObject *mo = target->metaObject();
    bool named = false;
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        // Most derived class first, so that a form's own handler wins.
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod m = mo->method(i);
            if (!isCallable(m) || !sameName(m, name, cs))
                continue;
            named = true;
            if (m.parameterCount() != int(params.size()))
                continue;
            bool fits = true;
            int k = 0;
            for (const EventParam &p : params)
                fits = fits && paramFits(m, k++, p);
            if (fits)
                return i;
        }
    }
    const QString cls = QString::fromLatin1(mo->className());
    if (!named)
        throw rtl::Exception(QStringLiteral("%1 has no method %2").arg(cls, QString::fromLatin1(name)));
    throw rtl::Exception(QStringLiteral("Method %1.%2 does not match the event: expected parameters (%3)")
                             .arg(cls, QString::fromLatin1(name), describe(params)));
}

} // namespace classes
