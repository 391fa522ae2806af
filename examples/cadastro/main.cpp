// A customer form drawn in Qt Designer with the library's widgets and
// compiled by uic: Enter moves between the fields, OK is enabled only while
// the CPF/CNPJ checks, the answers are printed when the form is confirmed.
// `cadastro --print` prints the form's values as the file sets them and ends.
#include "ui_cadastro.h"

#include <qvuteis/QvEnterNavigator.h>
#include <qvuteis/QvTranslations.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qvuteis::installTranslators();

    QDialog dialog;
    Ui::Cadastro ui;
    ui.setupUi(&dialog);
    new QvEnterNavigator(&dialog);

    QPushButton *ok = ui.botoes->button(QDialogButtonBox::Ok);
    auto check = [&] {
        ok->setEnabled(ui.edtDocumento->isValid());
        ui.lblSituacao->setText(ui.edtDocumento->isValid() ? QString() : QStringLiteral("Informe um CPF ou CNPJ válido."));
    };
    QObject::connect(ui.edtDocumento, &QvDocumentEdit::validityChanged, &dialog, check);
    check();

    auto print = [&] {
        std::printf("documento=%s data=%s ie=%s ativo=%d\n", qPrintable(ui.edtDocumento->document()),
                    qPrintable(ui.edtData->date().toString(Qt::ISODate)), qPrintable(ui.edtIE->registration()),
                    int(ui.chkAtivo->isChecked()));
    };
    if (app.arguments().contains(QStringLiteral("--print"))) {
        print();
        return 0;
    }
    if (dialog.exec() == QDialog::Accepted)
        print();
    return 0;
}
