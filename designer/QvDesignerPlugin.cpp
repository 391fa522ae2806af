/*
 * Builds the Qt Designer entries for five library widgets. Each QvWidgetPlugin holds an Info
 * record with its texts, icon, drop XML and factory, and the collection constructs all of them
 * once. The icons are drawn at load time: two of them use the button icons of throwaway widgets,
 * and the check box icon comes from a rendered instance.
 */
#include "QvDesignerPlugin.h"

#include "QvBitmapCheckBox.h"
#include "QvButtonLineEdit.h"
#include "QvDateEdit.h"
#include "QvDocumentEdit.h"
#include "QvStateRegistrationEdit.h"
#include "QvTranslations.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A small edit with a word in it, for the edits without a picture of their own.
QIcon editIcon(const QString &word, const QPixmap &button = QPixmap())
{
    // The icon is 22x22, with a 22x14 box from y 4. With a button, the text area ends at x 12 and
    // the 9x9 button picture fills x 12 to 20.
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(0, 4, 21, 13);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    const int textRight = button.isNull() ? 21 : 21 - 9;
    p.drawText(QRect(1, 4, textRight - 1, 13), Qt::AlignCenter, word);
    if (!button.isNull())
        p.drawPixmap(QRect(12, 6, 9, 9), button);
    return QIcon(pm);
}

QString geometry(int w, int h)
{
    // Designer XML for a geometry at the origin; geometry(150, 24), for example, gives width 150
    // and height 24.
    return QStringLiteral("<property name=\"geometry\"><rect><x>0</x><y>0</y><width>%1</width><height>%2</height></rect></property>")
        .arg(w)
        .arg(h);
}

} // namespace

QvWidgetPlugin::QvWidgetPlugin(Info info, QObject *parent) : QObject(parent), m_info(std::move(info)) {}

QString QvWidgetPlugin::group() const { return QStringLiteral("qvuteis"); }

// QvDateEdit, for example, gives "qvuteis/QvDateEdit.h".
QString QvWidgetPlugin::includeFile() const { return QStringLiteral("qvuteis/") + m_info.className + QStringLiteral(".h"); }

QString QvWidgetPlugin::domXml() const
{
    // The widget element holds the Info properties, such as the geometry and, for the state
    // registration edit, its state.
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\">%3</widget></ui>")
        .arg(m_info.className, m_info.objectName, m_info.properties);
}

QvDesignerPlugin::QvDesignerPlugin(QObject *parent) : QObject(parent)
{
    // The tool tips in the user's language, unless the host loaded the
    // library's catalog already.
    if (tr("CPF or CNPJ number") == QLatin1String("CPF or CNPJ number"))
        qvuteis::installTranslators(QLocale(), false);

    // Pictures of the widgets themselves, as they draw them.
    QvButtonLineEdit probe;
    QvDateEdit dateProbe;
    const QPixmap dots = probe.buttonIcon().pixmap(16, 16);
    const QPixmap calendar = dateProbe.buttonIcon().pixmap(16, 16);
    QvBitmapCheckBox boxProbe;
    boxProbe.setChecked(true);
    QPixmap box(22, 22);
    box.fill(Qt::transparent);
    {
        // The check box is sized to fit the 22x22 icon and rendered at (1, 4); the painter's scope
        // closes before box is used, so painting is finished by then.
        boxProbe.resize(19, 14);
        QPainter p(&box);
        boxProbe.render(&p, QPoint(1, 4), QRegion(), QWidget::DrawChildren);
    }

    // Each entry is parented to the collection and is deleted with it.
    auto add = [this](QvWidgetPlugin::Info info) { m_widgets.append(new QvWidgetPlugin(std::move(info), this)); };
    add({QStringLiteral("QvDocumentEdit"), QStringLiteral("cpfCnpjEdit"), tr("CPF or CNPJ number"),
         tr("An edit for a CPF or CNPJ number with its mask; tells whether the check digits are right."),
         editIcon(QStringLiteral("CPF")), geometry(150, 24),
         [](QWidget *parent) { return new QvDocumentEdit(parent); }});
    add({QStringLiteral("QvDateEdit"), QStringLiteral("dateEdit"), tr("Date (dd/mm/yyyy) with a calendar"),
         tr("A date edit with the dd/mm/yyyy mask, completion of a partly typed date and a calendar on its button."),
         editIcon(QStringLiteral("/"), calendar), geometry(110, 24),
         [](QWidget *parent) { return new QvDateEdit(parent); }});
    add({QStringLiteral("QvButtonLineEdit"), QStringLiteral("buttonEdit"), tr("Edit with a button"),
         tr("A line edit with a button inside its right edge; a click emits buttonClicked()."),
         editIcon(QStringLiteral("ab"), dots), geometry(150, 24),
         [](QWidget *parent) { return new QvButtonLineEdit(parent); }});
    // The dropped state registration edit starts with its state property set to SP, so that a mask
    // applies at once.
    add({QStringLiteral("QvStateRegistrationEdit"), QStringLiteral("stateRegistrationEdit"),
         tr("State registration (inscrição estadual)"),
         tr("An edit for a state registration number with the mask of the state set in its state property."),
         editIcon(QStringLiteral("IE")), geometry(150, 24) + QStringLiteral("<property name=\"state\"><string>SP</string></property>"),
         [](QWidget *parent) { return new QvStateRegistrationEdit(parent); }});
    // %1 becomes the translated word used as the dropped check box's text.
    add({QStringLiteral("QvBitmapCheckBox"), QStringLiteral("bitmapCheckBox"), tr("Check box drawn with pictures"),
         tr("A check box that shows the library's pictures for checked, unchecked and partially checked."),
         QIcon(box), geometry(120, 20) + QStringLiteral("<property name=\"text\"><string>%1</string></property>").arg(tr("Option")),
         [](QWidget *parent) { return new QvBitmapCheckBox(parent); }});
}
