// Enter-key navigator: Enter, arrows and auto-skip in real windows, the class
// list, the focus colour, and the chaining of the application's handlers,
// given back in any order of destruction.
#include "Enter.h"
#include "FormDescription.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QtTest>
#include <memory>

using Enter::TZWEnter;
using vcl::word;

namespace {

/// Grid stand-ins: the navigator knows grids by class name.
class TStringGrid : public vcl::TCustomControl {
    Q_OBJECT
public:
    // Every key that reaches this control's OnKeyDown is appended to keys, so a test can check
    // which key arrived after the navigator had its turn, and in what order.
    Q_INVOKABLE explicit TStringGrid(classes::TComponent *owner = nullptr) : TCustomControl(owner)
    {
        OnKeyDown = [this](classes::TComponent *, word &key, vcl::TShiftState) { keys << key; };
    }
    QList<word> keys;

protected:
    // Claiming the four arrow keys lets Down and Up in the grids test reach OnKeyDown unchanged,
    // next to the Right that Enter is turned into.
    bool WantsKey(word key, vcl::TShiftState) const override
    {
        return key == vcl::VK_LEFT || key == vcl::VK_RIGHT || key == vcl::VK_UP || key == vcl::VK_DOWN;
    }
};
// Same key log and arrow handling as the string grid, with only the class name changed; the grids
// test expects Enter to act as Tab here, so nothing reaches keys.
class TDBGrid : public TStringGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDBGrid(classes::TComponent *owner = nullptr) : TStringGrid(owner) {}
};
/// An edit of a class derived from a listed one.
class TMyEdit : public vcl::TEdit {
    Q_OBJECT
public:
    // Derives from TEdit, yet in unlistedControls Enter leaves the focus on it, which shows the
    // class list is matched by exact name and not by inheritance.
    Q_INVOKABLE explicit TMyEdit(classes::TComponent *owner = nullptr) : TEdit(owner) {}
};

// Members are initialised in declaration order, so form and fields exist before the default
// initialisers of e1, e2 and e3 call add. The three edits are therefore the first three entries of
// fields, in that order.
struct Fixture {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(vcl::Application());
    QList<vcl::TWinControl *> fields;
    template <class T> T *add(const QString &name)
    {
        auto *c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        // Each new control goes 28 px below the previous one: the nth control (counting from zero)
        // gets y = 8 + 28 n. So e1 is at 8, e2 at 36, e3 at 64, and a fourth control added by a
        // test lands at 92.
        c->SetBounds(8, 8 + 28 * int(fields.size()), 150, 21);
        fields << c;
        return c;
    }
    vcl::TEdit *e1 = add<vcl::TEdit>("e1");
    vcl::TEdit *e2 = add<vcl::TEdit>("e2");
    vcl::TEdit *e3 = add<vcl::TEdit>("e3");
    Fixture() { form->SetClientSize(320, 260); }
    bool show() { return vcl::testing::showActive(form.get()); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The key goes to whatever widget has the focus now, so after the navigator moves the
        // focus, the next call types into the new field. Processing events afterwards lets the
        // focus change and colour updates finish before the test checks them.
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    }
    /// Each character goes to the widget that has the focus at that moment.
    static void type(const QString &text)
    {
        for (QChar c : text) {
            // Sending one character per call and re-reading the focus each time is what lets
            // auto-skip move the rest of the text into the next field.
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QCoreApplication::processEvents();
        }
    }
    // Reads the VCL's active control rather than Qt's focus widget, so the checks see focus the
    // way the navigator sets it.
    vcl::TWinControl *focused() const { return vcl::Screen()->ActiveControl(); }
};

