// Value texts of fields, in the process-wide locale format of the common library.
#include "common/convert.h"
#include "common/datetime.h"
#include "common/formatting.h"
#include "dataset/fieldvalue.h"

#include <QDateTime>
#include <cmath>

QString dateTimeToText(TFieldType type, double value) {
    if (type == ftDate)
        return dateToStr(value);
    if (type == ftTime)
        return timeToStr(value);
    return dateTimeToStr(value);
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

bool readBoolText(const QString& text, bool& out) {
    if (readBoolWord(text, out))
        return true;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        out = n != 0;
    return ok;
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
