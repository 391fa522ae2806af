// qFuncoes dialogs: MessageDlgBr and its relabelling, the picture overload
// and its modes, Confirma, Confirma1, Mensagem, and the three forms behind
// qShowMessage, qImputBox and MessageTime, driven by keys and clicks.
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormDescription.h"
#include "Forms.h"
#include "MessageBox.h"
#include "PackageResources.h"
#include "StdCtrls.h"
#include "VclTesting.h"
#include "qFrmImputBox.h"
#include "qFuncoesDialogs.h"
#include "qMessageTime.h"
#include "qfrmShowMessage.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace vcl;
using qFuncoes::MessageDlgBr;

Q_DECLARE_METATYPE(vcl::TMsgDlgButtons)

namespace {

/// Acts on the next modal form once it is active. `act` records and acts
/// only; a form still open 300 ms later is closed with -1 so that no test
/// can hang.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(TForm *form, QWidget *window)>;
    explicit ModalDriver(Action act) : m_act(std::move(act))
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &ModalDriver::poll);
        m_poll.start();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        auto *form = w ? qobject_cast<TForm *>(TControl::FromWidget(w)) : nullptr;
        if (!form || !form->Modal()) {
            if (++m_attempts > 500) {
                m_poll.stop();
                deleteLater();
            }
            return;
        }
        m_poll.stop();
        QPointer<TForm> guard(form);
        (void)QTest::qWaitForWindowActive(w, 2000);
        if (guard)
            m_act(form, w);
        QTimer::singleShot(300, [guard] {
            if (guard && guard->Modal())
                guard->SetModalResult(-1);
        });
        deleteLater();
    }

    Action m_act;
    QTimer m_poll;
    int m_attempts = 0;
};

void onNextModal(ModalDriver::Action act) { new ModalDriver(std::move(act)); }

/// Push buttons of a dialog in creation order.
QList<TButton *> buttonsOf(const TForm *form)
{
    QList<TButton *> list;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *b = qobject_cast<TButton *>(form->Components(i)))
            list << b;
    return list;
}

TButton *buttonCaptioned(const TForm *form, const QString &caption)
{
    for (TButton *b : buttonsOf(form))
        if (b->Caption() == caption)
            return b;
    return nullptr;
}

TImage *imageOf(const TForm *form)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *image = qobject_cast<TImage *>(form->Components(i)))
            return image;
    return nullptr;
}

/// What a test saw of a dialog while it was open.
struct Seen {
    bool shown = false;
    QString title;
    QStringList captions;
    QList<int> lefts;
    QList<int> widths;
    int width = 0;
    bool hasImage = false;
    TFormStyle style = fsNormal;
    bool appMinimized = false;
    QString defaultButton;
    QString cancelButton;
    QImage picture;
};

void record(Seen &seen, TForm *form)
{
    seen.shown = true;
    seen.title = form->Caption();
    seen.width = form->Width();
    seen.style = form->FormStyle();
    seen.appMinimized = Application()->Minimized();
    for (TButton *b : buttonsOf(form)) {
        seen.captions << b->Caption();
        seen.lefts << b->Left();
        seen.widths << b->Width();
        if (b->Default())
            seen.defaultButton = b->Caption();
        if (b->Cancel())
            seen.cancelButton = b->Caption();
    }
    TImage *image = imageOf(form);
    seen.hasImage = image != nullptr;
    if (image)
        seen.picture = image->Picture()->Bitmap()->Image();
}

/// Performs `action` on an open dialog: "enter", "escape", "close" (the
/// window's close command) or "click:<caption>".
void perform(TForm *form, QWidget *w, const QString &action)
{
    if (action == QLatin1String("enter"))
        testing::key(w, Qt::Key_Return);
    else if (action == QLatin1String("escape"))
        testing::key(w, Qt::Key_Escape);
    else if (action == QLatin1String("close"))
        w->close();
    else if (action.startsWith(QLatin1String("click:"))) {
        if (TButton *b = buttonCaptioned(form, action.mid(6)))
            QTest::mouseClick(b->Handle(), Qt::LeftButton);
    }
}

QImage argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

const TMsgDlgButtons AllButtons(0xFFF);

} // namespace

class TstFuncoesDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void titlesByType_data();
    void titlesByType();
    void relabelling_data();
    void relabelling();
    void helpClosesNothing();
    void widening_data();
    void widening();
    void pictureOverload_data();
    void pictureOverload();
    void pictureLoading_data();
    void pictureLoading();
    void pictureNotAPicture();
    void restoreAndStayOnTop();
    void confirma_data();
    void confirma();
    void confirma1_data();
    void confirma1();
    void mensagem();
    void showMessageForm();
    void showMessage_data();
    void showMessage();
    void imputBoxForm();
    void imputBox_data();
    void imputBox();
    void messageTimeForm();
    void messageTimeCount_data();
    void messageTimeCount();
    void messageTimeButtons_data();
    void messageTimeButtons();
    void messageTimeRealTimer();
    void screenshots();

private:
    std::unique_ptr<TForm> m_main;
};

void TstFuncoesDialogs::initTestCase()
{
    Application()->SetTitle(QStringLiteral("Sistema Comercial"));
    // A main form, as the applications have one.
    m_main = std::make_unique<TForm>(Application());
    m_main->SetCaption(QStringLiteral("Sistema Comercial"));
    Application()->SetMainForm(m_main.get());
    QVERIFY(testing::showActive(m_main.get()));
}

void TstFuncoesDialogs::cleanup()
{
    // Released forms go once the pending events are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (Application()->Minimized())
        Application()->Restore();
}

// --- MessageDlgBr -----------------------------------------------------------