// Records the application's handlers and the navigators' events as short strings, such as
// "app:65", "nav:9", "B idle" or "app help". Only WM_KEYDOWN messages are logged, so other traffic
// does not clutter the comparisons.
struct HandlerLog {
    QStringList calls;
    void install()
    {
        auto *app = vcl::Application();
        // Tests call install before creating any navigator, so each navigator finds these handlers
        // already in place and must call them first.
        app->OnMessage = [this](vcl::TMsg &msg, bool &) {
            if (msg.Message == vcl::WM_KEYDOWN)
                calls << QStringLiteral("app:%1").arg(msg.WParam);
        };
        app->OnIdle = [this](classes::TComponent *, bool &) { calls << QStringLiteral("app idle"); };
        app->OnHint = [this](classes::TComponent *) { calls << QStringLiteral("app hint"); };
        app->OnHelp = [this](word, qintptr, bool &) {
            calls << QStringLiteral("app help");
            return false;
        };
    }
    // No OnHelp is set on the navigator, so a help round logs only "app help" whatever navigators
    // exist.
    void watch(TZWEnter *n, const QString &tag)
    {
        n->OnMessage = [this, tag](vcl::TMsg &msg, bool &) {
            if (msg.Message == vcl::WM_KEYDOWN)
                calls << QStringLiteral("%1:%2").arg(tag).arg(msg.WParam);
        };
        n->OnIdle = [this, tag](classes::TComponent *, bool &) { calls << tag + QStringLiteral(" idle"); };
        n->OnHint = [this, tag](classes::TComponent *) { calls << tag + QStringLiteral(" hint"); };
    }
    /// Runs the four application handlers once, each through its real
    /// path: a key press of 'A' in a shown form, an idle moment of the event
    /// loop, the pointer entering a control with another hint, and the
    /// application's help command.
    void fire()
    {
        const qsizetype before = calls.size();
        // The window is built on the first round and kept for later rounds. The two edits get
        // different hints, so moving between them always changes the application hint. The pointer
        // starts at (300, 250), inside the 320×260 client area but away from the edits, which end
        // at x 158.
        if (!window) {
            window = std::make_unique<Fixture>();
            window->e1->SetHint(QStringLiteral("primeiro"));
            window->e2->SetHint(QStringLiteral("segundo"));
            QVERIFY(window->show());
            window->e1->SetFocus();
            QTest::mouseMove(window->form->Handle()->windowHandle(), QPoint(300, 250));
            QCoreApplication::processEvents();
            // What showing the window caused is not part of this round.
            while (calls.size() > before)
                calls.removeLast();
        }
        // The key press below only reaches the handlers if this form is the active window.
        QVERIFY(window->form->Handle()->isActiveWindow());
        const qsizetype start = calls.size();
        // The letter A arrives with WParam 65, which is the number the chaining and destruction
        // tests expect.
        Fixture::key(Qt::Key_A);
        QEventLoop loop;
        // A 20 ms local loop with nothing else to do lets the application go idle, which fires
        // OnIdle.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec(); // blocks: the application is idle
        // Onto the edit whose hint is not the current one.
        vcl::TEdit *over = vcl::Application()->Hint() == window->e1->Hint() ? window->e2 : window->e1;
        QWidget *w = over->Handle();
        QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), w->rect().center()));
        QCoreApplication::processEvents();
        vcl::Application()->HelpCommand(0, 0);
        // The loop may go idle more than once: one round of idle calls counts.
        QStringList seenIdle;
        // Only entries added in this round are scanned. The first occurrence of each idle string
        // is kept and later repeats are removed, so "app idle", "nav idle", "app idle" becomes
        // "app idle", "nav idle".
        for (qsizetype i = start; i < calls.size();) {
            if (calls[i].endsWith(QLatin1String(" idle")) && seenIdle.contains(calls[i])) {
                calls.removeAt(i);
                continue;
            }
            if (calls[i].endsWith(QLatin1String(" idle")))
                seenIdle << calls[i];
            ++i;
        }
    }
    std::unique_ptr<Fixture> window;
};

// The handlers' lambdas capture a HandlerLog's this. Clearing all four before and after each test
// keeps a later test from calling into a log that no longer exists, and gives each test a start
// with no previous handlers.
void clearApplicationHandlers()
{
    auto *app = vcl::Application();
    app->OnMessage = nullptr;
    app->OnIdle = nullptr;
    app->OnHint = nullptr;
    app->OnHelp = nullptr;
}

} // namespace

class TstEnter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearApplicationHandlers(); }
    void cleanup() { clearApplicationHandlers(); }
    void defaults();
    void classTest_data();
    void classTest();
    void keys_data();
    void keys();
    void upArrowStillReachesControl();
    void unlistedControls_data();
    void unlistedControls();
    void grids();
    void autoSkip_data();
    void autoSkip();
    void focusColour();
    void chaining();
    void destructionOrder_data();
    void destructionOrder();
    void help();
    void formDescription();
};

