#pragma once
// Writers of new, empty desktop-database tables. Each registers itself with
// RegisterTableCreator when the library is loaded (ttDBase, ttParadox, ttFoxPro).
#include "DbTypes.h"
#include "DbfFile.h"
#include "qvglobal.h"

#include <vector>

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

namespace db::xbase {

/// Creates a FoxPro table (DBF, FPT for memo fields, CDX for the indexes)
/// from field and index definitions; replaces an existing table of that
/// name. Raises EDatabaseError for what a FoxPro table cannot hold.
QVUTEIS_EXPORT void CreateFoxProTable(const QString &fileName, const TFieldDefs &fields, const TIndexDefs &indexes);

/// The DBF field a field definition becomes.
QVUTEIS_EXPORT DbfField FoxProFieldOf(const TFieldDef &def);
/// The key expression and options of an index definition on those fields.
QVUTEIS_EXPORT QString FoxProKeyOf(const TIndexDef &def, const std::vector<DbfField> &fields);

} // namespace db::xbase
