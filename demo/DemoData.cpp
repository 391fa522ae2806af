/*
 * Creates and fills the demo's FoxPro tables: the company register FIRMAS.DAT with a fixed sample
 * list and a folder per company, and a CLIENTES.DBF per company folder for customers. Every field
 * is a string, and numeric codes are written zero-padded. Each function opens its own TTable and
 * closes it before returning, so no table stays open between calls. Folders that cannot be created
 * raise rtl::Exception with a Portuguese message.
 */
#include "DemoData.h"

#include "Exceptions.h"
#include "Field.h"
#include "Table.h"
#include "qFuncoes.h"

#include <QDir>
#include <QFileInfo>

namespace demo {

namespace {

// Every field is an ftString of the given size, including codes and dates.
db::TFieldDef field(const char *name, int size)
{
    db::TFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = db::ftString;
    d.Size = size;
    return d;
}

// Options stay empty unless given; a key that is an expression needs ixExpression.
db::TIndexDef tag(const char *name, const char *key, db::TIndexOptions options = {})
{
    db::TIndexDef d;
    d.Name = QString::fromLatin1(name);
    d.Fields = QString::fromLatin1(key);
    d.Options = options;
    return d;
}

// One sample company row, with the code as a number; it is padded only when written.
struct Empresa {
    int codigo;
    const char *nome;
    const char *fantasia;
    const char *documento;
    const char *inscricao;
    const char *status;
};

// Sample register: accented names, one person (CPF) and one inactive company.
const Empresa kEmpresas[] = {
    {1, "Padaria São João Ltda.", "Padaria São João", "12.345.678/0001-95", "110.042.490.114", "A"},
    {2, "Açougue e Mercearia Conceição ME", "Mercearia Conceição", "98.765.432/0001-98", "ISENTO", "A"},
    {3, "Confecções Pérola do Sul Ltda.", "Pérola do Sul", "24.681.357/0001-40", "0620012345", "I"},
    {4, "Farmácia Irmãos Gonçalves", "Drogaria Gonçalves", "13.579.246/0001-01", "ISENTO", "A"},
    {5, "José Antônio Araújo", "Oficina Três Corações", "529.982.247-25", "", "A"},
    {12, "Distribuidora Ipê-Amarelo S.A.", "Ipê-Amarelo", "86.420.975/0001-94", "253.123.456", "A"},
};

} // namespace

QString PastaEmpresa(const QString &dataDir, int codigo)
{
    // There is no zero padding here: dataDir "/d" with code 12 gives "/d/firma12", while the table
    // stores "012".
    return QDir(dataDir).filePath(QStringLiteral("firma") + QString::number(codigo));
}

bool CriaDadosExemplo(const QString &dataDir)
{
    // mkpath also succeeds when the folder already exists, so this fails only when it cannot be
    // created.
    if (!QDir().mkpath(dataDir))
        throw rtl::Exception(QStringLiteral("A pasta de dados %1 não pode ser criada").arg(dataDir));
    // An existing register is left untouched and false is returned, so sample data never
    // overwrites real data.
    if (QFileInfo::exists(QDir(dataDir).filePath(QStringLiteral("FIRMAS.DAT"))))
        return false;
    db::TTable t;
    t.SetDatabaseName(dataDir);
    t.SetTableName(QStringLiteral("FIRMAS.DAT"));
    t.SetTableType(db::ttFoxPro);
    // CODIGO_EMP's 3 characters hold codes up to 999 once padded. CNPJ_EMP's 18 fits a formatted
    // CNPJ such as "12.345.678/0001-95".
    t.FieldDefs() = {field("CODIGO_EMP", 3), field("NOME_EMP", 50), field("FANT_EMP", 50),
                     field("CNPJ_EMP", 18),  field("INSC_EMP", 20), field("STATUS_EMP", 1)};
    // One tag by code, and one by the upper-cased name through an expression key.
    t.IndexDefs() = {tag("FIRMAS", "CODIGO_EMP"), tag("NOME", "UPPER(NOME_EMP)", db::ixExpression)};
    t.CreateTable();
    t.Open();
    for (const Empresa &e : kEmpresas) {
        t.Append();
        // The code is padded to three places: 12 becomes "012".
        t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(qFuncoes::StrZero(e.codigo, 3, 0));
        // The sample strings are UTF-8 literals with accents. The status is plain ASCII, hence
        // Latin-1 for it.
        t.FieldByName(QStringLiteral("NOME_EMP"))->SetAsString(QString::fromUtf8(e.nome));
        t.FieldByName(QStringLiteral("FANT_EMP"))->SetAsString(QString::fromUtf8(e.fantasia));
        t.FieldByName(QStringLiteral("CNPJ_EMP"))->SetAsString(QString::fromUtf8(e.documento));
        t.FieldByName(QStringLiteral("INSC_EMP"))->SetAsString(QString::fromUtf8(e.inscricao));
        t.FieldByName(QStringLiteral("STATUS_EMP"))->SetAsString(QString::fromLatin1(e.status));
        t.Post();
        // This runs once for each company, and its result is ignored.
        QDir().mkpath(PastaEmpresa(dataDir, e.codigo));
    }
    t.Close();
    return true;
}

namespace {

// This only sets the table's location without opening it, so callers can check Exists first.
void abreClientes(db::TTable &t, const QString &companyDir)
{
    t.SetDatabaseName(companyDir);
    t.SetTableName(QStringLiteral("CLIENTES.DBF"));
    t.SetTableType(db::ttFoxPro);
}

} // namespace

void GravaCliente(const QString &companyDir, const Cliente &c)
{
    if (!QDir().mkpath(companyDir))
        throw rtl::Exception(QStringLiteral("A pasta da empresa %1 não pode ser criada").arg(companyDir));
    db::TTable t;
    abreClientes(t, companyDir);
    // The structure is created only on the first call; later calls append to the existing table.
    if (!t.Exists()) {
        t.FieldDefs() = {field("CODIGO", 6), field("NOME", 50), field("DOCUMENTO", 18), field("NASCIMENTO", 10),
                         field("ATIVO", 1)};
        t.IndexDefs() = {tag("CODIGO", "CODIGO")};
        t.CreateTable();
    }
    t.Open();
    // Any failure during the append closes the table before the exception goes on to the caller.
    try {
        t.Append();
        t.FieldByName(QStringLiteral("CODIGO"))->SetAsString(c.codigo);
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(c.nome);
        t.FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(c.documento);
        t.FieldByName(QStringLiteral("NASCIMENTO"))->SetAsString(c.nascimento);
        // The flag is stored as "S" or "N".
        t.FieldByName(QStringLiteral("ATIVO"))->SetAsString(c.ativo ? QStringLiteral("S") : QStringLiteral("N"));
        t.Post();
    } catch (...) {
        t.Close();
        throw;
    }
    t.Close();
}

int ContaClientes(const QString &companyDir)
{
    db::TTable t;
    abreClientes(t, companyDir);
    // A missing table counts as zero and is not created here.
    if (!t.Exists())
        return 0;
    t.Open();
    const int n = t.RecordCount();
    t.Close();
    return n;
}

} // namespace demo
