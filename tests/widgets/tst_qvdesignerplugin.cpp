// The Designer plug-in as Designer and QUiLoader meet it: found by its
// folder, its widget-box group and texts, and a .ui form naming every widget
// loaded through it, the properties of the file reaching the widgets, the
// widgets working under the keyboard.
#include "QvBitmapCheckBox.h"
#include "QvButtonLineEdit.h"
#include "QvDateEdit.h"
#include "QvDocumentEdit.h"
#include "QvStateRegistrationEdit.h"

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTest>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <memory>

class TestQvDesignerPlugin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void collection();
    void loadForm();
    void formWorks();
    void formSavedByDesigner();

private:
    // Gives the path of the first file in the plug-in folder whose name contains the pattern, or
    // an empty string when nothing matches. An empty path makes loader.load() fail in
    // collection(), and the loader's error then becomes the failure message.
    QString pluginFile() const;
};

// Qt Test runs this slot before every other slot. The default locale is therefore in place before
// collection() compares the Portuguese tool tip and before the forms are loaded.
void TestQvDesignerPlugin::initTestCase()
{
    // The plug-in speaks the user's language: Brazilian Portuguese here.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QString TestQvDesignerPlugin::pluginFile() const
{
    // QV_PLUGIN_DIR is a compile-time string literal joined to "/designer". The other slots hand
    // the same folder to QUiLoader.
    const QDir dir(QStringLiteral(QV_PLUGIN_DIR "/designer"));
    // The wildcards on both sides match the name whatever prefix and extension the platform adds.
    // When several files match, the first one in entryList's name order is used.
    const QStringList files = dir.entryList({QStringLiteral("*qvuteisdesigner*")}, QDir::Files);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

void TestQvDesignerPlugin::collection()
{
    QPluginLoader loader(pluginFile());
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    // qobject_cast yields null when the root object is not a collection interface. The QVERIFY
    // below then stops the slot before any dereference.
    auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader.instance());
    QVERIFY(collection);
    QStringList names;
    for (QDesignerCustomWidgetInterface *w : collection->customWidgets()) {
        names += w->name();
        QCOMPARE(w->group(), QStringLiteral("qvuteis"));
        QVERIFY2(!w->icon().isNull(), qPrintable(w->name()));
        // For example, a widget named QvDateEdit must report "qvuteis/QvDateEdit.h".
        QCOMPARE(w->includeFile(), QStringLiteral("qvuteis/%1.h").arg(w->name()));
        QVERIFY(!w->isContainer());
        // The widget box's XML is well formed and names the class.
        QXmlStreamReader xml(w->domXml());
        bool named = false;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("widget"))
                named = xml.attributes().value(QLatin1String("class")) == w->name();
        }
        // atEnd() also becomes true when parsing stops on an error, so the error is checked only
        // after the loop.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(named);
        // The widget is made without a parent, so the unique_ptr deletes it at the end of each
        // iteration.
        std::unique_ptr<QWidget> made(w->createWidget(nullptr));
        // The class name must equal the plug-in name exactly, so a factory that returns a base
        // class fails here.
        QCOMPARE(QString::fromLatin1(made->metaObject()->className()), w->name());
    }
    // Sorting makes the comparison independent of the collection's order. A duplicate, a missing
    // widget or a sixth widget still fails.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("QvBitmapCheckBox"), QStringLiteral("QvButtonLineEdit"),
                                 QStringLiteral("QvDateEdit"), QStringLiteral("QvDocumentEdit"),
                                 QStringLiteral("QvStateRegistrationEdit")}));
    // Portuguese tool tips from the library's catalog.
    for (QDesignerCustomWidgetInterface *w : collection->customWidgets())
        if (w->name() == QLatin1String("QvDocumentEdit"))
            QCOMPARE(w->toolTip(), QStringLiteral("Número de CPF ou CNPJ"));
}

void TestQvDesignerPlugin::loadForm()
{
    QUiLoader loader;
    // Removing the default paths leaves only the build's plug-in folder. An installed copy of the
    // plug-in cannot then supply the widgets.
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(QV_PLUGIN_DIR "/designer"));
    const QStringList available = loader.availableWidgets();
    // Each class name must be offered by a plug-in on the path. The message names the class that
    // is missing.
    for (const char *c : {"QvDocumentEdit", "QvDateEdit", "QvButtonLineEdit", "QvStateRegistrationEdit", "QvBitmapCheckBox"})
        QVERIFY2(available.contains(QLatin1String(c)), c);
    QFile ui(QStringLiteral(QV_UI_FILE));
    QVERIFY(ui.open(QIODevice::ReadOnly));
    // load() returns null on failure; the unique_ptr owns the form and all its children.
    std::unique_ptr<QWidget> form(loader.load(&ui));
    QVERIFY2(form, qPrintable(loader.errorString()));

    // findChild looks up the objectName written in the .ui file, so renaming a widget in the form
    // fails the QVERIFY.
    auto *doc = form->findChild<QvDocumentEdit *>(QStringLiteral("edtDoc"));
    QVERIFY(doc);
    QCOMPARE(doc->kind(), QvDocumentEdit::Cnpj);
    QVERIFY(doc->isAlphanumeric());
    // Blank is not allowed and the form gives no number, so the empty edit is invalid.
    QVERIFY(!doc->isBlankAllowed());
    QVERIFY(!doc->isValid());
    auto *date = form->findChild<QvDateEdit *>(QStringLiteral("edtData"));
    QVERIFY(date);
    QCOMPARE(date->date(), QDate(2024, 3, 15));
    QCOMPARE(date->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(date->overCentury(), 50);
    QVERIFY(!date->isEmptyAllowed());
    // The text shows the date from the form as day/month/year.
    QCOMPARE(date->text(), QStringLiteral("15/03/2024"));
    auto *city = form->findChild<QvButtonLineEdit *>(QStringLiteral("edtCidade"));
    QVERIFY(city);
    QVERIFY(!city->isButtonEnabled());
    QCOMPARE(city->buttonToolTip(), QStringLiteral("Escolher a cidade"));
    QCOMPARE(city->maxLength(), 40);
    auto *ie = form->findChild<QvStateRegistrationEdit *>(QStringLiteral("edtIE"));
    QVERIFY(ie);
    QCOMPARE(ie->state(), QStringLiteral("SC"));
    QVERIFY(ie->isExemptAllowed());
    auto *box = form->findChild<QvBitmapCheckBox *>(QStringLiteral("chkAtivo"));
    QVERIFY(box);
    QVERIFY(box->isTristate());
    QVERIFY(box->isChecked());
    QVERIFY(box->pictureAtRight());
    // The text keeps the ampersand of the mnemonic as written in the file.
    QCOMPARE(box->text(), QStringLiteral("&Ativo"));
}

