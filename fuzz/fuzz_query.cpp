// libFuzzer target: the SQL of a TQuery (SELECT ... FROM ... WHERE ... ORDER BY)
// over a small table with a memo field. Any text must open or fail with an
// rtl::Exception, never crash; an open query is walked to the end.
#include "FuzzTable.h"
#include "DataSet.h"
#include "DbTypes.h"
#include "Field.h"
#include "Query.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString dir = [] {
        const QString d = fuzzutil::workDir("query");
        fuzzutil::writeSmallTipos(d, 24);
        return d;
    }();
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        db::TQuery q;
        q.SetDatabaseName(dir);
        q.SQL().SetText(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i)
                q.Fields(i)->AsString();
        q.Close();
    } catch (const rtl::Exception &) {
    }
    return 0;
}
