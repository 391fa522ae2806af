#include "PropertyValues_p.h"

#include "Component.h"
#include "FormDescription.h"

#include <QHash>
#include <QLocale>
#include <QMetaClassInfo>
#include <QMetaEnum>
#include <QMutex>
#include <cmath>
#include <limits>
#include <optional>

namespace classes {

namespace {

struct IdentMap {
    QList<QPair<QString, qint64>> list;
    QHash<QString, qint64> byName;   // lower case
    QHash<qint64, QString> byValue;  // first name of each value
};

struct Tables {
    QMutex lock;
    QHash<QString, IdentMap> idents;  // lower-case map name
    // Default of (class, property): nullopt when the class declares none.
    QHash<QPair<const QMetaObject *, QByteArray>, std::optional<QVariant>> defaults;
};

Tables &tables()
{
    static Tables t;
    return t;
}

} // namespace

void RegisterIntegerIdents(const QString &map, const QList<QPair<QString, qint64>> &idents)
{
    Tables &t = tables();
    QMutexLocker locker(&t.lock);
    IdentMap &m = t.idents[map.toLower()];
    for (const auto &pair : idents) {
        m.list << pair;
        m.byName.insert(pair.first.toLower(), pair.second);
        if (!m.byValue.contains(pair.second))
            m.byValue.insert(pair.second, pair.first);
    }
}

namespace detail {

namespace {

QString className(const QObject *obj) { return ShortClassName(obj->metaObject()); }

// Class info `prefix + name` of obj's class, most derived first.
QByteArray classInfo(const QMetaObject *mo, const char *prefix, const char *name)
{
    const QByteArray key = QByteArray(prefix) + name;
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QMetaClassInfo info = mo->classInfo(i);
        if (key == info.name())
            return QByteArray(info.value());
    }
    return {};
}

std::optional<qint64> identValue(const QObject *obj, const QMetaProperty &p, const QString &ident)
{
    const QByteArray map = classInfo(obj->metaObject(), "Idents.", p.name());
    if (map.isEmpty())
        return std::nullopt;
    Tables &t = tables();
    QMutexLocker locker(&t.lock);
    const auto it = t.idents.constFind(QString::fromLatin1(map).toLower());
    if (it == t.idents.constEnd())
        return std::nullopt;
    const auto v = it->byName.constFind(ident.toLower());
    if (v == it->byName.constEnd())
        return std::nullopt;
    return *v;
}

QString identName(const QObject *obj, const QMetaProperty &p, qint64 value)
{
    const QByteArray map = classInfo(obj->metaObject(), "Idents.", p.name());
    if (map.isEmpty())
        return {};
    Tables &t = tables();
    QMutexLocker locker(&t.lock);
    const auto it = t.idents.constFind(QString::fromLatin1(map).toLower());
    return it == t.idents.constEnd() ? QString() : it->byValue.value(value);
}

[[noreturn]] void badValue(const QObject *obj, const QMetaProperty &p, const FormValue &v)
{
    throw rtl::Exception(QStringLiteral("Invalid value %1 for property %2 of %3")
                             .arg(v.describe(), QString::fromLatin1(p.name()), className(obj)));
}

int enumKey(const QMetaEnum &e, const QString &name)
{
    const QByteArray key = name.toLatin1();
    bool ok = false;
    const int v = e.keyToValue(key.constData(), &ok);
    if (ok)
        return v;
    for (int i = 0; i < e.keyCount(); ++i)
        if (qstricmp(e.key(i), key.constData()) == 0)
            return e.value(i);
    throw rtl::Exception(QStringLiteral("%1 is not a value of %2").arg(name, QString::fromLatin1(e.name())));
}

QVariant convertTo(QVariant v, const QMetaType &type)
{
    if (v.metaType() != type && !v.convert(type))
        return {};
    return v;
}

} // namespace

PropKind KindOf(const QMetaProperty &p)
{
    if (p.isEnumType())
        return p.enumerator().isFlag() ? PropKind::Flags : PropKind::Enum;
    const QMetaType t = p.metaType();
    switch (t.id()) {
    case QMetaType::Bool:
        return PropKind::Bool;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return PropKind::Signed;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return PropKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return PropKind::Float;
    case QMetaType::QString:
        return PropKind::String;
    case QMetaType::QChar:
        return PropKind::Char;
    case QMetaType::QStringList:
        return PropKind::StringList;
    case QMetaType::QByteArray:
        return PropKind::Bytes;
    default:
        break;
    }
    if (t.flags() & QMetaType::PointerToQObject) {
        const QMetaObject *mo = t.metaObject();
        if (mo && mo->inherits(&TComponent::staticMetaObject))
            return PropKind::Reference;
        return PropKind::SubObject;
    }
    if (t.isValid() && QMetaType::canConvert(t, QMetaType::fromType<QString>())
        && QMetaType::canConvert(QMetaType::fromType<QString>(), t))
        return PropKind::Converted;
    return PropKind::Unsupported;
}

QMetaProperty FindProperty(const QObject *obj, const QByteArray &name)
{
    const QMetaObject *mo = obj->metaObject();
    const int i = mo->indexOfProperty(name.constData());
    if (i >= 0)
        return mo->property(i);
    for (int k = mo->propertyCount() - 1; k >= 0; --k)
        if (qstricmp(mo->property(k).name(), name.constData()) == 0)
            return mo->property(k);
    return {};
}

QVariant ToVariant(const QObject *obj, const QMetaProperty &p, PropKind kind, const FormValue &v)
{
    const QMetaType type = p.metaType();
    switch (kind) {
    case PropKind::Bool:
        if (v.kind == FormValue::Ident) {
            if (v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
        }
        badValue(obj, p, v);
    case PropKind::Signed:
    case PropKind::Unsigned: {
        qint64 n;
        if (v.kind == FormValue::Integer) {
            n = v.integer;
        } else if (v.kind == FormValue::Ident) {
            const auto named = identValue(obj, p, v.text);
            if (!named)
                badValue(obj, p, v);
            n = *named;
        } else {
            badValue(obj, p, v);
        }
        const int bits = type.sizeOf() * 8;
        bool fits;
        if (kind == PropKind::Signed) {
            fits = bits >= 64 || (n >= -(qint64(1) << (bits - 1)) && n < (qint64(1) << (bits - 1)));
        } else if (bits >= 64) {
            fits = true;  // the bit pattern of a 64-bit unsigned value
        } else {
            fits = n >= 0 && n < (qint64(1) << bits);
        }
        if (!fits)
            throw rtl::Exception(QStringLiteral("Value %1 out of range for property %2 of %3")
                                     .arg(n)
                                     .arg(QString::fromLatin1(p.name()), className(obj)));
        QVariant r = kind == PropKind::Signed ? QVariant(n) : QVariant(quint64(n));
        return convertTo(r, type);
    }
    case PropKind::Float:
        if (v.kind == FormValue::Float)
            return convertTo(QVariant(v.number), type);
        if (v.kind == FormValue::Integer)
            return convertTo(QVariant(double(v.integer)), type);
        badValue(obj, p, v);
    case PropKind::String:
        if (v.kind == FormValue::String)
            return v.text;
        badValue(obj, p, v);
    case PropKind::Char:
        if (v.kind == FormValue::String && v.text.size() == 1)
            return QVariant::fromValue(v.text.at(0));
        badValue(obj, p, v);
    case PropKind::StringList:
        if (v.kind == FormValue::List)
            return v.items;
        badValue(obj, p, v);
    case PropKind::Bytes:
        if (v.kind == FormValue::Binary)
            return v.bytes;
        badValue(obj, p, v);
    case PropKind::Enum:
        if (v.kind == FormValue::Ident)
            return enumKey(p.enumerator(), v.text);
        // By number only a value the enumeration declares: anything else
        // would not be a value of the C++ type.
        if (v.kind == FormValue::Integer && v.integer >= std::numeric_limits<int>::min()
            && v.integer <= std::numeric_limits<int>::max() && p.enumerator().valueToKey(int(v.integer)))
            return int(v.integer);
        badValue(obj, p, v);
    case PropKind::Flags: {
        if (v.kind == FormValue::Integer && v.integer >= std::numeric_limits<int>::min()
            && v.integer <= std::numeric_limits<unsigned>::max())
            return int(v.integer);
        if (v.kind != FormValue::Set)
            badValue(obj, p, v);
        int bits = 0;
        for (const QString &name : v.items)
            bits |= enumKey(p.enumerator(), name);
        return bits;
    }
    case PropKind::Converted:
        if (v.kind == FormValue::String) {
            QVariant r = convertTo(QVariant(v.text), type);
            if (r.isValid())
                return r;
        }
        badValue(obj, p, v);
    case PropKind::SubObject:
        throw rtl::Exception(QStringLiteral("Property %1 of %2 is an object: set its properties (%1.Name = ...)")
                                 .arg(QString::fromLatin1(p.name()), className(obj)));
    case PropKind::Reference:
    case PropKind::Unsupported:
        break;
    }
    throw rtl::Exception(QStringLiteral("Property %1 of %2 has a type that form descriptions cannot hold (%3)")
                             .arg(QString::fromLatin1(p.name()), className(obj), QString::fromLatin1(p.typeName())));
}

// Comparable form of a value: enumerations and sets as integers.
static QVariant canonical(PropKind kind, const QVariant &v)
{
    if (kind == PropKind::Enum || kind == PropKind::Flags)
        return QVariant(v.toLongLong());
    return v;
}

bool IsDefault(const QObject *obj, const QMetaProperty &p, PropKind kind, const QVariant &value)
{
    const QMetaObject *mo = obj->metaObject();
    const auto key = qMakePair(mo, QByteArray(p.name()));
    std::optional<QVariant> def;
    bool known = false;
    {
        Tables &t = tables();
        QMutexLocker locker(&t.lock);
        const auto it = t.defaults.constFind(key);
        if (it != t.defaults.constEnd()) {
            def = *it;
            known = true;
        }
    }
    if (!known) {
        const QByteArray text = classInfo(mo, "Default.", p.name());
        if (!text.isEmpty()) {
            try {
                def = canonical(kind, ToVariant(obj, p, kind, ParseValue(text)));
            } catch (const rtl::Exception &e) {
                throw EFilerError(QStringLiteral("Default of %1.%2 (%3): %4")
                                      .arg(className(obj), QString::fromLatin1(p.name()),
                                           QString::fromUtf8(text), e.Message()));
            }
        }
        Tables &t = tables();
        QMutexLocker locker(&t.lock);
        t.defaults.insert(key, def);
    }
    if (def)
        return canonical(kind, value) == *def;
    switch (kind) {
    case PropKind::String:
        return value.toString().isEmpty();
    case PropKind::StringList:
        return value.toStringList().isEmpty();
    case PropKind::Bytes:
        return value.toByteArray().isEmpty();
    case PropKind::Reference:
        return value.value<QObject *>() == nullptr;
    case PropKind::Converted:
        return value.toString().isEmpty();
    default:
        return false;
    }
}

void AppendQuoted(QByteArray &out, const QString &s, int indent, bool split)
{
    if (s.isEmpty()) {
        out += "''";
        return;
    }
    constexpr int chunk = 64;
    bool quoted = false;
    int column = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (split && column >= chunk) {
            if (quoted)
                out += '\'';
            quoted = false;
            out += " +\n";
            out += QByteArray(indent, ' ');
            column = 0;
        }
        const char16_t u = s.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode());
        if (u < 32 || u == 127 || (QChar::isSurrogate(u) && !pair)) {
            if (quoted)
                out += '\'';
            quoted = false;
            out += '#';
            out += QByteArray::number(int(u));
        } else {
            if (!quoted)
                out += '\'';
            quoted = true;
            if (u == '\'') {
                out += "''";
            } else if (u < 0x80) {
                out += char(u);
            } else {
                out += QStringView(s).mid(i, pair ? 2 : 1).toUtf8();
                if (pair)
                    ++i;
            }
        }
        ++column;
    }
    if (quoted)
        out += '\'';
}

