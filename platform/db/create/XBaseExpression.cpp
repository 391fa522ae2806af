/*
 * Bridges the index writers' field list to the engine's expression checker. DbfFieldsOf copies
 * each field into a DBF descriptor, and AnalyzeXBaseExpression analyzes the expression in the
 * dBASE dialect under code page 850. It then reduces the result to a type letter, a width and a
 * single-field flag.
 */
#include "XBaseExpression_p.h"

#include "CodePages.h"
#include "Expression.h"

namespace db::detail {

std::vector<xbase::DbfField> DbfFieldsOf(const QList<XBaseField> &fields)
{
    std::vector<xbase::DbfField> out;
    out.reserve(size_t(fields.size()));
    for (const XBaseField &f : fields) {
        xbase::DbfField d;
        d.Name = f.name;
        d.Type = f.type;
        d.Length = f.length;
        d.Decimals = f.decimals;
        out.push_back(d);
    }
    return out;
}

XBaseExprType AnalyzeXBaseExpression(const QString &expr, const QList<XBaseField> &fields)
{
    const auto shape = xbase::Expression::Analyze(expr, DbfFieldsOf(fields), rtl::CodePage::Get(850), xbase::ExprDialect::DBase,
                                                  QStringLiteral("index expression"));
    XBaseExprType t;
    switch (shape.type) {
    case xbase::XValue::Character: t.type = 'C'; break;
    case xbase::XValue::Numeric: t.type = 'N'; break;
    case xbase::XValue::Logical: t.type = 'L'; break;
    // Every result type other than character, numeric or logical is reported as 'D'.
    default: t.type = 'D'; break;
    }
    t.length = shape.width;
    t.singleField = shape.singleField;
    return t;
}

} // namespace db::detail
