// Conversions between field values, variants and texts, shared by the engine's units.
// Not part of the public interface.
#pragma once

#include "dataset/field.h"
#include "dataset/tabledata.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// One value in the storage form of a field's column (see TStorageClass).
struct TCell {
    bool null = true;
    qint64 i = 0;
    double f = 0.0;
    QString t;
    QByteArray b;
};

// The field object for a definition: TBlobField for ftBlob, ftMemo and ftWideMemo.
TField* createField(TDataSet* dataSet, const TFieldDef& def, int index);

// Converts a variant into the storage form of `field` (text and numbers read as SetValue does).
// False with a German message in *error when the value does not fit the field.
bool variantToCell(const TField* field, const QVariant& value, TCell& out, QString* error);

// The stored value as a variant of the type field.h promises for the field's type.
QVariant cellValue(const TTableData& table, int slot, const TField* field);

// -1, 0, 1: the stored value against a key of the same column; null sorts first.
int compareCell(const TTableData& table, int slot, int field, const TCell& key);

// Reads a date(-time) literal: the locale's form, else ISO "yyyy-mm-dd[ hh:nn[:ss]]".
bool readDateText(const QString& text, double& out);

// Texts of values as the classic AsString writes them, in the process-wide locale format.
QString currencyToText(qint64 raw);                    // up to four decimals, no grouping
QString dateTimeToText(TFieldType type, double value); // date, time or both (time left out at midnight)
// DisplayFormat patterns: number patterns ("#0.00", "#,##0", "0.00;-0.00;#") and date patterns.
QString formatNumberPattern(const QString& pattern, double value);
QString formatCurrencyPattern(const QString& pattern, qint64 raw); // exact on the currency's decimals
QString formatDatePattern(const QString& pattern, double value);
// Reads a number written with "." or the locale's decimal separator; false when it is none.
bool textToFloat(const QString& text, double& out);
QDateTime dateTimeOf(double value);
double daysOf(const QDateTime& value);
