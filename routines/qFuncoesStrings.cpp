// qFuncoes: string routines.
#include "qFuncoes.h"
#include "qFuncoes_p.h"

#include "CodePages.h"
#include "Strings.h"

namespace qFuncoes {

using detail::IsBlank;

QString Left(const QString &S, int N) { return rtl::Copy(S, 1, N); }

QString Right(const QString &S, int N)
{
    const int len = Len(S);
    if (len > N)
        return rtl::Copy(S, len - N + 1, N);
    return S;
}

int Len(const QString &S) { return int(S.size()); }

bool Empty(const QString &S)
{
    for (QChar c : S)
        if (!IsBlank(c))
            return false;
    return true;
}

QString Substr(const QString &S, int Start, int Count) { return rtl::Copy(S, Start, Count); }

QString PutStr(const QString &S, const QString &Sub, int Pos)
{
    if (Len(S) < Pos)
        return S + Sub;
    QString r = S;
    rtl::Delete(r, Pos, Len(Sub));
    rtl::Insert(Sub, r, Pos);
    return r;
}

QString Stuff(const QString &S, const QString &Sub, int Pos)
{
    QString r = S;
    rtl::Insert(Sub, r, Pos);
    return r;
}

QString Upper(const QString &S)
{
    const qsizetype nul = S.indexOf(QChar(0));
    QString r = nul < 0 ? S : S.left(nul);
    QChar *d = r.data(); // detaches: the caller's text stays as it was
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t u = d[i].unicode();
        if (u >= u'a' && u <= u'z')
            d[i] = QChar(char16_t(u - 32));
    }
    return r;
}

QString NoTrailZeros(const QString &S)
{
    qsizetype n = S.size();
    while (n > 0 && S[n - 1] == QLatin1Char('0'))
        --n;
    return S.left(n);
}

QString Spaces(int N) { return Replicate(QLatin1Char(' '), N); }

int AT(const QString &S, const QString &Sub)
{
    if (S.isEmpty() || Sub.isEmpty())
        return 0;
    return int(S.indexOf(Sub, 0, Qt::CaseSensitive)) + 1;
}

int ASC(const QByteArray &S) { return S.isEmpty() ? 0 : int(uint8_t(S[0])); }

int ASC(const QString &S) { return S.isEmpty() ? 0 : int(rtl::CharToAnsi(S[0])); }

QString LTrim(const QString &S) { return rtl::TrimLeft(S); }
QString Rtrim(const QString &S) { return rtl::TrimRight(S); }
QString AllTrim(const QString &S) { return rtl::TrimLeft(rtl::TrimRight(S)); }

QString Replicate(QChar C, int N) { return N > 0 ? QString(N, C) : QString(); }
QString Repete(QChar C, int N) { return Replicate(C, N); }

QString padl(const QString &S, int N)
{
    const QString t = rtl::Copy(S, 1, N);
    // The filling is counted on the cut text, before the trim.
    return Repete(QLatin1Char(' '), N - Len(t)) + AllTrim(t);
}

QString padr(const QString &S, int N)
{
    if (N <= 0)
        return QString();
    QString t = AllTrim(rtl::Copy(S, 1, N));
    if (t.size() < N)
        t.append(QString(N - t.size(), QLatin1Char(' ')));
    return t;
}

QString Pad(const QString &S, int N, rtl::TAlignment Alignment)
{
    QString t = AllTrim(S);
    if (Len(t) > N)
        t = rtl::Copy(t, 1, N);
    const int k = N - Len(t);
    if (k <= 0)
        return t;
    const QLatin1Char sp(' ');
    switch (Alignment) {
    case rtl::taLeftJustify:
        return t + QString(k, sp);
    case rtl::taRightJustify:
        return QString(k, sp) + t;
    case rtl::taCenter: {
        // One space at a time: in front while the length is odd, at the end while it is even.
        const int first = (k + 1) / 2, second = k / 2;
        const bool odd = Len(t) % 2 == 1;
        const int front = odd ? first : second;
        return QString(front, sp) + t + QString(k - front, sp);
    }
    }
    return t; // an unknown alignment adds nothing
}

QString PadC(const QString &S, int N) { return Pad(S, N, rtl::taCenter); }

QString Alinha(const QString &S, int A, int B)
{
    const long long stars = static_cast<long long>(A) * B - Len(S);
    return S + QLatin1Char(' ') + (stars > 0 ? QString(qsizetype(stars), QLatin1Char('*')) : QString());
}

int BuscaDireita(const QString &C, const QString &S)
{
    if (C.size() != 1)
        return 0;
    return int(S.lastIndexOf(C[0])) + 1;
}

QString BuscaTroca(const QString &S, const QString &Old, const QString &New)
{
    QString r = S;
    if (Old.size() != 1)
        return r;
    const QChar old = Old[0];
    const int l = Len(S); // the length at the start; it is not recomputed
    for (int i = 1; i <= l; ++i) {
        if (i <= Len(r) && r[i - 1] == old) {
            r.remove(i - 1, 1);
            r.insert(i - 1, New);
        }
    }
    return r;
}

QString RetiraPonto(const QString &S)
{
    QString r;
    r.reserve(S.size());
    for (QChar c : S) {
        switch (c.unicode()) {
        case u'.':
        case u' ':
        case u',':
        case u'/':
        case u'-':
            break;
        default:
            r += c;
        }
    }
    return r;
}

} // namespace qFuncoes