// The default class list has 55 entries, with TDBDateEdit and TDBCheckDocEdit each listed twice,
// so removeDuplicates removes 2. Index 38 is one of the duplicated names.
void TstEnter::defaults()
{
    TZWEnter n(nullptr);
    QVERIFY(n.AutoSkip());
    QVERIFY(n.Enabled());
    QVERIFY(n.KeyBoardArrows());
    QVERIFY(n.FocusEnabled());
    QCOMPARE(n.FocusColor(), vcl::TColor(65535));
    QCOMPARE(n.ClassList().size(), 55);
    QCOMPARE(n.ClassList().first(), QStringLiteral("TMaskEdit"));
    QCOMPARE(n.ClassList().at(38), QStringLiteral("TDBCheckDocEdit"));
    QCOMPARE(n.ClassList().last(), QStringLiteral("TDateEdit"));
    QCOMPARE(n.ClassList().count(QStringLiteral("TDBDateEdit")), 2);
    QCOMPARE(n.ClassList().count(QStringLiteral("TDBCheckDocEdit")), 2);
    QCOMPARE(n.ClassList().removeDuplicates(), 2);
}

// Names are matched case-insensitively but only as whole names: a prefix or an empty string is not
// listed.
void TstEnter::classTest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("exact") << "TEdit" << true;
    QTest::newRow("other case") << "tdbcheckdocedit" << true;
    QTest::newRow("last entry") << "TDateEdit" << true;
    QTest::newRow("memo") << "TMemo" << false;
    QTest::newRow("prefix only") << "TEd" << false;
    QTest::newRow("empty") << "" << false;
}

void TstEnter::classTest()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    TZWEnter n(nullptr);
    QCOMPARE(n.IsClassListed(name), listed);
}

// start and end are indexes into fields (e1, e2, e3). Enter on the last field wraps to the first.
// With arrows off, Up and Down leave the focus where it was, while Enter still moves on.
void TstEnter::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("arrows");
    QTest::addColumn<int>("end");
    QTest::newRow("Enter") << 0 << int(Qt::Key_Return) << true << 1;
    QTest::newRow("keypad Enter") << 1 << int(Qt::Key_Enter) << true << 2;
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << true << 1;
    QTest::newRow("Up") << 2 << int(Qt::Key_Up) << true << 1;
    QTest::newRow("Enter wraps") << 2 << int(Qt::Key_Return) << true << 0;
    QTest::newRow("Down, arrows off") << 0 << int(Qt::Key_Down) << false << 0;
    QTest::newRow("Up, arrows off") << 2 << int(Qt::Key_Up) << false << 2;
    QTest::newRow("Enter, arrows off") << 0 << int(Qt::Key_Return) << false << 1;
}

void TstEnter::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(bool, arrows);
    QFETCH(int, end);
    Fixture f;
    TZWEnter n(f.form.get());
    n.SetKeyBoardArrows(arrows);
    QVERIFY(f.show());
    f.fields[start]->SetFocus();
    // The start field gets an "x" first, so the loop below can show that the keys neither typed a
    // character nor cleared the field.
    f.type(QStringLiteral("x"));
    f.key(Qt::Key(key));
    QCOMPARE(f.focused(), f.fields[end]);
    // No character was typed anywhere.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.fields[i]->Text(), i == start ? QStringLiteral("x") : QString());
}

// The navigator moves the focus from e3 to e2 on Up, and the edit's own OnKeyDown still receives
// VK_UP exactly once.
void TstEnter::upArrowStillReachesControl()
{
    Fixture f;
    TZWEnter n(f.form.get());
    QList<word> seen;
    f.e3->OnKeyDown = [&](classes::TComponent *, word &k, vcl::TShiftState) { seen << k; };
    QVERIFY(f.show());
    f.e3->SetFocus();
    f.key(Qt::Key_Up);
    QCOMPARE(f.focused(), f.e2);
    QCOMPARE(seen, QList<word>{vcl::VK_UP});
}

void TstEnter::unlistedControls_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("memo") << "memo";
    QTest::newRow("derived class") << "derived";
    QTest::newRow("navigator disabled") << "disabled";
    QTest::newRow("list of one name") << "one name";
}

