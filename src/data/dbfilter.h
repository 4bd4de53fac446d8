// Filter conditions and record search: building one condition of a dataset's Filter text from a
// field, an operator and a typed value, combining conditions, asking the user for a condition on one
// field, and finding the next record that holds a value. No routine here shows a message.
#pragma once

#include "common/currency.h"

#include <QString>

class TDataSet;

// One condition "[field] op literal " (with a trailing blank), or empty when field, operator or
// value is empty, the field is absent or the value does not fit its kind. Every "'" of the value is
// doubled. Literals by fieldKind mode 0: "s"/"m" quoted in "'"; "n" with "*" removed and unquoted,
// no condition unless it is a number in "." notation; "b" by strBool as "true"/"false", "-1"/"0"
// for a dataset whose class name is exactly "TClientDataSet"; "d" read by the locale's date-time
// reading (below 100 or unreadable: no condition) and written back in the locale's date-time form
// without " 00:00:00", quoted in "'"; "x" with "*" removed, as typed. With a non-empty dialect a date
// is written by dateLiteral with the time. A value "null" (any case) with a dialect, or on a
// dataset whose class name begins with "TTdb", turns "=" into "is" and "<>" into "is not" and stays
// as typed. With "=" on "s"/"m" every "*" becomes "%" and every "?" "_"; with "%" or "_" in the
// literal the operator becomes "like".
QString mkFilter(const TDataSet* dataSet, const QString& fieldName, const QString& op, const QString& dialect,
                 const QString& value);

// A date literal for a filter or SQL dialect (compared in lower case): "mssql" writes 'd/m/yyyy'
// with slashes whatever the locale; another dialect with "sql" 'yyyy-mm-dd'; "acc" #yyyy-mm-dd#;
// any other dialect yyyy-mm-dd unquoted. withTime appends " hh:nn:ss" (the locale's time
// separator); every " 00:00:00" is removed from the result.
QString fmtDateLiteral(TDateTime value, const QString& dialect, bool withTime);
// The text read by strDateTime and written by fmtDateLiteral; empty when no date reading accepts it.
QString dateLiteral(const QString& text, const QString& dialect, bool withTime);

// Puts a condition in front of the dataset's filter and switches filtering on; returns Filtered.
// An empty condition changes nothing. An unfiltered dataset's old text is dropped first. A filter
// that already begins with the condition stays. The old text is enclosed in parentheses unless it
// is one balanced group, and the condition when it holds an "or" outside parentheses, so both keep
// their meaning under " and ". A condition the dataset rejects is swallowed.
bool addFilter(TDataSet* dataSet, const QString& condition);

// Sets the dataset's filter from a condition typed for one field; returns true when a filter was
// set or filtering switched off. The value "?" asks with an input box (cancel: false). A "+"
// extends the dataset's present filter text; an empty value or "*" switches filtering off.
// A leading "<", ">", "=", "<=", ">=" or "<>" is the operator ("=" by default). "null" is left
// unquoted ("is"/"is not" on "TTdb..." datasets). Text values with "=" test the beginning ("*" and
// "?" are wildcards, giving "like"); text and date values are quoted with "'" doubled inside.
// A filter the dataset rejects puts the previous one back and gives false.
bool askFilter(TDataSet* dataSet, const QString& fieldName, const QString& value);

// Moves to the next record holding the search text and returns true; false (cursor back where it
// was) when none does. "fields=value" restricts the search to a field selection ("*" or empty: all
// fields); enclosing double quotes of the value are removed. A field matches when the value equals
// its export text or DisplayText (letter case ignored) or, unless wholeValues, occurs in its export
// text. direction 0 searches from the first record, above 0 forwards from the next record, below 0
// backwards from the prior record. Controls are disabled during the walk.
bool dbSearch(TDataSet* dataSet, const QString& searchText, int direction, bool wholeValues);
