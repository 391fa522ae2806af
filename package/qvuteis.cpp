// Main unit: the package entry points and the unit table.
#include "PackageInfo.h"
#include "Units.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace qvuteis {

namespace {

struct Registry {
    std::vector<std::unique_ptr<UnitRecord>> records; // owned, in registration order
    std::vector<UnitRecord *> units;                  // unsorted until the table is built
    bool built = false;
    std::vector<TUnitEntry> entries;
    std::vector<const char *> unitNames;
    std::vector<TContainsEntry> contains;
    std::vector<const char *> registerUnits;
    std::vector<void (*)()> registerProcs;
    TPackageInfoTable table{};
    RegisterComponentsProc registerProc = nullptr;
    void *registerContext = nullptr;
};

Registry &registry()
{
    static Registry r;
    return r;
}

uint8_t unitHash(const char *name)
{
    // Rotating xor of the upper-cased name.
    uint8_t h = 0;
    for (const char *p = name; *p; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        h = uint8_t((h << 1) | (h >> 7));
        h ^= uint8_t(c);
    }
    return h;
}

void unitInit(UnitRecord *u)
{
    if (u->Counter-- == 0 && u->InitBody)
        u->InitBody();
}

void unitFinal(UnitRecord *u)
{
    if (++u->Counter == 0 && u->FinalBody)
        u->FinalBody();
}

const char *const kMainUnit = "qvuteis";
const char *const kContainerUnit = "qvpacotes";
// Exported classes of the own units this library holds.
const char *const kTypes[] = {"TqBitBtn",         "TqBitBtn2",      "TfrmShowMessage",   "TFrmImputBox",
                              "TfrmqMessageTime", "TqExEdit",       "TqDateEdit",        "TfrmCalendario",
                              "TCheckDoc",        "TCheckDocEdit",  "TDBCheckDocEdit",   "EInvalidCPFCGC",
                              "TBitCheckBox",     "TZWEnter",       "TySobre",           "TfrmSobre",
                              "TfrmCadEmpresa",   "TfrmMostraEmpresa"};

void build()
{
    Registry &r = registry();
    if (r.built)
        return;
    r.built = true;
    std::stable_sort(r.units.begin(), r.units.end(), [](UnitRecord *a, UnitRecord *b) { return a->Rank < b->Rank; });
    r.contains.push_back({ufMainUnit | ufPackageUnit, unitHash(kMainUnit), kMainUnit});
    // The unit names (and the contains list after the main unit) start with
    // the container unit, which names all the others; the rest follow in table order.
    for (UnitRecord *u : r.units)
        if (std::strcmp(u->Name, kContainerUnit) == 0)
            r.unitNames.push_back(u->Name);
    for (UnitRecord *u : r.units)
        if (std::strcmp(u->Name, kContainerUnit) != 0)
            r.unitNames.push_back(u->Name);
    for (const char *name : r.unitNames) {
        const bool named = std::strcmp(name, kContainerUnit) == 0;
        r.contains.push_back({uint8_t(named ? 0 : ufImplicitUnit), unitHash(name), name});
    }
    for (UnitRecord *u : r.units) {
        // A unit with a body of either kind gets both counter steps.
        const bool work = u->InitBody || u->FinalBody;
        r.entries.push_back({work ? unitInit : nullptr, work ? unitFinal : nullptr, u});
        if (u->Register) {
            r.registerUnits.push_back(u->Name);
            r.registerProcs.push_back(u->Register);
        }
    }
    TPackageInfoTable &t = r.table;
    t.UnitCount = int(r.entries.size());
    t.UnitInfo = r.entries.data();
    t.TypeCount = int(sizeof kTypes / sizeof kTypes[0]);
    t.TypeInfo = kTypes;
    t.UnitNameCount = int(r.unitNames.size());
    t.UnitNames = r.unitNames.data();
    t.Flags = 0x4C100000u; // package library, neither design- nor run-time only
    t.RequiresCount = 0;
    t.Requires = nullptr;
    t.ContainsCount = int(r.contains.size());
    t.Contains = r.contains.data();
    t.Version = "1.0.0.0";
    t.LanguageId = 0x0416;
    t.CodePage = 1252;
    t.RegisterCount = int(r.registerUnits.size());
    t.RegisterUnits = r.registerUnits.data();
    t.RegisterProcs = r.registerProcs.data();
}

void finalizeFirst(int count)
{
    // Every unit below `count` is finalised; the last exception raised wins.
    const TPackageInfoTable &t = registry().table;
    std::exception_ptr last;
    while (count > 0) {
        --count;
        const TUnitEntry &e = t.UnitInfo[count];
        if (e.FInit) {
            try {
                e.FInit(e.Unit);
            } catch (...) {
                last = std::current_exception();
            }
        }
    }
    if (last)
        std::rethrow_exception(last);
}

} // namespace

UnitRegistration::UnitRegistration(const char *name, int rank, void (*initBody)(), void (*finalBody)(),
                                   void (*registerProc)())
{
    // Records live as long as the library: the registry owns them.
    Registry &r = registry();
    r.records.push_back(std::make_unique<UnitRecord>(UnitRecord{name, rank, initBody, finalBody, registerProc, 0}));
    r.units.push_back(r.records.back().get());
}

void RegisterComponents(const QString &page, const QStringList &classNames)
{
    Registry &r = registry();
    if (!r.registerProc)
        return;
    const QByteArray p = page.toUtf8();
    std::vector<QByteArray> names;
    std::vector<const char *> ptrs;
    for (const QString &n : classNames)
        names.push_back(n.toUtf8());
    for (const QByteArray &n : names)
        ptrs.push_back(n.constData());
    r.registerProc(p.constData(), ptrs.data(), int(ptrs.size()), r.registerContext);
}

int32_t UnitCounter(const char *name)
{
    for (UnitRecord *u : registry().units)
        if (std::strcmp(u->Name, name) == 0)
            return u->Counter;
    return INT32_MIN;
}

} // namespace qvuteis

using namespace qvuteis;

extern "C" void Initialize()
{
    build();
    const TPackageInfoTable &t = registry().table;
    int initialised = 0;
    try {
        for (int i = 0; i < t.UnitCount; ++i) {
            initialised = i + 1;
            const TUnitEntry &e = t.UnitInfo[i];
            if (e.Init)
                e.Init(e.Unit);
        }
    } catch (...) {
        // Unwind what ran, the failing unit included, and report the first failure.
        std::exception_ptr first = std::current_exception();
        try {
            finalizeFirst(initialised);
        } catch (...) {
        }
        std::rethrow_exception(first);
    }
}

extern "C" void Finalize()
{
    build();
    finalizeFirst(registry().table.UnitCount);
}

extern "C" const TPackageInfoTable *GetPackageInfoTable()
{
    build();
    return &registry().table;
}

extern "C" void SetRegisterComponentsProc(RegisterComponentsProc proc, void *context)
{
    registry().registerProc = proc;
    registry().registerContext = context;
}
