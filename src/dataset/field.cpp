// Field objects: reading and writing the current record's values through the dataset.
#include "dataset/field.h"

#include "common/atomicfile.h"
#include "common/convert.h"
#include "common/datetime.h"
#include "common/formatting.h"
#include "common/msgquote.h"
#include "dataset/dataset.h"
#include "dataset/dataset_p.h"
#include "dataset/fieldvalue.h"

#include <QFile>
#include <QIODevice>
#include <cmath>

// Required comes from the definition; numeric types start right-aligned and every other type keeps
// the default alignment.
TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : m_dataSet(dataSet), m_def(def), m_index(index) {
    Required = def.Required;
    if (isNumericType(def.DataType))
        m_alignment = taRightJustify;
}

TField::~TField() = default;

void TField::displayChanged() {
    // A retired field is no column of any view.
    if (m_dataSet && m_index >= 0)
        m_dataSet->d->notifyField(this);
}

// Each display setter returns early on an unchanged value, so receivers hear only real changes.
void TField::SetReadOnly(bool on) {
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    displayChanged();
}

void TField::SetVisible(bool on) {
    if (on == m_visible)
        return;
    m_visible = on;
    displayChanged();
}

void TField::SetDisplayLabel(const QString& label) {
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    displayChanged();
}

void TField::SetDisplayWidth(int width) {
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    displayChanged();
}

void TField::SetAlignment(TAlignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    displayChanged();
}

// A DisplayWidth of 0 or less means the default width for the data type and size.
int TField::EffectiveDisplayWidth() const {
    if (m_displayWidth > 0)
        return m_displayWidth;
    return defaultDisplayWidth(m_def.DataType, m_def.Size);
}

// When readPos fails, the reads behave as on a null cell: IsNull is true, Value is invalid,
// AsString is empty and the numeric reads return zero.
bool TField::IsNull() const {
    const TTableData* t;
    int slot;
    return !m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index);
}

void TField::Clear() {
    SetValue(QVariant());
}

QVariant TField::Value() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index))
        return QVariant();
    return cellValue(*t, slot, this);
}

// Writability is checked and the value converted before anything is written, so a refused
// conversion throws the converter's message with the buffer unchanged; the cell goes to row 0 of
// the edit buffer and afterWrite follows.
void TField::SetValue(const QVariant& v) {
    TDataSet::Impl* d = m_dataSet->d.get();
    d->checkWritable(this);
    TCell cell;
    QString error;
    if (!variantToCell(this, v, cell, &error))
        throw EDatabaseError(error);
    setCell(d->buf, 0, m_index, cell);
    d->afterWrite(this);
}

QString TField::AsString() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return QString();
    const TFieldType type = m_def.DataType;
    // Integer storage of a currency type holds the raw fixed-point value and is shown as currency
    // text, integer storage of a boolean as boolean text; float storage of a date type is date
    // text; bytes are read as Latin-1.
    switch (t->column(m_index).storage) {
    case TStorageClass::Int: {
        const qint64 v = t->intAt(slot, m_index);
        if (isCurrencyType(type))
            return currToStr(TCurrency::fromRaw(v));
        if (type == ftBoolean)
            return boolText(v != 0);
        return QString::number(v);
    }
    case TStorageClass::Float:
        return isDateType(type) ? dateTimeToText(type, t->floatAt(slot, m_index))
                                : floatToStr(t->floatAt(slot, m_index));
    case TStorageClass::Text:
        return t->textAt(slot, m_index).toString();
    case TStorageClass::Bytes:
        return QString::fromLatin1(t->bytesAt(slot, m_index));
    }
    return QString();
}

void TField::SetAsString(const QString& s) {
    // The common case of a text that fits skips the variant conversion.
    if (isTextType(m_def.DataType) && !s.isEmpty() && s.size() <= sizedTextWidth(m_def.Size)) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setText(0, m_index, s);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(s));
}

int TField::AsInteger() const {
    // The 64-bit value from AsLargeInt is narrowed to int.
    return int(AsLargeInt());
}

void TField::SetAsInteger(int v) {
    // An integer type whose range holds every int takes the value as it stands.
    const TFieldTypeTraits& traits = fieldTypeTraits(m_def.DataType);
    if (traits.valueClass == TValueClass::Int && traits.minValue <= fieldIntMin &&
        traits.maxValue >= fieldIntMax) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setInt(0, m_index, v);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(v));
}

// Null reads 0. Currency is converted to a double and rounded; floats round halves away from zero,
// so 2.5 gives 3 and -2.5 gives -3. Text and bytes are parsed from the trimmed AsString, and a
// text that is no integer throws.
qint64 TField::AsLargeInt() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return 0;
    switch (t->column(m_index).storage) {
    case TStorageClass::Int:
        if (isCurrencyType(m_def.DataType))
            return std::llround(TCurrency::fromRaw(t->intAt(slot, m_index)).toDouble());
        return t->intAt(slot, m_index);
    case TStorageClass::Float:
        return std::llround(t->floatAt(slot, m_index));
    default:
        break;
    }
    bool ok = false;
    const qint64 v = AsString().trimmed().toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(msgEscape(AsString())));
    return v;
}

void TField::SetAsLargeInt(qint64 v) {
    SetValue(QVariant(qlonglong(v)));
}

// Null reads 0.0; currency is scaled from its raw value, while text and bytes must parse as a
// float or the call throws.
double TField::AsFloat() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return 0.0;
    switch (t->column(m_index).storage) {
    case TStorageClass::Int:
        if (isCurrencyType(m_def.DataType))
            return TCurrency::fromRaw(t->intAt(slot, m_index)).toDouble();
        return double(t->intAt(slot, m_index));
    case TStorageClass::Float:
        return t->floatAt(slot, m_index);
    default:
        break;
    }
    double v;
    if (!textToFloat(AsString().trimmed(), v))
        throw EDatabaseError(
            QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(msgEscape(AsString())));
    return v;
}

