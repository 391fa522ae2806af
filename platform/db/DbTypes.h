#pragma once
// Field and index vocabulary shared by the datasets and the table creators.
#include "DbError.h"
#include "qvglobal.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>

namespace db {
Q_NAMESPACE_EXPORT(QVUTEIS_EXPORT)

/// Field types, in the platform's ordinal order.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint
};
Q_ENUM_NS(TFieldType)

/// Index options.
enum TIndexOption {
    ixPrimary = 0x01, ixUnique = 0x02, ixDescending = 0x04, ixCaseInsensitive = 0x08, ixExpression = 0x10,
    ixNonMaintained = 0x20
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_FLAG_NS(TIndexOptions)

enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };
Q_ENUM_NS(TTableType)

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    int Precision = 0; // decimals of BCD / numeric fields
};
using TFieldDefs = QList<TFieldDef>;

struct TIndexDef {
    QString Name;
    QString Fields;     // "A;B" field list, or an expression with ixExpression
    TIndexOptions Options;
    QString Expression; // xBase key expression when given explicitly
    QString Filter;     // FOR condition (xBase)
};
using TIndexDefs = QList<TIndexDef>;

QVUTEIS_EXPORT QString FieldTypeName(TFieldType t); // "ftString" ...

/// Writes a new, empty table of one type: `fileName` is the full path of the
/// table file with its extension (.DBF, .DB); an existing table of that name
/// and its companion files are replaced. Raises EDatabaseError for what the
/// type cannot hold.
using TableCreator = void (*)(const QString &fileName, int tableLevel, const TFieldDefs &fields,
                              const TIndexDefs &indexes);
/// Creators plug themselves in per table type; TTable::CreateTable looks them up.
QVUTEIS_EXPORT void RegisterTableCreator(TTableType type, TableCreator creator);
QVUTEIS_EXPORT TableCreator FindTableCreator(TTableType type); // null when none

} // namespace db

Q_DECLARE_OPERATORS_FOR_FLAGS(db::TIndexOptions)