void TstFuncoesDialogs::titlesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("icon");
    QTest::newRow("warning") << 0 << "Atenção" << true;
    QTest::newRow("error") << 1 << "Erro" << true;
    QTest::newRow("information") << 2 << "Informação" << true;
    QTest::newRow("confirmation") << 3 << "Confirmação" << true;
    QTest::newRow("custom") << 4 << "Personalisada" << false;
    QTest::newRow("beyond the types") << 7 << "" << true;
}

void TstFuncoesDialogs::titlesByType()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(bool, icon);
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, QStringLiteral("enter"));
    });
    const uint16_t result = MessageDlgBr(QStringLiteral("Registro gravado."), TMsgDlgType(type), mbOK, 1234);
    QVERIFY(seen.shown);
    QCOMPARE(result, uint16_t(mrOk));
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.hasImage, icon);
    QCOMPARE(seen.captions, QStringList({"&Ok"}));
    QCOMPARE(seen.style, fsStayOnTop);
}

void TstFuncoesDialogs::relabelling_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    const QStringList yesNo = {"&Sim", "&Não"};
    QTest::newRow("empty set: Ok, Enter") << TMsgDlgButtons() << QStringList({"&Ok"}) << "enter" << 1;
    QTest::newRow("empty set: Esc") << TMsgDlgButtons() << QStringList({"&Ok"}) << "escape" << 1;
    QTest::newRow("yes no: Enter") << mbYesNo << yesNo << "enter" << 6;
    QTest::newRow("yes no: Esc") << mbYesNo << yesNo << "escape" << 7;
    QTest::newRow("yes no: close box") << mbYesNo << yesNo << "close" << 2;
    QTest::newRow("yes no: click Não") << mbYesNo << yesNo << "click:&Não" << 7;
    QTest::newRow("ok cancel: Esc") << mbOKCancel << QStringList({"&Ok", "&Cancelar"}) << "escape" << 2;
    QTest::newRow("yes no cancel ignore: four buttons")
        << TMsgDlgButtons(mbYes | mbNo | mbCancel | mbIgnore) << QStringList({"&Sim", "&Não", "&Cancelar", "&Ignorar"})
        << "click:&Ignorar" << 5;
    QTest::newRow("yes no cancel abort: four buttons")
        << TMsgDlgButtons(mbYes | mbNo | mbCancel | mbAbort) << QStringList({"&Sim", "&Não", "&Cancelar", "&Abortar"})
        << "click:&Abortar" << 3;
    QTest::newRow("abort retry ignore: Enter presses Repetir")
        << mbAbortRetryIgnore << QStringList({"&Abortar", "&Repetir", "&Ignorar"}) << "enter" << 4;
    QTest::newRow("all: Todos") << AllButtons
                                << QStringList({"&Sim", "&Não", "&Ok", "&Cancelar", "&Abortar", "&Repetir", "&Ignorar",
                                                "&Todos", "Não para todos", "Sim para todos", "Nenhum",
                                                MsgDlgButtonCaption(mbClose)})
                                << "click:&Todos" << 8;
    QTest::newRow("no to all") << TMsgDlgButtons(mbNoToAll) << QStringList({"Não para todos"})
                               << "click:Não para todos" << 9;
    QTest::newRow("yes to all") << TMsgDlgButtons(mbYes | mbYesToAll) << QStringList({"&Sim", "Sim para todos"})
                                << "click:Sim para todos" << 10;
    QTest::newRow("close keeps the platform's caption")
        << TMsgDlgButtons(mbClose) << QStringList({MsgDlgButtonCaption(mbClose)})
        << "click:" + MsgDlgButtonCaption(mbClose) << 11;
}

void TstFuncoesDialogs::relabelling()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, action);
    QFETCH(int, result);
    for (int overload = 0; overload < 2; ++overload) {
        Seen seen;
        onNextModal([&](TForm *form, QWidget *w) {
            record(seen, form);
            perform(form, w, action);
        });
        const uint16_t got = overload == 0
            ? MessageDlgBr(QStringLiteral("Escolha uma opção."), mtConfirmation, buttons, 0)
            : MessageDlgBr(QStringLiteral("Título próprio"), QStringLiteral("Escolha uma opção."), mtWarning, buttons);
        QVERIFY(seen.shown);
        QCOMPARE(seen.captions, captions);
        QCOMPARE(seen.title, overload == 0 ? QStringLiteral("Confirmação") : QStringLiteral("Título próprio"));
        QCOMPARE(int(got), result);
    }
}

void TstFuncoesDialogs::helpClosesNothing()
{
    bool openAfterHelp = false;
    QStringList captions;
    onNextModal([&](TForm *form, QWidget *w) {
        for (TButton *b : buttonsOf(form))
            captions << b->Caption();
        QTest::mouseClick(buttonCaptioned(form, QStringLiteral("Nenhum"))->Handle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        openAfterHelp = form->Modal() && form->ModalResult() == mrNone;
        perform(form, w, QStringLiteral("click:&Ok"));
    });
    const uint16_t got = MessageDlgBr(QStringLiteral("Ajuda"), QStringLiteral("Precisa de ajuda?"), mtInformation,
                                      TMsgDlgButtons(mbOK | mbHelp));
    QCOMPARE(captions, QStringList({"&Ok", "Nenhum"}));
    QVERIFY(openAfterHelp);
    QCOMPARE(got, uint16_t(1));
}

void TstFuncoesDialogs::widening_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<int>("wide");
    QTest::newRow("no to all") << TMsgDlgButtons(mbYes | mbNo | mbNoToAll) << 1;
    QTest::newRow("yes to all") << TMsgDlgButtons(mbYes | mbNo | mbYesToAll) << 1;
    QTest::newRow("both") << TMsgDlgButtons(mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll) << 2;
    QTest::newRow("both first") << TMsgDlgButtons(mbNoToAll | mbYesToAll) << 2;
    QTest::newRow("two buttons after a wide one") << TMsgDlgButtons(mbYesToAll | mbHelp | mbClose) << 1;
    QTest::newRow("every button") << AllButtons << 2;
    QTest::newRow("none") << mbYesNoCancel << 0;
}

