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

#include "Events.h"

namespace vcl::detail {

template <class... Args>
std::function<void(Args...)> MakeHandler(QObject *target, const QByteArray &method)
{
    return classes::MakeEventHandler<Args...>(target, method);
}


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
