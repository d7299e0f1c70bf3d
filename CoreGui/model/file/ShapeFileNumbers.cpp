#include "ShapeFileNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ShapeFileNumbers {

namespace {

// The reciprocals of the powers of ten, each the double nearest to it.
constexpr double negativePowersOfTen[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                          1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

bool isDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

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

// The plain ASCII form every writer uses, read without the conversions and allocations of
// Qt's parser; false sends the text on to that parser, which stays the reference.
template<typename T>
bool parsePlain(QStringView text, T &out)
{
    constexpr int maxLength = 31;
    if (text.size() > maxLength || text.isEmpty())
        return false;
    char buf[maxLength + 1];
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7f)
            return false;
        buf[n++] = char(u);
    }
    if (buf[0] == '+' && (n == 1 || buf[1] == '-' || buf[1] == '+'))
        return false;
    const char *first = buf[0] == '+' ? buf + 1 : buf;
    const auto r = std::from_chars(first, buf + n, out);
    return r.ec == std::errc() && r.ptr == buf + n;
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

// The digits make an exact integer; times the nearest double to the power of ten it is within
// two units in the last place of the double nearest to the decimal, far below a float's
// precision. Rounding it to float is then correct unless it lies that close to half way between
// two floats, which is left to from_chars.
bool readShortDecimal(const char16_t *&p, const char16_t *end, float &out)
{
    const char16_t *q = p;
    const bool negative = q < end && *q == u'-';
    if (negative)
        ++q;
    qint64 mantissa = 0;
    int digits = 0;
    while (q < end && isDigit(*q) && digits < 16) {
        mantissa = mantissa * 10 + (*q++ - u'0');
        ++digits;
    }
    if (digits == 0)
        return false;
    int decimals = 0;
    if (q < end && *q == u'.') {
        ++q;
        while (q < end && isDigit(*q) && digits + decimals < 16) {
            mantissa = mantissa * 10 + (*q++ - u'0');
            ++decimals;
        }
    }
    if (digits + decimals > 15)
        return false;
    const double value = double(mantissa) * negativePowersOfTen[decimals];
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

bool parseReal(QStringView text, float &out)
{
    const QStringView trimmed = text.trimmed();
    float v = 0.0f;
    const char16_t *p = trimmed.utf16();
    const char16_t *end = p + trimmed.size();
    bool ok = (readShortDecimal(p, end, v) && p == end) || parsePlain(trimmed, v);
    if (!ok)
        v = trimmed.toFloat(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // A negative zero reads as zero: writers that leave zeros out cannot keep its sign.
    out = v == 0.0f ? 0.0f : v;
    return true;
}

bool parseInt(QStringView text, int &out)
{
    const QStringView trimmed = text.trimmed();
    int v = 0;
    bool ok = parsePlain(trimmed, v);
    if (!ok)
        v = trimmed.toInt(&ok);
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
