#include "Field.h"

#include "DataSet.h"
#include "FormatSettings.h"
#include "Strings.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace db {

namespace {
TMaskTextFormatter &maskFormatter()
{
    static TMaskTextFormatter f;
    return f;
}

const QString kNumericChars = QStringLiteral("+-0123456789");
} // namespace

void SetMaskTextFormatter(TMaskTextFormatter formatter) { maskFormatter() = std::move(formatter); }

QString FormatMaskText(const QString &mask, const QString &value)
{
    if (mask.isEmpty() || !maskFormatter())
        return value;
    return maskFormatter()(mask, value);
}

// ---------------------------------------------------------------------------
// TField

TField::TField(classes::TComponent *owner) : classes::TComponent(owner) { m_validChars.set(); }

TField::~TField()
{
    if (m_dataSet)
        m_dataSet->m_fields.removeAll(this);
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        if (m_dataSet->Active())
            throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
        m_dataSet->m_fields.removeAll(this);
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_fields.append(this);
}

void TField::Define(const QString &name, TFieldType type, int size, int precision, int fieldNo)
{
    m_fieldName = name;
    m_dataType = type;
    m_size = size;
    m_precision = precision;
    m_fieldNo = fieldNo;
}

void TField::SetDisplayWidth(int w)
{
    m_displayWidth = w;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetEditMask(const QString &mask) { m_editMask = mask; }

void TField::SetAlignment(rtl::TAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetDefaultValidChars(const QString &chars)
{
    m_allChars = false;
    m_validChars.reset();
    for (QChar c : chars)
        if (c.unicode() < 256)
            m_validChars.set(c.unicode());
}

bool TField::IsValidChar(QChar c) const
{
    if (m_allChars)
        return true;
    if (c.unicode() > 255)
        return false;
    if (qobject_cast<const TFloatField *>(this)
        && (c == rtl::FormatSettings().DecimalSeparator))
        return true;
    return m_validChars.test(c.unicode());
}

QString TField::ValidChars() const
{
    QString s;
    for (int i = 0; i < 256; ++i)
        if (m_allChars || m_validChars.test(size_t(i)))
            s += QChar(i);
    return s;
}

void TField::SetValidChars(const QString &chars)
{
    SetDefaultValidChars(chars);
    if (chars.size() >= 256) {
        bool all = true;
        for (int i = 0; i < 256 && all; ++i)
            all = m_validChars.test(size_t(i));
        m_allChars = all;
    }
}

QVariant TField::Value() const { return m_dataSet ? m_dataSet->GetFieldValue(this) : QVariant(); }

void TField::SetValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        Clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: SetAsString(v.toString()); break;
    case QMetaType::Bool: SetAsBoolean(v.toBool()); break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        SetAsInteger(v.toInt());
        break;
    case QMetaType::LongLong: case QMetaType::ULongLong:
        if (v.toLongLong() >= std::numeric_limits<int>::min() && v.toLongLong() <= std::numeric_limits<int>::max())
            SetAsInteger(v.toInt());
        else
            SetAsFloat(v.toDouble());
        break;
    case QMetaType::Double: case QMetaType::Float: SetAsFloat(v.toDouble()); break;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        SetAsDateTime(rtl::EncodeDate(d.year(), d.month(), d.day()));
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        SetAsDateTime(rtl::EncodeDate(d.year(), d.month(), d.day())
                      + rtl::EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
        break;
    }
    case QMetaType::QByteArray:
        if (auto *b = qobject_cast<TBlobField *>(this))
            b->SetAsBytes(v.toByteArray());
        else
            SetAsString(QString::fromLatin1(v.toByteArray()));
        break;
    default:
        SetAsString(v.toString());
        break;
    }
}

bool TField::IsNull() const { return m_dataSet ? m_dataSet->IsFieldNull(this) : true; }

void TField::Clear() { SetData(QVariant()); }

void TField::ConversionError(const QString &kind) const
{
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type %2").arg(DisplayName(), kind));
}