void TstFuncoesDialogs::widening()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(int, wide);
    const QString message = QStringLiteral("Substituir o arquivo existente?");
    // The platform's dialog as built, before any relabelling.
    std::unique_ptr<TForm> plain(CreateMessageDialog(message, mtConfirmation, buttons));
    const QList<TButton *> plainButtons = buttonsOf(plain.get());
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, QStringLiteral("escape"));
    });
    MessageDlgBr(QStringLiteral("Arquivo"), message, mtConfirmation, buttons);
    QVERIFY(seen.shown);
    QCOMPARE(seen.width, plain->Width() + 37 * wide);
    QCOMPARE(seen.captions.size(), plainButtons.size());
    int shift = 0;
    for (int i = 0; i < plainButtons.size(); ++i) {
        const bool isWide = seen.captions[i] == QStringLiteral("Não para todos")
            || seen.captions[i] == QLatin1String("Sim para todos");
        QCOMPARE(seen.widths[i], isWide ? 100 : plainButtons[i]->Width());
        // Each wide button moves every button right of it by 37 pixels.
        QCOMPARE(seen.lefts[i], plainButtons[i]->Left() + shift);
        if (isWide)
            shift += 37;
        if (i > 0)
            QVERIFY2(seen.lefts[i] >= seen.lefts[i - 1] + seen.widths[i - 1], "buttons overlap");
    }
}

void TstFuncoesDialogs::pictureOverload_data()
{
    QTest::addColumn<TMsgDlgButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("cancelButton");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    const TMsgDlgButtons print(mbYes | mbNo | mbCancel | mbIgnore);
    const TMsgDlgButtons order(mbYes | mbNo | mbCancel | mbAbort);
    QCOMPARE(int(print), 75);
    QCOMPARE(int(order), 27);
    const QStringList printCaptions = {"Imprimir", "Visualizar", "Cancelar"};
    const QStringList orderCaptions = {"Intermediário", "Seqüencial", "Cancelar"};
    QTest::newRow("print: Enter") << print << printCaptions << "Imprimir" << "Cancelar" << "enter" << 6;
    QTest::newRow("print: Esc") << print << printCaptions << "Imprimir" << "Cancelar" << "escape" << 2;
    QTest::newRow("print: Visualizar") << print << printCaptions << "Imprimir" << "Cancelar" << "click:Visualizar" << 7;
    QTest::newRow("print: close box") << print << printCaptions << "Imprimir" << "Cancelar" << "close" << 2;
    QTest::newRow("order: Enter") << order << orderCaptions << "Intermediário" << "Cancelar" << "enter" << 6;
    QTest::newRow("order: Seqüencial") << order << orderCaptions << "Intermediário" << "Cancelar"
                                       << "click:Seqüencial" << 7;
    QTest::newRow("order: Esc") << order << orderCaptions << "Intermediário" << "Cancelar" << "escape" << 2;
    QTest::newRow("empty set") << TMsgDlgButtons() << QStringList({"Ok"}) << "Ok" << "Ok" << "enter" << 1;
    QTest::newRow("yes no, no accelerators") << mbYesNo << QStringList({"Sim", "Não"}) << "Sim" << "Não" << "escape"
                                             << 7;
    QTest::newRow("a set of three is no mode")
        << mbYesNoCancel << QStringList({"Sim", "Não", "Cancelar"}) << "Sim" << "Cancelar" << "enter" << 6;
    QTest::newRow("every button")
        << AllButtons
        << QStringList({"Sim", "Não", "Ok", "Cancelar", "Abortar", "Repetir", "Ignorar", "Todos", "Não para todos",
                        "Sim para todos", "Nenhum", MsgDlgButtonCaption(mbClose)})
        << "Ok" << "Cancelar" << "click:Todos" << 8;
}

void TstFuncoesDialogs::pictureOverload()
{
    QFETCH(TMsgDlgButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, defaultButton);
    QFETCH(QString, cancelButton);
    QFETCH(QString, action);
    QFETCH(int, result);
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, action);
    });
    const uint16_t got = MessageDlgBr(QStringLiteral("/nao/existe.bmp"), QStringLiteral("Relatório de vendas"),
                                      QStringLiteral("Escolha a saída do relatório."), mtInformation, buttons);
    QVERIFY(seen.shown);
    QCOMPARE(seen.captions, captions);
    QCOMPARE(seen.defaultButton, defaultButton);
    QCOMPARE(seen.cancelButton, cancelButton);
    QCOMPARE(seen.title, QStringLiteral("Relatório de vendas"));
    QCOMPARE(int(got), result);
    QCOMPARE(seen.style, fsNormal);
    if (captions.first() == QStringLiteral("Intermediário")) {
        // 100 pixels wide; the others each 37 pixels further right, in a
        // dialog 37 pixels wider.
        std::unique_ptr<TForm> plain(CreateMessageDialog(QStringLiteral("Escolha a saída do relatório."),
                                                         mtInformation, mbYesNoCancel));
        const QList<TButton *> p = buttonsOf(plain.get());
        QCOMPARE(seen.widths[0], 100);
        QCOMPARE(seen.lefts, QList<int>({p[0]->Left(), p[1]->Left() + 37, p[2]->Left() + 37}));
        QCOMPARE(seen.width, plain->Width() + 37);
    }
}

void TstFuncoesDialogs::pictureLoading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("picture") << "foto.png" << int(mtWarning) << true;
    QTest::newRow("bitmap") << "foto.bmp" << int(mtConfirmation) << true;
    QTest::newRow("missing file keeps the icon") << "nada.png" << int(mtWarning) << false;
    QTest::newRow("a folder keeps the icon") << "" << int(mtError) << false;
    QTest::newRow("custom type shows no picture") << "foto.png" << int(mtCustom) << false;
}

