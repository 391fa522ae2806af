// The package frame: unit table, initialisation and finalisation in order,
// counters, failures, and the container unit's message.
#include "PackageInfo.h"
#include "Units.h"
#include "qFuncoes.h"
#include "qvpacotes.h"

#include "Exceptions.h"
#include "MessageBox.h"

#include <QtTest>
#include <cstring>

namespace {

// Each unit body logs its call before it may throw, so the log shows the call order even when a
// body fails; the three flags choose which body throws.
QStringList g_log;
bool g_failInitB = false;
bool g_failFinalA = false;
bool g_failFinalB = false;

void initA() { g_log << QStringLiteral("init A"); }
void finalA()
{
    g_log << QStringLiteral("final A");
    if (g_failFinalA)
        throw rtl::Exception(QStringLiteral("final A failed"));
}
void initB()
{
    g_log << QStringLiteral("init B");
    if (g_failInitB)
        throw rtl::Exception(QStringLiteral("init B failed"));
}
void finalB()
{
    g_log << QStringLiteral("final B");
    if (g_failFinalB)
        throw rtl::Exception(QStringLiteral("final B failed"));
}
void initC() { g_log << QStringLiteral("init C"); }
void finalC() { g_log << QStringLiteral("final C"); }

// Test units around qFuncoes: A just before it, B just after, C after the container unit.
qvuteis::UnitRegistration g_unitA("tstUnitA", qvuteis::rankFuncoes - 1, initA, finalA);
// Ranks place A and B on either side of qFuncoes and C after the container unit, which unitTable
// and the order checks rely on.
qvuteis::UnitRegistration g_unitB("tstUnitB", qvuteis::rankFuncoes + 1, initB, finalB);
qvuteis::UnitRegistration g_unitC("tstUnitC", qvuteis::rankPacotes + 1, initC, finalC);

// In these tests 0 means not initialised, -1 after one Initialize and -2 after two; units with no
// body stay at 0.
int counter(const char *unit) { return qvuteis::UnitCounter(unit); }

// Alive means 12 month names and 7 weekday names; released means both tables are empty.
bool tablesAlive() { return qFuncoes::Meses.Count() == 12 && qFuncoes::Dia_Semana.Count() == 7; }
bool tablesReleased() { return qFuncoes::Meses.Count() == 0 && qFuncoes::Dia_Semana.Count() == 0; }

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesFromLoad();
    void tableAddressStable();
    void unitTable();
    void initializeFinalize();
    void initializeTwice();
    void failingInitialisationUnwinds();
    void unwindKeepsTheInitialisationError();
    void severalFinalisationFailures();
    void xQvPacoteMessage();
};

// Each test starts with an empty log and no failing body.
void TestPackage::init()
{
    g_log.clear();
    g_failInitB = g_failFinalA = g_failFinalB = false;
}

// Finalizes until qFuncoes is no longer negative, so a test that ends initialised
// (failingInitialisationUnwinds does) leaves nothing running for the next test; the message box
// hook is cleared too.
void TestPackage::cleanup()
{
    g_failInitB = g_failFinalA = g_failFinalB = false;
    while (counter("qFuncoes") < 0)
        Finalize();
    vcl::SetMessageBoxHook({});
}

void TestPackage::tablesFromLoad()
{
    // Before any Initialize the routines already read the constant tables.
    QCOMPARE(counter("qFuncoes"), 0);
    QVERIFY(tablesAlive());
    // The month name is padded to a fixed width: "Maio" is followed by six spaces.
    QCOMPARE(qFuncoes::DATA_EXTENSO(QStringLiteral("05/05/2010")), QStringLiteral("05 de Maio      de 2010"));
}

void TestPackage::tableAddressStable()
{
    // The table address and its UnitInfo must not change across Initialize and Finalize.
    const qvuteis::TPackageInfoTable *before = GetPackageInfoTable();
    QVERIFY(before);
    Initialize();
    QCOMPARE(GetPackageInfoTable(), before);
    Finalize();
    QCOMPARE(GetPackageInfoTable(), before);
    QCOMPARE(before->UnitInfo, GetPackageInfoTable()->UnitInfo);
}

