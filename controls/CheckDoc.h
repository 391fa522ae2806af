#pragma once
// CheckDoc: checking of Brazilian taxpayer numbers, the CPF of a person (11
// digits) and the CNPJ of a company (14 digits, called CGC in these names).
//
// TCheckDoc checks a number without a window; TCheckDocEdit is a masked edit
// that checks what the user typed when the focus leaves it; TDBCheckDocEdit
// is its data-aware variant, which checks when it writes the field. A valid
// number is given in its printed form: 123.456.789-09 or 12.345.678/0001-95.
// The controls show no message: they fire OnInvalidCheck / OnRightCheck and,
// when so configured, raise EInvalidCPFCGC with the text set per control.
#include "Component.h"
#include "DBCtrls.h"
#include "Exceptions.h"
#include "Mask.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace CheckDoc {
Q_NAMESPACE_EXPORT(QVUTEIS_EXPORT)

/// How a number is taken: as a CPF, as a CNPJ, or CPF first, then CNPJ.
enum TCheckDocMode : uint8_t { moCPF, moCGC, moAutoDetect };
Q_ENUM_NS(TCheckDocMode)

/// Options of the edits (bit n for option n).
enum TCheckDocOption : uint8_t {
    opAllowBlankValue = 0x1,  ///< an empty entry is accepted
    opAllowInvalidExit = 0x2, ///< an invalid entry only fires OnInvalidCheck
    opMaskSave = 0x4,         ///< the mask keeps its separators in Text
    opUseMask = 0x8,          ///< the edit gets the mask of its mode
};
Q_DECLARE_FLAGS(TCheckDocOptions, TCheckDocOption)
Q_FLAG_NS(TCheckDocOptions)

/// Raised by the edits for a rejected number, with the configured message.
class QVUTEIS_EXPORT EInvalidCPFCGC : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// Checks `input` by `mode`. `kind` gets the kind found (moAutoDetect when
/// none); `output` the printed number when valid, the bare digits when only
/// the check digits are wrong, else empty.
/// With `alphanumeric`, a CNPJ's first twelve places may also be letters
/// (taken as capitals; each counts as its code minus 48), as issued since
/// July 2026; the check digits stay digits.
QVUTEIS_TEST_EXPORT bool CheckDocNumber(const QString &input, TCheckDocMode mode, TCheckDocMode &kind,
                                        QString &output, bool alphanumeric = false);

/// The non-visual checker: setting Input (or changing Mode) sets Result and Output.
class QVUTEIS_EXPORT TCheckDoc : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(QString Input READ Input WRITE SetInput)
    Q_PROPERTY(CheckDoc::TCheckDocMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(QString Output READ Output WRITE SetOutput)
    Q_PROPERTY(bool Result READ Result WRITE SetResult)
    Q_PROPERTY(bool AlphanumericCNPJ READ AlphanumericCNPJ WRITE SetAlphanumericCNPJ)

public:
    Q_INVOKABLE explicit TCheckDoc(classes::TComponent *owner = nullptr);

    /// Accepts the alphanumeric CNPJ too; a change checks Input again.
    bool AlphanumericCNPJ() const { return FAlphanumeric; }
    void SetAlphanumericCNPJ(bool value);

    QString About() const { return FAbout; }
    void SetAbout(const QString &value) { FAbout = value; }
    QString Input() const { return FInput; }
    void SetInput(const QString &value);
    TCheckDocMode Mode() const { return FMode; }
    /// A new mode checks Input again.
    void SetMode(TCheckDocMode value);
    QString Output() const { return FOutput; }
    /// Ignored: only checking changes Output and Result.
    void SetOutput(const QString &) {}
    bool Result() const { return FResult; }
    void SetResult(bool) {}

private:
    QString FAbout;
    QString FInput;
    QString FOutput;
    bool FResult = false;
    bool FAlphanumeric = false;
    TCheckDocMode FMode = moCPF;
};

