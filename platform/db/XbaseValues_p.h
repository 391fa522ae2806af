#pragma once
// Dataset values of DBF fields, shared by TTable and TQuery.
#include "DbTypes.h"
#include "xbase/XbaseTable.h"

#include <QVariant>

namespace db {

/// The dataset field type of a DBF field.
TFieldType FieldTypeOfDbf(const xbase::DbfField &f);
/// The value of field `i` of a record image as a dataset value (null: an
/// invalid QVariant); memo contents read from the memo file.
QVariant ReadDbfValue(xbase::XbaseTable &table, int i, const uint8_t *rec);
/// The value of numeric field `i` (N, F, I, Y, 8-byte B) as ReadDbfValue
/// gives it, read as a double (null: 0); false for other fields.
bool ReadDbfNumber(const xbase::DbfFile &dbf, int i, const uint8_t *rec, double &value);
/// Field definitions of a table (system fields left out) and the DBF index
/// of each.
void DbfFieldDefs(const xbase::DbfFile &dbf, TFieldDefs &defs, std::vector<int> &indexes);

} // namespace db
