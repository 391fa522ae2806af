// Preset action buttons of both generations: the presets, the custom state,
// storing in form descriptions and reading back, and a picture of every preset.
#include "ClassRegistry.h"
#include "ExtCtrls.h"
#include "FormDescription.h"
#include "Forms.h"
#include "PackageResources.h"
#include "StdCtrls.h"
#include "Units.h"
#include "VclTesting.h"
#include "qBotoes.h"
#include "qbotoes2.h"

#include <QMetaEnum>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <type_traits>

using qBotoes::TqBitBtn;
using qbotoes2::TqBitBtn2;

namespace {

constexpr int Keep = -999;
const QString KeepText = QStringLiteral("<keep>");

static_assert(sizeof(qBotoes::TKindPersonalizado) == 1);
static_assert(sizeof(qbotoes2::TKindPersonalizado) == 1);
static_assert(!std::is_same_v<qBotoes::TKindPersonalizado, qbotoes2::TKindPersonalizado>);

// The one interface of both generations that the tests use.
template <class B> struct Gen;
template <> struct Gen<TqBitBtn> {
    using Kind = qBotoes::TKindPersonalizado;
    static int kind(const TqBitBtn *b) { return b->KindPersonalizado(); }
};
template <> struct Gen<TqBitBtn2> {
    using Kind = qbotoes2::TKindPersonalizado;
    static int kind(const TqBitBtn2 *b) { return b->getKindPersonalizado(); }
};

template <class B> void setKind(B *b, int kind) { b->GravaKindPersonalizado(typename Gen<B>::Kind(kind)); }

QString kindName(int kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<qBotoes::TKindPersonalizado>().valueToKey(kind));
}

QImage argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

/// The package bitmap as Qt's own reader sees it.
QImage resourceImage(const QString &name)
{
    const QString path = classes::PackageResourcePath(QStringLiteral("bitmaps"), name, QStringLiteral(".bmp"));
    return path.isEmpty() ? QImage() : argb(QImage(path, "BMP"));
}

QImage smallGlyph(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

/// Everything a preset may change, as text, for comparing two buttons.
QStringList snapshot(const vcl::TBitBtn *b)
{
    QStringList s;
    s << b->Caption() << b->Hint() << QString::number(b->Layout()) << QString::number(b->Spacing())
      << QString::number(b->Width()) << QString::number(b->Height()) << QString::number(b->ModalResult())
      << QString::number(b->NumGlyphs()) << QString::number(b->Cancel()) << QString::number(b->Default())
      << b->property("KindPersonalizado").toString() << QString::number(b->property("KindPersonalizado").toInt());
    const QImage g = argb(b->Glyph()->Image());
    s << QString::number(g.width()) + QLatin1Char('x') + QString::number(g.height())
      << QString::number(qHashBits(g.constBits(), g.sizeInBytes()));
    return s;
}

/// A form holding one button named B.
template <class B> std::pair<std::unique_ptr<vcl::TForm>, B *> formWithButton()
{
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName(QStringLiteral("F"));
    auto *b = new B(form.get());
    b->SetName(QStringLiteral("B"));
    b->SetParent(form.get());
    return {std::move(form), b};
}

/// Names of the properties written for component `name`, in order (its own
/// lines only, not those of nested components).
QStringList writtenProperties(const QByteArray &text, const QString &name)
{
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    QStringList props;
    int depth = -1;
    static const QRegularExpression prop(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*) = "));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (depth < 0) {
            if (t.startsWith(QLatin1String("object ") + name + QLatin1Char(':')))
                depth = 0;
            continue;
        }
        if (t.startsWith(QLatin1String("object ")) || t.startsWith(QLatin1String("inherited "))) {
            ++depth;
            continue;
        }
        if (t == QLatin1String("end")) {
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        const auto m = prop.match(line);
        if (depth == 0 && m.hasMatch())
            props << m.captured(1);
    }
    return props;
}

template <class B> B *readBack(const QByteArray &text, std::unique_ptr<classes::TComponent> &holder)
{
    holder.reset(classes::CreateComponentFromText(text, nullptr));
    return qobject_cast<B *>(holder->FindComponent(QStringLiteral("B")));
}

/// Counts paint events of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class TstQBotoes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindEnumeration();
    void registration();
    void newButtons();
    void presets_data();
    void presets();
    void presetGlyphLoader();
    void applyTwiceIsOnce_data();
    void applyTwiceIsOnce();
    void customAfterPreset_data();
    void customAfterPreset();
    void repaint_data();
    void repaint();
    void captionOrHintMakesCustom_data();
    void captionOrHintMakesCustom();
    void cancelStays_data();
    void cancelStays();
    void storing_data();
    void storing();
    void loadOverridesStored_data();
    void loadOverridesStored();
    void noCaptionKindsAfterLoad_data();
    void noCaptionKindsAfterLoad();
    void invalidKind();
    void captionAndGlyphFit_data();
    void captionAndGlyphFit();
    void sheet();
};