static void appendFloat(QByteArray &out, double d)
{
    if (std::isnan(d)) {
        out += "NAN";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-INF" : "INF";
        return;
    }
    QByteArray t = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    if (!t.contains('.') && !t.contains('e'))
        t += ".0";
    out += t;
}

static void appendSet(QByteArray &out, const QMetaEnum &e, qint64 value)
{
    quint64 bits = quint64(value) & 0xFFFFFFFFu;
    QByteArrayList names;
    for (int i = 0; i < e.keyCount() && bits; ++i) {
        const quint64 k = quint64(unsigned(e.value(i)));
        if (k && (k & (k - 1)) == 0 && (bits & k)) {  // one element per bit
            names << e.key(i);
            bits &= ~k;
        }
    }
    if (bits) {  // bits that no element names: keep the number
        out += QByteArray::number(value & 0xFFFFFFFF);
        return;
    }
    out += '[' + names.join(", ") + ']';
}

void FormatValue(QByteArray &out, const QObject *obj, const QMetaProperty &p, PropKind kind, const QVariant &value,
                 int indent)
{
    switch (kind) {
    case PropKind::Bool:
        out += value.toBool() ? "True" : "False";
        return;
    case PropKind::Signed: {
        const qint64 n = value.toLongLong();
        const QString name = identName(obj, p, n);
        out += name.isEmpty() ? QByteArray::number(n) : name.toLatin1();
        return;
    }
    case PropKind::Unsigned: {
        const quint64 n = value.toULongLong();
        if (n > quint64(std::numeric_limits<qint64>::max()))
            out += '$' + QByteArray::number(n, 16).toUpper();
        else
            out += QByteArray::number(n);
        return;
    }
    case PropKind::Float:
        appendFloat(out, value.toDouble());
        return;
    case PropKind::String:
    case PropKind::Converted:
        AppendQuoted(out, value.toString(), indent + 2, true);
        return;
    case PropKind::Char:
        AppendQuoted(out, QString(value.value<QChar>()), indent + 2, false);
        return;
    case PropKind::StringList: {
        const QStringList items = value.toStringList();
        out += '(';
        for (const QString &s : items) {
            out += '\n';
            out += QByteArray(indent + 2, ' ');
            AppendQuoted(out, s, indent + 4, true);
        }
        out += ')';
        return;
    }
    case PropKind::Bytes: {
        const QByteArray bytes = value.toByteArray();
        out += '{';
        constexpr int perLine = 32;
        for (qsizetype i = 0; i < bytes.size(); i += perLine) {
            out += '\n';
            out += QByteArray(indent + 2, ' ');
            out += bytes.mid(i, perLine).toHex().toUpper();
        }
        out += '}';
        return;
    }
    case PropKind::Enum: {
        const qint64 n = value.toLongLong();
        const char *key = p.enumerator().valueToKey(int(n));
        out += key ? QByteArray(key) : QByteArray::number(n);
        return;
    }
    case PropKind::Flags:
        appendSet(out, p.enumerator(), value.toLongLong());
        return;
    case PropKind::SubObject:
    case PropKind::Reference:
    case PropKind::Unsupported:
        break;
    }
    throw EFilerError(QStringLiteral("Property %1 of %2 has a type that form descriptions cannot hold (%3)")
                          .arg(QString::fromLatin1(p.name()), className(obj), QString::fromLatin1(p.typeName())));
}

} // namespace detail
} // namespace classes
