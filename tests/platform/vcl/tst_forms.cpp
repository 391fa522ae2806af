// Forms: modal loop, close actions, keys, focus, application and screen.
#include "Forms.h"
#include "StdCtrls.h"
#include "UITypes.h"
#include "VclTesting.h"

#include <QEnterEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTest>

using namespace vcl;

namespace {

/// A form with an edit and three buttons: OK (Default, 1), Sair (Cancel, 3)
/// and Sim (6).
struct SampleForm {
    TForm *form;
    TEdit *edit;
    TButton *ok;
    TButton *cancel;
    TButton *yes;

    SampleForm()
    {
        form = new TForm(Application());
        form->SetCaption(QStringLiteral("Amostra"));
        form->SetClientSize(300, 120);
        edit = new TEdit(form);
        edit->SetName(QStringLiteral("edt"));
        edit->SetParent(form);
        edit->SetBounds(8, 8, 121, 21);
        ok = makeButton(QStringLiteral("OK"), 8, mrOk);
        ok->SetDefault(true);
        cancel = makeButton(QStringLiteral("&Sair"), 90, 3);
        cancel->SetCancel(true);
        yes = makeButton(QStringLiteral("Si&m"), 172, mrYes);
    }
    ~SampleForm() { delete form; }

    TButton *makeButton(const QString &caption, int left, int result)
    {
        auto *b = new TButton(form);
        b->SetParent(form);
        b->SetCaption(caption);
        b->SetBounds(left, 80, 75, 25);
        b->SetModalResult(result);
        return b;
    }
};

/// A form class with slots for event binding.
class TBindForm : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBindForm(classes::TComponent *owner = nullptr) : TForm(owner) {}
    QStringList calls;

public Q_SLOTS:
    void BtnClick(classes::TComponent *sender) { calls << QStringLiteral("click:") + sender->Name(); }
    void FormKeyDown(classes::TComponent *, vcl::word &key, vcl::TShiftState shift)
    {
        calls << QStringLiteral("key:%1:%2").arg(key).arg(shift.toInt());
        key = 0;
    }
    void FormClose(classes::TComponent *, vcl::TCloseAction &action) { action = caNone; }
};

class TRefForm;
TRefForm *g_reference = nullptr;
const void *g_seenDuringConstruction = nullptr;

class TRefForm : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRefForm(classes::TComponent *owner = nullptr) : TForm(owner)
    {
        // What the caller's reference holds while the form is built.
        g_seenDuringConstruction = g_reference;
        OnCreate = [this](classes::TComponent *) { ++creates; };
    }
    int creates = 0;
};

} // namespace

class TstForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modalResults_data();
    void modalResults();
    void closeQueryAndCloseAction();
    void closeActionFreeReleasesAfterModal();
    void release();
    void showModalTwiceRaises();
    void keyPreview();
    void dialogKeysBeforeKeyDown();
    void keyPressChangesCharacter();
    void tabOrderAndEnterExit();
    void arrowsMoveBetweenButtons();
    void applicationOnMessage();
    void screenFormsAndActiveForm();
    void positionCentres();
    void frameMetrics_data();
    void frameMetrics();
    void borderStyleKeepsOuterSize();
    void createFormSetsReferenceFirst();
    void createFormByMetaObject();
    void scaleBy();
    void eventBinding();
    void eventBindingRejectsWrongSignature();
    void focusOfHiddenFormRaises();
    void showActivateAndWindowState();
    void applicationHooks();
    void exceptionInHandlerIsReported();
    void terminateEndsModalLoops();
};

void TstForms::modalResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("button with modal result") << "clickYes" << int(mrYes);
    QTest::newRow("close command gives 2") << "close" << int(mrCancel);
    QTest::newRow("Enter in edit presses default") << "enterInEdit" << int(mrOk);
    QTest::newRow("Enter presses focused button") << "enterOnYes" << int(mrYes);
    QTest::newRow("Esc presses cancel button") << "escape" << 3;
    QTest::newRow("ModalResult set in code") << "code" << 5;
    QTest::newRow("Alt+accelerator presses button") << "altS" << 3;
    QTest::newRow("plain letter on a focused button is an accelerator") << "letterM" << int(mrYes);
    QTest::newRow("button with ModalResult 0 does not close") << "clickZero" << -1;
    QTest::newRow("Ctrl+Enter does not press default") << "ctrlEnter" << -1;
}