void TField::SetAsFloat(double v) {
    SetValue(QVariant(v));
}

// A currency field returns its raw value untouched, other integer storage converts exactly with
// fromInt, and everything else passes through AsFloat, so text that is no number throws there.
TCurrency TField::AsCurrency() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return TCurrency();
    if (isCurrencyType(m_def.DataType))
        return TCurrency::fromRaw(t->intAt(slot, m_index));
    if (t->column(m_index).storage == TStorageClass::Int)
        return TCurrency::fromInt(t->intAt(slot, m_index));
    return TCurrency::fromDouble(AsFloat());
}

void TField::SetAsCurrency(TCurrency v) {
    // Only a currency field takes the raw value directly; any other type receives a double, so the
    // fixed-point value passes through double precision.
    if (isCurrencyType(m_def.DataType)) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setInt(0, m_index, v.raw());
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(v.toDouble()));
}

// Any nonzero number reads true; text must be a recognised boolean text or the call throws.
bool TField::AsBoolean() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return false;
    switch (t->column(m_index).storage) {
    case TStorageClass::Int:
        return t->intAt(slot, m_index) != 0;
    case TStorageClass::Float:
        return t->floatAt(slot, m_index) != 0.0;
    default:
        break;
    }
    bool b;
    if (!readBoolText(AsString(), b))
        throw EDatabaseError(
            QStringLiteral("'%1' ist kein gültiger Boolescher Wert").arg(msgEscape(AsString())));
    return b;
}

void TField::SetAsBoolean(bool v) {
    SetValue(QVariant(v));
}

// Float storage holds the date value itself; integer storage goes through AsFloat, which scales
// currency; text must parse as a date or the call throws.
TDateTime TField::AsDateTime() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return 0.0;
    switch (t->column(m_index).storage) {
    case TStorageClass::Float:
        return t->floatAt(slot, m_index);
    case TStorageClass::Int:
        return AsFloat();
    default:
        break;
    }
    double v;
    if (!readDateText(AsString(), v))
        throw EDatabaseError(QStringLiteral("'%1' ist kein gültiges Datum").arg(msgEscape(AsString())));
    return v;
}

void TField::SetAsDateTime(TDateTime v) {
    // Float-stored types take the value directly; other types receive a QDateTime and go through
    // SetValue's conversion.
    if (storageClassOf(m_def.DataType) == TStorageClass::Float) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setFloat(0, m_index, v);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(toQDateTime(v)));
}

// Bytes come back as stored; any other storage returns the UTF-8 encoding of AsString.
QByteArray TField::AsBytes() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return QByteArray();
    if (t->column(m_index).storage == TStorageClass::Bytes)
        return t->bytesAt(slot, m_index);
    return AsString().toUtf8();
}

void TField::SetAsBytes(const QByteArray& v) {
    // A field that does not store bytes receives them decoded as UTF-8 text.
    if (storageClassOf(m_def.DataType) == TStorageClass::Bytes) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setBytes(0, m_index, v);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(QString::fromUtf8(v)));
}

QString TField::Text() const {
    // With OnGetText set, the handler alone supplies the text, asked with display false; AsString
    // is not consulted.
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return AsString();
}

void TField::SetText(const QString& text) {
    // OnSetText, when set, replaces SetAsString entirely, so the handler decides what is written.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// Order of choice: OnGetText asked with display true, then empty for null. Dates use DisplayFormat
// or AsString, and currency defaults to #,##0.00. Other numbers use DisplayFormat through AsFloat
// only when it is set; booleans ignore it.
QString TField::DisplayText() const {
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    if (IsNull())
        return QString();
    const TStorageClass sc = storageClassOf(m_def.DataType);
    if (isDateType(m_def.DataType))
        return DisplayFormat.isEmpty() ? AsString() : formatDateTime(DisplayFormat, AsDateTime());
    if (isCurrencyType(m_def.DataType))
        return formatCurr(DisplayFormat.isEmpty() ? QStringLiteral("#,##0.00") : DisplayFormat, AsCurrency());
    if (!DisplayFormat.isEmpty() && m_def.DataType != ftBoolean &&
        (sc == TStorageClass::Int || sc == TStorageClass::Float))
        return formatFloat(DisplayFormat, AsFloat());
    return AsString();
}

int TBlobField::BlobSize() const {
    // The size is counted on a full copy of the value, and for non-byte fields on its UTF-8 text.
    return int(AsBytes().size());
}

void TBlobField::SaveToStream(QIODevice& out) const {
    const QByteArray bytes = AsBytes();
    // A short write throws with the field name and the device's error text.
    if (out.write(bytes) != bytes.size())
        throw EDatabaseError(QStringLiteral("Feld '%1' konnte nicht geschrieben werden: %2")
                                 .arg(msgEscape(FieldName()), out.errorString()));
}

void TBlobField::LoadFromStream(QIODevice& in) {
    SetAsBytes(in.readAll());
}

void TBlobField::SaveToFile(const QString& fileName) const {
    // The same writer as the table files: a failure or a write-protected file keeps the old file.
    QString error;
    if (!writeFileAtomic(fileName, AsBytes(), &error))
        throw EDatabaseError(error);
}

// The error is checked again after readAll, since a failed read can still return part of the file;
// the field is assigned only after a complete read, so a failure leaves its value unchanged.
void TBlobField::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht gelesen werden: %2")
                                 .arg(msgEscape(fileName), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht gelesen werden: %2")
                                 .arg(msgEscape(fileName), file.errorString()));
    SetAsBytes(bytes);
}
