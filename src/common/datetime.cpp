/*
 * Converts between TDateTime values and Qt's date and time types, formats values by pattern and
 * reads them back from text. Every conversion out of a value passes through split, which rounds to
 * whole milliseconds and refuses non-finite or far-out values; bad input therefore gives invalid
 * Qt objects or zeros. Formatting breaks a value into TParts once, and TDateFormatter then walks
 * the pattern, expanding tokens that stand for other patterns of the format settings. Reading runs
 * a TScanner with the settings' separators, date order and AM/PM strings, and each try function
 * succeeds only when the whole text is consumed.
 */
#include "common/datetime.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;

QDate baseDate() {
    return QDate(1899, 12, 30);
}

// Total milliseconds of a date-time value, rounded; false for values no date can have.
bool totalMSecs(TDateTime value, qint64& total) {
    // Values beyond three million days in either direction are refused, which also keeps the
    // product with MSecsPerDay well inside qint64.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return false;
    // Rounding to whole milliseconds makes a value just short of midnight, such as 0.9999999999,
    // become day 1 at 00:00 in split rather than hour 24.
    total = qint64(std::llround(value * double(MSecsPerDay)));
    return true;
}

// Splits a value into its day (towards zero) and time of day in milliseconds.
bool split(TDateTime value, qint64& day, int& msec) {
    qint64 total = 0;
    if (!totalMSecs(value, total))
        return false;
    // Division and remainder both truncate toward zero, and the remainder's sign is dropped. For
    // -1.25, total is -108000000, day is -1 and msec is 21600000, which is 1899-12-29 06:00;
    // composeDateTime(-1, 0.25) builds that same value.
    day = total / MSecsPerDay;
    msec = int(std::llabs(total % MSecsPerDay));
    return true;
}

} // namespace

// ---- Conversions --------------------------------------------------------------------------------

TDateTime toTDateTime(const QDate& value) {
    if (!value.isValid())
        return 0;
    // Dates before the base date give negative counts: 1899-12-29 is -1.
    return double(baseDate().daysTo(value));
}

TDateTime toTDateTime(const QTime& value) {
    if (!value.isValid())
        return 0;
    return double(value.msecsSinceStartOfDay()) / double(MSecsPerDay);
}

TDateTime toTDateTime(const QDateTime& value) {
    if (!value.isValid())
        return 0;
    return composeDateTime(toTDateTime(value.date()), toTDateTime(value.time()));
}

QDate toQDate(TDateTime value) {
    qint64 day = 0;
    int msec = 0;
    if (!split(value, day, msec))
        return QDate();
    return baseDate().addDays(day);
}

QTime toQTime(TDateTime value) {
    qint64 day = 0;
    int msec = 0;
    if (!split(value, day, msec))
        return QTime();
    return QTime::fromMSecsSinceStartOfDay(msec);
}

QDateTime toQDateTime(TDateTime value) {
    qint64 day = 0;
    int msec = 0;
    if (!split(value, day, msec))
        return QDateTime();
    return QDateTime(baseDate().addDays(day), QTime::fromMSecsSinceStartOfDay(msec));
}

bool tryEncodeDate(int year, int month, int day, TDateTime& result) {
    // Years are checked as well as the calendar, so negative years and years past 9999 fail even
    // though QDate can hold them.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = toTDateTime(QDate(year, month, day));
    return true;
}

bool tryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The largest accepted time, 23:59:59.999, is 86399999 ms, so this int arithmetic stays in
    // range.
    result = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / double(MSecsPerDay);
    return true;
}

// Invalid input gives 0, the same value as 1899-12-30 itself; tryEncodeDate tells the two apart.
TDateTime encodeDate(int year, int month, int day) {
    TDateTime result = 0;
    return tryEncodeDate(year, month, day, result) ? result : 0;
}

TDateTime encodeTime(int hour, int min, int sec, int msec) {
    TDateTime result = 0;
    return tryEncodeTime(hour, min, sec, msec, result) ? result : 0;
}

