#pragma once
// Values of DBF fields in a record buffer.
#include "DbfFile.h"
#include "Types.h"
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rtl {
class CodePage;
}

namespace db::xbase {

/// Julian day number of TDateTime 0 (1899-12-30).
constexpr int kJulianOfDelphiZero = 2415019;

/// Reads and writes field values in a record image. Character data is
/// translated through the table's code page; numbers are stored as the
/// xBase text forms or the Visual FoxPro binary forms.
class QVUTEIS_EXPORT FieldCodec {
public:
    explicit FieldCodec(const DbfFile &table) : m_table(table) {}

    /// Blank (or, for a nullable field, null) value.
    bool IsNull(int field, const uint8_t *rec) const;
    /// Raw bytes of a field.
    QByteArray Raw(int field, const uint8_t *rec) const;

    /// Character data decoded, trailing blanks removed.
    QString GetString(int field, const uint8_t *rec) const;
    /// N F I Y B as a number (0 when blank).
    double GetNumber(int field, const uint8_t *rec) const;
    /// Currency field exactly (raw value scaled by 10,000).
    int64_t GetCurrencyRaw(int field, const uint8_t *rec) const;
    /// D or T as TDateTime (0 when blank).
    rtl::TDateTime GetDateTime(int field, const uint8_t *rec) const;
    /// D as julian day number; 0 when blank.
    int GetJulian(int field, const uint8_t *rec) const;
    bool GetLogical(int field, const uint8_t *rec) const;
    /// Memo block number (0 for none).
    uint32_t GetMemoBlock(int field, const uint8_t *rec) const;

    /// Writers raise EDatabaseError for a value the field cannot hold.
    void SetNull(int field, uint8_t *rec) const;
    void SetString(int field, uint8_t *rec, const QString &value) const;
    void SetNumber(int field, uint8_t *rec, double value) const;
    void SetCurrencyRaw(int field, uint8_t *rec, int64_t raw) const;
    void SetDateTime(int field, uint8_t *rec, rtl::TDateTime value) const;
    void SetLogical(int field, uint8_t *rec, bool value) const;
    void SetMemoBlock(int field, uint8_t *rec, uint32_t block) const;

    /// Text of a number as an N field of that width and decimals holds it;
    /// empty when it does not fit.
    static QByteArray FormatNumber(double value, int width, int decimals);
    /// Julian day number of a TDateTime's date part.
    static int JulianOf(rtl::TDateTime dt);
    /// Text in a code page: typographic quotes, dashes and the ellipsis the
    /// page lacks become their plain forms; other missing characters '?'.
    static QByteArray EncodeText(const rtl::CodePage &page, const QString &text);

private:
    void clearNullBit(int field, uint8_t *rec) const;
    const DbfFile &m_table;
};

} // namespace db::xbase
