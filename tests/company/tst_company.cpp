// The company list and edit forms over a FIRMAS.DAT/CDX written by another
// engine, driven by keys; every change is read back with perl XBase through
// the FIRMAS tag.
#include "AdsTable.h"
#include "CheckDoc.h"
#include "../platform/db/sql/ServerTesting.h"
#include "ServerMigration.h"
#include "Dialogs.h"
#include "Field.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "VclTesting.h"
#include "qCadEmpresa.h"
#include "qMostraEmpresa.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace vcl;
using qCadEmpresa::TfrmCadEmpresa;
using qMostraEmpresa::TfrmMostraEmpresa;

namespace {

/// One record as perl XBase reads it through the FIRMAS tag.
struct Row {
    // Each field is trimmed of the table's padding. The code keeps its leading zeros as stored, so
    // a company reads back as "014" and not "14". Lookups and comparisons in the tests therefore
    // use three-digit codes.
    QString codigo, nome, fant, cnpj, insc, status;
};

// QV_TEST_BACKEND=firebird: the register is a FIRMAS table on the test server.
const bool kServer = qgetenv("QV_TEST_BACKEND") == "firebird";
// Set once in initTestCase, and only when kServer is on; it stays empty otherwise. isqlRead builds
// its connection string from it, and cleanupTestCase removes the file only when it is non-empty.
QString serverPath;

/// Reads the server's FIRMAS in the order of its FIRMAS index with isql-fb.
QList<Row> isqlRead(QString *error)
{
    // The query is fed to isql-fb on standard input. The credentials go through the ISC_USER and
    // ISC_PASSWORD environment variables added to a copy of the system environment, so they are
    // not passed as arguments.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), servertesting::password());
    p.setProcessEnvironment(env);
    // The connection string has the form host/port:path, built from servertesting::port() and
    // serverPath. "-ch UTF8" makes the output UTF-8, which the fromUtf8 decoding below expects for
    // accented names.
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                        QStringLiteral("127.0.0.1/%1:%2").arg(servertesting::port(), serverPath)});
    // Each record comes out as one line: a '>' marker, then six fields joined by '|'. COALESCE
    // turns a NULL column into an empty string, so the whole concatenation is never NULL. Ordering
    // by CODIGO_EMP and then QV_RECNO gives the same order the perl branch reads through the tag,
    // with ties broken by record number.
    p.write("SET HEADING OFF;\nSELECT '>' || COALESCE(CODIGO_EMP, '') || '|' || COALESCE(NOME_EMP, '') || '|' || "
            "COALESCE(FANT_EMP, '') || '|' || COALESCE(CNPJ_EMP, '') || '|' || COALESCE(INSC_EMP, '') || '|' || "
            "COALESCE(STATUS_EMP, '') FROM FIRMAS ORDER BY CODIGO_EMP, QV_RECNO;\n");
    // Closing standard input lets isql reach the end of its script and exit. Otherwise
    // waitForFinished would run out its 20-second limit and the read would be reported as failed.
    p.closeWriteChannel();
    QList<Row> rows;
    // On a timeout or a non-zero exit, the function stores the error with isql's standard error
    // and returns an empty list. PERL_ROWS then fails the calling test on that message.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("isql-fb failed: ") + QString::fromUtf8(p.readAllStandardError());
        return rows;
    }
    // Output is split on newlines with empty parts kept; the marker check below discards blank
    // lines and any line isql writes besides the query's rows.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // mid(1) drops the leading '>' before splitting. The split is computed for every line but
        // only used when the marker check on the next line passes.
        const QStringList f = line.trimmed().mid(1).split(QLatin1Char('|'));
        // For example, the line ">014|MERCADO 1||||A" splits into six fields. It becomes a Row
        // with codigo "014", nome "MERCADO 1" and status "A", each field trimmed of the column
        // padding isql prints.
        if (line.trimmed().startsWith(QLatin1Char('>')) && f.size() == 6)
            rows << Row{f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), f[4].trimmed(), f[5].trimmed()};
    }
    return rows;
}

/// Reads the table in tag order with perl XBase (a reader we did not write).
QList<Row> perlRead(const QString &dir, QString *error = nullptr)
{
    // With the server backend, the file reader is replaced entirely and dir is not used.
    if (kServer)
        return isqlRead(error);
    // The inline script opens the .DAT named by its first argument and selects through the FIRMAS
    // tag of the index named by its second. For each record it prints the six columns joined by
    // '|', decoding each from code page 850, and STDOUT is set to write UTF-8.
    const QString script = QStringLiteral(
        "use XBase; use Encode;\n"
        "binmode STDOUT, ':utf8';\n"
        "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
        "my $c = $t->prepare_select_with_index([$ARGV[1], 'FIRMAS'], "
        "'CODIGO_EMP','NOME_EMP','FANT_EMP','CNPJ_EMP','INSC_EMP','STATUS_EMP') or die $t->errstr;\n"
        "while (my @r = $c->fetch) { print join('|', map { decode('cp850', $_) } @r), \"\\n\"; }\n");
    // The index file is found by its extension, ignoring case. If several .cdx files are listed,
    // the last one wins; if there are none, cdx stays empty and is passed empty to perl.
    QDir d(dir);
    QString cdx;
    for (const QString &f : d.entryList(QDir::Files))
        if (f.endsWith(QLatin1String(".cdx"), Qt::CaseInsensitive))
            cdx = d.filePath(f);
    QProcess p;
    // The script runs through "perl -e". Its two trailing arguments arrive in the script as
    // $ARGV[0] (the table path) and $ARGV[1] (the index path).
    p.start(QStringLiteral("perl"), {QStringLiteral("-e"), script, d.filePath(QStringLiteral("FIRMAS.DAT")), cdx});
    QList<Row> rows;
    // This branch fails the same way as isqlRead: an empty list plus a message that includes
    // perl's standard error.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("perl XBase failed (install libdbd-xbase-perl): ")
                + QString::fromUtf8(p.readAllStandardError());
        return rows;
    }
    // SkipEmptyParts drops the empty piece after the final newline, so a normal run adds no blank
    // rows.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        // A line that does not split into exactly six fields is discarded rather than turned into
        // a partial Row.
        if (f.size() == 6)
            rows << Row{f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), f[4].trimmed(), f[5].trimmed()};
    }
    return rows;
}

// The macro declares var##Error and a const list named var in the caller's scope, so each name can
// be used only once per function. QVERIFY2 returns from the enclosing function on failure, so the
// macro belongs only in test functions that return void.
#define PERL_ROWS(var, dir)                                                                                            \
    QString var##Error;                                                                                                \
    const QList<Row> var = perlRead(dir, &var##Error);                                                                 \
    QVERIFY2(var##Error.isEmpty(), qPrintable(var##Error))

// The search is linear and matches the code string exactly, so the zeros must match as stored:
// "066" is found, "66" is not. The returned pointer points into the given list and stays valid
// only while that list lives unchanged. The result is nullptr when no row has the code.
const Row *findCode(const QList<Row> &rows, const QString &code)
{
    for (const Row &r : rows)
        if (r.codigo == code)
            return &r;
    return nullptr;
}

/// Texts of the labels of a form (a message dialog's message, a prompt).
QString labelsOf(const TForm *form)
{
    // The form's components are walked in order and only TLabel captions are kept, joined by
    // newlines. Script records this text for each form it handles, which is how tests read the
    // message of a dialog.
    QStringList texts;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *l = qobject_cast<TLabel *>(form->Components(i)))
            texts << l->Caption();
    return texts.join(QLatin1Char('\n'));
}

/// Offscreen, a window shown again after a nested dialog is not activated by itself.
void reactivate(QWidget *w)
{
    // An already active window is left alone, so calling this on every step costs nothing once the
    // window is active.
    if (w->isActiveWindow())
        return;
    // The deprecated QApplication::setActiveWindow is called with its warning suppressed, followed
    // by activateWindow. The wait of up to 500 ms has its result discarded, so a window that never
    // becomes active does not fail anything here.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w);
    QT_WARNING_POP
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w, 500);
}