QString TField::AsString() const { return Value().toString(); }
void TField::SetAsString(const QString &s) { SetData(s); }
int TField::AsInteger() const { ConversionError(QStringLiteral("Integer")); }
void TField::SetAsInteger(int) { ConversionError(QStringLiteral("Integer")); }
double TField::AsFloat() const { ConversionError(QStringLiteral("Float")); }
void TField::SetAsFloat(double) { ConversionError(QStringLiteral("Float")); }
rtl::Currency TField::AsCurrency() const { return rtl::FloatToCurr(AsFloat()); }
void TField::SetAsCurrency(rtl::Currency v) { SetAsFloat(double(v.toLongDouble())); }
rtl::TDateTime TField::AsDateTime() const { ConversionError(QStringLiteral("DateTime")); }
void TField::SetAsDateTime(rtl::TDateTime) { ConversionError(QStringLiteral("DateTime")); }
bool TField::AsBoolean() const { ConversionError(QStringLiteral("Boolean")); }
void TField::SetAsBoolean(bool) { ConversionError(QStringLiteral("Boolean")); }

QString TField::GetText(bool) const { return IsNull() ? QString() : AsString(); }
void TField::SetTextValue(const QString &text) { SetAsString(text); }
int TField::DefaultWidth() const { return 10; }

QString TField::Text() const
{
    QString t;
    if (OnGetText) {
        OnGetText(const_cast<TField *>(this), t, false);
        return t;
    }
    return GetText(false);
}

void TField::SetText(const QString &text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetTextValue(text);
}

QString TField::DisplayText() const
{
    QString t;
    if (OnGetText) {
        OnGetText(const_cast<TField *>(this), t, true);
        return t;
    }
    return GetText(true);
}

bool TField::CanModify() const
{
    if (m_readOnly || !m_dataSet)
        return false;
    return m_dataSet->State() == dsSetKey || m_dataSet->CanModify();
}

void TField::FocusControl()
{
    if (m_dataSet)
        m_dataSet->DataEvent(deFocusControl, this);
}

void TField::SetData(const QVariant &v)
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    m_dataSet->SetFieldValue(this, v);
}

// ---------------------------------------------------------------------------
// TStringField

TStringField::TStringField(classes::TComponent *owner) : TField(owner) {}

int TStringField::AsInteger() const { return rtl::StrToInt(AsString()); }
void TStringField::SetAsInteger(int v) { SetAsString(rtl::IntToStr(v)); }
double TStringField::AsFloat() const { return double(rtl::StrToFloat(AsString())); }
void TStringField::SetAsFloat(double v) { SetAsString(rtl::FloatToStr(v)); }

bool TStringField::AsBoolean() const
{
    const QString s = AsString();
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
}

void TStringField::SetAsBoolean(bool v) { SetAsString(v ? QStringLiteral("T") : QStringLiteral("F")); }
rtl::TDateTime TStringField::AsDateTime() const { return rtl::StrToDateTime(AsString()); }
void TStringField::SetAsDateTime(rtl::TDateTime v) { SetAsString(rtl::DateTimeToStr(v)); }

QString TStringField::GetText(bool displayText) const
{
    const QString s = AsString();
    if (displayText && !EditMask().isEmpty())
        return FormatMaskText(EditMask(), s);
    return s;
}

// ---------------------------------------------------------------------------
// Numbers

TNumericField::TNumericField(classes::TComponent *owner) : TField(owner)
{
    SetDefaultAlignment(rtl::taRightJustify);
    SetDefaultValidChars(kNumericChars);
}

TIntegerField::TIntegerField(classes::TComponent *owner) : TNumericField(owner) {}

QString TIntegerField::AsString() const
{
    const QVariant v = Value();
    return v.isValid() ? rtl::IntToStr(v.toLongLong()) : QString();
}

void TIntegerField::SetAsString(const QString &s)
{
    if (rtl::Trim(s).isEmpty()) {
        Clear();
        return;
    }
    int64_t v;
    if (!rtl::TryStrToInt64(rtl::Trim(s), v))
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(s, DisplayName()));
    SetData(qlonglong(v));
}

