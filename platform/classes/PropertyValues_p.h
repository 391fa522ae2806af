#pragma once
// Conversion between form-description values and published properties.
#include "FormParser_p.h"

#include <QByteArray>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>

namespace classes::detail {

enum class PropKind : quint8 {
    Bool,
    Signed,
    Unsigned,
    Float,
    String,
    Char,
    StringList,
    Bytes,
    Enum,
    Flags,
    SubObject,   // pointer to a QObject that is not a component: written with dotted names
    Reference,   // pointer to a component: written by name
    Converted,   // another type that converts to and from QString
    Unsupported,
};

PropKind KindOf(const QMetaProperty &p);

/// Property `name` of obj's class: the most derived declaration, exact case
/// first, then regardless of case. Invalid when there is none.
QMetaProperty FindProperty(const QObject *obj, const QByteArray &name);

/// Value for property p from a parsed value (not for references or
/// sub-objects). Raises rtl::Exception when the value does not fit.
QVariant ToVariant(const QObject *obj, const QMetaProperty &p, PropKind kind, const FormValue &v);

/// True when `value` is the default of property p of obj's class.
bool IsDefault(const QObject *obj, const QMetaProperty &p, PropKind kind, const QVariant &value);

/// Appends the text of a value (not for references or sub-objects).
void FormatValue(QByteArray &out, const QObject *obj, const QMetaProperty &p, PropKind kind, const QVariant &value,
                 int indent);

/// Appends a quoted string; long strings are split into parts joined by '+'
/// on following lines indented by `indent`.
void AppendQuoted(QByteArray &out, const QString &s, int indent, bool split);

} // namespace classes::detail
