#pragma once

#include <QString>
#include <QStringView>

#include <cstring>

// Numbers as shape elements hold them: reals in general format, parsed in the C locale, where
// text that does not parse, or parses to an infinity or a NaN, reads as 0.
namespace ShapeFileNumbers {

// Eight significant digits (geometry).
QString g8(float value);
// Six significant digits (options and scales).
QString g6(float value);

float toReal(QStringView text);
int toInt(QStringView text);
// As toReal, telling whether the text held a finite number.
bool parseReal(QStringView text, float &out);
bool parseInt(QStringView text, int &out);

namespace Detail {
// The reciprocals of the powers of ten, each the double nearest to it.
inline constexpr double negativePowersOfTen[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,
                                                 1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                                                 1e-12, 1e-13, 1e-14, 1e-15};

// The end of the run of ASCII digits from p on, adding them to mantissa. A run too long for
// the mantissa wraps it; the callers refuse such runs by their length.
Q_ALWAYS_INLINE const char16_t *scanDigits(const char16_t *p, const char16_t *end, quint64 &mantissa)
{
    while (p < end && unsigned(*p) - u'0' < 10u) {
        mantissa = mantissa * 10 + (unsigned(*p) - u'0');
        ++p;
    }
    return p;
}
} // namespace Detail

// Reads [-]digits[.digits] of at most 15 digits from p on, to the float from_chars makes of it,
// and moves p past it; false, with p where it was, for any other start. What follows is the
// caller's to judge. Inline: the path text readers call it for every number of a load.
//
// The digits make an exact integer; times the nearest double to the power of ten it is within
// two units in the last place of the double nearest to the decimal, far below a float's
// precision. Rounding it to float is then correct unless it lies that close to half way between
// two floats, which is left to from_chars.
Q_ALWAYS_INLINE bool readShortDecimal(const char16_t *&p, const char16_t *end, float &out)
{
    const char16_t *q = p;
    const bool negative = q < end && *q == u'-';
    if (negative)
        ++q;
    quint64 mantissa = 0;
    const char16_t *const wholeEnd = Detail::scanDigits(q, end, mantissa);
    const qptrdiff whole = wholeEnd - q;
    if (whole == 0 || whole > 15)
        return false;
    q = wholeEnd;
    qptrdiff decimals = 0;
    if (q < end && *q == u'.') {
        ++q;
        const char16_t *const fractionEnd = Detail::scanDigits(q, end, mantissa);
        decimals = fractionEnd - q;
        q = fractionEnd;
    }
    if (whole + decimals > 15)
        return false;
    // Fifteen digits at most: below 2^53, exact as a double.
    const double value = double(qint64(mantissa)) * Detail::negativePowersOfTen[decimals];
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The 29 bits below a float's precision, against one half of the float's last place.
    const quint64 tail = bits & ((quint64(1) << 29) - 1);
    if (decimals > 0 && tail + 4 - (quint64(1) << 28) <= 8)
        return false;
    out = negative ? -float(value) : float(value);
    p = q;
    return true;
}

} // namespace ShapeFileNumbers
