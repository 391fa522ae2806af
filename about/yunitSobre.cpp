#include "yunitSobre.h"

#include "ClassRegistry.h"
#include "FormDescription.h"
#include "Units.h"
#include "VersionInfo.h"

#include <QFileInfo>

namespace yunitSobre {

TfrmSobre *frmSobre = nullptr;

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmSobre>("yunitSobre");

// The version-information keys read, in the order of the labels they fill.
constexpr int kKeyCount = 4;
const char16_t *const kKeys[kKeyCount] = {u"ProductName", u"FileVersion", u"LegalCopyright", u"Comments"};
QString *g_keys = nullptr;

void initBody()
{
    delete[] g_keys;
    g_keys = new QString[kKeyCount];
    for (int i = 0; i < kKeyCount; ++i)
        g_keys[i] = QString::fromUtf16(kKeys[i]);
}

void finalBody()
{
    delete[] g_keys;
    g_keys = nullptr;
}

qvuteis::UnitRegistration g_unit("yunitSobre", qvuteis::rankAbout, initBody, finalBody);

QString setting(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString hex4(quint32 value) { return QStringLiteral("%1").arg(value & 0xffffu, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString VendorPhoneLine()
{
    return QStringLiteral("Telefone: ") + setting("QVUTEIS_SOBRE_TELEFONE", QStringLiteral("(00) 0000-0000"));
}

QString VendorEmailLine()
{
    return QStringLiteral("email: ") + setting("QVUTEIS_SOBRE_EMAIL", QStringLiteral("suporte@qvuteis.example"));
}

QString VendorUrlLine()
{
    return QStringLiteral("URL: ") + setting("QVUTEIS_SOBRE_URL", QStringLiteral("https://qvuteis.example"));
}

void LoadVendorLogo(vcl::TPicture *picture)
{
    const QString file = qEnvironmentVariable("QVUTEIS_SOBRE_LOGO");
    if (!file.isEmpty()) {
        try {
            picture->LoadFromFile(file);
            return;
        } catch (const std::exception &) {
            // An unreadable logo file falls back to the package's own.
        }
    }
    picture->Bitmap()->LoadFromResourceName(QStringLiteral("LOGOSOBRE"));
}

TfrmSobre::TfrmSobre(classes::TComponent *owner) : vcl::TForm(owner)
{
    classes::ReadComponentResource(this, QStringLiteral("TfrmSobre"));
    classes::BindField(this, "Panel1", Panel1);
    classes::BindField(this, "Panel2", Panel2);
    classes::BindField(this, "Image1", Image1);
    classes::BindField(this, "Label1", Label1);
    classes::BindField(this, "Label2", Label2);
    classes::BindField(this, "Label3", Label3);
    classes::BindField(this, "Label4", Label4);
    classes::BindField(this, "LbNome", LbNome);
    classes::BindField(this, "LbVersao", LbVersao);
    classes::BindField(this, "LbCopy", LbCopy);
    classes::BindField(this, "LbTel", LbTel);
    classes::BindField(this, "LbComentario", LbComentario);
    classes::BindField(this, "Lbemail", Lbemail);
    classes::BindField(this, "Lburl", Lburl);
    classes::BindField(this, "BitBtn1", BitBtn1);
    // The vendor's lines and logo are settings, put in place of the design texts.
    LbTel->SetCaption(VendorPhoneLine());
    Lbemail->SetCaption(VendorEmailLine());
    Lburl->SetCaption(VendorUrlLine());
    LoadVendorLogo(Image1->Picture());
    AfterConstruction();
}

TfrmSobre::~TfrmSobre()
{
    if (frmSobre == this)
        frmSobre = nullptr;
}

void TfrmSobre::Informacao()
{
    const os::VersionInfo info = os::ReadVersionInfo(vcl::Application()->ExeName());
    vcl::TLabel *const labels[kKeyCount] = {LbNome, LbVersao, LbCopy, LbComentario};
    if (info.Size() < 1) {
        for (vcl::TLabel *label : labels)
            label->SetCaption(QString());
        return;
    }
    QList<quint32> translations;
    if (!info.QueryTranslations(QStringLiteral("\\\\VarFileInfo\\\\translation"), &translations)
        || translations.isEmpty())
        return;
    const QString prefix = QStringLiteral("\\\\StringFileInfo\\\\") + hex4(translations.first())
                           + hex4(translations.first() >> 16) + QStringLiteral("\\\\");
    for (int i = 0; i < kKeyCount; ++i) {
        if (!g_keys)
            break;
        QString value;
        if (!info.QueryValue(prefix + g_keys[i], &value))
            continue;
        if (i == kKeyCount - 1) {
            const qsizetype hash = value.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                value[hash] = QChar(13);
        }
        labels[i]->SetCaption(value);
    }
}

void TfrmSobre::BitBtn1Click(classes::TComponent *) { Close(); }

void TfrmSobre::LbemailMouseMove(classes::TComponent *, vcl::TShiftState, int, int)
{
    Lbemail->SetCursor(vcl::crHandPoint);
    Lburl->SetCursor(vcl::crHandPoint);
}

void TfrmSobre::Panel1MouseMove(classes::TComponent *, vcl::TShiftState, int, int)
{
    Lbemail->SetCursor(vcl::crDefault);
}

void TfrmSobre::LbemailClick(classes::TComponent *) {}

void TfrmSobre::LburlClick(classes::TComponent *) {}

} // namespace yunitSobre
