#include "GCodeTranslator.h"

#include "EngineLimits.h"
#include "LayerLists.h"
#include "PathShape.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cctype>
#include <cmath>
#include <memory>

namespace {

bool isNumberByte(char c)
{
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e';
}

// The number at p, advancing p past it; false for an empty, unreadable or non-finite run.
bool readNumber(const char *&p, const char *end, float &value)
{
    const char *start = p;
    while (p < end && isNumberByte(*p))
        ++p;
    if (p == start)
        return false;
    bool ok = false;
    value = QByteArray::fromRawData(start, int(p - start)).toFloat(&ok);
    return ok && std::isfinite(value);
}

} // namespace

Shape *GCodeTranslator::importShapes(const char *bytes, qint64 size)
{
    readPos = 0;
    length = 0;
    data = nullptr;
    motionMode = 0;
    relative = false;
    metric = false;
    laserMode = 0;
    power = 0.0f;
    x = y = z = 0;
    fanIsLaser = false;
    boundsSeen = false;
    stopped = false;
    nullReason = Null_None;
    nullMessage.clear();
    if (!bytes || size <= 0) {
        nullReason = Null_Empty;
        return nullptr;
    }
    if (size > maxBytes) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("GCodeTranslator", "The file is larger than %1 MiB.")
                          .arg(maxBytes >> 20);
        return nullptr;
    }
    data = bytes;
    length = quint64(size);
    std::unique_ptr<PathShape> result(new PathShape);
    result->cutSetting = layerCutSetting(0, false);
    path = result.get();
    while (readPos < length && !stopped) {
        const char *begin = data + readPos;
        const char *end = begin;
        const char *stop = data + length;
        while (end < stop && *end != '\n' && *end != '\r')
            ++end;
        readPos = quint64(end - data);
        while (readPos < length && (data[readPos] == '\n' || data[readPos] == '\r'))
            ++readPos;
        while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
            ++begin;
        if (begin < end)
            readLine(begin, end);
    }
    path = nullptr;
    if (stopped) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("GCodeTranslator", "The file holds more than %1 points.")
                          .arg(maxVertices);
        return nullptr;
    }
    if (result->verts.size() < 1 || result->prims.size() < 1) {
        nullReason = Null_NoCuts;
        return nullptr;
    }
    return result.release();
}

void GCodeTranslator::readLine(const char *p, const char *end)
{
    float s[16];
    int sCount = 0;
    float axis[3] = {0, 0, 0};
    bool given[3] = {false, false, false};
    while (p < end) {
        const char c = *p;
        if (c == ';') {
            if (!boundsSeen) {
                const QByteArray comment = QByteArray::fromRawData(p + 1, int(end - p - 1));
                if (comment.contains("Smoothieware") || comment.contains("Kivlaser 2") || comment.contains("FabKit")) {
                } else if (comment.contains("Marlin") || comment.contains("LinuxCNC")) {
                    fanIsLaser = true;
                } else if (comment.contains("Bounds: X")) {
                    boundsSeen = true;
                }
            }
            break;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++p;
            continue;
        }
        if (c < 'A' || c > 'Z')
            break;
        ++p;
        float value = 0;
        if (!readNumber(p, end, value))
            break;
        if (c == 'G' || c == 'M') {
            // A code beyond any real one ends the line rather than wrapping into a valid one.
            if (std::fabs(value) >= 2147483647.0f)
                break;
            const int code = int(value);
            if (c == 'G') {
                if (code >= 0 && code <= 4)
                    motionMode = quint8(code);
                else if (code == 20)
                    metric = false;
                else if (code == 21)
                    metric = true;
                else if (code == 90)
                    relative = false;
                else if (code == 91)
                    relative = true;
            } else {
                if (code == 3)
                    laserMode = 3;
                else if (code == 4)
                    laserMode = 4;
                else if (code == 5)
                    laserMode = 0;
                else if (code == 106 && fanIsLaser)
                    laserMode = 3;
                else if (code == 107 && fanIsLaser)
                    laserMode = 0;
            }
        } else if (c == 'S') {
            if (sCount >= 16)
                break;
            s[sCount++] = value;
            bool bad = false;
            while (p < end && *p == ':') {
                ++p;
                float more = 0;
                if (sCount >= 16 || !readNumber(p, end, more)) {
                    bad = true;
                    break;
                }
                s[sCount++] = more;
            }
            if (bad)
                break;
        } else if (c == 'X' || c == 'Y' || c == 'Z') {
            const int i = c - 'X';
            axis[i] = value;
            given[i] = true;
        }
    }

    if (sCount > 0)
        power = s[0];
    if (!given[0] && !given[1] && !given[2])
        return;
    double v[3] = {axis[0], axis[1], axis[2]};
    if (!metric)
        for (double &a : v)
            a *= 25.4;
    if (motionMode > 1)
        return;
    double target[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (given[i])
            target[i] = relative ? target[i] + v[i] : v[i];
    // A target that no float holds (an inch value near the float limit, or relative moves
    // summed past it), or that lies beyond any bed, is damaged input: the move is dropped as a
    // non-finite number is, so every vertex of the path stays finite.
    for (double t : target)
        if (!std::isfinite(t) || std::fabs(t) > double(MaxCoordinateMm))
            return;
    const Point2 from{float(x), float(y)}, to{float(target[0]), float(target[1])};
    const bool cutting = motionMode == 1 && laserMode != 0 && (from.x != to.x || from.y != to.y);
    if (cutting) {
        if (sCount <= 1) {
            if (power > 0)
                segment(from, to);
        } else {
            const Point2 step((to.x - from.x) / float(sCount), (to.y - from.y) / float(sCount));
            int i = 0;
            while (i < sCount) {
                int j = i;
                while (j + 1 < sCount && s[j + 1] == s[i])
                    ++j;
                if (s[i] > 0)
                    segment(Point2(from.x + step.x * float(i), from.y + step.y * float(i)),
                            j + 1 == sCount ? to
                                            : Point2(from.x + step.x * float(j + 1), from.y + step.y * float(j + 1)));
                power = s[i];
                i = j + 1;
            }
        }
    }
    x = target[0];
    y = target[1];
    z = target[2];
}

void GCodeTranslator::segment(Point2 from, Point2 to)
{
    if (stopped)
        return;
    if (path->verts.size() + 2 > maxVertices) {
        stopped = true;
        return;
    }
    QVector<PathVertex> &verts = path->verts.edit();
    if (verts.isEmpty() || !(verts.last().pos == from))
        verts.append(PathVertex(from));
    const int start = verts.size() - 1;
    verts.append(PathVertex(to));
    path->prims.edit().append(PathPrim{PathPrim::Line, start, start + 1});
}
