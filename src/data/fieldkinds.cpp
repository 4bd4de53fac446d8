/*
 * Maps each field type to a one-letter kind and uses those letters to test, select, read and write
 * fields. The letters come from fieldTypeTraits: fieldKind folds them for callers, while
 * isFieldKind widens them through kindLetterList so that a field also passes broader kinds.
 * Lookups through findFieldOrIndex accept a 0-based index written as digits, but getFieldVar,
 * getFieldStr and fieldText look fields up by name only. setFieldText parses the text by kind,
 * brings the record into edit state, and hands the converted value to assignConverted, which picks
 * the typed setter.
 */
#include "data/fieldkinds.h"

#include "common/convert.h"
#include "common/formatting.h"
#include "common/strutil.h"
#include "data/blob.h"
#include "data/dbfunc.h"
#include "dataset/dataset.h"
#include "dataset/dberror.h"

#include <cmath>

namespace {

// A type whose traits carry no kind letter (kind 0) gives an empty text, which fieldKind passes on
// as "no kind".
QString kindLetter(TFieldType type) {
    const char kind = fieldTypeTraits(type).kind;
    return kind ? QString(QLatin1Char(kind)) : QString();
}

// The letters a field of that type passes in isFieldKind.
QString kindLetterList(TFieldType type) {
    // Example: a currency field gives "c,i,n,f", so isFieldKind with "i" or "n" passes it, while
    // an ftFloat field gives "n,f" and fails "i". Types not listed here keep their single letter.
    const QString letter = kindLetter(type);
    if (letter == QLatin1String("s"))
        return QStringLiteral("s,t");
    if (letter == QLatin1String("i"))
        return QStringLiteral("i,n");
    if (letter == QLatin1String("f"))
        return QStringLiteral("n,f");
    if (letter == QLatin1String("c"))
        return QStringLiteral("c,i,n,f");
    if (letter == QLatin1String("a"))
        return QStringLiteral("i,n,a");
    if (letter == QLatin1String("m"))
        return QStringLiteral("m,t");
    return letter;
}

// A field by name, or by 0-based index when the name is made only of digits.
TField* findFieldOrIndex(const TDataSet* ds, const QString& name) {
    if (!ds || name.isEmpty())
        return nullptr;
    // Example: "2" takes the third field; "7" on a five-field dataset gives nullptr rather than a
    // search for a field named "7".
    if (isDigits(name)) {
        const int index = strInt(name);
        return index >= 0 && index < ds->FieldCount() ? ds->Fields(index) : nullptr;
    }
    return ds->FindField(name);
}

// setFieldText and getFieldVar use mode 0, so every numeric type reaches a single "n" branch
// there.
QString foldKind(const QString& letter, int mode) {
    if (mode == 0 && (letter == QLatin1String("i") || letter == QLatin1String("f") ||
                      letter == QLatin1String("c") || letter == QLatin1String("a")))
        return QStringLiteral("n");
    if (mode == 1 && letter == QLatin1String("a"))
        return QStringLiteral("i");
    return letter;
}

// Expects a kind already folded with mode 0; any kind other than n, b or d (text, memo, or a blob
// given without "0x") is stored as a string.
void assignConverted(TField* field, const QString& kind, const QVariant& value) {
    if (kind == QLatin1String("n")) {
        const double v = value.toDouble();
        // Converting a number beyond 64 bits (currency keeps four decimals more) or not finite is
        // undefined; such a number is refused like any other value the field cannot take.
        const double limit = 9223372036854775808.0 / (isCurrencyType(field->DataType()) ? 10000.0 : 1.0);
        // The negated test also refuses NaN, because every comparison with NaN is false. Example:
        // for currency the limit is 2^63 / 10000, about 9.22e14, so 1e15 is refused, while ftFloat
        // takes any value.
        if (field->DataType() != ftFloat && !(std::fabs(v) < limit))
            throw EDatabaseError(QStringLiteral("Zahl außerhalb des Bereichs: %1").arg(field->FieldName()));
        // qRound64 rounds halves away from zero for the integer branch: 2.5 becomes 3 and -2.5
        // becomes -3.
        if (isCurrencyType(field->DataType()))
            field->SetAsCurrency(TCurrency::fromDouble(v));
        else if (field->DataType() == ftFloat)
            field->SetAsFloat(v);
        else
            field->SetAsLargeInt(qRound64(v));
    } else if (kind == QLatin1String("b")) {
        field->SetAsBoolean(value.toBool());
    } else if (kind == QLatin1String("d")) {
        field->SetAsDateTime(value.toDouble());
    } else {
        field->SetAsString(value.toString());
    }
}

} // namespace

