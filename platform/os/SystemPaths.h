#pragma once
// Temporary folder, executable name, drive letters, DOS-style paths and the beep.
//
// Drive letters map to folders. For letter L the folder comes from, in order:
//   1. the environment variable QVUTEIS_DRIVE_L (L upper case), e.g. QVUTEIS_DRIVE_C=/srv/dados;
//   2. value "L" of key "Software\qvuteis\Drives" under HKEY_CURRENT_USER;
//   3. the same value under HKEY_LOCAL_MACHINE.
// A relative folder counts from the current folder. A letter with none of
// these is unmapped.
#include "qvglobal.h"

#include <QString>

namespace os {

/// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'.
QVUTEIS_EXPORT QString TempPath();

/// Full file name of the running executable (/proc/self/exe); empty if unknown.
QVUTEIS_EXPORT QString ExeName();

/// Folder mapped to a drive letter (either case), without a trailing '/';
/// empty when unmapped.
QVUTEIS_EXPORT QString DriveRoot(QChar letter);

/// Size in bytes of the file system behind a drive: 1 = A, 2 = B, 3 = C ...;
/// 0 is the current folder. -1 when the drive is unmapped or its folder is
/// missing or unreadable.
QVUTEIS_EXPORT qint64 DiskSize(int drive);
/// Bytes free for the caller on that file system; -1 as for DiskSize.
QVUTEIS_EXPORT qint64 DiskFree(int drive);

/// Local path for a DOS-style one. "C:\DADOS\X.DBF" becomes <folder of C>/DADOS/X.DBF;
/// other backslashes become '/'. Each existing level is matched regardless of
/// case when the exact spelling is absent (the first match by name order
/// wins); levels that do not exist keep their spelling. A path starting with
/// '/' is already local and is returned unchanged. An unmapped drive letter
/// gives the empty text. A relative path stays relative; its levels are
/// matched in relativeTo (default: the current folder).
QVUTEIS_EXPORT QString MapDosPath(const QString &path, const QString &relativeTo = QString());

/// The default beep: the GUI's beep under a windowing system, else BEL on the
/// terminal (stderr, or stdout when only that is a terminal); nothing otherwise.
QVUTEIS_EXPORT void Beep();

} // namespace os