TDateTime composeDateTime(TDateTime date, TDateTime time) {
    // The sign of time is ignored and its size moves away from zero: date -1 with time 0.25 gives
    // -1.25. A date of 0 counts as non-negative and just adds the time.
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

void decodeDate(TDateTime value, int& year, int& month, int& day) {
    const QDate d = toQDate(value);
    if (!d.isValid()) {
        year = month = day = 0;
        return;
    }
    d.getDate(&year, &month, &day);
}

void decodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    qint64 day = 0;
    int ms = 0;
    // An unreadable value decodes as 00:00:00.000. The hour stays below 24 because split's msec is
    // always less than one day.
    if (!split(value, day, ms))
        ms = 0;
    msec = ms % 1000;
    sec = ms / 1000 % 60;
    min = ms / 60000 % 60;
    hour = ms / 3600000;
}

TDateTime dateOf(TDateTime value) {
    qint64 day = 0;
    int msec = 0;
    // The day truncates toward zero, as in split: dateOf(-1.25) is -1, and timeOf(-1.25) is 0.25,
    // not a negative value.
    return split(value, day, msec) ? double(day) : 0.0;
}

TDateTime timeOf(TDateTime value) {
    qint64 day = 0;
    int msec = 0;
    return split(value, day, msec) ? double(msec) / double(MSecsPerDay) : 0.0;
}

TDateTime nowDateTime() {
    return toTDateTime(QDateTime::currentDateTime());
}

TDateTime todayDate() {
    return toTDateTime(QDate::currentDate());
}

// ---- Formatting ---------------------------------------------------------------------------------