void TstFuncoesDialogs::pictureLoading()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A picture larger than the icon's box, different in each quarter.
    QImage picture(48, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(0, 0, 24, 20, Qt::darkBlue);
    QPainter(&picture).fillRect(24, 20, 24, 20, Qt::darkGreen);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("foto.png"))));
    QVERIFY(picture.save(dir.filePath(QStringLiteral("foto.bmp"))));
    std::unique_ptr<TForm> plain(CreateMessageDialog(QStringLiteral("Foto"), TMsgDlgType(type), mbOK));
    TImage *plainImage = imageOf(plain.get());

    Seen seen;
    QRect box;
    QImage drawn;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        if (TImage *image = imageOf(form)) {
            box = QRect(image->Left(), image->Top(), image->Width(), image->Height());
            drawn = image->Handle()->grab().toImage();
        }
        perform(form, w, QStringLiteral("enter"));
    });
    MessageDlgBr(dir.filePath(file), QStringLiteral("Foto"), QStringLiteral("Foto"), TMsgDlgType(type), mbOK);
    QVERIFY(seen.shown);
    QCOMPARE(seen.hasImage, type != mtCustom);
    if (!seen.hasImage)
        return;
    QCOMPARE(box, QRect(plainImage->Left(), plainImage->Top(), 32, 32));
    if (loaded) {
        QCOMPARE(argb(seen.picture), argb(picture));
        // Drawn unscaled from the top-left corner, cut to the box.
        QCOMPARE(drawn.size(), QSize(32, 32));
        QCOMPARE(QColor(drawn.pixel(2, 2)), QColor(Qt::darkBlue));
        QCOMPARE(QColor(drawn.pixel(30, 2)), QColor(Qt::white));
        QCOMPARE(QColor(drawn.pixel(30, 25)), QColor(Qt::darkGreen));
    } else {
        QCOMPARE(argb(seen.picture), argb(plainImage->Picture()->Bitmap()->Image()));
    }
}

void TstFuncoesDialogs::pictureNotAPicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nota.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma figura\n");
    f.close();
    const int forms = Screen()->FormCount();
    bool shown = false;
    onNextModal([&](TForm *, QWidget *) { shown = true; });
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic,
                             MessageDlgBr(path, QStringLiteral("Erro"), QStringLiteral("Texto"), mtError, mbOK));
    QCOMPARE(Screen()->FormCount(), forms);
    QTest::qWait(50);
    QVERIFY(!shown);
    // The custom type has no image to load into: no error then.
    onNextModal([&](TForm *form, QWidget *w) { perform(form, w, QStringLiteral("enter")); });
    QCOMPARE(MessageDlgBr(path, QStringLiteral("T"), QStringLiteral("Texto"), mtCustom, mbOK), uint16_t(1));
}

void TstFuncoesDialogs::restoreAndStayOnTop()
{
    Application()->Minimize();
    QVERIFY(Application()->Minimized());
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, QStringLiteral("enter"));
    });
    QCOMPARE(MessageDlgBr(QStringLiteral("Aviso"), QStringLiteral("Texto"), mtWarning, mbOK), uint16_t(1));
    QVERIFY(!seen.appMinimized);
    QVERIFY(!Application()->Minimized());
    QCOMPARE(seen.style, fsStayOnTop);

    // The picture overload leaves the application as it is.
    Application()->Minimize();
    Seen picture;
    onNextModal([&](TForm *form, QWidget *w) {
        record(picture, form);
        perform(form, w, QStringLiteral("enter"));
    });
    QCOMPARE(MessageDlgBr(QString(), QStringLiteral("Aviso"), QStringLiteral("Texto"), mtWarning, mbOK), uint16_t(1));
    QVERIFY(picture.shown);
    QVERIFY(picture.appMinimized);
    QCOMPARE(picture.style, fsNormal);
    Application()->Restore();
}

// --- Confirma, Confirma1, Mensagem --------------------------------------------

void TstFuncoesDialogs::confirma_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    QTest::newRow("Enter: Sim") << "enter" << true;
    QTest::newRow("click Sim") << "click:&Sim" << true;
    QTest::newRow("Esc: Não") << "escape" << false;
    QTest::newRow("click Não") << "click:&Não" << false;
    QTest::newRow("close box") << "close" << false;
}

void TstFuncoesDialogs::confirma()
{
    QFETCH(QString, action);
    QFETCH(bool, result);
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, action);
    });
    QCOMPARE(qFuncoes::Confirma(QStringLiteral("Confirma a exclusão?")), result);
    QCOMPARE(seen.title, QStringLiteral("Confirmação"));
    QCOMPARE(seen.captions, QStringList({"&Sim", "&Não"}));
    QCOMPARE(seen.defaultButton, QStringLiteral("&Sim"));
    QCOMPARE(seen.cancelButton, QStringLiteral("&Não"));
}

void TstFuncoesDialogs::confirma1_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    QTest::newRow("Yes") << "click:" + MsgDlgButtonCaption(mbYes) << true;
    QTest::newRow("OK") << "click:" + MsgDlgButtonCaption(mbOK) << false;
    QTest::newRow("Enter presses OK") << "enter" << false;
    QTest::newRow("close box") << "close" << false;
}

void TstFuncoesDialogs::confirma1()
{
    QFETCH(QString, action);
    QFETCH(bool, result);
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, action);
    });
    QCOMPARE(qFuncoes::Confirma1(QStringLiteral("Confirma?")), result);
    // The platform's own dialog, untranslated.
    QCOMPARE(seen.title, MsgDlgTypeCaption(mtConfirmation));
    QCOMPARE(seen.captions, QStringList({MsgDlgButtonCaption(mbYes), MsgDlgButtonCaption(mbOK)}));
    QCOMPARE(seen.style, fsNormal);
}