void TstForms::modalResults()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    SampleForm s;
    int clicks = 0;
    s.yes->OnClick = [&](classes::TComponent *) { ++clicks; };
    s.form->SetActiveControl(s.edit);
    const int result = vcl::testing::runModal(s.form, [&](QWidget *w) {
        if (action == QLatin1String("clickYes")) {
            QTest::mouseClick(s.yes->Handle(), Qt::LeftButton);
        } else if (action == QLatin1String("close")) {
            w->close();
        } else if (action == QLatin1String("enterInEdit")) {
            QTest::keyClick(s.edit->Handle(), Qt::Key_Return);
        } else if (action == QLatin1String("enterOnYes")) {
            s.yes->SetFocus();
            QTest::keyClick(s.yes->Handle(), Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(s.edit->Handle(), Qt::Key_Escape);
        } else if (action == QLatin1String("code")) {
            s.form->SetModalResult(5);
        } else if (action == QLatin1String("altS")) {
            QTest::keyClick(s.edit->Handle(), Qt::Key_S, Qt::AltModifier);
        } else if (action == QLatin1String("letterM")) {
            s.ok->SetFocus();
            QTest::keyClick(s.ok->Handle(), Qt::Key_M);
        } else if (action == QLatin1String("clickZero")) {
            s.yes->SetModalResult(0);
            QTest::mouseClick(s.yes->Handle(), Qt::LeftButton);
        } else if (action == QLatin1String("ctrlEnter")) {
            QTest::keyClick(s.edit->Handle(), Qt::Key_Return, Qt::ControlModifier);
        }
    });
    QCOMPARE(result, expected);
    QCOMPARE(s.form->Visible(), false);
    if (action == QLatin1String("clickYes") || action == QLatin1String("enterOnYes"))
        QCOMPARE(clicks, 1);
}

void TstForms::closeQueryAndCloseAction()
{
    SampleForm s;
    int queries = 0;
    bool allow = false;
    bool stillOpen = false;
    s.form->OnCloseQuery = [&](classes::TComponent *, bool &canClose) {
        ++queries;
        canClose = allow;
    };
    // Refused by OnCloseQuery, then allowed.
    int result = vcl::testing::runModal(s.form, [&](QWidget *w) {
        w->close();
        QTimer::singleShot(0, w, [&, w] {
            stillOpen = s.form->Modal() && w->isVisible();
            allow = true;
            w->close();
        });
    });
    QVERIFY(stillOpen);
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(queries, 2);

    // caNone keeps the form open.
    int closes = 0;
    stillOpen = false;
    s.form->OnClose = [&](classes::TComponent *, TCloseAction &action) {
        ++closes;
        if (closes == 1)
            action = caNone;
    };
    result = vcl::testing::runModal(s.form, [&](QWidget *w) {
        w->close();
        QTimer::singleShot(0, w, [&, w] {
            stillOpen = s.form->Modal();
            w->close();
        });
    });
    QVERIFY(stillOpen);
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(closes, 2);
}

void TstForms::closeActionFreeReleasesAfterModal()
{
    auto *form = new TForm(Application());
    QPointer<TForm> guard(form);
    form->OnClose = [](classes::TComponent *, TCloseAction &action) { action = caFree; };
    const int result = vcl::testing::runModal(form, [](QWidget *w) { w->close(); });
    QCOMPARE(result, int(mrCancel));
    QVERIFY(guard); // still there when ShowModal returns
    QTRY_VERIFY(!guard);
}

void TstForms::release()
{
    auto *form = new TForm(Application());
    QPointer<TForm> guard(form);
    const int before = Screen()->FormCount();
    form->Release();
    QVERIFY(guard);
    QTRY_VERIFY(!guard);
    QCOMPARE(Screen()->FormCount(), before - 1);
}

