// The demo in Portuguese whatever the machine's locale: the day and month
// names, and the platform's own messages through the library's catalog.
#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Strings.h"
#include "Traducao.h"
#include "qCalendario.h"
#include "qFuncoes.h"

#include <QtTest>

class TstTraducao : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other tests: forces the locale's format settings so the date names start out
    // in English, checks that, then installs Portuguese, which calendarTitle and conversionErrors
    // depend on.
    void initTestCase()
    {
        // A machine whose locale is not Brazilian (LANG=C.UTF-8).
        rtl::FormatSettings() = rtl::LocaleFormatSettings();
        qFuncoes::ConfiguraAmbiente();
        QCOMPARE(qCalendario::TfrmCalendario::CaptionFor(rtl::EncodeDate(2026, 2, 28)),
                 QStringLiteral("Saturday,28 de February de 2026"));
        // Only after this call does the same date come out with Portuguese day and month names.
        QVERIFY(demo::InstalaPortugues());
    }

    void calendarTitle()
    {
        QCOMPARE(qCalendario::TfrmCalendario::CaptionFor(rtl::EncodeDate(2026, 2, 28)),
                 QStringLiteral("sábado,28 de fevereiro de 2026"));
    }

    void conversionErrors_data()
    {
        QTest::addColumn<QString>("text");
        // Picks the conversion: 0 is a date, 1 an integer, anything else a floating number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("half-typed date") << "12/  /    " << 0 << "'12/  /    ' não é uma data válida";
        QTest::newRow("integer") << "12a" << 1 << "'12a' não é um número inteiro válido";
        QTest::newRow("number") << "1,2,3" << 2 << "'1,2,3' não é um número válido";
    }
    void conversionErrors()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Stays empty when no EConvertError is raised, so a conversion that wrongly succeeds fails
        // the comparison.
        QString got;
        try {
            if (kind == 0)
                rtl::StrToDate(text);
            else if (kind == 1)
                rtl::StrToInt(text);
            else
                rtl::StrToFloat(text);
        } catch (const rtl::EConvertError &e) {
            got = e.Message();
        }
        QCOMPARE(got, message);
    }
};

QTEST_MAIN(TstTraducao)
#include "tst_traducao.moc"
