// Values written as texts: number patterns (formatFloat, formatCurr, formatText), the general
// number text (floatToStr) with the process-wide locale settings (common/localefmt.h), and the
// texts of variants, integers, booleans and fixed two-decimal numbers. Date-time formatting and the
// TDateTime conversions are in common/datetime.h, included here. Reading texts back is the job of
// common/convert.h.
#pragma once

#include "common/currency.h"
#include "common/datetime.h"
#include "common/localefmt.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// A number as text by pattern. The pattern has up to three sections "positive;negative;zero":
// - "0" a digit always written, "#" a digit written only when significant, "." the position of the
//   locale's decimal separator, "," anywhere among the placeholders groups the integer digits with
//   the locale's thousands separator, "E+"/"E-"/"e+"/"e-" followed by "0"s a scientific exponent;
//   text in double or single quotes and any other character is copied as it stands.
// - The value is rounded half away from zero on its decimal value (15 significant digits, so 1.005
//   and 0.125 round up) to the decimals of the positive section.
// - A value that rounds to zero uses the zero section; an empty or missing negative section means
//   the positive one with a leading "-", an empty or missing zero section the positive one.
// Examples on a "," locale: "#0.00" of 1234.5 "1234,50"; "#,##0" of 1200000 "1.200.000";
// "0.00;;#" of 0 "" and of -1.5 "-1,50". An empty pattern gives floatToStr(value).
QString formatFloat(const QString& pattern, double value);
QString formatFloat(const QString& pattern, double value, const TFormatSettings& fs);
// formatCurr: the same pattern rules on the exact decimal value of the currency.
QString formatCurr(const QString& pattern, TCurrency value);
QString formatCurr(const QString& pattern, TCurrency value, const TFormatSettings& fs);

// Arguments as text by a format: "%" ["index:"] ["-"] [width] ["." precision] type, width and
// precision may be "*" (taken from the next argument); "%%" is a percent sign. Types:
//   d  integer, precision = minimum digits (zero-padded)      u  like d, unsigned
//   x  upper-case hexadecimal, precision = minimum digits ("%2.2x" of 10 gives "0A")
//   f  fixed, precision decimals (default 2)                    n  like f with thousands separators
//   e  scientific (precision significant digits, default 15)   g  general (shortest, 15 digits)
//   m  money: currency string placed per currencyFormat        s  text, precision = maximum length
//   p  pointer-sized hexadecimal (8 digits)
// f, n, m, e, g use the locale's decimal separator and round half away from zero. Width pads with
// blanks on the left ("-": on the right). Numeric arguments may be int, qint64, double, bool or a
// text (read with strFloat); a null argument formats as an empty text for f/n/m/e/g/d/x ("%2.2n"
// of an empty field prints nothing). Missing arguments format as empty; no exception is thrown.
// Examples: formatText("%2.2n", {1234.5}) "1,234.50" (English); formatText("%.*f", {3, 2.5}) "2.500";
// formatText("%2.2x%2.2x%2.2x", {255, 128, 0}) "FF8000".
QString formatText(const QString& format, const QVariantList& args);
QString formatText(const QString& format, const QVariantList& args, const TFormatSettings& fs);

// floatToStr: general format with up to 15 significant digits, the locale's decimal separator, no
// grouping. Fixed form ("0,00001", "123456789012345") when the value is at least 0.00001 and its
// integer digits fit the 15 digits; otherwise exponent form ("1,5E20", "1E15", "1E-6").
QString floatToStr(double value);
QString floatToStr(double value, const TFormatSettings& fs);
// currToStr: up to 4 decimals, trailing zeros dropped, the locale's decimal separator.
QString currToStr(TCurrency value);
QString currToStr(TCurrency value, const TFormatSettings& fs);
// The locale's general reading of a real: optional blanks, sign, digits with the
// locale's decimal separator, optional exponent; the whole text must be used. False on failure.
bool tryStrToFloat(const QString& text, double& result);
bool tryStrToFloat(const QString& text, double& result, const TFormatSettings& fs);

// ---- Values as texts ----------------------------------------------------------------------------

// The default true/false texts of boolStr.
inline constexpr char boolPair[] = "1,0";
// The variant as text; null and any value whose conversion fails give "". Texts as they stand;
// booleans as boolText; integers in decimal; doubles with floatToStr; date-times and dates with
// dateTimeToStr, times with timeToStr; byte arrays read as Windows-1252 (fromAnsi); anything else
// through QVariant's own text conversion.
QString varStr(const QVariant& value);
// Decimal text, "-" for negative numbers.
QString intStr(qint64 value);
// Item 1 of the pair for true, item 2 for false (separator detected with sepOf); an empty pair
// means boolPair.
QString boolStr(bool flag, const QString& pair = QString());
// The text a boolean value is written as: "True" or "False".
QString boolText(bool value);
// The number with two decimals, "." as decimal point, no grouping, "-" for negatives; 0 gives "0.00".
QString floatText(double value);
// floatText(strFloat(text)).
QString numText(const QString& text);
