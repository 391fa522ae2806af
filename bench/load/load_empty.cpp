// An empty Qt widgets program: the floor that package load is measured against.
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