namespace {

struct TParts {
    int year = 0, month = 0, day = 0, dayOfWeek = 0; // dayOfWeek 1 = Sunday
    int hour = 0, min = 0, sec = 0, msec = 0;
};

TParts partsOf(TDateTime value) {
    TParts p;
    qint64 day = 0;
    int ms = 0;
    // An unreadable value leaves every part at 0, so nameAt gives empty month and day names.
    if (!split(value, day, ms))
        return p;
    const QDate d = baseDate().addDays(day);
    d.getDate(&p.year, &p.month, &p.day);
    // QDate numbers Monday 1 to Sunday 7. % 7 + 1 turns Sunday into 1 and Monday into 2, so entry
    // 0 of the day-name lists is taken for Sunday.
    p.dayOfWeek = d.dayOfWeek() % 7 + 1;
    p.msec = ms % 1000;
    p.sec = ms / 1000 % 60;
    p.min = ms / 60000 % 60;
    p.hour = ms / 3600000;
    return p;
}

QString number(int value, int digits) {
    // This only pads: a number wider than digits is kept whole.
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

QString nameAt(const QStringList& names, int index) {
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

class TDateFormatter {
public:
    TDateFormatter(const TParts& parts, const TFormatSettings& fs) : m_p(parts), m_fs(fs) {}

    void append(const QString& pattern, int level) {
        // The level cap stops tokens that expand the settings' own patterns (ddddd, dddddd, t, tt,
        // c) from recursing more than two deep, so settings that refer to each other end rather
        // than loop.
        if (level > 2)
            return;
        const int n = int(pattern.size());
        QChar lastToken = QLatin1Char(' ');
        bool use12Hour = false;
        int i = 0;
        while (i < n) {
            const QChar starter = pattern[i];
            QChar token = starter.toUpper();
            int count = 1;
            // A run groups copies of exactly the same character, so "dd" is one token of count 2
            // while "dD" is two tokens of count 1; the token itself is compared in upper case.
            while (i + count < n && pattern[i + count] == starter)
                ++count;
            if (token.isLetter() && token.unicode() < 128) {
                // An m right after an hour token means minutes. lastToken follows every ASCII
                // letter, even letters printed literally, while separators, blanks and quoted text
                // leave it alone. So "hh:mm" gives minutes but "h x mm" gives the month.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            switch (token.unicode()) {
            case 'Y':
                // y and yy print the year modulo 100 in two digits; three or more print the full
                // year padded to four.
                m_out += count <= 2 ? number(m_p.year % 100, 2) : number(m_p.year, 4);
                i += count;
                break;
            case 'M':
                if (count == 1)
                    m_out += QString::number(m_p.month);
                else if (count == 2)
                    m_out += number(m_p.month, 2);
                else if (count == 3)
                    m_out += nameAt(m_fs.shortMonthNames, m_p.month - 1);
                else
                    m_out += nameAt(m_fs.longMonthNames, m_p.month - 1);
                i += count;
                break;
            case 'D':
                if (count == 1)
                    m_out += QString::number(m_p.day);
                else if (count == 2)
                    m_out += number(m_p.day, 2);
                else if (count == 3)
                    m_out += nameAt(m_fs.shortDayNames, m_p.dayOfWeek - 1);
                else if (count == 4)
                    m_out += nameAt(m_fs.longDayNames, m_p.dayOfWeek - 1);
                else if (count == 5)
                    append(m_fs.shortDateFormat, level + 1);
                else
                    append(m_fs.longDateFormat, level + 1);
                i += count;
                break;
            case 'H': {
                int h = m_p.hour;
                // The 12-hour clock applies when an am/pm token came earlier in this pattern, or
                // comes later before another hour token: 0 becomes 12 and 13 becomes 1.
                if (use12Hour || wants12Hour(pattern, i + count)) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                m_out += count == 1 ? QString::number(h) : number(h, 2);
                i += count;
                break;
            }
            case 'N':
                m_out += count == 1 ? QString::number(m_p.min) : number(m_p.min, 2);
                i += count;
                break;
            case 'S':
                m_out += count == 1 ? QString::number(m_p.sec) : number(m_p.sec, 2);
                i += count;
                break;
            case 'Z':
                // zz and longer pad the milliseconds to at most three digits: 5 gives "05" for zz
                // and "005" for zzz.
                m_out += count == 1 ? QString::number(m_p.msec) : number(m_p.msec, qMin(count, 3));
                i += count;
                break;
            case 'T':
                append(count == 1 ? m_fs.shortTimeFormat : m_fs.longTimeFormat, level + 1);
                i += count;
                break;
            case 'C':
                append(m_fs.shortDateFormat, level + 1);
                // Milliseconds alone don't count, so 00:00:00.500 prints as the bare date.
                if (m_p.hour != 0 || m_p.min != 0 || m_p.sec != 0) {
                    m_out += QLatin1Char(' ');
                    append(m_fs.longTimeFormat, level + 1);
                }
                i += count;
                break;
            case 'A': {
                const QString rest = pattern.mid(i);
                const bool pm = m_p.hour >= 12;
                // The am/pm and a/p forms copy the matching half from the pattern itself, keeping
                // its letter case: "AM/PM" gives "PM" at 15:00. ampm takes the settings' strings
                // instead. A fixed length is consumed whatever the run count.
                if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                    m_out += rest.mid(pm ? 3 : 0, 2);
                    i += 5;
                    use12Hour = true;
                } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                    m_out += rest.mid(pm ? 2 : 0, 1);
                    i += 3;
                    use12Hour = true;
                } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                    m_out += pm ? m_fs.timePMString : m_fs.timeAMString;
                    i += 4;
                    use12Hour = true;
                } else {
                    m_out += starter;
                    ++i;
                }
                break;
            }
            case '/':
                if (!m_fs.dateSeparator.isNull())
                    m_out += m_fs.dateSeparator;
                ++i;
                break;
            case ':':
                if (!m_fs.timeSeparator.isNull())
                    m_out += m_fs.timeSeparator;
                ++i;
                break;
            case '"':
            case '\'': {
                // Quoted text is copied without its quotes. An unmatched quote copies the rest of
                // the pattern and ends the loop.
                int j = i + 1;
                while (j < n && pattern[j] != starter)
                    m_out += pattern[j++];
                i = j + 1;
                break;
            }
            default:
                m_out += starter;
                ++i;
                break;
            }
        }
    }

