// Conversions between field values, variants and texts, shared by the engine's units.
// Not part of the public interface.
#pragma once

#include "dataset/field.h"
#include "dataset/tabledata.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The field object for a definition: TBlobField for ftBlob, ftMemo and ftWideMemo.
TField* createField(TDataSet* dataSet, const TFieldDef& def, int index);

// Converts a variant into the storage form of `field` (text and numbers read as SetValue does).
// False with a German message in *error when the value does not fit the field.
bool variantToCell(const TField* field, const QVariant& value, TCell& out, QString* error);

// The stored value as a variant of the type field.h promises for the field's type.
QVariant cellValue(const TTableData& table, int slot, const TField* field);

// -1, 0, 1: the stored value against a key of the same column; null sorts first.
int compareCell(const TTableData& table, int slot, int field, const TCell& key);

// Reads a boolean: a boolean word (see common/convert.h) or an integer, nonzero being true; blanks
// around it are ignored. False when the text is neither.
bool readBoolText(const QString& text, bool& out);

// Reads a date(-time) literal: the locale's form, else ISO "yyyy-mm-dd[ hh:nn[:ss]]".
bool readDateText(const QString& text, double& out);
// Reads a number written with "." or the locale's decimal separator; false when it is none.
bool textToFloat(const QString& text, double& out);

// The text of a date type's value in the process-wide locale format: ftDate the date, ftTime the
// time, the others both (the time left out at midnight).
QString dateTimeToText(TFieldType type, double value);
