/*
 * Turns G-code text into one path holding the cuts of the file as lines and cubics. importShapes
 * resets the state, splits the bytes into lines and passes them to readLine, which gathers the
 * words of a line first and makes its move afterwards. Motion mode, units, laser mode, power and
 * position are members, so they carry over from line to line. Cuts reach the path through segment
 * or arc, which set stopped when the vertex limit would be passed; the import then gives no shape.
 * Flags gathered on the way let noCutsMessage explain an import without cuts.
 */
#include "GCodeTranslator.h"

#include "EngineLimits.h"
#include "LayerLists.h"
#include "PathShape.h"

#include <QByteArray>
#include <QVector>
#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

// The exponent letter is the small e; a capital E starts a word of its own, so X1E5 reads as X1
// followed by E5.
bool isNumberByte(char c)
{
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e';
}

// The number at p, advancing p past it; false for an empty, unreadable or non-finite run.
bool readNumber(const char *&p, const char *end, float &value)
{
    // The whole run is consumed before it is judged, so 1-2 is one unreadable number, not two.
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

// The caller owns the returned path. On null, nullReason tells why, while nullMessage can stay
// empty, as it does for empty input.
Shape *GCodeTranslator::importShapes(const char *bytes, qint64 size)
{
    readPos = 0;
    length = 0;
    data = nullptr;
    motionMode = 0;
    relative = false;
    // Inches hold until a G21, so X1 in a file that names no unit lands at 25.4 mm.
    metric = false;
    laserMode = 0;
    power = 0.0f;
    x = y = z = 0;
    arcCentreAbsolute = false;
    fanIsLaser = false;
    boundsSeen = false;
    stopped = false;
    moved = laserTurnedOn = feedMoved = feedMovedOn = false;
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
    // path borrows the shape that result owns. It is cleared right after the loop, because the
    // null returns below free that shape.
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
    // A file over the limit is refused whole, not cut short: result frees what was read so far.
    if (stopped) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("GCodeTranslator", "The file holds more than %1 points.")
                          .arg(maxVertices);
        return nullptr;
    }
    if (result->verts.size() < 1 || result->prims.size() < 1) {
        nullReason = Null_NoCuts;
        nullMessage = noCutsMessage();
        return nullptr;
    }
    return result.release();
}

