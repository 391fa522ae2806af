#include "XBaseExpression_p.h"

#include <algorithm>
#include <climits>

namespace db::detail {

namespace {

// Parentheses, function calls, signs and .NOT. nested deeper than this are
// refused: the parser recurses once per level.
constexpr int kMaxNesting = 200;

enum class Tok { End, Number, String, Ident, Logical, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text; // upper-cased for identifiers and operators
    int intValue = 0;
    bool isInteger = false;
    int length = 0; // string literal length
};

class Parser {
public:
    Parser(const QString &expr, const QList<XBaseField> &fields) : m_src(expr), m_fields(fields) { next(); }

    XBaseExprType parse()
    {
        XBaseExprType t = orExpr();
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return t;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw EDatabaseError(QStringLiteral("Invalid index expression '%1': %2").arg(m_src, why));
    }

    void next()
    {
        const int n = int(m_src.size());
        while (m_pos < n && m_src.at(m_pos).isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= n)
            return;
        const QChar c = m_src.at(m_pos);
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < n && m_src.at(m_pos + 1).isDigit())) {
            const int start = m_pos;
            bool dot = false;
            while (m_pos < n && (m_src.at(m_pos).isDigit() || (!dot && m_src.at(m_pos) == QLatin1Char('.')))) {
                if (m_src.at(m_pos) == QLatin1Char('.')) {
                    // "1.AND." is the number 1 followed by an operator
                    if (m_pos + 1 < n && m_src.at(m_pos + 1).isLetter())
                        break;
                    dot = true;
                }
                ++m_pos;
            }
            m_tok.kind = Tok::Number;
            m_tok.text = m_src.mid(start, m_pos - start);
            bool ok = false;
            m_tok.intValue = m_tok.text.toInt(&ok);
            m_tok.isInteger = ok && !dot;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = int(m_src.indexOf(close, m_pos + 1));
            if (end < 0)
                fail(QStringLiteral("unterminated string"));
            m_tok.kind = Tok::String;
            m_tok.text = m_src.mid(m_pos + 1, end - m_pos - 1);
            m_tok.length = int(m_tok.text.size());
            m_pos = end + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = m_pos;
            while (m_pos < n && (m_src.at(m_pos).isLetterOrNumber() || m_src.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            m_tok.kind = Tok::Ident;
            m_tok.text = m_src.mid(start, m_pos - start).toUpper();
            return;
        }
        if (c == QLatin1Char('.')) {
            const int end = int(m_src.indexOf(QLatin1Char('.'), m_pos + 1));
            if (end > m_pos + 1) {
                const QString word = m_src.mid(m_pos + 1, end - m_pos - 1).toUpper();
                if (word == QLatin1String("AND") || word == QLatin1String("OR") || word == QLatin1String("NOT")) {
                    m_tok.kind = Tok::Op;
                    m_tok.text = word;
                    m_pos = end + 1;
                    return;
                }
                if (word == QLatin1String("T") || word == QLatin1String("F") || word == QLatin1String("Y")
                    || word == QLatin1String("N")) {
                    m_tok.kind = Tok::Logical;
                    m_tok.text = word;
                    m_pos = end + 1;
                    return;
                }
            }
            fail(QStringLiteral("unexpected '.'"));
        }
        static const char *const two[] = {"<>", "<=", ">=", "==", "!=", "->", "**"};
        for (const char *op : two) {
            if (m_src.mid(m_pos, 2) == QLatin1String(op)) {
                m_tok.kind = Tok::Op;
                m_tok.text = QLatin1String(op);
                m_pos += 2;
                return;
            }
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(': m_tok.kind = Tok::LParen; m_tok.text = QStringLiteral("("); return;
        case ')': m_tok.kind = Tok::RParen; m_tok.text = QStringLiteral(")"); return;
        case ',': m_tok.kind = Tok::Comma; m_tok.text = QStringLiteral(","); return;
        case '+': case '-': case '*': case '/': case '=': case '<': case '>': case '#': case '$': case '!':
            m_tok.kind = Tok::Op;
            m_tok.text = QString(c);
            return;
        default:
            fail(QStringLiteral("unexpected '%1'").arg(c));
        }
    }

    bool isOp(const char *op) const { return m_tok.kind == Tok::Op && m_tok.text == QLatin1String(op); }

    // One level of recursion, refused past kMaxNesting.
    class Nest {
    public:
        explicit Nest(Parser &p) : m_p(p)
        {
            if (++m_p.m_nesting > kMaxNesting)
                m_p.fail(QStringLiteral("expression nested too deeply"));
        }
        ~Nest() { --m_p.m_nesting; }
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;

    private:
        Parser &m_p;
    };

    void expect(Tok kind, const char *what)
    {
        if (m_tok.kind != kind)
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(what)));
        next();
    }

