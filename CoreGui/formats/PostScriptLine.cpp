/*
 * Splits PostScript or PDF content lines into tokens, trims lines and turns colours into grey
 * levels. One walker finds the tokens and passes them to a callback; splitPostScriptLine()
 * collects them all, while findPostScriptWord() stops the walk at the first match. Both thus agree
 * on where a token starts and ends. The grey functions are independent of the walker and share no
 * state with it.
 */
#include "PostScriptLine.h"

#include <cctype>

static bool isBlank(char ch)
{
    // isspace is undefined for negative values, which bytes above 127 would be where char is
    // signed.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

namespace {

// Walks the tokens of a line, giving each with the index it starts at, until take returns false.
// A '%' outside a string starts a comment, which ends the line. The delimiters end the token
// before them, as PDF reads them: '[' and ']' are tokens of their own, so the operator after
// an array ("]TJ") is a word of its own.
template<class Take>
void walkPostScriptLine(const QByteArray &line, Take take)
{
    QByteArray current;
    int currentStart = 0;
    // Hands over the pending token, if there is one, and is false only when the callback wants to
    // stop. Callers must then return at once.
    auto flush = [&]() {
        const bool more = current.isEmpty() || take(current, currentStart);
        current.clear();
        return more;
    };
    auto append = [&](int at, char ch) {
        if (current.isEmpty())
            currentStart = at;
        current.append(ch);
    };
    const int n = line.size();
    int i = 0;
    while (i < n) {
        const char ch = line.at(i);
        if (isBlank(ch)) {
            if (!flush())
                return;
            ++i;
        } else if (ch == '%') {
            break;
        } else if (ch == '[' || ch == ']') {
            if (!flush())
                return;
            if (!take(line.mid(i, 1), i))
                return;
            ++i;
        } else if (ch == '/') {
            if (!flush())
                return;
            append(i, ch);
            ++i;
        } else if (ch == '(') {
            if (!flush())
                return;
            // Brackets nest; a backslash escapes the byte after it.
            int end = i + 1;
            // depth counts the inner brackets only, so the string closes at the ')' met with depth
            // 0: in "(a(b)c)" that is the last one.
            for (int depth = 0; end < n; ++end) {
                const char c = line.at(end);
                if (c == '\\')
                    ++end;
                else if (c == '(')
                    ++depth;
                else if (c == ')' && depth-- == 0)
                    break;
            }
            // An unclosed string runs to the end of the line. A backslash as the last byte pushes
            // end beyond n, which this test covers too.
            const int stop = end < n ? end + 1 : n;
            QByteArray s = line.mid(i, stop - i);
            // Just the escaped brackets are resolved; other escapes stay as written, and the token
            // keeps its outer brackets.
            s.replace("\\(", "(");
            s.replace("\\)", ")");
            if (!take(s, i))
                return;
            // Moves on by the length in the line, because the token may have become shorter than
            // its source.
            i = stop;
        } else if (ch == '<' && i + 1 < n && line.at(i + 1) == '<') {
            if (!flush())
                return;
            int end = line.indexOf('>', i + 2);
            int stop = end < 0 ? n : end + 1;
            if (end >= 0 && stop < n && line.at(stop) == '>')
                ++stop;
            if (!take(line.mid(i, stop - i), i))
                return;
            i = stop;
        } else if (ch == '<') {
            // A hexadecimal string is one operand, blanks inside it included.
            if (!flush())
                return;
            const int end = line.indexOf('>', i + 1);
            const int stop = end < 0 ? n : end + 1;
            if (!take(line.mid(i, stop - i), i))
                return;
            i = stop;
        } else {
            append(i, ch);
            ++i;
        }
    }
    // The last token has no delimiter after it, so it is still pending here.
    flush();
}

} // namespace

void splitPostScriptLine(const QByteArray &line, QList<QByteArray> &tokens)
{
    walkPostScriptLine(line, [&](const QByteArray &token, int) {
        tokens.append(token);
        return true;
    });
}

int findPostScriptWord(const QByteArray &line, const QByteArray &word)
{
    int found = -1;
    // Strings are whole tokens, so a word inside one is no match: "Tj" in "(Tj) Tj" is found at 5.
    walkPostScriptLine(line, [&](const QByteArray &token, int start) {
        if (token != word)
            return true;
        found = start;
        return false;
    });
    return found;
}

void trimLine(QByteArray &line)
{
    int end = line.size();
    while (end > 0) {
        const char ch = line.at(end - 1);
        if (ch == '\0' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ')
            --end;
        else
            break;
    }
    int start = 0;
    while (start < end) {
        const char ch = line.at(start);
        if (ch == '\0' || ch == ' ' || ch == '\t')
            ++start;
        else
            break;
    }
    // A line of nothing but blanks has end at 0, skips the second loop and becomes empty.
    line = line.mid(start, end - start);
}

static int clampGray(float v)
{
    const int g = int(v);
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}

int rgbToGray(quint8 r, quint8 g, quint8 b)
{
    // For r = 100, g = 200, b = 50 the sum is 118 + 30 + 5.5 = 153.5, which clampGray() cuts to
    // 153.
    float sum = 0.59f * float(g) + 0.3f * float(r);
    sum += 0.11f * float(b);
    return clampGray(sum);
}

int rgbToGray(const quint8 *rgb)
{
    return rgbToGray(rgb[0], rgb[1], rgb[2]);
}

int cmykToGray(quint8 c, quint8 m, quint8 y, quint8 k)
{
    // Ink amounts are turned into light first. Each product has two factors up to 255, hence the
    // division by 255 below: c = m = y = 55 and k = 54 give 200 * 201 / 255, cut to 157.
    const float kk = float(255 - k);
    const float sum = float(255 - c) * kk * 0.3f + float(255 - m) * kk * 0.59f + float(255 - y) * kk * 0.11f;
    const int g = int(sum) / 255;
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}
