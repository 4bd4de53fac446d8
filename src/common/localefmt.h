// The one process-wide locale format object that the text, number and date helpers read.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

// Locale formats in the pattern notation of this program. Date patterns use "d", "dd", "m", "mm", "yy",
// "yyyy" and "/" for the date separator ("dd.mm.yyyy", "m/d/yyyy"); time patterns use "h", "hh",
// "n", "nn" (minutes), "s", "ss", ":" for the time separator and optionally "AMPM" ("hh:nn:ss").
struct TFormatSettings {
    QChar decimalSeparator{'.'};
    QChar thousandSeparator{','}; // a null QChar means no grouping
    QChar dateSeparator{'/'};
    QChar timeSeparator{':'};
    QString shortDateFormat{QStringLiteral("m/d/yyyy")};
    QString longDateFormat{QStringLiteral("dddd, mmmm d, yyyy")};
    QString shortTimeFormat{QStringLiteral("hh:nn")};
    QString longTimeFormat{QStringLiteral("hh:nn:ss")};
    QString timeAMString{QStringLiteral("AM")};
    QString timePMString{QStringLiteral("PM")};
    // Currency symbol and its placement (0: symbol before the amount, no space). Loading the common
    // services clears the symbol, so currency values format as bare numbers.
    QString currencyString;
    int currencyFormat = 0;
    int currencyDecimals = 2;
    // Names for "mmm", "mmmm" (12 entries, January first) and "ddd", "dddd" (7 entries, Sunday first).
    QStringList shortMonthNames;
    QStringList longMonthNames;
    QStringList shortDayNames;
    QStringList longDayNames;
    // The locale's date reading takes a two-digit year into the 100 years that start this many
    // years before the current year (50 in 2026: "14" is 2014, "80" is 1980); 0 = current century.
    int twoDigitYearCenturyWindow = 50;
};

// The process-wide settings. The first call reads them from QLocale::system() unless a test has
// set them already; callers may modify the returned object in place.
TFormatSettings& formatSettings();
void setFormatSettings(const TFormatSettings& settings);
// Re-reads the process-wide settings from QLocale::system() (start-up).
void loadFormatSettings();
// The settings of a Qt locale, translated to that notation; two-digit years in the locale's
// short date become "yyyy".
TFormatSettings formatSettingsOf(const QLocale& locale);

// Fixed settings that do not depend on the system. German: ",", ".", "dd.mm.yyyy", "hh:nn:ss", "."
// and ":". English: ".", ",", "m/d/yyyy", "hh:nn:ss", "/" and ":" (24-hour clock).
TFormatSettings germanFormatSettings();
TFormatSettings englishFormatSettings();

// Sets the process-wide settings for its lifetime and restores the previous ones afterwards.
class TFormatSettingsScope {
public:
    explicit TFormatSettingsScope(const TFormatSettings& settings);
    ~TFormatSettingsScope();
    TFormatSettingsScope(const TFormatSettingsScope&) = delete;
    TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

private:
    TFormatSettings m_saved;
};
