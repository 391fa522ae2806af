// The qFuncoes unit's tables and variables across the package's start and stop.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "PackageInfo.h"
#include "Units.h"

#include <QtTest>

using namespace qFuncoes;

class TestFuncoesUnit : public QObject {
    Q_OBJECT
private slots:
    void tablesFromLoad();
    void tablesAfterInitialize();
    void releasedAfterFinalize();
    void variables();
    void defaultCriptoKey();
};

void TestFuncoesUnit::tablesFromLoad()
{
    // No Initialize yet: the tables are there from the library's load.
    QCOMPARE(qvuteis::UnitCounter("qFuncoes"), 0);
    QCOMPARE(Dia_Semana.Count(), 7);
    QCOMPARE(Meses.Count(), 12);
    QCOMPARE(detail::HexTable().Count(), 16);
    QCOMPARE(Meses[5], QStringLiteral("Maio     "));
    QCOMPARE(Dia_Semana[1], QStringLiteral("Domingo"));
    QCOMPARE(Hex(255), QStringLiteral("FF"));
    QCOMPARE(DecToHex(255), QStringLiteral("000000FF"));
    QCOMPARE(MesExtenso(QStringLiteral("05/05/2010")), QStringLiteral("Maio     "));
    QCOMPARE(DiaExtenso(7), QStringLiteral("Sábado "));
    QCOMPARE(DATA_EXTENSO(QStringLiteral("05/05/2010")), QStringLiteral("05 de Maio      de 2010"));
}

void TestFuncoesUnit::tablesAfterInitialize()
{
    Initialize();
    QCOMPARE(qvuteis::UnitCounter("qFuncoes"), -1);
    QCOMPARE(Dia_Semana.Low(), 1);
    QCOMPARE(Dia_Semana.High(), 7);
    QCOMPARE(Dia_Semana.Count(), 7);
    QCOMPARE(Meses.Low(), 1);
    QCOMPARE(Meses.High(), 12);
    QCOMPARE(Meses.Count(), 12);
    const QStringList dias = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça  "),
                              QStringLiteral("Quarta "), QStringLiteral("Quinta "), QStringLiteral("Sexta  "),
                              QStringLiteral("Sábado ")};
    for (int i = 1; i <= 7; ++i) {
        QCOMPARE(Dia_Semana[i], dias[i - 1]);
        QCOMPARE(Dia_Semana[i].size(), 7);
    }
    const QStringList meses = {QStringLiteral("Janeiro  "), QStringLiteral("Fevereiro"), QStringLiteral("Marco    "),
                               QStringLiteral("Abril    "), QStringLiteral("Maio     "), QStringLiteral("Junho    "),
                               QStringLiteral("Julho    "), QStringLiteral("Agosto   "), QStringLiteral("Setembro "),
                               QStringLiteral("Outubro  "), QStringLiteral("Novembro "), QStringLiteral("Dezembro ")};
    for (int i = 1; i <= 12; ++i) {
        QCOMPARE(Meses[i], meses[i - 1]);
        QCOMPARE(Meses[i].size(), 9);
    }
    QCOMPARE(Dia_Semana[0], QString());
    QCOMPARE(Dia_Semana[8], QString());
    QCOMPARE(Meses[13], QString());
    const TextTable &hex = detail::HexTable();
    QCOMPARE(hex.Count(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(hex[i], QString(QChar(detail::HexDigits[i])));
    QCOMPARE(Hex(255), QStringLiteral("FF"));
}

void TestFuncoesUnit::releasedAfterFinalize()
{
    Finalize();
    QCOMPARE(qvuteis::UnitCounter("qFuncoes"), 0);
    QCOMPARE(Dia_Semana.Count(), 0);
    QCOMPARE(Meses.Count(), 0);
    QCOMPARE(detail::HexTable().Count(), 0);
    QCOMPARE(Dia_Semana[1], QString());
    QCOMPARE(MesExtenso(QStringLiteral("05/03/2010")), QString());
    // A second start creates them again.
    Initialize();
    QCOMPARE(MesExtenso(QStringLiteral("05/03/2010")), QStringLiteral("Marco    "));
    Finalize();
    QCOMPARE(Meses.Count(), 0);
}

void TestFuncoesUnit::variables()
{
    QCOMPARE(Segment, uint16_t(0));
    QCOMPARE(GMT, uint8_t(0));
    QCOMPARE(Suppress, uint8_t(0));
    Segment = 0xFFFF;
    GMT = 3;
    Suppress = 1;
    QCOMPARE(sizeof Segment, size_t(2));
    QCOMPARE(sizeof GMT, size_t(1));
    QCOMPARE(sizeof Suppress, size_t(1));
    QCOMPARE(Segment, uint16_t(0xFFFF));
}

void TestFuncoesUnit::defaultCriptoKey()
{
    qunsetenv("QVUTEIS_CRIPTO_KEY");
    const QString key = CriptoKey();
    QCOMPARE(key.size(), 50);
    for (QChar c : key)
        QVERIFY((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    const QString text = QStringLiteral("Senha de teste ÁÉÍÓÚ çã");
    QCOMPARE(cripto_d(cripto_e(text)), text);
    // The default is stable: scrambled values stored by earlier runs stay readable.
    QCOMPARE(key, QStringLiteral("QvUteisKeyMbTrPsLdGhJcNwXzAqRfVyEoBuIkHnCsDmTgWlPa"));
}

QTEST_GUILESS_MAIN(TestFuncoesUnit)
#include "tst_funcoes_unit.moc"
