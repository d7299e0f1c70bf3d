#pragma once

// Calibration files for tests: little-endian values patched into a byte image, and the text
// layout's sections built from points.
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

namespace ucftest {

template <typename T>
void put(std::string &bytes, std::size_t offset, const T &value)
{
    if (bytes.size() < offset + sizeof(T))
        bytes.resize(offset + sizeof(T), '\0');
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

template <typename T>
T get(const std::string &bytes, std::size_t offset)
{
    T value{};
    if (bytes.size() >= offset + sizeof(T))
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// "PNT<i>=<setX> <setY> <actualX> <actualY>" lines of an ideal n × n layout with the given
// step, rows from the top; `count` lines at most.
inline std::string gridLines(int n, double step, int count)
{
    std::ostringstream out;
    const double half = step * (n - 1) / 2.0;
    for (int i = 0; i < n * n && i < count; ++i) {
        const double x = -half + step * (i % n);
        const double y = half - step * (i / n);
        out << "PNT" << i << '=' << x << ' ' << y << ' ' << x << ' ' << y << '\n';
    }
    return out.str();
}

// A text calibration file: the CalCoefs lines, then a Cal3 section of nine ideal points
// 50 mm apart (only the first `points` of them), then whatever follows.
inline std::string textUcf(const std::string &coefs, int points = 9, const std::string &more = std::string())
{
    return "[CalCoefs]\n" + coefs + "[Cal3]\n" + gridLines(3, 50.0, points) + more;
}

} // namespace ucftest
