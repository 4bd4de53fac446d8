// Number and date texts by pattern, TDateTime conversions, locale reading.
#include "common/convert.h"
#include "common/formatting.h"

#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <string>

namespace {

// Adds the whole-day date value and the fraction-of-day time value; the time defaults to midnight.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return composeDateTime(encodeDate(y, m, d), encodeTime(h, n, s, ms));
}

// One formatFloat pattern and value, with the text expected under the English and under the German
// settings.
struct NumberCase {
    const char* pattern;
    double value;
    const char* english; // "." decimal, "," thousands
    const char* german;  // "," decimal, "." thousands
};

class Formatting : public ::testing::Test {
protected:
    // Installs the English settings process-wide for the length of each test, so calls without a
    // settings argument read English values.
    TFormatSettingsScope m_locale{englishFormatSettings()};
    // Most calls pass en or de explicitly, independently of the process-wide settings.
    const TFormatSettings en = englishFormatSettings();
    const TFormatSettings de = germanFormatSettings();
};

// Table literals are UTF-8 and include non-ASCII month and weekday names.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// Rounding is half away from zero on the decimal value, so 1.005, 2.675 and 0.125 round up
// although their doubles lie just below, and a result of zero loses its sign (-0.004 gives 0.00).
// The second section formats negatives without a minus, the third formats zero, and 0.001 counts
// as zero under 0.00;;#. An empty second section sends negatives to the first section with a
// minus. A "#"-only section prints nothing for zero. Quoted text is copied, E+00 gives scientific
// notation, and an empty pattern gives the plain value.
TEST_F(Formatting, FormatFloatPatterns) {
    const NumberCase cases[] = {
        {"#0.00", 1234.5, "1234.50", "1234,50"},
        {"#0.00", -1234.5, "-1234.50", "-1234,50"},
        {"#0.00", 0, "0.00", "0,00"},
        {"#0.00", 0.5, "0.50", "0,50"},
        {"0.00", 1.005, "1.01", "1,01"},
        {"0.00", 0.125, "0.13", "0,13"},
        {"0.00", -0.125, "-0.13", "-0,13"},
        {"0.00", 2.675, "2.68", "2,68"},
        {"0.00", 0.005, "0.01", "0,01"},
        {"0.00", 0.0049, "0.00", "0,00"},
        {"0.00", -0.004, "0.00", "0,00"},
        {"0.00", 12.5, "12.50", "12,50"},
        {"0.00;;#", 0, "", ""},
        {"0.00;;#", 0.001, "", ""},
        {"0.00;;#", -1.5, "-1.50", "-1,50"},
        {"0.00;;#", 4420, "4420.00", "4420,00"},
        {"#,##0", 1200000, "1,200,000", "1.200.000"},
        {"#,##0", 999, "999", "999"},
        {"#,##0", 0, "0", "0"},
        {"#,##0", -1234567, "-1,234,567", "-1.234.567"},
        {"#,##0", 1234.5, "1,235", "1.235"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0.00", 123456789012.345, "123,456,789,012.35", "123.456.789.012,35"},
        {"#,##0", 1e15, "1,000,000,000,000,000", "1.000.000.000.000.000"},
        {"#", 0, "", ""},
        {"#.##", 5, "5", "5"},
        {"#.##", 5.1, "5.1", "5,1"},
        {"00000", 42, "00042", "00042"},
        {"0.0;(0.0);\"null\"", -2.25, "(2.3)", "(2,3)"},
        {"0.0;(0.0);\"null\"", 0, "null", "null"},
        {"\"EUR \"#0.00", 5, "EUR 5.00", "EUR 5,00"},
        {"0.00E+00", 1234, "1.23E+03", "1,23E+03"},
        {"0.00E+00", 0.000123, "1.23E-04", "1,23E-04"},
        {"", 2.5, "2.5", "2,5"},
    };
    for (const auto& c : cases) {
        // The value is printed with 17 significant digits so the exact double behind a failing row
        // is visible.
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(q(c.pattern)).arg(c.value, 0, 'g', 17).toStdString());
        EXPECT_EQ(formatFloat(q(c.pattern), c.value, en), q(c.english));
        EXPECT_EQ(formatFloat(q(c.pattern), c.value, de), q(c.german));
    }
    // The one-argument form reads the process-wide settings.
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    // This scope replaces the fixture's English settings for the rest of the test.
    TFormatSettingsScope german(de);
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
}

