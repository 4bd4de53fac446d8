/*
 * Builds and keeps the process-wide TFormatSettings. formatSettingsOf translates a QLocale:
 * separators are taken from the locale, its Qt date and time patterns are rewritten by
 * programPattern, the date and time separators are read from the Qt short patterns by separatorOf,
 * and the name lists come from names. formatSettings fills the shared object from
 * QLocale::system() on first use. setFormatSettings and loadFormatSettings replace it, and
 * TFormatSettingsScope swaps it for the scope's lifetime.
 */
#include "common/localefmt.h"

namespace {

// Every path that fills storage() sets this flag. The lazy system read in formatSettings therefore
// happens at most once and never overwrites settings installed before it.
bool g_loaded = false;

TFormatSettings& storage() {
    static TFormatSettings settings;
    return settings;
}

QStringList names(const QLocale& locale, bool months, QLocale::FormatType type) {
    QStringList list;
    if (months) {
        for (int i = 1; i <= 12; ++i)
            list << locale.monthName(i, type);
    } else {
        // Qt counts Monday as 1 and Sunday as 7; the name lists start with Sunday.
        list << locale.dayName(7, type);
        for (int i = 1; i <= 6; ++i)
            list << locale.dayName(i, type);
    }
    return list;
}

// A Qt date or time pattern in the notation of this program. Qt's quoted text becomes double-quoted text,
// time-zone tokens are dropped, "yy" alone is widened to "yyyy" when widenYear is set.
QString programPattern(const QString& qt, bool widenYear) {
    QString out;
    const int n = qt.size();
    // Walks the pattern by runs of equal characters, handling quoted text first because letters
    // inside quotes are literal. Example: Qt "dd.MM.yy" with widenYear gives "dd.mm.yyyy", and
    // "h:mm AP" gives "h:nn AMPM".
    for (int i = 0; i < n;) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) {
            // Inside quotes a doubled quote stands for one literal quote. The scan ends at the
            // closing quote or at the end of the pattern, and i then moves past that quote.
            int j = i + 1;
            QString lit;
            while (j < n) {
                if (qt[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && qt[j + 1] == QLatin1Char('\'')) {
                        lit += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += qt[j++];
            }
            if (!lit.isEmpty())
                out += QLatin1Char('"') + lit + QLatin1Char('"');
            i = j + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && qt[i + run] == c)
            ++run;
        switch (c.unicode()) {
        case 'd':
            out += QString(run, QLatin1Char('d'));
            break;
        // Qt's month letter M becomes the program's m. Qt's minute letter m is written as n below,
        // so months and minutes stay apart.
        case 'M':
            out += QString(run, QLatin1Char('m'));
            break;
        case 'y':
            // Three or more y's give "yyyy". One or two give "yyyy" only when widenYear is set, so
            // a long format's "yy" stays two-digit.
            out += (run <= 2 && widenYear) || run > 2 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            break;
        // Both Qt hour letters map to h, capped at two letters like minutes and seconds.
        case 'h':
        case 'H':
            out += QString(qMin(run, 2), QLatin1Char('h'));
            break;
        case 'm':
            out += QString(qMin(run, 2), QLatin1Char('n'));
            break;
        case 's':
            out += QString(qMin(run, 2), QLatin1Char('s'));
            break;
        case 'z':
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        // "AP" or "ap" is consumed here as two characters rather than by run. A lone "A" or "a"
        // also becomes "AMPM".
        case 'A':
        case 'a':
            if (i + 1 < n && (qt[i + 1] == QLatin1Char('P') || qt[i + 1] == QLatin1Char('p'))) {
                out += QStringLiteral("AMPM");
                i += 2;
                continue;
            }
            out += QStringLiteral("AMPM");
            break;
        // Time-zone letters are dropped, and the blank left before them goes with the final trim:
        // "HH:mm:ss t" gives "hh:nn:ss".
        case 't':
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out.trimmed();
}

// The first character of a pattern that is neither a letter nor a quote nor a blank.
QChar separatorOf(const QString& pattern, QChar fallback) {
    // Single and double quotes both toggle the quoted state, so literal text between quotes is
    // skipped. Example: "dd.MM.yy" gives '.' and "M/d/yy" gives '/'. A pattern of letters and
    // blanks only gives fallback.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

} // namespace

TFormatSettings formatSettingsOf(const QLocale& locale) {
    TFormatSettings fs;
    if (locale.language() == QLocale::C) {
        // The C locale's "d MMM yyyy" has no separator; the English settings serve instead.
        fs = englishFormatSettings();
        return fs;
    }
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Qt gives the separators as strings, and only their first character is kept. An empty decimal
    // point falls back to '.'. An empty group separator leaves a null QChar, meaning no grouping.
    fs.decimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    fs.thousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    const QString qtShortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString qtShortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString qtLongTime = locale.timeFormat(QLocale::LongFormat);
    fs.shortDateFormat = programPattern(qtShortDate, true);
    fs.longDateFormat = programPattern(locale.dateFormat(QLocale::LongFormat), false);
    fs.shortTimeFormat = programPattern(qtShortTime, false);
    fs.longTimeFormat = programPattern(qtLongTime, false);
    // Read from the original Qt short patterns, before programPattern has changed them, with '/'
    // and ':' as fallbacks.
    fs.dateSeparator = separatorOf(qtShortDate, QLatin1Char('/'));
    fs.timeSeparator = separatorOf(qtShortTime, QLatin1Char(':'));
    fs.timeAMString = locale.amText();
    fs.timePMString = locale.pmText();
    fs.currencyString = locale.currencySymbol();
    fs.shortMonthNames = names(locale, true, QLocale::ShortFormat);
    fs.longMonthNames = names(locale, true, QLocale::LongFormat);
    fs.shortDayNames = names(locale, false, QLocale::ShortFormat);
    fs.longDayNames = names(locale, false, QLocale::LongFormat);
    return fs;
}

TFormatSettings& formatSettings() {
    if (!g_loaded) {
        storage() = formatSettingsOf(QLocale::system());
        g_loaded = true;
    }
    return storage();
}

void setFormatSettings(const TFormatSettings& settings) {
    storage() = settings;
    g_loaded = true;
}

void loadFormatSettings() {
    storage() = formatSettingsOf(QLocale::system());
    g_loaded = true;
}

TFormatSettings englishFormatSettings() {
    TFormatSettings fs;
    // Only the four name lists come from Qt's locale data; every other field is fixed here, as in
    // the German variant.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    fs.dateSeparator = QLatin1Char('/');
    fs.timeSeparator = QLatin1Char(':');
    fs.shortDateFormat = QStringLiteral("m/d/yyyy");
    fs.longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    fs.shortTimeFormat = QStringLiteral("hh:nn");
    fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    fs.timeAMString = QStringLiteral("AM");
    fs.timePMString = QStringLiteral("PM");
    fs.currencyString.clear();
    fs.shortMonthNames = names(en, true, QLocale::ShortFormat);
    fs.longMonthNames = names(en, true, QLocale::LongFormat);
    fs.shortDayNames = names(en, false, QLocale::ShortFormat);
    fs.longDayNames = names(en, false, QLocale::LongFormat);
    return fs;
}

TFormatSettings germanFormatSettings() {
    TFormatSettings fs;
    const QLocale de(QLocale::German, QLocale::Germany);
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.dateSeparator = QLatin1Char('.');
    fs.timeSeparator = QLatin1Char(':');
    fs.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.longDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    fs.shortTimeFormat = QStringLiteral("hh:nn");
    fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    fs.timeAMString = QStringLiteral("AM");
    fs.timePMString = QStringLiteral("PM");
    fs.currencyString.clear();
    fs.shortMonthNames = names(de, true, QLocale::ShortFormat);
    fs.longMonthNames = names(de, true, QLocale::LongFormat);
    fs.shortDayNames = names(de, false, QLocale::ShortFormat);
    fs.longDayNames = names(de, false, QLocale::LongFormat);
    return fs;
}

// formatSettings() loads the system settings first if nothing was loaded, so m_saved is a complete
// copy to restore. Nested scopes restore in reverse order of construction.
TFormatSettingsScope::TFormatSettingsScope(const TFormatSettings& settings) : m_saved(formatSettings()) {
    setFormatSettings(settings);
}

TFormatSettingsScope::~TFormatSettingsScope() {
    setFormatSettings(m_saved);
}
