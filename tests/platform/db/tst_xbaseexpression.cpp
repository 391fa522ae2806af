// Key and FOR expressions, key encodings, and the collation read off a tree.
#include "CodePages.h"
#include "DateTime.h"
#include "Table.h"
#include "TableCreators.h"
#include "XbaseTestUtil.h"
#include "xbase/Collation.h"
#include "xbase/Expression.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace db;
using namespace db::xbase;

// A Qt test fixture. It copies the TIPOS table once, opens it for the whole run and reads record 1
// into m_rec, so evaluation rows need no file access; tests that create tables of their own make
// their own temporary directories.
class TestXbaseExpression : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // This is opened in initTestCase on the copied TIPOS.DBF; every test that uses the fixture
    // compiles its expressions against this table's Dbf().
    std::unique_ptr<XbaseTable> m_table;
    // Filled once by initTestCase; the tests pass it to Evaluate together with the record number
    // 1, which is why RECNO() evaluates to 1.
    std::vector<uint8_t> m_rec; // TIPOS record 1

private slots:
    // This runs once before the other slots. The OEM code page is set before the table is opened,
    // and the fixture is copied into m_dir, which QTemporaryDir removes when the test object is
    // destroyed.
    void initTestCase()
    {
        rtl::SetOemCodePage(850);
        QVERIFY(xbtest::copyFixture(QStringLiteral("tipos"), m_dir.path()));
        m_table = std::make_unique<XbaseTable>(QDir(m_dir.path()).filePath(QStringLiteral("TIPOS.DBF")), XbaseTable::Options{true, false});
        // The buffer is sized to the table's record length so that ReadRecord can write a whole
        // record into it.
        m_rec.resize(size_t(m_table->Dbf().RecordLength()));
        m_table->Dbf().ReadRecord(1, m_rec.data());
    }

    // Record 1: CODIGO 000002, NOME JOSÉ DA SILVA, VALOR 10.50, DATA 2020-01-02, ATIVO .T.
    void evaluate_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("type"); // C N D L
        QTest::addColumn<QString>("value");
        // Each row is named after its own expression text, so a failing row reports the
        // expression; the type letter is checked against the XValue type in evaluate.
        auto row = [](const char *e, const char *t, const QString &v) { QTest::newRow(e) << QString::fromUtf8(e) << QString::fromLatin1(t) << v; };
        row("CODIGO", "C", QStringLiteral("000002"));
        row("upper(nome)", "C", QStringLiteral("JOSÉ DA SILVA"));
        // Str with width 12 and 2 decimals gives '       10.50' (7 blanks and 5 characters), and
        // CODIGO '000002' is appended to it; mixed case and blanks around tokens are accepted too.
        row("  Str( VALOR , 12 , 2 )+codigo", "C", QStringLiteral("       10.50000002"));
        row("DTOS(DATA)", "C", QStringLiteral("20200102"));
        row("DTOC(DATA)", "C", QStringLiteral("01/02/20"));
        // VALOR 10.50 printed at width 5 with no decimals rounds to 11 and is right-aligned as '
        // 11'.
        row("STR(VALOR,5)", "C", QStringLiteral("   11"));
        // 10.5 with one decimal needs 4 characters, which is more than the width of 3, so the
        // result is all asterisks.
        row("STR(VALOR,3,1)", "C", QStringLiteral("***"));
        // STRZERO pads with zeros instead of blanks, so 11 becomes '000011'.
        row("STRZERO(VALOR,6)", "C", QStringLiteral("000011"));
        // 10.5 * 2 + 1 = 22, which shows that multiplication binds before addition.
        row("VALOR * 2 + 1", "N", QStringLiteral("22"));
        // Power binds tighter than the unary minus: the result is -(10.5^2) = -110.25, not 110.25.
        row("-VALOR ^ 2", "N", QStringLiteral("-110.25"));
        // 2020-01-02 plus 30 days is 2020-02-01; date results are compared as yyyymmdd text.
        row("DATA + 30", "D", QStringLiteral("20200201"));
        // A date minus a date gives a number of days: 2020-01-02 minus 2020-01-01 is 1.
        row("DATA - {^2020-01-01}", "N", QStringLiteral("1"));
        row("SUBSTR(NOME, 6, 2)", "C", QStringLiteral("DA"));
        row("SUBS(NOME,6,2)", "C", QStringLiteral("DA"));
        row("LEFT(CODIGO,3)+RIGHT(CODIGO,3)", "C", QStringLiteral("000002"));
        row("ALLTRIM(NOME)+'#'", "C", QStringLiteral("JOSÉ DA SILVA#"));
        // TRIM has already removed the trailing blanks, so here the minus joins the texts just as
        // + would.
        row("TRIM(NOME)-'!'", "C", QStringLiteral("JOSÉ DA SILVA!"));
        row("PADL(CODIGO, 8, '*')", "C", QStringLiteral("**000002"));
        row("IIF(ATIVO, 'S', 'N')", "C", QStringLiteral("S"));
        row("ATIVO .AND. VALOR > 10", "L", QStringLiteral("T"));
        // With =, the left text is compared only as far as the right one reaches, so '000002' =
        // '0000' is true.
        row("CODIGO = '0000'", "L", QStringLiteral("T"));
        // == demands the whole text, so '000002' == '0000' is false.
        row("CODIGO == '0000'", "L", QStringLiteral("F"));
        // # is the negation of the prefix-matching =, so it is false here.
        row("CODIGO # '0000'", "L", QStringLiteral("F"));
        row(".NOT. DELETED()", "L", QStringLiteral("T"));
        // ! works as .NOT., and field names are read without regard to case.
        row("!ativo .OR. valor >= 100", "L", QStringLiteral("F"));
        row("'SILVA' $ NOME", "L", QStringLiteral("T"));
        row("YEAR(DATA) * 100 + MONTH(DATA)", "N", QStringLiteral("202001"));
        row("DATA = {^2020-01-02}", "L", QStringLiteral("T"));
        row("RECNO()", "N", QStringLiteral("1"));
        // VAL('000002') is 2, so adding 1 gives 3.
        row("VAL(CODIGO) + 1", "N", QStringLiteral("3"));
        // 'JOSÉ DA SILVA' has 13 characters; É is a single byte in the code page.
        row("LEN(TRIM(NOME))", "N", QStringLiteral("13"));
        // BETWEEN includes both ends, and 10 ≤ 10.5 ≤ 11.
        row("BETWEEN(VALOR, 10, 11)", "L", QStringLiteral("T"));
        row("EMPTY(DATA)", "L", QStringLiteral("F"));
        // In the pattern, * matches any run of characters and ? matches exactly one character.
        row("LIKE('JOS*SILV?', NOME)", "L", QStringLiteral("T"));
        // INT(10.5) is 10, and 10 % 3 is 1.
        row("INT(VALOR) % 3", "N", QStringLiteral("1"));
        // The field may be qualified with the table's own alias.
        row("TIPOS->CODIGO", "C", QStringLiteral("000002"));
        // CTOD reads mm/dd/yyyy as the date literals do; text that is no date gives the blank date.
        row("CTOD('01/02/2020')", "D", QStringLiteral("20200102"));
        row("DATA = CTOD('01/02/2020')", "L", QStringLiteral("T"));
        row("DATA = {01/02/2020}", "L", QStringLiteral("T"));
        row("EMPTY(CTOD('31/02/2020'))", "L", QStringLiteral("T"));
        // From 2020-01-02 to 2026-12-31 is 7 years of 365 days plus the two leap days (2557), less
        // the 2 days short of 2027-01-02, which gives 2555.
        row("CTOD('12/31/2026') - DATA", "N", QStringLiteral("2555"));
        // '1.AND.' must be read as the number 1 followed by .AND., not as the number '1.' followed
        // by 'AND.'.
        row("VALOR > 1.AND.ATIVO", "L", QStringLiteral("T"));
    }

    // The same checker serves the dBASE table writer: its dialect lacks the
    // FoxPro functions and the % operator, and has CTOD and date literals.
    void dialects_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("foxPro");
        QTest::addColumn<bool>("dBase");
        QTest::newRow("CTOD") << "CTOD('12/31/2026')" << true << true;
        QTest::newRow("date literal") << "DATA > {12/31/2026}" << true << true;
        QTest::newRow("strict date literal") << "DATA > {^2026-12-31}" << true << true;
        // Each row from here to STR marks something that FoxPro accepts and dBASE refuses, except
        // STR, which both accept.
        QTest::newRow("PADL") << "PADL(CODIGO, 8)" << true << false;
        QTest::newRow("STRZERO") << "STRZERO(VALOR, 6)" << true << false;
        QTest::newRow("%") << "VALOR % 3" << true << false;
        QTest::newRow("STR") << "STR(VALOR, 6)" << true << true;
        // An unknown function is refused by both dialects, and Compile refuses it too.
        QTest::newRow("unknown") << "NOPE(1)" << false << false;
    }

    // Analyze checks the expression against the field list for one dialect and throws
    // EDatabaseError when it is refused; Compile against the table must agree with the FoxPro
    // column.
    void dialects()
    {
        QFETCH(QString, expr);
        QFETCH(bool, foxPro);
        QFETCH(bool, dBase);
        const auto &fields = m_table->Dbf().Fields();
        const auto &page = m_table->Dbf().CodePage();
        // A thrown EDatabaseError becomes false here; any other exception escapes the lambda and
        // fails the test.
        auto accepts = [&](ExprDialect d) {
            try {
                Expression::Analyze(expr, fields, page, d, QStringLiteral("expression"));
                return true;
            } catch (const EDatabaseError &) {
                return false;
            }
        };
        QCOMPARE(accepts(ExprDialect::FoxPro), foxPro);
        QCOMPARE(accepts(ExprDialect::DBase), dBase);
        bool compiles = true;
        try {
            Expression::Compile(expr, m_table->Dbf());
        } catch (const EDatabaseError &) {
            compiles = false;
        }
        // Compile follows the FoxPro dialect, so its outcome equals the foxPro column in every
        // row.
        QCOMPARE(compiles, foxPro);
    }

    // Each row is compiled against the fixture and evaluated on record 1, and the result is then
    // compared in the way its type calls for.
    void evaluate()
    {
        QFETCH(QString, expr);
        QFETCH(QString, type);
        QFETCH(QString, value);
        const Expression e = Expression::Compile(expr, m_table->Dbf());
        const XValue v = e.Evaluate(m_rec.data(), 1);
        const rtl::CodePage &page = m_table->Dbf().CodePage();
        switch (v.type) {
        case XValue::Character:
            QCOMPARE(QStringLiteral("C"), type);
            // Text is decoded through the table's code page and compared with the blanks at both
            // ends trimmed, since results built from fields carry their padding.
            QCOMPARE(page.Decode(v.str).trimmed(), value.trimmed());
            // When the expected text starts with blanks, the leading padding matters, so the
            // decoded prefix of the expected length is compared exactly; for '       10.50000002'
            // this checks the 7 leading blanks.
            if (value.startsWith(QLatin1Char(' ')))
                QCOMPARE(page.Decode(v.str).left(value.size()), value);
            break;
        case XValue::Numeric:
            QCOMPARE(QStringLiteral("N"), type);
            // This is an exact double comparison; the rows use results that are exact in binary,
            // such as 10.5, 22 and -110.25.
            QCOMPARE(v.num, value.toDouble());
            break;
        case XValue::Date: {
            QCOMPARE(QStringLiteral("D"), type);
            int y, m, d;
            // The day number is shifted by kJulianOfDelphiZero before rtl::DecodeDate splits it;
            // the year, month and day are then printed with the month and day zero-padded, so
            // 2020, 2, 1 becomes 20200201.
            rtl::DecodeDate(v.num - kJulianOfDelphiZero, y, m, d);
            QCOMPARE(QStringLiteral("%1%2%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')), value);
            break;
        }
        case XValue::Logical:
            QCOMPARE(QStringLiteral("L"), type);
            // Logical results are written as T or F to match the value column.
            QCOMPARE(v.log ? QStringLiteral("T") : QStringLiteral("F"), value);
            break;
        default:
            QFAIL("unexpected type");
        }
    }

    // Width is the length of the result, known when the expression compiles, without evaluating
    // any record.
    void widths()
    {
        const DbfFile &dbf = m_table->Dbf();
        // UPPER keeps the width of NOME, which is 40.
        QCOMPARE(Expression::Compile(QStringLiteral("Upper( NOME )"), dbf).Width(), 40);
        // STR with width 12 plus the 6 characters of CODIGO gives 18.
        QCOMPARE(Expression::Compile(QStringLiteral("Str( VALOR, 12, 2 ) + CODIGO"), dbf).Width(), 18);
        // DTOS gives 8 characters and LEFT gives 5, so the width is 13.
        QCOMPARE(Expression::Compile(QStringLiteral("DTOS(DATA)+LEFT(NOME,5)"), dbf).Width(), 13);
        // Without a length, SUBSTR runs from position 3 to the end of the 40-character NOME,
        // giving 38 characters.
        QCOMPARE(Expression::Compile(QStringLiteral("SUBSTR(NOME,3)"), dbf).Width(), 38);
        QCOMPARE(Expression::Compile(QStringLiteral("VALOR"), dbf).Type(), XValue::Numeric);
        // Fields lists field indices in the order they appear in the text: VALOR, CODIGO and DATA
        // give 2, 0 and 3.
        const std::vector<int> fields = Expression::Compile(QStringLiteral("STR(VALOR,12,2)+CODIGO+DTOS(DATA)"), dbf).Fields();
        QCOMPARE(fields, (std::vector<int>{2, 0, 3}));
    }

    // position is the 1-based column that the message must end with; 0 means that only the
    // exception is required.
    void errors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("position");
        QTest::newRow("type of a function argument") << "UPPER(VALOR)" << 1;
        // 'CODIGO +' has 8 characters, and the unexpected end is reported one past them, at 9.
        QTest::newRow("unexpected end") << "CODIGO +" << 9;
        QTest::newRow("unknown function") << "NOPE(1)" << 1;
        QTest::newRow("unknown field") << "CODIGO + XYZ" << 10;
        QTest::newRow("unterminated text") << "'abc" << 1;
        // The expression has 11 characters, and the type mismatch is reported at 12, one past its
        // end.
        QTest::newRow("comparison of two types") << "VALOR = 'a'" << 12;
        QTest::newRow("length not constant") << "CODIGO = STR(VALOR, VALOR)" << 10;
        QTest::newRow("memo field") << "OBS" << 1;
        QTest::newRow("two operators") << "1 +* 2" << 4;
        QTest::newRow("lone .AND.") << ".AND." << 1;
        QTest::newRow("wrong argument count") << "CODIGO + SUBSTR(NOME)" << 10;
        QTest::newRow("bad date") << "{^2020-02-30}" << 1;
        // Text made only of blanks has position 0, so any EDatabaseError satisfies this row.
        QTest::newRow("empty") << "   " << 0;
    }

    // Every row must throw EDatabaseError; reaching QFAIL means the expression compiled.
    void errors()
    {
        QFETCH(QString, expr);
        QFETCH(int, position);
        try {
            Expression::Compile(expr, m_table->Dbf());
            QFAIL("compiled");
        } catch (const EDatabaseError &e) {
            // The position suffix is checked only for rows that give one.
            if (position > 0)
                QVERIFY2(e.Message().endsWith(QStringLiteral("at position %1").arg(position)), qPrintable(e.Message()));
        }
    }

    // Input meant to exhaust the stack: refused with a clear error. Depths a
    // person writes still compile.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("accepted");
        const auto rep = [](const char *s, int n) { return QString::fromLatin1(s).repeated(n); };
        // The rows up to "unbalanced 10000" nest or chain far beyond what a person writes, and
        // each must be refused.
        QTest::newRow("10000 parentheses") << rep("(", 10000) + QStringLiteral("VALOR") + rep(")", 10000) << false;
        QTest::newRow("10000 function calls") << rep("UPPER(", 10000) + QStringLiteral("NOME") + rep(")", 10000) << false;
        QTest::newRow("10000 .NOT.") << rep(".NOT. ", 10000) + QStringLiteral("ATIVO") << false;
        QTest::newRow("10000 !") << rep("!", 10000) + QStringLiteral("ATIVO") << false;
        QTest::newRow("10000 signs") << rep("-", 10000) + QStringLiteral("VALOR") << false;
        QTest::newRow("10000 powers") << rep("2^", 10000) + QStringLiteral("1") << false;
        QTest::newRow("100000 additions") << QStringLiteral("VALOR") + rep("+1", 100000) << false;
        QTest::newRow("100000 .OR.") << QStringLiteral("ATIVO") + rep(" .OR. ATIVO", 100000) << false;
        // This row has only opening parentheses, so it may end with either the depth error or
        // unexpected end, and deepNesting accepts both.
        QTest::newRow("unbalanced 10000") << rep("(", 10000) << false;
        // The last three rows have ordinary depths, which must compile and evaluate.
        QTest::newRow("30 parentheses") << rep("(", 30) + QStringLiteral("VALOR") + rep(")", 30) << true;
        QTest::newRow("300 additions") << QStringLiteral("VALOR") + rep("+1", 300) << true;
        QTest::newRow("300 .OR.") << QStringLiteral("ATIVO") + rep(" .OR. ATIVO", 300) << true;
    }

    // An accepted row must compile and evaluate without throwing. A refused row must throw
    // EDatabaseError whose message names the depth or an unexpected end.
    void deepNesting()
    {
        QFETCH(QString, expr);
        QFETCH(bool, accepted);
        try {
            const Expression e = Expression::Compile(expr, m_table->Dbf());
            QVERIFY2(accepted, "compiled");
            e.Evaluate(m_rec.data(), 1);
        } catch (const EDatabaseError &e) {
            // Only 200 characters of the message are printed, which keeps the failure output short
            // for expressions that run to tens of thousands of characters.
            QVERIFY2(!accepted, qPrintable(e.Message().left(200)));
            QVERIFY2(e.Message().contains(QStringLiteral("nested too deeply"))
                         || e.Message().contains(QStringLiteral("unexpected end")),
                     qPrintable(e.Message().right(200)));
        }
    }

    // Numbers far outside what a width, position, count or date can be: a
    // defined result or a clear error, never a wrapped integer.
    void hostileNumbers_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("value"); // "error": EDatabaseError at evaluation
        // Decimals far beyond the width fill all 12 places with asterisks.
        QTest::newRow("STR huge decimals") << "STR(VALOR,12,7777777777772)" << QStringLiteral("************");
        // Negative decimals act as no decimals, giving '    11'.
        QTest::newRow("STR negative decimals") << "STR(VALOR,6,-7777777777772)" << QStringLiteral("    11");
        // The width is capped at 255: 11 is right-aligned after 253 blanks.
        QTest::newRow("STR huge width") << "STR(VALOR,7777777777772)" << QString(255, QLatin1Char(' ')).left(253) + QStringLiteral("11");
        // 10^400 overflows to infinity, and infinity minus infinity is NaN; NaN decimals also act
        // as no decimals.
        QTest::newRow("STR NaN decimals") << "STR(VALOR,6,(10^400)-(10^400))" << QStringLiteral("    11");
        QTest::newRow("STRZERO huge decimals") << "STRZERO(VALOR,4,10^30)" << QStringLiteral("****");
        // A start past the end of NOME gives empty text.
        QTest::newRow("SUBSTR huge start") << "SUBSTR(NOME, 10^30, 3)" << QString();
        // A negative start acts as position 1, so 4 characters give 'JOSÉ'.
        QTest::newRow("SUBSTR negative start") << "SUBSTR(NOME, -(10^30), 4)" << QStringLiteral("JOSÉ");
        // The length is clipped at the end of the field, and 'DA SILVA' remains once the trailing
        // blanks are removed.
        QTest::newRow("SUBSTR huge length") << "SUBSTR(NOME, 6, 10^30)" << QStringLiteral("DA SILVA");
        QTest::newRow("LEFT huge") << "LEFT(CODIGO, 10^300)" << QStringLiteral("000002");
        QTest::newRow("LEFT minus huge") << "LEFT(CODIGO, -(10^300))" << QString();
        QTest::newRow("RIGHT huge") << "RIGHT(CODIGO, 10^20)" << QStringLiteral("000002");
        // This row and the next show that text length is capped at 65536.
        QTest::newRow("SPACE huge") << "LEN(SPACE(9999999999999999999999999999999999999999))" << QStringLiteral("65536");
        QTest::newRow("REPLICATE huge") << "LEN(REPLICATE('ab', 9999999999999999999999999999999999999999))" << QStringLiteral("65536");
        // There are 901 operands of 65536 characters each; their sum stays at 65536 instead of
        // growing to 59,047,936 characters.
        QTest::newRow("sum of long texts") << QStringLiteral("LEN(SPACE(65536)") + QStringLiteral("+SPACE(65536)").repeated(900) + QStringLiteral(")")
                                           << QStringLiteral("65536");
        QTest::newRow("difference of long texts") << QStringLiteral("LEN(SPACE(65536)") + QStringLiteral("-SPACE(65536)").repeated(900) + QStringLiteral(")")
                                                  << QStringLiteral("65536");
        QTest::newRow("PADL huge") << "LEN(PADL(CODIGO, 9999999999999999999999999999999999999999))" << QStringLiteral("65536");
        // CHR of a huge number gives byte 0, and CHR(-1) gives byte 255.
        QTest::newRow("CHR huge") << "ASC(CHR(10^30))" << QStringLiteral("0");
        QTest::newRow("CHR negative") << "ASC(CHR(-1))" << QStringLiteral("255");
        // Rounding to an absurd number of places leaves 10.5 unchanged.
        QTest::newRow("ROUND huge places") << "ROUND(VALOR, 10^30)" << QStringLiteral("10.5");
        // Dates outside the range DTOS, YEAR and TTOS can decode compile fine but throw at
        // evaluation instead of printing a wrong year.
        QTest::newRow("DTOS far future") << "DTOS(DATA + 10^30)" << QStringLiteral("error");
        QTest::newRow("DTOS far past") << "DTOS(DATA - 10^10)" << QStringLiteral("error");
        QTest::newRow("YEAR far future") << "YEAR(DATA + 10^15)" << QStringLiteral("error");
        QTest::newRow("TTOS of huge date") << "TTOS(DATA + 10^30)" << QStringLiteral("error");
        // 9999-12-31 still lies inside the range, so it must not throw.
        QTest::newRow("year 9999 still fine") << "DTOS({^9999-12-31})" << QStringLiteral("99991231");
    }

    // This removes trailing blanks only; leading blanks, such as those of right-aligned STR
    // results, stay significant.
    static QByteArray rtrimmed(QByteArray s)
    {
        while (s.endsWith(' '))
            s.chop(1);
        return s;
    }

    // Every row must compile. Rows marked "error" must throw at evaluation; the others compare
    // numbers through QString::number (10.5 prints as '10.5') and text after its trailing blanks
    // are removed.
    void hostileNumbers()
    {
        QFETCH(QString, expr);
        QFETCH(QString, value);
        const Expression e = Expression::Compile(expr, m_table->Dbf());
        if (value == QLatin1String("error")) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, e.Evaluate(m_rec.data(), 1));
            return;
        }
        const XValue v = e.Evaluate(m_rec.data(), 1);
        if (v.type == XValue::Numeric)
            QCOMPARE(QString::number(v.num), value);
        else // trailing blanks of the padded field aside
            QCOMPARE(m_table->Dbf().CodePage().Decode(rtrimmed(v.str)), value);
    }

    void runtimeErrors()
    {
        // VALOR - VALOR is 0, so the division must raise EDatabaseError at evaluation instead of
        // giving infinity, even though it compiles.
        const Expression e = Expression::Compile(QStringLiteral("VALOR / (VALOR - VALOR)"), m_table->Dbf());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, e.Evaluate(m_rec.data(), 1));
    }

    // NumericKey must give 8-byte keys whose memcmp order matches numeric order across both signs
    // and extreme magnitudes, and NumericFromKey must give each value back exactly.
    void numericKeysSort()
    {
        // The values are in strictly ascending order and span both signs, the denormal-sized
        // magnitudes and the extremes, so each key must sort after the one before it.
        const double values[] = {-1e300, -12345.5, -1, -0.5, -1e-300, 0, 1e-300, 0.25, 1, 2451545, 1e300};
        QByteArray prev;
        for (double v : values) {
            const QByteArray k = Expression::NumericKey(v);
            QCOMPARE(k.size(), 8);
            // The decoded value must equal the original exactly, not merely approximately.
            QCOMPARE(Expression::NumericFromKey(reinterpret_cast<const uint8_t *>(k.constData())), v);
            if (!prev.isEmpty())
                QVERIFY2(std::memcmp(prev.constData(), k.constData(), 8) < 0, qPrintable(QString::number(v)));
            prev = k;
        }
        // -0.0 and 0.0 are equal as numbers, so they must share one key.
        QCOMPARE(Expression::NumericKey(-0.0), Expression::NumericKey(0.0));
        QCOMPARE(Expression::NumericKey(0.0), QByteArray("\x80\0\0\0\0\0\0\0", 8));
    }

    void nationalOrder()
    {
        const auto c = Collation::National(850);
        const rtl::CodePage &page = rtl::CodePage::Get(850);
        // w maps a character to its code page 850 byte and then to its weight in the national
        // collation.
        auto w = [&](QChar ch) { return c->Weight(page.ToByte(ch)); };
        QVERIFY(w(QLatin1Char('C')) < w(QChar(0xC7)));           // C < Ç
        QVERIFY(w(QChar(0xC7)) < w(QLatin1Char('D')));           // Ç < D
        QVERIFY(w(QLatin1Char('A')) < w(QChar(0xC1)));           // A < Á
        QVERIFY(w(QChar(0xC1)) < w(QChar(0xC3)));                // Á < Ã
        QVERIFY(w(QChar(0xC3)) < w(QLatin1Char('B')));           // Ã < B
        QVERIFY(w(QLatin1Char('Z')) < w(QLatin1Char('a')));      // capitals first
        QVERIFY(w(QLatin1Char(' ')) < w(QLatin1Char('0')));
        QVERIFY(w(QLatin1Char('9')) < w(QLatin1Char('A')));
    }

    // CollationDetector is fed keys in their stored order and reports which collation explains
    // that order; the four blocks expect Machine, National, Learned and a contradiction in turn.
    void detector()
    {
        auto feed = [](CollationDetector &d, const QList<QByteArray> &keys) {
            for (const QByteArray &k : keys)
                d.Add(reinterpret_cast<const uint8_t *>(k.constData()), size_t(k.size()));
        };
        // The text is encoded through code page 850, so its accented capital becomes a single
        // byte.
        const QByteArray agua = rtl::CodePage::Get(850).Encode(QStringLiteral("ÁGUA"));
        {   // byte order: Á (0xB5) after B
            CollationDetector d(850);
            feed(d, {QByteArray("AUTO"), QByteArray("BETA"), agua});
            QCOMPARE(d.Result()->Kind(), CollationKind::Machine);
        }
        {   // national: Á right after A
            CollationDetector d(850);
            feed(d, {QByteArray("AUTO"), agua, QByteArray("BETA")});
            QCOMPARE(d.Result()->Kind(), CollationKind::National);
        }
        {   // neither: Ç before C, so the order is learnt
            const QByteArray ceu = rtl::CodePage::Get(850).Encode(QStringLiteral("ÇÉU ")); // keys of one length
            CollationDetector d(850);
            feed(d, {QByteArray("BETA"), ceu, QByteArray("CASA"), QByteArray("DADO")});
            const auto c = d.Result();
            QCOMPARE(c->Kind(), CollationKind::Learned);
            QVERIFY(c->Weight(0x80) < c->Weight('C'));
            QVERIFY(c->Weight('B') < c->Weight(0x80));
            QVERIFY(!d.Contradictory());
        }
        {   // not sorted by any order
            CollationDetector d(850);
            // 'AB' before 'BA' needs A before B, while 'BA' before 'AC' needs B before A, so no
            // weight order fits.
            feed(d, {QByteArray("AB"), QByteArray("BA"), QByteArray("AC")});
            // The returned collation is not examined; only the contradiction flag matters here.
            d.Result();
            QVERIFY(d.Contradictory());
        }
    }

    // Numbers read from N fields are the values strtod gives for their text
    // (the quick path for plain decimals and the general one alike).
    void numberFieldsReadAsStrtod()
    {
        // This compares FieldCodec::GetNumber with a strtod reference on 20 fixed texts plus 20000
        // random ones, each placed three ways in the field, in a freshly created table.
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("N.DBF"));
        // The table is empty and has one float field, 20 wide with 4 decimals.
        CreateFoxProTable(file, {TFieldDef{QStringLiteral("VALOR"), ftFloat, 20, false, 4}}, {});
        XbaseTable t(file, XbaseTable::Options{true, false});
        FieldCodec codec(t.Dbf());
        const DbfField &f = t.Dbf().Fields()[0];
        std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()), ' ');
        // The reference drops blanks and NULs and reads a comma as a point. It takes strtod only
        // when strtod consumes the whole text and the value is finite; anything else, empty text
        // included, is 0. So '12,50' gives 12.5, '1 2' gives 12 and '1.2.3' gives 0.
        auto reference = [&](const QByteArray &text) {
            QByteArray b;
            for (char c : text)
                if (c != ' ' && c != 0)
                    b += c == ',' ? '.' : c;
            if (b.isEmpty())
                return 0.0;
            char *end = nullptr;
            const double v = std::strtod(b.constData(), &end);
            // *end == 0 means strtod consumed every character; a partial parse counts as 0.
            return end && *end == 0 && std::isfinite(v) ? v : 0.0;
        };
        // The fixed seed 3 makes every run test the same texts.
        QRandomGenerator rng(3);
        QList<QByteArray> texts{"", "   ", "-0.0000", "+12.5", "5.", ".5", "-", "1.2.3", "1e5", "9007199254740993",
                                "9007199254740992.5", "0.1234567890123456789", "12,50", "1 2", "-.0001", "00000000000000000001",
                                "123456789012345.6789", "0x1A", "nan", "inf"};
        const char alphabet[] = "0123456789000000000.-+ ,e";
        for (int i = 0; i < 20000; ++i) {
            QByteArray t;
            const int len = int(rng.bounded(1, f.Length + 1));
            // Three texts in four are plain digit strings; about half of those longer than 2 get a
            // point, and about a third of them get a leading minus.
            const bool plain = rng.bounded(4) != 0;
            for (int k = 0; k < len; ++k)
                t += plain ? char('0' + rng.bounded(10)) : alphabet[rng.bounded(int(sizeof alphabet - 1))];
            if (plain && len > 2 && rng.bounded(2))
                t[int(rng.bounded(len))] = '.';
            if (plain && rng.bounded(3) == 0)
                t.prepend('-');
            // The prepended minus can push a text one past the field width, and left() cuts it
            // back.
            texts << t.left(f.Length);
        }
        // Right-aligned as written, left-aligned, and padded with NULs.
        for (int place = 0; place < 3; ++place)
            for (const QByteArray &whole : texts) {
                const QByteArray text = whole.left(f.Length);
                // Place 2 fills the record with NULs instead of blanks, so the reader must treat
                // NUL as padding.
                std::fill(rec.begin(), rec.end(), uint8_t(place == 2 ? 0 : ' '));
                // Place 0 right-aligns the text in the field; places 1 and 2 left-align it.
                const int at = place == 0 ? f.Length - int(text.size()) : 0;
                std::memcpy(rec.data() + f.Offset + at, text.constData(), size_t(text.size()));
                const double got = codec.GetNumber(0, rec.data()), want = reference(text);
                // This is a bitwise comparison, so -0.0 against 0.0 counts as a mismatch, for
                // example for '-0.0000'.
                QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0,
                         qPrintable(QStringLiteral("'%1' (%4): %2, expected %3")
                                        .arg(QString::fromLatin1(text))
                                        .arg(got, 0, 'g', 17)
                                        .arg(want, 0, 'g', 17)
                                        .arg(place)));
            }
    }

    // A number field read as a float straight from the record gives what
    // its value gives, blank and null included.
    void asFloatAsValue()
    {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("F.DBF"));
        CreateFoxProTable(file,
                          {TFieldDef{QStringLiteral("VALOR"), ftFloat, 12, false, 2},
                           TFieldDef{QStringLiteral("PRECO"), ftCurrency}, TFieldDef{QStringLiteral("QTD"), ftFloat, 20, false, 6}},
                          {});
        TTable t;
        t.SetTableName(file);
        t.Open();
        // The invalid QVariant leaves the fields unset, which covers null fields; 0.005 has more
        // decimals than the 2 of VALOR.
        const QList<QVariant> values{QVariant(), 0.0, -0.01, 1234.5, 999999999.99, -12.25, 0.005, 1e-6};
        for (const QVariant &v : values) {
            t.Append();
            for (const char *name : {"VALOR", "PRECO", "QTD"})
                if (v.isValid())
                    t.FieldByName(QLatin1String(name))->SetAsFloat(v.toDouble());
            t.Post();
        }
        int seen = 0;
        for (t.First(); !t.Eof(); t.Next(), ++seen)
            for (const char *name : {"VALOR", "PRECO", "QTD"}) {
                TField *f = t.FieldByName(QLatin1String(name));
                const double got = f->AsFloat(), want = f->Value().toDouble();
                // The comparison is bitwise, so a sign-of-zero difference fails too.
                QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0,
                         qPrintable(QStringLiteral("%1 of record %2: %3, expected %4").arg(QLatin1String(name)).arg(seen + 1).arg(got).arg(want)));
            }
        // Every appended record must be visited exactly once.
        QCOMPARE(seen, int(values.size()));
    }

    // A seek among ASCII keys does not need the tag's order; the first key
    // that differs from another in an accented letter does, and finds the
    // order the tree was written in.
    void orderLearntOnlyWhenAccentsMeet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("accents");
        QTest::newRow("national, ASCII keys") << int(CollationKind::National) << false;
        QTest::newRow("national, accented keys") << int(CollationKind::National) << true;
        QTest::newRow("machine, accented keys") << int(CollationKind::Machine) << true;
    }

    // It writes 600 keys under one default collation, reopens the table under the other, and
    // checks what the tag reports about its order after seeks.
    void orderLearntOnlyWhenAccentsMeet()
    {
        QFETCH(int, kind);
        QFETCH(bool, accents);
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("L.DBF"));
        TFieldDef nome{QStringLiteral("NOME"), ftString, 12};
        TIndexDef tag;
        tag.Name = QStringLiteral("NOME");
        tag.Fields = QStringLiteral("NOME");
        // The default collation at creation decides the order the tag is written in; the test sets
        // it back to National at its end so that later tests see the usual default.
        SetDefaultCollation(CollationKind(kind));
        CreateFoxProTable(file, {nome}, {tag});
        QStringList names{QStringLiteral("BETA"), QStringLiteral("AUTO"), QStringLiteral("CASA"), QStringLiteral("DADO")};
        if (accents)
            names << QStringLiteral("ÁGUA") << QStringLiteral("ÇÉU");
        {
            // The block closes this writer before the table is reopened under the other default.
            XbaseTable t(file, XbaseTable::Options{false, false});
            FieldCodec codec(t.Dbf());
            std::vector<uint8_t> rec(size_t(t.Dbf().RecordLength()));
            for (int i = 0; i < 600; ++i) {
                t.Dbf().BlankRecord(rec.data());
                // Keys cycle through the names with the round number appended; with 4 names, i = 7
                // gives 'DADO1', and the rounds run from 0 to 149.
                codec.SetString(0, rec.data(), names[i % names.size()] + QString::number(i / names.size()));
                t.Append(rec);
            }
        }
        // The default is the other order now: only the tree can tell.
        const CollationKind other = kind == int(CollationKind::National) ? CollationKind::Machine : CollationKind::National;
        SetDefaultCollation(other);
        XbaseTable t(file, XbaseTable::Options{true, false});
        CdxTag &nomeTag = *t.FindTag(QStringLiteral("NOME"));
        CdxCursor c(nomeTag);
        auto key = [&](const QString &s) { return t.Dbf().CodePage().Encode(s); };
        if (!accents) {
            QVERIFY(c.Seek(key(QStringLiteral("DADO1"))));
            QVERIFY(c.Seek(key(QStringLiteral("AUTO2"))));
            // No round reaches 999, so this key was never written and the seek fails.
            QVERIFY(!c.Seek(key(QStringLiteral("BETA999"))));
            // Seeks among ASCII keys never needed the order, so it is still unknown.
            QVERIFY(!nomeTag.OrderKnown());
            QVERIFY(!c.Seek(key(QStringLiteral("ÁGUA"))));
            QVERIFY(nomeTag.OrderKnown());
            QCOMPARE(nomeTag.Order().Kind(), other); // nothing to tell them apart
        } else {
            // With accented keys in the tree, these seeks succeed only if the order the tree was
            // written in is found, although the default is now the other one.
            QVERIFY(c.Seek(key(QStringLiteral("ÇÉU3"))));
            QVERIFY(c.Seek(key(QStringLiteral("ÁGUA4"))));
            QVERIFY(c.Seek(key(QStringLiteral("CASA7"))));
            // The order found is the kind the tree was written in, not the current default.
            QCOMPARE(int(nomeTag.Order().Kind()), kind);
        }
        // Check returning an empty result means it found nothing to report in the tag.
        QVERIFY(nomeTag.Check().isEmpty());
        // This restores the National default for the tests that run after this one.
        SetDefaultCollation(CollationKind::National);
    }

    void machineOrderedTagKeepsItsOrder()
    {
        // A tag written in byte order (as FoxPro's MACHINE collation does)
        // keeps it for new keys even though the default is the national order.
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("M.DBF"));
        TFieldDef nome{QStringLiteral("NOME"), ftString, 10};
        TIndexDef tag;
        tag.Name = QStringLiteral("NOME");
        tag.Fields = QStringLiteral("NOME");
        // The tag is created while Machine is the default, so its keys are written in byte order.
        SetDefaultCollation(CollationKind::Machine);
        CreateFoxProTable(file, {nome}, {tag});
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(QStringLiteral("M.DBF"));
            t.Open();
            for (const QString &n : {QStringLiteral("BETA"), QStringLiteral("ÁGUA"), QStringLiteral("AUTO")}) {
                t.Append();
                t.FieldByName(QStringLiteral("NOME"))->SetAsString(n);
                t.Post();
            }
        }
        // From here on the default is National, yet the appended key must follow the tag's own
        // byte order.
        SetDefaultCollation(CollationKind::National);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("M.DBF"));
        t.SetIndexName(QStringLiteral("NOME"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ÂNCORA"));
        t.Post();
        QStringList order;
        for (t.First(); !t.Eof(); t.Next())
            order << t.FieldByName(QStringLiteral("NOME"))->AsString();
        // In byte order the accented names come after every ASCII name, so ÁGUA and ÂNCORA follow
        // BETA.
        QCOMPARE(order, (QStringList{QStringLiteral("AUTO"), QStringLiteral("BETA"), QStringLiteral("ÁGUA"), QStringLiteral("ÂNCORA")}));
        XbaseTable raw(file, XbaseTable::Options{true, false});
        // The tag reopened directly still reports Machine order, and Check finds nothing wrong.
        QCOMPARE(raw.FindTag(QStringLiteral("NOME"))->Order().Kind(), CollationKind::Machine);
        QVERIFY(raw.FindTag(QStringLiteral("NOME"))->Check().isEmpty());
    }
};

// This runs the tests without a GUI application object; the moc include supplies the Q_OBJECT code
// for a class that is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestXbaseExpression)
#include "tst_xbaseexpression.moc"
