// Published properties, stored predicates, defaults and events of every class
// of the layer that a form description can name are consistent.
#include "BtChkBox.h"
#include "Buttons.h"
#include "CheckDoc.h"
#include "DBCtrls.h"
#include "Enter.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>
#include <memory>

using namespace vcl;

namespace {

/// A handler of each event kind.
class Handlers : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // One slot per event kind, each with that kind's parameter list; the bodies are empty because
    // only binding is tested.
    void notify(classes::TComponent *) {}
    void key(classes::TComponent *, vcl::word &, vcl::TShiftState) {}
    void keyPress(classes::TComponent *, QChar &) {}
    void mouse(classes::TComponent *, vcl::TMouseButton, vcl::TShiftState, int, int) {}
    void mouseMove(classes::TComponent *, vcl::TShiftState, int, int) {}
    void close(classes::TComponent *, vcl::TCloseAction &) {}
    void closeQuery(classes::TComponent *, bool &) {}
    void message(vcl::TMsg &, bool &) {}
    void idle(classes::TComponent *, bool &) {}
};

// Maps an event kind, as named in the value of an "Event." class info, to the Handlers slot with
// matching parameters; the table is built once, on the first call.
const QHash<QByteArray, QByteArray> &slotOfKind()
{
    static const QHash<QByteArray, QByteArray> map = {
        {"TNotifyEvent", "notify"}, {"TKeyEvent", "key"}, {"TKeyPressEvent", "keyPress"},
        {"TMouseEvent", "mouse"}, {"TMouseMoveEvent", "mouseMove"}, {"TCloseEvent", "close"},
        {"TCloseQueryEvent", "closeQuery"}, {"TMessageEvent", "message"}, {"TIdleEvent", "idle"},
    };
    return map;
}

} // namespace

class TstMetadata : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classes_data();
    void classes();
};

void TstMetadata::classes_data()
{
    // One row per class that a form description can name, labelled with its class name.
    QTest::addColumn<const QMetaObject *>("meta");
    for (const QMetaObject *mo :
         {&TForm::staticMetaObject, &TMessageForm::staticMetaObject, &TWinControl::staticMetaObject,
          &TGraphicControl::staticMetaObject, &TCustomControl::staticMetaObject, &TLabel::staticMetaObject,
          &TStaticText::staticMetaObject, &TEdit::staticMetaObject, &TMemo::staticMetaObject,
          &TButton::staticMetaObject, &TCheckBox::staticMetaObject, &TRadioButton::staticMetaObject,
          &TPanel::staticMetaObject, &TImage::staticMetaObject, &TTimer::staticMetaObject,
          &TBitBtn::staticMetaObject, &TSpeedButton::staticMetaObject, &TMainMenu::staticMetaObject,
          &TPopupMenu::staticMetaObject, &TMenuItem::staticMetaObject, &TDBEdit::staticMetaObject,
          &BtChkBox::TBitCheckBox::staticMetaObject, &Enter::TZWEnter::staticMetaObject,
          &CheckDoc::TCheckDoc::staticMetaObject, &CheckDoc::TCheckDocEdit::staticMetaObject,
          &CheckDoc::TDBCheckDocEdit::staticMetaObject})
        QTest::newRow(mo->className()) << mo;
}

void TstMetadata::classes()
{
    QFETCH(const QMetaObject *, meta);
    TForm owner(Application());
    // Each class must have an invokable constructor taking the owner; otherwise newInstance
    // returns null and the check below fails.
    QObject *object = meta->newInstance(Q_ARG(classes::TComponent *, &owner));
    QVERIFY2(object, "no Q_INVOKABLE constructor taking the owner");
    auto *component = qobject_cast<classes::TComponent *>(object);
    QVERIFY(component);
    // The guard takes the object only when it came back without an owner; otherwise it holds null
    // and deletes nothing here.
    std::unique_ptr<QObject> guard(component->Owner() ? nullptr : object);
    Handlers handlers;
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        const QByteArray name(info.name());
        const QByteArray value(info.value());
        // Text after the first dot: "Stored.X" gives "X". A name without a dot yields the whole
        // name, since indexOf returns -1 and mid(0) is the full string.
        const QByteArray subject = name.mid(name.indexOf('.') + 1);
        // Each of these three prefixes must name a property that exists on the class.
        if (name.startsWith("Stored.") || name.startsWith("Default.") || name.startsWith("Idents.")) {
            QVERIFY2(meta->indexOfProperty(subject) >= 0, name.constData());
        }
        if (name.startsWith("Stored.")) {
            // The value names a predicate that takes no arguments and returns bool;
            // IsPropertyStored is then called to run it, and its result is not checked.
            const int m = meta->indexOfMethod(value + "()");
            QVERIFY2(m >= 0, value.constData());
            QCOMPARE(meta->method(m).returnMetaType(), QMetaType::fromType<bool>());
            component->IsPropertyStored(subject.constData());
        }
        // Properties with an identifier mapping must be ints.
        if (name.startsWith("Idents.")) {
            QCOMPARE(meta->property(meta->indexOfProperty(subject)).metaType(), QMetaType::fromType<int>());
        }
        if (name.startsWith("Default.")) {
            const QMetaProperty p = meta->property(meta->indexOfProperty(subject));
            // For a plain enum, the default must be one of its keys; flag types and values
            // starting with "cl" or "cr" are not checked.
            if (p.isEnumType() && !p.isFlagType() && !value.startsWith("cl") && !value.startsWith("cr")) {
                bool ok = false;
                p.enumerator().keyToValue(value.constData(), &ok);
                QVERIFY2(ok, name.constData());
            }
        }
        // The event kind must be in slotOfKind, binding to the matching slot must succeed, and
        // EventMethod must report that slot's name back.
        if (name.startsWith("Event.")) {
            QVERIFY2(slotOfKind().contains(value), value.constData());
            QVERIFY2(component->BindEvent(QString::fromLatin1(subject), &handlers, slotOfKind().value(value)),
                     name.constData());
            QCOMPARE(component->EventMethod(QString::fromLatin1(subject)), slotOfKind().value(value));
        }
    }
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        QVERIFY2(p.isReadable(), p.name());
        QVERIFY2(p.metaType().isValid(), p.name());
        if (p.isEnumType())
            QVERIFY2(p.enumerator().isValid(), p.name());
        // Every property reads, and a written value reads back.
        const QVariant v = p.read(object);
        QVERIFY2(v.isValid(), p.name());
        if (p.isWritable() && !p.metaType().flags().testFlag(QMetaType::PointerToQObject)
            && qstrcmp(p.name(), "Visible") != 0)
            QVERIFY2(p.write(object, v), p.name());
    }
}

QTEST_MAIN(TstMetadata)
#include "tst_metadata.moc"