void TstFuncoesDialogs::mensagem()
{
    QString text;
    QString caption;
    unsigned flags = 99;
    SetMessageBoxHook([&](const QString &t, const QString &c, unsigned f) {
        text = t;
        caption = c;
        flags = f;
        return IDOK;
    });
    QVERIFY(qFuncoes::Mensagem(QStringLiteral("Backup concluído.")));
    SetMessageBoxHook({});
    QCOMPARE(text, QStringLiteral("Backup concluído."));
    QVERIFY(caption.isEmpty());
    QCOMPARE(flags, unsigned(MB_OK));
    // The real box: the application's title and one button.
    Seen seen;
    onNextModal([&](TForm *form, QWidget *w) {
        record(seen, form);
        perform(form, w, QStringLiteral("escape"));
    });
    QVERIFY(qFuncoes::Mensagem(QStringLiteral("Backup concluído.")));
    QCOMPARE(seen.title, QStringLiteral("Sistema Comercial"));
    QCOMPARE(seen.captions.size(), 1);
}

// --- qShowMessage ---------------------------------------------------------------

void TstFuncoesDialogs::showMessageForm()
{
    using qfrmShowMessage::TfrmShowMessage;
    QPointer<TfrmShowMessage> form = new TfrmShowMessage(Application());
    QCOMPARE(form->Owner(), Application());
    QCOMPARE(form->Name(), QStringLiteral("frmShowMessage"));
    QCOMPARE(form->Caption(), QString());
    QCOMPARE(QSize(form->Width(), form->Height()), QSize(369, 191));
    QCOMPARE(form->BorderStyle(), bsSizeable);
    QCOMPARE(form->BorderIcons(), TBorderIcons(biSystemMenu));
    QCOMPARE(form->FormStyle(), fsStayOnTop);
    QCOMPARE(form->Position(), poScreenCenter);
    // FormCreate blanked the design texts of the first three lines.
    const QList<TStaticText *> lines = {form->sMensagem1, form->sMensagem2, form->sMensagem3, form->sMensagem4};
    const QList<QRect> rects = {QRect(8, 7, 348, 17), QRect(8, 36, 348, 17), QRect(8, 64, 348, 17),
                                QRect(10, 98, 348, 17)};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(lines[i]->Caption(), i < 3 ? QStringLiteral(" ") : QString());
        QCOMPARE(QRect(lines[i]->Left(), lines[i]->Top(), lines[i]->Width(), lines[i]->Height()), rects[i]);
        QCOMPARE(lines[i]->Alignment(), taCenter);
        QCOMPARE(lines[i]->Font()->Name(), QStringLiteral("Arial"));
        QCOMPARE(lines[i]->Font()->Height(), -12);
        QCOMPARE(lines[i]->Parent(), form.data());
    }
    TBitBtn *b = form->qBotao;
    QCOMPARE(QRect(b->Left(), b->Top(), b->Width(), b->Height()), QRect(144, 129, 75, 25));
    QCOMPARE(b->Caption(), QStringLiteral("&Fechar"));
    QVERIFY(b->Default());
    QCOMPARE(b->ModalResult(), mrOk);
    QVERIFY(!b->Glyph()->Empty());
    QCOMPARE(b->EventMethod(QStringLiteral("OnClick")), QByteArray("qBotaoClick"));
    QCOMPARE(form->EventMethod(QStringLiteral("OnActivate")), QByteArray("FormActivate"));
    QCOMPARE(form->EventMethod(QStringLiteral("OnCreate")), QByteArray("FormCreate"));
    // qBotaoClick gives 1 by itself.
    b->SetModalResult(mrNone);
    b->Click();
    QCOMPARE(form->ModalResult(), mrOk);
    delete form.data();
}

void TstFuncoesDialogs::showMessage_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("action");
    QTest::newRow("three lines, Enter") << 3 << "enter";
    QTest::newRow("three lines, Fechar") << 3 << "click:&Fechar";
    QTest::newRow("three lines, close box") << 3 << "close";
    QTest::newRow("four lines, Enter") << 4 << "enter";
    QTest::newRow("empty lines") << 0 << "enter";
}

void TstFuncoesDialogs::showMessage()
{
    using qfrmShowMessage::frmShowMessage;
    QFETCH(int, lines);
    QFETCH(QString, action);
    Application()->Minimize();
    QPointer<TForm> shown;
    QStringList texts;
    bool isReference = false;
    bool appMinimized = true;
    QPoint pos;
    int result = -1;
    onNextModal([&](TForm *form, QWidget *w) {
        shown = form;
        isReference = form == frmShowMessage;
        appMinimized = Application()->Minimized();
        pos = QPoint(form->Left(), form->Top());
        for (TStaticText *t : {frmShowMessage->sMensagem1, frmShowMessage->sMensagem2, frmShowMessage->sMensagem3,
                               frmShowMessage->sMensagem4})
            texts << t->Caption();
        perform(form, w, action);
        QCoreApplication::processEvents();
        result = form->ModalResult();
    });
    if (lines == 4)
        qFuncoes::qShowMessage2(QStringLiteral("Empresa 007"), QStringLiteral("PADARIA SÃO JOÃO LTDA"),
                                QStringLiteral("Cópia concluída"), QStringLiteral("Tecle Enter"));
    else if (lines == 3)
        qFuncoes::qShowMessage(QStringLiteral("Empresa 007"), QStringLiteral("PADARIA SÃO JOÃO LTDA"),
                               QStringLiteral("Cópia concluída"));
    else
        qFuncoes::qShowMessage(QString(), QString(), QString());
    QVERIFY(shown);
    QVERIFY(isReference);
    QVERIFY(!appMinimized);
    QCOMPARE(pos, QPoint((Screen()->Width() - 369) / 2, (Screen()->Height() - 191) / 2));
    QCOMPARE(result, action == QLatin1String("close") ? 2 : 1);
    if (lines == 0)
        QCOMPARE(texts, QStringList({"", "", "", ""}));
    else
        QCOMPARE(texts, QStringList({"Empresa 007", "PADARIA SÃO JOÃO LTDA", "Cópia concluída",
                                     lines == 4 ? "Tecle Enter" : ""}));
    // Released: gone once the pending events are handled.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
    QVERIFY(!frmShowMessage);
}

