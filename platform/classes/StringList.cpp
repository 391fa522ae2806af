#include "StringList.h"

#include "Exceptions.h"
#include "Strings.h"

namespace classes {

static void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TStringList::Strings(int index) const
{
    checkIndex(index, Count());
    return m_lines[index];
}

void TStringList::SetStrings(int index, const QString &s)
{
    checkIndex(index, Count());
    m_lines[index] = s;
}

int TStringList::Add(const QString &s)
{
    m_lines.append(s);
    return Count() - 1;
}

void TStringList::Insert(int index, const QString &s)
{
    if (index < 0 || index > Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_lines.insert(index, s);
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count());
    m_lines.removeAt(index);
}

int TStringList::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(m_lines[i], s))
            return i;
    return -1;
}

QString TStringList::Text() const
{
    QString r;
    for (const QString &l : m_lines) {
        r += l;
        r += QLatin1Char('\n');
    }
    return r;
}

void TStringList::SetText(const QString &text)
{
    m_lines.clear();
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            m_lines.append(cur);
            cur.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        m_lines.append(cur);
}

QString TStringList::CommaText() const
{
    QStringList parts;
    for (const QString &l : m_lines) {
        bool quote = l.isEmpty();
        for (QChar c : l)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        parts << (quote ? rtl::QuotedStr(l, QLatin1Char('"')) : l);
    }
    return parts.join(QLatin1Char(','));
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const int eq = int(m_lines[i].indexOf(QLatin1Char('=')));
        if (eq >= 0 && rtl::SameText(m_lines[i].left(eq), name))
            return i;
    }
    return -1;
}

QString TStringList::Names(int index) const
{
    const QString l = Strings(index);
    const int eq = int(l.indexOf(QLatin1Char('=')));
    return eq >= 0 ? l.left(eq) : QString();
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? m_lines[i].mid(m_lines[i].indexOf(QLatin1Char('=')) + 1) : QString();
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            m_lines.removeAt(i);
        return;
    }
    if (i >= 0)
        m_lines[i] = name + QLatin1Char('=') + value;
    else
        m_lines.append(name + QLatin1Char('=') + value);
}

} // namespace classes
