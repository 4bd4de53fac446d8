// Tolerant readings of numbers, booleans and dates from texts. They never fail: bad input gives 0
// or false. Writing values as texts is the job of common/formatting.h.
#pragma once

#include "common/currency.h"

#include <QString>

// The boolean words of the whole program, lower case and read in any letter case: the words read
// as true and those read as false.
inline constexpr char trueWords[] = "j,ja,o,oui,y,yes,w,wahr,x,true,an,on";
inline constexpr char falseWords[] = "n,nein,non,no,f,falsch,false,aus,off";

// Leading decimal integer: "12abc" and "12.7" give 12, "-5kg" -5; an invalid first character, an
// empty text or a leading blank give 0. Out-of-range values are cut at the last digit that fits.
int strInt(const QString& text);
// Tolerant real: without "." every "," is a decimal point ("3,5" is 3.5); remaining "," and "'"
// are thousands marks and dropped ("1.234,50" reads as 1.2345); the longest valid prefix counts.
double strFloat(const QString& text);
// strFloat that also reads the locale's decimal separator as a decimal point.
double strFloatLoc(const QString& text);
// "" and "0" are false; a true word (any case) is true; else strInt(text) != 0.
bool strBool(const QString& text);
// Reads a boolean word, blanks around it ignored: true when the text is one, with its value in out.
bool readBoolWord(const QString& text, bool& out);
// The integer part moved one step away from zero when there is a fraction: 2.1 -> 3, -2.1 -> -3.
int roundOut(double value);

// Dates (TDateTime: days since 1899-12-30, fraction = time of day; 0 = no date).
// The locale's short date reading, else "m/d/y" (with "/"), "y-m-d" (with "-") or "d.m.y" (with
// "."), the year read up to the next blank and taken literally (14 is the year 14); else 0.
TDateTime strDate(const QString& text);
// The locale's time reading; failing that the second blank-separated item read the same way; else 0.
TDateTime strTime(const QString& text);
// Blanks trimmed; the locale's date-time reading; failing that strDate of the first blank-separated
// item plus strTime of the rest; any error gives 0.
TDateTime strDateTime(const QString& text);