void TstForms::showModalTwiceRaises()
{
    SampleForm s;
    bool raised = false;
    vcl::testing::runModal(s.form, [&](QWidget *) {
        try {
            s.form->ShowModal();
        } catch (const EInvalidOperation &) {
            raised = true;
        }
        s.form->SetModalResult(mrOk);
    });
    QVERIFY(raised);
    s.form->Show();
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, s.form->ShowModal());
    s.form->Hide();
}

void TstForms::keyPreview()
{
    SampleForm s;
    QStringList order;
    s.form->SetKeyPreview(true);
    s.form->OnKeyDown = [&](classes::TComponent *sender, word &key, TShiftState) {
        order << QStringLiteral("form:%1:%2").arg(sender->ClassName()).arg(key);
        if (key == VK_F3)
            key = 0;
    };
    s.edit->OnKeyDown = [&](classes::TComponent *, word &key, TShiftState shift) {
        order << QStringLiteral("edit:%1:%2").arg(key).arg(shift.toInt());
    };
    QVERIFY(vcl::testing::showActive(s.form));
    s.edit->SetFocus();
    QTRY_VERIFY(s.edit->Focused());
    QTest::keyClick(s.edit->Handle(), Qt::Key_F3);
    QTest::keyClick(s.edit->Handle(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(s.edit->Handle(), Qt::Key_4, Qt::KeypadModifier);
    // Shift is a key of its own (16) before the letter.
    QCOMPARE(order, QStringList({QStringLiteral("form:TForm:114"), QStringLiteral("form:TForm:16"),
                                 QStringLiteral("edit:16:1"), QStringLiteral("form:TForm:65"),
                                 QStringLiteral("edit:65:1"), QStringLiteral("form:TForm:100"),
                                 QStringLiteral("edit:100:0")}));
    QCOMPARE(s.edit->Text().toUpper(), QStringLiteral("A4")); // QTest leaves the letter's case alone
    s.form->SetKeyPreview(false);
    order.clear();
    QTest::keyClick(s.edit->Handle(), Qt::Key_F3);
    QCOMPARE(order, QStringList({QStringLiteral("edit:114:0")}));
    s.form->Hide();
}

void TstForms::dialogKeysBeforeKeyDown()
{
    SampleForm s;
    s.form->SetKeyPreview(true);
    QList<word> seen;
    s.form->OnKeyDown = [&](classes::TComponent *, word &key, TShiftState) { seen << key; };
    // Esc with a cancel button and Enter with a default button never reach OnKeyDown.
    int result = vcl::testing::runModal(s.form, [&](QWidget *) { QTest::keyClick(s.edit->Handle(), Qt::Key_Escape); });
    QCOMPARE(result, 3);
    result = vcl::testing::runModal(s.form, [&](QWidget *) { QTest::keyClick(s.edit->Handle(), Qt::Key_Return); });
    QCOMPARE(result, int(mrOk));
    QVERIFY(seen.isEmpty());
    // Without them, the form's key handler gets the keys.
    s.cancel->SetCancel(false);
    s.ok->SetDefault(false);
    result = vcl::testing::runModal(s.form, [&](QWidget *) {
        QTest::keyClick(s.edit->Handle(), Qt::Key_Escape);
        QTest::keyClick(s.edit->Handle(), Qt::Key_Return);
    });
    QCOMPARE(result, -1);
    QCOMPARE(seen, QList<word>({VK_ESCAPE, VK_RETURN}));
    // Tab never does.
    seen.clear();
    QVERIFY(vcl::testing::showActive(s.form));
    s.edit->SetFocus();
    QTRY_VERIFY(s.edit->Focused());
    QTest::keyClick(s.edit->Handle(), Qt::Key_Tab);
    QVERIFY(seen.isEmpty());
    s.form->Hide();
}

void TstForms::keyPressChangesCharacter()
{
    SampleForm s;
    s.edit->OnKeyPress = [](classes::TComponent *, QChar &key) {
        if (key == QLatin1Char('.'))
            key = QLatin1Char(',');
        else if (key == QLatin1Char('x'))
            key = QChar();
        else
            key = key.toUpper();
    };
    QVERIFY(vcl::testing::showActive(s.form));
    s.edit->SetFocus();
    QTest::keyClicks(s.edit->Handle(), QStringLiteral("ab.x1"));
    QCOMPARE(s.edit->Text(), QStringLiteral("AB,1"));
    s.form->Hide();
}

void TstForms::tabOrderAndEnterExit()
{
    TForm form(Application());
    QStringList log;
    QList<TEdit *> edits;
    for (int i = 0; i < 4; ++i) {
        auto *e = new TEdit(&form);
        e->SetName(QStringLiteral("e%1").arg(i));
        e->SetParent(&form);
        e->SetBounds(8, 8 + 30 * i, 100, 21);
        e->OnEnter = [&log, e](classes::TComponent *) { log << QStringLiteral("enter ") + e->Name(); };
        e->OnExit = [&log, e](classes::TComponent *) { log << QStringLiteral("exit ") + e->Name(); };
        edits << e;
    }
    // Tab order e2, e0, e3, e1; e3 is no tab stop.
    edits[2]->SetTabOrder(0);
    edits[1]->SetTabOrder(3);
    edits[3]->SetTabStop(false);
    QCOMPARE(edits[2]->TabOrder(), 0);
    QCOMPARE(edits[0]->TabOrder(), 1);
    QCOMPARE(edits[3]->TabOrder(), 2);
    QCOMPARE(edits[1]->TabOrder(), 3);
    QVERIFY(vcl::testing::showActive(&form));
    // The first control in Tab order has the focus when the form shows.
    QTRY_VERIFY(edits[2]->Focused());
    QCOMPARE(form.ActiveControl(), edits[2]);
    QTest::keyClick(edits[2]->Handle(), Qt::Key_Tab);
    QTRY_VERIFY(edits[0]->Focused());
    QTest::keyClick(edits[0]->Handle(), Qt::Key_Tab);
    QTRY_VERIFY(edits[1]->Focused());
    QTest::keyClick(edits[1]->Handle(), Qt::Key_Tab);
    QTRY_VERIFY(edits[2]->Focused()); // wraps around
    QTest::keyClick(edits[2]->Handle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(edits[1]->Focused());
    QCOMPARE(Screen()->ActiveControl(), edits[1]);
    QCOMPARE(log, QStringList({"enter e2", "exit e2", "enter e0", "exit e0", "enter e1", "exit e1", "enter e2",
                               "exit e2", "enter e1"}));
    form.Hide();
}

void TstForms::arrowsMoveBetweenButtons()
{
    SampleForm s;
    QVERIFY(vcl::testing::showActive(s.form));
    s.ok->SetFocus();
    QTRY_VERIFY(s.ok->Focused());
    QTest::keyClick(s.ok->Handle(), Qt::Key_Right);
    QTRY_VERIFY(s.cancel->Focused());
    QTest::keyClick(s.cancel->Handle(), Qt::Key_Left);
    QTRY_VERIFY(s.ok->Focused());
    // An edit keeps its arrows.
    s.edit->SetFocus();
    s.edit->SetText(QStringLiteral("abc"));
    QTest::keyClick(s.edit->Handle(), Qt::Key_Left);
    QVERIFY(s.edit->Focused());
    s.form->Hide();
}

void TstForms::applicationOnMessage()
{
    SampleForm s;
    auto *second = new TEdit(s.form);
    second->SetParent(s.form);
    second->SetBounds(8, 40, 121, 21);
    second->SetTabOrder(1);
    QList<unsigned> messages;
    Application()->OnMessage = [&](TMsg &msg, bool &handled) {
        if (msg.Message == WM_KEYDOWN || msg.Message == WM_KEYUP)
            messages << msg.Message;
        if (msg.Message == WM_KEYDOWN && msg.WParam == VK_RETURN && qobject_cast<TEdit *>(msg.Control))
            msg.WParam = VK_TAB;
        if (msg.Message == WM_KEYDOWN && msg.WParam == 'Q')
            handled = true;
    };
    QVERIFY(vcl::testing::showActive(s.form));
    s.edit->SetFocus();
    QTRY_VERIFY(s.edit->Focused());
    QTest::keyClick(s.edit->Handle(), Qt::Key_Q);
    QCOMPARE(s.edit->Text(), QString()); // swallowed
    QTest::keyClick(s.edit->Handle(), Qt::Key_W);
    QCOMPARE(s.edit->Text(), QStringLiteral("w"));
    // Enter became Tab: the focus moved instead of the default button firing.
    QTest::keyClick(s.edit->Handle(), Qt::Key_Return);
    QTRY_VERIFY(second->Focused());
    QVERIFY(messages.contains(WM_KEYDOWN));
    QVERIFY(messages.contains(WM_KEYUP));
    Application()->OnMessage = nullptr;
    s.form->Hide();
}

void TstForms::screenFormsAndActiveForm()
{
    const int before = Screen()->FormCount();
    auto *a = new TForm(Application());
    auto *b = new TForm(Application());
    QCOMPARE(Screen()->FormCount(), before + 2);
    QCOMPARE(Screen()->Forms(before), a);
    QCOMPARE(Screen()->Forms(before + 1), b);
    QVERIFY(vcl::testing::showActive(b));
    QCOMPARE(Screen()->ActiveForm(), b);
    QVERIFY(b->Active());
    delete b;
    QCOMPARE(Screen()->FormCount(), before + 1);
    delete a;
    QCOMPARE(Screen()->FormCount(), before);
    QVERIFY_THROWS_EXCEPTION(rtl::EListError, Screen()->Forms(before));
}

void TstForms::positionCentres()
{
    Screen()->SetSizeForTesting(1024, 768);
    TForm form(Application());
    form.SetBorderStyle(bsDialog);
    form.SetClientSize(294, 175); // outer 300 x 200
    QCOMPARE(form.Width(), 300);
    QCOMPARE(form.Height(), 200);
    form.SetPosition(poScreenCenter);
    QCOMPARE(form.Left(), 0); // applied when shown
    form.Show();
    QCOMPARE(form.Left(), 362);
    QCOMPARE(form.Top(), 284);
    form.Hide();
    form.SetPosition(poDesigned);
    form.SetBounds(10, 20, 300, 200);
    form.Show();
    QCOMPARE(form.Left(), 10);
    QCOMPARE(form.Top(), 20);
    // Setting a centring position on a visible form moves it at once.
    form.SetPosition(poDesktopCenter);
    QCOMPARE(form.Left(), 362);
    form.Hide();
    Screen()->SetSizeForTesting(0, 0);
}

void TstForms::frameMetrics_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frameHeight");
    QTest::newRow("none") << int(bsNone) << 0 << 0;
    QTest::newRow("single") << int(bsSingle) << 6 << 25;
    QTest::newRow("sizeable") << int(bsSizeable) << 8 << 27;
    QTest::newRow("dialog") << int(bsDialog) << 6 << 25;
    QTest::newRow("tool window") << int(bsToolWindow) << 6 << 22;
    QTest::newRow("sizeable tool window") << int(bsSizeToolWin) << 8 << 24;
}

void TstForms::frameMetrics()
{
    QFETCH(int, style);
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    TForm form(Application());
    form.SetBorderStyle(TFormBorderStyle(style));
    form.SetClientSize(400, 300);
    QCOMPARE(form.ClientWidth(), 400);
    QCOMPARE(form.Width(), 400 + frameWidth);
    QCOMPARE(form.Height(), 300 + frameHeight);
    QCOMPARE(form.Handle()->size(), QSize(400, 300));
    // A menu bar takes 20 pixels of the outer height; the client stays.
    TMainMenu menu(&form);
    auto *item = new TMenuItem(&form);
    item->SetCaption(QStringLiteral("&Arquivo"));
    menu.Items()->Add(item);
    form.SetMenu(&menu);
    QCOMPARE(form.ClientHeight(), 300);
    QCOMPARE(form.Height(), 300 + frameHeight + 20);
    QCOMPARE(form.ClientWidget()->geometry(), QRect(0, 20, 400, 300));
    const QImage picture = form.GrabWindow();
    QCOMPARE(picture.size(), QSize(form.Width(), form.Height()));
}

void TstForms::borderStyleKeepsOuterSize()
{
    TForm form(Application());
    form.SetBounds(0, 0, 448, 265); // sizeable: client 440 x 238
    QCOMPARE(form.ClientWidth(), 440);
    form.SetBorderStyle(bsDialog);
    QCOMPARE(form.Width(), 448);
    QCOMPARE(form.Height(), 265);
    QCOMPARE(form.ClientWidth(), 442);
    QCOMPARE(form.ClientHeight(), 240);
}

void TstForms::createFormSetsReferenceFirst()
{
    TForm *mainBefore = Application()->MainForm();
    Application()->SetMainForm(nullptr);
    g_reference = nullptr;
    g_seenDuringConstruction = nullptr;
    Application()->CreateForm(g_reference);
    QVERIFY(g_reference);
    QCOMPARE(g_seenDuringConstruction, static_cast<const void *>(g_reference));
    QCOMPARE(g_reference->Owner(), Application());
    QCOMPARE(g_reference->creates, 1); // OnCreate once, after construction
    g_reference->Show();
    g_reference->Hide();
    QCOMPARE(g_reference->creates, 1);
    QCOMPARE(Application()->MainForm(), g_reference);
    Application()->SetMainForm(mainBefore);
    delete g_reference;
    g_reference = nullptr;
}

void TstForms::createFormByMetaObject()
{
    TForm *form = Application()->CreateForm(TBindForm::staticMetaObject);
    QVERIFY(qobject_cast<TBindForm *>(form));
    QCOMPARE(form->Owner(), Application());
    delete form;
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, Application()->CreateForm(TEdit::staticMetaObject));
}

void TstForms::scaleBy()
{
    TForm form(Application());
    form.SetClientSize(300, 150);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetAutoSize(false);
    edit->SetBounds(30, 15, 120, 21);
    form.ScaleBy(4, 3);
    QCOMPARE(form.ClientWidth(), 400);
    QCOMPARE(form.ClientHeight(), 200);
    QCOMPARE(edit->Left(), 40);
    QCOMPARE(edit->Top(), 20);
    QCOMPARE(edit->Width(), 160);
    QCOMPARE(edit->Height(), 28);
    QCOMPARE(form.Font()->Size(), 11); // 8 * 4 / 3
    QCOMPARE(edit->Font()->Size(), 11);
}

void TstForms::eventBinding()
{
    TBindForm form(Application());
    auto *button = new TButton(&form);
    button->SetName(QStringLiteral("btnGo"));
    button->SetParent(&form);
    QVERIFY(button->BindEvent(QStringLiteral("OnClick"), &form, "BtnClick"));
    QCOMPARE(button->EventMethod(QStringLiteral("OnClick")), QByteArray("BtnClick"));
    button->Click();
    QVERIFY(form.BindEvent(QStringLiteral("OnKeyDown"), &form, "FormKeyDown"));
    word key = VK_F4;
    form.OnKeyDown(&form, key, ssShift);
    QCOMPARE(key, word(0)); // the handler's change reaches the caller
    QVERIFY(form.BindEvent(QStringLiteral("OnClose"), &form, "FormClose"));
    TCloseAction action = caHide;
    form.OnClose(&form, action);
    QCOMPARE(action, caNone);
    QCOMPARE(form.calls, QStringList({QStringLiteral("click:btnGo"), QStringLiteral("key:115:1")}));
    QVERIFY(!button->BindEvent(QStringLiteral("OnNoSuchEvent"), &form, "BtnClick"));
}

void TstForms::eventBindingRejectsWrongSignature()
{
    TBindForm form(Application());
    auto *button = new TButton(&form);
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, button->BindEvent(QStringLiteral("OnClick"), &form, "FormKeyDown"));
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, button->BindEvent(QStringLiteral("OnClick"), &form, "Missing"));
}

