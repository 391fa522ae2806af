// The form compiled by uic and the same form loaded by QUiLoader through the
// Designer plug-in found on QT_PLUGIN_PATH; the library's catalog found
// beside the installed library.
#include "ui_form.h"

#include <qvuteis/QvTranslations.h>

#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <cstdio>
#include <memory>

namespace {
void print(const char *how, QWidget *form)
{
    auto *doc = form->findChild<QvDocumentEdit *>(QStringLiteral("documento"));
    auto *date = form->findChild<QvDateEdit *>(QStringLiteral("data"));
    std::printf("%s: %s %s valid=%d date=%s\n", how, doc ? "documento" : "-", doc ? qPrintable(doc->text()) : "",
                doc ? int(doc->isValid()) : -1, date ? qPrintable(date->date().toString(Qt::ISODate)) : "-");
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget compiled;
    Ui::Form ui;
    ui.setupUi(&compiled);
    print("uic", &compiled);

    QUiLoader loader;
    QFile file(QStringLiteral(":/form.ui"));
    file.setFileName(app.arguments().value(1));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    std::unique_ptr<QWidget> loaded(loader.load(&file));
    if (!loaded) {
        std::printf("QUiLoader: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    print("QUiLoader", loaded.get());

    const QStringList catalogs = qvuteis::installTranslators(QLocale(QLocale::Portuguese, QLocale::Brazil), false);
    std::printf("catalogs=%s tip=%s\n", qPrintable(catalogs.join(u',')), qPrintable(QvDateEdit().buttonToolTip()));
    return 0;
}