/// Runs steps on modal forms as they appear: each step waits for the active
/// modal form with its caption, then acts (and may open further modal forms,
/// which later steps handle). Whatever is still open after the script is
/// closed, so no test can hang.
class Script : public QObject {
public:
    using Act = std::function<void(TForm *form, QWidget *w)>;
    // Caption of the modal form this step waits for, and the action to run once that form is the
    // active modal widget.
    struct Step {
        QString caption;
        Act act;
    };
    // One 15 ms timer is created per step and all start at once. Each timer acts only when its
    // index equals m_next, so steps still run strictly in list order. The timers are children of
    // the Script and go away with it.
    explicit Script(QList<Step> steps) : m_steps(std::move(steps))
    {
        for (int i = 0; i < m_steps.size(); ++i) {
            auto *t = new QTimer(this);
            t->setInterval(15);
            // The timer itself is captured so that poll can stop just this step's timer once the
            // step has run.
            connect(t, &QTimer::timeout, this, [this, i, t] { poll(i, t); });
            t->start();
        }
        // The guard fires once, after 20 seconds. It then sets a modal result of -1 on whichever
        // TForm is the active modal widget, repeating up to eight times, so nested ShowModal calls
        // can return instead of leaving the test hanging.
        m_guard.setSingleShot(true);
        m_guard.setInterval(20000);
        connect(&m_guard, &QTimer::timeout, this, [] {
            for (int k = 0; k < 8; ++k)
                if (QWidget *w = QApplication::activeModalWidget())
                    if (auto *f = qobject_cast<TForm *>(TControl::FromWidget(w)))
                        f->SetModalResult(-1);
        });
        m_guard.start();
    }
    // The number of steps that have run. The tests in this file read seen instead.
    int done() const { return m_next; }
    // One entry per step that ran, in order, of the form "Caption: label texts". Tests index into
    // it: seen[0] is the list's first step, and seen[1] is the next form handled.
    QStringList seen;

private:
    // The step acts only when it is next in order and the active modal widget belongs to a modal
    // TForm whose caption equals the step's caption; otherwise it waits for the next tick. A kList
    // step therefore fires only once the list is again the top modal form, after every dialog
    // above it has closed.
    void poll(int i, QTimer *t)
    {
        if (m_next != i)
            return;
        QWidget *w = QApplication::activeModalWidget();
        auto *form = w ? qobject_cast<TForm *>(TControl::FromWidget(w)) : nullptr;
        if (!form || !form->Modal() || form->Caption() != m_steps[i].caption)
            return;
        // The timer is stopped and m_next advanced before the action runs. The action may open a
        // nested modal loop, and the later steps must be able to fire from inside that loop while
        // this call has not yet returned.
        reactivate(w);
        t->stop();
        ++m_next;
        // The entry is recorded before acting, so it holds the labels the form showed on arrival,
        // not those after the keys were sent.
        seen << form->Caption() + QStringLiteral(": ") + labelsOf(form);
        m_steps[i].act(form, w);
    }
    QList<Step> m_steps;
    int m_next = 0;
    QTimer m_guard;
};

void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Keys go to the focus widget. When nothing has focus, as can happen right after a dialog
    // appears, they go to the active modal widget instead.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget();
    QTest::keyClick(target, k, mods);
}