// --- qImputBox ------------------------------------------------------------------

void TstFuncoesDialogs::imputBoxForm()
{
    using qFrmImputBox::TFrmImputBox;
    std::unique_ptr<TFrmImputBox> form(new TFrmImputBox(Application()));
    QCOMPARE(QSize(form->ClientWidth(), form->ClientHeight()), QSize(298, 106));
    QCOMPARE(form->BorderStyle(), bsSingle);
    QCOMPARE(form->BorderIcons(), TBorderIcons(biSystemMenu));
    QCOMPARE(form->Position(), poDesktopCenter);
    auto rect = [](TControl *c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
    QCOMPARE(rect(form->sPrompt), QRect(17, 14, 264, 13));
    QCOMPARE(rect(form->sTexto), QRect(17, 38, 257, 21));
    QCOMPARE(rect(form->BitBtn1), QRect(48, 72, 75, 25));
    QCOMPARE(rect(form->BitBtn2), QRect(160, 72, 75, 25));
    QCOMPARE(form->sTexto->TabOrder(), 0);
    QCOMPARE(form->BitBtn1->Caption(), TBitBtn::KindCaption(bkOK));
    QVERIFY(form->BitBtn1->Default());
    QCOMPARE(form->BitBtn1->ModalResult(), mrOk);
    QVERIFY(!form->BitBtn1->Glyph()->Empty());
    QCOMPARE(form->BitBtn2->Caption(), QStringLiteral("Cancelar"));
    QVERIFY(form->BitBtn2->Cancel());
    QCOMPARE(form->BitBtn2->ModalResult(), mrCancel);
}

void TstFuncoesDialogs::imputBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("result");
    QTest::newRow("caret after the text, Enter") << "abc" << false << "" << "enter" << 3 << 0 << "abc";
    QTest::newRow("caret after the text, typing appends") << "abc" << false << "d" << "enter" << 3 << 0 << "abcd";
    QTest::newRow("all selected, typing replaces") << "abc" << true << "x" << "enter" << 0 << 3 << "x";
    QTest::newRow("OK button") << "007" << true << "" << "click:" + TBitBtn::KindCaption(bkOK) << 0 << 3 << "007";
    QTest::newRow("Cancelar") << "abc" << false << "" << "click:Cancelar" << 3 << 0 << "";
    QTest::newRow("Esc") << "abc" << true << "" << "escape" << 0 << 3 << "";
    QTest::newRow("close box") << "abc" << false << "" << "close" << 3 << 0 << "";
    QTest::newRow("OK on an empty edit") << "" << true << "" << "enter" << 0 << 0 << "";
}

void TstFuncoesDialogs::imputBox()
{
    using qFrmImputBox::FrmImputBox;
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, result);
    QPointer<TForm> shown;
    bool isReference = false;
    QString title;
    QString prompt;
    bool editFocused = false;
    int gotStart = -1;
    int gotLength = -1;
    onNextModal([&](TForm *form, QWidget *w) {
        shown = form;
        isReference = form == FrmImputBox;
        title = form->Caption();
        prompt = FrmImputBox->sPrompt->Caption();
        editFocused = FrmImputBox->sTexto->Focused();
        gotStart = FrmImputBox->sTexto->SelStart();
        gotLength = FrmImputBox->sTexto->SelLength();
        if (!typed.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), typed);
        perform(form, w, action);
    });
    const QString got = qFuncoes::qImputBox(QStringLiteral("Pesquisa"), QStringLiteral("Código da empresa:"), text,
                                            selectAll);
    QVERIFY(shown);
    QVERIFY(isReference);
    QCOMPARE(title, QStringLiteral("Pesquisa"));
    QCOMPARE(prompt, QStringLiteral("Código da empresa:"));
    QVERIFY(editFocused);
    QCOMPARE(gotStart, selStart);
    QCOMPARE(gotLength, selLength);
    QCOMPARE(got, result);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
}

// --- MessageTime ----------------------------------------------------------------

