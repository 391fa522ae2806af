#include "qbotoes2.h"

#include "ClassRegistry.h"
#include "PresetButton_p.h"
#include "Units.h"

#include <iterator>

namespace qbotoes2 {

namespace {

using buttons::detail::Keep;
using buttons::detail::Preset;

constexpr int Left = vcl::blGlyphLeft;

const Preset kPresets[] = {
    /* qCustom      */ {nullptr, nullptr, nullptr, Keep, Keep, 0, 0},
    /* qIncluir     */ {"qIncluir2", u"&Incluir", u"Inclui o registro atual.", Left, -5, 0, 0},
    /* qAlterar     */ {"qAlterar2", u"&Alterar", u"Altera o registro atual.", Left, -6, 0, 0},
    /* qCancelar    */ {"qCancelar2", u"Ca&ncelar", u"Cancela o registro atual. Abandona as Mudanças", Left, -6, 0, 0},
    /* qGravar      */ {"qGravar2", u"&Gravar", u"Grava o registro atual.", Left, -6, 0, 0},
    /* qExcluir     */ {"qExcluir2", u"&Excluir", u"Exclui o registro atual.", Left, -4, 0, 0},
    /* qPrimeiro    */ {"qPrimeiro2", u"P&rimeiro", u"Posiciona no primeiro registro.", Left, -6, 0, 0},
    /* qAnterior    */ {"qAnterior2", u"Anteri&or", u"Posiciona no registro anterior.", Left, -6, 0, 0},
    /* qProximo     */ {"qProximo2", u"&Próximo", u"Posiciona no próximo registro.", Left, -6, 0, 0},
    /* qUltimo      */ {"qUltimo2", u"&Último", u"Posiciona no último registro.", Left, -6, 0, 0},
    /* qPesquisar   */ {"qPesquisar2", nullptr, nullptr, Left, -6, 0, 0},
    /* qAtualizar   */ {"qAtualizar2", u"A&tualizar", u"Atualiza a tabela.", Left, -2, 0, 0},
    /* qFechar      */ {"qFechar2", u"&Fechar", u"Fecha o formulario atual.", Left, -8, 0, 0},
    /* qVoltar      */ {"qVoltar2", u"&Fechar", u"Fecha o formulario atual.", Left, 4, 0, 0},
    /* qConfirmar   */ {"qConfirma2", u"&Confirma", u"Confirma a seleção.", Left, 4, 0, 0},
    /* qSair        */ {"qSair2", u"Sair", u"Fecha o formulario atual.", Keep, Keep, 0, 0},
    /* qImprimir    */ {"qImprimir2", u"Im&primir", u"Imprimir.", Left, 4, 0, 0},
    /* qVisualiza   */ {"qVisualiza2", u"&Visualiza", u"Visualiza o relatório.", Left, Keep, 0, 0},
    /* qPreview     */ {"qPreview2", u"&Visualiza", u"Visualiza o relatório.", Left, 4, 0, 0},
    /* qGrafico     */ {"qGrafico2", u"&Grafico", u"Visualiza o Grafico.", Left, 4, 0, 0},
    /* qPrintSetup  */ {"qCONFIG_IMPRESSORA2", nullptr, u"Seleciona a Impressora.", Left, Keep, 0, 0},
    /* qCalculadora */ {"qCALCULADORA2", u"&Calculadora", u"Calculadora", Keep, Keep, 0, 0},
    /* qCalcFita    */ {"qCALC_FITA2", u"&Calculadora", u"Calculadora", Keep, Keep, 0, 0},
    /* qCD          */ {"qCD2", nullptr, nullptr, Keep, Keep, 0, 0},
    /* qNovo        */ {"qNovo2", u"&Novo", u"Inclui um novo registro.", Keep, Keep, 0, 0},
};
static_assert(std::size(kPresets) == qNovo + 1, "one preset per kind");
static_assert(sizeof(TKindPersonalizado) == 1, "the kind is held in one byte");

// Second generation: qCustom too resets the button; the size stays.
const buttons::detail::Generation kGeneration{kPresets, int(std::size(kPresets)), qSair, true};

const bool registered = classes::RegisterUnitClasses<TqBitBtn2>("qbotoes2");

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
    buttons::detail::CheckKind(kGeneration, value);
    fKindPersonalizado = value;
    buttons::detail::ApplyPreset(
        *this, kGeneration, value, [this](const QString &text) { SetAntCaption(text); },
        [this](const QString &text) { SetAntHint(text); });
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
