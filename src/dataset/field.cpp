#include "dataset/field.h"
#include "common/formatting.h"
#include "common/msgquote.h"
#include "dataset/dataset.h"
#include "dataset/dataset_p.h"
#include "dataset/fieldvalue.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <cmath>
#include <limits>

namespace {

bool isTextType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString;
}

bool isCurrencyType(TFieldType t) {
    return t == ftCurrency || t == ftBCD;
}

bool isDateType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

int textWidth(const TFieldDef& def) {
    return def.Size > 0 ? def.Size : 20;
}

int textWidth(const TField* f) {
    return f->Size() > 0 ? f->Size() : 20;
}

bool readBool(const QString& text, bool& out) {
    const QString s = text.trimmed().toLower();
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("ja"), QStringLiteral("yes"),
                                    QStringLiteral("wahr"), QStringLiteral("1"),  QStringLiteral("-1"),
                                    QStringLiteral("j"),    QStringLiteral("y")};
    static const QStringList no = {QStringLiteral("false"),  QStringLiteral("nein"), QStringLiteral("no"),
                                   QStringLiteral("falsch"), QStringLiteral("0"),    QStringLiteral("n")};
    if (yes.contains(s)) {
        out = true;
        return true;
    }
    if (no.contains(s)) {
        out = false;
        return true;
    }
    return false;
}

bool intRange(TFieldType t, qint64 v) {
    switch (t) {
    case ftSmallint:
        return v >= -32768 && v <= 32767;
    case ftWord:
        return v >= 0 && v <= 65535;
    case ftInteger:
    case ftAutoInc:
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    default:
        return true;
    }
}

QString badValue(const TField* f, const QString& shown) {
    return QStringLiteral("'%1' ist kein gültiger Wert für Feld '%2'")
        .arg(msgEscape(shown), msgEscape(f->FieldName()));
}

// Integer-class cell from a number; currency keeps ten-thousandths.
bool numberToInt(const TField* f, double v, TCell& out, QString* error) {
    if (!std::isfinite(v)) {
        if (error)
            *error = badValue(f, QString::number(v));
        return false;
    }
    qint64 raw;
    if (isCurrencyType(f->DataType())) {
        if (std::fabs(v) * double(TCurrency::Scale) >= 9.2233720368547758e18) {
            if (error)
                *error = QStringLiteral("Wert außerhalb des Bereichs für Feld '%1'")
                             .arg(msgEscape(f->FieldName()));
            return false;
        }
        raw = TCurrency::fromDouble(v).raw();
    } else if (f->DataType() == ftBoolean) {
        raw = v != 0.0 ? 1 : 0;
    } else {
        if (std::fabs(v) > 9.2e18 || !intRange(f->DataType(), qint64(std::llround(v)))) {
            if (error)
                *error = QStringLiteral("Wert %1 außerhalb des Bereichs für Feld '%2'")
                             .arg(QString::number(v, 'g', 17), msgEscape(f->FieldName()));
            return false;
        }
        raw = std::llround(v);
    }
    out.null = false;
    out.i = raw;
    return true;
}

} // namespace

// --- shared conversions

TField* createField(TDataSet* dataSet, const TFieldDef& def, int index) {
    if (def.DataType == ftBlob || def.DataType == ftMemo || def.DataType == ftWideMemo)
        return new TBlobField(dataSet, def, index);
    return new TField(dataSet, def, index);
}

