#pragma once

#include <QString>
#include <QStringView>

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

// Reads [-]digits[.digits] of at most 15 digits from p on, to the float from_chars makes of it,
// and moves p past it; false, with p where it was, for any other start. What follows is the
// caller's to judge.
bool readShortDecimal(const char16_t *&p, const char16_t *end, float &out);

} // namespace ShapeFileNumbers
