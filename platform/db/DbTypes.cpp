#include "DbTypes.h"

namespace db {

QString FieldTypeName(TFieldType t)
{
    static const char *const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
        "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint"};
    const int i = int(t);
    return i >= 0 && i < int(sizeof names / sizeof names[0]) ? QString::fromLatin1(names[i]) : QString();
}

namespace {
TableCreator g_creators[5] = {};
}

void RegisterTableCreator(TTableType type, TableCreator creator)
{
    if (int(type) >= 0 && int(type) < 5)
        g_creators[int(type)] = creator;
}

TableCreator FindTableCreator(TTableType type)
{
    return int(type) >= 0 && int(type) < 5 ? g_creators[int(type)] : nullptr;
}

} // namespace db
