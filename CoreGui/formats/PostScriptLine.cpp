#include "PostScriptLine.h"

#include <cctype>

static bool isBlank(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

void splitPostScriptLine(const QByteArray &line, QList<QByteArray> &tokens)
{
    QByteArray current;
    auto flush = [&]() {
        if (!current.isEmpty())
            tokens.append(current);
        current.clear();
    };
    const int n = line.size();
    int i = 0;
    while (i < n) {
        const char ch = line.at(i);
        if (isBlank(ch)) {
            flush();
            ++i;
        } else if (ch == '/') {
            flush();
            current.append(ch);
            ++i;
        } else if (ch == '(') {
            flush();
            int end = i + 1;
            while (end < n && !(line.at(end) == ')' && line.at(end - 1) != '\\'))
                ++end;
            const int stop = end < n ? end + 1 : n;
            QByteArray s = line.mid(i, stop - i);
            s.replace("\\(", "(");
            s.replace("\\)", ")");
            tokens.append(s);
            i = stop;
        } else if (ch == '<' && i + 1 < n && line.at(i + 1) == '<') {
            flush();
            int end = line.indexOf('>', i + 2);
            int stop = end < 0 ? n : end + 1;
            if (end >= 0 && stop < n && line.at(stop) == '>')
                ++stop;
            tokens.append(line.mid(i, stop - i));
            i = stop;
        } else {
            current.append(ch);
            ++i;
        }
    }
    flush();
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
    line = line.mid(start, end - start);
}

static int clampGray(float v)
{
    const int g = int(v);
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}

int rgbToGray(quint8 r, quint8 g, quint8 b)
{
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
    const float kk = float(255 - k);
    const float sum = float(255 - c) * kk * 0.3f + float(255 - m) * kk * 0.59f + float(255 - y) * kk * 0.11f;
    const int g = int(sum) / 255;
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}