void TstQBotoes::kindEnumeration()
{
    const QStringList expected = {"qCustom", "qIncluir", "qAlterar", "qCancelar", "qGravar", "qExcluir",
                                  "qPrimeiro", "qAnterior", "qProximo", "qUltimo", "qPesquisar", "qAtualizar",
                                  "qFechar", "qVoltar", "qConfirmar", "qSair", "qImprimir", "qVisualiza",
                                  "qPreview", "qGrafico", "qPrintSetup", "qCalculadora", "qCalcFita", "qCD",
                                  "qNovo"};
    for (const QMetaEnum e : {QMetaEnum::fromType<qBotoes::TKindPersonalizado>(),
                              QMetaEnum::fromType<qbotoes2::TKindPersonalizado>()}) {
        QCOMPARE(e.keyCount(), 25);
        for (int i = 0; i < e.keyCount(); ++i) {
            QCOMPARE(QString::fromLatin1(e.key(i)), expected[i]);
            QCOMPARE(e.value(i), i);
        }
    }
    QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<qBotoes::TKindPersonalizado>().scope()), QStringLiteral("qBotoes"));
    QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<qbotoes2::TKindPersonalizado>().scope()), QStringLiteral("qbotoes2"));
}

void TstQBotoes::registration()
{
    QCOMPARE(classes::GetClass(QStringLiteral("TqBitBtn")), &TqBitBtn::staticMetaObject);
    QCOMPARE(classes::GetClass(QStringLiteral("tqbitbtn2")), &TqBitBtn2::staticMetaObject);
    QVERIFY(TqBitBtn::staticMetaObject.inherits(&vcl::TBitBtn::staticMetaObject));
    QVERIFY(TqBitBtn2::staticMetaObject.inherits(&vcl::TBitBtn::staticMetaObject));
    QVERIFY(qvuteis::UnitCounter("qBotoes") != INT32_MIN);
    QVERIFY(qvuteis::UnitCounter("qbotoes2") != INT32_MIN);
}

void TstQBotoes::newButtons()
{
    TqBitBtn b1(nullptr);
    QCOMPARE(int(b1.KindPersonalizado()), int(qBotoes::qCustom));
    QCOMPARE(b1.Width(), vcl::TBitBtn(nullptr).Width());
    QCOMPARE(b1.Height(), vcl::TBitBtn(nullptr).Height());
    QVERIFY(b1.Glyph()->Empty());
    QVERIFY(b1.Caption().isEmpty());
    QVERIFY(b1.GetCustom());
    TqBitBtn2 b2(nullptr);
    QCOMPARE(int(b2.getKindPersonalizado()), int(qbotoes2::qCustom));
    QCOMPARE(b2.Width(), 90);
    QCOMPARE(b2.Height(), 44);
    QVERIFY(b2.Glyph()->Empty());
    QVERIFY(b2.GetCustom());
    // About is backed by its own field and read by nothing else.
    b2.SetAbout(QStringLiteral("Sobre"));
    QCOMPARE(b2.property("About").toString(), QStringLiteral("Sobre"));
    QCOMPARE(b2.Caption(), QString());
}

