/*
 * Turns doubles, currency values and variants into texts by number patterns, by the general form
 * and by printf-like formats, and reads decimal numbers back. Doubles (to 15 significant digits)
 * and currency values (exactly) first become a TDecimal digit string, and all rounding is done on
 * those decimal digits, half away from zero, so 2.675, stored just below that value as a double,
 * still shows as 2.68. A pattern is split into positive, negative and zero sections; the chosen
 * one is parsed into a TSection and written by renderSection. formatCurr first tries an
 * integer-only path for patterns made of placeholders alone.
 */
#include "common/formatting.h"

#include "common/convert.h"
#include "common/strutil.h"

#include <cmath>
#include <limits>

namespace {

// A non-negative decimal value 0.d1d2d3... × 10^exponent with its sign; no digits means zero.
struct TDecimal {
    bool negative = false;
    QByteArray digits; // '0'..'9', no leading zeros, no trailing zeros
    // The place of the decimal point: 123.45 is digits "12345" with exponent 3, and 0.05 is "5"
    // with exponent -1.
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }

    // Restores the digit invariant: each stripped leading zero lowers the exponent by one ("0012"
    // with exponent 5 becomes "12" with exponent 3). An emptied digit string resets the exponent
    // to 0, so integerDigits of a zero is empty rather than a row of padded zeros.
    void normalize() {
        int lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.remove(0, lead);
        exponent -= lead;
        while (!digits.isEmpty() && digits.endsWith('0'))
            digits.chop(1);
        if (digits.isEmpty())
            exponent = 0;
    }

    // Keeps `keep` leading digits, rounding half away from zero on the digits dropped.
    void roundDigits(int keep) {
        if (keep >= digits.size())
            return;
        // A negative keep means the value lies below half a unit of the last kept place, so it
        // becomes zero.
        if (keep < 0) {
            digits.clear();
            normalize();
            return;
        }
        // Only the first dropped digit decides. For 19.95 (digits "1995", exponent 2) kept to 3
        // digits, it sees '5' and truncates to "199"; the carry then gives "200", which normalizes
        // to "2" with exponent 2, that is 20.
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                digits[i] = char(digits[i] + 1);
            } else {
                // Every kept digit was 9, or keep was 0 with a dropped digit of 5 or more: the
                // value gains a leading 1 and one more integer place, so 0.6 kept to 0 digits
                // becomes 1.
                digits.prepend('1');
                ++exponent;
            }
        }
        normalize();
    }

    // Maps decimal places to significant digits. 12.345 (exponent 2) at 2 decimals keeps 4 digits
    // and becomes 12.35; 0.004 (exponent -2) keeps 0 digits and becomes zero, while 0.005 becomes
    // 0.01.
    void roundDecimals(int decimals) { roundDigits(exponent + decimals); }

    // Positions outside the stored digits read as '0'. This pads integer places after the last
    // digit (1200 is "12" with exponent 4) and decimal places before the first one.
    char digitAt(int pos) const { return pos >= 0 && pos < digits.size() ? digits[pos] : '0'; }

    // The integer digits ("" for a value below 1).
    QString integerDigits() const {
        QString s;
        for (int i = 0; i < exponent; ++i)
            s += QLatin1Char(digitAt(i));
        return s;
    }
    // `count` digits after the decimal point.
    QString fractionDigits(int count) const {
        QString s;
        // 0.05 (digits "5", exponent -1) with count 2 reads positions -1 and 0, giving "05".
        for (int k = 0; k < count; ++k)
            s += QLatin1Char(digitAt(exponent + k));
        return s;
    }
};

// The decimal value of a double to 15 significant digits, the precision a double holds.
TDecimal decimalOf(double value) {
    TDecimal d;
    d.negative = value < 0;
    // Zero, NaN and infinities give an empty digit string; formatFloat and floatToStr catch NaN
    // and infinity before calling this.
    if (value == 0 || !std::isfinite(value))
        return d;
    // "d.dddddddddddddde±XX"; Qt's conversion ignores the C locale, which QCoreApplication sets.
    const QByteArray s = QByteArray::number(std::fabs(value), 'e', 14);
    const int e = int(s.indexOf('e'));
    // The 'e' form puts the point after the first digit while TDecimal puts it before, hence the
    // +1: "1.23450000000000e+02" becomes "12345" with exponent 3.
    d.digits = s.left(1) + s.mid(2, e - 2);
    d.exponent = s.mid(e + 1).toInt() + 1;
    d.normalize();
    return d;
}

