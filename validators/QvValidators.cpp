// QValidator adapters of the registry-number and date checks.
#include "QvValidators.h"

#include "DocumentCheck.h"
#include "qFuncoesIE.h"

#include <QDate>
#include <QRegularExpression>

namespace qvuteis {

namespace {

bool isPunct(QChar c) { return rtl::IsDocSeparator(c.unicode()); }

// The characters that count (digits, and letters where allowed) of a
// document being typed; false when something else is in it.
bool significant(const QString &input, bool letters, QString &out)
{
    // Only ASCII digits count, and letters only as capitals; "123.456" gives "123456" and true,
    // while "12a" without letters gives false.
    out.clear();
    for (QChar c : input) {
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (letters && c >= u'A' && c <= u'Z')
            out += c;
        else if (!isPunct(c))
            return false;
    }
    return true;
}

} // namespace

QvCpfValidator::QvCpfValidator(QObject *parent) : QValidator(parent) {}

// Foreign characters or more than 11 digits are Invalid, fewer are Intermediate. With 11 digits
// the whole text is parsed and checked; a failed check is Intermediate, not Invalid, so the user
// can still correct it.
QValidator::State QvCpfValidator::validate(QString &input, int &) const
{
    QString bare;
    if (!significant(input, false, bare) || bare.size() > 11)
        return Invalid;
    if (bare.size() < 11)
        return Intermediate;
    char buf[14];
    const rtl::DocText t = rtl::ParseDocText(QStringView(input), buf);
    if (t.kind != rtl::DocKind::CPF)
        return Intermediate; // partly punctuated: fixup completes it
    return rtl::CheckCPF(std::string_view(buf, 11)).ok() ? Acceptable : Intermediate;
}

void QvCpfValidator::fixup(QString &input) const
{
    QString bare;
    // Changes input only when exactly 11 digits are present.
    if (significant(input, false, bare) && bare.size() == 11)
        input = rtl::Punctuate(bare, rtl::kCpfPattern);
}

QvCnpjValidator::QvCnpjValidator(QObject *parent, bool alphanumeric) : QValidator(parent), m_alnum(alphanumeric) {}

void QvCnpjValidator::setAlphanumeric(bool on)
{
    // changed() is emitted only on a real change.
    if (m_alnum != on) {
        m_alnum = on;
        emit changed();
    }
}

QValidator::State QvCnpjValidator::validate(QString &input, int &) const
{
    // Lower-case letters are upper-cased in input itself, so the editor shows capitals.
    if (m_alnum)
        for (QChar &c : input)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
    QString bare;
    if (!significant(input, m_alnum, bare) || bare.size() > 14)
        return Invalid;
    // The check digits are digits in both forms.
    for (int i = 12; i < bare.size(); ++i)
        if (!bare[i].isDigit())
            return Invalid;
    if (bare.size() < 14)
        return Intermediate;
    char buf[14];
    const rtl::DocText t = rtl::ParseDocText(QStringView(input), buf, m_alnum);
    if (t.kind != rtl::DocKind::CNPJ)
        return Intermediate;
    const std::string_view v(buf, 14);
    const bool ok = m_alnum ? rtl::CheckCNPJAlnum(v).ok() : rtl::CheckCNPJ(v).ok();
    return ok ? Acceptable : Intermediate;
}

void QvCnpjValidator::fixup(QString &input) const
{
    // Works on an upper-cased copy and writes input only when exactly 14 characters count.
    QString up = input;
    if (m_alnum)
        up = up.toUpper();
    QString bare;
    if (significant(up, m_alnum, bare) && bare.size() == 14)
        input = rtl::Punctuate(bare, rtl::kCnpjPattern);
}

QvInscricaoEstadualValidator::QvInscricaoEstadualValidator(const QString &uf, QObject *parent)
    : QValidator(parent), m_uf(uf.toUpper())
{
}

void QvInscricaoEstadualValidator::setUf(const QString &uf)
{
    if (m_uf != uf.toUpper()) {
        m_uf = uf.toUpper();
        emit changed();
    }
}

QValidator::State QvInscricaoEstadualValidator::validate(QString &input, int &) const
{
    // São Paulo's rural producers start with P.
    QString rest = input;
    // The leading P is upper-cased in input and left out of the significance check, which would
    // otherwise reject the letter; ValidaIE still receives the whole text with it.
    if (m_uf == QLatin1String("SP") && !rest.isEmpty() && (rest[0] == u'P' || rest[0] == u'p')) {
        input[0] = QLatin1Char('P');
        rest = rest.mid(1);
    }
    QString bare;
    if (!significant(rest, false, bare) || bare.size() > 14)
        return Invalid;
    if (qFuncoes::ValidaIE(input, m_uf))
        return Acceptable;
    return Intermediate;
}

void QvInscricaoEstadualValidator::fixup(QString &input) const
{
    // Separators are removed before FormataIE; an empty result leaves input as typed.
    QString stripped;
    for (QChar c : input)
        if (!isPunct(c))
            stripped += c;
    const QString f = qFuncoes::FormataIE(stripped, m_uf);
    if (!f.isEmpty())
        input = f;
}

QvDateValidator::QvDateValidator(QObject *parent) : QValidator(parent) {}

QValidator::State QvDateValidator::validate(QString &input, int &) const
{
    // partial accepts forms such as "", "1", "12/" or "12/03/20"; bareDigits accepts up to 8
    // digits. "01022024" passes but is not dd/MM/yyyy, so it stays Intermediate until fixup.
    static const QRegularExpression partial(QStringLiteral("^\\s*\\d{0,2}(/\\d{0,2}(/\\d{0,4})?)?\\s*$"));
    static const QRegularExpression bareDigits(QStringLiteral("^\\s*\\d{0,8}\\s*$"));
    if (!partial.match(input).hasMatch() && !bareDigits.match(input).hasMatch())
        return Invalid;
    // Only exact dd/MM/yyyy with an existing day is Acceptable; "31/02/2024" stays Intermediate.
    const QDate d = QDate::fromString(input.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? Acceptable : Intermediate;
}

void QvDateValidator::fixup(QString &input) const
{
    const QString t = input.trimmed();
    QDate d;
    static const QRegularExpression eight(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    static const QRegularExpression loose(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    // The eight-digit form is tried first, then the slashed one.
    QRegularExpressionMatch m = eight.match(t);
    if (!m.hasMatch())
        m = loose.match(t);
    if (m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (d.isValid())
        input = d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace qvuteis
