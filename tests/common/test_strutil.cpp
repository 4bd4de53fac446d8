// List texts, search and replace, conversions, date readings, encodings, scrambling.
#include "common/convert.h"
#include "common/datetime.h"
#include "common/folders.h"
#include "common/formatting.h"
#include "common/localefmt.h"
#include "common/strutil.h"

#include "buildinfo.h"

#include <gtest/gtest.h>

namespace {

// A locale whose own date reading rejects every date form of the fallback readings.
TFormatSettings rejectingSettings() {
    // German settings with '~' as date separator and "dd~mm~yyyy" as short format, so no dotted,
    // slashed or ISO date matches the locale reading and only the fallback readings can succeed.
    TFormatSettings fs = germanFormatSettings();
    fs.dateSeparator = QLatin1Char('~');
    fs.shortDateFormat = QStringLiteral("dd~mm~yyyy");
    return fs;
}

// Adds a date part and a time part into one TDateTime; the time defaults to midnight.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return composeDateTime(encodeDate(y, m, d), encodeTime(h, n, s));
}

class StrUtil : public ::testing::Test {
protected:
    // Every test starts with English settings; a test that opens its own scope overrides them for
    // the rest of that test.
    TFormatSettingsScope m_locale{englishFormatSettings()};
};

} // namespace

// ---- List texts -------------------------------------------------------------------------------

TEST_F(StrUtil, SepOf) {
    // Without candidates a fixed preference decides, not position. In "a<br>b,c" the later "<br>"
    // beats ",", and a tab is returned when nothing is found. With candidates their order decides,
    // and the first candidate is returned when none occurs, as for "ab".
    struct Case {
        const char* text;
        const char* candidates;
        const char* sep;
    } cases[] = {
        {"a;b|c", "", ";"},   {"a,b", "", ","},         {"abc", "", "\t"},      {"a,b", ";,", ","},
        {"ab", ";,", ";"},    {"a<br>b,c", "", "<br>"}, {"a\tb;c|d", "", "\t"}, {"a|b<br>c", "", "|"},
        {"a;b,c", ",;", ","}, {"", "", "\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sepOf(QString::fromLatin1(c.text), QString::fromLatin1(c.candidates)),
                  QString::fromLatin1(c.sep));
    }
}

// Each cut returns the text before the first separator and removes it together with that
// separator. "a;;b" yields "a", then "" for the empty item, then "b", after which the list is
// empty and further cuts give "".
TEST_F(StrUtil, CutItemWalksTheList) {
    QString list = QStringLiteral("a;;b");
    EXPECT_EQ(cutItem(list, QStringLiteral(";")), QStringLiteral("a"));
    EXPECT_EQ(list, QStringLiteral(";b"));
    EXPECT_EQ(cutItem(list, QStringLiteral(";")), QString());
    EXPECT_EQ(cutItem(list, QStringLiteral(";")), QStringLiteral("b"));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(cutItem(list, QStringLiteral(";")), QString());

    QString detected = QStringLiteral("x|y<br>z");
    // Without a separator it is detected, here "|" over "<br>".
    EXPECT_EQ(cutItem(detected), QStringLiteral("x"));
    EXPECT_EQ(detected, QStringLiteral("y<br>z"));

    QString single = QStringLiteral("abc");
    EXPECT_EQ(cutItem(single, QStringLiteral(";")), QStringLiteral("abc"));
    EXPECT_TRUE(single.isEmpty());

    QString multi = QStringLiteral("a<br>b");
    // A multi-character separator is removed whole.
    EXPECT_EQ(cutItem(multi, QStringLiteral("<br>")), QStringLiteral("a"));
    EXPECT_EQ(multi, QStringLiteral("b"));
}