TDecimal decimalOf(TCurrency value) {
    TDecimal d;
    const qint64 raw = value.raw();
    d.negative = raw < 0;
    // The magnitude as unsigned so that the smallest raw value does not overflow.
    const quint64 mag = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    if (mag == 0)
        return d;
    d.digits = QByteArray::number(mag);
    // The raw value counts ten-thousandths, so the point sits four digits from the right: raw
    // 12345 is "12345" with exponent 1, that is 1.2345.
    d.exponent = int(d.digits.size()) - 4;
    d.normalize();
    return d;
}

QString groupDigits(const QString& digits, QChar sep) {
    // A separator follows each digit with a positive multiple of three digits to its right:
    // "1234567" with '.' gives "1.234.567".
    if (sep.isNull() || digits.size() <= 3)
        return digits;
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            out += sep;
    }
    return out;
}

// ---- Number patterns (formatFloat, formatCurr) -------------------------------------------------

QStringList sectionsOf(const QString& pattern) {
    // Splits at ';' outside quotes, keeping the quotes for renderSection to strip.
    // "#,##0.00;(#,##0.00);'-'" gives three sections.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// The placeholder counts of one section. intPlaceholders counts '0' and '#' before the point, and
// minIntDigits counts them from the first '0' on, so "#,#00" has 4 and 2. After the point,
// maxDecimals counts placeholders and minDecimals ends at the last '0': "0.0#" has 2 and 1. A ','
// anywhere only turns grouping on.
struct TSection {
    QString text;
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int maxDecimals = 0;
    int minDecimals = 0;
    bool thousands = false;
    bool scientific = false;

    explicit TSection(const QString& section) : text(section) {
        QChar quote;
        bool afterPoint = false;
        bool seenZero = false;
        const int n = int(text.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (afterPoint) {
                    ++maxDecimals;
                    if (c == QLatin1Char('0'))
                        minDecimals = maxDecimals;
                } else {
                    ++intPlaceholders;
                    if (c == QLatin1Char('0'))
                        seenZero = true;
                    if (seenZero)
                        ++minIntDigits;
                }
            } else if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                thousands = true;
            } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n &&
                       (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
                // An 'E' or 'e' is an exponent only with a sign after it; the zeros that follow
                // give the exponent's digit count and are skipped, so they do not count as
                // placeholders.
                scientific = true;
                ++i;
                while (i + 1 < n && text[i + 1] == QLatin1Char('0'))
                    ++i;
            }
        }
    }
};

