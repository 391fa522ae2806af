// libFuzzer target: form description text read into components.
// Every input must either read or fail with classes::EReadError; a text that
// reads must write back to a text that reads to the same text again.
#include "ClassRegistry.h"
#include "Component.h"
#include "FormDescription.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

class TFuzzFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("Default.Style", "[]")
public:
    enum TStyle { fsBold = 1, fsItalic = 2 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)
    using QObject::QObject;
    QString Name() const { return m_name; }
    void SetName(const QString &s) { m_name = s; }
    TStyles Style() const { return m_style; }
    void SetStyle(TStyles s) { m_style = s; }

private:
    QString m_name;
    TStyles m_style;
};

class TFuzzControl : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(quint16 Small READ Small WRITE SetSmall)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(fuzz::TFuzzFont *Font READ Font)
    Q_PROPERTY(fuzz::TFuzzControl *Link READ Link WRITE SetLink)
    Q_CLASSINFO("Default.Visible", "True")
    Q_CLASSINFO("Event.OnClick", "TNotifyEvent")
public:
    enum TAlign { alNone, alTop, alClient };
    Q_ENUM(TAlign)
    Q_INVOKABLE explicit TFuzzControl(classes::TComponent *owner)
        : TComponent(owner)
        , m_font(new TFuzzFont(this))
    {
        PublishEvent("OnClick", &OnClick);
    }
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    quint16 Small() const { return m_small; }
    void SetSmall(quint16 v) { m_small = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &s) { m_caption = s; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &l) { m_lines = l; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &d) { m_data = d; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign a) { m_align = a; }
    TFuzzFont *Font() const { return m_font; }
    TFuzzControl *Link() const { return m_link; }
    void SetLink(TFuzzControl *c) { m_link = c; }
    classes::TNotifyEvent OnClick;

private:
    int m_left = 0;
    qint64 m_big = 0;
    quint16 m_small = 0;
    double m_ratio = 0;
    bool m_visible = true;
    QString m_caption;
    QStringList m_lines;
    QByteArray m_data;
    TAlign m_align = alNone;
    TFuzzFont *m_font;
    TFuzzControl *m_link = nullptr;  // components of one form: freed together
};

class TFuzzForm : public TFuzzControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFuzzForm(classes::TComponent *owner) : TFuzzControl(owner) {}
public slots:
    void Click(classes::TComponent *) {}
};

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        classes::RegisterClasses<fuzz::TFuzzControl, fuzz::TFuzzForm>();
        return true;
    }();
    (void)registered;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray written;
    try {
        fuzz::TFuzzForm root(nullptr);
        classes::ReadComponent(&root, text);
        written = classes::WriteComponent(&root);
    } catch (const classes::EReadError &) {
        return 0;
    }
    fuzz::TFuzzForm again(nullptr);
    classes::ReadComponent(&again, written);  // must not throw
    if (classes::WriteComponent(&again) != written)
        std::abort();
    return 0;
}

#include "fuzz_formdesc.moc"
