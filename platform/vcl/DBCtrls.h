#pragma once
// Data-aware controls: the plumbing an edit uses to show and change one field
// of a dataset through a field data link, and the data-aware edit TDBEdit.
//
// A data-aware edit reads the field on every data change (its edit text
// while focused and modifiable, its display text otherwise), puts the dataset
// into edit state when the user starts changing the text, writes the text
// back when the focus leaves or the dataset posts, and reverts on Esc. While
// the dataset is not being edited the edit is read-only.
#include "DataSource.h"
#include "Mask.h"
#include "qvglobal.h"

#include <QObject>
#include <functional>

namespace vcl {

/// Controls that show data answer the layer's query for their data link.
class QVUTEIS_EXPORT IDataLinkHolder {
public:
    virtual ~IDataLinkHolder();
    virtual db::TDataLink *GetDataLink() const = 0;
};

/// The data link of a data-aware control, or null.
QVUTEIS_EXPORT db::TDataLink *GetDataLink(const QObject *control);

/// The field-link plumbing of a data-aware masked edit. The edit owns it,
/// forwards its focus, key and change notifications to it, and writes the
/// field in the UpdateData handler it gives (WriteBack by default).
class QVUTEIS_EXPORT TDBEditLink : public QObject {
    Q_OBJECT

public:
    /// Links `edit`; it becomes read-only and replicatable.
    explicit TDBEditLink(TCustomMaskEdit *edit);
    ~TDBEditLink() override;

    db::TFieldDataLink *DataLink() const { return FDataLink; }
    db::TField *Field() const { return FDataLink->Field(); }
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString &name) { FDataLink->SetFieldName(name); }
    db::TDataSource *DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(db::TDataSource *source) { FDataLink->SetDataSource(source); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }

    /// Handlers of the link's notifications (the defaults: nothing, Reload,
    /// the edit's read-only flag, WriteBack).
    std::function<void()> OnActiveChange;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;

    /// Shows the field: its mask, size and text (edit text while focused and
    /// modifiable, else display text). Without a field: empty.
    void Reload();
    /// The mask's validation, then the field's edit text := the edit's Text.
    void WriteBack();
    /// Asks the link to edit the dataset; true when it now can modify.
    bool EditCanModify() { return FDataLink->Edit(); }
    /// Reloads the field's value and selects all.
    void Reset();

    // Notifications from the edit.
    /// Before the inherited key handling; true when the key is the link's
    /// (Esc reverts and is discarded: key becomes 0).
    void KeyDown(word &key, TShiftState shift);
    /// Before the inherited handling: characters the field refuses beep and
    /// are discarded; others put the dataset into edit state.
    void KeyPress(QChar &key);
    /// Whether the edit wants Esc (to revert a change) rather than the form.
    bool WantsEscape() const;
    /// The text changed: the link learns it was modified.
    void Change() { FDataLink->Modified(); }
    void Enter() { SetFocused(true); }
    /// Writes the record; on failure selects all, keeps the focus and
    /// rethrows. Then shows the display text, caret at 0.
    void Exit();
    bool Focused() const { return FFocused; }
    void SetFocused(bool value);

private:
    void applyAlignment();
    void setMask(const QString &mask);
    void setMaxLength(int length);
    TCustomMaskEdit *FEdit;
    db::TFieldDataLink *FDataLink;
    rtl::TAlignment FAlignment = rtl::taLeftJustify;
    bool FFocused = false;
};

/// The data-aware edit of the layer.
class QVUTEIS_EXPORT TDBEdit : public TCustomMaskEdit, public IDataLinkHolder {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(db::TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask STORED false)
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false)
    Q_CLASSINFO("Default.ReadOnly", "False")

public:
    Q_INVOKABLE explicit TDBEdit(classes::TComponent *owner = nullptr);
    ~TDBEdit() override;

    QString DataField() const { return FLink->DataField(); }
    void SetDataField(const QString &name) { FLink->SetDataField(name); }
    db::TDataSource *DataSource() const { return FLink->DataSource(); }
    void SetDataSource(db::TDataSource *source) { FLink->SetDataSource(source); }
    /// The link's read-only flag (the edit itself is read-only while the
    /// dataset is not being edited).
    bool ReadOnly() const { return FLink->ReadOnly(); }
    void SetReadOnly(bool value) { FLink->SetReadOnly(value); }
    db::TField *Field() const { return FLink->Field(); }
    db::TDataLink *GetDataLink() const override { return FLink->DataLink(); }
    TDBEditLink *EditLink() const { return FLink; }

protected:
    void Change() override;
    void KeyDown(word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool WantsKey(word key, TShiftState shift) const override;
    void DoEnter() override;
    void DoExit() override;

private:
    TDBEditLink *FLink;
};

} // namespace vcl
