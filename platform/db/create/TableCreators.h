#pragma once
// Writers of new, empty desktop-database tables. Both register themselves
// with RegisterTableCreator when the library is loaded (ttDBase, ttParadox).
#include "DbTypes.h"
#include "qvglobal.h"

namespace db {

/// dBASE table at level 3: `fileName`.DBF, a .DBT memo file when a field is a
/// memo, and the indexes as tags of the production .MDX. `tableLevel` 0 or 3.
/// Raises EDatabaseError (and writes nothing) for what dBASE III cannot hold:
/// time, timestamp, bytes and auto-increment fields, primary and
/// case-insensitive indexes, bad names and sizes.
QVUTEIS_EXPORT void CreateDBaseTable(const QString &fileName, int tableLevel, const TFieldDefs &fields,
                                     const TIndexDefs &indexes);

/// Paradox table at level 3, 4, 5 or 7 (0 means 7): `fileName`.DB, the
/// primary index .PX, one .Xnn/.Ynn or .XGn/.YGn pair per secondary index and
/// the .MB blob file when a field is a blob. Raises EDatabaseError (and
/// writes nothing) for sizes out of range, types the level cannot hold and a
/// primary key that is not the leading fields in order.
QVUTEIS_EXPORT void CreateParadoxTable(const QString &fileName, int tableLevel, const TFieldDefs &fields,
                                       const TIndexDefs &indexes);

} // namespace db
