// Value texts of fields. The locale format object of the common library decides separators and
// date forms once it is linked in; until then these read and write the neutral forms.
#include "dataset/fieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace {

const QDateTime& epoch() {
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0));
    return e;
}

QChar decimalSeparator() {
    return QLatin1Char('.');
}

QString groupDigits(const QString& digits, QChar sep) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.append(cur);
    return out;
}

QString unquote(const QString& s) {
    QString out;
    for (QChar c : s)
        if (c != QLatin1Char('"') && c != QLatin1Char('\''))
            out += c;
    return out;
}

QString formatSection(const QString& section, double value) {
    int first = -1, last = -1, point = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
            c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
            if (c == QLatin1Char('.') && point < 0)
                point = i;
        }
    }
    if (first < 0)
        return unquote(section);
    const QString body = section.mid(first, last - first + 1);
    const int bodyPoint = point < 0 ? -1 : point - first;
    const QString intPart = bodyPoint < 0 ? body : body.left(bodyPoint);
    const QString fracPart = bodyPoint < 0 ? QString() : body.mid(bodyPoint + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minDec = int(fracPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(fracPart.count(QLatin1Char('#')));

    QString num = QString::number(std::fabs(value), 'f', maxDec);
    QString ip = num.section(QLatin1Char('.'), 0, 0);
    QString fp = num.section(QLatin1Char('.'), 1, 1);
    while (fp.size() > minDec && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping)
        ip = groupDigits(ip, QLatin1Char(','));
    QString text = ip;
    if (!fp.isEmpty())
        text += decimalSeparator() + fp;
    return unquote(section.left(first)) + text + unquote(section.mid(last + 1));
}

} // namespace

QDateTime dateTimeOf(double value) {
    if (!std::isfinite(value))
        return QDateTime();
    const double day = std::trunc(value);
    const double time = std::fabs(value - day);
    return epoch().addDays(qint64(day)).addMSecs(qint64(std::llround(time * 86400000.0)));
}

double daysOf(const QDateTime& value) {
    if (!value.isValid())
        return 0.0;
    const qint64 days = epoch().date().daysTo(value.date());
    const double time = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + time : double(days) - time;
}

QString floatToText(double value) {
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = s.toUpper();
    }
    s.replace(QLatin1Char('.'), decimalSeparator());
    return s;
}

QString currencyToText(qint64 raw) {
    const bool negative = raw < 0;
    const quint64 a = negative ? quint64(0) - quint64(raw) : quint64(raw);
    QString s = QString::number(a / 10000);
    QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        s += decimalSeparator() + frac;
    return negative ? QLatin1Char('-') + s : s;
}

QString dateTimeToText(TFieldType type, double value) {
    const QDateTime dt = dateTimeOf(value);
    if (type == ftDate)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (type == ftTime)
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatNumberPattern(const QString& pattern, double value) {
    const QStringList sections = splitSections(pattern);
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(sections[1], value);
    if (value == 0.0 && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(sections[2], value);
    const QString text = formatSection(sections[0], value);
    const bool allZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return value < 0 && !allZero ? QLatin1Char('-') + text : text;
}

QString formatDatePattern(const QString& pattern, double value) {
    QString qt = pattern;
    qt.replace(QLatin1String("nn"), QLatin1String("mm"));
    return dateTimeOf(value).toString(qt);
}

bool textToFloat(const QString& text, double& out) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (decimalSeparator() != QLatin1Char('.'))
        s.replace(decimalSeparator(), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool readDateText(const QString& text, double& out) {
    const QString s = text.trimmed();
    static const char* const forms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                                        "d.M.yyyy HH:mm:ss", "d.M.yyyy"};
    for (const char* f : forms) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) {
            out = daysOf(dt);
            return true;
        }
    }
    const QDate date = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        out = daysOf(QDateTime(date, QTime(0, 0)));
        return true;
    }
    const QTime time = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (time.isValid()) {
        out = time.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    return false;
}