void TstEnter::unlistedControls()
{
    QFETCH(QString, scenario);
    Fixture f;
    // The memo is added fourth, at y 92, and TMyEdit fifth, so in fields the memo is followed by
    // mine.
    auto *memo = f.add<vcl::TMemo>("memo");
    memo->SetHeight(40);
    auto *mine = f.add<TMyEdit>("mine");
    TZWEnter n(f.form.get());
    QVERIFY(f.show());
    // A memo is not in the default list, so Enter breaks the line inside it instead of moving the
    // focus, giving the lines "a" and "b".
    if (scenario == QLatin1String("memo")) {
        memo->SetFocus();
        f.type(QStringLiteral("a"));
        f.key(Qt::Key_Return);
        f.type(QStringLiteral("b"));
        QCOMPARE(f.focused(), memo);
        QCOMPARE(memo->Lines(), QStringList({"a", "b"}));
    } else if (scenario == QLatin1String("derived")) {
        mine->SetFocus();
        f.key(Qt::Key_Return);
        QCOMPARE(f.focused(), mine);
    } else if (scenario == QLatin1String("disabled")) {
        // With the navigator disabled, neither Enter nor Down moves the focus, but focus colouring
        // does not depend on Enabled.
        n.SetEnabled(false);
        f.e1->SetFocus();
        f.key(Qt::Key_Return);
        f.key(Qt::Key_Down);
        QCOMPARE(f.focused(), f.e1);
        // Still coloured.
        QCOMPARE(f.e1->Color(), vcl::TColor(vcl::clYellow));
    } else {
        // Once the list holds only TMemo, Enter in an edit does nothing and Enter in the memo
        // moves to the next field, which is mine.
        n.SetClassList({QStringLiteral("TMemo")});
        f.e1->SetFocus();
        f.key(Qt::Key_Return);
        QCOMPARE(f.focused(), f.e1);
        memo->SetFocus();
        f.key(Qt::Key_Return);
        QCOMPARE(f.focused(), mine);
    }
}

void TstEnter::grids()
{
    Fixture f;
    auto *grid = f.add<TStringGrid>("grid");
    auto *dbGrid = f.add<TDBGrid>("dbGrid");
    TZWEnter n(f.form.get());
    // ClassList() << appends to the returned list, and that longer list is set back. TStringGrid
    // then appears twice, which must not change how the grid behaves.
    n.SetClassList(n.ClassList() << QStringLiteral("TStringGrid")); // listed already; a second time is harmless
    QVERIFY(f.show());
    // A string grid: Enter becomes the right arrow; Up and Down reach the grid as they are.
    grid->SetFocus();
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Up);
    QCOMPARE(grid->keys, QList<word>({vcl::VK_RIGHT, vcl::VK_DOWN, vcl::VK_UP}));
    // A data grid: Enter acts as Tab.
    dbGrid->SetFocus();
    // dbGrid is the last field added, so moving on from it wraps to e1.
    f.key(Qt::Key_Return);
    QVERIFY(dbGrid->keys.isEmpty());
    QCOMPARE(f.focused(), f.e1);
}

void TstEnter::autoSkip_data()
{
    QTest::addColumn<bool>("autoSkip");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // In the rows, the character that would fill the field's last free place is not inserted; it
    // triggers the jump instead. With MaxLength 3, "abc" leaves "ab" in e1 and nothing in e2, and
    // "abcd" sends "d" on to e2. MaxLength 0 means no limit and no skip.
    QTest::newRow("letter at the last free place") << true << 3 << "abc" << "ab" << "";
    QTest::newRow("typing goes on in the next field") << true << 3 << "abcd" << "ab" << "d";
    QTest::newRow("digit") << true << 2 << "12" << "1" << "";
    QTest::newRow("off") << false << 3 << "abc" << "abc" << "";
    QTest::newRow("no limit") << true << 0 << "abcdef" << "abcdef" << "";
}

void TstEnter::autoSkip()
{
    QFETCH(bool, autoSkip);
    QFETCH(int, maxLength);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Fixture f;
    TZWEnter n(f.form.get());
    n.SetAutoSkip(autoSkip);
    f.e1->SetMaxLength(maxLength);
    QVERIFY(f.show());
    f.e1->SetFocus();
    f.type(typed);
    QCOMPARE(f.e1->Text(), first);
    QCOMPARE(f.e2->Text(), second);
    // The focus is expected to stay on e1 only when all of the typed text landed in e1. In the
    // first row "ab" differs from "abc", so e2 is expected.
    QCOMPARE(f.focused(), first == typed ? f.e1 : f.e2);
}