void TstQBotoes::presets_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QSize>("glyphSize");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QSize>("size");

    const int T = vcl::blGlyphTop;
    const int L = vcl::blGlyphLeft;
    const QSize k(Keep, Keep);
    const QSize g32(32, 32);
    struct Row {
        const char *glyph;
        QSize glyphSize;
        const char *caption;
        const char *hint;
        int layout;
        int spacing;
        QSize size;
    };
    const Row gen1[] = {
        {"qIncluir", g32, "&Incluir", "Inclui o registro atual.", T, -5, {44, 44}},
        {"qAlterar", g32, "&Alterar", "Altera o registro atual.", T, -6, {44, 44}},
        {"qCancelar", g32, "&Cancelar", "Cancela o registro atual. Abandona as Mudanças", T, -6, {44, 44}},
        {"qGravar", g32, "&Gravar", "Grava o registro atual.", T, -6, {44, 44}},
        {"qExcluir", g32, "&Excluir", "Exclui o registro atual.", T, -4, {44, 44}},
        {"qPrimeiro", g32, "P&rimeiro", "Posiciona no primeiro registro.", T, -6, {44, 44}},
        {"qAnterior", g32, "Anteri&or", "Posiciona no registro anterior.", T, -6, {44, 44}},
        {"qProximo", g32, "&Proximo", "Posiciona no próximo registro.", T, -6, {44, 44}},
        {"qUltimo", g32, "&Ultimo", "Posiciona no último registro.", T, -6, {44, 44}},
        {"qPesquisar", g32, nullptr, nullptr, T, -6, {44, 44}},
        {"qAtualizar", {25, 25}, "A&tualizar", "Atualiza a tabela.", T, -2, {44, 44}},
        {"qFechar", g32, "&Fechar", "Fecha o formulario atual.", T, -8, {44, 44}},
        {"qVoltar", g32, "&Fechar", "Fecha o formulario atual.", L, 4, {84, 40}},
        {"qConfirma", {18, 19}, "&Confirma", "Confirma a seleção.", L, 4, {84, 40}},
        {"qSair", {16, 16}, "Sair", "Fecha o formulario atual.", Keep, Keep, k},
        {"qImprimir", g32, "Im&primir", "Imprimir.", L, 4, {84, 40}},
        {"qVisualiza", g32, "&Visualiza", "Visualiza o relatório.", T, Keep, k},
        {"qPreview", g32, "&Visualiza", "Visualiza o relatório.", L, 4, {84, 40}},
        {"qGrafico", g32, "&Grafico", "Visualiza o Grafico.", L, 4, {84, 40}},
        {"qCONFIG_IMPRESSORA", g32, nullptr, "Seleciona a Impressora.", L, Keep, {50, 46}},
        {"qCALCULADORA", g32, "&Calculadora", "Calculadora", Keep, Keep, k},
        {"qCALC_FITA", g32, "&Calculadora", "Calculadora", Keep, Keep, k},
        {"qCD", g32, nullptr, nullptr, Keep, Keep, k},
        {"qNovo", {16, 16}, "&Novo", "Inclui um novo registro.", Keep, Keep, k},
    };
    const Row gen2[] = {
        {"qIncluir2", g32, "&Incluir", "Inclui o registro atual.", L, -5, k},
        {"qAlterar2", g32, "&Alterar", "Altera o registro atual.", L, -6, k},
        {"qCancelar2", g32, "Ca&ncelar", "Cancela o registro atual. Abandona as Mudanças", L, -6, k},
        {"qGravar2", g32, "&Gravar", "Grava o registro atual.", L, -6, k},
        {"qExcluir2", g32, "&Excluir", "Exclui o registro atual.", L, -4, k},
        {"qPrimeiro2", g32, "P&rimeiro", "Posiciona no primeiro registro.", L, -6, k},
        {"qAnterior2", g32, "Anteri&or", "Posiciona no registro anterior.", L, -6, k},
        {"qProximo2", g32, "&Próximo", "Posiciona no próximo registro.", L, -6, k},
        {"qUltimo2", g32, "&Último", "Posiciona no último registro.", L, -6, k},
        {"qPesquisar2", g32, nullptr, nullptr, L, -6, k},
        {"qAtualizar2", g32, "A&tualizar", "Atualiza a tabela.", L, -2, k},
        {"qFechar2", g32, "&Fechar", "Fecha o formulario atual.", L, -8, k},
        {"qVoltar2", g32, "&Fechar", "Fecha o formulario atual.", L, 4, k},
        {"qConfirma2", g32, "&Confirma", "Confirma a seleção.", L, 4, k},
        {"qSair2", g32, "Sair", "Fecha o formulario atual.", Keep, Keep, k},
        {"qImprimir2", g32, "Im&primir", "Imprimir.", L, 4, k},
        {"qVisualiza2", g32, "&Visualiza", "Visualiza o relatório.", L, Keep, k},
        {"qPreview2", g32, "&Visualiza", "Visualiza o relatório.", L, 4, k},
        {"qGrafico2", g32, "&Grafico", "Visualiza o Grafico.", L, 4, k},
        {"qCONFIG_IMPRESSORA2", g32, nullptr, "Seleciona a Impressora.", L, Keep, k},
        {"qCALCULADORA2", g32, "&Calculadora", "Calculadora", Keep, Keep, k},
        {"qCALC_FITA2", g32, "&Calculadora", "Calculadora", Keep, Keep, k},
        {"qCD2", g32, nullptr, nullptr, Keep, Keep, k},
        {"qNovo2", g32, "&Novo", "Inclui um novo registro.", Keep, Keep, k},
    };
    for (int gen = 1; gen <= 2; ++gen) {
        const Row *rows = gen == 1 ? gen1 : gen2;
        for (int i = 0; i < 24; ++i) {
            const Row &r = rows[i];
            const int kind = i + 1;
            QTest::addRow("gen%d %s", gen, qPrintable(kindName(kind)))
                << gen << kind << QString::fromLatin1(r.glyph) << r.glyphSize
                << (r.caption ? QString::fromUtf8(r.caption) : KeepText)
                << (r.hint ? QString::fromUtf8(r.hint) : KeepText) << r.layout << r.spacing << r.size;
        }
    }
}

template <class B> void checkPreset()
{
    QFETCH(int, kind);
    QFETCH(QString, glyph);
    QFETCH(QSize, glyphSize);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, layout);
    QFETCH(int, spacing);
    QFETCH(QSize, size);

    B b(nullptr);
    // A button with something of everything before the preset comes.
    b.SetCaption(QStringLiteral("Antes"));
    b.SetHint(QStringLiteral("Dica antes"));
    b.SetLayout(vcl::blGlyphBottom);
    b.SetSpacing(9);
    b.SetBounds(3, 5, 61, 33);
    b.SetModalResult(vcl::mrIgnore);
    b.SetNumGlyphs(2);
    vcl::TBitmap old;
    old.SetImage(smallGlyph(Qt::red));
    b.SetGlyph(&old);

    setKind(&b, kind);

    QCOMPARE(Gen<B>::kind(&b), kind);
    QVERIFY(!b.GetCustom());
    QCOMPARE(b.Caption(), caption == KeepText ? QStringLiteral("Antes") : caption);
    QCOMPARE(b.Hint(), hint == KeepText ? QStringLiteral("Dica antes") : hint);
    QCOMPARE(int(b.Layout()), layout == Keep ? int(vcl::blGlyphBottom) : layout);
    QCOMPARE(b.Spacing(), spacing == Keep ? 9 : spacing);
    QCOMPARE(QSize(b.Width(), b.Height()), size.width() == Keep ? QSize(61, 33) : size);
    QCOMPARE(QPoint(b.Left(), b.Top()), QPoint(3, 5));
    QCOMPARE(b.ModalResult(), vcl::mrNone);
    QCOMPARE(b.NumGlyphs(), 1);
    QCOMPARE(b.Cancel(), kind == qBotoes::qSair);
    QVERIFY(!b.Default());
    const QImage expected = resourceImage(glyph);
    QVERIFY2(!expected.isNull(), qPrintable(glyph));
    QCOMPARE(expected.size(), glyphSize);
    QCOMPARE(QSize(b.Glyph()->Width(), b.Glyph()->Height()), glyphSize);
    QCOMPARE(argb(b.Glyph()->Image()), expected);
}