// TCurrency keeps four decimal places in an integer: raw 125000 is 12.5000, and raw 50 is 0.0050,
// which rounds half away to 0.01 or -0.01 while 49 rounds down. The lowest qint64 is expected to
// print exactly, -922337203685477.5808 rounded to .58. currToStr drops trailing zeros and uses the
// decimal separator of the given settings.
TEST_F(Formatting, FormatCurrIsExact) {
    EXPECT_EQ(formatCurr(QStringLiteral("0.00"), TCurrency::fromRaw(125000), en), QStringLiteral("12.50"));
    EXPECT_EQ(formatCurr(QStringLiteral("0.00"), TCurrency::fromRaw(125000), de), QStringLiteral("12,50"));
    EXPECT_EQ(formatCurr(QStringLiteral("0.00"), TCurrency::fromRaw(50), en), QStringLiteral("0.01"));
    EXPECT_EQ(formatCurr(QStringLiteral("0.00"), TCurrency::fromRaw(-50), en), QStringLiteral("-0.01"));
    EXPECT_EQ(formatCurr(QStringLiteral("0.00"), TCurrency::fromRaw(49), en), QStringLiteral("0.00"));
    EXPECT_EQ(formatCurr(QStringLiteral("#,##0.00"), TCurrency::fromInt(1234567), de),
              QStringLiteral("1.234.567,00"));
    EXPECT_EQ(formatCurr(QStringLiteral("#0.00"), TCurrency::fromRaw(std::numeric_limits<qint64>::min()), en),
              QStringLiteral("-922337203685477.58"));
    EXPECT_EQ(currToStr(TCurrency::fromRaw(125000), de), QStringLiteral("12,5"));
    EXPECT_EQ(currToStr(TCurrency::fromRaw(12345678), en), QStringLiteral("1234.5678"));
    EXPECT_EQ(currToStr(TCurrency(), en), QStringLiteral("0"));
    EXPECT_EQ(currToStr(TCurrency::fromInt(-1), en), QStringLiteral("-1"));
}

