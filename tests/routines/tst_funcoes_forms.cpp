// Form and menu helpers of qFuncoes over the visual layer.
#include "qFuncoes.h"

#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QPointer>
#include <QtTest>

using namespace qFuncoes;

namespace {

class TfrmTeste : public vcl::TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmTeste(classes::TComponent *owner = nullptr) : TForm(owner)
    {
        SetCaption(QStringLiteral("Teste"));
        SetClientWidth(200);
        SetClientHeight(100);
        AfterConstruction();
    }
    static inline int created = 0;
};

vcl::TMenuItem *item(classes::TComponent *owner, int tag, vcl::TMenuItem *parent)
{
    auto *m = new vcl::TMenuItem(owner);
    m->SetTag(tag);
    m->SetCaption(QStringLiteral("Item %1").arg(tag));
    parent->Add(m);
    return m;
}

} // namespace

class TestFuncoesForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void existeForm()
    {
        QVERIFY(!ExisteForm(nullptr));
        auto *form = new TfrmTeste;
        form->Show();
        form->SetWindowState(vcl::wsMinimized);
        QVERIFY(ExisteForm(form));
        QCOMPARE(form->WindowState(), vcl::wsNormal);
        QCOMPARE(form->Position(), vcl::poScreenCenter);
        delete form;
    }

    void existeFormNotListed()
    {
        auto *form = new TfrmTeste;
        QPointer<TfrmTeste> guard(form);
        delete form; // no longer among the screen's forms
        auto *other = new TfrmTeste;
        QVERIFY(ExisteForm(other));
        delete other;
    }

    void criaFormularioModeless()
    {
        vcl::TMainMenu menu;
        auto *entry = item(&menu, 0, menu.Items());
        TfrmTeste *form = nullptr;
        CriaFormulario(form, entry, false, true);
        QVERIFY(form);
        QVERIFY(form->Visible());
        QVERIFY(!entry->Enabled());
        QCOMPARE(form->WindowState(), vcl::wsMaximized);
        QVERIFY(ExisteForm(form));
        delete form;
    }

    void criaFormularioModal()
    {
        TfrmTeste *form = nullptr;
        QPointer<vcl::TForm> seen;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<vcl::TForm *>(vcl::Screen()->ActiveForm());
            if (form)
                form->SetModalResult(1);
        });
        CriaFormulario(form, nullptr, true, false);
        // The call returned after the modal loop; the form is released afterwards.
        QVERIFY(form);
        QTRY_VERIFY(seen.isNull() || !vcl::Screen()->ActiveForm() || vcl::Screen()->ActiveForm() != seen);
        QPointer<TfrmTeste> guard(form);
        QTRY_VERIFY(guard.isNull());
    }

    void expandeFormulario_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expectedWidth");
        QTest::newRow("800x600") << 800 << 600 << 300;
        QTest::newRow("800x1024") << 800 << 1024 << 300;
        QTest::newRow("1280x600") << 1280 << 600 << 300;
        QTest::newRow("1024x768: 4/3") << 1024 << 768 << 400;
    }
    void expandeFormulario()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, expectedWidth);
        vcl::Screen()->SetSizeForTesting(width, height);
        TfrmTeste form;
        auto *panel = new vcl::TEdit(&form);
        panel->SetParent(&form);
        panel->SetBounds(30, 30, 300, 21);
        vcl::TWinControl *control = panel;
        qFuncoes::expandeFormulario(control);
        QCOMPARE(panel->Width(), expectedWidth);
        vcl::Screen()->SetSizeForTesting(0, 0);
    }

    void checaMenus()
    {
        vcl::TMainMenu menu;
        auto *arquivo = item(&menu, 0, menu.Items());
        auto *abrir = item(&menu, 0, arquivo);
        auto *config = item(&menu, 5, arquivo);
        auto *avancado = item(&menu, 9, config);
        auto *basico = item(&menu, -1, config);
        auto *quarto = item(&menu, 9, avancado); // fourth level: untouched
        quarto->SetVisible(true);
        auto *relatorios = item(&menu, 3, menu.Items());
        auto *listagem = item(&menu, 0, relatorios);
        auto *nunca = item(&menu, 300, menu.Items());

        ChecaMenus(&menu, 0);
        QVERIFY(arquivo->Visible());
        QVERIFY(abrir->Visible());
        QVERIFY(!config->Visible());
        QVERIFY(!avancado->Visible());
        QVERIFY(basico->Visible());
        QVERIFY(quarto->Visible());
        QVERIFY(!relatorios->Visible()); // by its own Tag, whatever its items show
        QVERIFY(listagem->Visible());
        QVERIFY(!nunca->Visible());

        ChecaMenus(&menu, 5);
        QVERIFY(config->Visible());
        QVERIFY(!avancado->Visible());
        QVERIFY(relatorios->Visible());

        ChecaMenus(&menu, 255);
        QVERIFY(avancado->Visible());
        QVERIFY(!nunca->Visible());
    }
};

QTEST_MAIN(TestFuncoesForms)
#include "tst_funcoes_forms.moc"
