// Fills the about box from this program's own version information and prints
// the four texts, one "key=value" line each (a line break shows as \r).
// Before that, a fill from properties puts "anterior" texts in the labels, so
// that a key the program lacks shows as the text its label kept.
#include "PackageInfo.h"
#include "Forms.h"
#include "ySobre.h"
#include "yunitSobre.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {
void print(const char *key, QString value)
{
    value.replace(QChar(13), QStringLiteral("\\r"));
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Initialize();
    int rc = 0;
    {
        ySobre::TySobre sobre(vcl::Application());
        sobre.SetNomeSoftware(QStringLiteral("anterior nome"));
        sobre.SetVersao(QStringLiteral("anterior versão"));
        sobre.SetCopyright(QStringLiteral("anterior copyright"));
        sobre.SetComentario(QStringLiteral("anterior comentário"));
        sobre.CriaTela();
        sobre.SetInfoAutomatica(true);
        print("nome", sobre.RetornaNome());
        print("versao", sobre.RetornaVersao());
        print("copyright", sobre.RetornaCopyright());
        print("comentario", sobre.RetornaComentario());
        print("telefone", yunitSobre::frmSobre->LbTel->Caption());
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            if (!yunitSobre::frmSobre->GrabWindow().save(dir + QStringLiteral("/about_") + name + QStringLiteral(".png")))
                rc = 1;
        }
    }
    Finalize();
    return rc;
}