// Placeholder-only patterns take a path of their own; an empty quoted literal sends the same
// pattern through the general digit path, which is the reference.
TEST_F(Formatting, FormatCurrPlainPatternsMatchTheGeneralPath) {
    // The last pattern places a thousands comma directly after the first digit placeholder.
    const char* const patterns[] = {"#0.00", "#,##0.00", "0.00", "0", "#,##0", "000.0000", "#0.000", "0,0.0"};
    quint64 seed = 42;
    // A fixed-seed linear congruential step, so the 2000 random values are the same in every run
    // and a failure can be repeated.
    auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
    // Hand-picked values first: both sides of the rounding point (49, 50), whole units (10000) and
    // both qint64 ends.
    std::vector<qint64> values = {0, 1, -1, 49, 50, -50, 5000, -5000, 9999, 10000, 12345678,
                                  std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    for (int i = 0; i < 2000; ++i) {
        // digits runs from 1 to 19. The shift makes a non-negative 63-bit value, and dividing by
        // ten (19 - digits) times leaves about that many digits, so every magnitude is covered.
        // For example, digits 19 divides zero times.
        const int digits = int(next() % 19) + 1;
        qint64 v = qint64(next() >> 1);
        for (int k = digits; k < 19; ++k)
            v /= 10;
        values.push_back(next() % 2 ? -v : v);
    }
    for (const char* pattern : patterns) {
        const QString plain = QLatin1String(pattern);
        const QString general = plain + QStringLiteral("''");
        // ASSERT_EQ stops at the first mismatch, so one broken pattern does not print thousands of
        // failures.
        for (const TFormatSettings& fs : {en, de})
            for (qint64 raw : values)
                ASSERT_EQ(formatCurr(plain, TCurrency::fromRaw(raw), fs), formatCurr(general, TCurrency::fromRaw(raw), fs))
                    << pattern << " " << raw;
    }
}

TEST_F(Formatting, FormatText) {
    // In the rows, %n adds thousands separators, %m formats as currency, and %x prints upper-case
    // hex, with -1 as its 32-bit pattern. A width narrower than the text is ignored, as in %2.2n,
    // while %8.2n pads on the left. %f has two default decimals, and the sign of a value that
    // rounds to zero is dropped. A string argument such as "1.005" is read as a number.
    struct Case {
        const char* format;
        QVariantList args;
        const char* english;
        const char* german;
    } cases[] = {
        {"%2.2n", {1234.5}, "1,234.50", "1.234,50"},
        {"%2.2n", {-4420.0}, "-4,420.00", "-4.420,00"},
        {"%2.2n", {368.335}, "368.34", "368,34"},
        {"%2.2n", {0.5}, "0.50", "0,50"},
        {"%2.2n", {1200000}, "1,200,000.00", "1.200.000,00"},
        {"%2.2n", {QVariant()}, "", ""},
        {"%8.2n", {1.5}, "    1.50", "    1,50"},
        {"%2.2x%2.2x%2.2x", {255, 128, 0}, "FF8000", "FF8000"},
        {"%2.2x", {10}, "0A", "0A"},
        {"%x", {-1}, "FFFFFFFF", "FFFFFFFF"},
        {"%.*f", {3, 2.5}, "2.500", "2,500"},
        {"%.*f", {0, 2.5}, "3", "3"},
        {"%.*f", {2, QStringLiteral("1.005")}, "1.01", "1,01"},
        {"%f", {-0.001}, "0.00", "0,00"},
        {"%d", {-5}, "-5", "-5"},
        {"%.3d", {5}, "005", "005"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |", "   42|42   |"},
        {"%s/%.2s", {QStringLiteral("abc"), QStringLiteral("abc")}, "abc/ab", "abc/ab"},
        {"100%%", {}, "100%", "100%"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b", "b a b"},
        {"%e", {1234.5}, "1.23450000000000E+003", "1,23450000000000E+003"},
        {"%.3e", {-0.00012}, "-1.20E-004", "-1,20E-004"},
        {"%g", {0.5}, "0.5", "0,5"},
        {"%m", {1234.5}, "1,234.50", "1.234,50"},
        {"%d %d", {1}, "1 ", "1 "},
    };
    // More rules from the rows: '*' takes the precision from the next argument, "N:" picks
    // argument N, and the next plain directive continues after it. A null QVariant or a missing
    // argument gives empty text. %e shows 15 significant digits with a three-digit exponent, and
    // its precision counts significant digits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatText(q(c.format), c.args, en), q(c.english));
        EXPECT_EQ(formatText(q(c.format), c.args, de), q(c.german));
    }
    // currencyFormat 2 puts the symbol before the number with a space, and the minus goes in front
    // of the symbol.
    TFormatSettings swiss = en;
    swiss.currencyString = QStringLiteral("Fr.");
    swiss.currencyFormat = 2;
    EXPECT_EQ(formatText(QStringLiteral("%m"), {-1234.5}, swiss), QStringLiteral("-Fr. 1,234.50"));
    // Without a settings argument the fixture's English settings apply.
    EXPECT_EQ(formatText(QStringLiteral("%.*f"), {2, 12.5}), QStringLiteral("12.50"));
}

// floatToStr gives the shortest text with up to 15 significant digits, so 0.1 + 0.2 shows 0.3 and
// 1/3 shows fifteen 3s. From 1E15 upward and below 0.00001 it switches to E notation, as in
// 9.9E-6, with no plus sign or padding in the exponent.
TEST_F(Formatting, FloatToStrAndReading) {
    struct Case {
        double value;
        const char* english;
    } cases[] = {
        {2.5, "2.5"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {-0.000012345, "-0.000012345"},
        {0.0000099, "9.9E-6"},
        {0.000001, "1E-6"},
        {0.0001, "0.0001"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {-0.1, "-0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {0, "0"},
        {-1.5e-7, "-1.5E-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(floatToStr(c.value, en), q(c.english));
    }
    EXPECT_EQ(floatToStr(2.5, de), QStringLiteral("2,5"));
    EXPECT_EQ(varStr(0.00001), QStringLiteral("0.00001"));

    // Surrounding spaces are trimmed, and only the given decimal separator is accepted: German
    // "1.5" and English "1,5" both fail, as do an incomplete exponent and empty text.
    double v = 0;
    EXPECT_TRUE(tryStrToFloat(QStringLiteral(" 1,5 "), v, de));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_FALSE(tryStrToFloat(QStringLiteral("1.5"), v, de));
    EXPECT_TRUE(tryStrToFloat(QStringLiteral("-1.5e3"), v, en));
    EXPECT_DOUBLE_EQ(v, -1500);
    for (const char* bad : {"", "1.2.3", "1e", "abc", "1,5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tryStrToFloat(q(bad), v, en));
    }
}

// t is 2014-05-03 09:07:05.042. In a pattern, "m" right after an hour means minutes and "n" always
// does. '/' and ':' become the date and time separators of the settings unless quoted with "" or
// ''. "c" and an empty pattern give short date plus long time, "ddddd" the short date, and "t" and
// "tt" the short and long time. "mmm", "mmmm", "ddd" and "dddd" take names from the settings. "z"
// prints milliseconds unpadded and "zzz" with three digits.
TEST_F(Formatting, FormatDateTimePatterns) {
    const TDateTime t = dt(2014, 5, 3, 9, 7, 5, 42);
    TFormatSettings dots = de;
    dots.timeSeparator = QLatin1Char('.');
    dots.dateSeparator = QLatin1Char('-');
    struct Case {
        const char* pattern;
        const char* english;
        const char* german;
        const char* dots;
    } cases[] = {
        {"yyyymmdd_hhmmss", "20140503_090705", "20140503_090705", "20140503_090705"},
        {"mm-dd-yyyy", "05-03-2014", "05-03-2014", "05-03-2014"},
        {"d\"/\"m\"/\"yyyy", "3/5/2014", "3/5/2014", "3/5/2014"},
        {"d/m/yyyy", "3/5/2014", "3.5.2014", "3-5-2014"},
        {"yyyy-mm-dd hh:nn:ss", "2014-05-03 09:07:05", "2014-05-03 09:07:05", "2014-05-03 09.07.05"},
        {"hh\":\"nn", "09:07", "09:07", "09:07"},
        {"h:mm", "9:07", "9:07", "9.07"},
        {"c", "5/3/2014 09:07:05", "03.05.2014 09:07:05", "03.05.2014 09.07.05"},
        {"", "5/3/2014 09:07:05", "03.05.2014 09:07:05", "03.05.2014 09.07.05"},
        {"ddddd", "5/3/2014", "03.05.2014", "03.05.2014"},
        {"tt", "09:07:05", "09:07:05", "09.07.05"},
        {"t", "09:07", "09:07", "09.07"},
        {"yy", "14", "14", "14"},
        {"Y", "14", "14", "14"},
        {"mmm mmmm", "May May", "Mai Mai", "Mai Mai"},
        {"ddd, dddd", "Sat, Saturday", "Sa., Samstag", "Sa., Samstag"},
        {"s.zzz z", "5.042 42", "5.042 42", "5.042 42"},
        {"hh:nn am/pm", "09:07 am", "09:07 am", "09.07 am"},
        {"'quoted: nn' nn", "quoted: nn 07", "quoted: nn 07", "quoted: nn 07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(q(c.pattern), t, en), q(c.english));
        EXPECT_EQ(formatDateTime(q(c.pattern), t, de), q(c.german));
        EXPECT_EQ(formatDateTime(q(c.pattern), t, dots), q(c.dots));
    }
    // "am/pm" keeps the letter case written in the pattern, "a/p" gives one letter, and "ampm"
    // gives AM or PM; midnight shows as 12 in 12-hour form.
    const TDateTime evening = dt(2014, 5, 3, 21, 7, 0);
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:nn AM/PM"), evening, en), QStringLiteral("09:07 PM"));
    EXPECT_EQ(formatDateTime(QStringLiteral("h:nn a/p"), evening, en), QStringLiteral("9:07 p"));
    EXPECT_EQ(formatDateTime(QStringLiteral("h:nn ampm"), dt(2014, 5, 3, 0, 5), en),
              QStringLiteral("12:05 AM"));
    // "c" leaves the time out at midnight.
    EXPECT_EQ(formatDateTime(QStringLiteral("c"), dt(2014, 5, 3), de), QStringLiteral("03.05.2014"));
    // These one-argument forms use the fixture's English settings.
    EXPECT_EQ(dateToStr(t), QStringLiteral("5/3/2014"));
    EXPECT_EQ(timeToStr(t), QStringLiteral("09:07:05"));
    EXPECT_EQ(dateTimeToStr(t), QStringLiteral("5/3/2014 09:07:05"));
}

// TDateTime counts days from 1899-12-30, with the time as a fraction of a day. Before that day the
// whole part counts days back but the fraction still adds time forward. So -1.25 is 1899-12-29
// 06:00 and -0.25 is 1899-12-30 06:00: the same time, one day apart.
TEST_F(Formatting, TDateTimeConversions) {
    EXPECT_DOUBLE_EQ(toTDateTime(QDate(1970, 1, 1)), UnixDateDelta);
    EXPECT_DOUBLE_EQ(toTDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(toQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(toQDateTime(-0.25), QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
    EXPECT_EQ(toQDateTime(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25, en),
              QStringLiteral("1899-12-29 06:00"));
    // Sums that miss midnight by a rounding error round to it.
    EXPECT_EQ(toQDateTime(1.0 - 1e-12), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(toQTime(0.5), QTime(12, 0));
    // NaN gives an invalid QDateTime, and an invalid QDateTime gives 0, the base day.
    EXPECT_FALSE(toQDateTime(std::nan("")).isValid());
    EXPECT_EQ(toTDateTime(QDateTime()), 0);

    // Round trips are expected to keep milliseconds exactly, both for a recent date and for one in
    // year 14, far from the base day.
    const QDateTime now(QDate(2026, 12, 12), QTime(13, 37, 59, 123));
    EXPECT_EQ(toQDateTime(toTDateTime(now)), now);
    const QDateTime early(QDate(14, 5, 3), QTime(10, 30));
    EXPECT_EQ(toQDateTime(toTDateTime(early)), early);

    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    decodeDate(dt(2014, 5, 3, 9, 7, 5, 42), y, m, d);
    decodeTime(dt(2014, 5, 3, 9, 7, 5, 42), h, n, s, ms);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, ms}), QList<int>({2014, 5, 3, 9, 7, 5, 42}));
    // A failing tryEncode call must leave its output alone, so r stays 7: 2014 has no 29 February,
    // year 0 is refused, and hour 24 is out of range.
    TDateTime r = 7;
    EXPECT_FALSE(tryEncodeDate(2014, 2, 29, r));
    EXPECT_FALSE(tryEncodeDate(0, 1, 1, r));
    EXPECT_FALSE(tryEncodeTime(24, 0, 0, 0, r));
    EXPECT_EQ(r, 7);
    // dateOf and timeOf split at whole days, so noon gives 0.5.
    EXPECT_DOUBLE_EQ(dateOf(dt(2014, 5, 3, 12)), encodeDate(2014, 5, 3));
    EXPECT_DOUBLE_EQ(timeOf(dt(2014, 5, 3, 12)), 0.5);
    EXPECT_DOUBLE_EQ(composeDateTime(-1, 0.25), -1.25);
}

// Reading follows the order of the settings' short date, month first in English and day first in
// German. A missing year means the current year. Year 80 is expected as 1980 unless the current
// year is past 2030, when it is 2080. A single trailing separator is accepted only after a full
// date, ISO dashes fail, and a lone number is an hour. 12 AM is midnight and 13 PM fails. In ",5"
// after the seconds, 5 counts as milliseconds, not 500. Every failed read must leave v at -99.
TEST_F(Formatting, LocaleDateReading) {
    const int thisYear = QDate::currentDate().year();
    struct Case {
        const char* text;
        bool english;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"5/3/2014", true, true, dt(2014, 5, 3)},
        {"5/3/14", true, true, dt(2014, 5, 3)},
        {"5/3", true, true, dt(thisYear, 5, 3)},
        {" 5 / 3 / 2014 ", true, true, dt(2014, 5, 3)},
        {"5/3/2014 10:30 PM", true, true, dt(2014, 5, 3, 22, 30)},
        {"5/3/2014 12:00 AM", true, true, dt(2014, 5, 3)},
        {"5/3/2014 13:00 PM", true, false, 0},
        {"13/3/2014", true, false, 0},
        {"10:30", true, true, encodeTime(10, 30, 0)},
        {"10", true, true, encodeTime(10, 0, 0)},
        {"2014-05-03", true, false, 0},
        {"03.05.2014", false, true, dt(2014, 5, 3)},
        {"3.5", false, true, dt(thisYear, 5, 3)},
        {"3.5.2014.", false, true, dt(2014, 5, 3)},
        {"3.5.", false, false, 0},
        {"03.05.2014 10:30:15", false, true, dt(2014, 5, 3, 10, 30, 15)},
        {"03.05.2014 10:30:15,5", false, true, dt(2014, 5, 3, 10, 30, 15, 5)},
        {"3.5.80", false, true, dt(thisYear - 50 <= 1980 ? 1980 : 2080, 5, 3)},
        {"5/3/2014", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime v = -99;
        EXPECT_EQ(tryStrToDateTime(q(c.text), v, c.english ? en : de), c.ok);
        if (c.ok)
            EXPECT_NEAR(v, c.value, 1e-9);
        else
            EXPECT_EQ(v, -99);
    }
    // tryStrToDate refuses a time part, and tryStrToTime refuses minute 61.
    TDateTime v = 0;
    EXPECT_TRUE(tryStrToDate(QStringLiteral("03.05.2014"), v, de));
    EXPECT_FALSE(tryStrToDate(QStringLiteral("03.05.2014 10:30"), v, de));
    EXPECT_TRUE(tryStrToTime(QStringLiteral("10:30:15"), v, de));
    EXPECT_FALSE(tryStrToTime(QStringLiteral("10:61"), v, de));
    // With a year-first short format the parts are read in that order, and one-digit month and day
    // are still accepted.
    TFormatSettings ymd = de;
    ymd.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    ymd.dateSeparator = QLatin1Char('/');
    EXPECT_TRUE(tryStrToDate(QStringLiteral("2014/5/3"), v, ymd));
    EXPECT_NEAR(v, dt(2014, 5, 3), 1e-9);
}

// formatSettingsOf turns a QLocale into settings and translates the locale's patterns into this
// pattern language: minutes become "nn", and a US 12-hour time gets "AMPM". The C locale gives the
// same short date format as the English settings.
TEST_F(Formatting, SettingsFromQtLocales) {
    const TFormatSettings g = formatSettingsOf(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(g.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(g.thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(g.dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(g.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(g.shortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(g.longTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(formatDateTime(QStringLiteral("ddddd"), dt(2014, 5, 3), g), QStringLiteral("03.05.2014"));

    const TFormatSettings us = formatSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.shortDateFormat, QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(us.longTimeFormat, QStringLiteral("h:nn:ss AMPM"));
    EXPECT_EQ(formatDateTime(QStringLiteral("c"), dt(2014, 5, 3, 22, 30), us),
              QStringLiteral("5/3/2014 10:30:00 PM"));
    TDateTime v = 0;
    EXPECT_TRUE(tryStrToDateTime(QStringLiteral("5/3/2014 10:30:00 PM"), v, us));
    EXPECT_NEAR(v, dt(2014, 5, 3, 22, 30), 1e-9);

    const TFormatSettings c = formatSettingsOf(QLocale::c());
    EXPECT_EQ(c.shortDateFormat, englishFormatSettings().shortDateFormat);

    {
        TFormatSettingsScope scope(g);
        EXPECT_EQ(formatSettings().decimalSeparator, QLatin1Char(','));
    }
    // After the block ends, the fixture's English settings are back.
    EXPECT_EQ(formatSettings().decimalSeparator, QLatin1Char('.'));
}

// QCoreApplication sets the C locale from the environment; a German LC_NUMERIC must not change
// how numbers are read or written.
TEST_F(Formatting, IgnoresTheCLocale) {
    // The previous name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by its next call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Skips when neither German locale name is installed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German C locale installed";
    const double read = strFloat(QStringLiteral("2.5"));
    const QString written = formatFloat(QStringLiteral("0.00"), 1234.5, en);
    // Restored right after the two calls, so only they run under the German locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(read, 2.5);
    EXPECT_EQ(written, QStringLiteral("1234.50"));
}
