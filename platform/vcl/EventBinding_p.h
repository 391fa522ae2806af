#pragma once
// Binding of event members to methods of a form named in a form description.
#include "Exceptions.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

#if __has_include("Events.h")
#include "Events.h"
#define QV_HAVE_CLASSES_EVENTS 1
#endif

namespace vcl::detail {

#ifdef QV_HAVE_CLASSES_EVENTS
template <class... Args>
std::function<void(Args...)> MakeHandler(QObject *target, const QByteArray &method)
{
    return classes::MakeEventHandler<Args...>(target, method);
}
#else
struct ParamSpec {
    QMetaType type;
    bool byReference;
};

template <class T> ParamSpec paramSpec()
{
    using U = std::remove_cvref_t<T>;
    constexpr bool ref = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
    return ParamSpec{QMetaType::fromType<U>(), ref};
}

inline int findHandler(const QObject *target, const QByteArray &name, std::initializer_list<ParamSpec> params)
{
    const QMetaObject *mo = target->metaObject();
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != name || m.methodType() == QMetaMethod::Signal || m.parameterCount() != int(params.size()))
            continue;
        bool fits = true;
        int p = 0;
        for (const ParamSpec &spec : params) {
            const bool ref = m.parameterTypeName(p).endsWith('&');
            // Qt keeps no type for a reference parameter: its spelling is all there is.
            const QMetaType type = m.parameterMetaType(p);
            const bool sameType = type == spec.type || (ref && !type.isValid());
            if (!sameType || ref != spec.byReference)
                fits = false;
            ++p;
        }
        if (fits)
            return i;
    }
    throw rtl::Exception(QStringLiteral("Method %1 of %2 does not fit the event")
                             .arg(QString::fromLatin1(name), QString::fromLatin1(mo->className())));
}

template <class... Args>
std::function<void(Args...)> MakeHandler(QObject *target, const QByteArray &method)
{
    if (!target || method.isEmpty())
        return {};
    const int index = findHandler(target, method, {paramSpec<Args>()...});
    QPointer<QObject> guard(target);
    return [guard, index](Args... args) {
        if (QObject *t = guard.data()) {
            void *argv[] = {nullptr, const_cast<void *>(static_cast<const void *>(std::addressof(args)))...};
            QMetaObject::metacall(t, QMetaObject::InvokeMetaMethod, index, argv);
        }
    };
}
#endif

template <class R, class... Args>
std::function<void(Args...)> MakeHandlerFor(const std::function<R(Args...)> &, QObject *target, const QByteArray &method)
{
    return MakeHandler<Args...>(target, method);
}

/// Binds `member` to `method` of `target` when `event` is `name`; true when it did.
template <class Fn>
bool bindIf(const QString &event, const char *name, Fn &member, QObject *target, const QByteArray &method)
{
    if (event.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
        return false;
    member = MakeHandlerFor(member, target, method);
    return true;
}

} // namespace vcl::detail
