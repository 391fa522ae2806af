#pragma once
// TField and its typed descendants: one column of a dataset's current record.
#include "Component.h"
#include "DateTime.h"
#include "DbTypes.h"
#include "Numbers.h"
#include "Types.h"
#include "qvglobal.h"

#include <QString>
#include <QVariant>
#include <bitset>
#include <functional>

namespace db {

class TDataSet;
class TField;

using TFieldNotifyEvent = std::function<void(TField *sender)>;
using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField *sender, const QString &text)>;

/// Formats a value through an edit mask (the platform's mask syntax); the
/// visual layer installs it. Without one the value is shown unchanged.
using TMaskTextFormatter = std::function<QString(const QString &mask, const QString &value)>;
QVUTEIS_EXPORT void SetMaskTextFormatter(TMaskTextFormatter formatter);
QVUTEIS_EXPORT QString FormatMaskText(const QString &mask, const QString &value);

/// A field of a dataset. Values are read from and written to the dataset's
/// active record; writing needs the dataset in edit, insert or set-key state.
class QVUTEIS_EXPORT TField : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int Alignment READ AlignmentValue WRITE SetAlignmentValue)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Size READ Size)

public:
    Q_INVOKABLE explicit TField(classes::TComponent *owner = nullptr);
    ~TField() override;

    TDataSet *DataSet() const { return m_dataSet; }
    /// Attaches the field to a dataset (which lists it among its fields).
    void SetDataSet(TDataSet *dataSet);
    /// 1-based position among the dataset's fields.
    int FieldNo() const { return m_fieldNo; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name) { m_fieldName = name; }
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    /// Decimals of numeric fields.
    int Precision() const { return m_precision; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : DefaultWidth(); }
    void SetDisplayWidth(int w);
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
    rtl::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(rtl::TAlignment a);
    int AlignmentValue() const { return int(m_alignment); }
    void SetAlignmentValue(int a) { SetAlignment(rtl::TAlignment(a)); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r) { m_readOnly = r; }
    bool Required() const { return m_required; }
    void SetRequired(bool r) { m_required = r; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);

    /// Characters the field accepts when typed (codes above 255 count as
    /// valid for text fields only).
    bool IsValidChar(QChar c) const;
    QString ValidChars() const;
    void SetValidChars(const QString &chars);

    // Values of the current record.
    QVariant Value() const;
    void SetValue(const QVariant &v);
    bool IsNull() const;
    void Clear();
    virtual QString AsString() const;
    virtual void SetAsString(const QString &s);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int v);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double v);
    virtual rtl::Currency AsCurrency() const;
    virtual void SetAsCurrency(rtl::Currency v);
    virtual rtl::TDateTime AsDateTime() const;
    virtual void SetAsDateTime(rtl::TDateTime v);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool v);

    /// The edit text (what an edit control shows while editing) and the
    /// display text (what it shows otherwise), through OnGetText when set.
    QString Text() const;
    void SetText(const QString &text);
    QString EditText() const { return Text(); }
    void SetEditText(const QString &text) { SetText(text); }
    QString DisplayText() const;

    /// True when the field can be written now (dataset can be modified,
    /// field not read-only).
    bool CanModify() const;
    /// Asks the data-aware control showing this field to take the focus.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    /// Dataset side: sets the field's shape when the dataset creates it.
    void Define(const QString &name, TFieldType type, int size, int precision, int fieldNo);

protected:
    virtual QString GetText(bool displayText) const;
    virtual void SetTextValue(const QString &text);
    virtual int DefaultWidth() const;
    /// Stores a value in the dataset's record buffer (runs validation and OnChange).
    void SetData(const QVariant &v);
    [[noreturn]] void ConversionError(const QString &kind) const;
    void SetDefaultAlignment(rtl::TAlignment a) { m_alignment = a; }
    void SetDefaultValidChars(const QString &chars);

private:
    friend class TDataSet;
    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_editMask;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    int m_precision = 0;
    int m_fieldNo = 0;
    int m_displayWidth = 0;
    rtl::TAlignment m_alignment = rtl::taLeftJustify;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    bool m_allChars = true;
    std::bitset<256> m_validChars;
};

class QVUTEIS_EXPORT TStringField : public TField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStringField(classes::TComponent *owner = nullptr);
    int AsInteger() const override;
    void SetAsInteger(int v) override;
    double AsFloat() const override;
    void SetAsFloat(double v) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool v) override;
    rtl::TDateTime AsDateTime() const override;
    void SetAsDateTime(rtl::TDateTime v) override;

protected:
    QString GetText(bool displayText) const override;
    int DefaultWidth() const override { return Size() > 0 ? Size() : 20; }
};

