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
