// Currency and date-time value types shared by every library.
#pragma once

#include <QtGlobal>
#include <cstdint>

// A signed amount with four decimal places, stored as a count of ten-thousandths.
// Arithmetic is exact; conversion from double rounds half away from zero to the nearest 0.0001.
class TCurrency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency fromRaw(qint64 raw) {
        TCurrency c;
        c.m_raw = raw;
        return c;
    }
    static TCurrency fromDouble(double v);
    static constexpr TCurrency fromInt(qint64 units) { return fromRaw(units * Scale); }

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    long double toLongDouble() const { return (long double)m_raw / (long double)Scale; }

    constexpr TCurrency operator+(TCurrency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr TCurrency operator-(TCurrency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr TCurrency operator-() const { return fromRaw(-m_raw); }
    TCurrency& operator+=(TCurrency o) {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr bool operator==(TCurrency o) const { return m_raw == o.m_raw; }
    constexpr bool operator!=(TCurrency o) const { return m_raw != o.m_raw; }
    constexpr bool operator<(TCurrency o) const { return m_raw < o.m_raw; }
    constexpr bool operator<=(TCurrency o) const { return m_raw <= o.m_raw; }
    constexpr bool operator>(TCurrency o) const { return m_raw > o.m_raw; }
    constexpr bool operator>=(TCurrency o) const { return m_raw >= o.m_raw; }

private:
    qint64 m_raw = 0;
};

inline TCurrency TCurrency::fromDouble(double v) {
    const double scaled = v * double(Scale);
    return fromRaw(qint64(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
}

// Days since 1899-12-30 00:00; the fraction is the time of day. Conversions to and from
// QDateTime live with the date helpers of this library.
using TDateTime = double;
