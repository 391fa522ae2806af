#pragma once
// The fixed table the cdx target's indexes are read over (64 records), shared
// with cdx_seeds.cpp, which builds seed indexes over it.
#include "xbase/DbfFile.h"

#include <QByteArray>
#include <vector>

namespace fuzzutil {

// The fields the fixtures' and our own key expressions name.
inline QByteArray cdxTableBytes()
{
    std::vector<db::xbase::DbfField> fields;
    auto add = [&](const char *name, char type, int len, int dec = 0) {
        db::xbase::DbfField f;
        f.Name = QString::fromLatin1(name);
        f.Type = type;
        f.Length = len;
        f.Decimals = dec;
        fields.push_back(f);
    };
    add("CODIGO_EMP", 'C', 3);
    add("NOME_EMP", 'C', 50);
    add("STATUS_EMP", 'C', 1);
    add("CODIGO", 'C', 6);
    add("NOME", 'C', 40);
    add("VALOR", 'N', 12, 2);
    add("DATA", 'D', 8);
    add("ATIVO", 'L', 1);
    QByteArray bytes = db::xbase::DbfFile::BuildHeader(0x03, 0x01, 0x02, fields, 0);
    int len = 1;
    for (const db::xbase::DbfField &f : fields)
        len += f.Length;
    const int records = 64;
    for (int r = 0; r < records; ++r) {
        QByteArray rec(len, ' ');
        const QByteArray code = QByteArray::number(r).rightJustified(6, '0');
        rec.replace(1, 3, code.right(3));
        rec.replace(4, 9, "EMPRESA " + QByteArray::number(r % 10));
        rec.replace(54, 1, r % 3 ? "A" : "I");
        rec.replace(55, 6, code);
        rec.replace(61, 9, "NOME " + QByteArray::number(r * 7 % 64).rightJustified(4, '0'));
        rec.replace(101, 12, QByteArray::number(r * 1.25 - 20, 'f', 2).rightJustified(12, ' '));
        rec.replace(113, 8, "2020" + QByteArray::number(1 + r % 12).rightJustified(2, '0') + "15");
        rec.replace(121, 1, r % 2 ? "T" : "F");
        bytes += rec;
    }
    bytes[4] = char(records);
    bytes += '\x1A';
    return bytes;
}

} // namespace fuzzutil