// Modes apply wherever they stand on the line, since the move comes after the word loop: X10 G21
// goes to 10 mm. Leaving that loop early drops the rest of the line, but the words already read
// still act, so X5 Y? moves to X5.
void GCodeTranslator::readLine(const char *p, const char *end)
{
    float s[16];
    int sCount = 0;
    float axis[3] = {0, 0, 0};
    bool given[3] = {false, false, false};
    ArcWords arcWords;
    bool dwell = false;
    while (p < end) {
        const char c = *p;
        if (c == ';') {
            // Comments are searched until one with "Bounds: X" is met; later ones cannot change
            // what M106 means. A comment matching the first test changes nothing, even if it names
            // Marlin too.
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
        // A small letter, a bracket or a percent sign ends the line here. A capital without a
        // branch below, such as F or N, has its number read and ignored.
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
            if (c == 'G') {
                readGCode(value, dwell);
            } else {
                const int code = int(value);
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
                laserTurnedOn = laserTurnedOn || laserMode != 0;
            }
        } else if (c == 'S') {
            // S may carry a list such as S0:50:50:0, whose powers share the move out in equal
            // parts. The array holds 16; one more ends the line with the first 16 kept.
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
        } else if (c == 'I') {
            arcWords.i = value;
            arcWords.iGiven = true;
        } else if (c == 'J') {
            arcWords.j = value;
            arcWords.jGiven = true;
        } else if (c == 'R') {
            arcWords.r = value;
            arcWords.rGiven = true;
        }
    }

    // Power is modal, and it is stored before the return below so that an S on a line without axes
    // counts for later moves.
    if (sCount > 0)
        power = s[0];
    // The words of a dwell line are its time in some dialects; the machine stays put.
    if (dwell || (!given[0] && !given[1] && !given[2]))
        return;
    double v[3] = {axis[0], axis[1], axis[2]};
    if (!metric) {
        for (double &a : v)
            a *= 25.4;
        arcWords.i *= 25.4;
        arcWords.j *= 25.4;
        arcWords.r *= 25.4;
    }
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
    // arc starts from x and y, so they change only after it returns. It is called with the laser
    // off as well, to find out whether the move is valid.
    if (motionMode == 2 || motionMode == 3) {
        // An arc a controller refuses (no centre, no radius) moves nowhere.
        if (!arc(target, arcWords, laserMode != 0 && power > 0))
            return;
        moved = feedMoved = true;
        feedMovedOn = feedMovedOn || laserMode != 0;
        x = target[0];
        y = target[1];
        z = target[2];
        return;
    }
    const Point2 from{float(x), float(y)}, to{float(target[0]), float(target[1])};
    // Compared as the floats the path stores: a move too small to change them, or one in Z alone,
    // cuts nothing, yet the position still follows it below.
    const bool goes = from.x != to.x || from.y != to.y;
    const bool cutting = motionMode == 1 && laserMode != 0 && goes;
    moved = moved || goes;
    feedMoved = feedMoved || (motionMode == 1 && goes);
    feedMovedOn = feedMovedOn || cutting;
    if (cutting) {
        if (sCount <= 1) {
            if (power > 0)
                segment(from, to);
        } else {
            // Neighbouring equal powers merge into one segment, and powers of 0 or less leave a
            // gap. With S0:50:50:0 from X0 to X8 the step is 2 and the single cut runs from X2 to
            // X6. A run that reaches the end of the list uses the target itself, so rounding in
            // the steps cannot part it from the next move.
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

// The order of the tests matters, as each message relies on the earlier tests having passed. A
// file with M3 and nothing but G0 moves gets the travel message; one with M3 and G1 but no S word
// reaches the last. Without any move in X or Y the text is empty.
QString GCodeTranslator::noCutsMessage() const
{
    if (!moved)
        return QString();
    if (!laserTurnedOn)
        return fanIsLaser ? QCoreApplication::translate("GCodeTranslator",
                                                        "The file turns the laser on nowhere: it has no M3, M4 or "
                                                        "M106, and only the moves made with the laser on are imported.")
                          : QCoreApplication::translate("GCodeTranslator",
                                                        "The file turns the laser on nowhere: it has no M3 or M4, and "
                                                        "only the moves made with the laser on are imported.");
    if (!feedMoved)
        return QCoreApplication::translate("GCodeTranslator",
                                           "The file holds only travel moves (G0): only the G1, G2 and G3 moves made "
                                           "with the laser on are imported.");
    if (!feedMovedOn)
        return QCoreApplication::translate("GCodeTranslator",
                                           "The file turns the laser off before each of its G1, G2 and G3 moves: only "
                                           "the moves made with the laser on are imported.");
    return QCoreApplication::translate("GCodeTranslator",
                                       "The file gives the laser no power (no S word above 0) for its moves with the "
                                       "laser on: only the moves made at a power above 0 are imported.");
}

// Reuses the last vertex if the line starts there, else adds a new start. Lines from 0 to 5 and
// from 5 to 9 give three vertices and two primitives.
void GCodeTranslator::segment(Point2 from, Point2 to)
{
    if (stopped)
        return;
    // Room for two is asked before anything is added, even if one will do, so the limit is not
    // overrun.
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

void GCodeTranslator::readGCode(float value, bool &dwell)
{
    const int code = int(value);
    if (value != float(code)) {
        // A decimal code is a command of its own: G91.1 sets the arc-centre mode, not G91.
        const long tenths = std::lround(double(value) * 10);
        // Rounding is needed because 91.1 has no exact float. A float with a fraction is below 2
        // to the power 23, so ten times it fits a long.
        if (tenths == 901)
            arcCentreAbsolute = true;
        else if (tenths == 911)
            arcCentreAbsolute = false;
        return;
    }
    if (code >= 0 && code <= 3)
        motionMode = quint8(code);
    else if (code == 4)
        dwell = true;   // not modal: the moves after it keep their motion mode
    else if (code == 20)
        metric = false;
    else if (code == 21)
        metric = true;
    else if (code == 90)
        relative = false;
    else if (code == 91)
        relative = true;
}

// False means the arc cannot be made; the path is untouched and the caller keeps its position.
// True means the move counts, even if the laser is off and nothing is drawn.
bool GCodeTranslator::arc(const double target[2], const ArcWords &words, bool cutting)
{
    const double pi = 3.14159265358979323846;
    const bool clockwise = motionMode == 2;
    double cx = 0, cy = 0;
    if (words.rGiven) {
        // The radius form: the centre lies on the chord's perpendicular bisector, on the side
        // that gives the minor arc for a positive radius and the major arc for a negative one.
        const double dx = target[0] - x, dy = target[1] - y;
        const double d = std::hypot(dx, dy);
        if (!(d > 0) || !std::isfinite(words.r))
            return false;
        // Negative when the chord is longer than the diameter. For a chord of 10, R4.999 gives
        // 9.998, above 9.995, and passes as a half circle; R4.99 is refused.
        double h2 = 4 * words.r * words.r - d * d;
        // A half circle written with rounded numbers may miss the chord by a hair.
        if (h2 < 0 && 2 * std::fabs(words.r) > d - 0.005)
            h2 = 0;
        if (h2 < 0)
            return false;
        // From (0,0) to (10,10) with R10, d is 14.14, h2 is 200 and h is -1, which puts the centre
        // at (10,0) for G2 and, with the sign turned, at (0,10) for G3.
        double h = -std::sqrt(h2) / d;
        if (!clockwise)
            h = -h;
        if (words.r < 0)
            h = -h;
        cx = x + 0.5 * (dx - dy * h);
        cy = y + 0.5 * (dy + dx * h);
    } else if (words.iGiven || words.jGiven) {
        cx = arcCentreAbsolute ? words.i : x + words.i;
        cy = arcCentreAbsolute ? words.j : y + words.j;
    } else {
        return false;
    }
    const double r0 = std::hypot(x - cx, y - cy), r1 = std::hypot(target[0] - cx, target[1] - cy);
    if (!(r0 > 1e-9) || !(r1 > 1e-9) || !std::isfinite(r0) || !std::isfinite(r1))
        return false;
    const double a0 = std::atan2(y - cy, x - cx);
    double sweep = std::atan2(target[1] - cy, target[0] - cx) - a0;
    // The same end point as the start is a full circle.
    const double epsilon = 5e-7;
    // The loops bring the angle to the side the direction asks for. From 170 to -170 degrees the
    // difference is -340, which G3 turns into 20.
    if (clockwise) {
        while (sweep >= -epsilon)
            sweep -= 2 * pi;
        while (sweep < -2 * pi - epsilon)
            sweep += 2 * pi;
    } else {
        while (sweep <= epsilon)
            sweep += 2 * pi;
        while (sweep > 2 * pi + epsilon)
            sweep -= 2 * pi;
    }
    // Quarter circles or less, each a cubic; a radius that differs at the end (rounded numbers)
    // changes evenly along the arc, so the arc still ends on the target.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (pi / 2) - 1e-9)));
    // A full circle makes 4 pieces, 100 degrees make 2. The 1e-9 taken off before rounding up
    // keeps an exact quarter from splitting over a rounding error.
    const double step = sweep / pieces;
    // Handle length as a share of the radius, about 0.5523 for a quarter. It is negative for a
    // clockwise step, which turns the handles into the direction of travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    struct Piece { Point2 p0, p1, p2, p3; };
    QVector<Piece> cubics;
    for (int n = 0; n < pieces; ++n) {
        const double b0 = a0 + step * n, b1 = a0 + step * (n + 1);
        const double ra = r0 + (r1 - r0) * n / pieces, rb = r0 + (r1 - r0) * (n + 1) / pieces;
        // The two outer ends are the given points themselves; sine and cosine would miss them
        // slightly and the neighbouring moves would not join.
        const double s0x = n == 0 ? x : cx + ra * std::cos(b0), s0y = n == 0 ? y : cy + ra * std::sin(b0);
        const double e0x = n + 1 == pieces ? target[0] : cx + rb * std::cos(b1);
        const double e0y = n + 1 == pieces ? target[1] : cy + rb * std::sin(b1);
        const double q[8] = {s0x, s0y, s0x - k * ra * std::sin(b0), s0y + k * ra * std::cos(b0),
                             e0x + k * rb * std::sin(b1), e0y - k * rb * std::cos(b1), e0x, e0y};
        // A curve can leave the range though both its ends lie inside. All pieces are checked
        // before the first is stored, so a refused arc leaves no part behind.
        for (double c : q)
            if (!std::isfinite(c) || std::fabs(c) > double(MaxCoordinateMm))
                return false;
        cubics.append(Piece{Point2(float(q[0]), float(q[1])), Point2(float(q[2]), float(q[3])),
                            Point2(float(q[4]), float(q[5])), Point2(float(q[6]), float(q[7]))});
    }
    if (!cutting || stopped)
        return true;
    if (path->verts.size() + pieces + 1 > maxVertices) {
        stopped = true;
        return true;
    }
    QVector<PathVertex> &verts = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    for (const Piece &c : qAsConst(cubics)) {
        if (verts.isEmpty() || !(verts.last().pos == c.p0))
            verts.append(PathVertex(c.p0));
        // The leaving handle goes into the vertex already there, the arriving one into the new
        // vertex.
        verts.last().cp1 = c.p1;
        verts.append(PathVertex(c.p3, Point2(1.0f, 0.0f), c.p2));
        prims.append(PathPrim{PathPrim::Cubic, verts.size() - 2, verts.size() - 1});
    }
    return true;
}
