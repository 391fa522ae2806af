#pragma once
// Class registry: the component classes that form descriptions may name.
#include "Exceptions.h"
#include "qvglobal.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <type_traits>

namespace classes {

class TComponent;

/// A class named in a form description is not registered.
class QVUTEIS_EXPORT EClassNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// Registration, reading or writing of component classes and descriptions failed.
class QVUTEIS_EXPORT EFilerError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// Registers a component class under its name without namespace. The class
/// derives from TComponent and declares
/// `Q_INVOKABLE explicit TX(classes::TComponent *owner)`; anything else raises
/// EFilerError. Registering the same class again does nothing; another class
/// of the same name raises EFilerError. Safe before main() runs.
QVUTEIS_EXPORT void RegisterClass(const QMetaObject *metaObject);
QVUTEIS_EXPORT void RegisterClasses(std::initializer_list<const QMetaObject *> metaObjects);
QVUTEIS_EXPORT void UnRegisterClass(const QMetaObject *metaObject);

template <class T> void RegisterClass()
{
    static_assert(std::is_base_of_v<TComponent, T>, "only components can be registered");
    RegisterClass(&T::staticMetaObject);
}
template <class... T> void RegisterClasses() { (RegisterClass<T>(), ...); }

/// Runs the class registrations of one unit while the library loads: a
/// failure is logged ("<unit>: class registration failed: <reason>") and
/// gives false, so that loading never throws.
QVUTEIS_EXPORT bool RegisterUnit(const char *unit, const std::function<void()> &registrations);
/// RegisterUnit for a unit whose registrations are the classes T.
template <class... T> bool RegisterUnitClasses(const char *unit)
{
    return RegisterUnit(unit, [] { RegisterClasses<T...>(); });
}

/// Registered class by name (without namespace, regardless of case; a
/// namespace-qualified name is accepted too), or null.
QVUTEIS_EXPORT const QMetaObject *GetClass(const QString &name);
/// As GetClass, raising EClassNotFound for an unknown name.
QVUTEIS_EXPORT const QMetaObject *FindClass(const QString &name);
/// Names of every registered class, sorted.
QVUTEIS_EXPORT QStringList RegisteredClassNames();

/// Creates a component of a registered class (or of any class that has the
/// owner constructor) through that constructor. A class whose class info
/// holds "NeedsApplication" (the controls) raises EFilerError while the
/// process has no QApplication.
QVUTEIS_EXPORT TComponent *CreateComponent(const QMetaObject *metaObject, TComponent *owner);

/// Class name without namespace ("vcl::TEdit" -> "TEdit").
QVUTEIS_EXPORT QString ShortClassName(const QMetaObject *metaObject);

} // namespace classes
