// qFuncoes: the unit's tables, variables and its place in the package's start and stop.
#include "qFuncoes.h"
#include "qFuncoes_p.h"
#include "Units.h"

namespace qFuncoes {

TextTable Dia_Semana(1, 7);
TextTable Meses(1, 12);
uint16_t Segment = 0;
uint8_t GMT = 0;
uint8_t Suppress = 0;

namespace {

TextTable g_hex(0, 15);

const char16_t *const kDias[] = {u"Domingo", u"Segunda", u"Terça  ", u"Quarta ",
                                 u"Quinta ", u"Sexta  ", u"Sábado "};
const char16_t *const kMeses[] = {u"Janeiro  ", u"Fevereiro", u"Marco    ", u"Abril    ",
                                  u"Maio     ", u"Junho    ", u"Julho    ", u"Agosto   ",
                                  u"Setembro ", u"Outubro  ", u"Novembro ", u"Dezembro "};
const char16_t *const kHex[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7",
                                u"8", u"9", u"A", u"B", u"C", u"D", u"E", u"F"};

void initBody()
{
    Dia_Semana.Create(kDias);
    Meses.Create(kMeses);
    g_hex.Create(kHex);
}

void finalBody()
{
    g_hex.Release();
    Meses.Release();
    Dia_Semana.Release();
}

qvuteis::UnitRegistration g_unit("qFuncoes", qvuteis::rankFuncoes, initBody, finalBody);

// The tables exist from the moment the library is loaded; finalisation
// releases them and a later initialisation makes them again.
struct LoadTables {
    LoadTables() { initBody(); }
} g_loadTables;

} // namespace

QString TextTable::operator[](int index) const
{
    if (!m_items || index < m_low || index > m_high)
        return QString();
    return m_items[index - m_low];
}

void TextTable::Create(const char16_t *const *texts)
{
    Release();
    const int n = m_high - m_low + 1;
    auto *items = new QString[n];
    for (int i = 0; i < n; ++i)
        items[i] = QString::fromUtf16(texts[i]);
    m_items = items;
}

void TextTable::Release()
{
    delete[] m_items;
    m_items = nullptr;
}

namespace detail {
const TextTable &HexTable() { return g_hex; }
} // namespace detail

} // namespace qFuncoes
