#include "string/StringUtils.h"

#include "time/TimeDate.h"

#include <algorithm>
#include <cstring>
#include <locale>

namespace {

template <typename Ch>
using UnsignedOf = typename std::make_unsigned<Ch>::type;

template <typename Ch>
Ch foldAscii(Ch c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Ch>(c - 'A' + 'a') : c;
}

// As strncmp: at most n characters, stopping after a terminator both share.
template <typename Ch>
int compareN(const Ch *a, const Ch *b, std::size_t n, bool caseSensitive)
{
    static const Ch empty[1] = {0};
    a = a ? a : empty;
    b = b ? b : empty;
    for (std::size_t i = 0; i < n; ++i) {
        Ch ca = a[i], cb = b[i];
        if (!caseSensitive) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
        }
        if (ca != cb)
            return static_cast<UnsignedOf<Ch>>(ca) < static_cast<UnsignedOf<Ch>>(cb) ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

template <typename Ch>
Ch *copyBounded(Ch *dst, std::size_t dstSize, const Ch *src, std::size_t count)
{
    if (!dst || dstSize == 0)
        return dst;
    if (!src) {
        dst[0] = 0;
        return dst;
    }
    std::size_t n = 0;
    while (n < count && src[n])
        ++n;
    if (n + 1 > dstSize) {
        if (count != SIZE_MAX) {
            dst[0] = 0;
            return dst;
        }
        n = dstSize - 1;
    }
    std::copy(src, src + n, dst);
    dst[n] = 0;
    return dst;
}

template <typename Ch>
bool startsWithT(const Ch *text, std::size_t textLength, const Ch *prefix, std::size_t prefixLength,
                 bool caseSensitive)
{
    if (textLength < prefixLength)
        return false;
    return compareN(text, prefix, prefixLength, caseSensitive) == 0;
}

template <typename Ch>
bool endsWithT(const Ch *text, std::size_t textLength, const Ch *suffix, std::size_t suffixLength,
               bool caseSensitive)
{
    if (textLength < suffixLength)
        return false;
    if (suffixLength == 0)
        return true;
    return compareN(text + (textLength - suffixLength), suffix, suffixLength, caseSensitive) == 0;
}

template <typename Ch>
const Ch *findT(const Ch *text, std::size_t length, const Ch *pattern, std::size_t patternLength)
{
    if (!text || !pattern || length == 0 || patternLength == 0 || patternLength > length)
        return nullptr;
    const Ch *end = text + length;
    const Ch *hit = std::search(text, end, pattern, pattern + patternLength);
    return hit == end ? nullptr : hit;
}

template <typename Ch>
std::size_t countCharT(const Ch *text, std::size_t length, Ch c)
{
    if (!text)
        return 0;
    return static_cast<std::size_t>(std::count(text, text + length, c));
}

template <typename Ch>
std::size_t countPatternT(const Ch *text, std::size_t length, const Ch *pattern, std::size_t patternLength)
{
    if (!text || !pattern || length == 0 || patternLength == 0)
        return 0;
    std::size_t n = 0;
    const Ch *end = text + length;
    const Ch *at = text;
    while (static_cast<std::size_t>(end - at) >= patternLength) {
        const Ch *hit = std::search(at, end, pattern, pattern + patternLength);
        if (hit == end)
            break;
        ++n;
        at = hit + patternLength;
    }
    return n;
}

template <typename Ch>
std::basic_string<Ch> &foldCase(std::basic_string<Ch> &text, bool lower)
{
    if (text.empty())
        return text;
    const auto &ctype = std::use_facet<std::ctype<Ch>>(std::locale());
    if (lower)
        ctype.tolower(&text[0], &text[0] + text.size());
    else
        ctype.toupper(&text[0], &text[0] + text.size());
    return text;
}

template <typename Ch>
bool isPathSeparator(Ch c)
{
    return c == '\\' || c == '/';
}

template <typename Ch>
std::size_t resolvedLength(const Ch *path, std::size_t length)
{
    if (!path)
        return 0;
    return length == SIZE_MAX ? std::char_traits<Ch>::length(path) : length;
}

// The end of the text less its trailing separators.
template <typename Ch>
std::size_t endWithoutSeparators(const Ch *path, std::size_t length)
{
    while (length > 0 && isPathSeparator(path[length - 1]))
        --length;
    return length;
}

// Where the last component before end starts: just after the separator before it, 0 when none.
template <typename Ch>
std::size_t lastComponentStart(const Ch *path, std::size_t end)
{
    while (end > 0 && !isPathSeparator(path[end - 1]))
        --end;
    return end;
}

template <typename Ch>
std::basic_string<Ch> folderCopy(const Ch *path, std::size_t length)
{
    length = resolvedLength(path, length);
    if (length == 0)
        return {};
    const std::size_t end = endWithoutSeparators(path, length);
    if (end == 0)
        return std::basic_string<Ch>(1, path[0]);
    return std::basic_string<Ch>(path, lastComponentStart(path, end));
}

template <typename Ch>
const Ch *folderInPlace(Ch *path, std::size_t length)
{
    static const Ch empty[1] = {0};
    length = resolvedLength(path, length);
    if (length == 0)
        return empty;
    const std::size_t end = endWithoutSeparators(path, length);
    if (end == 0)
        return path;
    path[lastComponentStart(path, end)] = 0;
    return path;
}

template <typename Ch>
std::basic_string<Ch> filenameOf(const Ch *path, std::size_t length)
{
    length = resolvedLength(path, length);
    const std::size_t end = endWithoutSeparators(path, length);
    if (end == 0)
        return {};
    const std::size_t start = lastComponentStart(path, end);
    return std::basic_string<Ch>(path + start, end - start);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

namespace utils {

int strcmp(const char *a, const char *b)
{
    return compareN(a, b, SIZE_MAX, true);
}

int wcscmp(const wchar_t *a, const wchar_t *b)
{
    return compareN(a, b, SIZE_MAX, true);
}

int strncmp(const char *a, const char *b, std::size_t n, bool caseSensitive)
{
    return compareN(a, b, n, caseSensitive);
}

int wcsncmp(const wchar_t *a, const wchar_t *b, std::size_t n, bool caseSensitive)
{
    return compareN(a, b, n, caseSensitive);
}

char *strncpy(char *dst, std::size_t dstSize, const char *src, std::size_t count)
{
    return copyBounded(dst, dstSize, src, count);
}

wchar_t *wcsncpy(wchar_t *dst, std::size_t dstSize, const wchar_t *src, std::size_t count)
{
    return copyBounded(dst, dstSize, src, count);
}

bool startWith(const char *text, std::size_t textLength, const char *prefix, std::size_t prefixLength,
               bool caseSensitive)
{
    return startsWithT(text, textLength, prefix, prefixLength, caseSensitive);
}

bool startWith(const wchar_t *text, std::size_t textLength, const wchar_t *prefix, std::size_t prefixLength,
               bool caseSensitive)
{
    return startsWithT(text, textLength, prefix, prefixLength, caseSensitive);
}

bool endWith(const char *text, std::size_t textLength, const char *suffix, std::size_t suffixLength,
             bool caseSensitive)
{
    return endsWithT(text, textLength, suffix, suffixLength, caseSensitive);
}

bool endWith(const wchar_t *text, std::size_t textLength, const wchar_t *suffix, std::size_t suffixLength,
             bool caseSensitive)
{
    return endsWithT(text, textLength, suffix, suffixLength, caseSensitive);
}

const char *find(const char *text, std::size_t length, const char *pattern, std::size_t patternLength)
{
    return findT(text, length, pattern, patternLength);
}

const wchar_t *find(const wchar_t *text, std::size_t length, const wchar_t *pattern, std::size_t patternLength)
{
    return findT(text, length, pattern, patternLength);
}

std::size_t count(const char *text, std::size_t length, char c)
{
    return countCharT(text, length, c);
}

std::size_t count(const wchar_t *text, std::size_t length, wchar_t c)
{
    return countCharT(text, length, c);
}

std::size_t count(const char *text, std::size_t length, const char *pattern, std::size_t patternLength)
{
    return countPatternT(text, length, pattern, patternLength);
}

std::size_t count(const wchar_t *text, std::size_t length, const wchar_t *pattern, std::size_t patternLength)
{
    return countPatternT(text, length, pattern, patternLength);
}

std::string dumpToHexString(const void *data, std::size_t length, char separator)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    if (!data || length == 0)
        return text;
    const auto *bytes = static_cast<const unsigned char *>(data);
    text.reserve(length * 3 - 1);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            text += separator;
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<char> dumpFromHexString(const char *text, std::size_t length)
{
    std::vector<char> bytes;
    if (!text)
        return bytes;
    bytes.reserve(length / 2);
    std::size_t i = 0;
    while (i < length) {
        const int high = hexDigitValue(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        const int low = i + 1 < length ? hexDigitValue(text[i + 1]) : -1;
        if (low >= 0)
            bytes.push_back(static_cast<char>(high << 4 | low));
        i += 2;
    }
    bytes.shrink_to_fit();
    return bytes;
}

std::string &toLower(std::string &text) { return foldCase(text, true); }
std::wstring &toLower(std::wstring &text) { return foldCase(text, true); }

std::string toLower(const std::string &text)
{
    std::string copy = text;
    return foldCase(copy, true);
}

std::wstring toLower(const std::wstring &text)
{
    std::wstring copy = text;
    return foldCase(copy, true);
}

std::string &toUpper(std::string &text) { return foldCase(text, false); }
std::wstring &toUpper(std::wstring &text) { return foldCase(text, false); }

std::string toUpper(const std::string &text)
{
    std::string copy = text;
    return foldCase(copy, false);
}

std::wstring toUpper(const std::wstring &text)
{
    std::wstring copy = text;
    return foldCase(copy, false);
}

std::string extractFolderFromPath(const char *path, std::size_t length) { return folderCopy(path, length); }
std::wstring extractFolderFromPath(const wchar_t *path, std::size_t length) { return folderCopy(path, length); }
const char *extractFolderFromPath(char *path, std::size_t length) { return folderInPlace(path, length); }
const wchar_t *extractFolderFromPath(wchar_t *path, std::size_t length) { return folderInPlace(path, length); }
std::string extractFilenameFromPath(const char *path, std::size_t length) { return filenameOf(path, length); }
std::wstring extractFilenameFromPath(const wchar_t *path, std::size_t length) { return filenameOf(path, length); }

std::size_t getCurrentTimeString(char *buffer, std::size_t size, const char *format)
{
    if (!buffer || size == 0)
        return 0;
    std::string text;
    try {
        text = TimeDate().format(format ? format : "");
    } catch (const std::exception &) {
        text.clear();
    }
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

std::uint64_t getUTF8Letter(const char *text, std::size_t length, std::size_t &position)
{
    if (!text)
        return 0;
    auto byteAt = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto isContinuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    std::size_t i = position;
    while (i < length && isContinuation(byteAt(i)))
        ++i;
    if (i >= length)
        return 0;
    const unsigned char lead = byteAt(i++);
    std::size_t following = 0;
    std::uint64_t code = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        following = 3;
        code = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        following = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        following = 1;
        code = lead & 0x1F;
    }
    // A truncated letter keeps the bits it has; bytes that are not its continuation are the
    // next letter's.
    while (following > 0 && i < length && isContinuation(byteAt(i))) {
        code = code << 6 | (byteAt(i++) & 0x3F);
        --following;
    }
    position = i;
    return code;
}

} // namespace utils
