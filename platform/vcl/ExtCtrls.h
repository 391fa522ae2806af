#pragma once
// Panels, images and timers.
#include "Bitmap.h"
#include "Controls.h"
#include "qvglobal.h"

#include <memory>

class QTimer;

namespace vcl {

/// A bevelled container: outer bevel, border, inner bevel, then the
/// client area in which aligned children sit; the caption is centred.
class QVUTEIS_EXPORT TPanel : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(vcl::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(vcl::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_CLASSINFO("Default.Alignment", "taCenter")
    Q_CLASSINFO("Default.BevelInner", "bvNone")
    Q_CLASSINFO("Default.BevelOuter", "bvRaised")
    Q_CLASSINFO("Default.BevelWidth", "1")
    Q_CLASSINFO("Default.BorderWidth", "0")
    Q_CLASSINFO("Default.BorderStyle", "bsNone")
    Q_CLASSINFO("Default.Color", "clBtnFace")
    Q_CLASSINFO("Default.ParentColor", "False")
    Q_CLASSINFO("Event.OnResize", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TPanel(classes::TComponent *owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);

    TNotifyEvent OnResize;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

protected:
    void Paint() override;
    void AdjustClientRect(TRect &rect) const override;
    void Resize() override;
    bool WantsChars() const override { return false; }

private:
    void changed();
    TAlignment m_alignment = taCenter;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TFormBorderStyle m_borderStyle = bsNone;
};

/// A picture on a form. The picture is drawn at its size from the top-left
/// corner, centred (Center) or stretched to the control (Stretch, keeping
/// its proportions with Proportional).
class QVUTEIS_EXPORT TImage : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(vcl::TPicture *Picture READ Picture)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_CLASSINFO("Default.AutoSize", "False")
    Q_CLASSINFO("Default.Center", "False")
    Q_CLASSINFO("Default.Proportional", "False")
    Q_CLASSINFO("Default.Stretch", "False")
    Q_CLASSINFO("Default.Transparent", "False")

public:
    Q_INVOKABLE explicit TImage(classes::TComponent *owner = nullptr);
    ~TImage() override;

    TPicture *Picture() const { return m_picture.get(); }
    /// Drawing surface on the picture (an empty picture becomes a white
    /// bitmap of the control's size first).
    TCanvas *ImageCanvas();
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Center() const { return m_center; }
    void SetCenter(bool center);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool proportional);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    /// Where the picture lands in the control.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void pictureChanged();
    std::unique_ptr<TPicture> m_picture;
    bool m_autoSize = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_stretch = false;
    bool m_transparent = false;
};

/// Fires OnTimer every Interval milliseconds while Enabled.
class QVUTEIS_EXPORT TTimer : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_CLASSINFO("Default.Enabled", "True")
    Q_CLASSINFO("Default.Interval", "1000")
    Q_CLASSINFO("Event.OnTimer", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TTimer(classes::TComponent *owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int interval);

    TNotifyEvent OnTimer;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    void Loaded() override;

protected:
    virtual void Timer();

private:
    void update();
    std::unique_ptr<QTimer> m_timer;
    bool m_enabled = true;
    int m_interval = 1000;
};

} // namespace vcl
