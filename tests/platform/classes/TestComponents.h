#pragma once
// Component classes shaped like controls, for the form description tests.
#include "Component.h"

#include <QByteArray>
#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QStringList>

namespace test {

using classes::TComponent;

/// What happened, in order, across all test components.
QStringList &Log();

class TTestFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("Default.Name", "'Tahoma'")
    Q_CLASSINFO("Default.Size", "8")
    Q_CLASSINFO("Default.Color", "clWindowText")
    Q_CLASSINFO("Idents.Color", "TColor")
    Q_CLASSINFO("Default.Style", "[]")

public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    using QObject::QObject;
    QString Name() const { return m_name; }
    void SetName(const QString &s) { m_name = s; }
    int Size() const { return m_size; }
    void SetSize(int s) { m_size = s; }
    int Color() const { return m_color; }
    void SetColor(int c) { m_color = c; }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles s) { m_style = s; }

private:
    QString m_name = QStringLiteral("Tahoma");
    int m_size = 8;
    int m_color = 0x7FFFFFFF;  // clWindowText
    TFontStyles m_style;
};

class TTestBitmap : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    using QObject::QObject;
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &d) { m_data = d; }

private:
    QByteArray m_data;
};

class TTestControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(test::TTestFont *Font READ Font)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(test::TTestControl *FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(QDate Birth READ Birth WRITE SetBirth)
    Q_PROPERTY(int ReadOnly READ ReadOnly)
    Q_CLASSINFO("Default.Visible", "True")
    Q_CLASSINFO("Default.Align", "alNone")
    Q_CLASSINFO("Default.Anchors", "[akLeft, akTop]")
    Q_CLASSINFO("Default.Color", "clBtnFace")
    Q_CLASSINFO("Idents.Color", "TColor")
    Q_CLASSINFO("Default.Ratio", "0")
    Q_CLASSINFO("Event.OnClick", "TNotifyEvent")

public:
    enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
    Q_ENUM(TAlign)
    enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
    Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
    Q_FLAG(TAnchors)

    Q_INVOKABLE explicit TTestControl(classes::TComponent *owner);
    ~TTestControl() override;

    int Left() const { return m_left; }
    void SetLeft(int v) { note("Left"); m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { note("Top"); m_top = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { note("Width"); m_width = v; }
    int Height() const { return m_height; }
    void SetHeight(int v) { note("Height"); m_height = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &s) { note("Caption"); m_caption = s; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &s) { note("Hint"); m_hint = s; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { note("Visible"); m_visible = v; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign a) { note("Align"); m_align = a; }
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors a) { note("Anchors"); m_anchors = a; }
    int Color() const { return m_color; }
    void SetColor(int c) { note("Color"); m_color = c; }
    TTestFont *Font() const { return m_font; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double r) { note("Ratio"); m_ratio = r; }
    TTestControl *FocusControl() const { return m_focus; }
    void SetFocusControl(TTestControl *c) { note("FocusControl"); m_focus = c; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &l) { note("Lines"); m_lines = l; }
    QDate Birth() const { return m_birth; }
    void SetBirth(QDate d) { note("Birth"); m_birth = d; }
    int ReadOnly() const { return 7; }

    classes::TNotifyEvent OnClick;

    TComponent *GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent *parent) override;
    QList<TComponent *> GetChildren() const override;
    void Loaded() override;

    TTestControl *Parent() const { return m_parent; }
    QList<QPointer<TTestControl>> m_children;

protected:
    void note(const char *prop);

private:
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    QString m_caption, m_hint;
    bool m_visible = true;
    TAlign m_align = alNone;
    TAnchors m_anchors = TAnchors(akLeft | akTop);
    int m_color = 0x7F00000F;  // clBtnFace
    TTestFont *m_font;
    double m_ratio = 0;
    QPointer<TTestControl> m_focus;
    QStringList m_lines;
    QDate m_birth;
    QPointer<TTestControl> m_parent;
};

class TTestContainer : public TTestControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestContainer(classes::TComponent *owner) : TTestControl(owner) {}
};

