#pragma once
// Form descriptions: reading and writing components as text.
//
// Syntax (UTF-8 text; keywords, identifiers and names match regardless of case):
//
//   object FrmImputBox: TFrmImputBox      a component: `object Name: TClass`
//     Caption = 'Informe o código'        (`object TClass` for an unnamed one;
//     ClientWidth = 298                    `inherited` instead of `object` for
//     Ratio = 1.5                          one that must already exist)
//     Visible = True
//     Position = poDesktopCenter
//     BorderIcons = [biSystemMenu, biMinimize]
//     Lines = (
//       'first line'
//       'second line')
//     Glyph.Data = {
//       424D3E00000000000000}
//     Font.Name = 'Arial'
//     FocusControl = sTexto
//     OnClick = BitBtn1Click
//     object sTexto: TEdit
//       ...
//     end
//   end
//
// Values:
//   integer     123, -5, $1F (hex)
//   float       1.5, -2.0, 3E10, 1.5e-3, NAN, INF, -INF; a float always holds
//               '.' or an exponent (an integer is accepted by float properties)
//   string      'text' with '' for a quote; #13 or #$0D puts a character by its
//               code between or beside quoted parts ('a'#13#10'b'); parts joined
//               by + may continue on the next lines
//   identifier  an enumeration value by name (Q_ENUM), True / False, a named
//               integer where the class maps names (Q_CLASSINFO("Idents.<prop>",
//               "<map>") with RegisterIntegerIdents), a component of the form
//               by name (`nil` for none), or an event handler's method name
//   set         [a, b] of the names of a Q_FLAG property; [] is the empty set
//   list        ( 'a' 'b' ) for a QStringList property, one string each
//   binary      { hex digits } for a QByteArray property; blanks may split it
//
// Properties:
//   A property is any Q_PROPERTY of the component's class. `Sub.Prop = value`
//   sets the property of a persistent sub-object: a property whose type is a
//   pointer to a QObject that is not a component (a font, a bitmap). A
//   property whose type is a pointer to a component refers to another
//   component of the form, by name, resolved once every component exists
//   (`OtherForm.Comp` reaches a component of a sibling of the root).
//   Events are the names declared with Q_CLASSINFO("Event.<OnName>", kind).
//   Any other type that converts to and from QString is written as a string.
//
// Reading sets properties in the order of the text, nests components by
// SetParentComponent, keeps every component Loading until every property and
// event is set, binds events to methods of the root by name, then calls
// Loaded() on each component in the order they were read (root first). A
// component whose name already exists in the root is reused, not created.
//
// Writing walks each class's properties in declaration order, inherited ones
// first; a property that a class declares again keeps the place of the
// inherited one, so a class's new properties come after all inherited ones.
// A property is left out when its stored predicate refuses
// (Q_CLASSINFO("Stored.<prop>", "<method>")), when it cannot be written, or
// when it holds its default: the value given by Q_CLASSINFO("Default.<prop>",
// "<value in this syntax>") when the class declares one; without one, texts,
// string lists, binary data and references are left out when empty, numbers,
// booleans, enumerations and sets are always written. Events follow the
// properties, by the name of the method they were bound to. Nested components
// are those GetChildren() returns that the root owns.
#include "ClassRegistry.h"
#include "Component.h"
#include "Exceptions.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace classes {

/// A form description could not be read; Line() is the line it failed on
/// (1-based; 0 when no line applies). The message starts with "Line n: ".
class QVUTEIS_EXPORT EReadError : public EFilerError {
public:
    EReadError(int line, const QString &message);
    int Line() const { return m_line; }
    /// The message without the line prefix.
    const QString &Reason() const { return m_reason; }

private:
    int m_line;
    QString m_reason;
};

/// A named package resource does not exist.
class QVUTEIS_EXPORT EResNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// Reads a description into an existing root: the root's class must be the
/// class the description names or derive from it. The root's name becomes the
/// description's (made unique among the root owner's components, Name_1 ...).
/// On an error the components created by this read are freed and
/// EReadError is raised.
QVUTEIS_EXPORT void ReadComponent(TComponent *root, const QByteArray &text);
QVUTEIS_EXPORT void ReadComponent(TComponent *root, const QString &text);
/// Creates the root through the class registry, owned by `owner`, and reads the
/// description into it. On an error nothing is left behind.
QVUTEIS_EXPORT TComponent *CreateComponentFromText(const QByteArray &text, TComponent *owner = nullptr);
/// Checks the syntax only (no class is looked up, nothing is created).
QVUTEIS_EXPORT void CheckFormText(const QByteArray &text);

/// The description of `root` and the components it owns.
QVUTEIS_EXPORT QByteArray WriteComponent(const TComponent *root);

/// Reads the package's form description resource `name` (regardless of case)
/// into `root`; EResNotFound when there is none.
QVUTEIS_EXPORT void ReadComponentResource(TComponent *root, const QString &name);
/// Text of the package's form description resource, or an empty array.
QVUTEIS_EXPORT QByteArray FormResourceText(const QString &name);

/// Named values of an integer property type (a colour, a cursor ...): a
/// property declares which map it uses with Q_CLASSINFO("Idents.<prop>",
/// "<map>"). Names match regardless of case; the writer uses the first name
/// of a value.
QVUTEIS_EXPORT void RegisterIntegerIdents(const QString &map, const QList<QPair<QString, qint64>> &idents);

/// The component `name` that `root` owns, as a T (or `root` itself when it
/// has that name). Raises rtl::Exception when it is missing or of another class.
QVUTEIS_EXPORT TComponent *FindComponentOf(TComponent *root, const QString &name, const QMetaObject *metaObject);

template <class T> T *FindChild(TComponent *root, const QString &name)
{
    return static_cast<T *>(FindComponentOf(root, name, &T::staticMetaObject));
}

/// Binds a form's control field by name: `BindField(this, "sPrompt", sPrompt);`
template <class T> void BindField(TComponent *root, const char *name, T *&field)
{
    field = FindChild<T>(root, QString::fromLatin1(name));
}

} // namespace classes
