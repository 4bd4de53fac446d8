/*
 * Reads numbers, booleans and dates from texts and never fails: each reader takes the longest
 * usable start of the text and falls back to 0 or false. strFloat and strFloatLoc first rewrite
 * separators in strFloatSteps and then parse with leadingReal. The date readers try the locale's
 * reading from common/datetime first, and only then split the text by hand, with cutAt taking off
 * one field at a time.
 */
#include "common/convert.h"

#include "common/datetime.h"
#include "common/localefmt.h"
#include "common/strutil.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The real number of the longest valid prefix "[sign] digits [. digits] [e [sign] digits]" of a
// text with "." as decimal point; 0 when no digit starts it.
double leadingReal(const QString& text) {
    const int n = int(text.size());
    int i = 0;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // The exponent counts only when a digit follows it, so "1e" and "2e+" end before the "e" and
    // give 1 and 2.
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    const QByteArray ascii = text.left(end).toLatin1();
    // QByteArray::toDouble ignores the C locale (strtod would read "2.5" as 2 under de_DE).
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    // An exponent too large for a double, as in "1e999", gives 0 instead of infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

double strFloatSteps(QString s, bool locale) {
    // Commas become decimal points only in a text without a "." and before the commas are dropped
    // below; otherwise "3,5" would read as 35.
    if (!s.contains(QLatin1Char('.')))
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (locale) {
        const QChar dec = formatSettings().decimalSeparator;
        if (dec != QLatin1Char('.'))
            s.replace(dec, QLatin1Char('.'));
    }
    // Any commas and apostrophes still left count as thousands marks: "1'000.5" reads as 1000.5.
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char('\''));
    return leadingReal(s);
}

// The part of `rest` up to the next `sep` (all of it when none); `rest` loses it and the separator.
QString cutAt(QString& rest, QChar sep) {
    const int at = rest.indexOf(sep);
    QString part;
    if (at < 0) {
        part = rest;
        rest.clear();
    } else {
        part = rest.left(at);
        rest.remove(0, at + 1);
    }
    return part;
}

} // namespace

int strInt(const QString& text) {
    const int n = int(text.size());
    int i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Accumulate as a negative number so that INT_MIN fits; stop at the digit that overflows.
    qint64 v = 0;
    // The digits build a positive number whose limit is one higher for negatives, so "-2147483648"
    // gives the int minimum. A digit that would pass the limit ends the reading: "3000000000"
    // gives 300000000.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<int>::min()) : qint64(std::numeric_limits<int>::max());
    while (i < n && isDigit(text[i])) {
        const qint64 next = v * 10 + (text[i].unicode() - '0');
        if (next > limit)
            break;
        v = next;
        ++i;
    }
    return int(negative ? -v : v);
}

double strFloat(const QString& text) {
    return strFloatSteps(text, false);
}

double strFloatLoc(const QString& text) {
    return strFloatSteps(text, true);
}

bool strBool(const QString& text) {
    if (text.isEmpty() || text == QLatin1String("0"))
        return false;
    // A true word must match a whole list entry after lowering the case. Other texts count by
    // their leading integer, so "00" and "nein" are false and "2" or "-1" are true.
    if (inList(text.toLower(), QString::fromLatin1(trueWords)))
        return true;
    return strInt(text) != 0;
}

bool readBoolWord(const QString& text, bool& out) {
    const QString word = text.trimmed().toLower();
    // A comma is refused before the lookup because the word lists themselves separate their
    // entries with commas.
    if (word.isEmpty() || word.contains(QLatin1Char(',')))
        return false;
    if (inList(word, QString::fromLatin1(trueWords))) {
        out = true;
        return true;
    }
    if (inList(word, QString::fromLatin1(falseWords))) {
        out = false;
        return true;
    }
    return false;
}

int roundOut(double value) {
    if (!std::isfinite(value))
        return 0;
    double t = std::trunc(value);
    // Only a value with a fraction moves: 2.0 stays 2, while -2.1 truncates to -2 and steps to -3.
    // Results beyond the int range are clamped to its ends.
    if (t != value)
        t += value > 0 ? 1.0 : -1.0;
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

TDateTime strDate(const QString& text) {
    if (text.isEmpty())
        return 0;
    TDateTime result = 0;
    if (tryStrToDate(text, result))
        return result;
    QString rest = text;
    int year = 0, month = 0, day = 0;
    // The first of "/", "-" and "." that occurs anywhere decides the field order. In "2020-01-05
    // 10:00" the day field ends at the blank, so the time is ignored.
    if (rest.contains(QLatin1Char('/'))) {
        month = strInt(cutAt(rest, QLatin1Char('/')));
        day = strInt(cutAt(rest, QLatin1Char('/')));
        year = strInt(cutAt(rest, QLatin1Char(' ')));
    } else if (rest.contains(QLatin1Char('-'))) {
        year = strInt(cutAt(rest, QLatin1Char('-')));
        month = strInt(cutAt(rest, QLatin1Char('-')));
        day = strInt(cutAt(rest, QLatin1Char(' ')));
    } else if (rest.contains(QLatin1Char('.'))) {
        day = strInt(cutAt(rest, QLatin1Char('.')));
        month = strInt(cutAt(rest, QLatin1Char('.')));
        year = strInt(cutAt(rest, QLatin1Char(' ')));
    }
    // A missing or unreadable field reads as 0 and rejects the whole date; tryEncodeDate also
    // rejects days that don't exist, such as 2/30/2020.
    if (year == 0 || month == 0 || day == 0)
        return 0;
    return tryEncodeDate(year, month, day, result) ? result : 0;
}

TDateTime strTime(const QString& text) {
    TDateTime result = 0;
    if (tryStrToTime(text, result))
        return result;
    if (tryStrToTime(getItem(text, QStringLiteral(" "), 2), result))
        return result;
    return 0;
}

TDateTime strDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return 0;
    TDateTime result = 0;
    if (tryStrToDateTime(s, result))
        return result;
    QString rest = s;
    // An empty or unreadable date or time part reads as 0 in strDate or strTime, so the other part
    // still counts.
    const QString datePart = cutItem(rest, QStringLiteral(" "));
    // composeDateTime, not a sum: before 1899-12-30 the time counts away from the day.
    return composeDateTime(strDate(datePart), strTime(rest));
}
