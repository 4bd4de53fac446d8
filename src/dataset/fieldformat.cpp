// Value texts of fields, in the process-wide locale format of the common library.
#include "common/formatting.h"
#include "dataset/fieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

QDateTime dateTimeOf(double value) {
    return toQDateTime(value);
}

double daysOf(const QDateTime& value) {
    return toTDateTime(value);
}

QString currencyToText(qint64 raw) {
    return currToStr(TCurrency::fromRaw(raw));
}

QString dateTimeToText(TFieldType type, double value) {
    if (type == ftDate)
        return dateToStr(value);
    if (type == ftTime)
        return timeToStr(value);
    return dateTimeToStr(value);
}

QString formatNumberPattern(const QString& pattern, double value) {
    return formatFloat(pattern, value);
}

QString formatCurrencyPattern(const QString& pattern, qint64 raw) {
    return formatCurr(pattern, TCurrency::fromRaw(raw));
}

QString formatDatePattern(const QString& pattern, double value) {
    return formatDateTime(pattern, value);
}

bool textToFloat(const QString& text, double& out) {
    double v = 0;
    // The locale's form first; a "." decimal point is read too, since programs write it that way.
    if (!tryStrToFloat(text, v) && !tryStrToFloat(text, v, englishFormatSettings()))
        return false;
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool readDateText(const QString& text, double& out) {
    TDateTime v = 0;
    if (tryStrToDateTime(text, v)) {
        out = v;
        return true;
    }
    const QString s = text.trimmed();
    static const char* const isoForms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                                           "yyyy-MM-dd"};
    for (const char* form : isoForms) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(form));
        if (dt.isValid()) {
            out = toTDateTime(dt);
            return true;
        }
    }
    return false;
}