void TstEnter::focusColour()
{
    Fixture f;
    // e1 starts red so the test can show that, on leaving, it gets clWhite and not its former
    // colour.
    f.e1->SetColor(vcl::clRed);
    TZWEnter n(f.form.get());
    QVERIFY(f.show());
    f.e1->SetFocus();
    // Waiting lets the focus-in event be handled before the colour is read.
    QTest::qWait(5);
    QCOMPARE(f.e1->Color(), vcl::TColor(vcl::clYellow)); // as soon as it has the focus
    f.type(QStringLiteral("a"));
    QCOMPARE(f.e1->Color(), vcl::TColor(vcl::clYellow));
    vcl::testing::screenshot(f.form->GrabWindow(), QStringLiteral("enter_focus_colour"));
    f.key(Qt::Key_Return); // the key-up of Enter is seen in the next field
    QCOMPARE(f.e1->Color(), vcl::TColor(vcl::clWhite));
    QCOMPARE(f.e2->Color(), vcl::TColor(vcl::clYellow));
    // Another colour, and colouring switched off.
    n.SetFocusColor(vcl::clAqua);
    f.type(QStringLiteral("b"));
    QCOMPARE(f.e2->Color(), vcl::TColor(vcl::clAqua));
    // With colouring off, e2 keeps the aqua it already had when left, and e3 keeps its untouched
    // clWindow.
    n.SetFocusEnabled(false);
    f.key(Qt::Key_Return);
    QCOMPARE(f.e2->Color(), vcl::TColor(vcl::clAqua));
    QCOMPARE(f.e3->Color(), vcl::TColor(vcl::clWindow));
    // A remembered edit that is freed is forgotten, never touched.
    n.SetFocusEnabled(true);
    f.type(QStringLiteral("c"));
    QCOMPARE(f.e3->Color(), vcl::TColor(vcl::clAqua));
    QCOMPARE(f.e2->Color(), vcl::TColor(vcl::clWhite));
    // e3 is still the coloured edit the navigator remembers when it is freed. fields is trimmed to
    // match, and the wait lets the deletion be handled before the focus moves back to e2.
    delete f.e3;
    f.fields.removeLast();
    QTest::qWait(5);
    f.e2->SetFocus();
    f.type(QStringLiteral("d"));
    QCOMPARE(f.e2->Color(), vcl::TColor(vcl::clAqua));
}

void TstEnter::chaining()
{
    HandlerLog log;
    log.install();
    Fixture f;
    // Created with new so it can be deleted partway through, to check that the application
    // handlers keep working after it is gone.
    auto *n = new TZWEnter(f.form.get());
    log.watch(n, QStringLiteral("nav"));
    QVERIFY(f.show());
    f.e1->SetFocus();
    log.calls.clear();
    f.key(Qt::Key_Return);
    // The previous handler first, then the navigator's own event, both with the translated key.
    QCOMPARE(log.calls, QStringList({"app:9", "nav:9"}));
    log.calls.clear();
    log.fire();
    // Each handler pair runs application first, then navigator. Help has only the application
    // entry because watch sets no OnHelp.
    QCOMPARE(log.calls, QStringList({"app:65", "nav:65", "app idle", "nav idle", "app hint", "nav hint", "app help"}));
    delete n;
    log.calls.clear();
    log.fire();
    QCOMPARE(log.calls, QStringList({"app:65", "app idle", "app hint", "app help"}));
}

void TstEnter::destructionOrder_data()
{
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("order");
    // Ten rows: five orders of freeing A, B and C, each with and without a previous application
    // handler.
    for (bool previous : {true, false})
        for (const char *order : {"ABC", "CBA", "BAC", "BCA", "ACB"})
            QTest::addRow("%s handler, freed %s", previous ? "with" : "no", order) << previous << QString::fromLatin1(order);
}

