/*
 * Provides a printf family that takes format strings by the Windows rules and runs them on the C
 * library. Each call first rewrites the format through translateFormat, then passes the new format
 * and the unchanged argument list on, so the rewriting must keep the number, order and width of
 * the arguments. A format that is null or not accepted ends the call before any argument is read.
 * The buffer versions deliver the whole text or fail with -1, while the string versions measure
 * first and then write.
 */
#include "string/FormatSpec.h"
#include "string/StringUtils.h"

#include <cstdlib>
#include <cwchar>
#include <memory>

namespace {

template <typename Ch>
bool isFlagChar(Ch c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

template <typename Ch>
bool isDigitChar(Ch c)
{
    return c >= '0' && c <= '9';
}

// p is listed because it is copied through like a number. s and c never reach this test, and n is
// left out on purpose of the check that uses it.
template <typename Ch>
bool isNumericConversion(Ch c)
{
    switch (c) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': case 'p':
        return true;
    default:
        return false;
    }
}

// Copies plain text and rewrites each conversion. With wideFunction true "%-5I64d|%s" becomes
// "%-5lld|%ls"; with it false the %s stays as it is. When the result is false, out holds only a
// part and must not be used.
template <typename Ch>
bool translateFormat(const Ch *format, std::basic_string<Ch> &out, bool wideFunction)
{
    out.clear();
    if (!format)
        return false;
    const Ch *p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // The scans below need no end test, since the terminating zero matches none of the
        // characters they accept.
        while (isFlagChar(*p))
            out += *p++;
        // A star is copied as it is, because its width argument stays in the list for the C
        // library to read.
        if (*p == '*')
            out += *p++;
        else
            while (isDigitChar(*p))
                out += *p++;
        if (*p == '.') {
            out += *p++;
            if (*p == '*')
                out += *p++;
            else
                while (isDigitChar(*p))
                    out += *p++;
        }
        std::basic_string<Ch> length;
        // The tests run left to right, so a later character is read only after the one before it
        // matched and thus was not the terminator. "%I64u" becomes "%llu" and "%I32u" becomes
        // "%u".
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            length = {Ch('l'), Ch('l')};
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
            length = {p[0], p[1]};
            p += 2;
        } else if (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'w') {
            // w is taken here only for the text conversions; with a number it is refused further
            // down.
            length = {*p++};
        }
        const Ch conversion = *p;
        // The format ends inside a conversion, as in "100%".
        if (!conversion)
            return false;
        ++p;
        if (conversion == 's' || conversion == 'c' || conversion == 'S' || conversion == 'C') {
            // Which width the argument has, by the Windows rules.
            bool wideArgument;
            // Lower case follows the width of the function and upper case means the other one: %S
            // is wide in a narrow call and narrow in a wide call.
            if (length.empty())
                wideArgument = (conversion == 's' || conversion == 'c') ? wideFunction : !wideFunction;
            else if (length == std::basic_string<Ch>(1, Ch('h')))
                wideArgument = false;
            else if (length == std::basic_string<Ch>(1, Ch('l')) || length == std::basic_string<Ch>(1, Ch('w')))
                wideArgument = true;
            else
                return false;
            // The C library reads a narrow argument unless l is given, so "%hs" is written as "%s"
            // and "%ws" as "%ls".
            if (wideArgument)
                out += Ch('l');
            out += (conversion == 's' || conversion == 'S') ? Ch('s') : Ch('c');
            continue;
        }
        if (!isNumericConversion(conversion))
            return false; // %n among them: nothing writes through a format here
        if (length == std::basic_string<Ch>(1, Ch('w')))
            return false;
        out += length;
        out += conversion;
    }
    return true;
}

// Formats into a growing wide memory stream: the C library has no measuring wide snprintf.
int measureWide(const wchar_t *translated, va_list args)
{
    wchar_t *text = nullptr;
    std::size_t size = 0;
    FILE *stream = open_wmemstream(&text, &size);
    if (!stream)
        return -1;
    const int n = std::vfwprintf(stream, translated, args);
    // The stream has to be closed before the free, because closing flushes into text and sets its
    // final address. Only the count is wanted.
    std::fclose(stream);
    std::free(text);
    return n;
}

} // namespace