TEST_F(StrUtil, GetItemAndDelItem) {
    // getItem counts from 1. Item 0 and items past the end give "". An empty separator is
    // detected, as "," in "1,0".
    struct Case {
        const char* list;
        const char* sep;
        int n;
        const char* item;
    } items[] = {
        {"1,0", ",", 1, "1"},   {"1,0", ",", 2, "0"},  {"1,0", ",", 3, ""}, {"1,0", "", 2, "0"},
        {"a;;b", ";", 2, ""},   {"a;;b", ";", 3, "b"}, {"a;", ";", 2, ""},  {"", ";", 1, ""},
        {"abc", ";", 1, "abc"}, {"a;b", ";", 0, ""},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(QStringLiteral("%1 #%2").arg(QLatin1String(c.list)).arg(c.n).toStdString());
        EXPECT_EQ(getItem(QString::fromLatin1(c.list), QString::fromLatin1(c.sep), c.n),
                  QString::fromLatin1(c.item));
    }
    // delItem removes the nth item and its separator, and a position past the end leaves the list
    // unchanged. For ";b;c", deleting item 2 gives "c", so the empty leading item does not survive
    // either.
    struct DelCase {
        const char* list;
        int n;
        const char* result;
    } dels[] = {
        {"a;b;c", 1, "b;c"},   {"a;b;c", 2, "a;c"}, {"a;b;c", 3, "a;b"},
        {"a;b;c", 4, "a;b;c"}, {";b;c", 2, "c"},    {"a", 1, ""},
    };
    for (const auto& c : dels) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(delItem(QString::fromLatin1(c.list), QStringLiteral(";"), c.n),
                  QString::fromLatin1(c.result));
    }
}

TEST_F(StrUtil, InList) {
    // Items compare whole and literally: "*" and "*doc" are not patterns, so "do" fails and "*doc"
    // matches only itself. The third argument ignores case, and a blank does not split items.
    EXPECT_TRUE(inList(QStringLiteral("doc"), QStringLiteral("*,doc,*doc")));
    EXPECT_FALSE(inList(QStringLiteral("do"), QStringLiteral("*,doc,*doc")));
    EXPECT_TRUE(inList(QStringLiteral("*doc"), QStringLiteral("*,doc,*doc")));
    EXPECT_FALSE(inList(QStringLiteral("DOC"), QStringLiteral("*,doc")));
    EXPECT_TRUE(inList(QStringLiteral("DOC"), QStringLiteral("*,doc"), true));
    EXPECT_FALSE(inList(QStringLiteral("a b"), QStringLiteral("a,b")));
}

// ---- Search and replace -----------------------------------------------------------------------