void TstQBotoes::presets()
{
    QFETCH(int, gen);
    if (gen == 1)
        checkPreset<TqBitBtn>();
    else
        checkPreset<TqBitBtn2>();
}

void TstQBotoes::presetGlyphLoader()
{
    vcl::TBitmap glyph;
    glyph.LoadFromResourceName(QStringLiteral("QINCLUIR"));
    QCOMPARE(argb(glyph.Image()), resourceImage(QStringLiteral("qIncluir")));
    glyph.LoadFromResourceName(QStringLiteral("qconfig_impressora2"));
    QCOMPARE(argb(glyph.Image()), resourceImage(QStringLiteral("qCONFIG_IMPRESSORA2")));
    // A bitmap that is not there leaves the glyph empty, silently.
    glyph.LoadFromResourceName(QStringLiteral("qNaoExiste"));
    QVERIFY(glyph.Empty());
    glyph.SetImage(smallGlyph(Qt::blue));
    glyph.LoadFromResourceName(QStringLiteral("../bitmaps/qIncluir"));
    QVERIFY(glyph.Empty());
}

void TstQBotoes::applyTwiceIsOnce_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("kind");
    for (int gen = 1; gen <= 2; ++gen)
        for (int kind : {qBotoes::qCustom, qBotoes::qIncluir, qBotoes::qSair, qBotoes::qPrintSetup, qBotoes::qCD,
                         qBotoes::qNovo})
            QTest::addRow("gen%d %s", gen, qPrintable(kindName(kind))) << gen << kind;
}

template <class B> void checkTwice(int kind)
{
    B once(nullptr);
    B twice(nullptr);
    for (B *b : {&once, &twice}) {
        b->SetCaption(QStringLiteral("X"));
        b->SetBounds(0, 0, 70, 30);
        b->SetModalResult(vcl::mrOk);
    }
    setKind(&once, kind);
    setKind(&twice, kind);
    setKind(&twice, kind);
    QCOMPARE(snapshot(&twice), snapshot(&once));
}

void TstQBotoes::applyTwiceIsOnce()
{
    QFETCH(int, gen);
    QFETCH(int, kind);
    if (gen == 1)
        checkTwice<TqBitBtn>(kind);
    else
        checkTwice<TqBitBtn2>(kind);
}

void TstQBotoes::customAfterPreset_data()
{
    QTest::addColumn<int>("gen");
    QTest::newRow("first generation") << 1;
    QTest::newRow("second generation") << 2;
}

template <class B> void checkCustomAfterPreset(int gen)
{
    B b(nullptr);
    setKind(&b, qBotoes::qConfirmar);
    // What a designer may set on the preset button without making it custom.
    b.SetModalResult(vcl::mrOk);
    b.SetNumGlyphs(2);
    const QStringList before = snapshot(&b);
    setKind(&b, qBotoes::qCustom);
    QVERIFY(b.GetCustom());
    QCOMPARE(b.Caption(), QStringLiteral("&Confirma"));
    QCOMPARE(b.Hint(), QStringLiteral("Confirma a seleção."));
    QVERIFY(!b.Glyph()->Empty());
    if (gen == 1) {
        // Nothing but the kind changes.
        QStringList expected = before;
        expected[10] = QStringLiteral("qCustom");
        expected[11] = QStringLiteral("0");
        QCOMPARE(snapshot(&b), expected);
        QCOMPARE(b.ModalResult(), vcl::mrOk);
        QCOMPARE(b.NumGlyphs(), 2);
    } else {
        QCOMPARE(b.ModalResult(), vcl::mrNone);
        QCOMPARE(b.NumGlyphs(), 1);
    }
}

void TstQBotoes::customAfterPreset()
{
    QFETCH(int, gen);
    if (gen == 1)
        checkCustomAfterPreset<TqBitBtn>(gen);
    else
        checkCustomAfterPreset<TqBitBtn2>(gen);
}

void TstQBotoes::repaint_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("gen1 qCustom") << 1 << int(qBotoes::qCustom) << false;
    QTest::newRow("gen1 qGravar") << 1 << int(qBotoes::qGravar) << true;
    QTest::newRow("gen2 qCustom") << 2 << int(qBotoes::qCustom) << true;
    QTest::newRow("gen2 qGravar") << 2 << int(qBotoes::qGravar) << true;
}

template <class B> void checkRepaint(int kind, bool repaints)
{
    vcl::TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto *b = new B(&form);
    b->SetParent(&form);
    b->SetBounds(10, 10, 90, 44);
    setKind(b, qBotoes::qIncluir);
    QVERIFY(vcl::testing::showActive(&form));
    QTest::qWait(50);
    PaintCounter counter;
    b->Handle()->installEventFilter(&counter);
    setKind(b, kind);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    b->Handle()->removeEventFilter(&counter);
    form.Hide();
    QCOMPARE(counter.count > 0, repaints);
}

void TstQBotoes::repaint()
{
    QFETCH(int, gen);
    QFETCH(int, kind);
    QFETCH(bool, repaints);
    if (gen == 1)
        checkRepaint<TqBitBtn>(kind, repaints);
    else
        checkRepaint<TqBitBtn2>(kind, repaints);
}

