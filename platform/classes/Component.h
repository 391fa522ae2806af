#pragma once
// TComponent: named object with an owner that frees it, independent of any
// widget parent.
#include "qvglobal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "Events.h"

namespace classes {

enum TOperation { opInsert, opRemove };

class QVUTEIS_EXPORT TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    // Qt 6 takes no function in STORED: a property's stored predicate is named
    // by a class info "Stored.<property>" and is a Q_INVOKABLE bool method.
    Q_CLASSINFO("Stored.Tag", "IsTagStored")

public:
    /// Creates the component and inserts it in the owner's list (owner may be null).
    /// Every class that form descriptions create declares its own constructor
    /// the same way: `Q_INVOKABLE explicit TX(classes::TComponent *owner)`.
    Q_INVOKABLE explicit TComponent(classes::TComponent *owner = nullptr);
    /// Frees every owned component (last first), tells the components that
    /// asked for free notification, and leaves the owner's list.
    ~TComponent() override;

    TComponent *Owner() const { return m_owner; }
    int ComponentCount() const { return int(m_components.size()); }
    TComponent *Components(int index) const;
    int ComponentIndex() const;
    /// Owned component of that name (case-insensitive), or null.
    TComponent *FindComponent(const QString &name) const;

    QString Name() const { return m_name; }
    /// Raises rtl::Exception for an invalid identifier or a name already used
    /// by a sibling of the same owner.
    void SetName(const QString &name);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    Q_INVOKABLE bool IsTagStored() const { return m_tag != 0; }

    /// Whether a form description should hold the property: the predicate
    /// named by the class info "Stored.<name>" of the most derived class that
    /// declares one, else the property's own STORED flag.
    bool IsPropertyStored(const char *name) const;

    /// Class name without namespace, e.g. "TEdit".
    QString ClassName() const;
    /// True when this object's class or one of its bases has that name.
    bool InheritsFrom(const QString &className) const;

    void InsertComponent(TComponent *c);
    void RemoveComponent(TComponent *c);
    /// `other` will be told through Notification(this, opRemove) when this is freed.
    void FreeNotification(TComponent *other);
    void RemoveFreeNotification(TComponent *other);

    /// True while the destructor runs.
    bool Destroying() const { return m_destroying; }
    /// True while properties are read from a form description.
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    /// Called after a form description has been read into the component.
    virtual void Loaded();

    // --- Form descriptions -------------------------------------------------
    /// Parent in the control tree (a windowed control for controls); null by default.
    virtual TComponent *GetParentComponent() const { return nullptr; }
    /// Makes `parent` this component's parent in the control tree; no-op by default.
    virtual void SetParentComponent(TComponent *parent) {}
    /// Components written nested inside this one by the form writer, in
    /// creation order (for a form: what it owns whose parent is the form
    /// or has no parent; for a windowed control: its child controls).
    virtual QList<TComponent *> GetChildren() const;

    /// Events: a class publishes an event with Q_CLASSINFO("Event.<OnName>",
    /// "<kind>") and binds it here to the slot `method` of `target` (the root
    /// form). Returns false for an unknown event. The bound method name is
    /// remembered for the writer. The default binds the events registered
    /// with PublishEvent(); a method that does not exist or does not fit the
    /// event raises rtl::Exception. An empty method clears the handler.
    virtual bool BindEvent(const QString &event, QObject *target, const QByteArray &method);
    /// Name of the method an event is bound to (empty when none).
    QByteArray EventMethod(const QString &event) const { return m_eventMethods.value(event); }
    const QHash<QString, QByteArray> &EventMethods() const { return m_eventMethods; }

protected:
    /// Makes the event `name` (declared with Q_CLASSINFO("Event.<name>", kind))
    /// bindable by name: `handler` is the member that holds it. Call it in the
    /// constructor, e.g. `PublishEvent("OnClick", &FOnClick);`.
    template <class... Args>
    void PublishEvent(const char *name, std::function<void(Args...)> *handler)
    {
        m_eventBinders.insert(QByteArray(name), [handler](QObject *target, const QByteArray &method) {
            *handler = MakeEventHandler<Args...>(target, method);
        });
    }

    virtual void Notification(TComponent *component, TOperation operation);
    /// Records the binding for the writer; called by BindEvent overrides.
    void RememberEvent(const QString &event, const QByteArray &method);

private:
    TComponent *m_owner = nullptr;
    QList<TComponent *> m_components;
    QHash<QString, TComponent *> m_byName;  // owned components by name, ASCII lower case
    QList<TComponent *> m_freeNotifies;
    QString m_name;
    int m_tag = 0;
    bool m_destroying = false;
    bool m_loading = false;
    QHash<QString, QByteArray> m_eventMethods;
    QHash<QByteArray, std::function<void(QObject *, const QByteArray &)>> m_eventBinders;
};

/// Whether a form description should hold property `name` of any object
/// (components and their persistent sub-objects): the predicate named by the
/// class info "Stored.<name>" (a Q_INVOKABLE bool method) of the most derived
/// class that declares one, else the property's own STORED flag. False for an
/// unknown property.
QVUTEIS_EXPORT bool IsPropertyStored(const QObject *object, const char *name);

/// Events a class declares with Q_CLASSINFO("Event.<OnName>", "<kind>"), in
/// declaration order, base classes first, each name once.
QVUTEIS_EXPORT QStringList PublishedEvents(const QMetaObject *metaObject);
/// Kind of a published event (e.g. "TNotifyEvent"); empty when the class has
/// no such event. The name matches regardless of case.
QVUTEIS_EXPORT QString PublishedEventKind(const QMetaObject *metaObject, const QString &event);

/// qobject_cast for components, null-safe.
template <class T> T *As(TComponent *c) { return qobject_cast<T *>(c); }

} // namespace classes
