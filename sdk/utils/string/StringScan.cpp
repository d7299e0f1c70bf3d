#include "string/StringUtils.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>
#include <type_traits>
#include <utility>

namespace {

bool scanIsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool scanIsSpace(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// One conversion of the C library, run on the rest of the input; the trailing %n tells how
// much it read.
int scanOne(const char *input, const std::string &sub, void *target, int *consumed)
{
    return target ? std::sscanf(input, sub.c_str(), target, consumed) : std::sscanf(input, sub.c_str(), consumed);
}

int scanOne(const wchar_t *input, const std::wstring &sub, void *target, int *consumed)
{
    return target ? std::swscanf(input, sub.c_str(), target, consumed) : std::swscanf(input, sub.c_str(), consumed);
}

template <typename Ch>
bool isDigitCh(Ch c)
{
    return c >= '0' && c <= '9';
}

// A scan set as the format gives it, from after "[" (and "^") to before "]".
template <typename Ch>
bool inScanSet(const Ch *set, std::size_t setLength, Ch c)
{
    std::size_t i = 0;
    while (i < setLength) {
        // A '-' between two characters makes a range; first or last it stands for itself.
        if (i + 2 < setLength && set[i + 1] == '-') {
            Ch lo = set[i], hi = set[i + 2];
            if (lo > hi)
                std::swap(lo, hi);
            if (c >= lo && c <= hi)
                return true;
            i += 3;
            continue;
        }
        if (set[i] == c)
            return true;
        ++i;
    }
    return false;
}

// Stores one scanned character into a narrow or wide destination; a character the other width
// cannot hold as it is (beyond ASCII) does not fit.
template <typename Ch>
bool storeChar(void *target, bool wideTarget, std::size_t index, Ch c)
{
    const auto code = static_cast<std::uint32_t>(static_cast<typename std::make_unsigned<Ch>::type>(c));
    const bool sameWidth = wideTarget == (sizeof(Ch) == sizeof(wchar_t));
    if (!sameWidth && code > 0x7F)
        return false;
    if (wideTarget)
        static_cast<wchar_t *>(target)[index] = static_cast<wchar_t>(code);
    else
        static_cast<char *>(target)[index] = static_cast<char>(code);
    return true;
}

void terminateAt(void *target, bool wideTarget, std::size_t index)
{
    if (wideTarget)
        static_cast<wchar_t *>(target)[index] = L'\0';
    else
        static_cast<char *>(target)[index] = '\0';
}

// Copies a scanned field into its destination, or clears the destination (when it has room for
// a terminator) and answers false when the field does not fit.
template <typename Ch>
bool storeField(void *target, bool wideTarget, unsigned capacity, const Ch *field, std::size_t length,
                bool terminated)
{
    const std::size_t needed = length + (terminated ? 1 : 0);
    bool fits = needed <= capacity;
    for (std::size_t i = 0; fits && i < length; ++i)
        fits = storeChar(target, wideTarget, i, field[i]);
    if (!fits) {
        if (capacity > 0)
            terminateAt(target, wideTarget, 0);
        return false;
    }
    if (terminated)
        terminateAt(target, wideTarget, length);
    return true;
}

void storeCount(void *target, const std::string &length, long long value)
{
    if (length == "hh")
        *static_cast<signed char *>(target) = static_cast<signed char>(value);
    else if (length == "h")
        *static_cast<short *>(target) = static_cast<short>(value);
    else if (length == "l" || length == "z" || length == "t" || length == "j")
        *static_cast<long *>(target) = static_cast<long>(value);
    else if (length == "ll" || length == "q")
        *static_cast<long long *>(target) = value;
    else
        *static_cast<int *>(target) = static_cast<int>(value);
}

// The scan, conversion by conversion. String fields are read here, bounded by their capacity;
// every other conversion goes to the C library one at a time.
template <typename Ch>
int scanInput(const Ch *input, const Ch *format, va_list args)
{
    if (!input || !format)
        return -1;
    const bool wideFunction = sizeof(Ch) == sizeof(wchar_t);
    const Ch *s = input;
    const Ch *f = format;
    int assigned = 0;
    bool converted = false;
    // An input failure before the first conversion is -1; every other stop answers the count.
    auto inputFailure = [&] { return converted ? assigned : -1; };
    while (*f) {
        if (scanIsSpace(*f)) {
            while (scanIsSpace(*f))
                ++f;
            while (scanIsSpace(*s))
                ++s;
            continue;
        }
        if (*f != '%' || f[1] == '%') {
            const Ch literal = *f == '%' ? *++f : *f;
            if (*f == '%')
                while (scanIsSpace(*s))
                    ++s;
            ++f;
            if (!*s)
                return inputFailure();
            if (*s != literal)
                return assigned;
            ++s;
            continue;
        }
        ++f;
        const bool suppress = *f == '*';
        if (suppress)
            ++f;
        std::size_t width = 0;
        while (isDigitCh(*f)) {
            width = width * 10 + static_cast<std::size_t>(*f - '0');
            if (width > INT_MAX)
                return assigned;
            ++f;
        }
        std::string length;
        if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
            length = "ll";
            f += 3;
        } else if (f[0] == 'I' && f[1] == '3' && f[2] == '2') {
            f += 3;
        } else if ((f[0] == 'h' && f[1] == 'h') || (f[0] == 'l' && f[1] == 'l')) {
            length.assign(2, static_cast<char>(f[0]));
            f += 2;
        } else if (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'j' || *f == 'z' || *f == 't' || *f == 'q'
                   || *f == 'w') {
            length.assign(1, static_cast<char>(*f++));
        }
        const Ch conversion = *f;
        if (!conversion)
            return assigned;
        ++f;

        if (conversion == 'n') {
            if (!suppress)
                storeCount(va_arg(args, void *), length, s - input);
            continue;
        }

        if (conversion == 's' || conversion == 'c' || conversion == '[' || conversion == 'S' || conversion == 'C') {
            const Ch *set = nullptr;
            std::size_t setLength = 0;
            bool negated = false;
            if (conversion == '[') {
                if (*f == '^') {
                    negated = true;
                    ++f;
                }
                set = f;
                if (*f == ']')
                    ++f;
                while (*f && *f != ']')
                    ++f;
                if (!*f)
                    return assigned;
                setLength = static_cast<std::size_t>(f - set);
                ++f;
            }
            bool wideTarget;
            if (length.empty())
                wideTarget = (conversion == 'S' || conversion == 'C') ? !wideFunction : wideFunction;
            else if (length == "h")
                wideTarget = false;
            else if (length == "l" || length == "w")
                wideTarget = true;
            else
                return assigned;
            void *target = nullptr;
            unsigned capacity = 0;
            if (!suppress) {
                target = va_arg(args, void *);
                capacity = va_arg(args, unsigned);
            }
            const bool isString = conversion == 's' || conversion == 'S';
            const bool isChars = conversion == 'c' || conversion == 'C';
            if (isString)
                while (scanIsSpace(*s))
                    ++s;
            if (!*s)
                return inputFailure();
            const Ch *start = s;
            if (isChars) {
                const std::size_t want = width == 0 ? 1 : width;
                while (static_cast<std::size_t>(s - start) < want && *s)
                    ++s;
                if (static_cast<std::size_t>(s - start) < want)
                    return inputFailure();
            } else {
                while (*s && (width == 0 || static_cast<std::size_t>(s - start) < width)) {
                    const bool take = isString ? !scanIsSpace(*s) : inScanSet(set, setLength, *s) != negated;
                    if (!take)
                        break;
                    ++s;
                }
                if (s == start)
                    return assigned;
            }
            converted = true;
            if (suppress)
                continue;
            if (!target || !storeField(target, wideTarget, capacity, start, static_cast<std::size_t>(s - start), !isChars))
                return assigned;
            ++assigned;
            continue;
        }

        switch (conversion) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': case 'p':
            break;
        default:
            return assigned;
        }
        while (scanIsSpace(*s))
            ++s;
        if (!*s)
            return inputFailure();
        std::basic_string<Ch> sub(1, Ch('%'));
        if (suppress)
            sub += Ch('*');
        if (width > 0)
            for (char digit : std::to_string(width))
                sub += Ch(digit);
        for (char c : length)
            sub += Ch(c);
        sub += conversion;
        sub += Ch('%');
        sub += Ch('n');
        void *target = suppress ? nullptr : va_arg(args, void *);
        if (!suppress && !target)
            return assigned;
        int consumed = -1;
        const int r = scanOne(s, sub, target, &consumed);
        if (consumed < 0 || (!suppress && r != 1))
            return assigned;
        s += consumed;
        converted = true;
        if (!suppress)
            ++assigned;
    }
    return assigned;
}

} // namespace

namespace utils {

int vsscanf(const char *input, const char *format, va_list args)
{
    return scanInput(input, format, args);
}

int sscanf(const char *input, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vsscanf(input, format, args);
    va_end(args);
    return n;
}

int vswscanf(const wchar_t *input, const wchar_t *format, va_list args)
{
    return scanInput(input, format, args);
}

int swscanf(const wchar_t *input, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vswscanf(input, format, args);
    va_end(args);
    return n;
}

} // namespace utils
