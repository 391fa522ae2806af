#pragma once
// The package's entry points and the tables a host reads through them. This
// header needs nothing but the C++ standard library, so that a host that
// loads the library with dlopen can include it.
#include <cstdint>

namespace qvuteis {

struct UnitRecord;

/// One entry of the unit table: the unit's initialise and finalise steps.
/// Either may be empty for a unit with no work.
struct TUnitEntry {
    void (*Init)(UnitRecord *unit);
    void (*FInit)(UnitRecord *unit);
    UnitRecord *Unit;
};

/// Unit-name flags of the contains list.
enum : uint8_t {
    ufMainUnit = 0x01, ufPackageUnit = 0x02, ufWeakUnit = 0x04, ufOrgWeakUnit = 0x08, ufImplicitUnit = 0x10
};

struct TContainsEntry {
    uint8_t Flags;
    uint8_t Hash;
    const char *Name;
};

/// Palette registration made by a unit's Register procedure.
using RegisterComponentsProc = void (*)(const char *page, const char *const *classNames, int count, void *context);

struct TPackageInfoTable {
    int UnitCount;
    const TUnitEntry *UnitInfo;
    int TypeCount;                 // exported class descriptors
    const char *const *TypeInfo;   // class names
    int UnitNameCount;
    const char *const *UnitNames;  // contained units, the main unit excluded
    // Package information
    uint32_t Flags;
    int RequiresCount;
    const char *const *Requires;
    int ContainsCount;
    const TContainsEntry *Contains;
    const char *Version;           // "1.0.0.0"
    uint16_t LanguageId;           // 0x0416, Portuguese (Brazil)
    uint16_t CodePage;             // 1252
    // Units with a Register procedure and the procedures themselves.
    int RegisterCount;
    const char *const *RegisterUnits;
    void (*const *RegisterProcs)();
};

} // namespace qvuteis

extern "C" {
/// Runs the initialisation of every unit in dependency order.
__attribute__((visibility("default"))) void Initialize();
/// Runs the finalisation of every unit in reverse order.
__attribute__((visibility("default"))) void Finalize();
/// The package information table; the same address on every call.
__attribute__((visibility("default"))) const qvuteis::TPackageInfoTable *GetPackageInfoTable();
/// Sets the procedure through which Register procedures put classes on palette pages.
__attribute__((visibility("default"))) void SetRegisterComponentsProc(qvuteis::RegisterComponentsProc proc, void *context);
}
