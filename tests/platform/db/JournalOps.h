#pragma once
// Changes to the FIRMAS fixture used by the journal tests and the worker
// process, and the state of a table as the next opener sees it.
#include "xbase/CdxIndex.h"
#include "xbase/XbaseTable.h"

#include <QString>
#include <QStringList>
#include <cstring>
#include <vector>

namespace jtest {

using namespace db;
using namespace db::xbase;

/// The record that spans the 4 KiB boundary of FIRMAS.DAT.
constexpr uint32_t kSpanning = 28;

inline void setField(XbaseTable &t, std::vector<uint8_t> &rec, const char *name, const QByteArray &text)
{
    const DbfField &f = t.Dbf().Fields()[size_t(t.Dbf().FieldIndex(QString::fromLatin1(name)))];
    std::memset(rec.data() + f.Offset, ' ', size_t(f.Length));
    std::memcpy(rec.data() + f.Offset, text.constData(), size_t(std::min<qsizetype>(text.size(), f.Length)));
}

/// Runs one change: "append", "edit" (both keys change), "edit-nokey",
/// "delete" (all on the spanning record but the append).
inline void runOp(XbaseTable &t, const QString &op)
{
    std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
    if (op == QLatin1String("append")) {
        t.Dbf().BlankRecord(rec.data());
        setField(t, rec, "CODIGO_EMP", "999");
        setField(t, rec, "NOME_EMP", "EMPRESA NOVA DE TESTE LTDA");
        setField(t, rec, "FANT_EMP", "NOVA");
        setField(t, rec, "STATUS_EMP", "A");
        t.Append(rec);
        return;
    }
    if (!t.LockRecord(kSpanning, 2000))
        throw EDatabaseError(QStringLiteral("record locked"));
    struct Unlock {
        XbaseTable &t;
        ~Unlock() { t.UnlockRecord(kSpanning); }
    } unlock{t};
    t.Dbf().RefreshRecordCount();
    t.Dbf().ReadRecord(kSpanning, rec.data());
    std::vector<uint8_t> after = rec;
    if (op == QLatin1String("edit")) {
        setField(t, after, "CODIGO_EMP", "ZZ9");
        setField(t, after, "NOME_EMP", "AAAA PRIMEIRA EM ORDEM ALFABETICA");
        setField(t, after, "FANT_EMP", QByteArray(50, 'F'));
    } else if (op == QLatin1String("edit-nokey")) {
        setField(t, after, "FANT_EMP", QByteArray(50, 'X'));
        setField(t, after, "CNPJ_EMP", "11.222.333/0001-81");
    } else if (op == QLatin1String("delete")) {
        after[0] = '*';
    } else {
        throw EDatabaseError(QStringLiteral("unknown change %1").arg(op));
    }
    t.Update(kSpanning, rec.data(), after.data());
}

/// What an opener sees: the header count, the file size against it, every
/// record and every tag's entries, and the tags' own checks.
inline QString stateOf(const QString &dbf)
{
    XbaseTable t(dbf, XbaseTable::Options{true, false});
    DbfFile &d = t.Dbf();
    QStringList out;
    const uint32_t count = d.RefreshRecordCount();
    const int64_t size = d.File().Size();
    const int64_t expected = int64_t(d.HeaderLength()) + int64_t(count) * d.RecordLength() + 1;
    out << QStringLiteral("count %1 size %2").arg(count).arg(size == expected ? QStringLiteral("ok") : QString::number(size));
    std::vector<uint8_t> rec(size_t(d.RecordLength()));
    for (uint32_t r = 1; r <= count; ++r) {
        d.ReadRecord(r, rec.data());
        out << QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(rec.data()), qsizetype(rec.size())));
    }
    for (const QString &name : t.TagNames()) {
        CdxTag *tag = t.FindTag(name);
        const QString fault = tag->Check(false);
        if (!fault.isEmpty())
            out << QStringLiteral("tag %1 fault: %2").arg(name, fault);
        CdxCursor c(*tag);
        QStringList keys;
        for (bool ok = c.First(); ok; ok = c.Next())
            keys << QString::fromLatin1(c.Key()) + QLatin1Char('#') + QString::number(c.Recno());
        out << QStringLiteral("tag %1: %2").arg(name, keys.join(QLatin1Char('|')));
    }
    return out.join(QLatin1Char('\n'));
}

/// First differing line of two states, for messages.
inline QString firstDifference(const QString &a, const QString &b)
{
    const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i).arg(la.value(i).left(300), lb.value(i).left(300));
    return QString();
}

} // namespace jtest
