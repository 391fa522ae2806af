#include "FormParser_p.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace classes {

EReadError::EReadError(int line, const QString &message)
    : EFilerError(line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(message) : message)
    , m_line(line)
    , m_reason(message)
{
}

namespace detail {

QString FormValue::describe() const
{
    switch (kind) {
    case Integer: return QString::number(integer);
    case Float: return QString::number(number);
    case String: return QStringLiteral("'%1'").arg(text.left(40));
    case Ident: return text;
    case Set: return QStringLiteral("[%1]").arg(items.join(QLatin1String(", ")));
    case List: return QStringLiteral("a string list");
    case Binary: return QStringLiteral("binary data");
    }
    return {};
}

namespace {

enum class Tok : quint8 { End, Ident, Integer, Float, String, Binary, Symbol };

struct Token {
    Tok kind = Tok::End;
    char symbol = 0;
    int line = 1;
    qint64 integer = 0;
    double number = 0;
    QByteArray ident;  // ASCII identifier, may be dotted
    QString text;      // String
    QByteArray bytes;  // Binary
};

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends valid UTF-8 [p, e) to out; false when it is not valid UTF-8.
// (Decoded here: QString::fromUtf8 would drop a leading U+FEFF.)
bool appendUtf8(const char *p, const char *e, QString &out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    const auto *end = reinterpret_cast<const unsigned char *>(e);
    out.reserve(out.size() + qsizetype(end - s));
    while (s < end) {
        const unsigned c = *s;
        if (c < 0x80) {
            out += QChar(char16_t(c));
            ++s;
            continue;
        }
        int n;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - s <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp > 0xFFFF) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
        s += n + 1;
    }
    return true;
}

class Lexer {
public:
    explicit Lexer(QByteArrayView text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    {
        if (text.size() >= 3 && text.startsWith("\xEF\xBB\xBF"))
            m_p += 3;
    }

    int line() const { return m_line; }

    [[noreturn]] void fail(const QString &message) const { throw EReadError(m_line, message); }

    Token next()
    {
        skipBlanks();
        Token t;
        t.line = m_line;
        if (m_p >= m_end)
            return t;
        const char c = *m_p;
        if (isIdentStart(c)) {
            const char *s = m_p;
            while (m_p < m_end && (isIdentChar(*m_p) || (*m_p == '.' && m_p + 1 < m_end && isIdentStart(m_p[1]))))
                ++m_p;
            t.kind = Tok::Ident;
            t.ident = QByteArray(s, qsizetype(m_p - s));
            return t;
        }
        if (isDigit(c) || c == '$' || (c == '-' && m_p + 1 < m_end && (isDigit(m_p[1]) || m_p[1] == '$' || isIdentStart(m_p[1])))) {
            number(t);
            return t;
        }
        if (c == '\'' || c == '#') {
            t.kind = Tok::String;
            string(t.text);
            return t;
        }
        if (c == '{') {
            ++m_p;
            binary(t);
            return t;
        }
        switch (c) {
        case '=': case ':': case '[': case ']': case '(': case ')': case ',': case '+': case '<': case '>':
            ++m_p;
            t.kind = Tok::Symbol;
            t.symbol = c;
            return t;
        default:
            break;
        }
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            fail(QStringLiteral("Unexpected character with code %1").arg(static_cast<unsigned char>(c)));
        fail(QStringLiteral("Unexpected character '%1'").arg(QLatin1Char(c)));
    }

private:
    void skipBlanks()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '\n') {
                ++m_line;
            } else if (c == '\r') {
                if (!(m_p + 1 < m_end && m_p[1] == '\n'))
                    ++m_line;
            } else if (c != ' ' && c != '\t' && c != '\f' && c != '\v') {
                return;
            }
            ++m_p;
        }
    }

    void number(Token &t)
    {
        bool negative = false;
        if (*m_p == '-') {
            negative = true;
            ++m_p;
        }
        if (m_p < m_end && isIdentStart(*m_p)) {  // -INF
            const char *s = m_p;
            while (m_p < m_end && isIdentChar(*m_p))
                ++m_p;
            if (QByteArrayView(s, m_p - s).compare("INF", Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("Number expected"));
            t.kind = Tok::Float;
            t.number = -std::numeric_limits<double>::infinity();
            return;
        }
        if (*m_p == '$') {
            ++m_p;
            quint64 v = 0;
            int digits = 0;
            while (m_p < m_end && hexValue(*m_p) >= 0) {
                if (++digits > 16)
                    fail(QStringLiteral("Hexadecimal number too long"));
                v = (v << 4) | quint64(hexValue(*m_p++));
            }
            if (digits == 0)
                fail(QStringLiteral("Hexadecimal digits expected after $"));
            checkNumberEnd();
            t.kind = Tok::Integer;
            t.integer = negative ? qint64(0 - v) : qint64(v);
            return;
        }
        const char *s = m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
        bool isFloat = false;
        if (m_p + 1 < m_end && *m_p == '.' && isDigit(m_p[1])) {
            isFloat = true;
            ++m_p;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            const char *q = m_p + 1;
            if (q < m_end && (*q == '+' || *q == '-'))
                ++q;
            if (q < m_end && isDigit(*q)) {
                isFloat = true;
                m_p = q;
                while (m_p < m_end && isDigit(*m_p))
                    ++m_p;
            }
        }
        checkNumberEnd();
        if (isFloat) {
            double v = 0;
            const auto r = std::from_chars(s, m_p, v);
            if (r.ec == std::errc::result_out_of_range)
                fail(QStringLiteral("Number out of range"));
            if (r.ec != std::errc() || r.ptr != m_p)
                fail(QStringLiteral("Invalid number"));
            t.kind = Tok::Float;
            t.number = negative ? -v : v;
            return;
        }
        quint64 v = 0;
        const auto r = std::from_chars(s, m_p, v);
        const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                       : quint64(std::numeric_limits<qint64>::max());
        if (r.ec != std::errc() || r.ptr != m_p || v > limit)
            fail(QStringLiteral("Integer out of range"));
        t.kind = Tok::Integer;
        t.integer = negative ? qint64(0 - v) : qint64(v);
    }

    void checkNumberEnd()
    {
        if (m_p < m_end && (isIdentChar(*m_p) || *m_p == '.'))
            fail(QStringLiteral("Invalid number"));
    }

    // Quoted parts and #codes written together, without blanks between.
    void string(QString &out)
    {
        while (m_p < m_end) {
            if (*m_p == '\'') {
                ++m_p;
                for (;;) {
                    const char *s = m_p;
                    while (m_p < m_end && *m_p != '\'' && *m_p != '\n' && *m_p != '\r')
                        ++m_p;
                    if (m_p >= m_end || *m_p != '\'')
                        fail(QStringLiteral("Unterminated string"));
                    if (!appendUtf8(s, m_p, out))
                        fail(QStringLiteral("String is not valid UTF-8"));
                    ++m_p;
                    if (m_p < m_end && *m_p == '\'') {  // '' is one quote
                        out += QLatin1Char('\'');
                        ++m_p;
                        continue;
                    }
                    break;
                }
            } else if (*m_p == '#') {
                ++m_p;
                quint32 code = 0;
                int digits = 0;
                if (m_p < m_end && *m_p == '$') {
                    ++m_p;
                    while (m_p < m_end && hexValue(*m_p) >= 0) {
                        code = code * 16 + quint32(hexValue(*m_p++));
                        if (++digits > 6)
                            fail(QStringLiteral("Character code out of range"));
                    }
                } else {
                    while (m_p < m_end && isDigit(*m_p)) {
                        code = code * 10 + quint32(*m_p++ - '0');
                        if (++digits > 7)
                            fail(QStringLiteral("Character code out of range"));
                    }
                }
                if (digits == 0)
                    fail(QStringLiteral("Character code expected after #"));
                if (code > 0x10FFFF)
                    fail(QStringLiteral("Character code out of range"));
                if (code > 0xFFFF) {
                    const char32_t c32 = code;
                    out += QString::fromUcs4(&c32, 1);
                } else {
                    out += QChar(char16_t(code));  // lone surrogates kept as written
                }
            } else {
                break;
            }
        }
    }

    void binary(Token &t)
    {
        t.kind = Tok::Binary;
        int high = -1;
        while (true) {
            skipBlanks();
            if (m_p >= m_end)
                fail(QStringLiteral("Unterminated binary data"));
            const char c = *m_p++;
            if (c == '}')
                break;
            const int v = hexValue(c);
            if (v < 0)
                fail(QStringLiteral("Invalid character in binary data"));
            if (high < 0) {
                high = v;
            } else {
                t.bytes.append(char((high << 4) | v));
                high = -1;
            }
        }
        if (high >= 0)
            fail(QStringLiteral("Odd number of hexadecimal digits in binary data"));
    }

    const char *m_p;
    const char *m_end;
    int m_line = 1;
};