void TstQBotoes::captionOrHintMakesCustom_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("value");
    for (int gen = 1; gen <= 2; ++gen) {
        QTest::addRow("gen%d caption", gen) << gen << "Caption" << "&Salvar";
        QTest::addRow("gen%d the preset's own caption", gen) << gen << "Caption" << "&Gravar";
        QTest::addRow("gen%d hint", gen) << gen << "Hint" << "Grava tudo.";
        QTest::addRow("gen%d the preset's own hint", gen) << gen << "Hint" << "Grava o registro atual.";
        QTest::addRow("gen%d caption as a property", gen) << gen << "property Caption" << "&Gravar";
    }
}

template <class B> void checkMakesCustom(const QString &what, const QString &value)
{
    B b(nullptr);
    setKind(&b, qBotoes::qGravar);
    const QStringList preset = snapshot(&b);
    if (what == QLatin1String("Caption"))
        b.SetCaption(value);
    else if (what == QLatin1String("Hint"))
        b.SetHint(value);
    else
        QVERIFY(b.setProperty("Caption", value));
    QVERIFY(b.GetCustom());
    QCOMPARE(Gen<B>::kind(&b), int(qBotoes::qCustom));
    // Everything else the preset gave stays.
    const QStringList now = snapshot(&b);
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13})
        QCOMPARE(now[i], preset[i]);
    QCOMPARE(what == QLatin1String("Hint") ? b.Caption() : b.Hint(),
             what == QLatin1String("Hint") ? QStringLiteral("&Gravar") : QStringLiteral("Grava o registro atual."));
    QCOMPARE(what == QLatin1String("Hint") ? b.Hint() : b.Caption(), value);
    // Caption, hint and glyph are stored from now on.
    for (const char *p : {"Caption", "Hint", "Glyph"})
        QVERIFY2(classes::IsPropertyStored(&b, p), p);
}

void TstQBotoes::captionOrHintMakesCustom()
{
    QFETCH(int, gen);
    QFETCH(QString, what);
    QFETCH(QString, value);
    if (gen == 1)
        checkMakesCustom<TqBitBtn>(what, value);
    else
        checkMakesCustom<TqBitBtn2>(what, value);
}

void TstQBotoes::cancelStays_data() { customAfterPreset_data(); }

template <class B> void checkCancelStays()
{
    auto [form, b] = formWithButton<B>();
    setKind(b, qBotoes::qSair);
    QVERIFY(b->Cancel());
    setKind(b, qBotoes::qIncluir);
    QVERIFY(b->Cancel());
    setKind(b, qBotoes::qCustom);
    QVERIFY(b->Cancel());
    setKind(b, qBotoes::qIncluir);
    const QByteArray text = classes::WriteComponent(form.get());
    QVERIFY(writtenProperties(text, QStringLiteral("B")).contains(QStringLiteral("Cancel")));
    std::unique_ptr<classes::TComponent> holder;
    B *read = readBack<B>(text, holder);
    QVERIFY(read);
    QVERIFY(read->Cancel());
    QCOMPARE(Gen<B>::kind(read), int(qBotoes::qIncluir));
}

void TstQBotoes::cancelStays()
{
    QFETCH(int, gen);
    if (gen == 1)
        checkCancelStays<TqBitBtn>();
    else
        checkCancelStays<TqBitBtn2>();
}

void TstQBotoes::storing_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("kindWritten");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("notStored");
    const QStringList texts = {"Caption", "Hint", "Glyph.Data"};
    for (int gen = 1; gen <= 2; ++gen) {
        QTest::addRow("gen%d preset", gen) << gen << "preset" << "qGravar" << QStringList() << texts;
        QTest::addRow("gen%d custom", gen) << gen << "custom" << "qCustom" << texts << QStringList();
        QTest::addRow("gen%d preset then caption", gen) << gen << "caption" << "qCustom" << texts << QStringList();
        QTest::addRow("gen%d preset then hint", gen) << gen << "hint" << "qCustom" << texts << QStringList();
        QTest::addRow("gen%d preset then glyph", gen) << gen << "glyph" << "qGravar" << QStringList() << texts;
        QTest::addRow("gen%d about", gen) << gen << "about" << "qGravar" << QStringList() << QStringList({"About"});
        QTest::addRow("gen%d custom about", gen)
            << gen << "custom about" << "qCustom" << QStringList() << QStringList({"About", "Caption", "Hint"});
    }
}