void TstFuncoesDialogs::messageTimeForm()
{
    using qMessageTime::TfrmqMessageTime;
    qMessageTime::tempo = 42;
    std::unique_ptr<TfrmqMessageTime> form(new TfrmqMessageTime(Application()));
    // FormCreate: count reset, timer running, limit 60.
    QCOMPARE(qMessageTime::tempo, 0);
    QVERIFY(form->Timer1->Enabled());
    QCOMPARE(form->Timer1->Interval(), 1000);
    QCOMPARE(form->Limite, 60);
    QCOMPARE(form->Caption(), QStringLiteral("Atenção"));
    QCOMPARE(QSize(form->Width(), form->Height()), QSize(448, 265));
    QCOMPARE(form->BorderIcons(), TBorderIcons());
    QCOMPARE(form->Position(), poDesktopCenter);
    auto rect = [](TControl *c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
    QCOMPARE(form->Panel2->Align(), alBottom);
    QCOMPARE(form->Panel2->Height(), 74);
    QCOMPARE(form->Panel2->BevelInner(), bvLowered);
    QCOMPARE(rect(form->Panel1), QRect(0, 0, form->ClientWidth(), form->ClientHeight() - 74));
    QCOMPARE(form->Panel1->BevelInner(), bvLowered);
    QCOMPARE(form->Label1->Parent(), form->Panel1);
    QCOMPARE(rect(form->Label1), QRect(40, 21, 347, 100));
    QVERIFY(form->Label1->WordWrap());
    QCOMPARE(form->Label1->Font()->Style(), TFontStyles(fsBold));
    QCOMPARE(form->Label1->Font()->Height(), -16);
    QCOMPARE(form->Label1->Caption(),
             QStringLiteral("Este registro está sendo alterado por um tempo maior que o recomendado, pois está "
                            "bloqueando o registro para outros usuários na rede. Para evitar erros a alteração será "
                            "cancelada."));
    QCOMPARE(QPoint(form->Label2->Left(), form->Label2->Top()), QPoint(352, 136));
    QCOMPARE(form->Label2->Caption(), QStringLiteral("00 segundos"));
    QCOMPARE(QPoint(form->Label3->Left(), form->Label3->Top()), QPoint(8, 136));
    QCOMPARE(form->Label3->Caption(), QStringLiteral("Clique em cancelar para o registro permanecer em edição"));
    QCOMPARE(form->qBitBtn1->Parent(), form->Panel2);
    QCOMPARE(rect(form->qBitBtn1), QRect(103, 18, 84, 40));
    QCOMPARE(int(form->qBitBtn1->KindPersonalizado()), int(qBotoes::qConfirmar));
    QCOMPARE(form->qBitBtn1->Caption(), QStringLiteral("&Confirma"));
    QCOMPARE(form->qBitBtn1->ModalResult(), mrNone);
    QCOMPARE(form->qBitBtn2->Parent(), form->Panel2);
    QCOMPARE(rect(form->qBitBtn2), QRect(250, 18, 84, 40));
    QCOMPARE(int(form->qBitBtn2->KindPersonalizado()), int(qBotoes::qCustom));
    QCOMPARE(form->qBitBtn2->Caption(), QStringLiteral("   &Cancelar"));
    QCOMPARE(form->qBitBtn2->Hint(), QStringLiteral("Cancela o registro atual. Abandona as Mudanças"));
    QCOMPARE(form->qBitBtn2->ModalResult(), mrCancel);
    QCOMPARE(form->qBitBtn2->Spacing(), -6);
    // Its glyph is the package's countdown cancel bitmap.
    QFile bmp(classes::PackageResourcePath(QStringLiteral("bitmaps"), QStringLiteral("qMessageTimeCancel"),
                                           QStringLiteral(".bmp")));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(argb(form->qBitBtn2->Glyph()->Image()), argb(QImage::fromData(bmp.readAll(), "BMP")));
}

void TstFuncoesDialogs::messageTimeCount_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("closed");
    QTest::newRow("seven of sixty") << 60 << 7 << "07 (60) segundos" << false;
    QTest::newRow("sixty of sixty stays open") << 60 << 60 << "60 (60) segundos" << false;
    QTest::newRow("the 61st closes") << 60 << 61 << "61 (60) segundos" << true;
    QTest::newRow("limit 0 closes at the first tick") << 0 << 1 << "01 (00) segundos" << true;
    QTest::newRow("three digits") << 120 << 5 << "05 (120) segundos" << false;
}

void TstFuncoesDialogs::messageTimeCount()
{
    using qMessageTime::frmqMessageTime;
    QFETCH(int, limit);
    QFETCH(int, ticks);
    QFETCH(QString, label);
    QFETCH(bool, closed);
    QString shownLabel;
    QString message;
    QString hint;
    bool open = true;
    int counted = -1;
    onNextModal([&](TForm *form, QWidget *w) {
        // Ticks driven here, one after another; the real timer is stopped.
        frmqMessageTime->Timer1->SetEnabled(false);
        message = frmqMessageTime->Label1->Caption();
        hint = frmqMessageTime->Label3->Caption();
        for (int i = 0; i < ticks; ++i)
            frmqMessageTime->Timer1->OnTimer(frmqMessageTime->Timer1);
        shownLabel = frmqMessageTime->Label2->Caption();
        counted = qMessageTime::tempo;
        open = form->ModalResult() == mrNone;
        if (open)
            perform(form, w, QStringLiteral("click:   &Cancelar"));
    });
    const int result = qFuncoes::MessageTime(limit, QStringLiteral("Registro em edição há muito tempo."),
                                             QStringLiteral("Clique em cancelar para continuar"), true);
    QCOMPARE(message, QStringLiteral("Registro em edição há muito tempo."));
    QCOMPARE(hint, QStringLiteral("Clique em cancelar para continuar"));
    QCOMPARE(shownLabel, label);
    QCOMPARE(counted, ticks);
    QCOMPARE(!open, closed);
    QCOMPARE(result, closed ? 1 : 2);
}

void TstFuncoesDialogs::messageTimeButtons_data()
{
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("Confirma") << true << "click:&Confirma" << 1;
    QTest::newRow("Cancelar") << true << "click:   &Cancelar" << 2;
    QTest::newRow("Enter") << true << "enter" << 1;
    QTest::newRow("close from the keyboard") << true << "close" << 2;
    QTest::newRow("no cancel: Confirma") << false << "click:&Confirma" << 1;
    QTest::newRow("no cancel: Enter") << false << "enter" << 1;
    QTest::newRow("no cancel: close from the keyboard") << false << "close" << 2;
}

