#include "app/rounding.h"

#include <cmath>

namespace {

// 2^63: the first whole number beyond a signed 64-bit value; -2^63 itself still fits.
constexpr long double int64Limit = 9223372036854775808.0L;

// llrintl in the default rounding mode rounds to nearest with ties to even; out of range it
// returns garbage, so the range is tested first, in the same extended format.
qint64 roundEven(long double x) {
    if (!(x >= -int64Limit && x < int64Limit))
        throw EInvalidOp(QStringLiteral("Ungültige Gleitkommaoperation: Betrag außerhalb des Wertebereichs"));
    return static_cast<qint64>(llrintl(x));
}

} // namespace

double roundTo(double value, double step) {
    if (step == 0)
        step = 0.01;
    const long double q = static_cast<long double>(value) / static_cast<long double>(step);
    const qint64 n = roundEven(q);
    return static_cast<double>(static_cast<long double>(n) * static_cast<long double>(step));
}

TCurrency currencyOf(double value) {
    return TCurrency::fromRaw(roundEven(static_cast<long double>(value) * TCurrency::Scale));
}

TLineAmounts lineAmounts(int anzahl, TCurrency betrag) {
    const long double product = static_cast<long double>(anzahl) * static_cast<long double>(betrag.raw());
    const double y = static_cast<double>(product / TCurrency::Scale);
    const TCurrency jahr = currencyOf(roundTo(y, 0.01));
    return {jahr, monthOf(jahr)};
}

TCurrency monthOf(TCurrency jahr) {
    const long double monthly = static_cast<long double>(jahr.raw()) / 12 / TCurrency::Scale;
    return currencyOf(roundTo(static_cast<double>(monthly), 0.01));
}