template <class B> void checkStoring(const QString &scenario, const QString &kindWritten, const QStringList &stored,
                                     const QStringList &notStored)
{
    auto [form, b] = formWithButton<B>();
    b->SetBounds(8, 16, 90, 44);
    vcl::TBitmap other;
    other.SetImage(smallGlyph(Qt::darkGreen));
    if (scenario == QLatin1String("custom")) {
        b->SetCaption(QStringLiteral("&Ok?"));
        b->SetHint(QStringLiteral("Dica própria"));
        b->SetGlyph(&other);
    } else if (scenario.endsWith(QLatin1String("about"))) {
        if (scenario == QLatin1String("about"))
            setKind(b, qBotoes::qGravar);
        b->SetAbout(QStringLiteral("Botões qvuteis"));
    } else {
        setKind(b, qBotoes::qGravar);
        if (scenario == QLatin1String("caption"))
            b->SetCaption(QStringLiteral("Salvar"));
        else if (scenario == QLatin1String("hint"))
            b->SetHint(QStringLiteral("Salva tudo"));
        else if (scenario == QLatin1String("glyph"))
            b->SetGlyph(&other);
    }
    const QStringList before = snapshot(b);
    const QByteArray text = classes::WriteComponent(form.get());
    const QStringList props = writtenProperties(text, QStringLiteral("B"));
    QVERIFY2(!props.isEmpty(), text.constData());
    // The kind is always written, and last.
    QCOMPARE(props.last(), QStringLiteral("KindPersonalizado"));
    QVERIFY2(text.contains("KindPersonalizado = " + kindWritten.toLatin1()), text.constData());
    for (const QString &p : stored)
        QVERIFY2(props.contains(p), qPrintable(p + QLatin1String(" missing in\n") + QString::fromUtf8(text)));
    for (const QString &p : notStored)
        QVERIFY2(!props.contains(p), qPrintable(p + QLatin1String(" stored in\n") + QString::fromUtf8(text)));

    std::unique_ptr<classes::TComponent> holder;
    B *read = readBack<B>(text, holder);
    QVERIFY(read);
    QStringList after = snapshot(read);
    if (scenario == QLatin1String("glyph")) {
        // The glyph set by hand was not stored: the preset's is back.
        QCOMPARE(argb(read->Glyph()->Image()), resourceImage(QString::fromLatin1(
                                                   std::is_same_v<B, TqBitBtn> ? "qGravar" : "qGravar2")));
        QCOMPARE(after.mid(0, 12), before.mid(0, 12));
    } else {
        QCOMPARE(after, before);
    }
    QVERIFY(read->About().isEmpty());
    // Written again, the description is the same.
    QCOMPARE(QString::fromUtf8(classes::WriteComponent(holder.get())), QString::fromUtf8(text));
}

void TstQBotoes::storing()
{
    QFETCH(int, gen);
    QFETCH(QString, scenario);
    QFETCH(QString, kindWritten);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, notStored);
    if (gen == 1)
        checkStoring<TqBitBtn>(scenario, kindWritten, stored, notStored);
    else
        checkStoring<TqBitBtn2>(scenario, kindWritten, stored, notStored);
}

void TstQBotoes::loadOverridesStored_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("numGlyphs");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("spacing");
    const int B = vcl::blGlyphBottom;
    const int L = vcl::blGlyphLeft;
    const int T = vcl::blGlyphTop;
    const QSize stored(200, 100);
    // Description: ModalResult = 1, 200 x 100, NumGlyphs = 2, blGlyphBottom, Spacing = 9.
    QTest::newRow("gen1 custom keeps ModalResult") << "TqBitBtn" << "qCustom" << 1 << stored << 2 << B << 9;
    QTest::newRow("gen2 custom clears ModalResult") << "TqBitBtn2" << "qCustom" << 0 << stored << 1 << B << 9;
    QTest::newRow("gen1 qVoltar") << "TqBitBtn" << "qVoltar" << 0 << QSize(84, 40) << 1 << L << 4;
    QTest::newRow("gen1 qConfirmar") << "TqBitBtn" << "qConfirmar" << 0 << QSize(84, 40) << 1 << L << 4;
    QTest::newRow("gen1 qImprimir") << "TqBitBtn" << "qImprimir" << 0 << QSize(84, 40) << 1 << L << 4;
    QTest::newRow("gen1 qPreview") << "TqBitBtn" << "qPreview" << 0 << QSize(84, 40) << 1 << L << 4;
    QTest::newRow("gen1 qGrafico") << "TqBitBtn" << "qGrafico" << 0 << QSize(84, 40) << 1 << L << 4;
    QTest::newRow("gen1 qPrintSetup") << "TqBitBtn" << "qPrintSetup" << 0 << QSize(50, 46) << 1 << L << 9;
    QTest::newRow("gen1 qIncluir") << "TqBitBtn" << "qIncluir" << 0 << QSize(44, 44) << 1 << T << -5;
    QTest::newRow("gen1 qVisualiza") << "TqBitBtn" << "qVisualiza" << 0 << stored << 1 << T << 9;
    for (const char *k : {"qSair", "qCalculadora", "qCalcFita", "qCD", "qNovo"})
        QTest::addRow("gen1 %s", k) << "TqBitBtn" << k << 0 << stored << 1 << B << 9;
    QTest::newRow("gen2 qVoltar") << "TqBitBtn2" << "qVoltar" << 0 << stored << 1 << L << 4;
    QTest::newRow("gen2 qPrintSetup") << "TqBitBtn2" << "qPrintSetup" << 0 << stored << 1 << L << 9;
    QTest::newRow("gen2 qSair") << "TqBitBtn2" << "qSair" << 0 << stored << 1 << B << 9;
}

void TstQBotoes::loadOverridesStored()
{
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    QFETCH(int, modalResult);
    QFETCH(QSize, size);
    QFETCH(int, numGlyphs);
    QFETCH(int, layout);
    QFETCH(int, spacing);
    const QByteArray text = "object F: TForm\n"
                            "  object B: " + cls.toLatin1() + "\n"
                            "    Left = 4\n    Top = 6\n    Width = 200\n    Height = 100\n"
                            "    ModalResult = 1\n    Caption = 'Guardado'\n"
                            "    Layout = blGlyphBottom\n    NumGlyphs = 2\n    Spacing = 9\n"
                            "    KindPersonalizado = " + kind.toLatin1() + "\n"
                            "  end\nend\n";
    std::unique_ptr<classes::TComponent> holder(classes::CreateComponentFromText(text, nullptr));
    auto *b = qobject_cast<vcl::TBitBtn *>(holder->FindComponent(QStringLiteral("B")));
    QVERIFY(b);
    QCOMPARE(b->property("KindPersonalizado").toString(), kind);
    QCOMPARE(b->ModalResult(), modalResult);
    QCOMPARE(QSize(b->Width(), b->Height()), size);
    QCOMPARE(QPoint(b->Left(), b->Top()), QPoint(4, 6));
    QCOMPARE(b->NumGlyphs(), numGlyphs);
    QCOMPARE(int(b->Layout()), layout);
    QCOMPARE(b->Spacing(), spacing);
}

