#include "FormDescription.h"
#include "FormParser_p.h"
#include "PropertyValues_p.h"

#include "Strings.h"

#include <QPointer>
#include <QSet>

namespace classes {

using namespace detail;

namespace {

QString classNameOf(const QObject *obj) { return ShortClassName(obj->metaObject()); }

class Reader {
public:
    explicit Reader(TComponent *root)
        : m_root(root)
    {
    }

    void read(const FormObject &tree)
    {
        if (!m_root->InheritsFrom(tree.className))
            throw EReadError(tree.line, QStringLiteral("A description of %1 cannot be read into a %2")
                                            .arg(tree.className, m_root->ClassName()));
        const QString oldName = m_root->Name();
        m_rootName = tree.name;
        try {
            m_root->SetLoading(true);
            m_loading << m_root;
            if (!tree.name.isEmpty())
                guard(tree.line, [&] { m_root->SetName(uniqueRootName(tree.name)); });
            applyProperties(m_root, tree);
            readChildren(m_root, tree);
            resolveReferences();
            bindEvents();
        } catch (...) {
            for (qsizetype i = m_created.size() - 1; i >= 0; --i)
                delete m_created[i].data();
            for (const QPointer<TComponent> &c : std::as_const(m_loading))
                if (c)
                    c->SetLoading(false);
            try {
                m_root->SetName(oldName);
            } catch (const rtl::Exception &) {
                // The old name was taken meanwhile; keep the new one.
            }
            throw;
        }
        // Every property and event is in place: let each component finish.
        std::exception_ptr failure;
        for (const QPointer<TComponent> &c : std::as_const(m_loading)) {
            if (!c)
                continue;
            try {
                c->Loaded();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            c->SetLoading(false);
        }
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    struct Reference {
        QPointer<QObject> object;
        QMetaProperty property;
        QString name;
        int line;
    };
    struct Event {
        QPointer<TComponent> component;
        QString event;
        QByteArray method;
        int line;
    };

    // Runs f, turning any failure into EReadError on `line`.
    template <class F> static void guard(int line, F &&f)
    {
        try {
            f();
        } catch (const EReadError &) {
            throw;
        } catch (const rtl::Exception &e) {
            throw EReadError(line, e.Message());
        } catch (const std::exception &e) {
            throw EReadError(line, QString::fromUtf8(e.what()));
        }
    }

    QString uniqueRootName(const QString &name) const
    {
        TComponent *owner = m_root->Owner();
        if (!owner)
            return name;
        QString candidate = name;
        for (int i = 1;; ++i) {
            TComponent *other = owner->FindComponent(candidate);
            if (!other || other == m_root)
                return candidate;
            candidate = name + QLatin1Char('_') + QString::number(i);
        }
    }

    void applyProperties(TComponent *c, const FormObject &node)
    {
        for (const FormProperty &p : node.properties)
            guard(p.line, [&] { setProperty(c, p); });
    }

    void setProperty(TComponent *c, const FormProperty &fp)
    {
        QObject *target = c;
        const QList<QByteArray> path = fp.name.split('.');
        for (qsizetype k = 0; k + 1 < path.size(); ++k) {
            const QMetaProperty p = FindProperty(target, path[k]);
            if (!p.isValid())
                throw rtl::Exception(QStringLiteral("%1 has no property %2")
                                         .arg(classNameOf(target), QString::fromLatin1(path[k])));
            if (KindOf(p) != PropKind::SubObject)
                throw rtl::Exception(QStringLiteral("Property %1 of %2 has no properties of its own")
                                         .arg(QString::fromLatin1(path[k]), classNameOf(target)));
            QObject *sub = p.read(target).value<QObject *>();
            if (!sub)
                throw rtl::Exception(QStringLiteral("Property %1 of %2 holds no object")
                                         .arg(QString::fromLatin1(path[k]), classNameOf(target)));
            target = sub;
        }
        const QByteArray &last = path.last();
        if (target == c) {
            const QString event = QString::fromLatin1(last);
            if (!PublishedEventKind(c->metaObject(), event).isEmpty()) {
                if (fp.value.kind != FormValue::Ident || fp.value.text.contains(QLatin1Char('.')))
                    throw rtl::Exception(QStringLiteral("Method name expected for event %1").arg(event));
                m_events.append({c, event, fp.value.text.toLatin1(), fp.line});
                return;
            }
        }
        const QMetaProperty p = FindProperty(target, last);
        if (!p.isValid())
            throw rtl::Exception(
                QStringLiteral("%1 has no property %2").arg(classNameOf(target), QString::fromLatin1(last)));
        const PropKind kind = KindOf(p);
        if (kind == PropKind::SubObject)
            throw rtl::Exception(QStringLiteral("Property %1 of %2 is an object: set its properties (%1.Name = ...)")
                                     .arg(QString::fromLatin1(p.name()), classNameOf(target)));
        if (!p.isWritable())
            throw rtl::Exception(QStringLiteral("Property %1 of %2 is read-only")
                                     .arg(QString::fromLatin1(p.name()), classNameOf(target)));
        if (kind == PropKind::Reference) {
            if (fp.value.kind != FormValue::Ident)
                throw rtl::Exception(QStringLiteral("Component name expected for property %1")
                                         .arg(QString::fromLatin1(p.name())));
            if (fp.value.text.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
                writeReference(target, p, nullptr);
            else
                m_references.append({target, p, fp.value.text, fp.line});
            return;
        }
        const QVariant v = ToVariant(target, p, kind, fp.value);
        if (!p.write(target, v))
            throw rtl::Exception(QStringLiteral("Could not set property %1 of %2 to %3")
                                     .arg(QString::fromLatin1(p.name()), classNameOf(target), fp.value.describe()));
    }

    static void writeReference(QObject *target, const QMetaProperty &p, TComponent *value)
    {
        const QMetaObject *wanted = p.metaType().metaObject();
        if (value && wanted && !value->metaObject()->inherits(wanted))
            throw rtl::Exception(QStringLiteral("%1 is a %2, property %3 takes a %4")
                                     .arg(value->Name(), value->ClassName(), QString::fromLatin1(p.name()),
                                          ShortClassName(wanted)));
        // Components derive from QObject alone, so the pointer is the same
        // whatever class in the chain the property names.
        QObject *o = value;
        if (!p.write(target, QVariant(p.metaType(), &o)))
            throw rtl::Exception(QStringLiteral("Could not set property %1").arg(QString::fromLatin1(p.name())));
    }

    void readChildren(TComponent *parent, const FormObject &node)
    {
        for (const FormObject &child : node.children) {
            TComponent *c = nullptr;
            guard(child.line, [&] { c = component(child); });
            c->SetLoading(true);
            m_loading << c;
            guard(child.line, [&] { c->SetParentComponent(parent); });
            applyProperties(c, child);
            readChildren(c, child);
        }
    }

    TComponent *component(const FormObject &node)
    {
        if (!node.name.isEmpty()) {
            const QString key = node.name.toLower();
            if (m_names.contains(key) || rtl::SameText(node.name, m_root->Name()) || rtl::SameText(node.name, m_rootName))
                throw rtl::Exception(QStringLiteral("A component named %1 already exists").arg(node.name));
            m_names.insert(key);
            if (TComponent *existing = m_root->FindComponent(node.name)) {
                if (!existing->InheritsFrom(node.className))
                    throw rtl::Exception(QStringLiteral("Component %1 is a %2, not a %3")
                                             .arg(node.name, existing->ClassName(), node.className));
                return existing;
            }
        }
        if (node.inherited)
            throw rtl::Exception(QStringLiteral("Inherited component %1 does not exist").arg(node.name));
        const QMetaObject *mo = FindClass(node.className);
        TComponent *c = CreateComponent(mo, m_root);
        m_created << c;
        if (!node.name.isEmpty())
            c->SetName(node.name);
        return c;
    }

    TComponent *lookup(const QString &name) const
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return rtl::SameText(name, m_root->Name()) ? m_root : m_root->FindComponent(name);
        const QString first = name.left(dot);
        const QString rest = name.mid(dot + 1);
        if (rest.contains(QLatin1Char('.')))
            return nullptr;
        TComponent *base = nullptr;
        if (rtl::SameText(first, m_root->Name()))
            base = m_root;
        else if (m_root->Owner())
            base = m_root->Owner()->FindComponent(first);
        return base ? base->FindComponent(rest) : nullptr;
    }

    void resolveReferences()
    {
        for (const Reference &r : std::as_const(m_references)) {
            guard(r.line, [&] {
                if (!r.object)
                    return;
                TComponent *c = lookup(r.name);
                if (!c)
                    throw rtl::Exception(QStringLiteral("Component %1 not found").arg(r.name));
                writeReference(r.object, r.property, c);
            });
        }
    }

    void bindEvents()
    {
        for (const Event &e : std::as_const(m_events)) {
            guard(e.line, [&] {
                if (!e.component)
                    return;
                if (!HasEventMethod(m_root, e.method))
                    throw rtl::Exception(QStringLiteral("Method %1 for event %2 of %3 not found in %4")
                                             .arg(QString::fromLatin1(e.method), e.event,
                                                  e.component->Name().isEmpty() ? e.component->ClassName()
                                                                                : e.component->Name(),
                                                  m_root->ClassName()));
                if (!e.component->BindEvent(e.event, m_root, e.method))
                    throw rtl::Exception(QStringLiteral("Event %1 of %2 cannot be bound")
                                             .arg(e.event, e.component->ClassName()));
            });
        }
    }

    TComponent *m_root;
    QList<QPointer<TComponent>> m_created;
    QList<QPointer<TComponent>> m_loading;
    QList<Reference> m_references;
    QList<Event> m_events;
    QSet<QString> m_names;
    QString m_rootName;
};

} // namespace

void ReadComponent(TComponent *root, const QByteArray &text)
{
    if (!root)
        throw EReadError(0, QStringLiteral("No component to read into"));
    const FormObject tree = ParseForm(text);
    Reader(root).read(tree);
}

void ReadComponent(TComponent *root, const QString &text) { ReadComponent(root, text.toUtf8()); }

TComponent *CreateComponentFromText(const QByteArray &text, TComponent *owner)
{
    const FormObject tree = ParseForm(text);
    const QMetaObject *mo = GetClass(tree.className);
    if (!mo)
        throw EReadError(tree.line, QStringLiteral("Class %1 not found").arg(tree.className));
    TComponent *root = nullptr;
    try {
        root = CreateComponent(mo, owner);
    } catch (const rtl::Exception &e) {
        throw EReadError(tree.line, e.Message());
    }
    try {
        Reader(root).read(tree);
    } catch (...) {
        delete root;
        throw;
    }
    return root;
}

void CheckFormText(const QByteArray &text) { ParseForm(text); }

TComponent *FindComponentOf(TComponent *root, const QString &name, const QMetaObject *mo)
{
    if (!root)
        throw rtl::Exception(QStringLiteral("No component to search for %1").arg(name));
    TComponent *c = rtl::SameText(root->Name(), name) ? root : root->FindComponent(name);
    if (!c)
        throw rtl::Exception(QStringLiteral("%1 has no component named %2").arg(root->ClassName(), name));
    if (mo && !c->metaObject()->inherits(mo))
        throw rtl::Exception(QStringLiteral("Component %1 is a %2, not a %3").arg(name, c->ClassName(), ShortClassName(mo)));
    return c;
}

} // namespace classes
