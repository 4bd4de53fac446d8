// Field kinds, field selections and the conversions between field values and text.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class TField;

// The one-letter kind of a field: "s" text, "i" integer, "b" boolean, "f" float, "c" currency/BCD,
// "d" date/time, "a" autoincrement, "x" blob, "m" memo; empty for another type or no such field
// (also for a null or closed dataset). A name made only of digits is a 0-based field index.
// mode 0 folds "i", "f", "c" and "a" into "n"; mode 1 turns "a" into "i"; any other mode folds
// nothing.
QString fieldKind(const TDataSet* dataSet, const QString& fieldName, int mode = 0);

// Tests a field against kinds (lower-cased first). A text of several characters passes when it
// occurs in the lower-case type name ("int" matches ftSmallint and ftInteger); without a "," that
// is the whole test. A single letter or a comma list passes when it is a whole item sequence of
// the field's letter list ("i" passes integer, currency, BCD and autoinc fields). An absent field
// fails.
bool isFieldKind(const TDataSet* dataSet, const QString& fieldName, const QString& kinds);

// Resolves a field-selection text into list, one entry per line. The entries are separated by the
// separator sepOf detects; "" and "*" alone select every field in field order. An entry is a field
// name, "*" (every field, only the first one expands), "-name" (leave the exactly equal entry
// out), "name->other" (kept as one entry) or "name=value" (kept as one entry). Entries keep the
// order of the text; a repeat (letter case ignored) keeps its first place; empty entries are
// dropped.
void fieldSel(const TDataSet* dataSet, QStringList& list, const QString& selection);
// The entries of fieldSel, each followed by "," ("Nr,Betrag,"); empty for a null or closed dataset.
QString fieldSelText(const TDataSet* dataSet, const QString& selection);

// All field names in field order.
void fieldNames(const TDataSet* dataSet, QStringList& list);
// All field names joined by ";".
QString fieldNameText(const TDataSet* dataSet);

// The field's value. Null gives 0 for numeric and date kinds, false for booleans and an empty text
// otherwise; an absent field (or any failure) gives an empty text.
QVariant getFieldVar(const TDataSet* dataSet, const QString& fieldName);
// AsString; empty for null, for an absent field and on failure.
QString getFieldStr(const TDataSet* dataSet, const QString& fieldName);

// The value as export text: empty for null or absent; ftBlob as "0x" and upper-case hex digits
// (empty for empty content); else AsString, or DisplayText when the field has an OnGetText
// handler; currency and BCD with two decimals, ftFloat with a precision with that many decimals,
// both with the locale's decimal separator. Failures give an empty text.
QString fieldText(const TDataSet* dataSet, const QString& fieldName);
// The same for a field already found (nullptr: an empty text).
QString fieldText(const TField* field);

// Stores a value given as text (or any variant) into the field of the current record. A value
// enclosed in double quotes loses them. A field with an OnSetText handler gets the raw text through
// Text, and the record must already be in edit or insert state for it. Otherwise numbers are read with
// strFloatLoc (an integer field takes them rounded half away from zero), booleans with strBool, dates with
// strDateTime (no date clears the field), memo texts turn their list separator (TAB, "|", "<br>") into line
// breaks, and a blob takes "0x..." as hexadecimal bytes. The record is brought into edit state with dbFunc
// "edit" first (an insert stays an insert; an empty dataset is left alone). An empty value clears the field.
// Only kinds s, n, b, d, m, x are written; failures end quietly.
void setFieldText(TDataSet* dataSet, const QString& fieldName, const QVariant& value);
