// A plain Qt form using the qvuteis validators: no form layer, no package
// start-up. Each field shows whether what was typed is acceptable.
#include "QvValidators.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// A line edit with its validator and a label that says whether the entry is
// complete and right.
QLineEdit *addField(QFormLayout *form, const QString &caption, QValidator *validator)
{
    auto *edit = new QLineEdit;
    edit->setValidator(validator);
    auto *state = new QLabel(QStringLiteral("incompleto"));
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(state);
    QObject::connect(edit, &QLineEdit::textChanged, state, [edit, state] {
        state->setText(edit->hasAcceptableInput() ? QStringLiteral("válido") : QStringLiteral("incompleto"));
    });
    // Leaving the field punctuates a complete number.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        QString t = edit->text();
        edit->validator()->fixup(t);
        edit->setText(t);
    });
    form->addRow(caption, row);
    return edit;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Validadores qvuteis"));
    auto *form = new QFormLayout(&window);
    addField(form, QStringLiteral("CPF"), new qvuteis::QvCpfValidator(&window));
    addField(form, QStringLiteral("CNPJ"), new qvuteis::QvCnpjValidator(&window, true));
    auto *uf = new QComboBox;
    for (const char *s : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
        uf->addItem(QString::fromLatin1(s));
    uf->setCurrentText(QStringLiteral("SP"));
    form->addRow(QStringLiteral("UF"), uf);
    auto *ieValidator = new qvuteis::QvInscricaoEstadualValidator(QStringLiteral("SP"), &window);
    addField(form, QStringLiteral("Inscrição estadual"), ieValidator);
    QObject::connect(uf, &QComboBox::currentTextChanged, ieValidator, &qvuteis::QvInscricaoEstadualValidator::setUf);
    addField(form, QStringLiteral("Data"), new qvuteis::QvDateValidator(&window));
    window.resize(420, 0);
    window.show();
    return app.exec();
}
