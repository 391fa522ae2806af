#pragma once
// Event handlers bound by name to methods of a form (slots or Q_INVOKABLE
// methods), the way form descriptions name them.
#include "qvglobal.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace classes {

class TComponent;

/// Handler of a notify event; the sender is the component that fires it.
using TNotifyEvent = std::function<void(TComponent *sender)>;

namespace detail {

/// One parameter of an event, as the handler method must declare it.
struct EventParam {
    QMetaType type;     // type without reference
    bool byReference;   // non-const lvalue reference (the handler may change it)

    template <class T> static EventParam of()
    {
        using U = std::remove_cvref_t<T>;
        constexpr bool ref = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
        return EventParam{QMetaType::fromType<U>(), ref};
    }
};

/// Index of the method `name` of `target` whose parameters fit `params`;
/// raises rtl::Exception naming the method when there is none or when no
/// overload fits.
QVUTEIS_EXPORT int FindEventMethod(const QObject *target, const QByteArray &name,
                                   std::initializer_list<EventParam> params);

} // namespace detail

/// True when `target` has a slot or Q_INVOKABLE method of that name (exact
/// case first, then regardless of case).
QVUTEIS_EXPORT bool HasEventMethod(const QObject *target, const QByteArray &name);

/// Handler that calls the method `method` of `target` with the event's
/// arguments. The method is looked up once, here: it must be a slot or a
/// Q_INVOKABLE method taking exactly the event's parameter types (a non-const
/// reference parameter as a reference; a QObject pointer parameter may be a
/// base class of the event's). Raises rtl::Exception when no method fits.
/// The handler does nothing once `target` is destroyed. An empty name or a
/// null target gives an empty handler.
template <class... Args>
std::function<void(Args...)> MakeEventHandler(QObject *target, const QByteArray &method)
{
    if (!target || method.isEmpty())
        return {};
    const int index = detail::FindEventMethod(target, method, {detail::EventParam::of<Args>()...});
    QPointer<QObject> guard(target);
    return [guard, index](Args... args) {
        if (QObject *t = guard.data()) {
            void *argv[] = {nullptr, const_cast<void *>(static_cast<const void *>(std::addressof(args)))...};
            QMetaObject::metacall(t, QMetaObject::InvokeMetaMethod, index, argv);
        }
    };
}

} // namespace classes
