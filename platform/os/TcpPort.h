#pragma once
// Whether a TCP port of an IPv4 host accepts connections.
#include "qvglobal.h"

#include <QString>

namespace os {

/// True when a TCP connection to host:port completes within timeoutMs.
/// host is a dotted-decimal IPv4 address ("a.b.c.d"); names are not resolved
/// and anything else gives false. The connect is non-blocking; a connection
/// that completes at once counts as open, one refused at once or not done in
/// time as closed. The connection is closed again before returning.
QVUTEIS_EXPORT bool CheckTcpPort(const QString &host, quint16 port, int timeoutMs);

} // namespace os