namespace utils {
namespace _impl {

bool translatePrintfFormat(const char *format, std::string &out)
{
    return translateFormat(format, out, false);
}

bool translatePrintfFormat(const wchar_t *format, std::wstring &out)
{
    return translateFormat(format, out, true);
}

} // namespace _impl

int vsprintf(char *buffer, std::size_t size, const char *format, va_list args)
{
    if (!buffer || size == 0)
        return -1;
    // Emptied first, so that a refused format leaves an empty text and not the old content.
    buffer[0] = '\0';
    std::string translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return -1;
    const int n = std::vsnprintf(buffer, size, translated.c_str(), args);
    // vsnprintf returns the length the full text needs. With size 4, "abc" gives 3 and fits with
    // its terminator, while "abcd" gives 4 and is dropped whole.
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

int sprintf(char *buffer, std::size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vsprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int vswprintf(wchar_t *buffer, std::size_t size, const wchar_t *format, va_list args)
{
    if (!buffer || size == 0)
        return -1;
    buffer[0] = L'\0';
    std::wstring translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return -1;
    // The C library answers -1 when the text does not fit; the buffer then holds a part.
    const int n = std::vswprintf(buffer, size, translated.c_str(), args);
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        buffer[0] = L'\0';
        return -1;
    }
    return n;
}

int swprintf(wchar_t *buffer, std::size_t size, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vswprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

// The count excludes the terminator, so a buffer needs one more element. The call uses up args; a
// caller that needs them again must copy the list first.
int vscprintf(const char *format, va_list args)
{
    std::string translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return -1;
    return std::vsnprintf(nullptr, 0, translated.c_str(), args);
}

int scprintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vscprintf(format, args);
    va_end(args);
    return n;
}

int vscwprintf(const wchar_t *format, va_list args)
{
    std::wstring translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return -1;
    return measureWide(translated.c_str(), args);
}

int scwprintf(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vscwprintf(format, args);
    va_end(args);
    return n;
}

std::string format(const char *format, ...)
{
    // A refused format gives an empty string, which a caller cannot tell from a format that
    // produces no text.
    std::string translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return {};
    va_list args;
    va_start(args, format);
    va_list measure;
    // The arguments are walked twice, and a va_list cannot be used again after vsnprintf has read
    // it, so measuring works on a copy.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, translated.c_str(), measure);
    va_end(measure);
    std::string text;
    if (n > 0) {
        // The extra room takes the terminator that vsnprintf writes. For "%d" with 42, n is 2, the
        // string grows to 10, and the last resize cuts it back to "42".
        text.resize(static_cast<std::size_t>(n) + 8);
        std::vsnprintf(&text[0], text.size(), translated.c_str(), args);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return text;
}

std::wstring format(const wchar_t *format, ...)
{
    std::wstring translated;
    if (!_impl::translatePrintfFormat(format, translated))
        return {};
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int n = measureWide(translated.c_str(), measure);
    va_end(measure);
    std::wstring text;
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 8);
        const int written = std::vswprintf(&text[0], text.size(), translated.c_str(), args);
        // If the second pass does not produce the measured count, the result is empty and not a
        // partial text.
        text.resize(written == n ? static_cast<std::size_t>(n) : 0);
    }
    va_end(args);
    return text;
}

int vfprintf(FILE *stream, const char *format, va_list args)
{
    std::string translated;
    // Both checks come before the output call, so a refused format writes nothing to the stream.
    if (!stream || !_impl::translatePrintfFormat(format, translated))
        return -1;
    return std::vfprintf(stream, translated.c_str(), args);
}

int fprintf(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = utils::vfprintf(stream, format, args);
    va_end(args);
    return n;
}

} // namespace utils