    static QString typeName(char t)
    {
        switch (t) {
        case 'C': return QStringLiteral("character");
        case 'N': return QStringLiteral("numeric");
        case 'D': return QStringLiteral("date");
        default: return QStringLiteral("logical");
        }
    }

    void need(const XBaseExprType &t, char type, const QString &where) const
    {
        if (t.type != type)
            fail(QStringLiteral("%1 needs a %2 value, not %3").arg(where, typeName(type), typeName(t.type)));
    }

    XBaseExprType orExpr()
    {
        const Nest nest(*this);
        XBaseExprType t = andExpr();
        while (isOp("OR")) {
            need(t, 'L', QStringLiteral(".OR."));
            next();
            need(andExpr(), 'L', QStringLiteral(".OR."));
            t = logical();
        }
        return t;
    }

    XBaseExprType andExpr()
    {
        XBaseExprType t = notExpr();
        while (isOp("AND")) {
            need(t, 'L', QStringLiteral(".AND."));
            next();
            need(notExpr(), 'L', QStringLiteral(".AND."));
            t = logical();
        }
        return t;
    }

    XBaseExprType notExpr()
    {
        if (isOp("NOT") || isOp("!")) {
            const Nest nest(*this);
            next();
            need(notExpr(), 'L', QStringLiteral(".NOT."));
            return logical();
        }
        return comparison();
    }

    static XBaseExprType logical()
    {
        XBaseExprType t;
        t.type = 'L';
        t.length = 1;
        return t;
    }

    XBaseExprType comparison()
    {
        XBaseExprType left = additive();
        static const char *const ops[] = {"=", "==", "<>", "#", "!=", "<", ">", "<=", ">=", "$"};
        for (const char *op : ops) {
            if (isOp(op)) {
                next();
                const XBaseExprType right = additive();
                if (QLatin1String(op) == QLatin1String("$")) {
                    need(left, 'C', QStringLiteral("$"));
                    need(right, 'C', QStringLiteral("$"));
                } else if (left.type != right.type) {
                    fail(QStringLiteral("cannot compare %1 with %2").arg(typeName(left.type), typeName(right.type)));
                }
                return logical();
            }
        }
        return left;
    }

    XBaseExprType additive()
    {
        XBaseExprType t = multiplicative();
        while (isOp("+") || isOp("-")) {
            const bool plus = isOp("+");
            next();
            const XBaseExprType r = multiplicative();
            if (t.type == 'C' && r.type == 'C') {
                t.length = int(std::min<qint64>(qint64(t.length) + r.length, INT_MAX));
            } else if (t.type == 'N' && r.type == 'N') {
                t.length = std::max(t.length, r.length);
                t.decimals = std::max(t.decimals, r.decimals);
            } else if (t.type == 'D' && r.type == 'N') {
                // date plus or minus days stays a date
            } else if (plus && t.type == 'N' && r.type == 'D') {
                t = r;
            } else if (!plus && t.type == 'D' && r.type == 'D') {
                t = XBaseExprType();
                t.type = 'N';
                t.length = 10;
            } else {
                fail(QStringLiteral("cannot %1 %2 and %3")
                         .arg(plus ? QStringLiteral("add") : QStringLiteral("subtract"), typeName(t.type),
                              typeName(r.type)));
            }
            t.singleField = false;
        }
        return t;
    }

