// The same program linked to the library, running the package's start and
// stop as a host does (every unit initialised, then finalised).
#include "PackageInfo.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Initialize();
    const int units = GetPackageInfoTable()->UnitCount;
    Finalize();
    return units > 0 ? 0 : 1;
}