/// A preset button: Kind applies caption, hint, glyph and size; a caption or
/// hint set by hand makes it custom, and only a custom one stores them.
class TTestButton : public TTestControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ Hint WRITE SetCustomHint)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCustomCaption)
    Q_PROPERTY(test::TTestBitmap *Glyph READ Glyph)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(TKind Kind READ Kind WRITE SetKind)
    Q_CLASSINFO("Stored.Hint", "IsCustom")
    Q_CLASSINFO("Stored.Caption", "IsCustom")
    Q_CLASSINFO("Stored.Glyph", "IsCustom")
    Q_CLASSINFO("Default.ModalResult", "0")
    Q_CLASSINFO("Default.Cancel", "False")
    Q_CLASSINFO("Event.OnKeyDown", "TKeyEvent")

public:
    enum TKind { kCustom, kOk, kSair };
    Q_ENUM(TKind)

    Q_INVOKABLE explicit TTestButton(classes::TComponent *owner);

    void SetCustomHint(const QString &s) { SetHint(s); m_kind = kCustom; }
    void SetCustomCaption(const QString &s) { SetCaption(s); m_kind = kCustom; }
    TTestBitmap *Glyph() const { return m_glyph; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int r) { note("ModalResult"); m_modalResult = r; }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool c) { note("Cancel"); m_cancel = c; }
    QString About() const { return m_about; }
    void SetAbout(const QString &s) { m_about = s; }
    TKind Kind() const { return m_kind; }
    void SetKind(TKind k);
    Q_INVOKABLE bool IsCustom() const { return m_kind == kCustom; }

    std::function<void(TComponent *, quint16 &, int)> OnKeyDown;

private:
    TTestBitmap *m_glyph;
    int m_modalResult = 0;
    bool m_cancel = false;
    QString m_about;
    TKind m_kind = kCustom;
};

class TTestTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_CLASSINFO("Default.Enabled", "True")
    Q_CLASSINFO("Default.Interval", "1000")
    Q_CLASSINFO("Event.OnTimer", "TNotifyEvent")
public:
    Q_INVOKABLE explicit TTestTimer(classes::TComponent *owner) : TComponent(owner)
    {
        PublishEvent("OnTimer", &OnTimer);
    }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e) { m_enabled = e; }
    int Interval() const { return m_interval; }
    void SetInterval(int i) { m_interval = i; }
    void Loaded() override;
    classes::TNotifyEvent OnTimer;

private:
    bool m_enabled = true;
    int m_interval = 1000;
};

/// A root form with handler methods.
class TTestForm : public TTestContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestForm(classes::TComponent *owner) : TTestContainer(owner) {}

    QStringList calls;

public slots:
    void Button1Click(classes::TComponent *sender) { calls << QStringLiteral("Button1Click:") + sender->Name(); }
    void Timer1Timer(QObject *sender) { calls << QStringLiteral("Timer1Timer:") + sender->objectName(); }
    void KeyDown(classes::TComponent *sender, quint16 &key, int shift)
    {
        calls << QStringLiteral("KeyDown:%1:%2:%3").arg(sender->Name()).arg(key).arg(shift);
        key = 0;
    }
    void WrongSignature(int) {}
};

/// Another root class.
class TTestOtherForm : public TTestContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestOtherForm(classes::TComponent *owner) : TTestContainer(owner) {}
};

/// A component with a property of a type descriptions cannot hold.
class TTestOdd : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QPoint Pos READ Pos WRITE SetPos)
public:
    Q_INVOKABLE explicit TTestOdd(classes::TComponent *owner) : TComponent(owner) {}
    QPoint Pos() const { return m_pos; }
    void SetPos(QPoint p) { m_pos = p; }

private:
    QPoint m_pos;
};

/// No owner constructor: cannot be registered.
class TTestNoCtor : public TComponent {
    Q_OBJECT
public:
    explicit TTestNoCtor(classes::TComponent *owner) : TComponent(owner) {}
};

/// Not a component.
class TTestPlain : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestPlain(QObject *parent) : QObject(parent) {}
};

void RegisterTestClasses();

} // namespace test
