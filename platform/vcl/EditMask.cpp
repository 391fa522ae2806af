#include "EditMask.h"

#include "FormatSettings.h"
#include <QCoreApplication>

namespace vcl {

const char16_t *const SMaskEditErr = u"Invalid input value.  Use escape key to abandon changes";

namespace {

bool isAsciiDigit(QChar ch) { return ch.unicode() >= '0' && ch.unicode() <= '9'; }

} // namespace

void TEditMaskEngine::SetMask(const QString &mask)
{
    const QString oldText = Text();
    m_mask = mask;
    m_slots.clear();
    m_saveLiterals = true;
    m_reverse = false;
    m_blank = QLatin1Char('_');

    // The mask field ends at the first ';' that is not escaped.
    int i = 0;
    Case charCase = AsTyped;
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    for (; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u';')
            break;
        Slot s;
        s.charCase = charCase;
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < mask.size()) {
                s.literal = mask[++i];
                m_slots << s;
            }
            continue;
        case '!': m_reverse = true; continue;
        case '>': charCase = Upper; continue;
        case '<':
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                ++i;
                charCase = AsTyped;
            } else {
                charCase = Lower;
            }
            continue;
        case '0': s.kind = Digit; s.required = true; break;
        case '9': s.kind = Digit; break;
        case '#': s.kind = DigitSign; break;
        case 'L': s.kind = Letter; s.required = true; break;
        case 'l': s.kind = Letter; break;
        case 'A': s.kind = AlphaNum; s.required = true; break;
        case 'a': s.kind = AlphaNum; break;
        case 'C': s.kind = AnyChar; s.required = true; break;
        case 'c': s.kind = AnyChar; break;
        case '/': s.literal = fs.DateSeparator.isNull() ? QChar(u'/') : fs.DateSeparator; break;
        case ':': s.literal = fs.TimeSeparator.isNull() ? QChar(u':') : fs.TimeSeparator; break;
        default: s.literal = c; break;
        }
        m_slots << s;
    }
    if (i < mask.size()) {
        const QStringList fields = mask.mid(i + 1).split(u';');
        if (!fields.isEmpty() && !fields[0].isEmpty())
            m_saveLiterals = fields[0] != QLatin1String("0");
        if (fields.size() > 1 && !fields[1].isEmpty())
            m_blank = fields[1][0];
    }
    m_data = QList<QChar>(m_slots.size());
    m_plain.clear();
    SetText(oldText);
    m_selStart = 0;
    m_selLength = 0;
}

bool TEditMaskEngine::IsLiteral(int pos) const
{
    return pos < 0 || pos >= m_slots.size() || m_slots[pos].kind == Literal;
}

bool TEditMaskEngine::IsRequired(int pos) const { return !IsLiteral(pos) && m_slots[pos].required; }

bool TEditMaskEngine::Accepts(int pos, QChar ch, QChar *converted) const
{
    if (IsLiteral(pos) || ch.isNull() || ch == m_blank)
        return false;
    const Slot &s = m_slots[pos];
    bool ok = false;
    switch (s.kind) {
    case Digit: ok = isAsciiDigit(ch); break;
    case DigitSign: ok = isAsciiDigit(ch) || ch == u'+' || ch == u'-'; break;
    case Letter: ok = ch.isLetter(); break;
    case AlphaNum: ok = ch.isLetter() || isAsciiDigit(ch); break;
    case AnyChar: ok = ch.isPrint(); break;
    case Literal: break;
    }
    if (ok && converted)
        *converted = s.charCase == Upper ? ch.toUpper() : s.charCase == Lower ? ch.toLower() : ch;
    return ok;
}

QString TEditMaskEngine::EditText() const
{
    if (!IsMasked())
        return m_plain;
    QString r;
    r.reserve(m_slots.size());
    for (int i = 0; i < m_slots.size(); ++i)
        r += m_slots[i].kind == Literal ? m_slots[i].literal : (m_data[i].isNull() ? m_blank : m_data[i]);
    return r;
}