int TIntegerField::AsInteger() const
{
    const qlonglong v = Value().toLongLong();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(v).arg(DisplayName()));
    return int(v);
}
void TIntegerField::SetAsInteger(int v) { SetData(qlonglong(v)); }
double TIntegerField::AsFloat() const { return double(Value().toLongLong()); }

void TIntegerField::SetAsFloat(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
        throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(v).arg(DisplayName()));
    SetData(qlonglong(std::llround(v)));
}

QString TIntegerField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    const QString fmt = displayText ? DisplayFormat() : EditFormat();
    if (!fmt.isEmpty())
        return rtl::FormatFloat(fmt, Value().toLongLong());
    return AsString();
}

TSmallintField::TSmallintField(classes::TComponent *owner) : TIntegerField(owner) {}
TAutoIncField::TAutoIncField(classes::TComponent *owner) : TIntegerField(owner) { SetReadOnly(true); }

TFloatField::TFloatField(classes::TComponent *owner) : TNumericField(owner)
{
    SetDefaultValidChars(kNumericChars + QStringLiteral("Ee"));
}

QString TFloatField::AsString() const
{
    const QVariant v = Value();
    return v.isValid() ? rtl::FloatToStr(v.toDouble()) : QString();
}

void TFloatField::SetAsString(const QString &s)
{
    if (rtl::Trim(s).isEmpty()) {
        Clear();
        return;
    }
    long double v;
    if (!rtl::TryStrToFloat(s, v))
        throw EDatabaseError(
            QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(s, DisplayName()));
    SetData(double(v));
}

int TFloatField::AsInteger() const
{
    const double v = AsFloat();
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        throw EDatabaseError(QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(v).arg(DisplayName()));
    return int(rtl::Round(v));
}

void TFloatField::SetAsInteger(int v) { SetData(double(v)); }
double TFloatField::AsFloat() const
{
    double v;
    if (DataSet() && DataSet()->FieldNumber(this, v))
        return v;
    return Value().toDouble();
}

void TFloatField::SetAsFloat(double v)
{
    if (!std::isfinite(v))
        throw EDatabaseError(QStringLiteral("Invalid value for field '%1'").arg(DisplayName()));
    SetData(v);
}

QString TFloatField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    const double v = AsFloat();
    const QString fmt = displayText ? DisplayFormat() : EditFormat();
    if (!fmt.isEmpty())
        return rtl::FormatFloat(fmt, v);
    if (displayText && m_currency)
        return rtl::FloatToStrF(v, rtl::ffCurrency, 15, rtl::FormatSettings().CurrencyDecimals);
    return rtl::FloatToStrF(v, rtl::ffGeneral, 15, 0);
}

TCurrencyField::TCurrencyField(classes::TComponent *owner) : TFloatField(owner) { SetCurrency(true); }
rtl::Currency TCurrencyField::AsCurrency() const { return rtl::FloatToCurr(AsFloat()); }
void TCurrencyField::SetAsCurrency(rtl::Currency v) { SetData(double(v.toLongDouble())); }

TBCDField::TBCDField(classes::TComponent *owner) : TFloatField(owner) {}
rtl::Currency TBCDField::AsCurrency() const { return rtl::FloatToCurr(AsFloat()); }
void TBCDField::SetAsCurrency(rtl::Currency v) { SetData(double(v.toLongDouble())); }

// ---------------------------------------------------------------------------
// TBooleanField

TBooleanField::TBooleanField(classes::TComponent *owner) : TField(owner) {}

QString TBooleanField::AsString() const
{
    if (IsNull())
        return QString();
    const QStringList v = m_displayValues.split(QLatin1Char(';'));
    return Value().toBool() ? v.value(0) : v.value(1);
}

void TBooleanField::SetAsString(const QString &s)
{
    if (s.isEmpty()) {
        Clear();
        return;
    }
    const QStringList v = m_displayValues.split(QLatin1Char(';'));
    const QString t = v.value(0), f = v.value(1);
    if (f.left(s.size()).compare(s, Qt::CaseInsensitive) == 0 && !f.isEmpty())
        SetAsBoolean(false);
    else if (t.left(s.size()).compare(s, Qt::CaseInsensitive) == 0 && !t.isEmpty())
        SetAsBoolean(true);
    else
        throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(s, DisplayName()));
}

