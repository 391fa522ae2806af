#include "Menus.h"

#include "Controls_p.h"
#include "EventBinding_p.h"
#include "Exceptions.h"
#include "Graphics_p.h"
#include "Input_p.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace vcl {

namespace {

QKeySequence toKeySequence(TShortCut sc)
{
    if (sc == 0)
        return {};
    const int key = detail::vkToKey(word(sc & 0xFF));
    if (key == Qt::Key_unknown)
        return {};
    int mods = 0;
    if (sc & scShift)
        mods |= Qt::SHIFT;
    if (sc & scCtrl)
        mods |= Qt::CTRL;
    if (sc & scAlt)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

} // namespace

TMenuItem::TMenuItem(classes::TComponent *owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    // Sub-items go with their item, whoever owns them.
    while (!m_items.isEmpty()) {
        TMenuItem *child = m_items.takeLast();
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent)
        m_parent->Remove(this);
    if (m_action)
        m_action->setMenu(nullptr);
}

TMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::changed(bool structure)
{
    if (TMenu *menu = GetParentMenu())
        Q_EMIT menu->MenuChanged(structure);
}

QAction *TMenuItem::Action()
{
    if (!m_action) {
        m_action = std::make_unique<QAction>();
        QObject::connect(m_action.get(), &QAction::triggered, this, [this] {
            // The item's check mark is its own; Qt must not toggle it.
            syncAction();
            Click();
        });
        syncAction();
        rebuildSubMenu();
    }
    return m_action.get();
}

void TMenuItem::syncAction()
{
    if (!m_action)
        return;
    // A line carries no text: QMenu would draw the "-" beside it.
    m_action->setText(IsLine() ? QString() : m_caption);
    m_action->setSeparator(IsLine());
    m_action->setCheckable(m_checked || m_radioItem);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
    m_action->setShortcut(toKeySequence(m_shortCut));
}

void TMenuItem::rebuildSubMenu()
{
    if (!m_action)
        return;
    if (m_items.isEmpty()) {
        m_action->setMenu(nullptr);
        m_subMenu.reset();
        return;
    }
    if (!m_subMenu)
        m_subMenu = std::make_unique<QMenu>();
    m_subMenu->clear();
    for (TMenuItem *child : m_items)
        m_subMenu->addAction(child->Action());
    m_action->setMenu(m_subMenu.get());
}

void TMenuItem::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    syncAction();
    changed(false);
}

void TMenuItem::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // A checked radio item unchecks the radio items beside it.
    if (checked && m_radioItem && m_parent)
        for (TMenuItem *sibling : m_parent->m_items)
            if (sibling != this && sibling->m_radioItem && sibling->m_checked) {
                sibling->m_checked = false;
                sibling->syncAction();
            }
    syncAction();
    changed(false);
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    syncAction();
    changed(false);
}

void TMenuItem::SetRadioItem(bool radio)
{
    m_radioItem = radio;
    syncAction();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    m_shortCut = shortCut;
    syncAction();
}

void TMenuItem::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    syncAction();
    changed(false);
}

TMenuItem *TMenuItem::Items(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw rtl::EListError(QStringLiteral("Menu index out of range"));
    return m_items[index];
}

void TMenuItem::Add(TMenuItem *item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item)
        return;
    if (item->m_parent)
        throw rtl::Exception(QStringLiteral("Menu inserted twice"));
    for (const TMenuItem *p = this; p; p = p->m_parent)
        if (p == item)
            throw rtl::Exception(QStringLiteral("A menu item cannot contain itself"));
    if (index < 0 || index > m_items.size())
        throw rtl::EListError(QStringLiteral("Menu index out of range"));
    m_items.insert(index, item);
    item->m_parent = this;
    rebuildSubMenu();
    changed(true);
}

void TMenuItem::Delete(int index)
{
    TMenuItem *item = Items(index);
    delete item;
}

void TMenuItem::Remove(TMenuItem *item)
{
    const int i = IndexOf(item);
    if (i < 0)
        return;
    m_items.removeAt(i);
    item->m_parent = nullptr;
    rebuildSubMenu();
    changed(true);
}

void TMenuItem::Clear()
{
    while (!m_items.isEmpty())
        delete m_items.last();
}

TMenuItem *TMenuItem::Find(const QString &caption) const
{
    const QString wanted = detail::stripAccelerator(caption);
    for (TMenuItem *item : m_items)
        if (detail::stripAccelerator(item->m_caption).compare(wanted, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

void TMenuItem::Click()
{
    if (m_enabled && OnClick)
        OnClick(this);
}

classes::TComponent *TMenuItem::GetParentComponent() const
{
    if (m_parent && m_parent->m_menu)
        return m_parent->m_menu;
    return m_parent;
}

void TMenuItem::SetParentComponent(classes::TComponent *parent)
{
    if (m_parent)
        m_parent->Remove(this);
    if (auto *menu = qobject_cast<TMenu *>(parent))
        menu->Items()->Add(this);
    else if (auto *item = qobject_cast<TMenuItem *>(parent))
        item->Add(this);
}

QList<classes::TComponent *> TMenuItem::GetChildren() const
{
    QList<classes::TComponent *> r;
    for (TMenuItem *item : m_items)
        r << item;
    return r;
}

bool TMenuItem::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (!detail::bindIf(event, "OnClick", OnClick, target, method))
        return TComponent::BindEvent(event, target, method);
    RememberEvent(QStringLiteral("OnClick"), method);
    return true;
}

// --- TMenu -------------------------------------------------------------------

TMenu::TMenu(classes::TComponent *owner) : TComponent(owner), m_items(new TMenuItem(nullptr))
{
    m_items->m_menu = this;
}

TMenu::~TMenu()
{
    delete m_items;
}

QList<classes::TComponent *> TMenu::GetChildren() const { return m_items->GetChildren(); }

TMainMenu::TMainMenu(classes::TComponent *owner) : TMenu(owner) {}

TPopupMenu::TPopupMenu(classes::TComponent *owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    if (!m_menu)
        m_menu = std::make_unique<QMenu>();
    m_menu->clear();
    for (int i = 0; i < Items()->Count(); ++i)
        m_menu->addAction(Items()->Items(i)->Action());
    m_menu->exec(QPoint(x, y));
}

bool TPopupMenu::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (!detail::bindIf(event, "OnPopup", OnPopup, target, method))
        return TMenu::BindEvent(event, target, method);
    RememberEvent(QStringLiteral("OnPopup"), method);
    return true;
}

} // namespace vcl