QString TEditMaskEngine::EmptyEditText() const
{
    QString r;
    for (const Slot &s : m_slots)
        r += s.kind == Literal ? s.literal : m_blank;
    return r;
}

void TEditMaskEngine::SetEditText(const QString &text)
{
    if (!IsMasked()) {
        m_plain = text;
        return;
    }
    for (int i = 0; i < m_slots.size(); ++i) {
        QChar c;
        m_data[i] = (i < text.size() && text[i] != u' ' && Accepts(i, text[i], &c)) ? c : QChar();
    }
}

QString TEditMaskEngine::Text() const
{
    if (!IsMasked())
        return m_plain;
    QString r;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].kind == Literal) {
            if (m_saveLiterals)
                r += m_slots[i].literal;
        } else {
            r += m_data[i].isNull() ? QChar(u' ') : m_data[i];
        }
    }
    if (!m_saveLiterals) {
        if (m_reverse) {
            int n = 0;
            while (n < r.size() && r[n] == u' ')
                ++n;
            r.remove(0, n);
        } else {
            while (!r.isEmpty() && r.back() == u' ')
                r.chop(1);
        }
    }
    return r;
}

void TEditMaskEngine::SetText(const QString &text)
{
    if (!IsMasked()) {
        m_plain = text;
        return;
    }
    const int n = int(m_slots.size());
    std::fill(m_data.begin(), m_data.end(), QChar());
    // Walk mask and value together, from the right with '!'.
    const int step = m_reverse ? -1 : 1;
    int v = m_reverse ? int(text.size()) - 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = m_reverse ? n - 1 - k : k;
        if (v < 0 || v >= text.size())
            break;
        const Slot &s = m_slots[i];
        if (s.kind == Literal) {
            if (m_saveLiterals && text[v] == s.literal)
                v += step;
            continue;
        }
        QChar c;
        if (text[v] != u' ' && Accepts(i, text[v], &c))
            m_data[i] = c;
        v += step;
    }
}

bool TEditMaskEngine::IsEmpty() const
{
    if (!IsMasked())
        return m_plain.isEmpty();
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].kind != Literal && !m_data[i].isNull())
            return false;
    return true;
}

void TEditMaskEngine::Clear()
{
    m_plain.clear();
    std::fill(m_data.begin(), m_data.end(), QChar());
    m_selStart = 0;
    m_selLength = 0;
}

void TEditMaskEngine::SetSelection(int start, int length)
{
    const int len = int(EditText().size());
    start = qBound(0, start, len);
    if (length < 0) {
        // A selection made backwards: keep its extent.
        const int from = qBound(0, start + length, len);
        length = start - from;
        start = from;
    }
    m_selStart = start;
    m_selLength = qBound(0, length, len - start);
}

void TEditMaskEngine::clearRange(int start, int end)
{
    for (int i = qMax(0, start); i < qMin(end, int(m_slots.size())); ++i)
        m_data[i] = QChar();
}

bool TEditMaskEngine::clearSelection()
{
    if (m_selLength <= 0)
        return false;
    clearRange(m_selStart, m_selStart + m_selLength);
    m_selLength = 0;
    return true;
}

int TEditMaskEngine::NextInput(int pos) const
{
    for (int i = qMax(0, pos); i < m_slots.size(); ++i)
        if (m_slots[i].kind != Literal)
            return i;
    return int(m_slots.size());
}

int TEditMaskEngine::PrevInput(int pos) const
{
    for (int i = qMin(pos, int(m_slots.size())) - 1; i >= 0; --i)
        if (m_slots[i].kind != Literal)
            return i;
    return -1;
}