QString renderSection(const TSection& sec, const TDecimal& value, bool minus, const TFormatSettings& fs) {
    TDecimal d = value;
    int shownExponent = 0;
    QString intDigits;
    if (sec.scientific) {
        // Scientific form rounds to lead + maxDecimals significant digits and moves the point to
        // lead places, the rest going to the shown exponent. 12345 with "0.00E+00" rounds to "123"
        // with exponent 5 and shows "1.23" with exponent 4, giving "1.23E+04".
        const int lead = qMax(sec.intPlaceholders, 1);
        if (!d.isZero()) {
            d.roundDigits(lead + sec.maxDecimals);
            shownExponent = d.exponent - lead;
            d.exponent = lead;
        }
        intDigits = d.integerDigits();
    } else {
        d.roundDecimals(sec.maxDecimals);
        intDigits = d.integerDigits();
    }
    if (intDigits.size() < sec.minIntDigits)
        intDigits = QString(sec.minIntDigits - intDigits.size(), QLatin1Char('0')) + intDigits;
    QString frac = d.fractionDigits(sec.maxDecimals);
    // Optional '#' decimals lose their trailing zeros, down to the last required '0': 2.5 under
    // "0.0##" shows "2.5".
    while (frac.size() > sec.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    const int L = int(intDigits.size());
    const int N = sec.intPlaceholders;
    const QChar groupSep = sec.thousands ? fs.thousandSeparator : QChar();
    auto putIntDigit = [&](QString& out, int idx) {
        out += intDigits[idx];
        const int fromRight = L - 1 - idx;
        if (!groupSep.isNull() && fromRight > 0 && fromRight % 3 == 0)
            out += groupSep;
    };

    QString out;
    // The minus sign goes before everything, including literal text at the start of the section.
    if (minus)
        out += QLatin1Char('-');
    const QString& t = sec.text;
    const int n = int(t.size());
    int intIndex = 0, fracIndex = 0;
    bool afterPoint = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && t[j] != c)
                out += t[j++];
            i = j;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fracIndex < frac.size())
                    out += frac[fracIndex];
                ++fracIndex;
            } else {
                // Integer digits align from the right: placeholder intIndex takes digit L - N +
                // intIndex. The first placeholder also writes every digit without a placeholder of
                // its own, and placeholders left of the digits write nothing. So 1234567 under
                // "#,##0" gives "1,234,567", and 5 gives "5".
                const int j = L - N + intIndex;
                if (intIndex == 0) {
                    for (int k = 0; k <= j; ++k)
                        putIntDigit(out, k);
                } else if (j >= 0) {
                    putIntDigit(out, j);
                }
                ++intIndex;
            }
        } else if (c == QLatin1Char('.')) {
            // The separator is written only when a decimal digit remains, so 3 under "0.##" gives
            // "3".
            if (!afterPoint && !frac.isEmpty())
                out += fs.decimalSeparator;
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // a flag for grouping, never written
        } else if (sec.scientific && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n &&
                   (t[i + 1] == QLatin1Char('+') || t[i + 1] == QLatin1Char('-'))) {
            out += c;
            const bool plus = t[i + 1] == QLatin1Char('+');
            ++i;
            int expDigits = 0;
            while (i + 1 < n && t[i + 1] == QLatin1Char('0')) {
                ++i;
                ++expDigits;
            }
            // The exponent gets '-' when negative and '+' only for "E+". Its digits are padded to
            // the zero count after the sign, at most four.
            if (shownExponent < 0)
                out += QLatin1Char('-');
            else if (plus)
                out += QLatin1Char('+');
            out +=
                QString::number(std::abs(shownExponent)).rightJustified(qMin(expDigits, 4), QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString formatDecimal(const QString& pattern, const TDecimal& value, const TFormatSettings& fs) {
    const QStringList sections = sectionsOf(pattern);
    const QString s0 = sections.value(0);
    const QString s1 = sections.value(1);
    const QString s2 = sections.value(2);
    const bool negative = value.negative && !value.isZero();
    // A negative value takes the second section, which brings its own marks and gets no minus
    // sign. Without a second section, the first one is used with a leading minus.
    QString chosen = negative && !s1.isEmpty() ? s1 : s0;
    bool minus = negative && s1.isEmpty();

    TSection sec(chosen);
    TDecimal rounded = value;
    if (sec.scientific)
        rounded.roundDigits(qMax(sec.intPlaceholders, 1) + sec.maxDecimals);
    else
        rounded.roundDecimals(sec.maxDecimals);
    // Zero is judged at the chosen section's precision. The zero section then wins if present;
    // otherwise a negative value falls back to the first section as an unsigned zero, so -0.004
    // under "0.00;(0.00)" gives "0.00".
    if (rounded.isZero()) {
        // A value that rounds to zero is zero: the zero section, else the positive one unsigned.
        minus = false;
        if (!s2.isEmpty())
            return renderSection(TSection(s2), TDecimal(), false, fs);
        if (negative)
            return renderSection(TSection(s0), TDecimal(), false, fs);
    }
    return renderSection(sec, value, minus, fs);
}

// ---- General format (floatToStr, currToStr) ----------------------------------------------------

QString generalText(TDecimal d, int precision, const TFormatSettings& fs) {
    d.roundDigits(precision);
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    // Fixed form from 0.00001 (0.1E-4 here) up to the integer digits the precision holds.
    if (d.exponent > precision || d.exponent < -4) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            out += QString::fromLatin1(d.digits.mid(1));
        }
        out += QLatin1Char('E');
        // The shown exponent is one less than TDecimal's, with no plus sign or padding: 1e20 at
        // precision 15 (exponent 21) gives "1E20", and 0.000001 gives "1E-6".
        const int e = d.exponent - 1;
        if (e < 0)
            out += QLatin1Char('-');
        out += QString::number(std::abs(e));
        return out;
    }
    const QString intDigits = d.integerDigits();
    out += intDigits.isEmpty() ? QStringLiteral("0") : intDigits;
    // 123.45 has 5 - 3 = 2 decimals; 1200 gives -2 and shows none.
    const int decimals = int(d.digits.size()) - d.exponent;
    if (decimals > 0) {
        out += fs.decimalSeparator;
        out += d.fractionDigits(decimals);
    }
    return out;
}

