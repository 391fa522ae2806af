#include "qvpacotes.h"

#include "MessageBox.h"
#include "Units.h"

namespace qvpacotes {

void xQvPacote() { vcl::ShowMessage(QStringLiteral("qvpacote")); }

} // namespace qvpacotes

namespace {
// The platform layer's units, then the container unit.
qvuteis::UnitRegistration rtlUnit("rtl", qvuteis::rankRtl);
qvuteis::UnitRegistration classesUnit("classes", qvuteis::rankClasses);
qvuteis::UnitRegistration vclUnit("vcl", qvuteis::rankVcl);
qvuteis::UnitRegistration dbUnit("db", qvuteis::rankDb);
qvuteis::UnitRegistration osUnit("os", qvuteis::rankOs);
qvuteis::UnitRegistration pacotesUnit("qvpacotes", qvuteis::rankPacotes);
} // namespace
