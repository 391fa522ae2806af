#pragma once
// xBase expressions over a table's fields: index keys and FOR conditions.
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rtl {
class CodePage;
}

namespace db::xbase {

class DbfFile;
struct DbfField;

/// Which xBase the text is written in: the functions and operators of the
/// two differ (a table in Expression.cpp says how).
enum class ExprDialect { FoxPro, DBase };

/// A value of an xBase expression.
struct XValue {
    enum Type : uint8_t { Character, Numeric, Date, Logical, DateTime };
    Type type = Logical;
    QByteArray str;  // Character: bytes in the table's code page
    double num = 0;  // Numeric; Date: julian day number (0 = empty); DateTime: julian day + fraction
    bool log = false;
};

struct ExprNode;

/// A compiled expression. Supported: fields (an alias-> prefix is ignored),
/// string, number, logical and {mm/dd/yyyy} or {^yyyy-mm-dd} date literals;
/// + - * / % ^ **; = == <> # != < <= > >= $; .AND. .OR. .NOT. !; and the
/// functions UPPER, LOWER, STR, STRZERO, DTOS, DTOC, CTOD, TTOS, TTOD, SUBSTR,
/// LEFT, RIGHT, TRIM, RTRIM, LTRIM, ALLTRIM, PADL, PADR, PADC, SPACE,
/// REPLICATE, CHR, ASC, VAL, LEN, INT, ABS, ROUND, MAX, MIN, YEAR, MONTH, DAY,
/// IIF, EMPTY, BETWEEN, DELETED, RECNO, LIKE (names may be shortened to four
/// letters), in any letter case and spacing. dBASE keys know a part of them.
class QVUTEIS_EXPORT Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    /// Compiles `text` against the fields of `table`. Raises EDatabaseError
    /// with the position of the fault. With `exactStrings`, = and <> compare
    /// character values whole (the shorter padded with blanks) instead of
    /// xBase's "begins with" rule.
    /// With `allowMemo`, memo fields may be read (as their text; a reader
    /// must then be set) - never in index keys.
    static Expression Compile(const QString &text, const DbfFile &table, bool exactStrings = false,
                              bool allowMemo = false);

    /// Result of an expression checked without a table.
    struct Shape {
        XValue::Type type;
        int width;        // as Width()
        bool singleField; // the expression is one field
    };
    /// Checks `text` against a plain field list in a dialect, as a table
    /// writer needs it; string literals count in `page`. Raises
    /// EDatabaseError as Compile, the message naming the text as `what`.
    static Shape Analyze(const QString &text, const std::vector<DbfField> &fields, const rtl::CodePage &page,
                         ExprDialect dialect, const QString &what);
    /// Reads the contents of memo field `field` of a record.
    using MemoReader = std::function<QByteArray(int field, const uint8_t *record)>;
    void SetMemoReader(MemoReader reader) { m_memoReader = std::move(reader); }

    bool IsValid() const { return bool(m_root); }
    const QString &Text() const { return m_text; }
    XValue::Type Type() const;
    /// Width of a character result (its longest form); 8 for numbers and
    /// dates, 1 for logical values.
    int Width() const;

    /// Evaluates on a record image. Runtime faults (a type clash the compiler
    /// could not see) raise EDatabaseError.
    XValue Evaluate(const uint8_t *record, uint32_t recno) const;
    /// Key bytes of `keyLength` for the result on that record.
    QByteArray Key(const uint8_t *record, uint32_t recno, int keyLength) const;
    bool IsTrue(const uint8_t *record, uint32_t recno) const;
    /// Fields the expression reads, in the order they first appear.
    std::vector<int> Fields() const;

    /// Key bytes of a value: characters padded with blanks (or cut), numbers
    /// and dates as the sortable 8-byte double form, logical values as T/F.
    static QByteArray KeyOf(const XValue &v, int keyLength);
    /// The 8-byte sortable form of a double, and back.
    static QByteArray NumericKey(double v);
    static double NumericFromKey(const uint8_t *key);

private:
    QString m_text;
    std::shared_ptr<const ExprNode> m_root;
    const DbfFile *m_table = nullptr;
    MemoReader m_memoReader;
};

} // namespace db::xbase
