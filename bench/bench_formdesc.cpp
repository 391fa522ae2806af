// Reading and writing form descriptions: a form of N labelled edits and
// buttons in panels, the shape of the package's data forms.
#include "ClassRegistry.h"
#include "Component.h"
#include "FormDescription.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

namespace bench {

class TBenchFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_CLASSINFO("Default.Name", "'Tahoma'")
    Q_CLASSINFO("Default.Height", "-11")
public:
    using QObject::QObject;
    QString Name() const { return m_name; }
    void SetName(const QString &s) { m_name = s; }
    int Height() const { return m_height; }
    void SetHeight(int h) { m_height = h; }

private:
    QString m_name = QStringLiteral("Tahoma");
    int m_height = -11;
};

class TBenchControl : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(bench::TBenchFont *Font READ Font)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_CLASSINFO("Default.Align", "alNone")
    Q_CLASSINFO("Default.Anchors", "[akLeft, akTop]")
    Q_CLASSINFO("Event.OnClick", "TNotifyEvent")
public:
    enum TAlign { alNone, alTop, alBottom, alClient };
    Q_ENUM(TAlign)
    enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
    Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
    Q_FLAG(TAnchors)

    Q_INVOKABLE explicit TBenchControl(classes::TComponent *owner)
        : TComponent(owner)
        , m_font(new TBenchFont(this))
    {
        PublishEvent("OnClick", &OnClick);
    }
    ~TBenchControl() override
    {
        for (TBenchControl *c : std::as_const(m_children))
            c->m_parent = nullptr;
        if (m_parent)
            m_parent->m_children.removeAll(this);
    }
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int Height() const { return m_height; }
    void SetHeight(int v) { m_height = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &s) { m_caption = s; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &s) { m_hint = s; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign a) { m_align = a; }
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors a) { m_anchors = a; }
    TBenchFont *Font() const { return m_font; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &d) { m_data = d; }
    classes::TNotifyEvent OnClick;

    TComponent *GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent *p) override
    {
        if (m_parent)
            m_parent->m_children.removeAll(this);
        m_parent = qobject_cast<TBenchControl *>(p);
        if (m_parent)
            m_parent->m_children << this;
    }
    QList<TComponent *> GetChildren() const override
    {
        QList<TComponent *> r;
        for (TBenchControl *c : m_children)
            r << c;
        return r;
    }

private:
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    QString m_caption, m_hint;
    TAlign m_align = alNone;
    TAnchors m_anchors = TAnchors(akLeft | akTop);
    TBenchFont *m_font;
    QByteArray m_data;
    TBenchControl *m_parent = nullptr;
    QList<TBenchControl *> m_children;
};

class TBenchForm : public TBenchControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBenchForm(classes::TComponent *owner) : TBenchControl(owner) {}
public slots:
    void ButtonClick(classes::TComponent *) {}
};

} // namespace bench

static QByteArray formText(int rows)
{
    QByteArray t = "object FrmBench: TBenchForm\n  Width = 640\n  Height = 480\n  Caption = 'Cadastro de empresas'\n";
    t += "  object Panel1: TBenchControl\n    Align = alClient\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        t += "    object lbl" + n + ": TBenchControl\n      Left = 8\n      Top = " + QByteArray::number(8 + 24 * i)
             + "\n      Width = 80\n      Height = 13\n      Caption = 'Razão social " + n + ":'\n    end\n";
        t += "    object edt" + n + ": TBenchControl\n      Left = 96\n      Top = " + QByteArray::number(4 + 24 * i)
             + "\n      Width = 300\n      Height = 21\n      Hint = 'Informe o valor do campo " + n
             + "'\n      Anchors = [akLeft, akTop, akRight]\n      Font.Name = 'Arial'\n    end\n";
    }
    t += "  end\n  object btnOk: TBenchControl\n    Left = 200\n    Top = 440\n    Width = 90\n    Height = 44\n"
         "    Caption = '&Confirma'\n    Data = {\n";
    for (int i = 0; i < 32; ++i)  // a 1 KiB glyph
        t += "      " + QByteArray(64, 'A') + "\n";
    t += "      }\n    OnClick = ButtonClick\n  end\nend\n";
    return t;
}

static void registerOnce()
{
    static const bool done = [] {
        classes::RegisterClasses<bench::TBenchControl, bench::TBenchForm>();
        return true;
    }();
    (void)done;
}

static void BM_ParseOnly(benchmark::State &state)
{
    const QByteArray text = formText(int(state.range(0)));
    for (auto _ : state)
        classes::CheckFormText(text);
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseOnly)->Arg(10)->Arg(100);

static void BM_ReadForm(benchmark::State &state)
{
    registerOnce();
    const QByteArray text = formText(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<classes::TComponent> form(classes::CreateComponentFromText(text));
        benchmark::DoNotOptimize(form.get());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * (2 * state.range(0) + 3));
}
BENCHMARK(BM_ReadForm)->Arg(10)->Arg(100);

static void BM_WriteForm(benchmark::State &state)
{
    registerOnce();
    std::unique_ptr<classes::TComponent> form(classes::CreateComponentFromText(formText(int(state.range(0)))));
    for (auto _ : state) {
        QByteArray out = classes::WriteComponent(form.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * (2 * state.range(0) + 3));
}
BENCHMARK(BM_WriteForm)->Arg(10)->Arg(100);

BENCHMARK_MAIN();

#include "bench_formdesc.moc"
