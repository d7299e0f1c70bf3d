#include "ShapeFileNumbers.h"

#include <charconv>
#include <cmath>

namespace ShapeFileNumbers {

namespace {

// printf's %g without the process locale, which the application sets from the environment.
QString general(float value, int digits)
{
    // A negative zero is written as zero: the readers cannot keep its sign either.
    if (value == 0.0f)
        value = 0.0f;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, double(value),
                                 std::chars_format::general, digits);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

} // namespace

QString g8(float value)
{
    return general(value, 8);
}

QString g6(float value)
{
    return general(value, 6);
}

bool parseReal(QStringView text, float &out)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // A negative zero reads as zero: writers that leave zeros out cannot keep its sign.
    out = v == 0.0f ? 0.0f : v;
    return true;
}

bool parseInt(QStringView text, int &out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

float toReal(QStringView text)
{
    float v = 0.0f;
    return parseReal(text, v) ? v : 0.0f;
}

int toInt(QStringView text)
{
    int v = 0;
    return parseInt(text, v) ? v : 0;
}

} // namespace ShapeFileNumbers
