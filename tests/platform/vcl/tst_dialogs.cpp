// The standard message dialog, MessageDlg, MessageBox and ShowMessage.
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "MessageBox.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QTest>
#include <algorithm>
#include <memory>

using namespace vcl;

Q_DECLARE_METATYPE(vcl::TMsgDlgButtons)

namespace {

QStringList componentNames(const TForm *form)
{
    QStringList names;
    for (int i = 0; i < form->ComponentCount(); ++i)
        names << form->Components(i)->Name();
    return names;
}

QList<TButton *> buttonsOf(const TForm *form)
{
    QList<TButton *> list;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *b = qobject_cast<TButton *>(form->Components(i)))
            list << b;
    return list;
}

TButton *button(const TForm *form, const char *name)
{
    return qobject_cast<TButton *>(form->FindComponent(QString::fromLatin1(name)));
}

} // namespace

class TstDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application()->SetTitle(QStringLiteral("Sistema de Teste")); }
    void layout_data();
    void layout();
    void typeIconAndCaption_data();
    void typeIconAndCaption();
    void metrics();
    void longMessageWraps();
    void keys_data();
    void keys();
    void helpDoesNotClose();
    void messageDlgPos();
    void messageBoxHook();
    void messageBoxDriven_data();
    void messageBoxDriven();
};

void TstDialogs::layout_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("cancelButton");
    QTest::newRow("OK") << TMsgDlgButtons(mbOK) << QStringList({"OK"}) << QStringList({"OK"}) << QList<int>({1})
                        << "OK" << "OK";
    QTest::newRow("Yes No") << mbYesNo << QStringList({"Yes", "No"}) << QStringList({"&Yes", "&No"})
                            << QList<int>({6, 7}) << "Yes" << "No";
    QTest::newRow("Yes No Cancel") << mbYesNoCancel << QStringList({"Yes", "No", "Cancel"})
                                   << QStringList({"&Yes", "&No", "Cancel"}) << QList<int>({6, 7, 2}) << "Yes"
                                   << "Cancel";
    QTest::newRow("OK Cancel") << mbOKCancel << QStringList({"OK", "Cancel"}) << QStringList({"OK", "Cancel"})
                               << QList<int>({1, 2}) << "OK" << "Cancel";
    QTest::newRow("Abort Retry Ignore") << mbAbortRetryIgnore << QStringList({"Abort", "Retry", "Ignore"})
                                        << QStringList({"&Abort", "&Retry", "&Ignore"}) << QList<int>({3, 4, 5})
                                        << "Retry" << "";
    QTest::newRow("Yes OK: OK is default") << TMsgDlgButtons(mbYes | mbOK) << QStringList({"Yes", "OK"})
                                           << QStringList({"&Yes", "OK"}) << QList<int>({6, 1}) << "OK" << "OK";
    QTest::newRow("Yes No Cancel Ignore") << TMsgDlgButtons(mbYes | mbNo | mbCancel | mbIgnore)
                                          << QStringList({"Yes", "No", "Cancel", "Ignore"})
                                          << QStringList({"&Yes", "&No", "Cancel", "&Ignore"})
                                          << QList<int>({6, 7, 2, 5}) << "Yes" << "Cancel";
    QTest::newRow("all of them") << TMsgDlgButtons(0xFFF)
                                 << QStringList({"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All",
                                                 "NoToAll", "YesToAll", "Help", "Close"})
                                 << QStringList({"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All",
                                                 "N&o to All", "Yes to &All", "&Help", "&Close"})
                                 << QList<int>({6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0, 11}) << "OK" << "Cancel";
    QTest::newRow("Help Close: no default") << TMsgDlgButtons(mbHelp | mbClose) << QStringList({"Help", "Close"})
                                            << QStringList({"&Help", "&Close"}) << QList<int>({0, 11}) << ""
                                            << "";
    QTest::newRow("empty set") << TMsgDlgButtons() << QStringList() << QStringList() << QList<int>() << "" << "";
}