void TstQBotoes::noCaptionKindsAfterLoad_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hint");
    for (const char *cls : {"TqBitBtn", "TqBitBtn2"}) {
        QTest::addRow("%s qPesquisar", cls) << cls << "qPesquisar" << "";
        QTest::addRow("%s qCD", cls) << cls << "qCD" << "";
        QTest::addRow("%s qPrintSetup", cls) << cls << "qPrintSetup" << "Seleciona a Impressora.";
    }
}

void TstQBotoes::noCaptionKindsAfterLoad()
{
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    QFETCH(QString, hint);
    const QByteArray text = "object F: TForm\n  object B: " + cls.toLatin1() + "\n    KindPersonalizado = " +
                            kind.toLatin1() + "\n  end\nend\n";
    std::unique_ptr<classes::TComponent> holder(classes::CreateComponentFromText(text, nullptr));
    auto *b = qobject_cast<vcl::TBitBtn *>(holder->FindComponent(QStringLiteral("B")));
    QVERIFY(b);
    QCOMPARE(b->Caption(), QString());
    QCOMPARE(b->Hint(), hint);
    QVERIFY(!b->Glyph()->Empty());
}

void TstQBotoes::invalidKind()
{
    TqBitBtn b(nullptr);
    setKind(&b, qBotoes::qGravar);
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, b.GravaKindPersonalizado(qBotoes::TKindPersonalizado(25)));
    QCOMPARE(int(b.KindPersonalizado()), int(qBotoes::qGravar));
    TqBitBtn2 b2(nullptr);
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, b2.GravaKindPersonalizado(qbotoes2::TKindPersonalizado(200)));
    QCOMPARE(int(b2.getKindPersonalizado()), int(qbotoes2::qCustom));
    // A description naming no kind of the enumeration is refused.
    const QByteArray text = "object F: TForm\n  object B: TqBitBtn2\n    KindPersonalizado = qSalvar\n  end\nend\n";
    QVERIFY_THROWS_EXCEPTION(classes::EReadError, classes::CreateComponentFromText(text, nullptr));
}

// The size each preset is drawn at: its own, or (kinds that keep the size)
// the one a designer gives it, as in the preset sheet.
QSize drawnSize(int gen, int kind)
{
    const bool calculator = kind == qBotoes::qCalculadora || kind == qBotoes::qCalcFita;
    if (gen == 2)
        return {calculator ? 108 : 90, 44};
    if (kind == qBotoes::qVisualiza)
        return {64, 56};
    return {calculator ? 108 : 84, 40};
}