bool TBooleanField::AsBoolean() const { return Value().toBool(); }
void TBooleanField::SetAsBoolean(bool v) { SetData(v); }

// ---------------------------------------------------------------------------
// Dates

TDateTimeField::TDateTimeField(classes::TComponent *owner) : TField(owner) {}

QString TDateTimeField::AsString() const { return IsNull() ? QString() : FormatValue(AsDateTime()); }

void TDateTimeField::SetAsString(const QString &s)
{
    if (rtl::Trim(s).isEmpty())
        Clear();
    else
        SetAsDateTime(rtl::StrToDateTime(s));
}

rtl::TDateTime TDateTimeField::AsDateTime() const { return Value().toDouble(); }
void TDateTimeField::SetAsDateTime(rtl::TDateTime v) { SetData(double(v)); }
double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double v) { SetAsDateTime(v); }

QString TDateTimeField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    if (displayText && !m_displayFormat.isEmpty())
        return rtl::FormatDateTime(m_displayFormat, AsDateTime());
    return FormatValue(AsDateTime());
}

QString TDateTimeField::FormatValue(rtl::TDateTime v) const { return rtl::DateTimeToStr(v); }

TDateField::TDateField(classes::TComponent *owner) : TDateTimeField(owner) {}

void TDateField::SetAsString(const QString &s)
{
    if (rtl::Trim(s).isEmpty())
        Clear();
    else
        SetAsDateTime(rtl::StrToDate(s));
}

QString TDateField::FormatValue(rtl::TDateTime v) const { return rtl::DateToStr(v); }

TTimeField::TTimeField(classes::TComponent *owner) : TDateTimeField(owner) {}

void TTimeField::SetAsString(const QString &s)
{
    if (rtl::Trim(s).isEmpty())
        Clear();
    else
        SetAsDateTime(rtl::StrToTime(s));
}

QString TTimeField::FormatValue(rtl::TDateTime v) const { return rtl::TimeToStr(v); }

// ---------------------------------------------------------------------------
// Blobs

TBlobField::TBlobField(classes::TComponent *owner) : TField(owner) {}

QByteArray TBlobField::AsBytes() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

void TBlobField::SetAsBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        Clear();
    else
        SetData(bytes);
}

QString TBlobField::AsString() const { return QString::fromLatin1(AsBytes()); }
void TBlobField::SetAsString(const QString &s) { SetAsBytes(s.toLatin1()); }

QString TBlobField::GetText(bool) const { return IsNull() ? QStringLiteral("(Blob)") : QStringLiteral("(BLOB)"); }

TMemoField::TMemoField(classes::TComponent *owner) : TBlobField(owner) {}

QString TMemoField::AsString() const { return Value().toString(); }

void TMemoField::SetAsString(const QString &s)
{
    if (s.isEmpty())
        Clear();
    else
        SetData(s);
}

QString TMemoField::GetText(bool) const { return IsNull() ? QStringLiteral("(Memo)") : QStringLiteral("(MEMO)"); }

TGraphicField::TGraphicField(classes::TComponent *owner) : TBlobField(owner) {}

QString TGraphicField::GetText(bool) const
{
    return IsNull() ? QStringLiteral("(Graphic)") : QStringLiteral("(GRAPHIC)");
}

TField *CreateField(TFieldType type, classes::TComponent *owner)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftBytes: case ftVarBytes:
        return new TStringField(owner);
    case ftSmallint: case ftWord: return new TSmallintField(owner);
    case ftInteger: case ftLargeint: return new TIntegerField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftMemo: case ftFmtMemo: return new TMemoField(owner);
    case ftGraphic: return new TGraphicField(owner);
    case ftBlob: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle: return new TBlobField(owner);
    default: return new TField(owner);
    }
}

} // namespace db
