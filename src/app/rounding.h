// The defined rounding of plan amounts. Every step runs on the 80-bit extended format (long
// double on x86-64) in the default rounding mode, nearest with ties to even, with conversions to
// double exactly where stated, so results match the plan's printed figures to the cent.
#pragma once

#include "common/currency.h"

#include <QString>
#include <stdexcept>

// An amount that no 64-bit whole number can hold: a rounding quotient or a currency value out of
// range, or not a number. Carries a German message; what() holds it in UTF-8.
class EInvalidOp : public std::runtime_error {
public:
    explicit EInvalidOp(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// value rounded to a whole multiple of step: q = value / step (extended), rounded to the nearest
// whole number with ties to even, times step (extended), rounded to double. A step of 0 means 0.01
// (the double nearest to it, slightly above). Binary values make most decimal "ties" no ties:
// 0.125 gives 0.12, 0.135 gives 0.14, 0.005 (an exact binary tie) gives 0. Raises EInvalidOp when
// the quotient does not fit a signed 64-bit number.
double roundTo(double value, double step);

// The currency value of a double: value × 10000 in extended precision, rounded to the nearest whole
// number, ties to even. Raises EInvalidOp outside the currency range (about ±9.22 × 10^14), never
// wraps.
TCurrency currencyOf(double value);

// The report's amounts of one plan line.
struct TLineAmounts {
    TCurrency jahr;
    TCurrency mon;
};

// Jahr = roundTo(anzahl × betrag, 0.01) with the product taken on the scaled amount in extended
// precision and rounded to double; Mon = monthOf(Jahr). Raises EInvalidOp for a yearly amount
// outside the currency range.
TLineAmounts lineAmounts(int anzahl, TCurrency betrag);

// The monthly amount of a rounded yearly amount: roundTo((scaled jahr ÷ 12) ÷ 10000, 0.01), the two
// divisions in this order in extended precision, then rounded to double.
TCurrency monthOf(TCurrency jahr);