void TstEnter::destructionOrder()
{
    QFETCH(bool, previous);
    QFETCH(QString, order);
    HandlerLog log;
    if (previous)
        log.install();
    // take removes the pointer from the map and returns it, so the map and the set of live
    // navigators stay in step.
    QMap<QChar, TZWEnter *> navs;
    for (QChar c : QStringLiteral("ABC")) {
        navs[c] = new TZWEnter(nullptr);
        log.watch(navs[c], QString(c));
    }
    log.fire();
    const QStringList prefix = previous ? QStringList{"app:65"} : QStringList{};
    // Only the key entries are compared. Keys pass through the application handler and then A, B,
    // C in creation order, and the idle and hint entries follow them.
    QCOMPARE(log.calls.mid(0, prefix.size() + 3), prefix + QStringList({"A:65", "B:65", "C:65"}));
    QString alive = QStringLiteral("ABC");
    for (QChar c : order) {
        delete navs.take(c);
        alive.remove(c);
        log.calls.clear();
        log.fire();
        QStringList expected = prefix;
        for (QChar a : alive)
            expected << QStringLiteral("%1:65").arg(a);
        // The navigators that are left are still called in creation order, whichever one was
        // freed.
        QCOMPARE(log.calls.mid(0, expected.size()), expected);
        // Tags are upper case and the log's words ("app", "idle", "hint", "help") are lower case,
        // so a case-sensitive search for the freed letter finds only that navigator's entries.
        QVERIFY(!log.calls.join(' ').contains(c));
    }
    auto *app = vcl::Application();
    // After all three are freed, each application handler is set only if one existed before the
    // navigators were created.
    QCOMPARE(bool(app->OnMessage), previous);
    QCOMPARE(bool(app->OnIdle), previous);
    QCOMPARE(bool(app->OnHint), previous);
    QCOMPARE(bool(app->OnHelp), previous);
}

void TstEnter::help()
{
    auto *app = vcl::Application();
    {
        TZWEnter n(nullptr);
        // No handler before and no OnHelp: true.
        QVERIFY(app->HelpCommand(1, 0));
        n.OnHelp = [](word, qintptr, bool &) { return false; };
        QVERIFY(!app->HelpCommand(1, 0));
    }
    // Destroying the only navigator leaves the application with no OnHelp at all.
    QVERIFY(!app->OnHelp);
    app->OnHelp = [](word, qintptr, bool &ch) {
        ch = false;
        return false;
    };
    TZWEnter n(nullptr);
    // A navigator with no OnHelp passes on the previous handler's false.
    QVERIFY(!app->HelpCommand(1, 0)); // the previous handler's answer
    n.OnHelp = [](word, qintptr, bool &ch) { return !ch; };
    // The previous handler sets the flag to false, so the navigator's !ch gives true.
    QVERIFY(app->HelpCommand(1, 0)); // the event sees what the previous handler set, and decides
}

void TstEnter::formDescription()
{
    auto form = std::make_unique<vcl::TForm>(vcl::Application());
    form->SetName(QStringLiteral("Holder"));
    auto *n = new TZWEnter(form.get());
    n->SetName(QStringLiteral("ZWEnter1"));
    n->SetAbout(QStringLiteral("not stored"));
    n->SetAutoSkip(false);
    n->SetKeyBoardArrows(false);
    n->SetFocusColor(vcl::clAqua);
    n->SetClassList({QStringLiteral("TEdit"), QStringLiteral("TqDateEdit")});
    const QByteArray text = classes::WriteComponent(form.get());
    const QString written = QString::fromUtf8(text);
    // About is the one property never written. Properties left at their defaults, such as Enabled
    // and FocusEnabled, are still written.
    QVERIFY(!written.contains(QStringLiteral("About")));
    // Every other property is written, defaults included.
    for (const char *p : {"AutoSkip = False", "Enabled = True", "KeyBoardArrows = False", "FocusColor = clAqua",
                          "FocusEnabled = True", "'TqDateEdit'"})
        QVERIFY2(written.contains(QLatin1String(p)), p);
    // The first form is gone before reading, so the navigator found below can only have come from
    // the text.
    form.reset();
    auto read = std::make_unique<vcl::TForm>(vcl::Application());
    classes::ReadComponent(read.get(), text);
    auto *back = classes::FindChild<TZWEnter>(read.get(), QStringLiteral("ZWEnter1"));
    QVERIFY(back);
    QVERIFY(!back->AutoSkip());
    QVERIFY(!back->KeyBoardArrows());
    QCOMPARE(back->FocusColor(), vcl::TColor(vcl::clAqua));
    QCOMPARE(back->ClassList(), QStringList({"TEdit", "TqDateEdit"}));
    QVERIFY(back->About().isEmpty());
    // Writing the read form again gives the same bytes, so every property read back matches what
    // was written.
    QCOMPARE(classes::WriteComponent(read.get()), text);
}

QTEST_MAIN(TstEnter)
#include "tst_enter.moc"
