#include "TestComponents.h"

#include "ClassRegistry.h"
#include "FormDescription.h"

namespace test {

QStringList &Log()
{
    static QStringList log;
    return log;
}

TTestControl::TTestControl(classes::TComponent *owner)
    : TComponent(owner)
    , m_font(new TTestFont(this))
{
    PublishEvent("OnClick", &OnClick);
}

TTestControl::~TTestControl()
{
    // Children outlive this part of the object while TComponent frees them.
    for (const auto &c : std::as_const(m_children))
        if (c)
            c->m_parent = nullptr;
    SetParentComponent(nullptr);
}

void TTestControl::note(const char *prop)
{
    Log() << QStringLiteral("%1.%2%3").arg(Name(), QLatin1String(prop), Loading() ? QString() : QStringLiteral("!"));
}

void TTestControl::SetParentComponent(TComponent *parent)
{
    auto *p = qobject_cast<TTestControl *>(parent);
    if (parent && !p)
        throw rtl::Exception(QStringLiteral("%1 cannot hold controls").arg(parent->ClassName()));
    if (m_parent)
        m_parent->m_children.removeAll(this);
    m_parent = p;
    if (p)
        p->m_children.append(this);
}

QList<TComponent *> TTestControl::GetChildren() const
{
    QList<TComponent *> r;
    // Non-visual components the form owns come first, then the controls.
    if (!Owner() || !Owner()->inherits("test::TTestControl")) {
        for (int i = 0; i < ComponentCount(); ++i)
            if (!qobject_cast<TTestControl *>(Components(i)))
                r << Components(i);
    }
    for (const auto &c : m_children)
        if (c)
            r << c.data();
    return r;
}

void TTestControl::Loaded()
{
    Log() << QStringLiteral("Loaded:") + Name();
    TComponent::Loaded();
}

TTestButton::TTestButton(classes::TComponent *owner)
    : TTestControl(owner)
    , m_glyph(new TTestBitmap(this))
{
    SetWidth(75);
    SetHeight(25);
    PublishEvent("OnKeyDown", &OnKeyDown);
}

void TTestButton::SetKind(TKind k)
{
    note("Kind");
    m_kind = k;
    if (k == kCustom)
        return;
    m_modalResult = 0;
    if (k == kOk) {
        SetCaption(QStringLiteral("&Ok"));
        SetHint(QStringLiteral("Confirma a seleção."));
        SetWidth(84);
        SetHeight(40);
        m_glyph->SetData(QByteArray("\x42\x4d\x01\x02", 4));
    } else if (k == kSair) {
        SetCaption(QStringLiteral("Sair"));
        SetHint(QStringLiteral("Fecha o formulario atual."));
        m_glyph->SetData(QByteArray("\x42\x4d\x03", 3));
        m_cancel = true;
    }
}

void TTestTimer::Loaded()
{
    Log() << QStringLiteral("Loaded:") + Name();
    TComponent::Loaded();
}

void RegisterTestClasses()
{
    classes::RegisterClasses<TTestControl, TTestContainer, TTestButton, TTestTimer, TTestForm, TTestOtherForm, TTestOdd>();
    classes::RegisterIntegerIdents(QStringLiteral("TColor"), {{QStringLiteral("clBtnFace"), 0x7F00000F},
                                                              {QStringLiteral("clWindowText"), 0x7FFFFFFF},
                                                              {QStringLiteral("clRed"), 0x0000FF},
                                                              {QStringLiteral("clBlack"), 0}});
}

} // namespace test
