#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vcl {

namespace {
MessageBoxHook &hook()
{
    static MessageBoxHook h;
    return h;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (hook())
        return hook()(text, caption, flags);
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    // A carriage return breaks the line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QString caption; int result; };
    QList<B> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {{QStringLiteral("OK"), IDOK}, {QStringLiteral("Cancelar"), IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QStringLiteral("Abortar"), IDABORT}, {QStringLiteral("Repetir"), IDRETRY}, {QStringLiteral("Ignorar"), IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QStringLiteral("Sim"), IDYES}, {QStringLiteral("Não"), IDNO}, {QStringLiteral("Cancelar"), IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QStringLiteral("Sim"), IDYES}, {QStringLiteral("Não"), IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QStringLiteral("Repetir"), IDRETRY}, {QStringLiteral("Cancelar"), IDCANCEL}}; break;
    default: buttons = {{QStringLiteral("OK"), IDOK}}; break;
    }
    QList<QPushButton *> made;
    for (const B &b : buttons) {
        QPushButton *pb = box.addButton(b.caption, QMessageBox::AcceptRole);
        pb->setProperty("qvResult", b.result);
        made << pb;
    }
    box.setDefaultButton(made.first());
    // Esc: Cancel, else No, else OK.
    for (int want : {IDCANCEL, IDNO, IDOK}) {
        auto it = std::find_if(made.begin(), made.end(),
                               [want](QPushButton *pb) { return pb->property("qvResult").toInt() == want; });
        if (it != made.end()) {
            box.setEscapeButton(*it);
            break;
        }
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    return clicked->property("qvResult").toInt();
}

void ShowMessage(const QString &text) { MessageBox(text, QString(), MB_OK); }

} // namespace vcl
