#pragma once
// TStringList: list of lines with name=value access.
#include "qvglobal.h"

#include <QString>
#include <QStringList>

namespace classes {

class QVUTEIS_EXPORT TStringList {
public:
    TStringList() = default;
    explicit TStringList(const QStringList &lines) : m_lines(lines) {}

    int Count() const { return int(m_lines.size()); }
    /// 0-based access; out of range raises rtl::EListError.
    QString Strings(int index) const;
    void SetStrings(int index, const QString &s);
    QString operator[](int index) const { return Strings(index); }
    int Add(const QString &s);
    void Insert(int index, const QString &s);
    void Delete(int index);
    void Clear() { m_lines.clear(); }
    int IndexOf(const QString &s) const; // case-insensitive, -1 when absent
    /// Lines joined with "\n" after each; setting splits on CR, LF or CRLF.
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;

    /// name=value pairs (names case-insensitive).
    QString Values(const QString &name) const;
    void SetValues(const QString &name, const QString &value);
    int IndexOfName(const QString &name) const;
    QString Names(int index) const;

    const QStringList &Lines() const { return m_lines; }
    QStringList &Lines() { return m_lines; }
    bool operator==(const TStringList &o) const { return m_lines == o.m_lines; }

private:
    QStringList m_lines;
};

} // namespace classes
