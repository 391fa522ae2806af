#pragma once
// Text of a form description as a tree (no class is looked up here).
#include "FormDescription.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

namespace classes::detail {

struct FormValue {
    enum Kind : quint8 { Integer, Float, String, Ident, Set, List, Binary };
    Kind kind = Integer;
    int line = 0;
    qint64 integer = 0;
    double number = 0;
    QString text;        // String, Ident
    QStringList items;   // Set (identifiers), List (strings)
    QByteArray bytes;    // Binary

    QString describe() const;  // short text for messages
};

struct FormProperty {
    QByteArray name;  // may be dotted
    FormValue value;
    int line = 0;
};

struct FormObject {
    QString name;
    QString className;
    int line = 0;
    bool inherited = false;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

/// Parses a whole description: one object block, nothing after it but blanks.
FormObject ParseForm(QByteArrayView text);
/// Parses a lone value (a Default.<prop> class info).
FormValue ParseValue(QByteArrayView text);

/// Nesting allowed for object blocks.
constexpr int MaxDepth = 64;

} // namespace classes::detail