void TstDialogs::layout()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, results);
    QFETCH(QString, defaultButton);
    QFETCH(QString, cancelButton);
    std::unique_ptr<TForm> form(CreateMessageDialog(QStringLiteral("Confirma?"), mtConfirmation, buttons));
    QCOMPARE(form->ClassName(), QStringLiteral("TMessageForm"));
    QCOMPARE(form->Owner(), Application());
    QCOMPARE(componentNames(form.get()), QStringList({"Image", "Message"}) + names);
    const QList<TButton *> list = buttonsOf(form.get());
    QStringList gotCaptions;
    QList<int> gotResults;
    QString gotDefault;
    QString gotCancel;
    for (TButton *b : list) {
        gotCaptions << b->Caption();
        gotResults << b->ModalResult();
        if (b->Default())
            gotDefault += b->Name();
        if (b->Cancel())
            gotCancel += b->Name();
        QCOMPARE(b->Parent(), form.get());
    }
    QCOMPARE(gotCaptions, captions);
    QCOMPARE(gotResults, results);
    QCOMPARE(gotDefault, defaultButton);
    QCOMPARE(gotCancel, cancelButton);
    // One width, one height, 8 apart, centred in the client area.
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list[i]->Width(), list[0]->Width());
        QCOMPARE(list[i]->Height(), 25);
        QCOMPARE(list[i]->Top(), list[0]->Top());
        QVERIFY(list[i]->Width() >= 75);
        if (i > 0)
            QCOMPARE(list[i]->Left(), list[i - 1]->Left() + list[i - 1]->Width() + 8);
    }
    if (!list.isEmpty()) {
        const int left = list.first()->Left();
        const int right = form->ClientWidth() - (list.last()->Left() + list.last()->Width());
        QVERIFY(qAbs(left - right) <= 1);
        QVERIFY(left >= 12);
        QCOMPARE(form->ClientHeight(), list.first()->Top() + 25 + 12);
        // The default button has the focus first, else the first button.
        TButton *first = defaultButton.isEmpty() ? list.first() : button(form.get(), defaultButton.toLatin1());
        QCOMPARE(form->ActiveControl(), first);
    }
    QCOMPARE(form->BorderStyle(), bsDialog);
    QCOMPARE(form->Position(), poScreenCenter);
}

void TstDialogs::typeIconAndCaption_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning") << int(mtWarning) << "Warning";
    QTest::newRow("error") << int(mtError) << "Error";
    QTest::newRow("information") << int(mtInformation) << "Information";
    QTest::newRow("confirmation") << int(mtConfirmation) << "Confirmation";
    QTest::newRow("custom") << int(mtCustom) << "Sistema de Teste";
}

void TstDialogs::typeIconAndCaption()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    std::unique_ptr<TForm> form(CreateMessageDialog(QStringLiteral("Texto"), TMsgDlgType(type), mbOK));
    QCOMPARE(form->Caption(), caption);
    auto *image = qobject_cast<TImage *>(form->FindComponent(QStringLiteral("Image")));
    auto *label = qobject_cast<TLabel *>(form->FindComponent(QStringLiteral("Message")));
    QVERIFY(label);
    QCOMPARE(label->Caption(), QStringLiteral("Texto"));
    QVERIFY(label->WordWrap());
    if (type == mtCustom) {
        QVERIFY(!image);
        QCOMPARE(form->Components(0), label);
        QCOMPARE(label->Left(), 12);
    } else {
        QVERIFY(image);
        QCOMPARE(image->BoundsRect(), Bounds(12, 12, 32, 32));
        QCOMPARE(image->Picture()->Width(), 32);
        // The icon has ink in it.
        const QImage picture = image->Picture()->Bitmap()->Image();
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY(opaque > 100);
        QCOMPARE(label->Left(), 56);
    }
}

void TstDialogs::metrics()
{
    std::unique_ptr<TForm> form(CreateMessageDialog(QStringLiteral("Gravar?"), mtConfirmation, mbYesNo));
    auto *label = qobject_cast<TLabel *>(form->FindComponent(QStringLiteral("Message")));
    QCOMPARE(label->Top(), 12 + (32 - 13) / 2);
    QCOMPARE(label->Height(), 13);
    TButton *yes = button(form.get(), "Yes");
    TButton *no = button(form.get(), "No");
    QCOMPARE(yes->Top(), 12 + 32 + 16);
    QCOMPARE(yes->Width(), 75);
    QCOMPARE(no->Left() - yes->Left(), 83);
    QCOMPARE(form->ClientHeight(), 60 + 25 + 12);
    // Two buttons of 75 and a gap of 8, with 12 on each side.
    QCOMPARE(form->ClientWidth(), 2 * 75 + 8 + 24);
    QCOMPARE(yes->Left(), 12);
    QCOMPARE(form->Width(), form->ClientWidth() + 6);
    QCOMPARE(form->Height(), form->ClientHeight() + 25);
}

