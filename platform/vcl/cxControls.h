#pragma once
// Stand-ins for the third-party panels and labels the company forms use:
// a look-and-feel setting, a tab control used as a plain panel, and a label.
#include "Controls.h"
#include "StdCtrls.h"
#include "qvglobal.h"

#include <QObject>
#include <functional>

namespace vcl {

/// Look-and-feel of a control: how its background and frame are painted.
class QVUTEIS_EXPORT TcxLookAndFeel : public QObject {
    Q_OBJECT
    Q_PROPERTY(vcl::TcxLookAndFeel::TcxLookAndFeelKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(bool NativeStyle READ NativeStyle WRITE SetNativeStyle)
    Q_CLASSINFO("Default.Kind", "lfStandard")
    Q_CLASSINFO("Default.NativeStyle", "False")

public:
    /// lfOffice11 is the Office 2003 look (blue gradients).
    enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
    Q_ENUM(TcxLookAndFeelKind)

    explicit TcxLookAndFeel(QObject *parent = nullptr);
    TcxLookAndFeelKind Kind() const { return m_kind; }
    void SetKind(TcxLookAndFeelKind kind);
    bool NativeStyle() const { return m_nativeStyle; }
    void SetNativeStyle(bool v);
    void Assign(const TcxLookAndFeel *other);
    /// Called after a change.
    std::function<void()> OnChanged;

private:
    TcxLookAndFeelKind m_kind = lfStandard;
    bool m_nativeStyle = false;
};

using TcxLookAndFeelKind = TcxLookAndFeel::TcxLookAndFeelKind;
inline constexpr TcxLookAndFeelKind lfFlat = TcxLookAndFeel::lfFlat;
inline constexpr TcxLookAndFeelKind lfStandard = TcxLookAndFeel::lfStandard;
inline constexpr TcxLookAndFeelKind lfUltraFlat = TcxLookAndFeel::lfUltraFlat;
inline constexpr TcxLookAndFeelKind lfOffice11 = TcxLookAndFeel::lfOffice11;

/// Paints the background and frame of a panel-like control in `kind`.
QVUTEIS_EXPORT void PaintLookAndFeelPanel(TCanvas *canvas, const TRect &rect, TcxLookAndFeelKind kind, TColor color);

/// A tab control without tabs, used as a panel that holds other controls
/// and paints itself in its look-and-feel.
class QVUTEIS_EXPORT TcxTabControl : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TcxLookAndFeel *LookAndFeel READ LookAndFeel)

public:
    Q_INVOKABLE explicit TcxTabControl(classes::TComponent *owner = nullptr);
    ~TcxTabControl() override;
    TcxLookAndFeel *LookAndFeel() const { return m_lookAndFeel; }

protected:
    void Paint() override;
    void AdjustClientRect(TRect &rect) const override;

private:
    TcxLookAndFeel *m_lookAndFeel;
};

/// A label that lets its parent's background show through.
class QVUTEIS_EXPORT TcxLabel : public TLabel {
    Q_OBJECT
    Q_CLASSINFO("Default.Transparent", "True")

public:
    Q_INVOKABLE explicit TcxLabel(classes::TComponent *owner = nullptr);
};

} // namespace vcl
