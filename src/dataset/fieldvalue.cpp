// Conversions between variants, texts and the stored values of fields.
#include "dataset/fieldvalue.h"

#include "common/convert.h"
#include "common/datetime.h"
#include "common/formatting.h"
#include "common/msgquote.h"

#include <cmath>

namespace {

// The German message for a value that cannot be read; both the shown text and the field name pass
// through msgEscape.
QString badValue(const TField* f, const QString& shown) {
    return QStringLiteral("'%1' ist kein gültiger Wert für Feld '%2'")
        .arg(msgEscape(shown), msgEscape(f->FieldName()));
}

// Integer-class cell from a number; currency keeps ten-thousandths.
bool numberToInt(const TField* f, double v, TCell& out, QString* error) {
    // NaN and infinity are never stored; the message shows them as QString::number writes them.
    if (!std::isfinite(v)) {
        if (error)
            *error = badValue(f, QString::number(v));
        return false;
    }
    qint64 raw;
    if (isCurrencyType(f->DataType())) {
        // Currency keeps the amount times TCurrency::Scale in a qint64; a magnitude whose scaled
        // value reaches about the qint64 limit is rejected before fromDouble is asked to convert
        // it.
        if (std::fabs(v) * double(TCurrency::Scale) >= 9.2233720368547758e18) {
            if (error)
                *error = QStringLiteral("Wert außerhalb des Bereichs für Feld '%1'")
                             .arg(msgEscape(f->FieldName()));
            return false;
        }
        raw = TCurrency::fromDouble(v).raw();
    } else if (f->DataType() == ftBoolean) {
        // Any nonzero number, 0.5 or -1 alike, stores 1.
        raw = v != 0.0 ? 1 : 0;
    } else {
        // The magnitude test keeps llround away from values beyond qint64. Then the value is
        // rounded half away from zero and range-checked, so 2.5 into ftSmallint stores 3, while
        // 40000.0 fails because ftSmallint ends at 32767.
        if (std::fabs(v) > 9.2e18 || !inIntRange(f->DataType(), qint64(std::llround(v)))) {
            if (error)
                *error = QStringLiteral("Wert %1 außerhalb des Bereichs für Feld '%2'")
                             .arg(QString::number(v, 'g', 17), msgEscape(f->FieldName()));
            return false;
        }
        raw = std::llround(v);
    }
    // Only a successful conversion marks the cell as not null.
    out.null = false;
    out.i = raw;
    return true;
}

} // namespace

// The type's blob flag picks the class, so ftBlob, ftMemo and ftWideMemo get a TBlobField; the
// object is allocated with new.
TField* createField(TDataSet* dataSet, const TFieldDef& def, int index) {
    if (isBlobType(def.DataType))
        return new TBlobField(dataSet, def, index);
    return new TField(dataSet, def, index);
}