void TstForms::focusOfHiddenFormRaises()
{
    SampleForm s;
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, s.edit->SetFocus());
    s.edit->SetEnabled(false);
    s.form->Show();
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, s.edit->SetFocus());
    s.form->Hide();
}

void TstForms::showActivateAndWindowState()
{
    SampleForm s;
    QStringList log;
    s.form->OnCreate = [&](classes::TComponent *) { log << QStringLiteral("create"); };
    s.form->OnShow = [&](classes::TComponent *) { log << QStringLiteral("show"); };
    s.form->OnActivate = [&](classes::TComponent *) { log << QStringLiteral("activate"); };
    s.form->OnHide = [&](classes::TComponent *) { log << QStringLiteral("hide"); };
    QVERIFY(vcl::testing::showActive(s.form));
    QTRY_VERIFY(log.contains(QStringLiteral("activate")));
    s.form->SetWindowState(wsMinimized);
    QCOMPARE(s.form->WindowState(), wsMinimized);
    Application()->Restore();
    QCOMPARE(s.form->WindowState(), wsNormal);
    s.form->Hide();
    QCOMPARE(log.mid(0, 3), QStringList({"create", "show", "activate"}));
    QCOMPARE(log.last(), QStringLiteral("hide"));
}

void TstForms::applicationHooks()
{
    int idles = 0;
    Application()->OnIdle = [&](classes::TComponent *, bool &done) {
        ++idles;
        done = idles >= 3; // asks to be called again twice
    };
    // Idle means an event loop about to wait for input.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(idles >= 3);
    Application()->OnIdle = nullptr;

    SampleForm s;
    s.edit->SetHint(QStringLiteral("Nome|Nome completo do cliente"));
    s.form->SetShowHint(true);
    QCOMPARE(s.edit->Handle()->toolTip(), QStringLiteral("Nome"));
    int hints = 0;
    Application()->OnHint = [&](classes::TComponent *) { ++hints; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(s.edit->Handle(), &enter);
    QCOMPARE(Application()->Hint(), QStringLiteral("Nome completo do cliente"));
    QCOMPARE(hints, 1);
    Application()->OnHint = nullptr;
    s.form->SetShowHint(false);
    QCOMPARE(s.edit->Handle()->toolTip(), QString());

    QVERIFY(!Application()->HelpContext(10));
    Application()->OnHelp = [](word command, qintptr data, bool &callHelp) {
        callHelp = false;
        return command == 1 && data == 10;
    };
    QVERIFY(Application()->HelpContext(10));
    Application()->OnHelp = nullptr;
    QVERIFY(!Application()->ExeName().isEmpty());
    QCOMPARE(Application()->Title(), QGuiApplication::applicationDisplayName());
}

void TstForms::exceptionInHandlerIsReported()
{
    SampleForm s;
    QString reported;
    Application()->OnException = [&](classes::TComponent *, const std::exception *e) {
        reported = QString::fromUtf8(e->what());
    };
    s.yes->OnClick = [](classes::TComponent *) { throw rtl::EConvertError(QStringLiteral("'x' não é um número")); };
    const int result = vcl::testing::runModal(s.form, [&](QWidget *) { QTest::mouseClick(s.yes->Handle(), Qt::LeftButton); });
    // The button set the result before its handler failed; the loop went on.
    QCOMPARE(result, int(mrYes));
    QCOMPARE(reported, QStringLiteral("'x' não é um número"));
    Application()->OnException = nullptr;
}

void TstForms::terminateEndsModalLoops()
{
    // Last: the application stays terminated.
    SampleForm s;
    const int result = vcl::testing::runModal(s.form, [](QWidget *) { Application()->Terminate(); });
    QCOMPARE(result, int(mrCancel));
    QVERIFY(Application()->Terminated());
}

QTEST_MAIN(TstForms)
#include "tst_forms.moc"
