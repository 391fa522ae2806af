#include "FormDescription.h"
#include "FormParser_p.h"
#include "PropertyValues_p.h"

#include <QSet>

namespace classes {

using namespace detail;

namespace {

constexpr int MaxSubObjectDepth = 8;

class Writer {
public:
    explicit Writer(const TComponent *root)
        : m_root(root)
    {
    }

    QByteArray write()
    {
        writeObject(m_root, 0);
        return m_out;
    }

private:
    void indent(int n) { m_out += QByteArray(n, ' '); }

    void writeObject(const TComponent *c, int depth)
    {
        if (depth >= MaxDepth)
            throw EFilerError(QStringLiteral("Components nested too deeply under %1").arg(c->Name()));
        const int in = depth * 2;
        indent(in);
        m_out += "object ";
        if (!c->Name().isEmpty())
            m_out += c->Name().toLatin1() + ": ";
        m_out += c->ClassName().toLatin1() + '\n';
        writeProperties(c, QByteArray(), in + 2, true, 0);
        writeEvents(c, in + 2);
        for (const TComponent *child : c->GetChildren())
            if (child && child != m_root && child->Owner() == m_root)
                writeObject(child, depth + 1);
        indent(in);
        m_out += "end\n";
    }

    QByteArray referenceName(const TComponent *c) const
    {
        if (c == m_root || c->Owner() == m_root)
            return c->Name().toLatin1();
        if (c->Owner() && !c->Owner()->Name().isEmpty())
            return (c->Owner()->Name() + QLatin1Char('.') + c->Name()).toLatin1();
        throw EFilerError(QStringLiteral("Reference to %1 cannot be written: it belongs to no named component")
                              .arg(c->Name()));
    }

    void writeProperties(const QObject *obj, const QByteArray &prefix, int in, bool isComponent, int subDepth)
    {
        if (subDepth > MaxSubObjectDepth)
            throw EFilerError(QStringLiteral("Sub-objects nested too deeply at %1").arg(QString::fromLatin1(prefix)));
        const QMetaObject *mo = obj->metaObject();
        QSet<QByteArray> seen;
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QByteArray name = mo->property(i).name();
            // A property declared again by a subclass keeps the place of the
            // first declaration and takes the subclass's accessors.
            if (seen.contains(name))
                continue;
            seen.insert(name);
            if (name == "objectName" || (isComponent && name == "Name"))
                continue;
            const QMetaProperty p = mo->property(mo->indexOfProperty(name.constData()));
            if (!p.isReadable())
                continue;
            const PropKind kind = KindOf(p);
            if (kind != PropKind::SubObject && !p.isWritable())
                continue;
            if (!IsPropertyStored(obj, name.constData()))
                continue;
            const QVariant value = p.read(obj);
            if (kind == PropKind::SubObject) {
                if (const QObject *sub = value.value<QObject *>())
                    writeProperties(sub, prefix + name + '.', in, false, subDepth + 1);
                continue;
            }
            if (kind == PropKind::Unsupported)
                throw EFilerError(QStringLiteral("Property %1 of %2 has a type that form descriptions cannot hold (%3)")
                                      .arg(QString::fromLatin1(name), ShortClassName(mo),
                                           QString::fromLatin1(p.typeName())));
            if (IsDefault(obj, p, kind, value))
                continue;
            indent(in);
            m_out += prefix + name + " = ";
            if (kind == PropKind::Reference) {
                const auto *c = qobject_cast<const TComponent *>(value.value<QObject *>());
                m_out += c ? referenceName(c) : QByteArray("nil");
            } else {
                FormatValue(m_out, obj, p, kind, value, in);
            }
            m_out += '\n';
        }
    }

    void writeEvents(const TComponent *c, int in)
    {
        const auto &bound = c->EventMethods();
        if (bound.isEmpty())
            return;
        for (const QString &event : PublishedEvents(c->metaObject())) {
            QByteArray method = c->EventMethod(event);
            if (method.isEmpty()) {
                for (auto it = bound.cbegin(); it != bound.cend(); ++it)
                    if (it.key().compare(event, Qt::CaseInsensitive) == 0)
                        method = it.value();
            }
            if (method.isEmpty())
                continue;
            indent(in);
            m_out += event.toLatin1() + " = " + method + '\n';
        }
    }

    const TComponent *m_root;
    QByteArray m_out;
};

} // namespace

QByteArray WriteComponent(const TComponent *root)
{
    if (!root)
        throw EFilerError(QStringLiteral("No component to write"));
    return Writer(root).write();
}

} // namespace classes
