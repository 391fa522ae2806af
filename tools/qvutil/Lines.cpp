// The line parser of qvutil, in a file of its own so that the fuzz targets
// can build it without the rest of the tool.
#include "Command.h"

namespace qvutil {

QStringList SplitLines(const QByteArray &data)
{
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

} // namespace qvutil
