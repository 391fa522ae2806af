#pragma once
// Asking a Firebird server, through its service manager, which root folder it runs from.
#include "qvglobal.h"

#include <QString>

namespace db::sql {

/// True when a server answers on the service port that ROOT/firebird.conf
/// sets (RemoteServicePort, default 3050; RemoteBindAddress, default the
/// loopback address) and reports ROOT as its root folder. Asks with
/// fbsvcmgr, as ISC_USER (default SYSDBA) with the password of
/// EnvironmentPassword() or ROOT/password; false when it cannot ask.
QVUTEIS_TEST_EXPORT bool ServerAnswersAsRoot(const QString &root);

} // namespace db::sql