QString fieldKind(const TDataSet* dataSet, const QString& fieldName, int mode) {
    const TField* field = findFieldOrIndex(dataSet, fieldName);
    return field ? foldKind(kindLetter(field->DataType()), mode) : QString();
}

bool isFieldKind(const TDataSet* dataSet, const QString& fieldName, const QString& kinds) {
    const TField* field = findFieldOrIndex(dataSet, fieldName);
    if (!field)
        return false;
    const QString k = kinds.toLower();
    // A single letter skips the type-name test, and a longer text without a comma is matched only
    // against the type name and never reaches the letter list.
    if (k.length() > 1) {
        if (fieldTypeName(field->DataType()).toLower().contains(k))
            return true;
        if (!k.contains(QLatin1Char(',')))
            return false;
    }
    // Example: kinds "i" on an autoinc field is looked up in "i,n,a" and passes.
    return inList(k, kindLetterList(field->DataType()));
}

void fieldSel(const TDataSet* dataSet, QStringList& list, const QString& selection) {
    list.clear();
    if (!dataSet)
        return;
    if (selection.isEmpty() || selection == QLatin1String("*")) {
        dataSet->GetFieldNames(list);
        return;
    }
    // commaForm is the original text with "," as separator and serves only the "-name" lookup;
    // expanded differs from it in that its first "*" has become the field list.
    const QString sep = sepOf(selection);
    QString commaForm = selection;
    commaForm.replace(sep, QStringLiteral(","));

    QString expanded = selection;
    const int star = expanded.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        QStringList names;
        dataSet->GetFieldNames(names);
        expanded.replace(star, 1, names.join(sep));
    }
    list = expanded.split(sep);

    // Walking backwards lets removeAt leave the entries still to be visited in place, and the
    // duplicate test only looks at earlier entries, so the first occurrence survives. Example with
    // fields Nr, Betrag, Datum and ";" detected: "*;-Betrag" expands to Nr;Betrag;Datum;-Betrag,
    // "-Betrag" goes for its dash, Betrag because "-Betrag" is in commaForm, leaving Nr, Datum.
    for (int i = list.size() - 1; i >= 0; --i) {
        const QString& line = list.at(i);
        bool drop =
            line.isEmpty() || line.startsWith(QLatin1Char('-')) || inList(QLatin1Char('-') + line, commaForm);
        for (int j = 0; !drop && j < i; ++j)
            drop = list.at(j).compare(line, Qt::CaseInsensitive) == 0;
        if (drop)
            list.removeAt(i);
    }
}

QString fieldSelText(const TDataSet* dataSet, const QString& selection) {
    if (!dataSet || !dataSet->Active())
        return QString();
    QStringList list;
    fieldSel(dataSet, list, selection);
    QString text;
    for (const QString& entry : list)
        text += entry + QLatin1Char(',');
    return text;
}

void fieldNames(const TDataSet* dataSet, QStringList& list) {
    list.clear();
    if (dataSet)
        dataSet->GetFieldNames(list);
}

QString fieldNameText(const TDataSet* dataSet) {
    QStringList list;
    fieldNames(dataSet, list);
    return list.join(QLatin1Char(';'));
}

QVariant getFieldVar(const TDataSet* dataSet, const QString& fieldName) {
    try {
        const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
        if (!field)
            return QString();
        if (!field->IsNull())
            return field->Value();
        // Only a null value reaches the kind lookup; text, memo and blob kinds fall through to the
        // empty text.
        const QString kind = fieldKind(dataSet, fieldName, 0);
        if (kind == QLatin1String("n") || kind == QLatin1String("d"))
            return 0;
        if (kind == QLatin1String("b"))
            return false;
    } catch (const std::exception&) {
    }
    return QString();
}