bool variantToCell(const TField* f, const QVariant& v, TCell& out, QString* error) {
    out = TCell();
    if (!v.isValid() || v.isNull())
        return true;
    const TFieldType type = f->DataType();
    const int id = v.typeId();
    switch (storageClassOf(type)) {
    case TStorageClass::Text: {
        QString s = id == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        if (id == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (id == QMetaType::Double || id == QMetaType::Float)
            s = floatToStr(v.toDouble());
        else if (id == QMetaType::QDateTime)
            s = dateTimeToText(ftDateTime, daysOf(v.toDateTime()));
        if (isTextType(type) && s.size() > textWidth(f)) {
            if (error)
                *error = QStringLiteral("Der Text für Feld '%1' ist zu lang: höchstens %2 Zeichen, nicht %3")
                             .arg(msgEscape(f->FieldName()))
                             .arg(textWidth(f))
                             .arg(s.size());
            return false;
        }
        // An empty text is no value, as in the class library's string fields.
        if (s.isEmpty())
            return true;
        out.null = false;
        out.t = s;
        return true;
    }
    case TStorageClass::Bytes:
        out.null = false;
        out.b = id == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        return true;
    case TStorageClass::Float: {
        double d = 0;
        if (id == QMetaType::QDateTime) {
            if (!v.toDateTime().isValid())
                return true;
            d = daysOf(v.toDateTime());
        } else if (id == QMetaType::QDate) {
            d = daysOf(QDateTime(v.toDate(), QTime(0, 0)));
        } else if (id == QMetaType::QTime) {
            d = v.toTime().msecsSinceStartOfDay() / 86400000.0;
        } else if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return true;
            const bool ok = isDateType(type) ? readDateText(s, d) : textToFloat(s, d);
            if (!ok) {
                if (error)
                    *error = badValue(f, s);
                return false;
            }
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok) {
                if (error)
                    *error = badValue(f, v.toString());
                return false;
            }
        }
        if (!std::isfinite(d)) {
            if (error)
                *error = badValue(f, v.toString());
            return false;
        }
        out.null = false;
        out.f = d;
        return true;
    }
    case TStorageClass::Int:
        break;
    }
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return true;
        if (type == ftBoolean) {
            bool b;
            if (!readBool(s, b)) {
                if (error)
                    *error = badValue(f, s);
                return false;
            }
            out.null = false;
            out.i = b ? 1 : 0;
            return true;
        }
        if (!isCurrencyType(type)) {
            bool ok = false;
            const qint64 n = s.toLongLong(&ok);
            if (ok) {
                if (!intRange(type, n)) {
                    if (error)
                        *error = QStringLiteral("Wert %1 außerhalb des Bereichs für Feld '%2'")
                                     .arg(msgEscape(s), msgEscape(f->FieldName()));
                    return false;
                }
                out.null = false;
                out.i = n;
                return true;
            }
            if (error)
                *error = badValue(f, s);
            return false;
        }
        double d;
        if (!textToFloat(s, d)) {
            if (error)
                *error = badValue(f, s);
            return false;
        }
        return numberToInt(f, d, out, error);
    }
    if (id == QMetaType::Bool) {
        out.null = false;
        out.i = isCurrencyType(type) ? (v.toBool() ? TCurrency::Scale : 0) : (v.toBool() ? 1 : 0);
        return true;
    }
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt ||
        id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort) {
        const qint64 n = v.toLongLong();
        if (isCurrencyType(type)) {
            out.null = false;
            out.i = n * TCurrency::Scale;
            return true;
        }
        if (type == ftBoolean) {
            out.null = false;
            out.i = n != 0;
            return true;
        }
        if (!intRange(type, n)) {
            if (error)
                *error = QStringLiteral("Wert %1 außerhalb des Bereichs für Feld '%2'")
                             .arg(n)
                             .arg(msgEscape(f->FieldName()));
            return false;
        }
        out.null = false;
        out.i = n;
        return true;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        if (error)
            *error = badValue(f, v.toString());
        return false;
    }
    return numberToInt(f, d, out, error);
}

QVariant cellValue(const TTableData& t, int slot, const TField* f) {
    const int i = f->Index();
    if (t.isNull(slot, i))
        return QVariant();
    switch (f->DataType()) {
    case ftLargeint:
        return QVariant(qlonglong(t.intAt(slot, i)));
    case ftBoolean:
        return QVariant(t.intAt(slot, i) != 0);
    case ftCurrency:
    case ftBCD:
        return QVariant(TCurrency::fromRaw(t.intAt(slot, i)).toDouble());
    case ftFloat:
        return QVariant(t.floatAt(slot, i));
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return QVariant(dateTimeOf(t.floatAt(slot, i)));
    case ftBlob:
        return QVariant(t.bytesAt(slot, i));
    default:
        break;
    }
    switch (t.column(i).storage) {
    case TStorageClass::Int:
        return QVariant(int(t.intAt(slot, i)));
    case TStorageClass::Text:
        return QVariant(t.textAt(slot, i).toString());
    case TStorageClass::Float:
        return QVariant(t.floatAt(slot, i));
    case TStorageClass::Bytes:
        return QVariant(t.bytesAt(slot, i));
    }
    return QVariant();
}

// --- TField

TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : m_dataSet(dataSet), m_def(def), m_index(index) {
    Required = def.Required;
}

TField::~TField() = default;

int TField::EffectiveDisplayWidth() const {
    if (DisplayWidth > 0)
        return DisplayWidth;
    switch (m_def.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return textWidth(m_def);
    case ftSmallint:
        return 6;
    case ftWord:
        return 5;
    case ftLargeint:
        return 20;
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
    case ftTimeStamp:
        return 18;
    default:
        return 10;
    }
}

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