void TestPackage::unitTable()
{
    const qvuteis::TPackageInfoTable *t = GetPackageInfoTable();
    QCOMPARE(t->Flags, 0x4C100000u);
    QCOMPARE(t->RequiresCount, 0);
    QCOMPARE(t->UnitNameCount, t->UnitCount);
    // One more than the unit count because Contains[0] is the main unit qvuteis, followed by every
    // listed unit name.
    QCOMPARE(t->ContainsCount, t->UnitCount + 1);
    QCOMPARE(QString::fromLatin1(t->Contains[0].Name), QStringLiteral("qvuteis"));
    QCOMPARE(t->Contains[0].Flags, uint8_t(qvuteis::ufMainUnit | qvuteis::ufPackageUnit));
    QCOMPARE(QString::fromLatin1(t->Version), QStringLiteral("1.0.0.0"));
    QCOMPARE(t->LanguageId, uint16_t(0x0416));
    QCOMPARE(t->CodePage, uint16_t(1252));
    // The unit names begin with the container unit, the main unit is not among
    // them, and they follow the main unit in the contains list.
    QCOMPARE(QString::fromLatin1(t->UnitNames[0]), QStringLiteral("qvpacotes"));
    QStringList listed;
    for (int i = 0; i < t->UnitNameCount; ++i) {
        listed << QString::fromLatin1(t->UnitNames[i]);
        // Contains[i + 1] carries the same name as UnitNames[i]; the first, qvpacotes, has flags 0
        // and every later one is implicit.
        QCOMPARE(t->Contains[i + 1].Name, t->UnitNames[i]);
        QCOMPARE(t->Contains[i + 1].Flags, uint8_t(i == 0 ? 0 : qvuteis::ufImplicitUnit));
    }
    QVERIFY(!listed.contains(QStringLiteral("qvuteis")));
    QCOMPARE(listed.count(QStringLiteral("qvpacotes")), 1);
    QStringList names;
    int funcoes = -1;
    // UnitInfo follows the units in nondecreasing rank, and a unit gets Init and FInit entries
    // only when it has an init or final body.
    for (int i = 0; i < t->UnitCount; ++i) {
        names << QString::fromLatin1(t->UnitInfo[i].Unit->Name);
        if (i > 0)
            QVERIFY(t->UnitInfo[i - 1].Unit->Rank <= t->UnitInfo[i].Unit->Rank);
        if (names.last() == QLatin1String("qFuncoes"))
            funcoes = i;
        // Units with no body have empty entries.
        const bool work = t->UnitInfo[i].Unit->InitBody || t->UnitInfo[i].Unit->FinalBody;
        QCOMPARE(t->UnitInfo[i].Init != nullptr, work);
        QCOMPARE(t->UnitInfo[i].FInit != nullptr, work);
    }
    QVERIFY(funcoes >= 0);
    QStringList sortedNames = names, sortedListed = listed;
    sortedNames.sort();
    sortedListed.sort();
    // Sorted copies must match, so the unit names and UnitInfo name the same units, in whatever
    // order.
    QCOMPARE(sortedListed, sortedNames);
    QVERIFY(t->UnitInfo[funcoes].Init && t->UnitInfo[funcoes].FInit);
    // Dependency order: the platform first, qFuncoes between the test units A and B, the container late.
    QVERIFY(names.indexOf(QStringLiteral("rtl")) < names.indexOf(QStringLiteral("tstUnitA")));
    // A sits immediately before qFuncoes and B immediately after it, as their ranks set.
    QCOMPARE(names.indexOf(QStringLiteral("tstUnitA")) + 1, funcoes);
    QCOMPARE(names.indexOf(QStringLiteral("tstUnitB")), funcoes + 1);
    QVERIFY(names.indexOf(QStringLiteral("qvpacotes")) < names.indexOf(QStringLiteral("tstUnitC")));
}

void TestPackage::initializeFinalize()
{
    QCOMPARE(counter("qFuncoes"), 0);
    Initialize();
    QCOMPARE(g_log, QStringList({"init A", "init B", "init C"}));
    QVERIFY(tablesAlive());
    for (const char *u : {"qFuncoes", "tstUnitA", "tstUnitB", "tstUnitC"})
        QCOMPARE(counter(u), -1);
    // Units with no body keep their counter at 0.
    QCOMPARE(counter("rtl"), 0);
    g_log.clear();
    Finalize();
    // Finalization runs in the reverse of initialization order.
    QCOMPARE(g_log, QStringList({"final C", "final B", "final A"}));
    QVERIFY(tablesReleased());
    for (const char *u : {"qFuncoes", "tstUnitA", "tstUnitB", "tstUnitC"})
        QCOMPARE(counter(u), 0);
}

