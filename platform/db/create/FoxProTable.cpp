// New, empty FoxPro tables: DBF, FPT for memo fields, CDX for the indexes.
#include "TableCreators.h"

#include "CodePages.h"
#include "TableFiles_p.h"
#include "XbaseTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <tuple>

namespace db::xbase {

DbfField FoxProFieldOf(const TFieldDef &def)
{
    DbfField f;
    f.Name = def.Name.trimmed().toUpper();
    if (f.Name.isEmpty() || f.Name.size() > 10)
        throw EDatabaseError(QStringLiteral("Invalid field name '%1': 1 to 10 characters").arg(def.Name));
    for (int i = 0; i < f.Name.size(); ++i) {
        const QChar c = f.Name[i];
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')
            || (i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!ok)
            throw EDatabaseError(QStringLiteral("Invalid field name '%1'").arg(def.Name));
    }
    auto numeric = [&](int width, int dec) {
        if (width < 1 || width > 20 || dec < 0 || (dec > 0 && dec > width - 2))
            throw EDatabaseError(
                QStringLiteral("Field '%1': a numeric field of %2 digits with %3 decimals is not possible").arg(def.Name).arg(width).arg(dec));
        f.Type = 'N';
        f.Length = width;
        f.Decimals = dec;
    };
    switch (def.DataType) {
    case ftString: case ftFixedChar: case ftWideString:
        if (def.Size < 1 || def.Size > 254)
            throw EDatabaseError(QStringLiteral("Field '%1': character fields hold 1 to 254 characters, not %2").arg(def.Name).arg(def.Size));
        f.Type = 'C';
        f.Length = def.Size;
        break;
    case ftBytes: case ftVarBytes:
        if (def.Size < 1 || def.Size > 254)
            throw EDatabaseError(QStringLiteral("Field '%1': byte fields hold 1 to 254 bytes, not %2").arg(def.Name).arg(def.Size));
        f.Type = 'C';
        f.Length = def.Size;
        f.Flags = 0x04; // binary: no code-page translation
        break;
    case ftSmallint: numeric(6, 0); break;
    case ftWord: numeric(5, 0); break;
    case ftInteger: numeric(11, 0); break;
    case ftLargeint: numeric(20, 0); break;
    case ftFloat:
        numeric(def.Size > 0 ? def.Size : 20, def.Size > 0 || def.Precision > 0 ? def.Precision : 4);
        break;
    case ftBCD:
        numeric(def.Size > 0 ? def.Size : 20, def.Precision);
        break;
    case ftCurrency:
        f.Type = 'Y';
        f.Length = 8;
        f.Decimals = 4;
        break;
    case ftAutoInc:
        f.Type = 'I';
        f.Length = 4;
        f.Flags = 0x0C;
        f.AutoIncNext = 1;
        f.AutoIncStep = 1;
        break;
    case ftDate: f.Type = 'D'; f.Length = 8; break;
    case ftTime: case ftDateTime: f.Type = 'T'; f.Length = 8; break;
    case ftBoolean: f.Type = 'L'; f.Length = 1; break;
    case ftMemo: case ftFmtMemo: f.Type = 'M'; f.Length = 10; break;
    case ftBlob: case ftGraphic: case ftTypedBinary: f.Type = 'G'; f.Length = 10; break;
    default:
        throw EDatabaseError(QStringLiteral("Field '%1': type %2 cannot be stored in a FoxPro table")
                                 .arg(def.Name, FieldTypeName(def.DataType)));
    }
    return f;
}

QString FoxProKeyOf(const TIndexDef &def, const std::vector<DbfField> &fields)
{
    if (!def.Expression.trimmed().isEmpty())
        return def.Expression.trimmed();
    if (def.Options & ixExpression)
        return def.Fields.trimmed();
    const QStringList names = def.Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        throw EDatabaseError(QStringLiteral("Index '%1' names no field").arg(def.Name));
    const bool upper = def.Options & ixCaseInsensitive;
    QStringList parts;
    for (const QString &raw : names) {
        const QString n = raw.trimmed().toUpper();
        const DbfField *f = nullptr;
        for (const DbfField &x : fields)
            if (x.Name == n)
                f = &x;
        if (!f)
            throw EDatabaseError(QStringLiteral("Index '%1': no field '%2'").arg(def.Name, raw.trimmed()));
        if (f->IsMemo())
            throw EDatabaseError(QStringLiteral("Index '%1': memo field '%2' cannot be indexed").arg(def.Name, f->Name));
        if (names.size() == 1) {
            parts << (upper && f->Type == 'C' ? QStringLiteral("UPPER(%1)").arg(n) : n);
            break;
        }
        switch (f->Type) {
        case 'C': parts << (upper ? QStringLiteral("UPPER(%1)").arg(n) : n); break;
        case 'N': case 'F': parts << QStringLiteral("STR(%1,%2,%3)").arg(n).arg(f->Length).arg(f->Decimals); break;
        case 'I': parts << QStringLiteral("STR(%1,11)").arg(n); break;
        case 'Y': parts << QStringLiteral("STR(%1,20,4)").arg(n); break;
        case 'D': parts << QStringLiteral("DTOS(%1)").arg(n); break;
        case 'T': parts << QStringLiteral("TTOS(%1)").arg(n); break;
        case 'L': parts << QStringLiteral("IIF(%1,\"T\",\"F\")").arg(n); break;
        default:
            throw EDatabaseError(QStringLiteral("Index '%1': field '%2' cannot be part of a key").arg(def.Name, f->Name));
        }
    }
    return parts.join(QLatin1Char('+'));
}

void CreateFoxProTable(const QString &fileName, const TFieldDefs &fieldDefs, const TIndexDefs &indexes)
{
    if (fieldDefs.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 needs at least one field").arg(fileName));
    std::vector<DbfField> fields;
    bool vfp = false, memo = false;
    int recordLength = 1;
    for (const TFieldDef &d : fieldDefs) {
        DbfField f = FoxProFieldOf(d);
        for (const DbfField &x : fields)
            if (x.Name == f.Name)
                throw EDatabaseError(QStringLiteral("Field '%1' is defined twice").arg(f.Name));
        vfp = vfp || f.Type == 'Y' || f.Type == 'T' || f.Type == 'I' || f.Flags;
        memo = memo || f.IsMemo();
        recordLength += f.Length;
        fields.push_back(f);
    }
    // Visual FoxPro keeps memo block numbers as 4-byte integers.
    if (vfp) {
        recordLength = 1;
        for (DbfField &f : fields) {
            if (f.IsMemo())
                f.Length = 4;
            recordLength += f.Length;
        }
    }
    if (recordLength > 65500)
        throw EDatabaseError(QStringLiteral("Records of %1 bytes are too long").arg(recordLength));
    // Key expressions are checked before any file is touched.
    std::vector<std::tuple<QString, QString, QString, bool, bool>> tags;
    for (const TIndexDef &d : indexes) {
        QString name = d.Name.trimmed();
        if (name.isEmpty())
            name = d.Fields.split(QLatin1Char(';')).value(0).trimmed();
        tags.emplace_back(name, FoxProKeyOf(d, fields), d.Filter.trimmed(), bool(d.Options & ixDescending),
                          bool(d.Options & (ixUnique | ixPrimary)));
    }

    const QFileInfo fi(fileName);
    const QString dir = fi.absolutePath();
    const QString base = fi.completeBaseName();
    const bool lower = !fi.suffix().isEmpty() && fi.suffix().at(0).isLower();
    auto companionName = [&](const char *ext) {
        const QString e = QString::fromLatin1(ext);
        return base + QLatin1Char('.') + (lower ? e.toLower() : e);
    };
    if (!QFileInfo(dir).isDir())
        throw EDatabaseError(QStringLiteral("Directory does not exist: %1").arg(dir));
    // The new files are built aside and moved in only when complete, so a
    // definition the engine rejects leaves the old table as it was.
    QTemporaryDir work(dir + QStringLiteral("/.create-XXXXXX"));
    if (!work.isValid())
        throw EDatabaseError(QStringLiteral("Cannot create table %1: no temporary folder in %2").arg(fileName, dir));
    const QString newDbf = work.filePath(fi.fileName());
    const uint8_t version = vfp ? 0x30 : memo ? 0xF5 : 0x03;
    uint8_t flags = 0;
    if (!tags.empty())
        flags |= 0x01;
    if (vfp && memo)
        flags |= 0x02;
    const uint8_t mark = MarkOfCodePage(rtl::OemCodePage());
    QByteArray header = DbfFile::BuildHeader(version, flags, mark, fields, 0);
    header.append('\x1A');
    {
        QFile f(newDbf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(header) != header.size())
            throw EDatabaseError(QStringLiteral("Cannot create table %1: %2").arg(fileName, f.errorString()));
    }
    QStringList made{fi.fileName()};
    if (memo) {
        MemoFile::Create(work.filePath(companionName("FPT")), MemoFile::Fpt, 64);
        made << companionName("FPT");
    }
    if (!tags.empty()) {
        CdxIndex::CreateEmpty(work.filePath(companionName("CDX")));
        made << companionName("CDX");
        XbaseTable table(newDbf, XbaseTable::Options{false, true});
        for (const auto &t : tags)
            table.AddTag(std::get<0>(t), std::get<1>(t), std::get<2>(t), std::get<3>(t), std::get<4>(t));
    }
    // Replace the table and every companion file of that name: the old files
    // stay until all the new ones are in place and come back if a step fails.
    const QString tableExt = fi.suffix().toUpper();
    const detail::TablePath path{dir, base, fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix(), lower};
    detail::StagedFiles files(path, [tableExt](const QString &ext) {
        return ext == tableExt || ext == QLatin1String("CDX") || ext == QLatin1String("FPT") ||
               ext == QLatin1String("DBT") || ext == QLatin1String("MDX");
    });
    for (const QString &name : std::as_const(made)) {
        QFile f(work.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot create %1: %2").arg(fileName, f.errorString()));
        files.add(QDir(dir).filePath(name), f.readAll());
    }
    files.commit();
}

namespace {
void createFoxPro(const QString &fileName, int, const TFieldDefs &fields, const TIndexDefs &indexes)
{
    CreateFoxProTable(fileName, fields, indexes);
}
struct RegisterCreator {
    RegisterCreator() { RegisterTableCreator(ttFoxPro, &createFoxPro); }
} g_registerCreator;
} // namespace

} // namespace db::xbase
