#pragma once
// The demo's data folder: the company register FIRMAS.DAT (FoxPro DBF with
// the structural index tag FIRMAS) and a folder per company.
#include <QString>

namespace demo {

/// Creates FIRMAS.DAT with the sample companies in `dataDir` when the folder
/// holds no FIRMAS.DAT; returns true when it created it. Raises
/// rtl::Exception when the folder or the table cannot be written.
bool CriaDadosExemplo(const QString &dataDir);

/// Folder of a company inside the data folder ("firma" + code without zeros).
QString PastaEmpresa(const QString &dataDir, int codigo);

/// Appends one customer to CLIENTES.DBF in a company's folder (created with
/// its structure on first use). Raises rtl::Exception when it cannot.
struct Cliente {
    QString codigo;
    QString nome;
    QString documento;
    QString nascimento; // dd/mm/yyyy, or empty
    bool ativo = true;
};
void GravaCliente(const QString &companyDir, const Cliente &cliente);
/// Number of customers stored in a company's folder (0 without the table).
int ContaClientes(const QString &companyDir);

} // namespace demo