    XBaseExprType multiplicative()
    {
        XBaseExprType t = unary();
        while (isOp("*") || isOp("/") || isOp("**")) {
            next();
            const XBaseExprType r = unary();
            need(t, 'N', QStringLiteral("Arithmetic"));
            need(r, 'N', QStringLiteral("Arithmetic"));
            t.length = std::max(t.length, r.length);
            t.decimals = std::max(t.decimals, r.decimals);
            t.singleField = false;
        }
        return t;
    }

    XBaseExprType unary()
    {
        if (isOp("-") || isOp("+")) {
            const Nest nest(*this);
            next();
            XBaseExprType t = unary();
            need(t, 'N', QStringLiteral("A sign"));
            t.singleField = false;
            return t;
        }
        return primary();
    }

    const XBaseField *findField(const QString &name) const
    {
        for (const XBaseField &f : m_fields)
            if (f.name == name)
                return &f;
        return nullptr;
    }

    XBaseExprType primary()
    {
        XBaseExprType t;
        switch (m_tok.kind) {
        case Tok::Number:
            t.type = 'N';
            t.length = int(m_tok.text.size());
            t.decimals = m_tok.isInteger ? 0 : int(m_tok.text.size() - m_tok.text.indexOf(QLatin1Char('.')) - 1);
            next();
            return t;
        case Tok::String:
            t.type = 'C';
            t.length = m_tok.length;
            next();
            return t;
        case Tok::Logical:
            next();
            return logical();
        case Tok::LParen: {
            next();
            t = orExpr();
            expect(Tok::RParen, ")");
            t.singleField = false;
            return t;
        }
        case Tok::Ident: {
            const QString name = m_tok.text;
            next();
            if (m_tok.kind == Tok::LParen)
                return function(name);
            if (isOp("->"))
                fail(QStringLiteral("fields of other tables cannot be used"));
            const XBaseField *f = findField(name);
            if (!f)
                fail(QStringLiteral("unknown field '%1'").arg(name));
            if (f->type == 'M')
                fail(QStringLiteral("memo field '%1' cannot be used").arg(name));
            t.type = f->type;
            t.length = f->length;
            t.decimals = f->decimals;
            t.singleField = true;
            return t;
        }
        default:
            fail(m_tok.kind == Tok::End ? QStringLiteral("unexpected end")
                                        : QStringLiteral("unexpected '%1'").arg(m_tok.text));
        }
    }

    // Integer literal argument (widths and positions).
    int intArg(const QString &fn)
    {
        if (m_tok.kind != Tok::Number || !m_tok.isInteger)
            fail(QStringLiteral("%1() needs a whole number here").arg(fn));
        const int v = m_tok.intValue;
        next();
        return v;
    }

    QString canonical(const QString &name) const
    {
        static const char *const names[] = {"UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM", "ALLTRIM", "STR", "DTOS",
                                            "DTOC", "SUBSTR", "LEFT", "RIGHT", "VAL", "YEAR", "MONTH", "DAY",
                                            "CTOD", "IIF", "DELETED", "RECNO"};
        for (const char *n : names)
            if (name == QLatin1String(n))
                return name;
        // xBase accepts a function name cut to four letters or more
        if (name.size() >= 4)
            for (const char *n : names)
                if (QString::fromLatin1(n).startsWith(name))
                    return QString::fromLatin1(n);
        return QString();
    }