void TestQvDesignerPlugin::formWorks()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(QV_PLUGIN_DIR "/designer"));
    QFile ui(QStringLiteral(QV_UI_FILE));
    QVERIFY(ui.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> form(loader.load(&ui));
    QVERIFY(form);
    // Key clicks and focus changes need an active window. qWaitForWindowActive returns false on
    // timeout, and the QVERIFY then stops the slot.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *doc = form->findChild<QvDocumentEdit *>(QStringLiteral("edtDoc"));
    auto *date = form->findChild<QvDateEdit *>(QStringLiteral("edtData"));
    doc->setFocus(Qt::TabFocusReason);
    // QTRY_VERIFY polls for a while, because focus may arrive only after pending events are
    // processed.
    QTRY_VERIFY(doc->hasFocus());
    // Lowercase letters come out uppercase and the mask inserts the punctuation. The CNPJ is valid
    // only because the form made the edit alphanumeric.
    QTest::keyClicks(doc, QStringLiteral("12abc34501de35"));
    QCOMPARE(doc->text(), QStringLiteral("12.ABC.345/01DE-35"));
    QVERIFY(doc->isValid());
    // Tab reaching the date edit depends on the form's tab order putting edtData right after
    // edtDoc.
    QTest::keyClick(doc, Qt::Key_Tab);
    QVERIFY(date->hasFocus());
    // Day, month and two-digit year are typed without separators.
    QTest::keyClicks(date, QStringLiteral("050199"));
    QTest::keyClick(date, Qt::Key_Tab);
    // overCentury 50 from the file: 99 is 1999 ... below the minimum 2000.
    QCOMPARE(date->date(), QDate(2000, 1, 1));
}

// designer_saved.ui was written by Qt Designer itself: a new dialog with a
// CPF/CNPJ edit and a date edit dragged from the widget box and saved
// (scripts/designer-screens.sh with QV_SAVE_UI).
void TestQvDesignerPlugin::formSavedByDesigner()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(QV_PLUGIN_DIR "/designer"));
    QFile ui(QStringLiteral(QV_SAVED_UI_FILE));
    QVERIFY(ui.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> form(loader.load(&ui));
    QVERIFY2(form, qPrintable(loader.errorString()));
    // The object names are the ones stored in the saved file.
    auto *doc = form->findChild<QvDocumentEdit *>(QStringLiteral("cpfCnpjEdit"));
    auto *date = form->findChild<QvDateEdit *>(QStringLiteral("dateEdit"));
    // Both lookups are checked in one QVERIFY, so a failure does not say which widget is missing.
    QVERIFY(doc && date);
    // As dropped: the CPF mask, an empty date.
    QCOMPARE(doc->kind(), QvDocumentEdit::Cpf);
    // An empty CPF edit still shows the mask, with an underscore for each free place.
    QCOMPARE(doc->text(), QStringLiteral("___.___.___-__"));
    QVERIFY(!date->date().isValid());
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    doc->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(doc->hasFocus());
    // Eleven digits fill the CPF mask; 35 are the right check digits for 111444777.
    QTest::keyClicks(doc, QStringLiteral("11144477735"));
    QVERIFY(doc->isValid());
    QTest::keyClick(doc, Qt::Key_Tab);
    QVERIFY(date->hasFocus());
    // The date is typed in two runs, day and month first and then a four-digit year.
    QTest::keyClicks(date, QStringLiteral("2902"));
    QTest::keyClicks(date, QStringLiteral("2024"));
    QTest::keyClick(date, Qt::Key_Tab);
    // 29 February is accepted because 2024 is a leap year.
    QCOMPARE(date->date(), QDate(2024, 2, 29));
    QCOMPARE(date->text(), QStringLiteral("29/02/2024"));
}

// QTEST_MAIN builds the main() that creates the application and runs the slots. The .moc include
// is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestQvDesignerPlugin)
#include "tst_qvdesignerplugin.moc"
