#include "qbotoes2.h"

#include "ClassRegistry.h"
#include "Units.h"

#include <climits>
#include <iterator>

namespace qbotoes2 {

namespace {

constexpr int Keep = INT_MIN;

/// One preset: a null text or Keep leaves that attribute as it is.
struct Preset {
    const char *glyph;
    const char16_t *caption;
    const char16_t *hint;
    int layout;
    int spacing;
};

constexpr int Left = vcl::blGlyphLeft;

const Preset kPresets[] = {
    /* qCustom      */ {nullptr, nullptr, nullptr, Keep, Keep},
    /* qIncluir     */ {"qIncluir2", u"&Incluir", u"Inclui o registro atual.", Left, -5},
    /* qAlterar     */ {"qAlterar2", u"&Alterar", u"Altera o registro atual.", Left, -6},
    /* qCancelar    */ {"qCancelar2", u"Ca&ncelar", u"Cancela o registro atual. Abandona as Mudanças", Left, -6},
    /* qGravar      */ {"qGravar2", u"&Gravar", u"Grava o registro atual.", Left, -6},
    /* qExcluir     */ {"qExcluir2", u"&Excluir", u"Exclui o registro atual.", Left, -4},
    /* qPrimeiro    */ {"qPrimeiro2", u"P&rimeiro", u"Posiciona no primeiro registro.", Left, -6},
    /* qAnterior    */ {"qAnterior2", u"Anteri&or", u"Posiciona no registro anterior.", Left, -6},
    /* qProximo     */ {"qProximo2", u"&Próximo", u"Posiciona no próximo registro.", Left, -6},
    /* qUltimo      */ {"qUltimo2", u"&Último", u"Posiciona no último registro.", Left, -6},
    /* qPesquisar   */ {"qPesquisar2", nullptr, nullptr, Left, -6},
    /* qAtualizar   */ {"qAtualizar2", u"A&tualizar", u"Atualiza a tabela.", Left, -2},
    /* qFechar      */ {"qFechar2", u"&Fechar", u"Fecha o formulario atual.", Left, -8},
    /* qVoltar      */ {"qVoltar2", u"&Fechar", u"Fecha o formulario atual.", Left, 4},
    /* qConfirmar   */ {"qConfirma2", u"&Confirma", u"Confirma a seleção.", Left, 4},
    /* qSair        */ {"qSair2", u"Sair", u"Fecha o formulario atual.", Keep, Keep},
    /* qImprimir    */ {"qImprimir2", u"Im&primir", u"Imprimir.", Left, 4},
    /* qVisualiza   */ {"qVisualiza2", u"&Visualiza", u"Visualiza o relatório.", Left, Keep},
    /* qPreview     */ {"qPreview2", u"&Visualiza", u"Visualiza o relatório.", Left, 4},
    /* qGrafico     */ {"qGrafico2", u"&Grafico", u"Visualiza o Grafico.", Left, 4},
    /* qPrintSetup  */ {"qCONFIG_IMPRESSORA2", nullptr, u"Seleciona a Impressora.", Left, Keep},
    /* qCalculadora */ {"qCALCULADORA2", u"&Calculadora", u"Calculadora", Keep, Keep},
    /* qCalcFita    */ {"qCALC_FITA2", u"&Calculadora", u"Calculadora", Keep, Keep},
    /* qCD          */ {"qCD2", nullptr, nullptr, Keep, Keep},
    /* qNovo        */ {"qNovo2", u"&Novo", u"Inclui um novo registro.", Keep, Keep},
};
static_assert(std::size(kPresets) == qNovo + 1, "one preset per kind");
static_assert(sizeof(TKindPersonalizado) == 1, "the kind is held in one byte");

const bool registered = [] {
    try {
        classes::RegisterClass<TqBitBtn2>();
    } catch (const std::exception &e) {
        qWarning("qbotoes2: class registration failed: %s", e.what());
        return false;
    }
    return true;
}();

qvuteis::UnitRegistration g_unit("qbotoes2", qvuteis::rankBotoes);

} // namespace

TqBitBtn2::TqBitBtn2(classes::TComponent *owner) : vcl::TBitBtn(owner)
{
    SetWidth(90);
    SetHeight(44);
}

TqBitBtn2::~TqBitBtn2() = default;

void TqBitBtn2::GravaKindPersonalizado(TKindPersonalizado value)
{
    if (unsigned(value) >= std::size(kPresets))
        throw rtl::EConvertError(QStringLiteral("Invalid kind %1").arg(int(value)));
    fKindPersonalizado = value;
    SetNumGlyphs(1);
    vcl::TBitBtn::SetModalResult(vcl::mrNone);
    if (value != qCustom) {
        const Preset &p = kPresets[value];
        Glyph()->LoadFromResourceName(QString::fromLatin1(p.glyph));
        if (p.caption)
            SetAntCaption(QString::fromUtf16(p.caption));
        if (p.hint)
            SetAntHint(QString::fromUtf16(p.hint));
        if (p.layout != Keep)
            SetLayout(vcl::TButtonLayout(p.layout));
        if (p.spacing != Keep)
            SetSpacing(p.spacing);
        if (value == qSair)
            SetCancel(true);
    }
    Invalidate();
}

QString TqBitBtn2::GetCaption() const { return vcl::TBitBtn::Caption(); }

void TqBitBtn2::SetCaption(const QString &value)
{
    SetAntCaption(value);
    fKindPersonalizado = qCustom;
}

void TqBitBtn2::SetHint(const QString &value)
{
    SetAntHint(value);
    fKindPersonalizado = qCustom;
}

void TqBitBtn2::SetAntCaption(const QString &value) { vcl::TBitBtn::SetCaption(value); }

void TqBitBtn2::SetAntHint(const QString &value) { vcl::TBitBtn::SetHint(value); }

} // namespace qbotoes2