TEST_F(StrUtil, ReplaceAndSearch) {
    // Replacements are not scanned again: "aaa" with "a" to "aa" gives six a's. The fourth
    // argument ignores case, and an empty search text returns the text unchanged.
    EXPECT_EQ(replStr(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("aaaaaa"));
    EXPECT_EQ(replStr(QStringLiteral("Hello hello"), QStringLiteral("HELLO"), QStringLiteral("x"), true),
              QStringLiteral("x x"));
    EXPECT_EQ(replStr(QStringLiteral("Hello hello"), QStringLiteral("HELLO"), QStringLiteral("x")),
              QStringLiteral("Hello hello"));
    EXPECT_EQ(replStr(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    QString t = QStringLiteral("a-b-c");
    replIn(t, QStringLiteral("-"), QStringLiteral("--"));
    EXPECT_EQ(t, QStringLiteral("a--b--c"));

    // removeAll scans again after each removal: "aabb" loses its inner "ab", leaving "ab", which
    // is removed as well.
    EXPECT_EQ(removeAll(QStringLiteral("aabb"), QStringLiteral("ab")), QString());
    EXPECT_EQ(removeAll(QStringLiteral("xaby"), QStringLiteral("ab")), QStringLiteral("xy"));

    // posNoCase gives a 1-based position, folding case including umlauts. An empty needle or no
    // match gives 0.
    EXPECT_EQ(posNoCase(QStringLiteral("B"), QStringLiteral("abc")), 2);
    EXPECT_EQ(posNoCase(QStringLiteral("Ü"), QStringLiteral("grün")), 3);
    EXPECT_EQ(posNoCase(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(posNoCase(QStringLiteral("x"), QStringLiteral("abc")), 0);
    // rPos finds the last occurrence, 1-based and in any case, so "A" is found at 4 in "abca".
    EXPECT_EQ(rPos(QStringLiteral("A"), QStringLiteral("abca")), 4);
    EXPECT_EQ(rPos(QStringLiteral("x"), QStringLiteral("abca")), 0);

    // padRight pads with the given character or a blank and never shortens the text.
    EXPECT_EQ(padRight(QStringLiteral("ab"), 5, QLatin1Char('.')), QStringLiteral("ab..."));
    EXPECT_EQ(padRight(QStringLiteral("Name"), 6), QStringLiteral("Name  "));
    EXPECT_EQ(padRight(QStringLiteral("abcdef"), 3), QStringLiteral("abcdef"));

    // The empty text counts as digits; a sign does not.
    EXPECT_TRUE(isDigits(QString()));
    EXPECT_TRUE(isDigits(QStringLiteral("0123")));
    EXPECT_FALSE(isDigits(QStringLiteral("12a")));
    EXPECT_FALSE(isDigits(QStringLiteral("-1")));
}

TEST_F(StrUtil, TrimText) {
    // trimText removes every repetition of the sub-text at both ends, multi-character ones too. An
    // empty or absent sub-text leaves the text unchanged, and a text made only of it becomes
    // empty.
    struct Case {
        const char* text;
        const char* sub;
        const char* result;
    } cases[] = {
        {"..abc..", ".", "abc"}, {";;a;b;;", ";", "a;b"}, {"abcXx", "x", "abc"},
        {"ABCX", "x", "ABCX"},   {"xxaxx", "x", "a"},     {"abc", "", "abc"},
        {"abc", ";", "abc"},     {";;;", ";", ""},        {"<br>a<br>", "<br>", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimText(QString::fromLatin1(c.text), QString::fromLatin1(c.sub)),
                  QString::fromLatin1(c.result));
    }
}

// ---- Conversions ------------------------------------------------------------------------------

TEST_F(StrUtil, StrInt) {
    // strInt reads an optional sign and the digits that follow, stopping at the first other
    // character, so a leading blank or a lone sign gives 0. Both int limits read exactly. Eleven
    // nines give nine nines, so reading stops before overflow.
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"x1", 0},
        {"-5kg", -5},
        {"12abc", 12},
        {"12.7", 12},
        {"+7", 7},
        {" 12", 0},
        {"12 ", 12},
        {"-", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"99999999999", 999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strInt(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(StrUtil, StrFloat) {
    // strFloat takes ',' or '.' as the decimal point, skips "'" grouping and stops at the first
    // other character. The cases show "1.234,50" reads 1.2345 and "1,234,567" reads 1.234. An
    // incomplete exponent as in "1e" is dropped.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"3,5", 3.5},
        {"1'234.5", 1234.5},
        {"2.5 Franken", 2.5},
        {"1.234,50", 1.2345},
        {"", 0},
        {"abc", 0},
        {"-1,5", -1.5},
        {"1e3", 1000},
        {"1e", 1},
        {"1,234,567", 1.234},
        {".5", 0.5},
        {"5.", 5},
        {"-.5", -0.5},
        {"-x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(strFloat(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(StrUtil, StrFloatLocReadsTheLocaleSeparator) {
    // With '/' as decimal separator strFloatLoc reads "3/5" and still takes ','. strFloat does not
    // know '/' and stops at 3.
    TFormatSettings fs = englishFormatSettings();
    fs.decimalSeparator = QLatin1Char('/');
    TFormatSettingsScope odd(fs);
    EXPECT_DOUBLE_EQ(strFloatLoc(QStringLiteral("3/5")), 3.5);
    EXPECT_DOUBLE_EQ(strFloat(QStringLiteral("3/5")), 3.0);
    EXPECT_DOUBLE_EQ(strFloatLoc(QStringLiteral("3,5")), 3.5);

    TFormatSettingsScope german(germanFormatSettings());
    // Under German settings '.' is still read as the decimal point, not as grouping: "1.234,5"
    // gives 1.234.
    EXPECT_DOUBLE_EQ(strFloatLoc(QStringLiteral("1.234,5")), 1.234);
    EXPECT_DOUBLE_EQ(strFloatLoc(QStringLiteral("1234,5")), 1234.5);
}

TEST_F(StrUtil, StrBoolAndBoolStr) {
    // Any nonzero number counts as true, including "2" and "-1", as do the listed words. "00" is
    // zero and so false.
    for (const char* yes : {"Ja", "X", "on", "2", "yes", "WAHR", "-1", "oui"}) {
        SCOPED_TRACE(yes);
        EXPECT_TRUE(strBool(QString::fromLatin1(yes)));
    }
    for (const char* no : {"nein", "", "0", "00", "off", "false"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(strBool(QString::fromLatin1(no)));
    }
    EXPECT_EQ(boolStr(true), QStringLiteral("1"));
    EXPECT_EQ(boolStr(false), QStringLiteral("0"));
    // The second argument holds the true and false texts separated by ';'.
    EXPECT_EQ(boolStr(true, QStringLiteral("ja;nein")), QStringLiteral("ja"));
    EXPECT_EQ(boolStr(false, QStringLiteral("ja;nein")), QStringLiteral("nein"));
}

TEST_F(StrUtil, BoolWordsAreOneSetReadInAnyCase) {
    // trueWords and falseWords are comma-separated lists. readBoolWord accepts them in any case
    // and with surrounding blanks, and strBool agrees on every one.
    for (const QString& word : QString::fromLatin1(trueWords).split(QLatin1Char(','))) {
        bool value = false;
        EXPECT_TRUE(readBoolWord(word.toUpper(), value) && value) << word.toStdString();
        EXPECT_TRUE(strBool(word)) << word.toStdString();
    }
    for (const QString& word : QString::fromLatin1(falseWords).split(QLatin1Char(','))) {
        bool value = true;
        EXPECT_TRUE(readBoolWord(QLatin1Char(' ') + word + QLatin1Char(' '), value) && !value)
            << word.toStdString();
        EXPECT_FALSE(strBool(word)) << word.toStdString();
    }
    // readBoolWord rejects digits, blanks, lists and near misses such as "jaa", so numbers are
    // left to strBool.
    for (const char* none : {"", " ", "1", "0", "vielleicht", "ja,nein", "jaa"}) {
        bool value = false;
        EXPECT_FALSE(readBoolWord(QString::fromLatin1(none), value)) << none;
    }
    // varStr of a bool gives the same English words as boolText.
    EXPECT_EQ(boolText(true), QStringLiteral("True"));
    EXPECT_EQ(boolText(false), QStringLiteral("False"));
    EXPECT_EQ(varStr(QVariant(false)), boolText(false));
}

TEST_F(StrUtil, NumberTexts) {
    // numText reads like strFloat and writes two decimals with '.'. 0.005 rounds up to "0.01", and
    // -0.001 becomes "0.00" with no sign.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"0", "0.00"},      {"-1,5", "-1.50"}, {"1234.567", "1234.57"},     {"0.005", "0.01"},
        {"-0.001", "0.00"}, {"abc", "0.00"},   {"1'000'000", "1000000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numText(QString::fromLatin1(c.text)), QString::fromLatin1(c.result));
    }
    TFormatSettingsScope german(germanFormatSettings());
    // floatText keeps '.' and no grouping even under German settings.
    EXPECT_EQ(floatText(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(floatText(-0.5), QStringLiteral("-0.50"));
}

TEST_F(StrUtil, RoundOutAndIntStr) {
    // roundOut rounds away from zero to the next whole number: 2.1 gives 3, -2.1 gives -3, and
    // whole values stay.
    EXPECT_EQ(roundOut(2.1), 3);
    EXPECT_EQ(roundOut(-2.1), -3);
    EXPECT_EQ(roundOut(2.0), 2);
    EXPECT_EQ(roundOut(-0.5), -1);
    EXPECT_EQ(roundOut(0), 0);
    EXPECT_EQ(intStr(-5), QStringLiteral("-5"));
    // intStr takes 64-bit values.
    EXPECT_EQ(intStr(1234567890123LL), QStringLiteral("1234567890123"));
}

TEST_F(StrUtil, VarStr) {
    // A null variant gives the empty text. Doubles and date-times follow the locale, so English
    // writes m/d/yyyy with the time.
    EXPECT_EQ(varStr(QVariant()), QString());
    EXPECT_EQ(varStr(QVariant(QStringLiteral("abc"))), QStringLiteral("abc"));
    EXPECT_EQ(varStr(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(varStr(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(varStr(QVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(varStr(QVariant(QDateTime(QDate(2014, 5, 3), QTime(10, 30)))),
              QStringLiteral("5/3/2014 10:30:00"));
    TFormatSettingsScope german(germanFormatSettings());
    EXPECT_EQ(varStr(QVariant(2.5)), QStringLiteral("2,5"));
    // Under German settings a midnight date-time shows the date alone.
    EXPECT_EQ(varStr(QVariant(QDateTime(QDate(2014, 5, 3), QTime(0, 0)))), QStringLiteral("03.05.2014"));
}

// ---- Dates ------------------------------------------------------------------------------------

TEST_F(StrUtil, StrDateTimeFallsBackWhenTheLocaleRejects) {
    TFormatSettingsScope rejecting(rejectingSettings());
    struct Case {
        const char* text;
        // The fallback readings accept ISO, m/d/yyyy and dotted dates, trimming blanks. A
        // two-digit year stays as given, so "3.5.14" is year 14. Text without a year, day 0 or
        // month 13 gives 0.
        TDateTime value;
    } cases[] = {
        {"2014-05-03 10:30", dt(2014, 5, 3, 10, 30)},
        {"5/3/2014", dt(2014, 5, 3)},
        {"3.5.14", dt(14, 5, 3)},
        {"  3.5.2014 08:15:30  ", dt(2014, 5, 3, 8, 15, 30)},
        {"", 0},
        {"   ", 0},
        {"garbage", 0},
        {"2014-13-45", 0},
        {"3.5.", 0},
        {"0.5.2014", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // TDateTime is a double, so values are compared within a small tolerance.
        EXPECT_NEAR(strDateTime(QString::fromLatin1(c.text)), c.value, 1e-9);
    }
}

TEST_F(StrUtil, StrDateTimeUsesTheLocaleFirst) {
    EXPECT_NEAR(strDateTime(QStringLiteral("5/3/2014 10:30")), dt(2014, 5, 3, 10, 30), 1e-9);
    // The English reading takes AM/PM, so "10:30 PM" is 22:30, and a time alone gives a time-only
    // value.
    EXPECT_NEAR(strDateTime(QStringLiteral("5/3/2014 10:30 PM")), dt(2014, 5, 3, 22, 30), 1e-9);
    EXPECT_NEAR(strDateTime(QStringLiteral("10:30")), encodeTime(10, 30, 0), 1e-9);
    TFormatSettingsScope german(germanFormatSettings());
    EXPECT_NEAR(strDateTime(QStringLiteral("03.05.2014 10:30:15")), dt(2014, 5, 3, 10, 30, 15), 1e-9);
    // The locale reading takes two-digit years into the century window.
    EXPECT_NEAR(strDateTime(QStringLiteral("3.5.14")), dt(2014, 5, 3), 1e-9);
    // strDate still reads ISO under German settings. strTime keeps only the time part of a
    // date-time text, and unreadable text gives 0.
    EXPECT_NEAR(strDate(QStringLiteral("2014-05-03")), dt(2014, 5, 3), 1e-9);
    EXPECT_NEAR(strTime(QStringLiteral("03.05.2014 10:30")), encodeTime(10, 30, 0), 1e-9);
    EXPECT_EQ(strTime(QStringLiteral("nine")), 0);
    EXPECT_EQ(strDate(QString()), 0);
}

TEST_F(StrUtil, BuildDate) {
    // buildDate turns the build time in seconds into days plus a fixed day offset; the test
    // repeats that sum exactly.
    EXPECT_DOUBLE_EQ(buildDate(), double(KX_BUILD_EPOCH) / 86400.0 + 25569.0);
    EXPECT_GT(buildDate(), encodeDate(2020, 1, 1));
}

// ---- Encodings --------------------------------------------------------------------------------

TEST_F(StrUtil, AnsiCodePage) {
    // Characters outside the ANSI code page become '?'.
    EXPECT_EQ(toAnsi(QStringLiteral("ä€Ÿ…")), QByteArray("\xE4\x80\x9F\x85"));
    EXPECT_EQ(fromAnsi(QByteArray("\x80\x8A\x99\xFC")), QStringLiteral("€Š™ü"));
    EXPECT_EQ(toAnsi(QStringLiteral("Ω")), QByteArray("?"));
    // Each of the 256 bytes survives fromAnsi then toAnsi, so no two bytes decode to the same
    // character.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(toAnsi(fromAnsi(one)), one) << b;
    }
    // decodeText drops a UTF-8 byte order mark and also recognises UTF-8 without one. Bytes that
    // are not valid UTF-8 are read as ANSI, and a UTF-16LE byte order mark switches to UTF-16.
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                    "e")),
              QStringLiteral("Grüße"));
    EXPECT_EQ(decodeText(QByteArray("Gr\xC3\xBC\xC3\x9F"
                                    "e")),
              QStringLiteral("Grüße"));
    EXPECT_EQ(decodeText(QByteArray("Gr\xFC\xDF"
                                    "e \x80")),
              QStringLiteral("Grüße €"));
    // The length is given because the UTF-16 bytes contain NULs.
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE"
                                    "a\0b\0",
                                    6)),
              QStringLiteral("ab"));
}

TEST_F(StrUtil, UrlEncode) {
    // True encodes a space as '+', false as "%20". Hex digits are uppercase, and "~" and "+" are
    // encoded too.
    EXPECT_EQ(urlEncode("a b&c", true), QByteArray("a+b%26c"));
    EXPECT_EQ(urlEncode("a b&c", false), QByteArray("a%20b%26c"));
    EXPECT_EQ(urlEncode(toAnsi(QStringLiteral("ä€")), false), QByteArray("%E4%80"));
    const QByteArray kept("*-./0123456789:@ABCXYZabcxyz_{}");
    EXPECT_EQ(urlEncode(kept, false), kept);
    EXPECT_EQ(urlEncode("~+%?=\n", true), QByteArray("%7E%2B%25%3F%3D%0A"));
}

TEST_F(StrUtil, HtmlText) {
    // Mode 1 writes entities for umlauts and ß, turns blanks into &nbsp; and escapes angle
    // brackets, but keeps CRLF. Mode 0 writes only the umlaut and ß entities. Mode 2 turns CRLF
    // into <br> and quotes into &quot; but leaves a lone '&'.
    EXPECT_EQ(htmlText(QStringLiteral("Grüße <b>"), 1), QStringLiteral("Gr&uuml;&szlig;e&nbsp;&lt;b&gt;"));
    EXPECT_EQ(htmlText(QStringLiteral("Grüße <b>"), 0), QStringLiteral("Gr&uuml;&szlig;e <b>"));
    EXPECT_EQ(htmlText(QStringLiteral("ÄÖÜäöü & \"x\"\r\ny"), 2),
              QStringLiteral("&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&nbsp;&&nbsp;&quot;x&quot;<br>y"));
    EXPECT_EQ(htmlText(QStringLiteral("a\r\nb"), 1), QStringLiteral("a\r\nb"));
    // Negative modes decode: -1 only umlaut entities, and -2 also &lt;, &gt;, &quot;, &nbsp; and
    // ß. Both keep <br>.
    EXPECT_EQ(htmlText(QStringLiteral("&Auml;&lt;&nbsp;<br>"), -1), QStringLiteral("Ä&lt;&nbsp;<br>"));
    EXPECT_EQ(htmlText(QStringLiteral("&Auml;&lt;&gt;&quot;&nbsp;<br>&szlig;"), -2),
              QStringLiteral("Ä<>\" <br>ß"));
}

TEST_F(StrUtil, HexTextAndBytes) {
    // The length is given because the bytes start with a NUL.
    const QByteArray bytes("\x00\xAB\x10\xFF", 4);
    EXPECT_EQ(hexText(bytes), QStringLiteral("00AB10FF"));
    EXPECT_EQ(hexText(bytes.constData(), 2), QStringLiteral("00AB"));
    EXPECT_EQ(hexText(QByteArray()), QString());
    // hexBytes accepts a 0x or 0X prefix and either case.
    EXPECT_EQ(hexBytes(QStringLiteral("0x00AB10ff")), bytes);
    EXPECT_EQ(hexBytes(QStringLiteral("00ab10FF")), bytes);
    // An odd trailing digit is dropped.
    EXPECT_EQ(hexBytes(QStringLiteral("ABC")), QByteArray("\xAB"));
    EXPECT_EQ(hexBytes(QStringLiteral("0X")), QByteArray());
    // A pair with a non-hex character becomes a zero byte: "AB", " z" and "z1" give AB 00 00, and
    // the lone "2" is dropped.
    EXPECT_EQ(hexBytes(QStringLiteral("AB zz12")), QByteArray("\xAB\x00\x00", 3));
}

TEST_F(StrUtil, Scramble) {
    const QString key = QStringLiteral("Kalvex-Report");
    const QString text = QStringLiteral("<report name=\"Plan\">\r\n\tÄrger € ~ \x7F</report>");
    // Scrambling is its own inverse and keeps the length. Characters below 32 are left alone, and
    // all others stay at 32 or above.
    const QString once = scramble(text, key);
    EXPECT_EQ(once.size(), text.size());
    EXPECT_NE(once, text);
    EXPECT_EQ(scramble(once, key), text);
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 32)
            EXPECT_EQ(once[i], text[i]) << i;
        else
            EXPECT_GE(once[i].unicode(), 32) << i;
    }
    // Position 1 uses key character 1 (0-based): 'b' is 98, 98 mod 31 + 1 = 6, 'A' xor 6 = 'G'.
    EXPECT_EQ(scramble(QStringLiteral("A"), QStringLiteral("ab")), QStringLiteral("G"));
    // Position 2 wraps to key character 0: 'a' is 97, 97 mod 31 + 1 = 5, so 'A' xor 5.
    EXPECT_EQ(scramble(QStringLiteral("AA"), QStringLiteral("ab")), QStringLiteral("G") + QChar(u'A' ^ 5));
}
