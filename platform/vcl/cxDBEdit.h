#pragma once
// Stand-ins for the third-party data-aware text edit and radio group: they
// show a field of the current record of a data source and write what the
// user types or chooses back into it.
#include "Controls.h"
#include "StdCtrls.h"
#include "qvglobal.h"

#include <QList>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace db {
class TDataSource;
class TField;
class TFieldDataLink;
} // namespace db

namespace vcl {

/// A one-line edit bound to DataField of DataSource. It shows the field's
/// text; typing needs the dataset in edit or insert state (or a data source
/// with AutoEdit that puts it there), otherwise the text goes back to the
/// field's. The text is written into the field when the edit is left
/// (before OnExit) and before the record is posted. A character field's
/// width limits the typing.
class QVUTEIS_EXPORT TcxDBTextEdit : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(db::TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    Q_INVOKABLE explicit TcxDBTextEdit(classes::TComponent *owner = nullptr);
    ~TcxDBTextEdit() override;

    db::TDataSource *DataSource() const;
    void SetDataSource(db::TDataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    /// The bound field while its dataset is open, else null.
    db::TField *Field() const;
    db::TFieldDataLink *DataLink() const { return m_link.get(); }

protected:
    void Change() override;
    void DoExit() override;

private:
    void loadFromField();
    std::unique_ptr<db::TFieldDataLink> m_link;
    bool m_loading = false;
};

/// A framed group of radio buttons bound to DataField of DataSource:
/// choosing Items[i] stores Values[i] (Items[i] itself when Values has no
/// entry i); the button whose value equals the field's text is the one
/// checked, none when no value matches.
class QVUTEIS_EXPORT TcxDBRadioGroup : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(db::TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_CLASSINFO("Default.Columns", "1")
    Q_CLASSINFO("Event.OnChange", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TcxDBRadioGroup(classes::TComponent *owner = nullptr);
    ~TcxDBRadioGroup() override;

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &values);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    /// Checked item, -1 for none.
    int ItemIndex() const { return m_itemIndex; }
    /// Checks an item as the user would: the field is written (when the
    /// dataset can be edited; otherwise the check goes back).
    void SetItemIndex(int index);
    /// The radio button of an item (tests, layout).
    QRadioButton *Button(int index) const { return m_buttons.value(index); }

    db::TDataSource *DataSource() const;
    void SetDataSource(db::TDataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    db::TField *Field() const;

    TNotifyEvent OnChange;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

protected:
    void SetTextValue(const QString &text) override;
    void TextChanged() override {}
    bool WantsKey(word key, TShiftState shift) const override;
    void BoundsChanged(bool sized) override;
    void FontChanged() override;

private:
    QString valueOf(int index) const;
    void rebuild();
    void layoutButtons();
    void check(int index);
    void loadFromField();
    void userChose(int index);
    QGroupBox *box() const;

    std::unique_ptr<db::TFieldDataLink> m_link;
    QStringList m_items;
    QStringList m_values;
    int m_columns = 1;
    int m_itemIndex = -1;
    QList<QRadioButton *> m_buttons;
    QButtonGroup *m_group = nullptr;
    bool m_loading = false;
};

} // namespace vcl