    QString result() const { return m_out; }

private:
    // An hour token uses the 12-hour clock when the next "a" outside quotes (before
    // another hour token) starts "am/pm", "a/p" or "ampm".
    static bool wants12Hour(const QString& pattern, int from) {
        bool quoted = false;
        for (int j = from; j < pattern.size(); ++j) {
            const QChar c = pattern[j];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quoted = !quoted;
            } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
                const QString rest = pattern.mid(j);
                return rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                       rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                       rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive);
            } else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('H'))) {
                return false;
            }
        }
        return false;
    }

    const TParts m_p; // by value: callers pass a temporary
    const TFormatSettings& m_fs;
    QString m_out;
};

} // namespace

QString formatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs) {
    TDateFormatter f(partsOf(value), fs);
    // An empty pattern means c: the short date, plus the long time when the time isn't midnight.
    f.append(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return f.result();
}

QString formatDateTime(const QString& pattern, TDateTime value) {
    return formatDateTime(pattern, value, formatSettings());
}

QString dateToStr(TDateTime value) {
    return formatDateTime(QStringLiteral("ddddd"), value);
}

QString timeToStr(TDateTime value) {
    return formatDateTime(QStringLiteral("tt"), value);
}

QString dateTimeToStr(TDateTime value) {
    return formatDateTime(QStringLiteral("c"), value);
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

enum class TDateOrder { MDY, DMY, YMD };

TDateOrder dateOrderOf(const QString& shortDate) {
    // The first y, m or d of the short date pattern, in any case, decides the order: "dd.MM.yyyy"
    // is DMY. A pattern with none of these letters counts as MDY.
    for (const QChar c : shortDate) {
        switch (c.toUpper().unicode()) {
        case 'Y':
            return TDateOrder::YMD;
        case 'M':
            return TDateOrder::MDY;
        case 'D':
            return TDateOrder::DMY;
        default:
            break;
        }
    }
    return TDateOrder::MDY;
}

class TScanner {
public:
    TScanner(const QString& text, const TFormatSettings& fs) : m_s(text), m_fs(fs) {}

    // Each successful read advances this position; a failed read still leaves it past the blanks
    // that blanks() skipped.
    int pos = 0;

    bool atEnd() const { return pos >= m_s.size(); }
    void blanks() {
        while (pos < m_s.size() && m_s[pos] == QLatin1Char(' '))
            ++pos;
    }
    bool number(int& value, int& length) {
        blanks();
        int i = pos;
        int v = 0;
        // Digits are read until the value reaches 1000 or five characters are used, so at most
        // 9999 comes back: "20240" stops after 2024. Leading zeros count toward the length, so
        // "05" has length 2 for the two-digit-year test.
        while (i < m_s.size() && i - pos < 5 && v < 1000 && m_s[i] >= QLatin1Char('0') &&
               m_s[i] <= QLatin1Char('9')) {
            v = v * 10 + (m_s[i].unicode() - '0');
            ++i;
        }
        if (i == pos)
            return false;
        length = i - pos;
        pos = i;
        value = v;
        return true;
    }
    bool character(QChar c) {
        blanks();
        if (pos < m_s.size() && m_s[pos].toUpper() == c.toUpper()) {
            ++pos;
            return true;
        }
        return false;
    }
    bool text(const QString& word) {
        blanks();
        // An empty word never matches, so settings without an AM or PM string don't match at every
        // position.
        if (!word.isEmpty() && m_s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            pos += int(word.size());
            return true;
        }
        return false;
    }

    bool date(TDateTime& result) {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        int y = 0, m = 0, d = 0;
        const TDateOrder order = dateOrderOf(m_fs.shortDateFormat);
        if (!(number(n1, l1) && character(m_fs.dateSeparator) && number(n2, l2)))
            return false;
        if (character(m_fs.dateSeparator)) {
            if (!number(n3, l3))
                return false;
            int yearLen = l3;
            switch (order) {
            case TDateOrder::MDY:
                y = n3, m = n1, d = n2;
                break;
            case TDateOrder::DMY:
                y = n3, m = n2, d = n1;
                break;
            case TDateOrder::YMD:
                y = n1, m = n2, d = n3, yearLen = l1;
                break;
            }
            // A one- or two-digit year is placed within the century window. If the year now were
            // 2030 with a window of 50, the base is 1980: 30 gives 1930, which lies before the
            // base, so it becomes 2030, and 85 gives 1985. With a window of 0, the base's century
            // is used unshifted.
            if (yearLen <= 2) {
                const int centuryBase = QDate::currentDate().year() - m_fs.twoDigitYearCenturyWindow;
                y += centuryBase / 100 * 100;
                if (m_fs.twoDigitYearCenturyWindow > 0 && y < centuryBase)
                    y += 100;
            }
        } else {
            // With only two numbers the current year is used, and only DMY order reads the day
            // first; YMD reads month, then day.
            y = QDate::currentDate().year();
            if (order == TDateOrder::DMY)
                d = n1, m = n2;
            else
                m = n1, d = n2;
        }
        // A trailing separator is accepted, as in "24.12." with "." as the separator.
        character(m_fs.dateSeparator);
        blanks();
        return tryEncodeDate(y, m, d, result);
    }

    bool time(TDateTime& result) {
        int baseHour = -1;
        // The marker may stand before or after the number; the settings' strings are tried before
        // the literal AM and PM, in any letter case.
        if (text(m_fs.timeAMString) || text(QStringLiteral("AM")))
            baseHour = 0;
        else if (text(m_fs.timePMString) || text(QStringLiteral("PM")))
            baseHour = 12;
        if (baseHour >= 0)
            blanks();
        int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
        if (!number(hour, len))
            return false;
        if (character(m_fs.timeSeparator)) {
            if (!number(min, len))
                return false;
            if (character(m_fs.timeSeparator)) {
                if (!number(sec, len))
                    return false;
                if (character(m_fs.decimalSeparator) && !number(msec, len))
                    return false;
            }
        }
        if (baseHour < 0) {
            if (text(m_fs.timeAMString) || text(QStringLiteral("AM")))
                baseHour = 0;
            else if (text(m_fs.timePMString) || text(QStringLiteral("PM")))
                baseHour = 12;
        }
        if (baseHour >= 0) {
            // With a marker, the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 3 PM
            // becomes 15.
            if (hour == 0 || hour > 12)
                return false;
            if (hour == 12)
                hour = 0;
            hour += baseHour;
        }
        blanks();
        return tryEncodeTime(hour, min, sec, msec, result);
    }

private:
    const QString& m_s;
    const TFormatSettings& m_fs;
};

} // namespace

bool tryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& fs) {
    TScanner sc(text, fs);
    TDateTime value = 0;
    // On failure result keeps its old value; trailing blanks were already consumed by date().
    if (!sc.date(value) || !sc.atEnd())
        return false;
    result = value;
    return true;
}

bool tryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& fs) {
    TScanner sc(text, fs);
    TDateTime value = 0;
    if (!sc.time(value) || !sc.atEnd())
        return false;
    result = value;
    return true;
}

bool tryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& fs) {
    TScanner sc(text, fs);
    TDateTime date = 0;
    if (sc.date(date)) {
        TDateTime time = 0;
        // A date alone is accepted with time 0; any text after it must read entirely as a time.
        if (!sc.atEnd() && (!sc.time(time) || !sc.atEnd()))
            return false;
        result = composeDateTime(date, time);
        return true;
    }
    // A fresh scanner starts from the beginning, because the failed date reading has moved the
    // first scanner's position.
    TScanner timeOnly(text, fs);
    TDateTime time = 0;
    if (!timeOnly.time(time) || !timeOnly.atEnd())
        return false;
    result = time;
    return true;
}

bool tryStrToDate(const QString& text, TDateTime& result) {
    return tryStrToDate(text, result, formatSettings());
}

bool tryStrToTime(const QString& text, TDateTime& result) {
    return tryStrToTime(text, result, formatSettings());
}

bool tryStrToDateTime(const QString& text, TDateTime& result) {
    return tryStrToDateTime(text, result, formatSettings());
}