void TstDialogs::longMessageWraps()
{
    const QString message = QStringLiteral(
        "Este registro está sendo alterado por um tempo maior que o recomendado, pois está bloqueando o registro "
        "para outros usuários na rede.\rPara evitar erros a alteração será cancelada.");
    std::unique_ptr<TForm> form(CreateMessageDialog(message, mtWarning, mbOK));
    auto *label = qobject_cast<TLabel *>(form->FindComponent(QStringLiteral("Message")));
    QVERIFY(label->Width() <= 360);
    QVERIFY(label->Width() > 300);
    // The first paragraph wraps; the second starts a line of its own.
    QVERIFY(label->Height() >= 3 * 13);
    QCOMPARE(label->Height() % 13, 0);
    QCOMPARE(label->Lines().size(), label->Height() / 13);
    QVERIFY(label->Lines().contains(QStringLiteral("Para evitar erros a alteração será cancelada.")));
    QCOMPARE(form->ClientWidth(), 56 + label->Width() + 12);
    TButton *ok = button(form.get(), "OK");
    QCOMPARE(ok->Top(), label->Top() + label->Height() + 16);
}

void TstDialogs::keys_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes No, Enter") << mbYesNo << "enter" << 6;
    QTest::newRow("Yes No, Esc") << mbYesNo << "escape" << 7;
    QTest::newRow("Yes No, close box") << mbYesNo << "close" << 2;
    QTest::newRow("OK, Esc") << TMsgDlgButtons(mbOK) << "escape" << 1;
    QTest::newRow("Yes OK, Enter") << TMsgDlgButtons(mbYes | mbOK) << "enter" << 1;
    QTest::newRow("Yes OK, Y") << TMsgDlgButtons(mbYes | mbOK) << "altY" << 6;
    QTest::newRow("Abort Retry Ignore, Enter") << mbAbortRetryIgnore << "enter" << 4;
    QTest::newRow("Abort Retry Ignore, Esc does nothing") << mbAbortRetryIgnore << "escape" << -1;
    QTest::newRow("Abort Retry Ignore, I") << mbAbortRetryIgnore << "letterI" << 5;
    QTest::newRow("Yes No Cancel, arrow then Enter") << mbYesNoCancel << "rightEnter" << 7;
    QTest::newRow("Close button") << TMsgDlgButtons(mbClose) << "clickClose" << 11;
    QTest::newRow("Yes to All") << TMsgDlgButtons(mbYesToAll | mbNoToAll) << "altA" << 10;
}

