/*
 * Works out numbers for report expressions: which variants count as numbers, how a value becomes
 * an exact TCurrency amount, how two amounts are added or subtracted with an overflow check, how a
 * SUM keeps its running total, and how a value is shown as text. ReportSum::add and the parser's
 * plus and minus nodes first try exactAmount with addAmounts or subtractAmounts. As soon as one of
 * these returns false, they go on in doubles.
 */
#include "report/exprnodes_p.h"

#include "common/datetime.h"
#include "common/formatting.h"

#include <cmath>

bool isReportNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool exactAmount(const QVariant& value, TCurrency& out) {
    // Integers take a direct path with no double round trip. Values beyond ±900,000,000,000,000
    // are refused, so the caller goes on in doubles.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        const qint64 v = value.toLongLong();
        if (v > 900'000'000'000'000LL || v < -900'000'000'000'000LL)
            return false;
        out = TCurrency::fromInt(v);
        return true;
    }
    if (!isReportNumber(value))
        return false;
    const double v = value.toDouble();
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
        return false;
    // A currency field's double is the nearest double to its decimal value, so the round trip
    // recovers the amount exactly; a value with more decimals does not survive it.
    const TCurrency c = TCurrency::fromDouble(v);
    if (c.toDouble() != v)
        return false;
    out = c;
    return true;
}

bool addAmounts(TCurrency a, TCurrency b, TCurrency& out) {
    qint64 raw = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &raw))
        return false;
    out = TCurrency::fromRaw(raw);
    return true;
}

bool subtractAmounts(TCurrency a, TCurrency b, TCurrency& out) {
    qint64 raw = 0;
    if (__builtin_sub_overflow(a.raw(), b.raw(), &raw))
        return false;
    out = TCurrency::fromRaw(raw);
    return true;
}

void ReportSum::add(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return;
    // A value that is not a number type, such as a numeric string, is turned into a double and fed
    // back through add. One that does not convert is ignored and does not mark the sum as used.
    if (!isReportNumber(value)) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return;
        add(QVariant(d));
        return;
    }
    TCurrency amount;
    // A total that would outgrow an amount goes on in doubles.
    if (!m_isExact || !exactAmount(value, amount) || !addAmounts(m_exact, amount, m_exact)) {
        // On the switch to doubles, the exact total so far becomes the start value, and m_isExact
        // stays false until reset. For example, an exact 10.50 followed by 0.12345 gives m_inexact
        // = 10.5 + 0.12345.
        if (m_isExact)
            m_inexact = m_exact.toDouble();
        m_isExact = false;
        m_inexact += value.toDouble();
    }
    m_any = true;
}

QVariant ReportSum::value() const {
    if (!m_any)
        return QVariant();
    return QVariant(m_isExact ? m_exact.toDouble() : m_inexact);
}

QString reportValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(value.toDouble());
    case QMetaType::QDate:
        return dateToStr(toTDateTime(value.toDate()));
    case QMetaType::QTime:
        return timeToStr(toTDateTime(value.toTime()));
    default:
        return varStr(value);
    }
}
