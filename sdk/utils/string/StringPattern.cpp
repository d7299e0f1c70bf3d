#include "string/StringUtils.h"

#include <cctype>

namespace {

// The C library's tolower, also for wide characters; those beyond a byte stay as they are.
template <typename Ch>
unsigned long patternFold(Ch c, bool ignoreCase)
{
    const auto code = static_cast<unsigned long>(static_cast<typename std::make_unsigned<Ch>::type>(c));
    if (!ignoreCase || code > 0xFF)
        return code;
    return static_cast<unsigned long>(std::tolower(static_cast<int>(code)));
}

// A character class from just after its '[': answers whether it admits c and where the
// pattern goes on (after the ']', or at the end when the class is not closed).
template <typename Ch>
bool matchClass(const Ch *pattern, std::size_t patternLength, std::size_t &p, unsigned long c, bool ignoreCase)
{
    bool negated = false;
    if (p < patternLength && pattern[p] == '^') {
        negated = true;
        ++p;
    }
    auto takeChar = [&](std::size_t &i) {
        if (pattern[i] == '\\' && i + 1 < patternLength)
            ++i;
        return patternFold(pattern[i++], ignoreCase);
    };
    bool found = false;
    while (p < patternLength && pattern[p] != ']') {
        unsigned long lo = takeChar(p);
        unsigned long hi = lo;
        if (p + 1 < patternLength && pattern[p] == '-' && pattern[p + 1] != ']') {
            ++p;
            hi = takeChar(p);
            if (lo > hi)
                std::swap(lo, hi);
        }
        if (c >= lo && c <= hi)
            found = true;
    }
    if (p < patternLength)
        ++p; // the ']'
    return found != negated;
}

// One pattern element other than '*' against one text character; p moves past the element.
template <typename Ch>
bool matchElement(const Ch *pattern, std::size_t patternLength, std::size_t &p, Ch textChar, bool ignoreCase)
{
    const unsigned long c = patternFold(textChar, ignoreCase);
    const Ch element = pattern[p++];
    if (element == '?')
        return true;
    if (element == '[')
        return matchClass(pattern, patternLength, p, c, ignoreCase);
    Ch literal = element;
    if (element == '\\' && p < patternLength)
        literal = pattern[p++];
    return patternFold(literal, ignoreCase) == c;
}

// Greedy with a return to the last star only: an earlier star can never do better than the
// last one, so the time stays within pattern length times text length.
template <typename Ch>
bool patternMatch(const Ch *pattern, std::size_t patternLength, const Ch *text, std::size_t textLength,
                  bool ignoreCase)
{
    if (!pattern)
        patternLength = 0;
    if (!text)
        textLength = 0;
    std::size_t p = 0, t = 0;
    bool haveStar = false;
    std::size_t starPattern = 0, starText = 0;
    while (t < textLength) {
        if (p < patternLength && pattern[p] == '*') {
            while (p < patternLength && pattern[p] == '*')
                ++p;
            if (p == patternLength)
                return true;
            haveStar = true;
            starPattern = p;
            starText = t;
            continue;
        }
        std::size_t next = p;
        if (p < patternLength && matchElement(pattern, patternLength, next, text[t], ignoreCase)) {
            p = next;
            ++t;
            continue;
        }
        if (!haveStar)
            return false;
        p = starPattern;
        t = ++starText;
    }
    while (p < patternLength && pattern[p] == '*')
        ++p;
    return p == patternLength;
}

} // namespace

namespace utils {

bool stringPatternMatch(const char *pattern, std::size_t patternLength, const char *text, std::size_t textLength,
                        bool ignoreCase)
{
    return patternMatch(pattern, patternLength, text, textLength, ignoreCase);
}

bool stringPatternMatch(const wchar_t *pattern, std::size_t patternLength, const wchar_t *text,
                        std::size_t textLength, bool ignoreCase)
{
    return patternMatch(pattern, patternLength, text, textLength, ignoreCase);
}

} // namespace utils
