#pragma once
// Shared by the fuzz targets: a private temporary folder and a small copy of
// the TIPOS fixture (CODIGO C6, NOME C40, VALOR N12.2, DATA D, ATIVO L, OBS M).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzutil {

inline QString workDir(const char *target)
{
    static const QString dir = [target] {
        const QString d = QDir::tempPath() + QStringLiteral("/qv-fuzz-%1-%2").arg(QLatin1String(target)).arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

inline void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray readFixture(const char *relative)
{
    QFile f(QStringLiteral(QV_FIXTURES_DIR "/") + QLatin1String(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fixture missing: %s\n", qPrintable(f.fileName()));
        std::abort();
    }
    return f.readAll();
}

/// Writes TIPOS.DBF (its first `records` records) and TIPOS.FPT into `dir`.
inline void writeSmallTipos(const QString &dir, int records)
{
    QByteArray dbf = readFixture("xbase/tipos/TIPOS.DBF");
    const int header = uint8_t(dbf[8]) | uint8_t(dbf[9]) << 8;
    const int recLen = uint8_t(dbf[10]) | uint8_t(dbf[11]) << 8;
    dbf.truncate(header + records * recLen);
    dbf[4] = char(records & 0xFF);
    dbf[5] = char(records >> 8 & 0xFF);
    dbf[6] = 0;
    dbf[7] = 0;
    dbf.append('\x1A');
    put(dir + QStringLiteral("/TIPOS.DBF"), dbf);
    put(dir + QStringLiteral("/TIPOS.FPT"), readFixture("xbase/tipos/TIPOS.fpt"));
}

} // namespace fuzzutil