class Parser {
public:
    explicit Parser(QByteArrayView text)
        : m_lex(text)
    {
        advance();
    }

    FormObject parseFile()
    {
        if (m_tok.kind == Tok::End)
            fail(QStringLiteral("Empty form description"));
        FormObject root = parseObject(0);
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("Text after the end of the description"));
        return root;
    }

    FormValue parseLoneValue()
    {
        FormValue v = parseValue();
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("Text after the value"));
        return v;
    }

private:
    [[noreturn]] void fail(const QString &message) const { throw EReadError(m_tok.line, message); }

    void advance() { m_tok = m_lex.next(); }

    bool isKeyword(const char *word) const
    {
        return m_tok.kind == Tok::Ident && m_tok.ident.compare(word, Qt::CaseInsensitive) == 0;
    }

    bool isSymbol(char c) const { return m_tok.kind == Tok::Symbol && m_tok.symbol == c; }

    void expectSymbol(char c, const char *what)
    {
        if (!isSymbol(c))
            fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        advance();
    }

    QString plainIdent(const char *what)
    {
        if (m_tok.kind != Tok::Ident || m_tok.ident.contains('.'))
            fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        QString s = QString::fromLatin1(m_tok.ident);
        advance();
        return s;
    }

    bool isObjectKeyword(const QByteArray &word) const
    {
        return word.compare("object", Qt::CaseInsensitive) == 0 || word.compare("inherited", Qt::CaseInsensitive) == 0
            || word.compare("inline", Qt::CaseInsensitive) == 0;
    }

    FormObject parseObject(int depth)
    {
        if (m_tok.kind != Tok::Ident || !isObjectKeyword(m_tok.ident))
            fail(QStringLiteral("'object' expected"));
        FormObject obj;
        obj.line = m_tok.line;
        obj.inherited = isKeyword("inherited");
        advance();
        return parseObjectAfterKeyword(std::move(obj), depth);
    }

    FormObject parseObjectAfterKeyword(FormObject obj, int depth)
    {
        QString first = plainIdent("Component name or class");
        if (isSymbol(':')) {
            advance();
            obj.name = first;
            obj.className = plainIdent("Class name");
        } else {
            obj.className = first;
        }
        if (isSymbol('[')) {
            advance();
            if (m_tok.kind != Tok::Integer)
                fail(QStringLiteral("Integer expected"));
            advance();
            expectSymbol(']', "']'");
        }
        parseBody(obj, depth);
        return obj;
    }

    void parseBody(FormObject &obj, int depth)
    {
        for (;;) {
            if (m_tok.kind == Tok::End)
                throw EReadError(m_lex.line(), QStringLiteral("'end' expected for %1 started on line %2")
                                                   .arg(obj.name.isEmpty() ? obj.className : obj.name)
                                                   .arg(obj.line));
            if (m_tok.kind != Tok::Ident)
                fail(QStringLiteral("Property name, 'object' or 'end' expected"));
            const Token head = m_tok;
            advance();
            if (isSymbol('=')) {
                advance();
                FormProperty p;
                p.name = head.ident;
                p.line = head.line;
                p.value = parseValue();
                obj.properties.push_back(std::move(p));
                continue;
            }
            if (head.ident.compare("end", Qt::CaseInsensitive) == 0)
                return;
            if (isObjectKeyword(head.ident)) {
                if (depth + 1 >= MaxDepth)
                    throw EReadError(head.line, QStringLiteral("Components nested too deeply"));
                FormObject child;
                child.line = head.line;
                child.inherited = head.ident.compare("inherited", Qt::CaseInsensitive) == 0;
                obj.children.push_back(parseObjectAfterKeyword(std::move(child), depth + 1));
                continue;
            }
            throw EReadError(head.line, QStringLiteral("'=' expected after %1").arg(QString::fromLatin1(head.ident)));
        }
    }

    // String parts joined by '+'.
    QString parseString()
    {
        QString s = m_tok.text;
        advance();
        while (isSymbol('+')) {
            advance();
            if (m_tok.kind != Tok::String)
                fail(QStringLiteral("String expected after '+'"));
            s += m_tok.text;
            advance();
        }
        return s;
    }

    FormValue parseValue()
    {
        FormValue v;
        v.line = m_tok.line;
        switch (m_tok.kind) {
        case Tok::Integer:
            v.kind = FormValue::Integer;
            v.integer = m_tok.integer;
            advance();
            return v;
        case Tok::Float:
            v.kind = FormValue::Float;
            v.number = m_tok.number;
            advance();
            return v;
        case Tok::String:
            v.kind = FormValue::String;
            v.text = parseString();
            return v;
        case Tok::Binary:
            v.kind = FormValue::Binary;
            v.bytes = m_tok.bytes;
            advance();
            return v;
        case Tok::Ident:
            if (m_tok.ident.compare("NAN", Qt::CaseInsensitive) == 0) {
                v.kind = FormValue::Float;
                v.number = std::numeric_limits<double>::quiet_NaN();
            } else if (m_tok.ident.compare("INF", Qt::CaseInsensitive) == 0) {
                v.kind = FormValue::Float;
                v.number = std::numeric_limits<double>::infinity();
            } else {
                if (isObjectKeyword(m_tok.ident) || isKeyword("end"))
                    fail(QStringLiteral("Value expected"));
                v.kind = FormValue::Ident;
                v.text = QString::fromLatin1(m_tok.ident);
            }
            advance();
            return v;
        case Tok::Symbol:
            break;
        case Tok::End:
            fail(QStringLiteral("Value expected"));
        }
        if (isSymbol('[')) {
            advance();
            v.kind = FormValue::Set;
            if (isSymbol(']')) {
                advance();
                return v;
            }
            for (;;) {
                v.items << plainIdent("Set element");
                if (isSymbol(']')) {
                    advance();
                    return v;
                }
                expectSymbol(',', "',' or ']'");
            }
        }
        if (isSymbol('(')) {
            advance();
            v.kind = FormValue::List;
            while (!isSymbol(')')) {
                if (m_tok.kind != Tok::String)
                    fail(QStringLiteral("String or ')' expected"));
                v.items << parseString();
            }
            advance();
            return v;
        }
        if (isSymbol('<'))
            fail(QStringLiteral("Collections are not supported"));
        fail(QStringLiteral("Value expected"));
    }

    Lexer m_lex;
    Token m_tok;
};

} // namespace

FormObject ParseForm(QByteArrayView text)
{
    Parser p(text);
    return p.parseFile();
}

FormValue ParseValue(QByteArrayView text)
{
    Parser p(text);
    return p.parseLoneValue();
}

} // namespace detail
} // namespace classes
