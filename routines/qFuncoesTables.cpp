// Table and index creation from structure arrays.
#include "qFuncoes.h"

#include "MessageBox.h"
#include "Strings.h"
#include "Table.h"

#include <memory>

namespace qFuncoes {

db::TFieldType ChecaCampo(const QString &Tipo, const QString &Extensao)
{
    Q_UNUSED(Extensao);
    struct Code { const char16_t *code; db::TFieldType type; };
    static const Code table[] = {
        {u"C", db::ftString},   {u"c", db::ftString},   {u"Y", db::ftBytes},    {u"y", db::ftBytes},
        {u"N", db::ftSmallint}, {u"n", db::ftSmallint}, {u"A", db::ftString},   {u"a", db::ftString},
        {u"I", db::ftInteger},  {u"i", db::ftInteger},  {u"D", db::ftDate},     {u"d", db::ftDate},
        {u"T", db::ftTime},     {u"t", db::ftTime},     {u"#", db::ftBCD},      {u"$", db::ftCurrency},
        {u"G", db::ftGraphic},  {u"g", db::ftGraphic},  {u"M", db::ftMemo},     {u"m", db::ftMemo},
        {u"L", db::ftBoolean},  {u"l", db::ftBoolean},  {u"B", db::ftBoolean},  {u"b", db::ftBoolean},
        {u"+", db::ftAutoInc},
    };
    for (const Code &c : table)
        if (Tipo == QStringView(c.code))
            return c.type;
    vcl::ShowMessage(QStringLiteral("Tipo de Campo informado não valido: ") + Tipo + QStringLiteral("\r") +
                     QStringLiteral("Usado o Campo: ftBCD"));
    return db::ftBCD;
}

db::TIndexOptions CriaArquivoIndices(const QString &Opcoes)
{
    db::TIndexOptions result;
    for (QChar c : Opcoes) {
        switch (c.unicode()) {
        case 'P': case 'p': result |= db::ixPrimary; break;
        case 'U': case 'u': result |= db::ixUnique; break;
        case 'D': case 'd': result |= db::ixDescending; break;
        case 'E': case 'e': result |= db::ixExpression; break;
        case 'C': case 'c': result |= db::ixCaseInsensitive; break;
        default:
            result |= db::ixDescending;
            vcl::ShowMessage(QStringLiteral("Indice Informado não valido: ") + c + QStringLiteral("\r") +
                             QStringLiteral("Opção Usada no Indice: ixDescending"));
            break;
        }
    }
    return result;
}

bool CriaArquivo(const QString &Banco, const QString &Tabela, const QStringList &Estrutura, const QStringList &Indices)
{
    bool result = false;
    // Freed on every path.
    std::unique_ptr<db::TTable> table = std::make_unique<db::TTable>();
    try {
        if (Estrutura.size() % 4 != 0) {
            vcl::ShowMessage(QStringLiteral("Estrutura dos Dados esta incorreta, \rtem que ser Multiplos de 4"));
            return false;
        }
        if (Indices.size() % 3 != 0) {
            vcl::ShowMessage(QStringLiteral("Estrutura dos Indices esta incorreta, \rtem que ser Multiplos de 3"));
            return false;
        }
        table->SetActive(false);
        table->SetTableType(db::ttParadox);
        const QString extensao = Upper(Right(AllTrim(Tabela), 4));
        QString nome = Tabela;
        if (extensao == QLatin1String(".DBF")) {
            table->SetTableLevel(3);
            table->SetTableType(db::ttDBase);
            // Blanks around the name do not end up in the file name.
            const QString trimmed = AllTrim(Tabela);
            nome = rtl::Copy(trimmed, 1, Len(trimmed) - 4);
        }
        table->SetDatabaseName(Banco);
        table->SetTableName(nome);

        db::TFieldDefs &fields = table->FieldDefs();
        fields.clear();
        for (int i = 0; i + 3 < Estrutura.size(); i += 4) {
            db::TFieldDef def;
            def.DataType = ChecaCampo(rtl::Copy(Estrutura[i + 1], 1, 1), extensao);
            def.Size = rtl::StrToInt(Estrutura[i + 2]);
            def.Required = Estrutura[i + 3] == QLatin1String("T") || Estrutura[i + 3] == QLatin1String("t");
            def.Name = AllTrim(Estrutura[i]);
            fields.append(def);
        }
        db::TIndexDefs &indexes = table->IndexDefs();
        indexes.clear();
        for (int i = 0; i + 2 < Indices.size(); i += 3) {
            db::TIndexDef def;
            def.Options = CriaArquivoIndices(Indices[i + 2]);
            def.Name = Rtrim(Indices[i]);
            def.Fields = AllTrim(Indices[i + 1]);
            indexes.append(def);
        }
        table->CreateTable();
        result = true;
    } catch (...) {
        result = false;
    }
    return result;
}

void ChecaCampoVazio(QObject *&Objeto) { Q_UNUSED(Objeto); }

} // namespace qFuncoes