void TstDialogs::keys()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QString, action);
    QFETCH(int, expected);
    std::unique_ptr<TForm> form(CreateMessageDialog(QStringLiteral("Pergunta"), mtConfirmation, buttons));
    const int result = vcl::testing::runModal(form.get(), [&](QWidget *w) {
        if (action == QLatin1String("enter"))
            vcl::testing::key(w, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            vcl::testing::key(w, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            w->close();
        else if (action == QLatin1String("altY"))
            vcl::testing::key(w, Qt::Key_Y, Qt::AltModifier);
        else if (action == QLatin1String("altA"))
            vcl::testing::key(w, Qt::Key_A, Qt::AltModifier);
        else if (action == QLatin1String("letterI"))
            vcl::testing::key(w, Qt::Key_I);
        else if (action == QLatin1String("rightEnter")) {
            vcl::testing::key(w, Qt::Key_Right);
            vcl::testing::key(w, Qt::Key_Return);
        } else if (action == QLatin1String("clickClose"))
            QTest::mouseClick(button(form.get(), "Close")->Handle(), Qt::LeftButton);
    });
    QCOMPARE(result, expected);
}

void TstDialogs::helpDoesNotClose()
{
    std::unique_ptr<TForm> form(CreateMessageDialog(QStringLiteral("Ajuda?"), mtInformation, TMsgDlgButtons(mbOK | mbHelp)));
    bool openAfterHelp = false;
    const int result = vcl::testing::runModal(form.get(), [&](QWidget *w) {
        QTest::mouseClick(button(form.get(), "Help")->Handle(), Qt::LeftButton);
        QTimer::singleShot(0, w, [&] {
            openAfterHelp = form->Modal();
            QTest::mouseClick(button(form.get(), "OK")->Handle(), Qt::LeftButton);
        });
    });
    QVERIFY(openAfterHelp);
    QCOMPARE(result, 1);
}

void TstDialogs::messageDlgPos()
{
    QPoint where;
    QString caption;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        where = w->pos();
        caption = w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    const int result = MessageDlgPos(QStringLiteral("Aqui"), mtWarning, mbOKCancel, 0, 40, 50);
    QCOMPARE(result, 2);
    QCOMPARE(where, QPoint(40, 50));
    QCOMPARE(caption, QStringLiteral("Warning"));
}

void TstDialogs::messageBoxHook()
{
    QString seen;
    SetMessageBoxHook([&](const QString &text, const QString &caption, unsigned flags) {
        seen = text + QLatin1Char('|') + caption + QLatin1Char('|') + QString::number(flags);
        return IDNO;
    });
    QCOMPARE(MessageBox(QStringLiteral("Apagar?"), QStringLiteral("Atenção"), MB_YESNO | MB_ICONQUESTION), IDNO);
    QCOMPARE(seen, QStringLiteral("Apagar?|Atenção|36"));
    ShowMessage(QStringLiteral("Feito"));
    QCOMPARE(seen, QStringLiteral("Feito||0"));
    SetMessageBoxHook(nullptr);
}

void TstDialogs::messageBoxDriven_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("OK, Enter") << unsigned(MB_OK) << "enter" << int(IDOK) << QStringList({"OK"});
    QTest::newRow("OK, close box") << unsigned(MB_OK | MB_ICONINFORMATION) << "close" << int(IDOK) << QStringList({"OK"});
    QTest::newRow("Yes No, Enter") << unsigned(MB_YESNO | MB_ICONQUESTION) << "enter" << int(IDYES)
                                   << QStringList({"Sim", "Não"});
    QTest::newRow("Yes No, Esc") << unsigned(MB_YESNO) << "escape" << int(IDNO) << QStringList({"Sim", "Não"});
    QTest::newRow("Yes No, close box") << unsigned(MB_YESNO) << "close" << int(IDCANCEL) << QStringList({"Sim", "Não"});
    QTest::newRow("Yes No Cancel, Esc") << unsigned(MB_YESNOCANCEL | MB_ICONWARNING) << "escape" << int(IDCANCEL)
                                        << QStringList({"Sim", "Não", "Cancelar"});
    QTest::newRow("Abort Retry Ignore, Enter") << unsigned(MB_ABORTRETRYIGNORE | MB_ICONERROR) << "enter" << int(IDABORT)
                                               << QStringList({"Abortar", "Repetir", "Ignorar"});
    QTest::newRow("Retry Cancel") << unsigned(MB_RETRYCANCEL) << "escape" << int(IDCANCEL)
                                  << QStringList({"Repetir", "Cancelar"});
}

void TstDialogs::messageBoxDriven()
{
    QFETCH(unsigned, flags);
    QFETCH(QString, action);
    QFETCH(int, expected);
    QFETCH(QStringList, captions);
    QStringList seenCaptions;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        (void)QTest::qWaitForWindowActive(w, 2000);
        auto *form = qobject_cast<TForm *>(TControl::FromWidget(w));
        if (form) {
            QList<TButton *> list = buttonsOf(form);
            std::sort(list.begin(), list.end(), [](TButton *a, TButton *b) { return a->Left() < b->Left(); });
            for (TButton *b : list)
                seenCaptions << b->Caption();
        }
        title = w->windowTitle();
        if (action == QLatin1String("enter"))
            vcl::testing::key(w, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            vcl::testing::key(w, Qt::Key_Escape);
        else
            w->close();
    });
    const int result = MessageBox(QStringLiteral("Mensagem"), QString(), flags);
    QCOMPARE(result, expected);
    QCOMPARE(seenCaptions, captions);
    QCOMPARE(title, QStringLiteral("Sistema de Teste"));
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