// ---- Formats with arguments (formatText) -------------------------------------------------------

QString fixedText(TDecimal d, int decimals, bool group, const TFormatSettings& fs) {
    d.roundDecimals(decimals);
    QString intDigits = d.integerDigits();
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    QString out;
    // The sign is taken after rounding, so -0.004 at 2 decimals gives "0.00". Decimals are padded
    // with zeros, so 2.5 gives "2.50".
    if (d.negative && !d.isZero())
        out += QLatin1Char('-');
    out += group ? groupDigits(intDigits, fs.thousandSeparator) : intDigits;
    if (decimals > 0) {
        out += fs.decimalSeparator;
        out += d.fractionDigits(decimals);
    }
    return out;
}

QString exponentText(TDecimal d, int precision, const TFormatSettings& fs) {
    // Always shows exactly `precision` digits, a signed exponent and three exponent digits: 1234.5
    // at precision 3 gives "1.23E+003".
    precision = qBound(1, precision, 18);
    d.roundDigits(precision);
    const int e = d.isZero() ? 0 : d.exponent - 1;
    QString out;
    if (d.negative && !d.isZero())
        out += QLatin1Char('-');
    out += QLatin1Char(d.digitAt(0));
    if (precision > 1) {
        out += fs.decimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += QLatin1Char(d.digitAt(i));
    }
    out += QLatin1Char('E');
    out += e < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QString::number(std::abs(e)).rightJustified(3, QLatin1Char('0'));
    return out;
}

bool isNullArg(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

TDecimal decimalArg(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return decimalOf(strFloat(v.toString()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool: {
        TDecimal d;
        // Integer variants become digits directly rather than through a double, so values beyond
        // 2^53 keep every digit; a bool gives 0 or 1.
        const qint64 i = v.toLongLong();
        d.negative = i < 0;
        const quint64 mag = i < 0 ? quint64(0) - quint64(i) : quint64(i);
        d.digits = QByteArray::number(mag);
        d.exponent = int(d.digits.size());
        d.normalize();
        return d;
    }
    default:
        return decimalOf(v.toDouble());
    }
}

qint64 integerArg(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return strInt(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        // Doubles are cut towards zero. NaN, infinities and magnitudes from 9.2e18 up, which would
        // not fit a qint64, give 0.
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return qint64(d);
    }
    default:
        return v.toLongLong();
    }
}

QString moneyText(const TDecimal& d, int decimals, const TFormatSettings& fs) {
    TDecimal mag = d;
    mag.negative = false;
    const QString number = fixedText(mag, decimals, true, fs);
    TDecimal r = d;
    r.roundDecimals(decimals);
    const bool minus = d.negative && !r.isZero();
    QString body;
    const QString& cur = fs.currencyString;
    // currencyFormat places the symbol: 0 before and 1 after without a blank, 2 before and 3 after
    // with one blank, which is dropped when the symbol is empty. The minus, decided after
    // rounding, precedes the whole body.
    switch (fs.currencyFormat) {
    case 1:
        body = number + cur;
        break;
    case 2:
        body = cur.isEmpty() ? number : cur + QLatin1Char(' ') + number;
        break;
    case 3:
        body = cur.isEmpty() ? number : number + QLatin1Char(' ') + cur;
        break;
    default:
        body = cur + number;
        break;
    }
    return minus ? QLatin1Char('-') + body : body;
}

} // namespace