void TstFuncoesDialogs::messageTimeButtons()
{
    using qMessageTime::frmqMessageTime;
    QFETCH(bool, showCancel);
    QFETCH(QString, action);
    QFETCH(int, result);
    QPointer<TForm> shown;
    bool isReference = false;
    bool cancelVisible = false;
    QPoint confirmAt;
    QPoint formAt;
    onNextModal([&](TForm *form, QWidget *w) {
        shown = form;
        isReference = form == frmqMessageTime;
        frmqMessageTime->Timer1->SetEnabled(false);
        cancelVisible = frmqMessageTime->qBitBtn2->Visible();
        confirmAt = QPoint(frmqMessageTime->qBitBtn1->Left(), frmqMessageTime->qBitBtn1->Top());
        formAt = QPoint(form->Left(), form->Top());
        perform(form, w, action);
    });
    QCOMPARE(qFuncoes::MessageTime(60, QStringLiteral("Texto"), QStringLiteral("Dica"), showCancel), result);
    QVERIFY(shown);
    QVERIFY(isReference);
    QCOMPARE(cancelVisible, showCancel);
    QCOMPARE(confirmAt, showCancel ? QPoint(103, 18) : QPoint(176, 18));
    QCOMPARE(formAt, QPoint((Screen()->Width() - 448) / 2, (Screen()->Height() - 265) / 2));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
    QVERIFY(!frmqMessageTime);
}

void TstFuncoesDialogs::messageTimeRealTimer()
{
    using qMessageTime::frmqMessageTime;
    // The form's own timer, made fast, closes it once the count passes the limit.
    bool started = false;
    onNextModal([&](TForm *, QWidget *) {
        started = frmqMessageTime->Timer1->Enabled();
        frmqMessageTime->Timer1->SetInterval(5);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(qFuncoes::MessageTime(3, QStringLiteral("Texto"), QStringLiteral("Dica"), true), 1);
    QVERIFY(started);
    QCOMPARE(qMessageTime::tempo, 4);
    QVERIFY(clock.elapsed() < 5000);
}

// --- Pictures -------------------------------------------------------------------

void TstFuncoesDialogs::screenshots()
{
    using qfrmShowMessage::frmShowMessage;
    using qFrmImputBox::FrmImputBox;
    using qMessageTime::frmqMessageTime;
    QStringList written;
    auto take = [&](const QString &name) {
        return [&written, name](TForm *form, QWidget *w) {
            QTest::qWait(30);
            const QImage image = form->GrabWindow();
            if (!image.isNull())
                written << testing::screenshot(image, name);
            perform(form, w, QStringLiteral("escape"));
            if (form->Modal() && form->ModalResult() == mrNone)
                perform(form, w, QStringLiteral("close"));
        };
    };
    onNextModal(take(QStringLiteral("dialogs_qShowMessage2")));
    qFuncoes::qShowMessage2(QStringLiteral("Empresa 007 - PADARIA SÃO JOÃO LTDA"),
                            QStringLiteral("Cópia de segurança concluída com sucesso."),
                            QStringLiteral("Arquivos copiados: 128"), QStringLiteral("Tecle Enter para continuar"));
    onNextModal(take(QStringLiteral("dialogs_qImputBox")));
    qFuncoes::qImputBox(QStringLiteral("Pesquisa"), QStringLiteral("Informe o código da empresa:"),
                        QStringLiteral("007"), true);
    onNextModal([&](TForm *form, QWidget *w) {
        frmqMessageTime->Timer1->SetEnabled(false);
        for (int i = 0; i < 7; ++i)
            frmqMessageTime->Timer1Timer(frmqMessageTime->Timer1);
        take(QStringLiteral("dialogs_MessageTime"))(form, w);
    });
    qFuncoes::MessageTime(60, QStringLiteral("Este registro está sendo alterado por um tempo maior que o "
                                             "recomendado, pois está bloqueando o registro para outros usuários "
                                             "na rede. Para evitar erros a alteração será cancelada."),
                          QStringLiteral("Clique em cancelar para o registro permanecer em edição"), true);
    struct Dlg {
        const char *name;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char *message;
    };
    const Dlg dialogs[] = {
        {"warning", mtWarning, mbOK, "O arquivo FIRMAS.DAT não foi encontrado na pasta de dados."},
        {"error", mtError, mbAbortRetryIgnore, "Erro na impressão do relatório.\rVerifique a impressora."},
        {"information", mtInformation, TMsgDlgButtons(mbOK | mbHelp), "A cópia de segurança foi concluída."},
        {"confirmation", mtConfirmation, TMsgDlgButtons(mbYes | mbNo | mbNoToAll | mbYesToAll),
         "Substituir o arquivo CLIENTES.DBF existente?"},
        {"custom", mtCustom, mbOKCancel, "Deseja fechar o sistema?"},
    };
    for (const Dlg &d : dialogs) {
        onNextModal(take(QStringLiteral("dialogs_MessageDlgBr_") + QLatin1String(d.name)));
        MessageDlgBr(QString::fromUtf8(d.message), d.type, d.buttons, 0);
    }
    // The print mode with a picture of a printer in place of the icon.
    QTemporaryDir dir;
    const QString printer = dir.filePath(QStringLiteral("impressora.bmp"));
    QVERIFY(QFile::copy(classes::PackageResourcePath(QStringLiteral("bitmaps"), QStringLiteral("qImprimir"),
                                                     QStringLiteral(".bmp")),
                        printer));
    onNextModal(take(QStringLiteral("dialogs_MessageDlgBr_print")));
    MessageDlgBr(printer, QStringLiteral("Relatório de vendas"), QStringLiteral("Deseja imprimir ou visualizar o relatório?"),
                 mtConfirmation, TMsgDlgButtons(mbYes | mbNo | mbCancel | mbIgnore));
    onNextModal(take(QStringLiteral("dialogs_MessageDlgBr_order")));
    MessageDlgBr(QString(), QStringLiteral("Ordem do relatório"), QStringLiteral("Em que ordem deseja o relatório?"),
                 mtConfirmation, TMsgDlgButtons(mbYes | mbNo | mbCancel | mbAbort));
    if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
        QCOMPARE(written.size(), 10);
}

QTEST_MAIN(TstFuncoesDialogs)
#include "tst_funcoes_dialogs.moc"
