#include "qBotoes.h"

#include "ClassRegistry.h"
#include "PresetButton_p.h"
#include "Units.h"

#include <iterator>

namespace qBotoes {

namespace {

using buttons::detail::Keep;
using buttons::detail::Preset;

constexpr int Top = vcl::blGlyphTop;
constexpr int Left = vcl::blGlyphLeft;

const Preset kPresets[] = {
    /* qCustom      */ {nullptr, nullptr, nullptr, Keep, Keep, 0, 0},
    /* qIncluir     */ {"qIncluir", u"&Incluir", u"Inclui o registro atual.", Top, -5, 44, 44},
    /* qAlterar     */ {"qAlterar", u"&Alterar", u"Altera o registro atual.", Top, -6, 44, 44},
    /* qCancelar    */ {"qCancelar", u"&Cancelar", u"Cancela o registro atual. Abandona as Mudanças", Top, -6, 44, 44},
    /* qGravar      */ {"qGravar", u"&Gravar", u"Grava o registro atual.", Top, -6, 44, 44},
    /* qExcluir     */ {"qExcluir", u"&Excluir", u"Exclui o registro atual.", Top, -4, 44, 44},
    /* qPrimeiro    */ {"qPrimeiro", u"P&rimeiro", u"Posiciona no primeiro registro.", Top, -6, 44, 44},
    /* qAnterior    */ {"qAnterior", u"Anteri&or", u"Posiciona no registro anterior.", Top, -6, 44, 44},
    /* qProximo     */ {"qProximo", u"&Proximo", u"Posiciona no próximo registro.", Top, -6, 44, 44},
    /* qUltimo      */ {"qUltimo", u"&Ultimo", u"Posiciona no último registro.", Top, -6, 44, 44},
    /* qPesquisar   */ {"qPesquisar", nullptr, nullptr, Top, -6, 44, 44},
    /* qAtualizar   */ {"qAtualizar", u"A&tualizar", u"Atualiza a tabela.", Top, -2, 44, 44},
    /* qFechar      */ {"qFechar", u"&Fechar", u"Fecha o formulario atual.", Top, -8, 44, 44},
    /* qVoltar      */ {"qVoltar", u"&Fechar", u"Fecha o formulario atual.", Left, 4, 84, 40},
    /* qConfirmar   */ {"qConfirma", u"&Confirma", u"Confirma a seleção.", Left, 4, 84, 40},
    /* qSair        */ {"qSair", u"Sair", u"Fecha o formulario atual.", Keep, Keep, 0, 0},
    /* qImprimir    */ {"qImprimir", u"Im&primir", u"Imprimir.", Left, 4, 84, 40},
    /* qVisualiza   */ {"qVisualiza", u"&Visualiza", u"Visualiza o relatório.", Top, Keep, 0, 0},
    /* qPreview     */ {"qPreview", u"&Visualiza", u"Visualiza o relatório.", Left, 4, 84, 40},
    /* qGrafico     */ {"qGrafico", u"&Grafico", u"Visualiza o Grafico.", Left, 4, 84, 40},
    /* qPrintSetup  */ {"qCONFIG_IMPRESSORA", nullptr, u"Seleciona a Impressora.", Left, Keep, 50, 46},
    /* qCalculadora */ {"qCALCULADORA", u"&Calculadora", u"Calculadora", Keep, Keep, 0, 0},
    /* qCalcFita    */ {"qCALC_FITA", u"&Calculadora", u"Calculadora", Keep, Keep, 0, 0},
    /* qCD          */ {"qCD", nullptr, nullptr, Keep, Keep, 0, 0},
    /* qNovo        */ {"qNovo", u"&Novo", u"Inclui um novo registro.", Keep, Keep, 0, 0},
};
static_assert(std::size(kPresets) == qNovo + 1, "one preset per kind");
static_assert(sizeof(TKindPersonalizado) == 1, "the kind is held in one byte");

// First generation: qCustom changes nothing; record actions stand above
// their caption and some kinds fix the size.
const buttons::detail::Generation kGeneration{kPresets, int(std::size(kPresets)), qSair, false};

const bool registered = classes::RegisterUnitClasses<TqBitBtn>("qBotoes");

qvuteis::UnitRegistration g_unit("qBotoes", qvuteis::rankBotoes);

} // namespace

TqBitBtn::TqBitBtn(classes::TComponent *owner) : vcl::TBitBtn(owner) {}

TqBitBtn::~TqBitBtn() = default;

void TqBitBtn::GravaKindPersonalizado(TKindPersonalizado value)
{
    buttons::detail::CheckKind(kGeneration, value);
    fKindPersonalizado = value;
    buttons::detail::ApplyPreset(
        *this, kGeneration, value, [this](const QString &text) { SetAntCaption(text); },
        [this](const QString &text) { SetAntHint(text); });
}

QString TqBitBtn::GetCaption() const { return vcl::TBitBtn::Caption(); }

void TqBitBtn::SetCaption(const QString &value)
{
    SetAntCaption(value);
    fKindPersonalizado = qCustom;
}

void TqBitBtn::SetHint(const QString &value)
{
    SetAntHint(value);
    fKindPersonalizado = qCustom;
}

void TqBitBtn::SetAntCaption(const QString &value) { vcl::TBitBtn::SetCaption(value); }

void TqBitBtn::SetAntHint(const QString &value) { vcl::TBitBtn::SetHint(value); }

} // namespace qBotoes
