#pragma once
// How units of the library take part in the package's start and stop.
#include "PackageInfo.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>

namespace qvuteis {

/// Place of each unit in the unit table; a unit comes after those it uses.
enum UnitRank {
    rankRtl = 100,
    rankClasses = 200,
    rankVcl = 300,
    rankDb = 400,
    rankOs = 450,
    rankFuncoes = 1000,
    rankDialogs = 1100,
    rankBotoes = 1050,   // qBotoes / qbotoes2 come before the dialogs that use them
    rankControls = 1200,
    rankAbout = 1300,
    rankCompany = 1400,
    rankPacotes = 1900,
};

/// State of one unit: its counter and bodies.
struct QVUTEIS_EXPORT UnitRecord {
    const char *Name;
    int Rank;
    void (*InitBody)();   // may be null
    void (*FinalBody)();  // may be null
    void (*Register)();   // may be null
    int32_t Counter = 0;
};

/// Declares a unit at load time. Keep one static instance per unit.
class QVUTEIS_EXPORT UnitRegistration {
public:
    UnitRegistration(const char *name, int rank, void (*initBody)() = nullptr, void (*finalBody)() = nullptr,
                     void (*registerProc)() = nullptr);
};

/// Puts classes on a palette page through the host's procedure (no-op without one).
QVUTEIS_EXPORT void RegisterComponents(const QString &page, const QStringList &classNames);

/// Counter of a unit by name, for inspection; INT32_MIN when unknown.
QVUTEIS_EXPORT int32_t UnitCounter(const char *name);

} // namespace qvuteis
