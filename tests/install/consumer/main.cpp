// A program that uses an installed qvuteis the way applications do: through
// <qvuteis/...> headers, the package entry points and window-free routines.
#include <qvuteis/PackageInfo.h>
#include <qvuteis/qFuncoes.h>

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Initialize();
    const qvuteis::TPackageInfoTable *table = GetPackageInfoTable();
    QString cpf = QStringLiteral("111.444.777-35");
    const bool cpfOk = qFuncoes::vercpf(cpf);
    std::printf("Left=%s\n", qPrintable(qFuncoes::Left(QStringLiteral("qvuteis"), 2)));
    std::printf("StrZero=%s\n", qPrintable(qFuncoes::StrZero(42, 6, 0)));
    std::printf("vercpf=%d %s\n", int(cpfOk), qPrintable(cpf));
    std::printf("Version=%s\n", table->Version);
    Finalize();
    std::printf("Finalize=done\n");
    return 0;
}
