// A program with no QApplication: routines that would show a window raise a
// clear exception, or use the message-box hook when one is set; none of
// them takes the process down.
#include "qFuncoes.h"
#include "qFuncoesDialogs.h"
#include "qvpacotes.h"

#include "ClassRegistry.h"
#include "Component.h"
#include "FormDescription.h"
#include "MessageBox.h"
#include "NoApplication.h"

#include <QtTest>
#include <functional>

using namespace qFuncoes;

namespace {

struct WindowCall {
    const char *name;
    std::function<void()> call;
};

const QList<WindowCall> &windowCalls()
{
    static const QList<WindowCall> calls = {
        {"vercpf, wrong check digits", [] { QString s = QStringLiteral("111.444.777-36"); vercpf(s); }},
        {"vercpf, letters", [] { QString s = QStringLiteral("abc.444.777-35"); vercpf(s); }},
        {"VERCGC, wrong check digits", [] { QString s = QStringLiteral("11.222.333/0001-82"); VERCGC(s); }},
        {"Mensagem", [] { Mensagem(QStringLiteral("texto")); }},
        {"Confirma", [] { Confirma(QStringLiteral("texto")); }},
        {"MessageDlgBr", [] { MessageDlgBr(QStringLiteral("texto"), vcl::mtError, {vcl::mbOK}, 0); }},
        {"qShowMessage", [] { qShowMessage(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")); }},
        {"qImputBox", [] { qImputBox(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("x"), true); }},
        {"MessageTime", [] { MessageTime(1, QStringLiteral("texto"), QStringLiteral("dica"), true); }},
        {"xQvPacote", [] { qvpacotes::xQvPacote(); }},
        {"ShowMessage", [] { vcl::ShowMessage(QStringLiteral("texto")); }},
    };
    return calls;
}

} // namespace

class TestFuncoesNoApp : public QObject {
    Q_OBJECT
private slots:
    void init() { vcl::SetMessageBoxHook({}); }
    void noApplicationAtAll() { QVERIFY(!QCoreApplication::instance()); }
    void windowRaises_data();
    void windowRaises();
    void hookServesTheValidators();
    void validNumbersNeedNoWindow();
    void formNamingAnyClass_data();
    void formNamingAnyClass();
};

void TestFuncoesNoApp::windowRaises_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < windowCalls().size(); ++i)
        QTest::newRow(windowCalls()[i].name) << i;
}

void TestFuncoesNoApp::windowRaises()
{
    QFETCH(int, index);
    QString message;
    bool noApplication = false;
    try {
        windowCalls()[index].call();
    } catch (const rtl::Exception &e) {
        message = e.Message();
        noApplication = dynamic_cast<const vcl::ENoApplication *>(&e) != nullptr;
    }
    QVERIFY2(noApplication, qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("QApplication")), qPrintable(message));
    // A second call fails the same way: nothing was left half made.
    QVERIFY_THROWS_EXCEPTION(vcl::ENoApplication, windowCalls()[index].call());
}

void TestFuncoesNoApp::hookServesTheValidators()
{
    QStringList shown;
    vcl::SetMessageBoxHook([&](const QString &text, const QString &, unsigned) {
        shown << text;
        return int(vcl::IDOK);
    });
    QString cpf = QStringLiteral("111.444.777-36");
    QVERIFY(!vercpf(cpf));
    QString cnpj = QStringLiteral("11.222.333/0001-82");
    QVERIFY(!VERCGC(cnpj));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(), QStringLiteral("Este C.P.F. esta errado !"));
    QVERIFY(Mensagem(QStringLiteral("pelo gancho")));
    QCOMPARE(shown.last(), QStringLiteral("pelo gancho"));
}

void TestFuncoesNoApp::validNumbersNeedNoWindow()
{
    QString cpf = QStringLiteral("111.444.777-35");
    QVERIFY(vercpf(cpf));
    QString cnpj = QStringLiteral("11.222.333/0001-81");
    QVERIFY(VERCGC(cnpj));
}

// A form description may name any registered class: a control cannot be
// made without the application object, and reading says so.
void TestFuncoesNoApp::formNamingAnyClass_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : classes::RegisteredClassNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestFuncoesNoApp::formNamingAnyClass()
{
    QFETCH(QString, name);
    const QByteArray text = "object Raiz: TComponent\n  object Item: " + name.toLatin1() + "\n  end\nend\n";
    classes::TComponent root(nullptr);
    try {
        classes::ReadComponent(&root, text);
        QCOMPARE(root.ComponentCount(), 1);
    } catch (const classes::EReadError &e) {
        QVERIFY2(e.Message().contains(QLatin1String("QApplication")), qPrintable(e.Message()));
        QCOMPARE(root.ComponentCount(), 0);
    }
}

QTEST_APPLESS_MAIN(TestFuncoesNoApp)
#include "tst_funcoes_noapp.moc"
