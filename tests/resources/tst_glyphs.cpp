// The package's bitmaps: names, sizes, colour depths, transparent colour.
#include "PackageResources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

using namespace classes;

namespace {

struct BmpHeader {
    int width = 0, height = 0, bits = 0, compression = -1, colorsUsed = 0;
    quint32 offset = 0;
};

BmpHeader readHeader(const QByteArray &b)
{
    BmpHeader h;
    if (b.size() < 54 || !b.startsWith("BM"))
        return h;
    const auto *p = reinterpret_cast<const uchar *>(b.constData());
    h.offset = qFromLittleEndian<quint32>(p + 10);
    h.width = qFromLittleEndian<qint32>(p + 18);
    h.height = qFromLittleEndian<qint32>(p + 22);
    h.bits = qFromLittleEndian<quint16>(p + 28);
    h.compression = int(qFromLittleEndian<quint32>(p + 30));
    h.colorsUsed = int(qFromLittleEndian<quint32>(p + 46));
    return h;
}

QByteArray resource(const QString &name)
{
    QFile f(PackageResourcePath(QStringLiteral("bitmaps"), name, QStringLiteral(".bmp")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList presetKeys = {"Incluir", "Alterar", "Cancelar", "Gravar", "Excluir", "Primeiro",
                                "Anterior", "Proximo", "Ultimo", "Pesquisar", "Atualizar", "Fechar",
                                "Voltar", "Confirma", "Sair", "Imprimir", "Visualiza", "Preview",
                                "Grafico", "CONFIG_IMPRESSORA", "CALCULADORA", "CALC_FITA", "CD", "Novo"};

} // namespace

class TestGlyphs : public QObject {
    Q_OBJECT

private slots:
    void headers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QRgb>("transparent");
        const QRgb face = qRgb(240, 240, 240);
        for (const QString &k : presetKeys) {
            const QString second = QLatin1Char('q') + k + QLatin1Char('2');
            QTest::newRow(qPrintable(second)) << second << 32 << 32 << 8 << face;
            const QString first = QLatin1Char('q') + k;
            int w = 32, h = 32, bits = 8;
            if (k == QLatin1String("Atualizar"))
                w = h = 25;
            else if (k == QLatin1String("Confirma"))
                w = 18, h = 19;
            else if (k == QLatin1String("Novo") || k == QLatin1String("Sair"))
                w = h = 16, bits = 4;
            QTest::newRow(qPrintable(first)) << first << w << h << bits << face;
        }
        QTest::newRow("qMessageTimeCancel") << "qMessageTimeCancel" << 18 << 19 << 8 << face;
        for (const char *n : {"CHECKED", "GRAYED", "UNCHECKED"})
            QTest::newRow(n) << QString::fromLatin1(n) << 19 << 14 << 4 << qRgb(128, 128, 0);
        // The edit button, the date edit and the calendar form.
        const QRgb silver = qRgb(192, 192, 192);
        QTest::newRow("DOTS") << "DOTS" << 9 << 9 << 4 << silver;
        QTest::newRow("QEditData") << "QEditData" << 14 << 14 << 4 << silver;
        for (const char *n : {"qCalAnoAnterior", "qCalMesAnterior", "qCalMesProximo", "qCalAnoProximo"})
            QTest::newRow(n) << QString::fromLatin1(n) << 16 << 16 << 4 << silver;
        for (const char *n : {"qCalHoje", "qCalFechar"})
            QTest::newRow(n) << QString::fromLatin1(n) << 32 << 16 << 4 << silver;
    }

    void headers()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bits);
        QFETCH(QRgb, transparent);
        const QByteArray data = resource(name);
        QVERIFY2(!data.isEmpty(), qPrintable(name));
        QCOMPARE(resource(name.toUpper()), data);  // found regardless of case
        const BmpHeader h = readHeader(data);
        QCOMPARE(h.width, width);
        QCOMPARE(h.height, height);
        QCOMPARE(h.bits, bits);
        QCOMPARE(h.compression, 0);
        QCOMPARE(h.colorsUsed, 1 << bits);
        const int stride = ((width * bits + 31) / 32) * 4;
        QCOMPARE(data.size(), qsizetype(h.offset) + qsizetype(stride) * height);

        QImage img;
        QVERIFY(img.loadFromData(data, "BMP"));
        QCOMPARE(img.size(), QSize(width, height));
        QCOMPARE(img.format(), QImage::Format_Indexed8);
        QVERIFY(img.colorCount() <= (1 << bits));
        // The bottom-left pixel holds the transparent colour, no other
        // palette entry has it, and the picture covers part of the bitmap.
        QCOMPARE(img.pixel(0, height - 1), transparent);
        const int key = img.pixelIndex(0, height - 1);
        for (int i = 0; i < img.colorCount(); ++i)
            if (i != key)
                QVERIFY2(img.color(i) != transparent, qPrintable(QStringLiteral("palette entry %1").arg(i)));
        int covered = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                covered += img.pixelIndex(x, y) != key;
        QVERIFY(covered > width * height / 8);
        QVERIFY(covered < width * height);
    }

    void everyBitmapIsKnown()
    {
        const QStringList names = PackageResourceNames(QStringLiteral("bitmaps"), QStringLiteral(".bmp"));
        // Two glyphs per preset, the check box pictures, the other controls' bitmaps and the about box's logo.
        QCOMPARE(names.size(), presetKeys.size() * 2 + 4 + 8 + 1);
        QVERIFY(names.contains(QStringLiteral("LOGOSOBRE")));
        QVERIFY(PackageResourcePath(QStringLiteral("bitmaps"), QStringLiteral("qNoSuchGlyph"), QStringLiteral(".bmp")).isEmpty());
    }

    // All glyphs enlarged three times, the transparent colour shown as the
    // button face, written to the screenshot folder for a person to look at.
    void contactSheet()
    {
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", QStringLiteral(QV_BUILD_DIR "/screenshots"));
        const QStringList names = PackageResourceNames(QStringLiteral("bitmaps"), QStringLiteral(".bmp"));
        const int cols = 8, cell = 32 * 3 + 24, label = 16;
        const int rows = int((names.size() + cols - 1) / cols);
        QImage sheet(cols * (cell + 40), rows * (cell + label), QImage::Format_RGB32);
        sheet.fill(qRgb(212, 208, 200));
        QPainter p(&sheet);
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        for (int i = 0; i < names.size(); ++i) {
            QImage img;
            QVERIFY(img.loadFromData(resource(names[i]), "BMP"));
            img = img.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = img.pixel(0, img.height() - 1);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) == key)
                        img.setPixel(x, y, qRgba(0, 0, 0, 0));
            const int x = (i % cols) * (cell + 40), y = (i / cols) * (cell + label);
            p.drawImage(QRect(x + 8, y + 8, img.width() * 3, img.height() * 3), img);
            p.drawText(QRect(x, y + cell, cell + 40, label), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1 %2x%3").arg(names[i]).arg(img.width()).arg(img.height()));
        }
        p.end();
        QDir().mkpath(dir);
        QVERIFY(sheet.save(dir + QStringLiteral("/glyphs.png")));
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