void TestPackage::initializeTwice()
{
    // Only the first Initialize runs the bodies and only the last Finalize releases; Meses[3] must
    // keep its value while the counter goes -2, -1, 0.
    Initialize();
    const QString march = qFuncoes::Meses[3];
    Initialize();
    QCOMPARE(g_log, QStringList({"init A", "init B", "init C"})); // no body ran twice
    QCOMPARE(counter("qFuncoes"), -2);
    Finalize();
    // One Finalize for two Initialize: counters at -1, nothing released.
    QCOMPARE(counter("qFuncoes"), -1);
    QCOMPARE(counter("tstUnitA"), -1);
    QVERIFY(tablesAlive());
    QCOMPARE(qFuncoes::Meses[3], march);
    QCOMPARE(g_log, QStringList({"init A", "init B", "init C"}));
    Finalize();
    QCOMPARE(counter("qFuncoes"), 0);
    QVERIFY(tablesReleased());
    QCOMPARE(g_log, QStringList({"init A", "init B", "init C", "final C", "final B", "final A"}));
}

void TestPackage::failingInitialisationUnwinds()
{
    g_failInitB = true;
    try {
        // B throws after A and qFuncoes started; the units already started, B included, are
        // finalized in reverse and C never runs.
        Initialize();
        QFAIL("Initialize did not report the failure");
    } catch (const rtl::Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("init B failed"));
    }
    // A, qFuncoes and the failing B were unwound in reverse order; C never started.
    QCOMPARE(g_log, QStringList({"init A", "init B", "final B", "final A"}));
    QVERIFY(tablesReleased());
    for (const char *u : {"qFuncoes", "tstUnitA", "tstUnitB", "tstUnitC"})
        QCOMPARE(counter(u), 0);
    // The package can start again.
    g_failInitB = false;
    g_log.clear();
    // After a failed start every counter is back to 0, so a new Initialize runs all bodies again.
    Initialize();
    QVERIFY(tablesAlive());
    QCOMPARE(g_log, QStringList({"init A", "init B", "init C"}));
}

void TestPackage::unwindKeepsTheInitialisationError()
{
    g_failInitB = true;
    // A's finalization also throws while unwinding, yet the caller still gets B's initialization
    // error and A's counter still returns to 0.
    g_failFinalA = true;
    try {
        Initialize();
        QFAIL("Initialize did not report the failure");
    } catch (const rtl::Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("init B failed"));
    }
    QCOMPARE(g_log, QStringList({"init A", "init B", "final B", "final A"}));
    QCOMPARE(counter("tstUnitA"), 0);
    QVERIFY(tablesReleased());
}

void TestPackage::severalFinalisationFailures()
{
    Initialize();
    g_failFinalA = true;
    g_failFinalB = true;
    g_log.clear();
    try {
        // Every final body runs even after B's fails; the tables are released and all counters
        // reach 0.
        Finalize();
        QFAIL("Finalize did not report the failures");
    } catch (const rtl::Exception &e) {
        // B fails first, A last: the last one raised reaches the caller.
        QCOMPARE(e.Message(), QStringLiteral("final A failed"));
    }
    QCOMPARE(g_log, QStringList({"final C", "final B", "final A"}));
    QVERIFY(tablesReleased());
    for (const char *u : {"qFuncoes", "tstUnitA", "tstUnitB", "tstUnitC"})
        QCOMPARE(counter(u), 0);
}

void TestPackage::xQvPacoteMessage()
{
    QStringList texts;
    QList<unsigned> flags;
    // Records each message text and its flags and answers IDOK.
    vcl::SetMessageBoxHook([&](const QString &text, const QString &, unsigned f) {
        texts << text;
        flags << f;
        return int(vcl::IDOK);
    });
    // Must show exactly one message, "qvpacote", with MB_OK.
    qvpacotes::xQvPacote();
    QCOMPARE(texts, QStringList({"qvpacote"}));
    QCOMPARE(flags, QList<unsigned>({unsigned(vcl::MB_OK)}));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