bool TEditMaskEngine::InputChar(QChar ch)
{
    if (!IsMasked() || ch.isNull())
        return false;
    const int t = NextInput(m_selStart);
    QChar c;
    const bool blank = ch == u' ' || ch == m_blank;
    if (t < Length() && !blank && Accepts(t, ch, &c)) {
        clearSelection();
        m_data[t] = c;
        SetCaret(NextInput(t + 1));
        return true;
    }
    if (t < Length() && blank && !m_slots[t].required) {
        // A blank skips an optional position.
        clearSelection();
        m_data[t] = QChar();
        SetCaret(NextInput(t + 1));
        return true;
    }
    if (t < Length() && ch == u' ' && m_slots[t].kind == AnyChar) {
        clearSelection();
        m_data[t] = ch;
        SetCaret(NextInput(t + 1));
        return true;
    }
    // The separator the caret has just skipped after a filled position:
    // typing it changes nothing.
    if (m_selLength == 0) {
        int k = m_selStart - 1;
        bool found = false;
        for (; k >= 0 && m_slots[k].kind == Literal; --k)
            found = found || m_slots[k].literal == ch;
        if (found && k >= 0 && !m_data[k].isNull())
            return true;
    }
    // A separator typed early jumps to the field after it.
    for (int k = m_selStart; k < Length(); ++k) {
        if (m_slots[k].kind == Literal && m_slots[k].literal == ch) {
            clearSelection();
            SetCaret(NextInput(k + 1));
            return true;
        }
    }
    return false;
}

void TEditMaskEngine::Backspace()
{
    if (!IsMasked())
        return;
    if (clearSelection())
        return;
    const int p = PrevInput(m_selStart);
    if (p < 0)
        return;
    m_data[p] = QChar();
    SetCaret(p);
}

void TEditMaskEngine::Delete()
{
    if (!IsMasked())
        return;
    if (clearSelection())
        return;
    const int t = NextInput(m_selStart);
    if (t < Length())
        m_data[t] = QChar();
}

bool TEditMaskEngine::Paste(const QString &text)
{
    if (!IsMasked())
        return false;
    bool any = false;
    for (QChar ch : text) {
        if (ch == u'\r' || ch == u'\n')
            break;
        if (InputChar(ch))
            any = true;
    }
    return any;
}

QString TEditMaskEngine::SelText() const { return EditText().mid(m_selStart, m_selLength); }

QString TEditMaskEngine::Cut()
{
    const QString r = SelText();
    clearSelection();
    return r;
}

void TEditMaskEngine::MoveLeft()
{
    if (m_selLength > 0) {
        SetCaret(m_selStart);
        return;
    }
    const int p = PrevInput(m_selStart);
    if (p >= 0)
        SetCaret(p);
}

void TEditMaskEngine::MoveRight()
{
    if (m_selLength > 0) {
        SetCaret(m_selStart + m_selLength);
        return;
    }
    if (m_selStart < Length())
        SetCaret(NextInput(m_selStart + 1));
}

void TEditMaskEngine::Home() { SetCaret(NextInput(0)); }

void TEditMaskEngine::End() { SetCaret(Length()); }

void TEditMaskEngine::CheckCursor()
{
    if (IsMasked() && m_selLength == 0 && IsLiteral(m_selStart) && m_selStart < Length())
        SetCaret(NextInput(m_selStart));
}

bool TEditMaskEngine::Validate(int *errorPos) const
{
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].kind != Literal && m_slots[i].required && m_data[i].isNull()) {
            if (errorPos)
                *errorPos = i;
            return false;
        }
    }
    return true;
}

void TEditMaskEngine::ValidateOrRaise() const
{
    if (!Validate())
        throw EDBEditError(QCoreApplication::translate("vcl", "Invalid input value.  Use escape key to abandon changes"));
}

QString TEditMaskEngine::FormatMaskText(const QString &mask, const QString &value)
{
    TEditMaskEngine e(mask);
    e.SetText(value);
    return e.Text();
}

} // namespace vcl
