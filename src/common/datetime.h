// TDateTime (common/currency.h) conversions, date-time texts by pattern and the locale's
// date-time reading. Included by common/formatting.h.
//
// TDateTime counts days since 1899-12-30 00:00; the fraction is the time of day. For values below
// zero the integral part is the day and the absolute fraction the time: -1.25 is 1899-12-29 06:00.
// Times are resolved to the millisecond (rounded, so a sum that misses midnight by a rounding
// error lands on it). toQDateTime gives local times (Qt::LocalTime; a time inside a daylight-saving
// gap is moved by Qt); toTDateTime takes a QDateTime's date and time as they stand, without
// converting between time zones.
#pragma once

#include "common/currency.h"
#include "common/localefmt.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The day number 1970-01-01 (25569).
inline constexpr double UnixDateDelta = 25569.0;

TDateTime toTDateTime(const QDateTime& value); // invalid gives 0
TDateTime toTDateTime(const QDate& value);     // invalid gives 0
TDateTime toTDateTime(const QTime& value);     // fraction of the day; invalid gives 0
QDateTime toQDateTime(TDateTime value);        // local time; invalid for NaN/inf or out-of-range
QDate toQDate(TDateTime value);
QTime toQTime(TDateTime value); // of the rounded value: 0.9999999999 gives 00:00 (of the next day)

// Encoding and decoding. tryEncode* return false (and leave `result` untouched) on invalid parts.
bool tryEncodeDate(int year, int month, int day, TDateTime& result);
bool tryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime encodeDate(int year, int month, int day);             // 0 when invalid
TDateTime encodeTime(int hour, int min, int sec, int msec = 0); // 0 when invalid
// date + time, with the sign rule of negative values (a date before 1899-12-30 subtracts the time).
TDateTime composeDateTime(TDateTime date, TDateTime time);
void decodeDate(TDateTime value, int& year, int& month, int& day);
void decodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
TDateTime dateOf(TDateTime value); // the day, time removed (towards zero)
TDateTime timeOf(TDateTime value); // the absolute fraction
TDateTime nowDateTime();
TDateTime todayDate();

// A date-time as text by pattern. Tokens (case-insensitive): "c" short date + " " + long time (time left
// out at midnight); "d" day, "dd" 2 digits, "ddd"/"dddd" short/long day name, "ddddd" short date,
// "dddddd" long date; "m"/"mm" month, or minutes right after an "h"/"hh" token; "mmm"/"mmmm"
// short/long month name; "yy"/"yyyy" year; "h"/"hh" hour; "n"/"nn" minutes; "s"/"ss" seconds;
// "z"/"zzz" milliseconds; "t" short time, "tt" long time; "am/pm", "a/p", "ampm" (12-hour clock);
// "/" the date separator, ":" the time separator; text in double or single quotes copied as it
// stands; any other character copied. An empty pattern means "c".
QString formatDateTime(const QString& pattern, TDateTime value);
QString formatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs);
QString dateToStr(TDateTime value);     // short date
QString timeToStr(TDateTime value);     // long time
QString dateTimeToStr(TDateTime value); // "c"

// The locale's date-time reading. A date is 1 to 3
// numbers separated by the date separator in the order of the short date format (d-m-y, m-d-y or
// y-m-d); with 2 numbers the year is the current year; a year of 1-2 digits follows the
// two-digit-year window. A time is h:n[:s[.zzz]] with the time separator, optionally followed by
// AM/PM (the locale's strings or "AM"/"PM"). A date-time is a date, optionally followed by blanks
// and a time, or a time alone (day 0). Leading and trailing blanks are ignored.
bool tryStrToDate(const QString& text, TDateTime& result);
bool tryStrToTime(const QString& text, TDateTime& result);
bool tryStrToDateTime(const QString& text, TDateTime& result);
bool tryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& fs);
bool tryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& fs);
bool tryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& fs);