    XBaseExprType function(const QString &rawName)
    {
        const QString fn = canonical(rawName);
        if (fn.isEmpty())
            fail(QStringLiteral("unknown function %1()").arg(rawName));
        next(); // '('
        XBaseExprType t;
        if (fn == QLatin1String("DELETED") || fn == QLatin1String("RECNO")) {
            expect(Tok::RParen, ")");
            if (fn == QLatin1String("DELETED"))
                return logical();
            t.type = 'N';
            t.length = 7;
            return t;
        }
        XBaseExprType a = orExpr();
        if (fn == QLatin1String("UPPER") || fn == QLatin1String("LOWER") || fn == QLatin1String("LTRIM")
            || fn == QLatin1String("RTRIM") || fn == QLatin1String("TRIM") || fn == QLatin1String("ALLTRIM")) {
            need(a, 'C', fn + QStringLiteral("()"));
            t = a;
        } else if (fn == QLatin1String("STR")) {
            need(a, 'N', QStringLiteral("STR()"));
            t.type = 'C';
            t.length = 10;
            if (m_tok.kind == Tok::Comma) {
                next();
                t.length = intArg(fn);
                if (m_tok.kind == Tok::Comma) {
                    next();
                    intArg(fn);
                }
            }
            if (t.length < 1)
                fail(QStringLiteral("STR() width must be at least 1"));
        } else if (fn == QLatin1String("DTOS") || fn == QLatin1String("DTOC")) {
            need(a, 'D', fn + QStringLiteral("()"));
            t.type = 'C';
            t.length = 8;
        } else if (fn == QLatin1String("SUBSTR")) {
            need(a, 'C', QStringLiteral("SUBSTR()"));
            expect(Tok::Comma, ",");
            const int start = intArg(fn);
            if (start < 1 || start > a.length)
                fail(QStringLiteral("SUBSTR() start %1 is outside the text").arg(start));
            t.type = 'C';
            t.length = a.length - start + 1;
            if (m_tok.kind == Tok::Comma) {
                next();
                const int count = intArg(fn);
                if (count < 1)
                    fail(QStringLiteral("SUBSTR() length must be at least 1"));
                t.length = std::min(count, t.length);
            }
        } else if (fn == QLatin1String("LEFT") || fn == QLatin1String("RIGHT")) {
            need(a, 'C', fn + QStringLiteral("()"));
            expect(Tok::Comma, ",");
            const int count = intArg(fn);
            if (count < 1)
                fail(QStringLiteral("%1() length must be at least 1").arg(fn));
            t.type = 'C';
            t.length = std::min(count, a.length);
        } else if (fn == QLatin1String("VAL")) {
            need(a, 'C', QStringLiteral("VAL()"));
            t.type = 'N';
            t.length = a.length;
        } else if (fn == QLatin1String("YEAR") || fn == QLatin1String("MONTH") || fn == QLatin1String("DAY")) {
            need(a, 'D', fn + QStringLiteral("()"));
            t.type = 'N';
            t.length = fn == QLatin1String("YEAR") ? 4 : 2;
        } else if (fn == QLatin1String("CTOD")) {
            need(a, 'C', QStringLiteral("CTOD()"));
            t.type = 'D';
            t.length = 8;
        } else { // IIF
            need(a, 'L', QStringLiteral("IIF()"));
            expect(Tok::Comma, ",");
            const XBaseExprType x = orExpr();
            expect(Tok::Comma, ",");
            const XBaseExprType y = orExpr();
            if (x.type != y.type)
                fail(QStringLiteral("IIF() branches have different types"));
            t = x;
            t.length = std::max(x.length, y.length);
            t.decimals = std::max(x.decimals, y.decimals);
        }
        expect(Tok::RParen, ")");
        t.singleField = false;
        return t;
    }

    QString m_src;
    const QList<XBaseField> &m_fields;
    int m_pos = 0;
    Token m_tok;
    int m_nesting = 0;
};

} // namespace

XBaseExprType AnalyzeXBaseExpression(const QString &expr, const QList<XBaseField> &fields)
{
    if (expr.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Index expression is empty"));
    Parser p(expr, fields);
    return p.parse();
}

} // namespace db::detail