QString formatFloat(const QString& pattern, double value, const TFormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (pattern.isEmpty())
        return floatToStr(value, fs);
    return formatDecimal(pattern, decimalOf(value), fs);
}

QString formatFloat(const QString& pattern, double value) {
    return formatFloat(pattern, value, formatSettings());
}

namespace {

// A pattern of placeholders only ("#0.00", "#,##0.00", "0.000"): every decimal shown, at least one
// integer digit, no literal text and no sections. A grid formats such a pattern for every amount
// it paints, so it takes a path that works on the integer value instead of on decimal digit texts.
constexpr int kCurrencyDecimals = 4;

struct TPlainPattern {
    bool plain = false;
    bool thousands = false;
    int decimals = 0;
    int minIntDigits = 0;
};

// Rejects any character but '#', '0', '.' and ','. It also rejects a '#' after the point (a
// decimal that could be left out) and a second point. A '#' counts towards minIntDigits only after
// a '0'.
TPlainPattern plainPatternOf(const QString& pattern) {
    TPlainPattern p;
    bool afterPoint = false;
    bool seenZero = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('#')) {
            if (afterPoint)
                return {};
            if (seenZero)
                ++p.minIntDigits;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++p.decimals;
            } else {
                seenZero = true;
                ++p.minIntDigits;
            }
        } else if (c == QLatin1Char('.')) {
            if (afterPoint)
                return {};
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.thousands = true;
        } else {
            return {};
        }
    }
    // Needs a '0' before the point, at most 20 forced integer digits (the digit buffer below holds
    // 24), and no more decimals than a currency value stores. "#,##0.00" passes; "#.##" and
    // "0.00000" do not.
    p.plain = p.minIntDigits > 0 && p.minIntDigits <= 20 && p.decimals <= kCurrencyDecimals;
    return p;
}

const TPlainPattern& cachedPlainPattern(const QString& pattern) {
    // A one-entry cache per thread: the pattern is parsed again only when it differs from the last
    // one. The reference stays valid until a call with another pattern on the same thread.
    thread_local QString last;
    thread_local TPlainPattern lastPlain;
    if (pattern != last) {
        last = pattern;
        lastPlain = plainPatternOf(pattern);
    }
    return lastPlain;
}

// Rounds half away from zero, as the digit path does.
QString formatPlainCurr(const TPlainPattern& p, TCurrency value, const TFormatSettings& fs) {
    const qint64 raw = value.raw();
    const quint64 mag = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    quint64 unit = 1;
    for (int i = p.decimals; i < kCurrencyDecimals; ++i)
        unit *= 10;
    // unit is 10^(4 - decimals), and q is the magnitude in units of the last shown decimal,
    // rounded up when the remainder is at least half a unit. Raw 123456 (12.3456) at 2 decimals
    // gives 1234 with remainder 56, so q is 1235, split into whole 12 and frac 35.
    const quint64 q = unit > 1 ? mag / unit + (mag % unit >= unit / 2 ? 1 : 0) : mag;
    quint64 scale = 1;
    for (int i = 0; i < p.decimals; ++i)
        scale *= 10;
    const quint64 whole = q / scale;
    const quint64 frac = q % scale;

    char digits[24];
    int n = 0;
    // Digits are collected right to left and padded to minIntDigits, which is at least 1, so a
    // whole part of 0 still shows "0".
    for (quint64 w = whole; w > 0; w /= 10)
        digits[n++] = char('0' + w % 10);
    while (n < p.minIntDigits)
        digits[n++] = '0';

    QString out;
    out.reserve(n + n / 3 + p.decimals + 2);
    // The sign follows the rounded value: raw -40 (-0.004) at 2 decimals gives q 0 and "0.00".
    if (raw < 0 && q != 0)
        out += QLatin1Char('-');
    const QChar sep = p.thousands ? fs.thousandSeparator : QChar();
    // digits[i] has i digits to its right, so a separator follows each index that is a positive
    // multiple of three.
    for (int i = n - 1; i >= 0; --i) {
        out += QLatin1Char(digits[i]);
        if (!sep.isNull() && i > 0 && i % 3 == 0)
            out += sep;
    }
    if (p.decimals > 0) {
        out += fs.decimalSeparator;
        char fd[kCurrencyDecimals];
        quint64 f = frac;
        // Filled from the right so that leading zeros stay: frac 5 at 2 decimals gives "05".
        for (int i = p.decimals - 1; i >= 0; --i, f /= 10)
            fd[i] = char('0' + f % 10);
        for (int i = 0; i < p.decimals; ++i)
            out += QLatin1Char(fd[i]);
    }
    return out;
}

} // namespace

