#pragma once
// Field and index definitions written shortly, for the tests that create tables.
#include "DbTypes.h"

#include <QString>

namespace testdefs {

inline db::TFieldDef fd(const char *name, db::TFieldType type, int size = 0, int precision = 0)
{
    db::TFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    d.Size = size;
    d.Precision = precision;
    return d;
}

inline db::TIndexDef ix(const char *name, const char *fields, db::TIndexOptions options = {}, const char *filter = "")
{
    db::TIndexDef d;
    d.Name = QString::fromLatin1(name);
    d.Fields = QString::fromLatin1(fields);
    d.Options = options;
    if (*filter)
        d.Filter = QString::fromLatin1(filter);
    return d;
}

} // namespace testdefs