void TField::SetValue(const QVariant& v) {
    TDataSet::Impl* d = m_dataSet->d.get();
    d->checkWritable(this);
    TCell cell;
    QString error;
    if (!variantToCell(this, v, cell, &error))
        throw EDatabaseError(error);
    TTableData& t = d->buf;
    if (cell.null) {
        t.setNull(0, m_index);
    } else {
        switch (t.column(m_index).storage) {
        case TStorageClass::Int:
            t.setInt(0, m_index, cell.i);
            break;
        case TStorageClass::Float:
            t.setFloat(0, m_index, cell.f);
            break;
        case TStorageClass::Text:
            t.setText(0, m_index, cell.t);
            break;
        case TStorageClass::Bytes:
            t.setBytes(0, m_index, cell.b);
            break;
        }
    }
    d->afterWrite(this);
}

QString TField::AsString() const {
    const TTableData* t;
    int slot;
    if (!m_dataSet->d->readPos(t, slot, m_index) || t->isNull(slot, m_index))
        return QString();
    switch (m_def.DataType) {
    case ftBoolean:
        return t->intAt(slot, m_index) ? QStringLiteral("True") : QStringLiteral("False");
    case ftCurrency:
    case ftBCD:
        return currencyToText(t->intAt(slot, m_index));
    case ftFloat:
        return floatToStr(t->floatAt(slot, m_index));
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return dateTimeToText(m_def.DataType, t->floatAt(slot, m_index));
    case ftBlob:
        return QString::fromLatin1(t->bytesAt(slot, m_index));
    default:
        break;
    }
    if (t->column(m_index).storage == TStorageClass::Text)
        return t->textAt(slot, m_index).toString();
    return QString::number(t->intAt(slot, m_index));
}

void TField::SetAsString(const QString& s) {
    // The common case of a text that fits skips the variant conversion.
    if (isTextType(m_def.DataType) && !s.isEmpty() && s.size() <= textWidth(m_def)) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setText(0, m_index, s);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(s));
}

int TField::AsInteger() const {
    return int(AsLargeInt());
}

void TField::SetAsInteger(int v) {
    const TFieldType t = m_def.DataType;
    if (t == ftInteger || t == ftLargeint || t == ftAutoInc) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setInt(0, m_index, v);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(v));
}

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
    if (isCurrencyType(m_def.DataType)) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setInt(0, m_index, v.raw());
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(v.toDouble()));
}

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
    if (!readBool(AsString(), b))
        throw EDatabaseError(
            QStringLiteral("'%1' ist kein gültiger Boolescher Wert").arg(msgEscape(AsString())));
    return b;
}

void TField::SetAsBoolean(bool v) {
    SetValue(QVariant(v));
}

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
    if (storageClassOf(m_def.DataType) == TStorageClass::Float) {
        TDataSet::Impl* d = m_dataSet->d.get();
        d->checkWritable(this);
        d->buf.setFloat(0, m_index, v);
        d->afterWrite(this);
        return;
    }
    SetValue(QVariant(dateTimeOf(v)));
}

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
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return AsString();
}

void TField::SetText(const QString& text) {
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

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
        return DisplayFormat.isEmpty() ? AsString() : formatDatePattern(DisplayFormat, AsDateTime());
    if (isCurrencyType(m_def.DataType))
        return formatCurrencyPattern(DisplayFormat.isEmpty() ? QStringLiteral("#,##0.00") : DisplayFormat,
                                     AsCurrency().raw());
    if (!DisplayFormat.isEmpty() && m_def.DataType != ftBoolean &&
        (sc == TStorageClass::Int || sc == TStorageClass::Float))
        return formatNumberPattern(DisplayFormat, AsFloat());
    return AsString();
}

// --- TBlobField

int TBlobField::BlobSize() const {
    return int(AsBytes().size());
}

void TBlobField::SaveToStream(QIODevice& out) const {
    const QByteArray bytes = AsBytes();
    if (out.write(bytes) != bytes.size())
        throw EDatabaseError(QStringLiteral("Feld '%1' konnte nicht geschrieben werden: %2")
                                 .arg(msgEscape(FieldName()), out.errorString()));
}

void TBlobField::LoadFromStream(QIODevice& in) {
    SetAsBytes(in.readAll());
}

void TBlobField::SaveToFile(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht geschrieben werden: %2")
                                 .arg(msgEscape(fileName), file.errorString()));
    SaveToStream(file);
    if (!file.commit())
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht geschrieben werden: %2")
                                 .arg(msgEscape(fileName), file.errorString()));
}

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