class QVUTEIS_EXPORT TNumericField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
public:
    Q_INVOKABLE explicit TNumericField(classes::TComponent *owner = nullptr);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f) { m_displayFormat = f; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &f) { m_editFormat = f; }

private:
    QString m_displayFormat;
    QString m_editFormat;
};

class QVUTEIS_EXPORT TIntegerField : public TNumericField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntegerField(classes::TComponent *owner = nullptr);
    QString AsString() const override;
    void SetAsString(const QString &s) override;
    int AsInteger() const override;
    void SetAsInteger(int v) override;
    double AsFloat() const override;
    void SetAsFloat(double v) override;

protected:
    QString GetText(bool displayText) const override;
    int DefaultWidth() const override { return 11; }
};

class QVUTEIS_EXPORT TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallintField(classes::TComponent *owner = nullptr);
protected:
    int DefaultWidth() const override { return 6; }
};

class QVUTEIS_EXPORT TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAutoIncField(classes::TComponent *owner = nullptr);
};

class QVUTEIS_EXPORT TFloatField : public TNumericField {
    Q_OBJECT
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
public:
    Q_INVOKABLE explicit TFloatField(classes::TComponent *owner = nullptr);
    bool Currency() const { return m_currency; }
    void SetCurrency(bool c) { m_currency = c; }
    QString AsString() const override;
    void SetAsString(const QString &s) override;
    int AsInteger() const override;
    void SetAsInteger(int v) override;
    double AsFloat() const override;
    void SetAsFloat(double v) override;

protected:
    QString GetText(bool displayText) const override;
    int DefaultWidth() const override { return 10; }

private:
    bool m_currency = false;
};

class QVUTEIS_EXPORT TCurrencyField : public TFloatField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurrencyField(classes::TComponent *owner = nullptr);
    rtl::Currency AsCurrency() const override;
    void SetAsCurrency(rtl::Currency v) override;
};

class QVUTEIS_EXPORT TBCDField : public TFloatField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBCDField(classes::TComponent *owner = nullptr);
    rtl::Currency AsCurrency() const override;
    void SetAsCurrency(rtl::Currency v) override;
};

class QVUTEIS_EXPORT TBooleanField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)
public:
    Q_INVOKABLE explicit TBooleanField(classes::TComponent *owner = nullptr);
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &v) { m_displayValues = v; }
    QString AsString() const override;
    void SetAsString(const QString &s) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool v) override;

protected:
    int DefaultWidth() const override { return 5; }

private:
    QString m_displayValues = QStringLiteral("True;False");
};

class QVUTEIS_EXPORT TDateTimeField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    Q_INVOKABLE explicit TDateTimeField(classes::TComponent *owner = nullptr);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f) { m_displayFormat = f; }
    QString AsString() const override;
    void SetAsString(const QString &s) override;
    rtl::TDateTime AsDateTime() const override;
    void SetAsDateTime(rtl::TDateTime v) override;
    double AsFloat() const override;
    void SetAsFloat(double v) override;

protected:
    QString GetText(bool displayText) const override;
    int DefaultWidth() const override { return 18; }
    virtual QString FormatValue(rtl::TDateTime v) const;

private:
    QString m_displayFormat;
};

class QVUTEIS_EXPORT TDateField : public TDateTimeField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateField(classes::TComponent *owner = nullptr);
    void SetAsString(const QString &s) override;

protected:
    int DefaultWidth() const override { return 10; }
    QString FormatValue(rtl::TDateTime v) const override;
};

class QVUTEIS_EXPORT TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeField(classes::TComponent *owner = nullptr);
    void SetAsString(const QString &s) override;

protected:
    int DefaultWidth() const override { return 10; }
    QString FormatValue(rtl::TDateTime v) const override;
};

class QVUTEIS_EXPORT TBlobField : public TField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBlobField(classes::TComponent *owner = nullptr);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &bytes);
    QString AsString() const override;
    void SetAsString(const QString &s) override;

protected:
    QString GetText(bool displayText) const override;
};

class QVUTEIS_EXPORT TMemoField : public TBlobField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoField(classes::TComponent *owner = nullptr);
    QString AsString() const override;
    void SetAsString(const QString &s) override;

protected:
    QString GetText(bool displayText) const override;
};

class QVUTEIS_EXPORT TGraphicField : public TBlobField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphicField(classes::TComponent *owner = nullptr);

protected:
    QString GetText(bool displayText) const override;
};

/// The field class for a data type (a new, unattached field).
QVUTEIS_EXPORT TField *CreateField(TFieldType type, classes::TComponent *owner = nullptr);

} // namespace db
