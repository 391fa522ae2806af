#pragma once
// TdxStatusBar: a status strip of text panels, painted in a look-and-feel.
#include "Controls.h"
#include "cxControls.h"
#include "qvglobal.h"

#include <QStringList>

namespace vcl {

/// Text panels from left to right. Panels holds their texts and
/// PanelWidths their widths in pixels (as text); a panel without a width,
/// or with 0, takes the room left.
class QVUTEIS_EXPORT TdxStatusBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Panels READ Panels WRITE SetPanels)
    Q_PROPERTY(QStringList PanelWidths READ PanelWidths WRITE SetPanelWidths)
    Q_PROPERTY(vcl::TcxLookAndFeel *LookAndFeel READ LookAndFeel)

public:
    Q_INVOKABLE explicit TdxStatusBar(classes::TComponent *owner = nullptr);
    ~TdxStatusBar() override;

    QStringList Panels() const { return m_texts; }
    void SetPanels(const QStringList &texts);
    QStringList PanelWidths() const;
    void SetPanelWidths(const QStringList &widths);
    int PanelCount() const { return int(m_texts.size()); }
    QString PanelText(int index) const { return m_texts.value(index); }
    void SetPanelText(int index, const QString &text);
    /// Width as set (0: takes the room left); a panel is painted at least as wide as its text.
    int PanelWidth(int index) const { return m_widths.value(index, 0); }
    /// Where a panel lies in the client area as painted.
    TRect PanelRect(int index) const;
    TcxLookAndFeel *LookAndFeel() const { return m_lookAndFeel; }

protected:
    void Paint() override;

private:
    QStringList m_texts;
    QList<int> m_widths;
    TcxLookAndFeel *m_lookAndFeel;
};

} // namespace vcl