/// Common base of the checking edits.
class QVUTEIS_EXPORT TCustomCheckDocEdit : public vcl::TCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(QChar DefaultBlank READ DefaultBlank WRITE SetDefaultBlank)
    Q_PROPERTY(QString InvalidCGCMessage READ InvalidCGCMessage WRITE SetInvalidCGCMessage)
    Q_PROPERTY(QString InvalidCPFMessage READ InvalidCPFMessage WRITE SetInvalidCPFMessage)
    Q_PROPERTY(CheckDoc::TCheckDocMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(CheckDoc::TCheckDocOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask STORED false)
    Q_PROPERTY(bool AlphanumericCNPJ READ AlphanumericCNPJ WRITE SetAlphanumericCNPJ)

public:
    /// Accepts the alphanumeric CNPJ too (its mask takes letters, as capitals).
    bool AlphanumericCNPJ() const { return FAlphanumeric; }
    void SetAlphanumericCNPJ(bool value);

    /// Blank "_", no messages, every option, moCPF; no mask applied yet.
    Q_INVOKABLE explicit TCustomCheckDocEdit(classes::TComponent *owner = nullptr);

    QString About() const { return FAbout; }
    void SetAbout(const QString &value) { FAbout = value; }
    QChar DefaultBlank() const { return FDefaultBlank; }
    void SetDefaultBlank(QChar value);
    QString InvalidCGCMessage() const { return FInvalidCGCMessage; }
    void SetInvalidCGCMessage(const QString &value) { FInvalidCGCMessage = value; }
    QString InvalidCPFMessage() const { return FInvalidCPFMessage; }
    void SetInvalidCPFMessage(const QString &value) { FInvalidCPFMessage = value; }
    TCheckDocMode Mode() const { return FMode; }
    void SetMode(TCheckDocMode value);
    TCheckDocOptions Options() const { return FOptions; }
    void SetOptions(TCheckDocOptions value);
    /// The mask of the mode and options (empty without opUseMask or in moAutoDetect).
    QString GetInternalMask() const { return InternalMask; }

    /// Checks Text: accepted -> OnRightCheck (in moAutoDetect the text
    /// becomes the printed number); rejected -> OnInvalidCheck and, without
    /// opAllowInvalidExit, select all, take the focus and raise the message
    /// of the kind (when not empty).
    void VisualCheck();

    classes::TNotifyEvent OnInvalidCheck;
    classes::TNotifyEvent OnRightCheck;

protected:
    /// Computes InternalMask.
    virtual void AdjustMask();

    QString FAbout;
    QChar FDefaultBlank = QLatin1Char('_');
    QString FInvalidCGCMessage;
    QString FInvalidCPFMessage;
    TCheckDocMode FMode = moCPF;
    TCheckDocOptions FOptions = TCheckDocOptions(opAllowBlankValue | opAllowInvalidExit | opMaskSave | opUseMask);
    QString InternalMask;
    bool FAlphanumeric = false;

private:
    bool FChecking = false;
};

/// The checking edit: its mask follows Mode and Options; it checks when the
/// focus leaves it and when its text is replaced as a whole.
class QVUTEIS_EXPORT TCheckDocEdit : public TCustomCheckDocEdit {
    Q_OBJECT
    Q_CLASSINFO("Event.OnInvalidCheck", "TNotifyEvent")
    Q_CLASSINFO("Event.OnRightCheck", "TNotifyEvent")

public:
    /// Starts with the CPF mask "999\.999\.999\-99;1;_".
    Q_INVOKABLE explicit TCheckDocEdit(classes::TComponent *owner = nullptr);
    /// Puts the text read from a form description into the mask read after it.
    void Loaded() override;

protected:
    void AdjustMask() override;
    void DoExit() override;
    void TextChanged() override;
    void SetTextValue(const QString &text) override;

private:
    QString FLoadedText;
    bool FHasLoadedText = false;
};

/// The data-aware checking edit: the check runs where the text is written
/// to the field (on leaving with a changed text, or when the dataset posts).
class QVUTEIS_EXPORT TDBCheckDocEdit : public TCustomCheckDocEdit, public vcl::IDataLinkHolder {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(db::TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false)
    Q_CLASSINFO("Default.ReadOnly", "False")
    Q_CLASSINFO("Event.OnInvalidCheck", "TNotifyEvent")
    Q_CLASSINFO("Event.OnRightCheck", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TDBCheckDocEdit(classes::TComponent *owner = nullptr);
    ~TDBCheckDocEdit() override;

    QString DataField() const { return FDataLink->DataField(); }
    void SetDataField(const QString &name) { FDataLink->SetDataField(name); }
    db::TDataSource *DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(db::TDataSource *source) { FDataLink->SetDataSource(source); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    db::TField *Field() const { return FDataLink->Field(); }
    db::TDataLink *GetDataLink() const override { return FDataLink->DataLink(); }

protected:
    /// Gives the mask to a linked string field.
    void AdjustMask() override;
    void Change() override;
    void KeyDown(vcl::word &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool WantsKey(vcl::word key, vcl::TShiftState shift) const override;
    void DoEnter() override;
    void DoExit() override;

private:
    vcl::TDBEditLink *FDataLink;
};

} // namespace CheckDoc

Q_DECLARE_OPERATORS_FOR_FLAGS(CheckDoc::TCheckDocOptions)
