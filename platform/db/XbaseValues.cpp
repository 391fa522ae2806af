/*
 * Maps DBF fields to dataset field types and reads their values out of a raw record image.
 * FieldTypeOfDbf picks a type from the field's letter, length, decimals and flags, and
 * DbfFieldDefs uses it to build the definition list. ReadDbfValue and ReadDbfNumber decode through
 * a FieldCodec built over the file, with memo contents fetched from the table's memo file. Both
 * readers round integral N and F values the same way, so they agree with the integer types chosen
 * for them.
 */
#include "XbaseValues_p.h"

#include "CodePages.h"
#include "xbase/FieldCodec.h"

#include <cmath>

namespace db {

using namespace xbase;

TFieldType FieldTypeOfDbf(const DbfField &f)
{
    switch (f.Type) {
    case 'C': return f.IsBinaryChar() ? ftBytes : ftString;
    // N and F with no decimals map by width: length 4 gives ftSmallint, 10 gives ftInteger, 15
    // gives ftLargeint; any decimals, or a length over 18, gives ftFloat.
    case 'N': case 'F':
        if (f.Decimals == 0 && f.Length <= 4)
            return ftSmallint;
        if (f.Decimals == 0 && f.Length <= 11)
            return ftInteger;
        if (f.Decimals == 0 && f.Length <= 18)
            return ftLargeint;
        return ftFloat;
    // Both flag bits 0x04 and 0x08 must be set for an autoincrement field.
    case 'I': return (f.Flags & 0x0C) == 0x0C ? ftAutoInc : ftInteger;
    case 'Y': return ftCurrency;
    case 'B': return f.Length == 8 ? ftFloat : ftBlob;
    case 'D': return ftDate;
    case 'T': return ftDateTime;
    case 'L': return ftBoolean;
    // Flag 0x04 marks a binary memo, so it becomes a blob rather than text; ReadDbfValue makes the
    // same test before decoding.
    case 'M': return (f.Flags & 0x04) ? ftBlob : ftMemo;
    case 'G': case 'P': return ftGraphic;
    default: return ftUnknown;
    }
}

QVariant ReadDbfValue(XbaseTable &table, int i, const uint8_t *rec)
{
    const DbfFile &dbf = table.Dbf();
    const DbfField &f = dbf.Fields()[size_t(i)];
    FieldCodec codec(dbf);
    if (codec.IsNull(i, rec))
        return QVariant();
    if (f.IsMemo()) {
        const QByteArray bytes = table.ReadMemo(i, rec);
        // An empty memo reads as null, just as a null flag does.
        if (bytes.isEmpty())
            return QVariant();
        if (f.Type == 'M' && !(f.Flags & 0x04))
            return dbf.CodePage().Decode(bytes);
        return bytes;
    }
    switch (f.Type) {
    case 'C':
        return codec.GetString(i, rec);
    case 'N': case 'F': {
        const double v = codec.GetNumber(i, rec);
        // Matches FieldTypeOfDbf's integer cases by rounding to the nearest whole number: 12.6
        // read from an N(5,0) field gives 13.
        if (f.Decimals == 0 && f.Length <= 18)
            return qlonglong(std::llround(v));
        return v;
    }
    case 'I': return qlonglong(codec.GetNumber(i, rec));
    // Currency is stored as an integer scaled by 10000, so a raw value of 123456 gives 12.3456.
    case 'Y': return double(codec.GetCurrencyRaw(i, rec)) / 10000.0;
    case 'B': return codec.GetNumber(i, rec);
    case 'D': case 'T': return codec.GetDateTime(i, rec);
    case 'L': return codec.GetLogical(i, rec);
    default: return QVariant();
    }
}

bool ReadDbfNumber(const DbfFile &dbf, int i, const uint8_t *rec, double &value)
{
    const DbfField &f = dbf.Fields()[size_t(i)];
    const FieldCodec codec(dbf);
    switch (f.Type) {
    case 'N': case 'F': {
        // Blanks read 0 as null does; only a null flag needs its own look.
        if (f.NullBit >= 0 && codec.IsNull(i, rec)) {
            value = 0;
            return true;
        }
        const double v = codec.GetNumber(i, rec);
        // Rounds exactly as ReadDbfValue does, so both readers return the same number.
        value = f.Decimals == 0 && f.Length <= 18 ? double(std::llround(v)) : v;
        return true;
    }
    case 'I': case 'Y': case 'B':
        // Only an 8-byte B field holds a double; other B widths are blobs and are not numeric.
        if (f.Type == 'B' && f.Length != 8)
            return false;
        if (codec.IsNull(i, rec))
            value = 0;
        else if (f.Type == 'I')
            value = double(qlonglong(codec.GetNumber(i, rec)));
        else if (f.Type == 'Y')
            value = double(codec.GetCurrencyRaw(i, rec)) / 10000.0;
        else
            value = codec.GetNumber(i, rec);
        return true;
    default:
        return false;
    }
}

void DbfFieldDefs(const DbfFile &dbf, TFieldDefs &defs, std::vector<int> &indexes)
{
    defs.clear();
    indexes.clear();
    for (size_t i = 0; i < dbf.Fields().size(); ++i) {
        const DbfField &f = dbf.Fields()[i];
        // Fields of type '0' are system fields and are skipped, so the definition at position k
        // refers to Fields()[indexes[k]].
        if (f.Type == '0')
            continue;
        TFieldDef def;
        def.Name = f.Name;
        def.DataType = FieldTypeOfDbf(f);
        // Only string and byte fields carry a size; the other types leave it at 0.
        def.Size = (def.DataType == ftString || def.DataType == ftBytes) ? f.Length : 0;
        def.Precision = f.Decimals;
        defs.append(def);
        indexes.push_back(int(i));
    }
}

} // namespace db
