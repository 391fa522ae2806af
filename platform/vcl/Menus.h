#pragma once
// Menus: TMenuItem trees shown as a form's menu bar (TMainMenu) or as a
// pop-up menu (TPopupMenu).
#include "Component.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;

namespace vcl {

class TMenu;

/// Key of a menu shortcut: a key code plus scShift, scCtrl, scAlt.
using TShortCut = int;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

/// An item of a menu. Freeing an item frees its sub-items.
class QVUTEIS_EXPORT TMenuItem : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("Default.Checked", "False")
    Q_CLASSINFO("Default.Enabled", "True")
    Q_CLASSINFO("Default.RadioItem", "False")
    Q_CLASSINFO("Default.ShortCut", "0")
    Q_CLASSINFO("Default.Visible", "True")
    Q_CLASSINFO("Event.OnClick", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TMenuItem(classes::TComponent *owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint) { m_hint = hint; }
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool radio);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    int Count() const { return int(m_items.size()); }
    /// Sub-item by index; raises rtl::EListError out of range.
    TMenuItem *Items(int index) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    /// Frees the sub-item at `index`.
    void Delete(int index);
    /// Takes the item out of this one without freeing it.
    void Remove(TMenuItem *item);
    /// Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem *item) const { return int(m_items.indexOf(const_cast<TMenuItem *>(item))); }
    int MenuIndex() const { return m_parent ? m_parent->IndexOf(this) : -1; }
    TMenuItem *Parent() const { return m_parent; }
    /// Sub-item whose caption without "&" equals `caption` regardless of case.
    TMenuItem *Find(const QString &caption) const;
    /// The menu the item belongs to, or null.
    TMenu *GetParentMenu() const;
    bool IsLine() const { return m_caption == QLatin1String("-"); }

    /// Fires OnClick when the item is enabled.
    virtual void Click();
    TNotifyEvent OnClick;

    classes::TComponent *GetParentComponent() const override;
    void SetParentComponent(classes::TComponent *parent) override;
    QList<classes::TComponent *> GetChildren() const override;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

    /// The Qt action that shows the item (layer use).
    QAction *Action();

private:
    friend class TMenu;
    void changed(bool structure);
    void syncAction();
    void rebuildSubMenu();

    QString m_caption;
    QString m_hint;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_radioItem = false;
    bool m_visible = true;
    TShortCut m_shortCut = 0;
    TMenuItem *m_parent = nullptr;
    TMenu *m_menu = nullptr; // set on a menu's root item
    QList<TMenuItem *> m_items;
    std::unique_ptr<QAction> m_action;
    std::unique_ptr<QMenu> m_subMenu;
};

/// A menu: a root item whose sub-items are the menu's items.
class QVUTEIS_EXPORT TMenu : public classes::TComponent {
    Q_OBJECT

public:
    ~TMenu() override;
    TMenuItem *Items() const { return m_items; }
    QList<classes::TComponent *> GetChildren() const override;

Q_SIGNALS:
    /// An item changed; `structure` when items were added or removed.
    void MenuChanged(bool structure);

protected:
    explicit TMenu(classes::TComponent *owner);

private:
    friend class TMenuItem;
    TMenuItem *m_items;
};

/// The menu bar of the form whose Menu it is.
class QVUTEIS_EXPORT TMainMenu : public TMenu {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMainMenu(classes::TComponent *owner = nullptr);
};

/// A menu shown at a point, e.g. by a control's right click.
class QVUTEIS_EXPORT TPopupMenu : public TMenu {
    Q_OBJECT
    Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)
    Q_CLASSINFO("Default.AutoPopup", "True")
    Q_CLASSINFO("Event.OnPopup", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TPopupMenu(classes::TComponent *owner = nullptr);
    ~TPopupMenu() override;
    bool AutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool autoPopup) { m_autoPopup = autoPopup; }
    /// The component whose pop-up this was last.
    classes::TComponent *PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(classes::TComponent *c) { m_popupComponent = c; }
    /// Shows the menu at screen position (x, y) and returns when it closes.
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

private:
    bool m_autoPopup = true;
    QPointer<classes::TComponent> m_popupComponent;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace vcl