/// Bounding box of the pixels that differ between two renderings.
QRect differing(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

/// Bounding box of the pixels a glyph draws (its transparent colour left out).
QRect glyphInk(const vcl::TBitmap *glyph)
{
    vcl::TBitmap copy;
    copy.Assign(glyph);
    copy.SetTransparent(true);
    const QImage image = copy.DrawImage().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage render(vcl::TBitBtn *b) { return b->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void TstQBotoes::captionAndGlyphFit_data()
{
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("kind");
    for (int gen = 1; gen <= 2; ++gen)
        for (int kind = 1; kind <= 24; ++kind)
            QTest::addRow("gen%d %s", gen, qPrintable(kindName(kind))) << gen << kind;
}

template <class B> void checkFit(int gen, int kind)
{
    B b(nullptr);
    const QSize size = drawnSize(gen, kind);
    b.SetBounds(0, 0, size.width(), size.height());
    setKind(&b, kind);
    const QRect inside = QRect(0, 0, b.Width(), b.Height()).adjusted(2, 2, -2, -2);
    const QImage full = render(&b);
    QCOMPARE(full.size(), QSize(b.Width(), b.Height()));

    // The glyph: every pixel it has is drawn, inside the button.
    const QRect ownInk = glyphInk(b.Glyph());
    QVERIFY(!ownInk.isEmpty());
    vcl::TBitmap blank;
    QImage empty = b.Glyph()->Image().convertToFormat(QImage::Format_RGB32);
    empty.fill(empty.pixel(0, empty.height() - 1));
    blank.SetImage(empty);
    const QString caption = b.Caption();
    {
        vcl::TBitmap keep;
        keep.Assign(b.Glyph());
        b.SetGlyph(&blank);
        const QImage noGlyph = render(&b);
        b.SetGlyph(&keep);
        const QRect glyph = differing(full, noGlyph);
        QVERIFY2(inside.contains(glyph), qPrintable(QStringLiteral("glyph %1,%2 %3x%4").arg(glyph.x()).arg(glyph.y()).arg(glyph.width()).arg(glyph.height())));
        QCOMPARE(glyph.size(), ownInk.size());

        if (caption.isEmpty())
            return;
        // The caption: drawn whole (as wide and tall as its letters need),
        // inside the button and apart from the glyph.
        const vcl::TColor color = b.Font()->Color();
        b.Font()->SetColor(vcl::clBtnFace);
        const QImage noText = render(&b);
        b.Font()->SetColor(color);
        const QRect text = differing(full, noText);
        QString plain = caption;
        plain.remove(QLatin1Char('&'));
        const QRect letters = QFontMetrics(b.Font()->ToQFont()).tightBoundingRect(plain);
        const QString where = QStringLiteral("caption %1,%2 %3x%4, glyph %5,%6 %7x%8, letters %9x%10")
                                  .arg(text.x()).arg(text.y()).arg(text.width()).arg(text.height())
                                  .arg(glyph.x()).arg(glyph.y()).arg(glyph.width()).arg(glyph.height())
                                  .arg(letters.width()).arg(letters.height());
        QVERIFY2(!text.isEmpty(), qPrintable(where));
        QVERIFY2(text.width() >= letters.width() - 1, qPrintable(where));
        QVERIFY2(text.height() >= letters.height() - 1, qPrintable(where));
        QVERIFY2(inside.contains(text.adjusted(-1, 0, 1, 0)), qPrintable(where));
        QVERIFY2(!text.intersects(glyph.adjusted(-1, -1, 1, 1)), qPrintable(where)); // a pixel apart at least
    }
}

void TstQBotoes::captionAndGlyphFit()
{
    QFETCH(int, gen);
    QFETCH(int, kind);
    if (gen == 1)
        checkFit<TqBitBtn>(gen, kind);
    else
        checkFit<TqBitBtn2>(gen, kind);
}

void TstQBotoes::sheet()
{
    using namespace vcl;
    TForm form(nullptr);
    form.SetCaption(QStringLiteral("Botões de ação - qvuteis"));
    form.SetBorderStyle(bsSingle);
    form.SetBorderIcons(TBorderIcons(biSystemMenu | biMinimize));
    const int cellW = 112;
    const int cols = 6;
    const int margin = 8;
    const int panelW = cols * cellW + 2 * margin;
    auto section = [&](int top, int height, const QString &title) {
        auto *label = new TLabel(&form);
        label->SetParent(&form);
        label->SetBounds(margin + 4, top, 300, 16);
        label->Font()->SetStyle(TFontStyles(fsBold));
        label->SetCaption(title);
        auto *panel = new TPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(margin, top + 18, panelW, height);
        panel->SetBevelOuter(bvLowered);
        return panel;
    };
    auto cellLabel = [&](TPanel *panel, int x, int y, int kind) {
        auto *name = new TLabel(&form);
        name->SetParent(panel);
        name->SetAutoSize(false);
        name->SetAlignment(taCenter);
        name->SetBounds(x, y, cellW, 14);
        name->Font()->SetColor(clGray);
        name->SetCaption(kindName(kind));
    };
    // First generation: sizes differ by kind; the kinds that keep their size
    // get one a designer would give them.
    const int rowH1 = 76;
    TPanel *p1 = section(margin, 4 * rowH1 + 8, QStringLiteral("Primeira geração: TqBitBtn (qBotoes)"));
    for (int i = 0; i < 24; ++i) {
        const int kind = i + 1;
        auto *b = new TqBitBtn(&form);
        b->SetParent(p1);
        const bool calculator = kind == qBotoes::qCalculadora || kind == qBotoes::qCalcFita;
        if (kind == qBotoes::qVisualiza)
            b->SetBounds(0, 0, 64, 56);
        else
            b->SetBounds(0, 0, calculator ? 108 : 84, 40);
        b->GravaKindPersonalizado(qBotoes::TKindPersonalizado(kind));
        const int cx = margin + (i % cols) * cellW;
        const int cy = 6 + (i / cols) * rowH1;
        b->SetLeft(cx + (cellW - b->Width()) / 2);
        b->SetTop(cy + (56 - b->Height()) / 2);
        cellLabel(p1, cx, cy + 58, kind);
    }
    const int rowH2 = 66;
    const int top2 = p1->Top() + p1->Height() + 12;
    TPanel *p2 = section(top2, 4 * rowH2 + 8, QStringLiteral("Segunda geração: TqBitBtn2 (qbotoes2)"));
    for (int i = 0; i < 24; ++i) {
        const int kind = i + 1;
        auto *b = new TqBitBtn2(&form);
        b->SetParent(p2);
        if (kind == qbotoes2::qCalculadora || kind == qbotoes2::qCalcFita)
            b->SetWidth(108);
        b->GravaKindPersonalizado(qbotoes2::TKindPersonalizado(kind));
        const int cx = margin + (i % cols) * cellW;
        const int cy = 6 + (i / cols) * rowH2;
        b->SetLeft(cx + (cellW - b->Width()) / 2);
        b->SetTop(cy);
        cellLabel(p2, cx, cy + 46, kind);
    }
    form.SetClientSize(panelW + 2 * margin, p2->Top() + p2->Height() + margin);
    QVERIFY(testing::showActive(&form));
    QTest::qWait(50);
    const QImage picture = form.GrabWindow();
    QCOMPARE(picture.size(), QSize(form.Width(), form.Height()));
    testing::screenshot(picture, QStringLiteral("qbotoes_presets"));
    form.Hide();
}

QTEST_MAIN(TstQBotoes)
#include "tst_qbotoes.moc"
