#include "cxDBEdit.h"

#include "ClassRegistry.h"
#include "DataSource.h"
#include "EventBinding_p.h"
#include "Field.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

namespace vcl {

namespace {

const bool registered = classes::RegisterUnitClasses<TcxDBTextEdit, TcxDBRadioGroup>("cxDBEdit");

} // namespace

// --- TcxDBTextEdit --------------------------------------------------------------

TcxDBTextEdit::TcxDBTextEdit(classes::TComponent *owner) : TCustomEdit(owner), m_link(new db::TFieldDataLink)
{
    m_link->SetControl(this);
    m_link->OnDataChange = [this](classes::TComponent *) { loadFromField(); };
    m_link->OnActiveChange = [this](classes::TComponent *) { loadFromField(); };
    m_link->OnUpdateData = [this](classes::TComponent *) {
        if (db::TField *f = m_link->Field())
            f->SetAsString(Text());
    };
}

TcxDBTextEdit::~TcxDBTextEdit()
{
    m_link->OnDataChange = nullptr;
    m_link->OnActiveChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->SetDataSource(nullptr);
}

db::TDataSource *TcxDBTextEdit::DataSource() const { return m_link->DataSource(); }
void TcxDBTextEdit::SetDataSource(db::TDataSource *source) { m_link->SetDataSource(source); }
QString TcxDBTextEdit::DataField() const { return m_link->FieldName(); }
void TcxDBTextEdit::SetDataField(const QString &name) { m_link->SetFieldName(name); }
db::TField *TcxDBTextEdit::Field() const { return m_link->Field(); }

void TcxDBTextEdit::loadFromField()
{
    m_loading = true;
    try {
        db::TField *f = m_link->Field();
        if (f && f->DataType() == db::ftString && f->Size() > 0)
            SetMaxLength(f->Size());
        SetText(f ? f->AsString() : QString());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

void TcxDBTextEdit::Change()
{
    if (!m_loading && !Loading()) {
        if (!m_link->Field() || (!m_link->Editing() && !m_link->Edit())) {
            // Nothing to write into: the text follows the field again.
            loadFromField();
            return;
        }
        m_link->Modified();
    }
    TCustomEdit::Change();
}

void TcxDBTextEdit::DoExit()
{
    m_link->UpdateRecord();
    TCustomEdit::DoExit();
}

// --- TcxDBRadioGroup --------------------------------------------------------------

TcxDBRadioGroup::TcxDBRadioGroup(classes::TComponent *owner)
    : TWinControl(owner, new QGroupBox, true), m_link(new db::TFieldDataLink)
{
    m_group = new QButtonGroup(m_widget);
    m_group->setExclusive(true);
    QObject::connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { userChose(id); });
    SetTabStop(true);
    m_link->SetControl(this);
    m_link->OnDataChange = [this](classes::TComponent *) { loadFromField(); };
    m_link->OnActiveChange = [this](classes::TComponent *) { loadFromField(); };
    m_link->OnUpdateData = [this](classes::TComponent *) {
        if (db::TField *f = m_link->Field())
            f->SetAsString(m_itemIndex >= 0 ? valueOf(m_itemIndex) : QString());
    };
    PublishEvent("OnChange", &OnChange);
    SetBounds(0, 0, 185, 105);
}

TcxDBRadioGroup::~TcxDBRadioGroup()
{
    m_link->OnDataChange = nullptr;
    m_link->OnActiveChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->SetDataSource(nullptr);
}

bool TcxDBRadioGroup::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    return detail::bindIf(event, "OnChange", OnChange, target, method) || TWinControl::BindEvent(event, target, method);
}

QGroupBox *TcxDBRadioGroup::box() const { return static_cast<QGroupBox *>(m_widget); }

void TcxDBRadioGroup::SetTextValue(const QString &text)
{
    TWinControl::SetTextValue(text);
    QString shown = text;
    shown.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    box()->setTitle(shown);
}

db::TDataSource *TcxDBRadioGroup::DataSource() const { return m_link->DataSource(); }
void TcxDBRadioGroup::SetDataSource(db::TDataSource *source) { m_link->SetDataSource(source); }
QString TcxDBRadioGroup::DataField() const { return m_link->FieldName(); }
void TcxDBRadioGroup::SetDataField(const QString &name) { m_link->SetFieldName(name); }
db::TField *TcxDBRadioGroup::Field() const { return m_link->Field(); }

void TcxDBRadioGroup::SetItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TcxDBRadioGroup::SetValues(const QStringList &values)
{
    m_values = values;
    loadFromField();
}

void TcxDBRadioGroup::SetColumns(int columns)
{
    m_columns = std::clamp(columns, 1, 16);
    layoutButtons();
}

QString TcxDBRadioGroup::valueOf(int index) const
{
    return index < m_values.size() ? m_values[index] : m_items.value(index);
}

void TcxDBRadioGroup::rebuild()
{
    for (QRadioButton *b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], m_widget);
        b->setFocusPolicy(Qt::StrongFocus);
        m_group->addButton(b, i);
        m_buttons << b;
        b->show();
    }
    layoutButtons();
    loadFromField();
}

void TcxDBRadioGroup::layoutButtons()
{
    if (m_buttons.isEmpty())
        return;
    const int top = 16;
    const int left = 8;
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    const int colWidth = std::max(1, (Width() - 2 * left) / m_columns);
    const int rowHeight = std::max(1, (Height() - top - 4) / std::max(1, rows));
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int c = i / rows;
        const int r = i % rows;
        const int h = std::min(rowHeight, 20);
        m_buttons[i]->setGeometry(left + c * colWidth, top + r * rowHeight + (rowHeight - h) / 2, colWidth - 2, h);
    }
    m_widget->setFocusProxy(m_buttons.value(std::max(0, m_itemIndex)));
}

void TcxDBRadioGroup::BoundsChanged(bool sized)
{
    TWinControl::BoundsChanged(sized);
    if (sized)
        layoutButtons();
}

void TcxDBRadioGroup::FontChanged()
{
    TWinControl::FontChanged();
    layoutButtons();
}

bool TcxDBRadioGroup::WantsKey(word key, TShiftState shift) const
{
    if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)
        return true;
    return TWinControl::WantsKey(key, shift);
}

void TcxDBRadioGroup::check(int index)
{
    m_itemIndex = index;
    m_group->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    m_group->setExclusive(true);
    if (!m_buttons.isEmpty())
        m_widget->setFocusProxy(m_buttons.value(std::max(0, index)));
}

void TcxDBRadioGroup::loadFromField()
{
    m_loading = true;
    int index = -1;
    if (db::TField *f = m_link->Field()) {
        const QString v = f->AsString().trimmed();
        for (int i = 0; i < m_items.size(); ++i)
            if (valueOf(i).trimmed() == v) {
                index = i;
                break;
            }
    }
    check(index);
    m_loading = false;
}

void TcxDBRadioGroup::userChose(int index)
{
    if (m_loading)
        return;
    if (!m_link->Field() || (!m_link->Editing() && !m_link->Edit())) {
        loadFromField();
        return;
    }
    check(index);
    m_link->Modified();
    m_link->UpdateRecord();
    if (OnChange)
        OnChange(this);
}

void TcxDBRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.size())
        return;
    if (index < 0) {
        check(-1);
        return;
    }
    userChose(index);
}

} // namespace vcl