QString formatCurr(const QString& pattern, TCurrency value, const TFormatSettings& fs) {
    if (pattern.isEmpty())
        return currToStr(value, fs);
    const TPlainPattern& plain = cachedPlainPattern(pattern);
    if (plain.plain)
        return formatPlainCurr(plain, value, fs);
    return formatDecimal(pattern, decimalOf(value), fs);
}

QString formatCurr(const QString& pattern, TCurrency value) {
    return formatCurr(pattern, value, formatSettings());
}

QString floatToStr(double value, const TFormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return generalText(decimalOf(value), 15, fs);
}

QString floatToStr(double value) {
    return floatToStr(value, formatSettings());
}

QString currToStr(TCurrency value, const TFormatSettings& fs) {
    // Precision 19 covers every digit of a 64-bit raw value, so nothing is rounded. The exponent
    // stays between -3 and 15, so the fixed form is always chosen.
    return generalText(decimalOf(value), 19, fs);
}

QString currToStr(TCurrency value) {
    return currToStr(value, formatSettings());
}

bool tryStrToFloat(const QString& text, double& result, const TFormatSettings& fs) {
    const QString s = text.trimmed();
    const int n = int(s.size());
    int i = 0;
    QByteArray ascii;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ascii += char(s[i++].unicode());
    int digits = 0;
    // Only ASCII digits are accepted, and the settings' decimal separator is the only point;
    // grouping separators fail. At least one digit is needed before or after the point.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        ascii += char(s[i++].unicode());
        ++digits;
    }
    if (i < n && s[i] == fs.decimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            ascii += char(s[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    // An exponent needs a digit after its optional sign, so "1e" fails.
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ascii += char(s[i++].unicode());
        int expDigits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            ascii += char(s[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as a currency symbol, fails the whole text; `result` is written
    // only on success.
    if (i != n)
        return false;
    bool ok = false;
    // The collected text always uses '.', so "-1,5e3" with ',' as separator reads as -1500. A
    // value too large for a double, such as "1e400", fails.
    const double v = ascii.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

bool tryStrToFloat(const QString& text, double& result) {
    return tryStrToFloat(text, result, formatSettings());
}

// Copies the format, replacing each item "%[index:][-][width][.precision]type" with the next
// argument; "%%" writes one '%'.
QString formatText(const QString& format, const QVariantList& args, const TFormatSettings& fs) {
    QString out;
    const int n = int(format.size());
    int argIndex = 0;
    auto nextArg = [&]() -> QVariant { return argIndex < args.size() ? args.at(argIndex++) : QVariant(); };
    // A '*' takes the number from the next argument. Reading digits stops once the value reaches
    // 100000.
    auto readNumber = [&](int& i, int& value) -> bool {
        if (i < n && format[i] == QLatin1Char('*')) {
            value = int(integerArg(nextArg()));
            ++i;
            return true;
        }
        const int start = i;
        int v = 0;
        while (i < n && format[i] >= QLatin1Char('0') && format[i] <= QLatin1Char('9') && v < 100000)
            v = v * 10 + (format[i++].unicode() - '0');
        if (i == start)
            return false;
        value = v;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        ++i;
        if (i >= n)
            break;
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        int number = -1;
        int width = -1;
        int precision = -1;
        bool left = false;
        const int save = i;
        // An index is a number followed by ':'. It sets the next argument's position from 0, and
        // later items go on from there, so "%1:s %0:s" with "a", "b" gives "b a". Without the ':',
        // the number is read again as a width.
        if (readNumber(i, number) && i < n && format[i] == QLatin1Char(':')) {
            argIndex = qMax(number, 0);
            ++i;
        } else {
            i = save;
        }
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        readNumber(i, width);
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(i, precision))
                precision = 0;
        }
        if (i >= n)
            break;
        // The type letter is case-insensitive; an unknown letter writes the argument through
        // varStr.
        const QChar type = format[i].toLower();
        const QVariant arg = nextArg();
        // A null or missing argument writes nothing, not even the width's padding.
        if (isNullArg(arg))
            continue;
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            qint64 v = integerArg(arg);
            // 'u' reads a negative value as 32-bit unsigned (-1 gives 4294967295). The precision
            // is a minimum digit count after the sign, so -5 with precision 3 gives "-005".
            if (type == QLatin1Char('u') && v < 0)
                v = qint64(quint32(v));
            QString digits = QString::number(v < 0 ? quint64(0) - quint64(v) : quint64(v));
            if (precision > digits.size())
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
            text = v < 0 ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x':
        case 'p': {
            const qint64 v = integerArg(arg);
            // A negative value in the 32-bit range shows its 32-bit pattern (-1 is "FFFFFFFF"),
            // while smaller ones show 64 bits. 'p' always pads to 8 digits.
            const quint64 bits =
                (v >= std::numeric_limits<qint32>::min() && v < 0) ? quint64(quint32(v)) : quint64(v);
            text = QString::number(bits, 16).toUpper();
            const int minDigits = type == QLatin1Char('p') ? 8 : precision;
            if (minDigits > text.size())
                text = QString(minDigits - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 'f':
            text = fixedText(decimalArg(arg), precision < 0 ? 2 : qMin(precision, 18), false, fs);
            break;
        case 'n':
            text = fixedText(decimalArg(arg), precision < 0 ? 2 : qMin(precision, 18), true, fs);
            break;
        case 'm':
            text = moneyText(decimalArg(arg), precision < 0 ? fs.currencyDecimals : qMin(precision, 18), fs);
            break;
        case 'e':
            text = exponentText(decimalArg(arg), precision < 0 ? 15 : precision, fs);
            break;
        case 'g': {
            const int p = precision < 0 ? 15 : qBound(1, precision, 18);
            text = generalText(decimalArg(arg), p, fs);
            break;
        }
        case 's':
            text = arg.typeId() == QMetaType::QString ? arg.toString() : varStr(arg);
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        default:
            text = varStr(arg);
            break;
        }
        // Width pads with blanks, on the right after '-', else on the left, and never cuts:
        // "%-6.2f|" with 3.14159 gives "3.14  |" when '.' is the decimal separator.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString formatText(const QString& format, const QVariantList& args) {
    return formatText(format, args, formatSettings());
}

// ---- Values as texts ---------------------------------------------------------------------------

QString varStr(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return boolText(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return intStr(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(value.toDouble());
    // Dates go through the "c" form, which leaves the time out at midnight, so a QDate shows as a
    // date alone.
    case QMetaType::QDateTime:
        return dateTimeToStr(toTDateTime(value.toDateTime()));
    case QMetaType::QDate:
        return dateTimeToStr(toTDateTime(value.toDate()));
    case QMetaType::QTime:
        return timeToStr(toTDateTime(value.toTime()));
    case QMetaType::QByteArray:
        return fromAnsi(value.toByteArray());
    default:
        break;
    }
    // Other types use QVariant's own string conversion where one exists, else an empty text.
    if (value.canConvert<QString>())
        return value.toString();
    return QString();
}

QString intStr(qint64 value) {
    return QString::number(value);
}

QString boolStr(bool flag, const QString& pair) {
    // An empty pair falls back to boolPair. Item 1 is the text for true and item 2 for false.
    const QString p = pair.isEmpty() ? QString::fromLatin1(boolPair) : pair;
    return getItem(p, sepOf(p), flag ? 1 : 2);
}

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString floatText(double value) {
    // Always two decimals with '.', by copying the settings with '.' as separator. A negative
    // value gets a leading minus, since the second section is empty. A value that rounds to zero
    // takes the "#" section, which writes nothing, so it becomes "0.00".
    TFormatSettings fs = formatSettings();
    fs.decimalSeparator = QLatin1Char('.');
    QString s = formatFloat(QStringLiteral("0.00;;#"), value, fs);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s.isEmpty() ? QStringLiteral("0.00") : s;
}

QString numText(const QString& text) {
    return floatText(strFloat(text));
}