void type(const QString &text)
{
    // ASCII characters are sent with keyClicks. Any other character goes as a single key event
    // carrying the character's upper-case code as the key and the character itself as the text, so
    // 'ç' arrives as the key for 'Ç' with text "ç".
    QWidget *target = QApplication::focusWidget();
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(target, QString(c));
        else // an accented letter: its key and its text
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

/// Answers the input box with `text` typed over what it proposes (select all first).
Script::Step answer(const QString &title, const QString &text, bool ok = true)
{
    // Ctrl+A selects whatever the box proposes. An empty text is then deleted with Delete, while a
    // non-empty one replaces the selection by typing. Return accepts the box when ok is set;
    // Escape cancels it otherwise.
    return {title, [text, ok](TForm *, QWidget *) {
                key(Qt::Key_A, Qt::ControlModifier);
                if (text.isEmpty())
                    key(Qt::Key_Delete);
                else
                    type(text);
                key(ok ? Qt::Key_Return : Qt::Key_Escape);
            }};
}

/// Presses the left mouse button on a widget through its window, as the
/// user does: the window finds the widget under the pointer, the focus moves
/// on the press, and a disabled, hidden or refused control does nothing.
void clickWidget(QWidget *w)
{
    // The click goes through the top-level window's handle, at the widget's centre mapped into
    // window coordinates. Qt then finds the widget under the point itself, so a hidden or disabled
    // control gets no click, just as with a real pointer.
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

// Clicks the widget that Handle() returns for the control.
void click(TControl *c) { clickWidget(c->Handle()); }

// Builds a step that sends one key to the focus widget once the form with the given caption is
// active.
Script::Step press(const QString &title, Qt::Key k) { return {title, [k](TForm *, QWidget *) { key(k); }}; }

// Caption of the list form. A step with this caption fires each time the list becomes the active
// modal form again, so one test can return to the list several times.
const QString kList = QStringLiteral("Empresas cadastradas");

/// On the options panel (btnIncluir focused): moves to btnAlterar and presses it.
void m_dummy()
{
    // Sends Down and then Return to the focus widget. The tests call it right after F3 and expect
    // the "Altera dados da empresa" input box to come next.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
}
// Caption of the edit form. The same caption is shown whether the form was opened to register a
// company or to alter one.
const QString kEdit = QStringLiteral("Cadastro de empresas");

} // namespace

// Every test builds a fresh list form on a fresh copy of the fixture through makeForm. cleanup
// then deletes that form, deletes the global edit form, and removes the copy, in that order.
class TstCompany : public QObject {
    Q_OBJECT

private:
    // Owns the temporary directory. Replacing or resetting it removes the copied table and
    // everything written beside it.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;
    TfrmMostraEmpresa *m_form = nullptr;
    // Connection to the test server. It is created only when kServer is on, and cleanupTestCase
    // drops it.
    std::unique_ptr<db::TDatabase> m_server;
    /// Where a table component finds the register.
    QString tableDatabase() const { return kServer ? QStringLiteral("QVFIRMAS") : m_dir; }

    /// A fresh list form on a fresh copy of the fixture.
    void makeForm(const QString &fechar = QStringLiteral("Tela"))
    {
        // A new QTemporaryDir is made on each call, and assigning it frees the previous one with
        // its files.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        // The table goes into a "dados" subfolder. Company folders such as "firma14" are created
        // under it.
        m_dir = m_tmp->path() + QStringLiteral("/dados");
        QDir().mkpath(m_dir);
        const QString src = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/");
        // Both the table and its index are copied, so the index the form writes through is the
        // same one perl reads.
        for (const QString &f : {QStringLiteral("FIRMAS.DAT"), QStringLiteral("FIRMAS.cdx")}) {
            QVERIFY(QFile::copy(src + f, m_dir + QLatin1Char('/') + f));
            // Each copy is set to owner read/write whatever the source's permissions were, because
            // the tests insert, alter and delete records in it.
            QFile(m_dir + QLatin1Char('/') + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        // The form is created with Application() as owner. It must register itself in the global
        // qMostraEmpresa::frmMostraEmpresa, which the next line checks.
        m_form = new TfrmMostraEmpresa(Application());
        QCOMPARE(qMostraEmpresa::frmMostraEmpresa, m_form);
        // The form's connection is pointed at the copied folder, not at the fixture.
        m_form->AdsConnection1->SetConnectPath(m_dir);
        // For the server backend, the copied DAT is migrated into the server's FIRMAS table with
        // replace set, so each test starts from the fixture's rows. The form's table is then
        // pointed at the server alias.
        if (kServer) {
            db::TMigrationOptions replace;
            replace.replace = true;
            db::MigrateTable(m_dir + QStringLiteral("/FIRMAS.DAT"), *m_server, QStringLiteral("FIRMAS"), replace);
            m_form->ibdfirmas->SetDatabaseName(tableDatabase());
        }
        // Fechar selects the exit mode that exitModes checks; callers that pass nothing get
        // "Tela".
        m_form->Fechar = fechar;
        // Ativar fills the grid from the table. The tests expect the table to be closed again
        // afterwards (ibdfirmas not Active).
        m_form->Ativar();
    }

    /// Shows the list modally and runs the script on it and what it opens.
    int run(QList<Script::Step> steps, QStringList *seen = nullptr)
    {
        // The Script's timers are running before ShowModal enters its loop, so its first step
        // fires from inside that loop. The Script lives until ShowModal returns, and its guard
        // timer is destroyed with it.
        Script script(std::move(steps));
        const int result = m_form->ShowModal();
        // seen is copied out only when the caller asks for it.
        if (seen)
            *seen = script.seen;
        return result;
    }

    // Searches the data rows from 1, since row 0 holds the header, for an exact code string such
    // as "066". Returns -1 when the code is not on the grid.
    int gridRowOf(const QString &code) const
    {
        for (int r = 1; r < m_form->StringGrid1->RowCount(); ++r)
            if (m_form->StringGrid1->Cells(0, r) == code)
                return r;
        return -1;
    }

private slots:
    // The file backend needs no setup. With the server, the whole run fails with the reason when
    // the server is unavailable. Otherwise the "company" database is created and m_server connects
    // to it under the alias that table components use.
    void initTestCase()
    {
        if (!kServer)
            return;
        const QString why = servertesting::unavailable();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QString error;
        serverPath = servertesting::createDatabase(QStringLiteral("company"), &error);
        QVERIFY2(!serverPath.isEmpty(), qPrintable(error));
        m_server = std::make_unique<db::TDatabase>();
        servertesting::connect(*m_server, tableDatabase(), serverPath);
    }
    // The connection is dropped before the database file it refers to is removed.
    void cleanupTestCase()
    {
        m_server.reset();
        if (!serverPath.isEmpty())
            QFile::remove(serverPath);
    }

    // Runs after every test function and after each data row. It frees the forms before the
    // directory holding their table.
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        // Deletes the edit form through its global pointer, if one was made during the test.
        delete qCadEmpresa::frmCadEmpresa;
        m_tmp.reset();
    }

    // The expected list comes from the independent reader in tag order, skipping rows whose status
    // is "I", each written as "code name". The grid must show exactly that list below a header
    // row. Requiring more than five rows keeps an empty or unreadable fixture from passing.
    void loadsActiveCompaniesInTagOrder()
    {
        makeForm();
        PERL_ROWS(rows, m_dir);
        QStringList expected;
        for (const Row &r : rows)
            if (r.status != QLatin1String("I"))
                expected << r.codigo + QLatin1Char(' ') + r.nome;
        QVERIFY(expected.size() > 5);
        TStringGrid *g = m_form->StringGrid1;
        QCOMPARE(g->Cells(0, 0), QStringLiteral("Código"));
        QCOMPARE(g->Cells(1, 0), QStringLiteral("Nome"));
        QCOMPARE(g->RowCount(), expected.size() + 1);
        QStringList shown;
        for (int r = 1; r < g->RowCount(); ++r)
            shown << g->Cells(0, r) + QLatin1Char(' ') + g->Cells(1, r);
        QCOMPARE(shown, expected);
        // Checks that an accented name from the table reaches the grid intact. The grid contents
        // are printed if it does not.
        QVERIFY2(shown.join(QLatin1Char('\n')).contains(QStringLiteral("SãO JOÃO PAPELARIA 5")), qPrintable(shown.join(QLatin1Char('|'))));
        // After loading, the form must leave its table closed.
        QVERIFY(!m_form->ibdfirmas->Active());
    }

    void choosingSetsCompanyAndFolder_data()
    {
        // downs is how many rows below row 1 the choice is made. doubleClick chooses that row with
        // the mouse instead of Enter.
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("enter on row 1") << 0 << false;
        QTest::newRow("enter on row 4") << 3 << false;
        QTest::newRow("double click on row 3") << 2 << true;
    }
    void choosingSetsCompanyAndFolder()
    {
        QFETCH(int, downs);
        QFETCH(bool, doubleClick);
        makeForm();
        QString firmaOnShow;
        // FirmaAtual is read in the first step, before any key is sent, to check that showing the
        // form selects row 1, code "14".
        const int result = run({{kList, [&](TForm *, QWidget *) {
                                     firmaOnShow = m_form->FirmaAtual;
                                     for (int i = 0; i < downs; ++i)
                                         key(Qt::Key_Down);
                                     if (doubleClick) {
                                         // The double click lands 4 px in from the left of the
                                         // cell in column 1 at row downs+1, and 6 px down from its
                                         // top.
                                         const TRect r = m_form->StringGrid1->CellRect(1, downs + 1);
                                         QTest::mouseDClick(m_form->StringGrid1->Handle(), Qt::LeftButton, {},
                                                            QPoint(r.Left + 4, r.Top + 2 + 4));
                                     } else {
                                         key(Qt::Key_Return);
                                     }
                                 }}});
        QCOMPARE(result, int(mrOk));
        QCOMPARE(firmaOnShow, QStringLiteral("14"));
        // The grid shows the code with zeros, while FirmaAtual and the folder use the number:
        // "014" gives FirmaAtual "14" and the folder m_dir/firma14.
        const QString code = m_form->StringGrid1->Cells(0, downs + 1);
        QCOMPARE(m_form->FirmaAtual, QString::number(code.toInt()));
        QCOMPARE(m_form->NomeEmpresaAtual, m_form->StringGrid1->Cells(1, downs + 1));
        QCOMPARE(m_form->sdir, m_dir + QStringLiteral("/firma") + QString::number(code.toInt()));
        QVERIFY(QFileInfo(m_form->sdir).isDir());
    }

    // Every record is deleted through a table component, and the grid is reloaded with Ativar. The
    // loop ends because each Delete leaves the cursor on the following record, until Eof.
    void emptyRegisterChoosesCodeOne()
    {
        makeForm();
        {
            db::TAdsTable t;
            t.SetDatabaseName(tableDatabase());
            t.SetTableName(QStringLiteral("FIRMAS.DAT"));
            t.Open();
            while (!t.Eof())
                t.Delete();
            t.Close();
        }
        m_form->Ativar();
        // Only the header row remains. Enter must still close the list with mrOk, choose code "1",
        // and create firma1.
        QCOMPARE(m_form->StringGrid1->RowCount(), 1);
        QCOMPARE(m_form->StringGrid1->Cells(0, 0), QStringLiteral("Código"));
        const int result = run({press(kList, Qt::Key_Return)});
        QCOMPARE(result, int(mrOk));
        QCOMPARE(m_form->FirmaAtual, QStringLiteral("1"));
        QCOMPARE(m_form->sdir, m_dir + QStringLiteral("/firma1"));
        QVERIFY(QFileInfo(m_form->sdir).isDir());
    }

    void codeSearch_data()
    {
        // -1 opens the code search with F4, which proposes "001" fully selected. A digit 0 to 9
        // opens it with that keypad key, which is proposed unselected with the caret after it.
        QTest::addColumn<int>("keypadDigit"); // -1: F4
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // "66" finds "066", so the search compares numbers. "53" is a stored code but an inactive
        // one, absent from the grid, so the row does not move. Keypad 1 followed by "4" builds
        // "14", which finds "014".
        QTest::addColumn<QString>("expectedCode"); // empty: row unchanged
        QTest::newRow("F4 finds 066") << -1 << "066" << true << "066";
        QTest::newRow("F4 finds 66 without zeros") << -1 << "66" << true << "066";
        QTest::newRow("F4 cancelled") << -1 << "" << false << "";
        QTest::newRow("F4 no integer") << -1 << "abc" << true << "";
        QTest::newRow("F4 code of an inactive company") << -1 << "53" << true << "";
        QTest::newRow("keypad 1 then 4") << 1 << "4" << true << "014";
        QTest::newRow("keypad 2 then 7") << 2 << "7" << true << "027";
    }
    void codeSearch()
    {
        QFETCH(int, keypadDigit);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, expectedCode);
        makeForm();
        QString proposed;
        bool allSelected = false;
        int caret = -1;
        int rowBefore = 0;
        QStringList seen;
        run({{kList,
              [&](TForm *, QWidget *) {
                  // Moving five rows down first makes it possible to tell an unchanged row from a
                  // jump back to row 1.
                  for (int i = 0; i < 5; ++i)
                      key(Qt::Key_Down);
                  rowBefore = m_form->StringGrid1->Row();
                  if (keypadDigit < 0)
                      key(Qt::Key_F4);
                  else
                      key(Qt::Key(Qt::Key_0 + keypadDigit), Qt::KeypadModifier);
                  // key(F4) returns only after the next step has answered the nested search box.
                  // This Escape then closes the list itself.
                  key(Qt::Key_Escape);
              }},
             {QStringLiteral("Consulta de empresa por código"),
              [&](TForm *, QWidget *) {
                  // The proposed text, whether all of it is selected, and the caret position are
                  // captured before anything is typed.
                  auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                  if (edit) {
                      proposed = edit->text();
                      allSelected = edit->selectedText() == edit->text() && !edit->text().isEmpty();
                      caret = edit->cursorPosition();
                  }
                  // Only the F4 path selects everything before typing. With a keypad digit, the
                  // typed text is appended to the digit.
                  if (keypadDigit < 0)
                      key(Qt::Key_A, Qt::ControlModifier);
                  if (!typed.isEmpty())
                      type(typed);
                  key(ok ? Qt::Key_Return : Qt::Key_Escape);
              }}},
            &seen);
        // seen[0] is the list; seen[1] is the search box with its prompt label.
        QCOMPARE(seen.value(1), QStringLiteral("Consulta de empresa por código: Digite o código da empresa a ser pesquisado"));
        if (keypadDigit < 0) {
            QCOMPARE(proposed, QStringLiteral("001"));
            QVERIFY(allSelected);
        } else {
            QCOMPARE(proposed, QString::number(keypadDigit));
            QVERIFY(!allSelected);
            QCOMPARE(caret, 1);
        }
        // A failed, refused or cancelled search must leave the row where the five Downs put it.
        const int row = m_form->StringGrid1->Row();
        QVERIFY(row >= 1);
        if (expectedCode.isEmpty())
            QCOMPARE(row, rowBefore);
        else
            QCOMPARE(m_form->StringGrid1->Cells(0, row), expectedCode);
    }

    void nameSearch_data()
    {
        // A letter opens the name search with that letter proposed and the caret after it; F5
        // opens it with nothing proposed.
        QTest::addColumn<Qt::Key>("first"); // Key_F5 or a letter
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // "P" followed by "a" gives "Pa", which lands on the last name starting with "PA". An
        // empty expectation means the current row must be the grid's last row.
        QTest::addColumn<QString>("expectedName"); // empty: the last row
        QTest::newRow("P then A: last PA") << Qt::Key_P << "a" << true << "PAPELARIA 37";
        QTest::newRow("F alone") << Qt::Key_F << "" << true << "FARMACIA 34";
        QTest::newRow("m then ercado 9") << Qt::Key_M << "ercado 9" << true << "MERCADO 9";
        QTest::newRow("F5 empty matches every row") << Qt::Key_F5 << "" << true << "";
        QTest::newRow("letter cancelled") << Qt::Key_O << "" << false << "";
        QTest::newRow("S: last of the accented names") << Qt::Key_S << "" << true << "SãO JOÃO OTICA 30";
    }
    void nameSearch()
    {
        QFETCH(Qt::Key, first);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, expectedName);
        makeForm();
        QString proposed;
        int caret = -1;
        QStringList seen;
        run({{kList,
              [&](TForm *, QWidget *) {
                  // This key opens the search box, and the next step handles it from inside the
                  // nested loop. Escape then closes the list.
                  key(first);
                  key(Qt::Key_Escape);
              }},
             {QStringLiteral("Consulta de empresa por nome"),
              [&](TForm *, QWidget *) {
                  if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
                      proposed = edit->text();
                      caret = edit->cursorPosition();
                  }
                  if (!typed.isEmpty())
                      type(typed);
                  key(ok ? Qt::Key_Return : Qt::Key_Escape);
              }}},
            &seen);
        QCOMPARE(seen.value(1), QStringLiteral("Consulta de empresa por nome: Digite o nome da empresa a ser pesquisado"));
        // Qt::Key values for letters equal their upper-case character codes, so QChar(Qt::Key_P)
        // gives "P".
        QCOMPARE(proposed, first == Qt::Key_F5 ? QString() : QString(QChar(first)));
        // The caret must sit at the end of the proposal, so that typing appends to it.
        QCOMPARE(caret, proposed.size());
        TStringGrid *g = m_form->StringGrid1;
        // A positive expectedRow only arises from an empty expectedName, which holds for both the
        // F5 row and the cancelled row; then the row itself is compared. Otherwise the name in the
        // current row is compared.
        const int expectedRow = expectedName.isEmpty() ? g->RowCount() - 1 : -1;
        if (expectedRow > 0)
            QCOMPARE(g->Row(), expectedRow);
        else
            QCOMPARE(g->Cells(1, g->Row()), expectedName);
    }

    // Alt+M must not open the name search, so seen may hold only the list's own entry.
    void altLetterDoesNotSearch()
    {
        makeForm();
        QStringList seen;
        run({{kList,
              [&](TForm *, QWidget *) {
                  key(Qt::Key_M, Qt::AltModifier);
                  key(Qt::Key_Escape);
              }}},
            &seen);
        QCOMPARE(seen.size(), 1);
    }

    // F3 shows the options panel, disables the grid and the top bar, and focuses btnIncluir.
    // btnFechar hides the panel, re-enables both, and returns focus to the grid.
    void optionsPanel()
    {
        makeForm();
        bool shown = false, gridEnabled = true, topEnabled = true, focusOnIncluir = false;
        bool hiddenAfterFechar = false, gridFocusedAfter = false;
        const int result = run({{kList, [&](TForm *, QWidget *) {
                                     QVERIFY(!m_form->tbContBotoes->Visible());
                                     key(Qt::Key_F3);
                                     shown = m_form->tbContBotoes->Visible();
                                     gridEnabled = m_form->StringGrid1->Enabled();
                                     topEnabled = m_form->tbContSuperior->Enabled();
                                     focusOnIncluir = m_form->btnIncluir->Focused();
                                     click(m_form->btnFechar);
                                     hiddenAfterFechar = !m_form->tbContBotoes->Visible()
                                         && m_form->StringGrid1->Enabled() && m_form->tbContSuperior->Enabled();
                                     gridFocusedAfter = m_form->StringGrid1->Focused();
                                     // The panel is shown again before Escape, to check that
                                     // Escape still closes the whole form with mrCancel while the
                                     // panel is visible.
                                     key(Qt::Key_F3);
                                     key(Qt::Key_Escape); // presses btnSair even with the panel shown
                                 }}});
        QVERIFY(shown);
        QVERIFY(!gridEnabled);
        QVERIFY(!topEnabled);
        QVERIFY(focusOnIncluir);
        QVERIFY(hiddenAfterFechar);
        QVERIFY(gridFocusedAfter);
        QCOMPARE(result, int(mrCancel));
        QVERIFY(!m_form->tbContBotoes->Visible()); // closing hides the panel
    }

    void exitModes_data()
    {
        // Fechar sets btnSair's kind: "Tela" gives qCancelar and any other value gives qFechar.
        // Only "Programa" makes the form report FechouFormulario.
        QTest::addColumn<QString>("fechar");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fechou");
        QTest::newRow("Tela") << "Tela" << int(qbotoes2::qCancelar) << false;
        QTest::newRow("Programa") << "Programa" << int(qbotoes2::qFechar) << true;
        QTest::newRow("other") << "x" << int(qbotoes2::qFechar) << false;
    }
    void exitModes()
    {
        QFETCH(QString, fechar);
        QFETCH(int, kind);
        QFETCH(bool, fechou);
        makeForm(fechar);
        QVERIFY(!m_form->FechouFormulario);
        int seenKind = -1;
        const int result = run({{kList, [&](TForm *, QWidget *) {
                                     // The kind is read while the form is shown, after Fechar has
                                     // been applied.
                                     seenKind = int(m_form->btnSair->getKindPersonalizado());
                                     click(m_form->btnSair);
                                 }}});
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(seenKind, kind);
        QCOMPARE(m_form->FechouFormulario, fechou);
    }

    // The checks pin the range: 96 gives "0" and 105 gives "9", while 95, 106 and the character
    // '5' each give an empty string.
    void retornaNumero()
    {
        makeForm();
        QCOMPARE(m_form->RetornaNumero(96), QStringLiteral("0"));
        QCOMPARE(m_form->RetornaNumero(105), QStringLiteral("9"));
        QCOMPARE(m_form->RetornaNumero(95), QString());
        QCOMPARE(m_form->RetornaNumero(106), QString());
        QCOMPARE(m_form->RetornaNumero('5'), QString());
    }

    // The list is driven to the edit form in three steps: F3 shows the panel, Enter presses the
    // focused btnIncluir, and the input box is answered with 7.
    void registerCompany()
    {
        makeForm();
        QString nomeShown, fantAfterExit, codeShown;
        int statusIndex = -2;
        const int result = run({press(kList, Qt::Key_F3),
                                // btnIncluir has the focus: Enter presses it.
                                {kList, [](TForm *, QWidget *) { key(Qt::Key_Return); }},
                                answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("7")),
                                {kEdit, [&](TForm *f, QWidget *) {
                                     auto *e = static_cast<TfrmCadEmpresa *>(f);
                                     // The edit form shows the code as "007" and opens with the
                                     // first status option selected.
                                     codeShown = e->dbedtCodigo->Text();
                                     statusIndex = e->dbRadioStatus->ItemIndex();
                                     // Lower-case input is shown in capitals while typing.
                                     type(QStringLiteral("padaria nova"));
                                     nomeShown = e->dbedtNome->Text();
                                     // Leaving the name with Tab copies it into the trade name,
                                     // which is read right after.
                                     key(Qt::Key_Tab);
                                     fantAfterExit = e->dbedtNomeFant->Text();
                                     key(Qt::Key_Tab);
                                     type(QStringLiteral("12.345.678/0001-95"));
                                     key(Qt::Key_Tab);
                                     type(QStringLiteral("isento"));
                                     // btn3 confirms the edit form. The last step then closes the
                                     // list with Escape, giving mrCancel.
                                     click(e->btn3);
                                 }},
                                press(kList, Qt::Key_Escape)});
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(codeShown, QStringLiteral("007"));
        QCOMPARE(statusIndex, 0);
        QCOMPARE(nomeShown, QStringLiteral("PADARIA NOVA"));
        QCOMPARE(fantAfterExit, QStringLiteral("PADARIA NOVA"));
        PERL_ROWS(rows, m_dir);
        // Once registered, "007" sorts first in the tag, ahead of "014".
        QCOMPARE(rows.first().codigo, QStringLiteral("007")); // first in the tag
        const Row *r = findCode(rows, QStringLiteral("007"));
        QVERIFY(r);
        QCOMPARE(r->nome, QStringLiteral("PADARIA NOVA"));
        QCOMPARE(r->fant, QStringLiteral("PADARIA NOVA"));
        QCOMPARE(r->cnpj, QStringLiteral("12.345.678/0001-95"));
        QCOMPARE(r->insc, QStringLiteral("ISENTO"));
        QCOMPARE(r->status, QStringLiteral("A"));
        // Registering also creates the company's folder, firma7.
        QVERIFY(QFileInfo(m_dir + QStringLiteral("/firma7")).isDir());
        // The grid is reloaded, with the new company in row 1.
        QCOMPARE(m_form->StringGrid1->Cells(0, 1), QStringLiteral("007"));
        QCOMPARE(m_form->StringGrid1->Cells(1, 1), QStringLiteral("PADARIA NOVA"));
        QVERIFY(!m_form->ibdfirmas->Active());
    }

    void registerRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // message is the end of the warning text expected. panelAfter is whether the options panel
        // is visible when the list is back.
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<bool>("panelAfter");
        // Empty or blank answers close the box without a warning and keep the panel. Every other
        // refused code shows "Atenção" and hides the panel.
        QTest::newRow("empty") << "" << "" << true;
        QTest::newRow("blanks") << "   " << "" << true;
        QTest::newRow("no integer") << "abc" << "Informe o código da empresa" << false;
        QTest::newRow("negative") << "-5" << "Informe o código da empresa" << false;
        // "1014" has four digits while stored codes have three; "0014" and "53" match stored codes
        // "014" and "053" by number.
        QTest::newRow("wider than the field") << "1014" << "Informe o código da empresa" << false;
        QTest::newRow("taken") << "14" << "Já existe uma empresa com este código" << false;
        QTest::newRow("taken with zeros") << "0014" << "Já existe uma empresa com este código" << false;
        QTest::newRow("taken by an inactive one") << "53" << "Já existe uma empresa com este código" << false;
    }
    void registerRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, panelAfter);
        makeForm();
        PERL_ROWS(before, m_dir);
        bool panel = false;
        QList<Script::Step> steps{press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { key(Qt::Key_Return); }},
                                  answer(QStringLiteral("Inclusão de Empresa"), typed)};
        // The warning step is added only when a warning is expected. An unexpected dialog would
        // leave the script waiting on it until the guard closes it.
        if (!message.isEmpty())
            steps << press(QStringLiteral("Atenção"), Qt::Key_Return);
        steps << Script::Step{kList, [&](TForm *, QWidget *) {
                                  panel = m_form->tbContBotoes->Visible();
                                  click(m_form->btnSair);
                              }};
        QStringList seen;
        run(steps, &seen);
        // Without a warning, seen holds the list, the list again, the input box, and the list:
        // four entries. With a warning, seen[3] is the warning.
        if (message.isEmpty())
            QCOMPARE(seen.size(), 4);
        else
            QVERIFY2(seen.value(3).endsWith(message), qPrintable(seen.join(QLatin1Char('|'))));
        QCOMPARE(panel, panelAfter);
        PERL_ROWS(after, m_dir);
        // A refused code writes nothing: the row count is unchanged and no folder exists for 1014.
        QCOMPARE(after.size(), before.size());
        QVERIFY(!QFileInfo(m_dir + QStringLiteral("/firma1014")).exists());
    }

    void registerCancelled_data()
    {
        // The edit form is left either with btn4 or by closing its window.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("btn4") << false;
        QTest::newRow("close box") << true;
    }
    void registerCancelled()
    {
        QFETCH(bool, closeBox);
        makeForm();
        PERL_ROWS(before, m_dir);
        bool confirma = true;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { key(Qt::Key_Return); }},
             answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("8")),
             {kEdit, [&](TForm *f, QWidget *) {
                  type(QStringLiteral("nao grava"));
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  if (closeBox)
                      e->Close();
                  else
                      click(e->btn4);
              }},
             {kList, [&](TForm *, QWidget *) {
                  // The edit form's CONFIRMA is read through its global pointer once the list is
                  // back, and must be false.
                  confirma = qCadEmpresa::frmCadEmpresa->CONFIRMA;
                  click(m_form->btnSair);
              }}});
        QVERIFY(!confirma);
        PERL_ROWS(after, m_dir);
        QCOMPARE(after.size(), before.size());
        QVERIFY(!findCode(after, QStringLiteral("008")));
        QVERIFY(!QFileInfo(m_dir + QStringLiteral("/firma8")).exists());
        // Cancelling the edit form also leaves the panel hidden.
        QVERIFY(!m_form->tbContBotoes->Visible());
    }

    void alterCompany()
    {
        // m_dummy's Down and Return open the alter input box, and code 66 opens the edit form on
        // record "066".
        makeForm();
        QString nomeShown;
        int statusShown = -1;
        run({press(kList, Qt::Key_F3),
             {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("66")),
             {kEdit, [&](TForm *f, QWidget *) {
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  nomeShown = e->dbedtNome->Text();
                  statusShown = e->dbRadioStatus->ItemIndex();
                  // End and then " ltda" append to the name as stored.
                  key(Qt::Key_End);
                  type(QStringLiteral(" ltda"));
                  key(Qt::Key_Tab); // trade name follows the name
                  // Ctrl+A selects the trade name that was just copied from the name, so typing
                  // replaces it.
                  key(Qt::Key_A, Qt::ControlModifier);
                  type(QStringLiteral("papelaria sj"));
                  clickWidget(e->dbRadioStatus->Button(1)); // "Inativo"
                  click(e->btn3);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QCOMPARE(nomeShown, QStringLiteral("SÃO JOÃO PAPELARIA 5")); // the edit shows capitals
        QCOMPARE(statusShown, 0);
        PERL_ROWS(rows, m_dir);
        const Row *r = findCode(rows, QStringLiteral("066"));
        QVERIFY(r);
        // The appended " ltda" is stored in capitals.
        QCOMPARE(r->nome, QStringLiteral("SÃO JOÃO PAPELARIA 5 LTDA"));
        QCOMPARE(r->fant, QStringLiteral("PAPELARIA SJ"));
        QCOMPARE(r->status, QStringLiteral("I"));
        QCOMPARE(gridRowOf(QStringLiteral("066")), -1); // inactive: off the list
        QVERIFY(!m_form->ibdfirmas->Active());
    }


    void alterOrDeleteWithoutMatch_data()
    {
        // From btnIncluir, one Down reaches the alter button and two reach the delete button.
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("typed");
        // An unknown numeric code closes the box silently. A non-integer shows "Informe o código
        // da empresa". In both cases the panel ends up hidden and nothing is written.
        QTest::addColumn<bool>("warning");
        QTest::newRow("alter unknown code") << false << "999" << false;
        QTest::newRow("alter no integer") << false << "xyz" << true;
        QTest::newRow("delete unknown code") << true << "998" << false;
        QTest::newRow("delete no integer") << true << "q" << true;
    }
    void alterOrDeleteWithoutMatch()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, typed);
        QFETCH(bool, warning);
        makeForm();
        PERL_ROWS(before, m_dir);
        const QString title = deleting ? QStringLiteral("Exclusão de Empresa") : QStringLiteral("Altera dados da empresa");
        bool panel = true;
        QList<Script::Step> steps{press(kList, Qt::Key_F3), {kList, [deleting](TForm *, QWidget *) {
                                                                 key(Qt::Key_Down);
                                                                 if (deleting)
                                                                     key(Qt::Key_Down);
                                                                 key(Qt::Key_Return);
                                                             }},
                                  answer(title, typed)};
        if (warning)
            steps << press(QStringLiteral("Atenção"), Qt::Key_Return);
        steps << Script::Step{kList, [&](TForm *, QWidget *) {
                                  panel = m_form->tbContBotoes->Visible();
                                  click(m_form->btnSair);
                              }};
        QStringList seen;
        run(steps, &seen);
        // seen holds four entries without a warning and five with one, the warning being seen[3].
        QCOMPARE(seen.size(), warning ? 5 : 4);
        if (warning)
            QVERIFY(seen[3].endsWith(QStringLiteral("Informe o código da empresa")));
        QVERIFY(!panel);
        PERL_ROWS(after, m_dir);
        QCOMPARE(after.size(), before.size());
    }

    void deleteCompany_data()
    {
        // The typed code, and the letter that answers the confirmation with Alt. "053" deletes an
        // inactive company, which is not on the grid.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::Key>("answerKey");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << "14" << Qt::Key_S << true;
        QTest::newRow("no") << "14" << Qt::Key_N << false;
        QTest::newRow("inactive one, yes") << "053" << Qt::Key_S << true;
    }
    void deleteCompany()
    {
        QFETCH(QString, typed);
        QFETCH(Qt::Key, answerKey);
        QFETCH(bool, deleted);
        makeForm();
        // The typed code is normalised to three digits as stored: "14" becomes "014", and "053"
        // stays "053".
        const QString code = QStringLiteral("%1").arg(typed.toInt(), 3, 10, QLatin1Char('0'));
        QStringList seen;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) {
                                           key(Qt::Key_Down);
                                           key(Qt::Key_Down);
                                           key(Qt::Key_Return);
                                       }},
             answer(QStringLiteral("Exclusão de Empresa"), typed),
             {QStringLiteral("Confirmação"), [answerKey](TForm *, QWidget *) { key(answerKey, Qt::AltModifier); }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}},
            &seen);
        PERL_ROWS(rows, m_dir);
        const Row *r = findCode(rows, code);
        // seen[3] is the confirmation, whose text names the code with zeros followed by " - ".
        QVERIFY(seen.value(3).contains(QStringLiteral("Confirma a exclusção da empresa: ") + code + QStringLiteral(" - ")));
        QCOMPARE(r == nullptr, deleted);
        // "014" leaves the grid only when it was the code deleted. Deleting "053" leaves the grid
        // as it was, since 053 was never shown.
        QCOMPARE(gridRowOf(QStringLiteral("014")) == -1, typed == QLatin1String("14") && deleted);
        QVERIFY(!m_form->tbContBotoes->Visible());
    }

    void printList()
    {
        makeForm();
        // A long line wraps in the 461-pixel box.
        {
            // A record with a long name is appended, so that its report line has to wrap.
            db::TAdsTable t;
            t.SetDatabaseName(tableDatabase());
            t.SetTableName(QStringLiteral("FIRMAS.DAT"));
            t.Open();
            t.Append();
            t.FieldByName(QStringLiteral("codigo_emp"))->SetAsString(QStringLiteral("999"));
            t.FieldByName(QStringLiteral("nome_emp"))->SetAsString(QStringLiteral("EMPRESA DE NOME MUITO COMPRIDO PARA CABER NUMA LINHA"));
            t.FieldByName(QStringLiteral("cnpj_emp"))->SetAsString(QStringLiteral("12.345.678/0001-95"));
            t.FieldByName(QStringLiteral("insc_emp"))->SetAsString(QStringLiteral("123.456.789.012"));
            t.FieldByName(QStringLiteral("status_emp"))->SetAsString(QStringLiteral("A"));
            t.Post();
            t.Close();
        }
        const QString pdf = m_tmp->path() + QStringLiteral("/lista.pdf");
        // The report is sent to this PDF for the length of run(), and the variable is unset right
        // after.
        qputenv("QVUTEIS_PRINT_TO_PDF", pdf.toLocal8Bit());
        QStringList seen;
        // Three Downs from btnIncluir reach the print button, and Alt+S answers its confirmation.
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) {
                                           for (int i = 0; i < 3; ++i)
                                               key(Qt::Key_Down);
                                           key(Qt::Key_Return);
                                       }},
             {QStringLiteral("Confirmação"), [](TForm *, QWidget *) { key(Qt::Key_S, Qt::AltModifier); }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}},
            &seen);
        qunsetenv("QVUTEIS_PRINT_TO_PDF");
        // seen[2] is the confirmation, which comes right after the two list entries.
        QVERIFY(seen.value(2).endsWith(QStringLiteral("Confirma a impressão do relatório?")));
        QVERIFY2(QFileInfo(pdf).size() > 0, "no PDF written");
        QProcess p;
        // pdftotext -layout keeps each printed line on one text line, which the wrap check below
        // depends on.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(p.waitForFinished(20000) && p.exitCode() == 0, "pdftotext (poppler-utils) failed");
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        PERL_ROWS(rows, m_dir);
        // Every stored row other than 999, inactive ones included, must appear as "code - name -
        // ".
        for (const Row &r : rows)
            if (r.codigo != QLatin1String("999"))
                QVERIFY2(text.contains(r.codigo + QStringLiteral(" - ") + r.nome + QStringLiteral(" - ")), qPrintable(r.codigo));
        QVERIFY(text.contains(QStringLiteral("053 - CONSTRUTORA 4"))); // inactive ones too
        // The last text line holding "999 - EMPRESA DE NOME" must not contain the record's second
        // number, which must be on the next line instead.
        const QStringList lines = text.split(QLatin1Char('\n'));
        int longLine = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QStringLiteral("999 - EMPRESA DE NOME")))
                longLine = i;
        QVERIFY(longLine >= 0);
        QVERIFY(!lines[longLine].contains(QStringLiteral("123.456.789.012")));
        QVERIFY(lines.value(longLine + 1).contains(QStringLiteral("123.456.789.012")));
    }

    void printAnswers_data()
    {
        QTest::addColumn<Qt::Key>("answerKey");
        QTest::addColumn<bool>("printed");
        // Answering "no" with Alt+N, or pressing Escape, must not write the PDF.
        QTest::newRow("no") << Qt::Key_N << false;
        QTest::newRow("escape") << Qt::Key_Escape << false;
    }
    void printAnswers()
    {
        QFETCH(Qt::Key, answerKey);
        QFETCH(bool, printed);
        makeForm();
        const QString pdf = m_tmp->path() + QStringLiteral("/nada.pdf");
        qputenv("QVUTEIS_PRINT_TO_PDF", pdf.toLocal8Bit());
        bool panel = false;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) {
                                           for (int i = 0; i < 3; ++i)
                                               key(Qt::Key_Down);
                                           key(Qt::Key_Return);
                                       }},
             {QStringLiteral("Confirmação"),
              [answerKey](TForm *, QWidget *) {
                  // Escape is sent without a modifier, and letters are sent with Alt.
                  key(answerKey, answerKey == Qt::Key_Escape ? Qt::NoModifier : Qt::AltModifier);
              }},
             {kList, [&](TForm *, QWidget *) {
                  panel = m_form->tbContBotoes->Visible();
                  click(m_form->btnSair);
              }}});
        qunsetenv("QVUTEIS_PRINT_TO_PDF");
        QCOMPARE(QFileInfo::exists(pdf), printed);
        QVERIFY(panel); // the panel stays
    }

    void printError()
    {
        makeForm();
        // A path inside a folder that does not exist makes printing fail. The form then shows an
        // "Erro" box before returning to the list.
        qputenv("QVUTEIS_PRINT_TO_PDF", QByteArray("/nonexistent-folder/x/lista.pdf"));
        QStringList seen;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) {
                                           for (int i = 0; i < 3; ++i)
                                               key(Qt::Key_Down);
                                           key(Qt::Key_Return);
                                       }},
             {QStringLiteral("Confirmação"), [](TForm *, QWidget *) { key(Qt::Key_S, Qt::AltModifier); }},
             press(QStringLiteral("Erro"), Qt::Key_Return),
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}},
            &seen);
        qunsetenv("QVUTEIS_PRINT_TO_PDF");
        // seen[3] is the error box, which comes after the list, the list and the confirmation.
        QVERIFY2(seen.value(3).endsWith(QStringLiteral("Erro na impressão do texto.")), qPrintable(seen.join(QLatin1Char('|'))));
    }

    void tradeNameFollowsNameOnLeaving()
    {
        // The trade name is sampled after each move, and the list is compared at the end: it
        // follows the name only when the name was changed during that visit.
        makeForm();
        QStringList fant;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("27")),
             {kEdit, [&](TForm *f, QWidget *) {
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  fant << e->dbedtNomeFant->Text(); // as stored
                  key(Qt::Key_Tab);                  // leave the name untouched: trade name kept
                  fant << e->dbedtNomeFant->Text();
                  key(Qt::Key_A, Qt::ControlModifier);
                  type(QStringLiteral("drogaria"));
                  key(Qt::Key_Tab);
                  fant << e->dbedtNomeFant->Text(); // the edit stays
                  click(e->dbedtNome);
                  key(Qt::Key_Tab); // entered and left again, unchanged: still kept
                  fant << e->dbedtNomeFant->Text();
                  click(e->dbedtNome);
                  key(Qt::Key_End);
                  // " ç" is appended, and the trade name then shows it in capitals as " Ç".
                  type(QStringLiteral(" ç"));
                  key(Qt::Key_Tab); // changed in this visit: the trade name follows
                  fant << e->dbedtNomeFant->Text();
                  // btn4 cancels, so the stored trade name stays "FARMACIA 2", as the perl read
                  // checks.
                  click(e->btn4);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QCOMPARE(fant, (QStringList{"FARMACIA 2", "FARMACIA 2", "DROGARIA", "DROGARIA", "FARMACIA 2 Ç"}));
        PERL_ROWS(rows, m_dir);
        QCOMPARE(findCode(rows, QStringLiteral("027"))->fant, QStringLiteral("FARMACIA 2")); // cancelled
    }

    void alteringKeepsTheTradeNameUnlessTheNameChanged()
    {
        // Altered without touching the name: the trade name stays as stored,
        // only the CNPJ changes.
        makeForm();
        // The stored name and trade name are read first, to compare them after the CNPJ is
        // changed.
        PERL_ROWS(before, m_dir);
        const Row *old = findCode(before, QStringLiteral("066"));
        QVERIFY(old);
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("66")),
             {kEdit, [&](TForm *f, QWidget *) {
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  // Clicking the CNPJ field moves focus there directly, without leaving the name
                  // field by Tab.
                  click(e->dbedtCpfCnpj);
                  key(Qt::Key_A, Qt::ControlModifier);
                  type(QStringLiteral("12.345.678/0001-95"));
                  click(e->btn3);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        PERL_ROWS(rows, m_dir);
        const Row *r = findCode(rows, QStringLiteral("066"));
        QVERIFY(r);
        QCOMPARE(r->cnpj, QStringLiteral("12.345.678/0001-95"));
        QCOMPARE(r->nome, old->nome);
        QCOMPARE(r->fant, old->fant);
    }

    void registeringStoresTheCapitalsShown()
    {
        // The edits show accented capitals; the trade name stores the same.
        makeForm();
        QString nomeShown;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { key(Qt::Key_Return); }},
             answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("8")),
             {kEdit, [&](TForm *f, QWidget *) {
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  // The accented letters go through the non-ASCII path of type().
                  type(QStringLiteral("açaí do pará"));
                  nomeShown = e->dbedtNome->Text();
                  key(Qt::Key_Tab);
                  click(e->btn3);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QCOMPARE(nomeShown, QStringLiteral("AÇAÍ DO PARÁ"));
        PERL_ROWS(rows, m_dir);
        const Row *r = findCode(rows, QStringLiteral("008"));
        QVERIFY(r);
        QCOMPARE(r->nome, QStringLiteral("AÇAÍ DO PARÁ"));
        QCOMPARE(r->fant, QStringLiteral("AÇAÍ DO PARÁ"));
    }

    void disabledOrHiddenButtonDoesNothing()
    {
        makeForm();
        bool openAfterDisabled = false, openAfterHidden = false;
        QStringList seen;
        const int result = run({{kList, [&](TForm *, QWidget *) {
                                     // A disabled btnSair is clicked. After a short wait for
                                     // queued events, ModalResult must still be mrNone.
                                     m_form->btnSair->SetEnabled(false);
                                     click(m_form->btnSair);
                                     QTest::qWait(50);
                                     openAfterDisabled = m_form->ModalResult() == mrNone;
                                     m_form->btnSair->SetEnabled(true);
                                     // The click is routed through the window, so it cannot reach
                                     // btnIncluir while the panel is hidden.
                                     click(m_form->btnIncluir); // hidden with its panel
                                     QTest::qWait(50);
                                     openAfterHidden = m_form->ModalResult() == mrNone;
                                     click(m_form->btnSair);
                                 }},
                                answer(QStringLiteral("Inclusão de Empresa"), QString(), false)},
                               &seen);
        QVERIFY(openAfterDisabled);
        QVERIFY(openAfterHidden);
        QCOMPARE(seen.size(), 1); // no input box came up
        QCOMPARE(result, int(mrCancel));
    }

    void panelButtonsOwnTheirAccelerators_data()
    {
        QTest::addColumn<Qt::Key>("letter");
        // Each Alt letter on the shown panel opens the matching input box, whose caption is title.
        QTest::addColumn<QString>("title"); // the input box it opens
        QTest::newRow("Alt+C registers") << Qt::Key_C << "Inclusão de Empresa";
        QTest::newRow("Alt+A alters") << Qt::Key_A << "Altera dados da empresa";
        QTest::newRow("Alt+E deletes") << Qt::Key_E << "Exclusão de Empresa";
    }
    void panelButtonsOwnTheirAccelerators()
    {
        QFETCH(Qt::Key, letter);
        QFETCH(QString, title);
        makeForm();
        QStringList seen;
        bool panelShown = false;
        const int result = run({press(kList, Qt::Key_F3),
                                {kList, [letter](TForm *, QWidget *) { key(letter, Qt::AltModifier); }},
                                answer(title, QString(), false),
                                {kList, [&](TForm *, QWidget *) {
                                     panelShown = m_form->tbContBotoes->Visible(); // an empty answer keeps it
                                     key(Qt::Key_C, Qt::AltModifier);
                                 }},
                                answer(QStringLiteral("Inclusão de Empresa"), QString(), false),
                                {kList, [&](TForm *, QWidget *) {
                                     key(Qt::Key_F, Qt::AltModifier); // btnFechar
                                     key(Qt::Key_C, Qt::AltModifier); // the panel hidden: Confirma
                                 }}},
                               &seen);
        // seen holds six entries: list, list, first box, list, registration box, list.
        QVERIFY2(seen.size() == 6, qPrintable(seen.join(QLatin1Char('|'))));
        QVERIFY(panelShown);
        // Once btnFechar has hidden the panel, Alt+C reaches the list's confirm button, which
        // closes the list with mrOk.
        QCOMPARE(result, int(mrOk));
        QVERIFY(!m_form->tbContBotoes->Visible());
    }

    void refusedFocusStopsTheClickOnConfirma()
    {
        // An application's check on leaving the CNPJ: an invalid number keeps
        // the focus, and a mouse click on Confirma does not run its handler.
        makeForm();
        bool confirmedWithInvalid = true, stillOpen = false, focusKept = false;
        run({press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("14")),
             {kEdit, [&](TForm *f, QWidget *) {
                  auto *e = static_cast<TfrmCadEmpresa *>(f);
                  // OnExit is replaced for this test with a document check that puts focus back on
                  // the field when the number is invalid.
                  e->dbedtCpfCnpj->OnExit = [e](classes::TComponent *) {
                      CheckDoc::TCheckDoc doc;
                      doc.SetMode(CheckDoc::moAutoDetect);
                      doc.SetInput(e->dbedtCpfCnpj->Text());
                      if (!doc.Result())
                          e->dbedtCpfCnpj->SetFocus();
                  };
                  click(e->dbedtCpfCnpj);
                  key(Qt::Key_A, Qt::ControlModifier);
                  type(QStringLiteral("11.111.111/1111-11"));
                  click(e->btn3);
                  // The short wait lets the click on btn3 and any focus change finish before the
                  // state is read.
                  QTest::qWait(50);
                  confirmedWithInvalid = e->CONFIRMA;
                  stillOpen = e->Modal() && e->ModalResult() == mrNone;
                  focusKept = e->dbedtCpfCnpj->Focused();
                  // The check is removed before btn4 is clicked, so leaving the field to cancel is
                  // not refused as well.
                  e->dbedtCpfCnpj->OnExit = nullptr;
                  click(e->btn4);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QVERIFY(!confirmedWithInvalid);
        QVERIFY(stillOpen);
        QVERIFY(focusKept);
        PERL_ROWS(rows, m_dir);
        // The stored CNPJ of 014 must not have taken the invalid number.
        QVERIFY(findCode(rows, QStringLiteral("014"))->cnpj != QStringLiteral("11.111.111/1111-11"));
    }

    void enterAfterSearchChoosesTheFoundCompany()
    {
        makeForm();
        const int result = run({{kList, [&](TForm *, QWidget *w) {
                                     // F4's box is answered with 66 by the next step. The list is
                                     // then reactivated and the grid refocused, so Enter chooses
                                     // the found row.
                                     key(Qt::Key_F4);
                                     reactivate(w);
                                     m_form->StringGrid1->SetFocus();
                                     key(Qt::Key_Return);
                                 }},
                                answer(QStringLiteral("Consulta de empresa por código"), QStringLiteral("66"))});
        QCOMPARE(result, int(mrOk));
        QCOMPARE(m_form->FirmaAtual, QStringLiteral("66"));
        // The chosen name is the grid's text for 066, as stored.
        QCOMPARE(m_form->NomeEmpresaAtual, QStringLiteral("SãO JOÃO PAPELARIA 5"));
        QCOMPARE(m_form->sdir, m_dir + QStringLiteral("/firma66"));
        QVERIFY(QFileInfo(m_form->sdir).isDir());
    }

    void currentCompanyFollowsTheGridOnlyWhileShown()
    {
        makeForm();
        // Setting the row before the form is shown must leave FirmaAtual empty.
        m_form->StringGrid1->SetRow(3);
        QVERIFY(m_form->FirmaAtual.isEmpty()); // hidden: the grid does not set it
        QString onShow, afterDown;
        run({{kList, [&](TForm *, QWidget *) {
                  onShow = m_form->FirmaAtual + QLatin1Char(' ') + m_form->NomeEmpresaAtual;
                  key(Qt::Key_Down);
                  afterDown = m_form->FirmaAtual + QLatin1Char(' ') + m_form->NomeEmpresaAtual;
                  click(m_form->btnSair);
              }}});
        QCOMPARE(onShow, QStringLiteral("14 MERCADO 1")); // row 1 on activation, whatever the grid shows
        QCOMPARE(afterDown, QStringLiteral("66 SãO JOÃO PAPELARIA 5"));
    }

    void escapeClosesThePanelWhenTheExitButtonCannot()
    {
        makeForm();
        bool panelAfterEsc = true;
        const int result = run({{kList, [&](TForm *, QWidget *) {
                                     // With btnSair disabled, Escape on the shown panel hides the
                                     // panel instead of closing the form.
                                     m_form->btnSair->SetEnabled(false);
                                     key(Qt::Key_F3);
                                     key(Qt::Key_Escape);
                                     panelAfterEsc = m_form->tbContBotoes->Visible();
                                     m_form->btnSair->SetEnabled(true);
                                     click(m_form->btnSair);
                                 }}});
        QVERIFY(!panelAfterEsc);
        QCOMPARE(result, int(mrCancel));
    }

    void editFormInstancesAndLook()
    {
        makeForm();
        // mudaStilo applies the look to the status bar and to both bars. Each edit form opened
        // later must report it on its two containers.
        m_form->mudaStilo(lfUltraFlat);
        QCOMPARE(m_form->dxStatusBar1->LookAndFeel()->Kind(), lfUltraFlat);
        QCOMPARE(m_form->tbContSuperior->LookAndFeel()->Kind(), lfUltraFlat);
        QCOMPARE(m_form->tbContInferior->LookAndFeel()->Kind(), lfUltraFlat);
        QList<TfrmCadEmpresa *> forms;
        QList<int> kinds;
        auto cancel = [&](TForm *f, QWidget *) {
            auto *e = static_cast<TfrmCadEmpresa *>(f);
            forms << e;
            kinds << int(e->tbContPrincipal->LookAndFeel()->Kind()) << int(e->tbContBotoes->LookAndFeel()->Kind());
            click(e->btn4);
        };
        auto incluir = [](TForm *, QWidget *) { key(Qt::Key_Return); };
        // The edit form is opened three times and cancelled each time: registering 5, registering
        // 6, then altering 14.
        run({press(kList, Qt::Key_F3), {kList, incluir}, answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("5")),
             {kEdit, cancel}, press(kList, Qt::Key_F3), {kList, incluir},
             answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("6")), {kEdit, cancel},
             press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("14")), {kEdit, cancel},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QCOMPARE(forms.size(), 3);
        QCOMPARE(forms[0], forms[1]); // registering reuses the instance
        QVERIFY(forms[2] != forms[1]); // altering creates a new one
        QCOMPARE(qCadEmpresa::frmCadEmpresa, forms[2]);
        for (int k : kinds)
            QCOMPARE(k, int(lfUltraFlat));
        // cleanup deletes the form held in frmCadEmpresa, forms[2], so the older instance is
        // deleted here.
        delete forms[0]; // the application owns them; free the older one here
    }

    void screenshots()
    {
        makeForm();
        // The installation name shown on the form is set before it opens, so the screenshots carry
        // it.
        m_form->edtNomeEmpresa->SetText(QStringLiteral("Instalação de exemplo"));
        QImage list, panel, insert, alter;
        // The list is grabbed after one Down, and the panel after F3. Enter on btnIncluir then
        // leads to registering 3, whose form is grabbed with typed text and cancelled.
        run({{kList, [&](TForm *, QWidget *w) {
                  key(Qt::Key_Down);
                  QTest::qWait(30);
                  list = w->grab().toImage();
                  key(Qt::Key_F3);
                  QTest::qWait(30);
                  panel = w->grab().toImage();
                  key(Qt::Key_Return);
              }},
             answer(QStringLiteral("Inclusão de Empresa"), QStringLiteral("3")),
             {kEdit, [&](TForm *f, QWidget *w) {
                  type(QStringLiteral("nova empresa"));
                  QTest::qWait(30);
                  insert = w->grab().toImage();
                  click(static_cast<TfrmCadEmpresa *>(f)->btn4);
              }},
             press(kList, Qt::Key_F3), {kList, [](TForm *, QWidget *) { m_dummy(); }},
             answer(QStringLiteral("Altera dados da empresa"), QStringLiteral("92")),
             {kEdit, [&](TForm *f, QWidget *w) {
                  QTest::qWait(30);
                  alter = w->grab().toImage();
                  click(static_cast<TfrmCadEmpresa *>(f)->btn4);
              }},
             {kList, [&](TForm *, QWidget *) { click(m_form->btnSair); }}});
        QVERIFY(!list.isNull() && !panel.isNull() && !insert.isNull() && !alter.isNull());
        // The list's client area must measure 498 by 591.
        QCOMPARE(m_form->ClientWidth(), 498);
        QCOMPARE(m_form->ClientHeight(), 591);
        testing::screenshot(list, QStringLiteral("company_list"));
        testing::screenshot(panel, QStringLiteral("company_options"));
        testing::screenshot(insert, QStringLiteral("company_edit_insert"));
        testing::screenshot(alter, QStringLiteral("company_edit_alter"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc include supplies
// the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TstCompany)
#include "tst_company.moc"
