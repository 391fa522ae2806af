#pragma once
// Type and width of a dBASE key or FOR expression over a table's fields, as
// an index writer needs them: the engine's expression checker in its dBASE
// dialect (no evaluation).
#include "DbTypes.h"
#include "DbfFile.h"
#include "qvglobal.h"

#include <QList>
#include <QString>
#include <vector>

namespace db::detail {

struct XBaseField {
    QString name; // upper case
    char type;    // 'C', 'N', 'D', 'L', 'M'
    int length;
    int decimals;
};

struct XBaseExprType {
    char type = 'C';  // 'C', 'N', 'D', 'L'
    int length = 0;   // width of the result: characters for 'C'
    bool singleField = false; // the whole expression is one field
};

/// The fields as DBF field descriptors.
std::vector<xbase::DbfField> DbfFieldsOf(const QList<XBaseField> &fields);

/// Parses `expr` and returns its result type. Raises EDatabaseError naming
/// the expression for a syntax error, an unknown field or function (or one
/// dBASE does not have), a memo field, or operands of the wrong types.
QVUTEIS_TEST_EXPORT XBaseExprType AnalyzeXBaseExpression(const QString &expr, const QList<XBaseField> &fields);

} // namespace db::detail
