#include "Dialogs.h"

#include "Bitmap.h"
#include "ExtCtrls.h"
#include "Graphics_p.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <memory>

namespace vcl {

namespace {

constexpr TMsgDlgBtn kKinds[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                 mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose};

QImage typeIcon(TMsgDlgType type)
{
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (type) {
    case mtWarning: which = QStyle::SP_MessageBoxWarning; break;
    case mtError: which = QStyle::SP_MessageBoxCritical; break;
    case mtConfirmation: which = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    const QIcon icon = QApplication::style()->standardIcon(which);
    QImage image(MessageDialogMetrics::IconSize, MessageDialogMetrics::IconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    icon.paint(&p, image.rect());
    return image;
}

} // namespace

TMessageForm::TMessageForm(classes::TComponent *owner) : TForm(owner) {}

QString MsgDlgButtonCaption(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbYes: return QStringLiteral("&Yes");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("&Abort");
    case mbRetry: return QStringLiteral("&Retry");
    case mbIgnore: return QStringLiteral("&Ignore");
    case mbAll: return QStringLiteral("&All");
    case mbNoToAll: return QStringLiteral("N&o to All");
    case mbYesToAll: return QStringLiteral("Yes to &All");
    case mbHelp: return QStringLiteral("&Help");
    case mbClose: return QStringLiteral("&Close");
    }
    return {};
}

QString MsgDlgButtonName(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbYes: return QStringLiteral("Yes");
    case mbNo: return QStringLiteral("No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("Abort");
    case mbRetry: return QStringLiteral("Retry");
    case mbIgnore: return QStringLiteral("Ignore");
    case mbAll: return QStringLiteral("All");
    case mbNoToAll: return QStringLiteral("NoToAll");
    case mbYesToAll: return QStringLiteral("YesToAll");
    case mbHelp: return QStringLiteral("Help");
    case mbClose: return QStringLiteral("Close");
    }
    return {};
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
    }
    return mrNone;
}

QString MsgDlgTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirmation");
    default: return Application()->Title();
    }
}

TForm *CreateMessageDialog(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons)
{
    using namespace MessageDialogMetrics;
    auto form = std::make_unique<TMessageForm>(Application());
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(biSystemMenu);
    form->SetPosition(poScreenCenter);
    form->SetCaption(MsgDlgTypeCaption(type));

    const bool hasIcon = type != mtCustom;
    TImage *image = nullptr;
    if (hasIcon) {
        image = new TImage(form.get());
        image->SetName(QStringLiteral("Image"));
        image->SetParent(form.get());
        image->Picture()->Bitmap()->SetImage(typeIcon(type));
        image->SetBounds(Margin, Margin, IconSize, IconSize);
    }

    auto *label = new TLabel(form.get());
    label->SetName(QStringLiteral("Message"));
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetShowAccelChar(false);
    label->SetCaption(message);
    const QFont font = form->Font()->ToQFont();
    QString measured = message.isEmpty() ? QStringLiteral(" ") : message;
    const QStringList lines = detail::layoutLines(font, measured, TextMaxWidth, true, false);
    const int textW = qMax(1, qMin(TextMaxWidth, detail::linesWidth(font, lines, false)));
    const int textH = detail::textHeight(font) * int(lines.size());
    const int textLeft = Margin + (hasIcon ? IconSize + IconTextSpacing : 0);
    int textTop = Margin;
    if (hasIcon && textH < IconSize)
        textTop += (IconSize - textH) / 2;
    label->SetBounds(textLeft, textTop, textW, textH);

    QList<TMsgDlgBtn> kinds;
    for (TMsgDlgBtn kind : kKinds)
        if (buttons.testFlag(kind))
            kinds << kind;
    int buttonW = ButtonWidth;
    for (TMsgDlgBtn kind : kinds)
        buttonW = qMax(buttonW, detail::textWidth(font, detail::stripAccelerator(MsgDlgButtonCaption(kind))) + 16);
    const int count = int(kinds.size());
    const int rowW = count > 0 ? count * buttonW + (count - 1) * ButtonSpacing : 0;
    const int contentH = qMax(hasIcon ? IconSize : 0, textH + (textTop - Margin));
    const int buttonsTop = Margin + contentH + TextButtonSpacing;
    const int clientW = qMax(textLeft + textW + Margin, rowW + 2 * Margin);
    const int clientH = count > 0 ? buttonsTop + ButtonHeight + Margin : Margin + contentH + Margin;
    form->SetClientSize(clientW, clientH);

    TMsgDlgBtn defaultKind = buttons.testFlag(mbOK) ? mbOK : buttons.testFlag(mbYes) ? mbYes : mbRetry;
    TMsgDlgBtn cancelKind = buttons.testFlag(mbCancel) ? mbCancel : buttons.testFlag(mbNo) ? mbNo : mbOK;
    int x = (clientW - rowW) / 2;
    TButton *first = nullptr;
    TButton *defaultButton = nullptr;
    for (TMsgDlgBtn kind : kinds) {
        auto *b = new TButton(form.get());
        b->SetName(MsgDlgButtonName(kind));
        b->SetParent(form.get());
        b->SetCaption(MsgDlgButtonCaption(kind));
        b->SetModalResult(MsgDlgButtonResult(kind));
        b->SetBounds(x, buttonsTop, buttonW, ButtonHeight);
        if (kind == defaultKind) {
            b->SetDefault(true);
            defaultButton = b;
        }
        if (kind == cancelKind)
            b->SetCancel(true);
        if (!first)
            first = b;
        x += buttonW + ButtonSpacing;
    }
    form->SetActiveControl(defaultButton ? defaultButton : first);
    return form.release();
}

int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int, int x, int y)
{
    std::unique_ptr<TForm> form(CreateMessageDialog(message, type, buttons));
    if (x >= 0 && y >= 0) {
        form->SetPosition(poDesigned);
        form->SetBounds(x, y, form->Width(), form->Height());
    }
    return form->ShowModal();
}

int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    return MessageDlgPos(message, type, buttons, helpContext, -1, -1);
}

} // namespace vcl