bool variantToCell(const TField* f, const QVariant& v, TCell& out, QString* error) {
    // Resetting first makes every early `return true` below leave a null cell, and an invalid or
    // null variant stores null.
    out = TCell();
    if (!v.isValid() || v.isNull())
        return true;
    const TFieldType type = f->DataType();
    const int id = v.typeId();
    // The field's storage class, not the variant's type, picks the branch; integer-class fields
    // break out to the code after the switch.
    switch (storageClassOf(type)) {
    case TStorageClass::Text: {
        // Byte arrays are decoded as UTF-8. Booleans, doubles and date-times are rewritten with
        // the locale-aware helpers instead of QVariant's own text, so true becomes boolText(true).
        QString s = id == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        if (id == QMetaType::Bool)
            s = boolText(v.toBool());
        else if (id == QMetaType::Double || id == QMetaType::Float)
            s = floatToStr(v.toDouble());
        else if (id == QMetaType::QDateTime)
            s = dateTimeToStr(toTDateTime(v.toDateTime()));
        // Only the sized text types are limited; memo types share this branch and take any length.
        // For ftString with Size 0 the limit is 20, so a 21-character text fails with a message
        // naming 20 and 21.
        if (isTextType(type) && s.size() > sizedTextWidth(f->Size())) {
            if (error)
                *error = QStringLiteral("Der Text für Feld '%1' ist zu lang: höchstens %2 Zeichen, nicht %3")
                             .arg(msgEscape(f->FieldName()))
                             .arg(sizedTextWidth(f->Size()))
                             .arg(s.size());
            return false;
        }
        // A text field holds a nonempty text or nothing: the empty text is stored as null.
        if (s.isEmpty())
            return true;
        out.null = false;
        out.t = s;
        return true;
    }
    // Blob content has no empty-text rule: any non-null variant is stored as bytes, and a QString
    // is first encoded as UTF-8.
    case TStorageClass::Bytes:
        out.null = false;
        out.b = id == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        return true;
    case TStorageClass::Float: {
        double d = 0;
        // An invalid QDateTime stores null. A QDate counts from midnight. A QTime becomes a
        // fraction of a day, so 12:00 gives 43200000 / 86400000 = 0.5.
        if (id == QMetaType::QDateTime) {
            if (!v.toDateTime().isValid())
                return true;
            d = toTDateTime(v.toDateTime());
        } else if (id == QMetaType::QDate) {
            d = toTDateTime(QDateTime(v.toDate(), QTime(0, 0)));
        } else if (id == QMetaType::QTime) {
            d = v.toTime().msecsSinceStartOfDay() / 86400000.0;
        } else if (id == QMetaType::QString) {
            // Blank text stores null. Otherwise date types read it with readDateText (locale form,
            // then ISO) and ftFloat reads it with textToFloat.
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
            // Other variants (int, double and so on) must convert to double, otherwise the value
            // is reported as bad.
            d = v.toDouble(&ok);
            if (!ok) {
                if (error)
                    *error = badValue(f, v.toString());
                return false;
            }
        }
        // Rejects a non-finite result from any branch, for example a double variant holding
        // infinity.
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
    // Text into integer-class fields. Booleans read words or integers. Plain integer types need an
    // integer text, so "2.0" and "1e3" fail. Currency reads a decimal and goes through
    // numberToInt.
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return true;
        if (type == ftBoolean) {
            bool b;
            if (!readBoolText(s, b)) {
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
                if (!inIntRange(type, n)) {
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
    // A boolean stores one whole unit: Scale in raw ten-thousandths for currency, else 1. The
    // value 1 lies in every integer type's range.
    if (id == QMetaType::Bool) {
        out.null = false;
        out.i = isCurrencyType(type) ? (v.toBool() ? TCurrency::Scale : 0) : (v.toBool() ? 1 : 0);
        return true;
    }
    // Integer variants are not rounded. Currency multiplies by Scale, booleans store nonzero as 1,
    // and other types are range-checked, so 70000 into ftWord fails.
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
        if (!inIntRange(type, n)) {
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
    // Whatever remains (double, float and so on) is rounded and range-checked by numberToInt.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        if (error)
            *error = badValue(f, v.toString());
        return false;
    }
    return numberToInt(f, d, out, error);
}

// Reads by the column's storage, then picks the variant type by the field's type. A null cell
// gives an invalid QVariant.
QVariant cellValue(const TTableData& t, int slot, const TField* f) {
    const int i = f->Index();
    if (t.isNull(slot, i))
        return QVariant();
    const TFieldType type = f->DataType();
    switch (t.column(i).storage) {
    case TStorageClass::Int: {
        const qint64 v = t.intAt(slot, i);
        // Currency returns to a double through TCurrency::fromRaw, undoing the ten-thousandths
        // scaling.
        if (isCurrencyType(type))
            return QVariant(TCurrency::fromRaw(v).toDouble());
        if (type == ftBoolean)
            return QVariant(v != 0);
        if (type == ftLargeint)
            return QVariant(qlonglong(v));
        // ftSmallint, ftWord, ftInteger and ftAutoInc are returned as int; only ftLargeint keeps
        // qlonglong.
        return QVariant(int(v));
    }
    case TStorageClass::Float:
        // Date types turn their TDateTime days into a QDateTime; ftFloat stays a double.
        return isDateType(type) ? QVariant(toQDateTime(t.floatAt(slot, i))) : QVariant(t.floatAt(slot, i));
    case TStorageClass::Text:
        return QVariant(t.textAt(slot, i).toString());
    case TStorageClass::Bytes:
        return QVariant(t.bytesAt(slot, i));
    }
    // Reached only when the column's storage holds a value outside the four classes.
    return QVariant();
}