QString getFieldStr(const TDataSet* dataSet, const QString& fieldName) {
    try {
        const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
        if (field && !field->IsNull())
            return field->AsString();
    } catch (const std::exception&) {
    }
    return QString();
}

QString fieldText(const TDataSet* dataSet, const QString& fieldName) {
    try {
        return fieldText(dataSet ? dataSet->FindField(fieldName) : nullptr);
    } catch (const std::exception&) {
    }
    return QString();
}

QString fieldText(const TField* field) {
    try {
        if (!field || field->IsNull())
            return QString();
        // A blob is read through blobHex instead of AsString, so an empty blob gives an empty text
        // rather than a bare "0x".
        if (field->DataType() == ftBlob) {
            const QString hex = blobHex(field->DataSet(), field->FieldName());
            return hex.isEmpty() ? QString() : QStringLiteral("0x") + hex;
        }
        QString text = field->OnGetText ? field->DisplayText() : field->AsString();
        // The currency format replaces even the DisplayText of an OnGetText handler; a float is
        // re-read with strFloat and printed with Precision decimals, so Precision 2 turns 3.14159
        // into 3.14.
        if (isCurrencyType(field->DataType()))
            text = formatCurr(QStringLiteral("0.00"), field->AsCurrency());
        else if (field->DataType() == ftFloat && field->Precision() > 0)
            text = formatText(QStringLiteral("%.*f"), {field->Precision(), strFloat(text)});
        return text;
    } catch (const std::exception&) {
    }
    return QString();
}

void setFieldText(TDataSet* dataSet, const QString& fieldName, const QVariant& value) {
    try {
        const QString kind = fieldKind(dataSet, fieldName, 0);
        // After folding, only s, n, b, d, m and x are written; an absent field gives an empty kind
        // and returns here, so field below is never null.
        if (kind.isEmpty() || !QStringLiteral("snbdmx").contains(kind))
            return;
        TField* field = findFieldOrIndex(dataSet, fieldName);

        QString raw = varStr(value);
        // A lone double quote is shorter than two characters and stays; a quoted 12 becomes 12.
        if (raw.length() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"')))
            raw = raw.mid(1, raw.length() - 2);

        if (field->OnSetText) {
            field->SetText(raw);
            return;
        }

        QVariant converted = raw;
        if (kind == QLatin1String("n")) {
            converted = strFloatLoc(raw);
        } else if (kind == QLatin1String("b")) {
            converted = strBool(raw);
        } else if (kind == QLatin1String("d")) {
            const TDateTime dt = strDateTime(raw);
            // A zero date means strDateTime found no date; the empty text then makes the test
            // below clear the field.
            converted = dt == 0 ? QVariant(QString()) : QVariant(dt);
        } else if (kind == QLatin1String("m")) {
            // Undoes the line-break mark of the delimited export: a "," list is read as TAB and a
            // ";" list as "|", so only TAB, "|" and "<br>" ever turn into line breaks.
            QString sep = sepOf(raw);
            if (sep == QLatin1String(","))
                sep = QStringLiteral("\t");
            else if (sep == QLatin1String(";"))
                sep = QStringLiteral("|");
            QString lines = raw;
            lines.replace(sep, QStringLiteral("\r\n"));
            converted = lines;
        }

        // When dbFunc refuses edit state, the field is left as it was.
        if (!dbFunc(dataSet, QStringLiteral("edit"), 0))
            return;

        // Both an empty input and a conversion that prints empty (the missing date) clear the
        // field. A blob text without "0x" goes to assignConverted and is stored as a string.
        if (!raw.isEmpty() && !varStr(converted).isEmpty()) {
            if (kind == QLatin1String("x") && raw.startsWith(QLatin1String("0x")))
                hexToBlob(raw, dataSet, field->FieldName());
            else
                assignConverted(field, kind, converted);
        } else {
            field->Clear();
        }
    } catch (const std::exception&) {
    }
}
