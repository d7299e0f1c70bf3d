/*
 * Turns the plan's items into straight moves held in a ring of slots, where look-ahead settles the
 * speeds between neighbouring moves. feed() takes one traversal step and may hand a move to
 * addMove(), which computes its limits and has replan() revise the queued speeds. estimate() and a
 * planned replay through stepTo() both time the front move with moveTime() and retire it with
 * advanceRead(), so they share one traversal and cannot be interleaved. An estimate leaves the
 * ring drained, so restart() has to run before stepTo(). With a complete record, stepTo() reads
 * the stored moves instead of the ring.
 */
#include "CutTimeEstimator.h"
#include "DebugLog.h"

#include "CutSetting.h"
#include "DeviceProfile.h"
#include "PathShape.h"
#include "PathWalker.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265f;

// The scan lines of a raster output all run the direction of its first span.
float scanAngleOf(const PathShape *path)
{
    for (const PathPrim &p : path->prims) {
        if (!path->primIsValid(p))
            continue;
        // Zero-length spans have no direction and are passed over; a path with nothing else
        // reports 0 degrees and so counts as horizontal.
        const Point2 d = path->verts.at(p.end).pos - path->verts.at(p.start).pos;
        if (d.lengthSquared() > 0.0f)
            return std::atan2(d.y, d.x) * 180.0f / Pi;
    }
    return 0.0f;
}

bool axisAligned(float degrees)
{
    // Folds the angle into the range above -180 up to 180 before comparing, so 270 becomes -90 and
    // matches a target.
    float a = std::fmod(degrees, 360.0f);
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    for (float target : {0.0f, 180.0f, 90.0f, -90.0f}) {
        if (std::fabs(a - target) < 1e-5f)
            return true;
    }
    return std::fabs(a + 180.0f) < 1e-5f;
}

bool isHorizontal(float degrees)
{
    // Both directions along X count: 180 and -180 leave a remainder of 0, while 90 stays 90 and
    // fails.
    const float a = std::fabs(std::fmod(degrees, 180.0f));
    return a < 1e-5f || std::fabs(a - 180.0f) < 1e-5f;
}

// The speeds of one move's trapezoidal profile, squared, with its acceleration and length.
struct MoveProfile
{
    float entrySpeedSq;
    float exitSpeedSq;
    float nominalSpeedSq;
    float acceleration;
    float length;
};

// The distance covered tau seconds into a move.
float distanceAlong(const MoveProfile &m, float tau)
{
    const float vnom = std::sqrt(m.nominalSpeedSq);
    const float vin = std::sqrt(m.entrySpeedSq);
    const float vout = std::sqrt(m.exitSpeedSq);
    const float a = m.acceleration;
    const float L = m.length;
    auto ramp = [a](float v0, float t, float sign) { return v0 * t + sign * a * t * t / 2.0f; };
    const float tAcc = (vnom - vin) / a;
    const float tDec = (vnom - vout) / a;
    const float d = (vin + a * tAcc / 2.0f) * tAcc + (vnom - a * tDec / 2.0f) * tDec;
    // d is the length needed to reach nominal speed and brake again. From 0 to 100 and back to 0
    // at 1000 that is 5 + 5 = 10, so a move of 30 cruises for 0.2 s, while a move of 4 never gets
    // to 100 and peaks at about 63.2.
    if (L >= d) {
        const float cruise = vnom > 0.0f ? (L - d) / vnom : 0.0f;
        if (tau <= tAcc)
            return ramp(vin, tau, 1.0f);
        const float sAcc = ramp(vin, tAcc, 1.0f);
        if (tau <= tAcc + cruise)
            return sAcc + vnom * (tau - tAcc);
        // The time is clamped to the braking phase, because running the formula further would make
        // the head move backwards.
        return sAcc + vnom * cruise + ramp(vnom, std::min(tau - tAcc - cruise, tDec), -1.0f);
    }
    // No cruise: up from vin to the peak, then down to vout.
    const float peak = std::sqrt(std::max(vin * vin, (2.0f * a * L + vin * vin + vout * vout) / 2.0f));
    const float tUp = (peak - vin) / a;
    if (tau <= tUp)
        return ramp(vin, tau, 1.0f);
    const float tDown = (peak - vout) / a;
    return ramp(vin, tUp, 1.0f) + ramp(peak, std::min(tau - tUp, tDown), -1.0f);
}

// The share of a move of the given time covered tau seconds into it.
float fractionAlong(const MoveProfile &m, float time, float tau)
{
    // Answered before the profile is evaluated, so a finished move reports exactly 1 and not a
    // rounded value near it.
    if (tau >= time)
        return 1.0f;
    // A move at nominal speed throughout covers distance in proportion to time and needs no
    // profile.
    if (m.entrySpeedSq == m.nominalSpeedSq && m.exitSpeedSq == m.nominalSpeedSq)
        return time > 0.0f ? std::max(0.0f, tau) / time : 1.0f;
    return m.length > 0.0f ? std::max(0.0f, distanceAlong(m, std::max(0.0f, tau))) / m.length : 1.0f;
}

} // namespace

// The accelerations are copied here too, so an estimator that never sees loadSettings() still
// plans with the defaults in settings.
CutTimeEstimator::CutTimeEstimator() : moves(new SimMove[RingSize])
{
    accelX = settings.maxAccelX;
    accelY = settings.maxAccelY;
}

CutTimeEstimator::~CutTimeEstimator() = default;

// A null profile clears the device flags but keeps the settings as they stand. The flags steer the
// traversal: gcode allows reversed passes, dsp allows scan lines with run-up, galvo allows wobble
// circles.
void CutTimeEstimator::loadSettings(const DeviceProfile *profile)
{
    gcodeDevice = false;
    dspDevice = false;
    galvoDevice = false;
    if (profile) {
        SimSettings &s = settings;
        // The estimator's own values are the starting point the profile overrides.
        s.readFromProfile(profile);
        gcodeDevice = profile->isGCode;
        if (profile->isGalvo) {
            s.fastWhiteScan = true;
            // Zero stands for no separate blank speed: setUpItem() then crosses the blank
            // stretches of a scan at rapid speed.
            s.fastWhiteScanSpeed = 0.0f;
            galvoDevice = true;
        }
        if (!profile->isGCode && !profile->isGalvo)
            dspDevice = true;
        bool swap = false;
        // The swap has to come before the accelerations are copied below, or accelX and accelY
        // would keep the unswapped limits.
        if (gcodeDevice && profile->GetBool("SwapXYOutput", swap) && swap) {
            std::swap(s.maxSpeedX, s.maxSpeedY);
            std::swap(s.maxAccelX, s.maxAccelY);
            std::swap(s.scanAccelX, s.scanAccelY);
        }
    }
    accelX = settings.maxAccelX;
    accelY = settings.maxAccelY;
}

// Null means the current item yields no moves, whether it is past the end, missing, not a path or
// without primitives; reachItem() skips such items on this answer.
PathShape *CutTimeEstimator::currentPath() const
{
    if (itemIndex < 0 || itemIndex >= items.size())
        return nullptr;
    Shape *shape = items.at(itemIndex).first;
    if (!shape || shape->type() != Shape::Kind_Path)
        return nullptr;
    auto *path = static_cast<PathShape *>(shape);
    return path->prims.isEmpty() ? nullptr : path;
}

void CutTimeEstimator::reachItem(int from)
{
    // Items without moves are skipped at once, so itemsDone() turns true as soon as nothing
    // drawable is left. The scan and wobble modes are cleared because feed() chooses them afresh
    // at the start of an item.
    itemIndex = from;
    while (itemIndex < items.size() && !currentPath())
        ++itemIndex;
    passIndex = 0;
    primIndex = 0;
    vertexSide = 0;
    scanMode = false;
    wobbleMode = false;
    if (itemIndex < items.size())
        setUpItem();
}

// Sets speeds, accelerations and pass count for the current item. Besides reachItem(), feed()
// calls it after the approach move, which overwrites the speeds, and on entering scan mode.
void CutTimeEstimator::setUpItem()
{
    reverseOddPasses = false;
    Shape *shape = itemIndex < items.size() ? items.at(itemIndex).first : nullptr;
    const CutSetting *c = itemIndex < items.size() ? items.at(itemIndex).second : nullptr;
    if (!shape || !c) {
        travelSpeed = cutSpeed = settings.rapidSpeed;
        passCount = 1;
        return;
    }
    const SubLayer s = c->mainSubLayer();
    // A pass count of zero or less still runs the item once.
    passCount = std::max(1, s.numPasses);
    if (c->hasLine() || c->hasOffsetFill()) {
        cutSpeed = s.speed;
        travelSpeed = settings.rapidSpeed;
        accelX = settings.maxAccelX;
        accelY = settings.maxAccelY;
        auto *path = shape->type() == Shape::Kind_Path ? static_cast<PathShape *>(shape) : nullptr;
        // An open path ends away from its start, so odd passes run backwards from where the
        // previous one stopped and need no travel move between passes. A closed loop already ends
        // where the next pass begins.
        reverseOddPasses = gcodeDevice && passCount >= 2 && path && !path->isClosedLoop();
    } else if (c->isImage() || c->hasScan()) {
        cutSpeed = s.speed;
        if (settings.fastWhiteScan) {
            if (settings.fastWhiteScanSpeed == 0.0f)
                travelSpeed = settings.rapidSpeed;
            else if (s.speed < settings.fastWhiteScanSpeed)
                travelSpeed = settings.fastWhiteScanSpeed;
        } else {
            travelSpeed = s.speed;
        }
        accelX = settings.scanAccelX;
        accelY = settings.scanAccelY;
    }
    // Cutting takes both factors, travel just the global one: with 0.5 and 0.8, a cut speed of 100
    // becomes 40 and a travel speed of 100 becomes 50.
    travelSpeed *= settings.globalFactor;
    cutSpeed *= settings.globalFactor * settings.speedFactor;
}

void CutTimeEstimator::advancePass()
{
    ++passIndex;
    primIndex = 0;
    vertexSide = 0;
    if (passIndex >= passCount)
        reachItem(itemIndex + 1);
}

// Puts the planner at startPoint, at rest, with an empty ring. nextIndex must stay one slot ahead
// of writeIndex, since ringFull() compares it with readIndex; one slot therefore stays unused and
// the ring holds at most 63 moves.
void CutTimeEstimator::resetTraversal()
{
    pendingMoves.clear();
    pendingIndex = 0;
    readIndex = writeIndex = 0;
    nextIndex = 1;
    plannedIndex = 0;
    completedMoves = 0;
    prevNominalSq = 0.0f;
    passCount = 1;
    currentMoveTime = 0.0f;
    accelX = settings.maxAccelX;
    accelY = settings.maxAccelY;
    prevDirection = Point2();
    lastPoint = startPoint;
    // Comes last because setUpItem() replaces the pass count and accelerations set above with
    // those of the first item.
    reachItem(0);
}

void CutTimeEstimator::fillRing()
{
    // feed() adds at most one move per call, so testing for a full ring between calls is enough.
    // Its result is ignored, as false may just mean that the traversal advanced without a move.
    while (!ringFull() && !itemsDone())
        feed();
}

bool CutTimeEstimator::feed()
{
    PathShape *path = currentPath();
    if (!path) {
        if (!itemsDone())
            reachItem(itemIndex + 1);
        return false;
    }
    const int count = path->prims.size();
    const CutSetting *setting = items.at(itemIndex).second;

    // Queued moves of a scan line or wobble go out first, one per call. The pass may end only when
    // the queue is empty and the primitives are used up; ending it sooner would label the
    // remaining moves with the next pass or item.
    if (pendingIndex < pendingMoves.size()) {
        const PendingMove m = pendingMoves.at(pendingIndex++);
        const bool planned = addMove(m.position, m.cut ? m.power : -1.0f, m.speed, m.cut,
                                     itemIndex, passIndex, int(m.primitive));
        if (pendingIndex >= pendingMoves.size()) {
            pendingMoves.clear();
            pendingIndex = 0;
            if (primIndex >= count)
                advancePass();
        }
        return planned;
    }
    if (primIndex >= count) {
        advancePass();
        return false;
    }

    // The mode is chosen once, before the first primitive of the first pass, and holds for the
    // later passes until reachItem() clears it.
    if (passIndex == 0 && primIndex == 0 && vertexSide == 0 && setting) {
        const SubLayer s = setting->mainSubLayer();
        if (dspDevice && !scanMode && (setting->hasScan() || setting->isImage())
            && axisAligned(scanAngleOf(path))) {
            scanMode = true;
            setUpItem();
        }
        if (galvoDevice && s.wobbleEnable && s.wobbleSize > 0.0f && s.wobbleStep > 0.0f)
            wobbleMode = true;
    }
    // Only queues the moves of one scan line; the following calls hand them to the planner.
    if (scanMode) {
        generateScanLine(path);
        return false;
    }
    if (wobbleMode) {
        generateWobble(path);
        primIndex = count;
        if (pendingMoves.isEmpty())
            advancePass();
        return false;
    }

    int p = primIndex;
    bool useEnd = vertexSide == 1;
    // A reversed pass takes the primitives from last to first and swaps their ends. With three
    // primitives, primIndex 0 gives p = 2, entered at its end vertex and left at its start vertex.
    if (reverseOddPasses && (passIndex & 1)) {
        p = count - 1 - primIndex;
        useEnd = vertexSide == 0;
    }
    const PathPrim &prim = path->prims.at(p);
    const int vi = useEnd ? prim.end : prim.start;
    bool planned = false;
    if (vi >= 0 && vi < path->verts.size()) {
        const PathVertex &v = path->verts.at(vi);
        const Point2 target = path->transform.map(v.pos);
        // Where a primitive begins at the point the last one ended, no travel move is made, so a
        // connected outline stays one unbroken run of cuts.
        if (target != lastPoint) {
            if (vertexSide == 1) {
                // Side 1 is the far end of the primitive, reached with the laser on; the power
                // comes from cp1.x of the vertex being reached.
                planned = addMove(target, v.cp1.x, cutSpeed, true, itemIndex, passIndex, p);
            } else if (primIndex > 0) {
                planned = addMove(target, -1.0f, travelSpeed, false, itemIndex, passIndex, p);
            } else {
                // The approach to the first primitive of a pass runs at rapid speed. setUpItem()
                // must follow, or the item would also be cut at that speed.
                travelSpeed = cutSpeed = settings.rapidSpeed;
                planned = addMove(target, -1.0f, settings.rapidSpeed, false, itemIndex,
                                  passIndex, p);
                setUpItem();
            }
        }
    }
    if (vertexSide == 0) {
        vertexSide = 1;
    } else {
        vertexSide = 0;
        if (++primIndex >= count)
            advancePass();
    }
    return planned;
}

// Queues one whole scan line: a run-up, the spans with the gaps between them, and a run-out.
// Primitives from primIndex on belong to the line while their end has exactly the same cross
// coordinate. The first one is taken without a test, so primIndex always advances.
void CutTimeEstimator::generateScanLine(PathShape *path)
{
    const int count = path->prims.size();
    const bool horizontal = isHorizontal(scanAngleOf(path));
    auto across = [&](Point2 q) { return horizontal ? q.y : q.x; };
    auto pos = [&](int vertex) {
        return (vertex >= 0 && vertex < path->verts.size()) ? path->verts.at(vertex).pos : Point2();
    };
    auto power = [&](int vertex) {
        return (vertex >= 0 && vertex < path->verts.size()) ? path->verts.at(vertex).cp1.x : 1.0f;
    };
    const int i = primIndex;
    const float lineCoord = across(pos(path->prims.at(i).start));
    int j = i + 1;
    while (j < count && across(pos(path->prims.at(j).end)) == lineCoord)
        ++j;

    Point2 s = pos(path->prims.at(i).start);
    Point2 e = pos(path->prims.at(j - 1).end);
    const float v = setting() ? setting()->mainSubLayer().speed : cutSpeed;
    const float a = horizontal ? accelX : accelY;
    // The distance needed to reach v from rest, added at both ends so that the spans themselves
    // are crossed at steady speed. At speed 200 and acceleration 4000 it is 40000 / 8000 = 5.
    // Without an acceleration there is no run-up.
    const float d = a > 0.0f ? v * v / (2.0f * a) : 0.0f;
    // The extension follows the direction of travel: on a line running towards smaller coordinates
    // the start moves up and the end moves down.
    const float dir = horizontal ? (e.x >= s.x ? 1.0f : -1.0f) : (e.y >= s.y ? 1.0f : -1.0f);
    if (horizontal) {
        s.x -= d * dir;
        e.x += d * dir;
    } else {
        s.y -= d * dir;
        e.y += d * dir;
    }
    pendingMoves.clear();
    pendingIndex = 0;
    // The head comes to the first line at travel speed; the step from one line to the next is made
    // at cut speed.
    const bool firstLine = primIndex == 0 && passIndex == 0;
    pendingMoves.append(PendingMove(s, 0.0f, firstLine ? travelSpeed : cutSpeed, i, false));
    Point2 last = s;
    for (int k = i; k < j; ++k) {
        const PathPrim &prim = path->prims.at(k);
        const Point2 a0 = pos(prim.start);
        const Point2 a1 = pos(prim.end);
        // Blank gaps are crossed at cut speed with the laser off, so the head does not change
        // speed between spans. feed() replaces the power given here with -1.
        if (a0 != last) {
            pendingMoves.append(PendingMove(a0, power(prim.start), cutSpeed, k, false));
            last = a0;
        }
        if (a1 != last) {
            pendingMoves.append(
                PendingMove(a1, power(prim.end), cutSpeed, int(unsigned(k) | 0x80000000u), true));
            last = a1;
        }
    }
    pendingMoves.append(PendingMove(e, 0.0f, cutSpeed, j - 1, false));
    vertexSide = 0;
    primIndex = j;
}

// Queues a full circle around each point reached by walking the path in steps of wobbleStep.
// feed() calls it with a setting present and a positive size and step, which the divisions here
// rely on.
void CutTimeEstimator::generateWobble(PathShape *path)
{
    const SubLayer s = setting()->mainSubLayer();
    const float r = s.wobbleSize * 0.5f;
    int n = 4;
    // Picks enough sides to keep the chords within 0.025 of the circle: radius 1 gives 2 Pi /
    // 0.448, rounded up to 15. At or below 0.025 the acos argument would be unusable or the circle
    // too small to matter, so 4 stays.
    if (r > 0.025f)
        n = std::max(4, int(std::ceil(2.0f * Pi / (2.0f * std::acos((r - 0.025f) / r)))));
    // Gives a multiple of four greater than n: 15 becomes 16, 16 becomes 20, and the smallest
    // result is 8.
    const int count = (n / 4) * 4 + 4;
    pendingMoves.clear();
    pendingIndex = 0;
    PathWalker walker;
    walker.start(path);
    // A bound on the walk: a step too small for float precision would never reach the end.
    const double length = [&]() {
        double sum = 0.0;
        for (const PathPrim &p : path->prims) {
            if (path->primIsValid(p))
                sum += (path->verts.at(p.end).pos - path->verts.at(p.start).pos).length();
        }
        return sum;
    }();
    const long maxSteps = long(length / s.wobbleStep) + 2;
    long steps = 0;
    do {
        const Point2 p = path->transform.map(walker.point());
        // Running up to and including count repeats the first point, which closes the circle
        // before the step to the next centre.
        for (int i = 0; i <= count; ++i) {
            const float angle = 2.0f * Pi * float(i) / float(count);
            const Point2 q(p.x + r * std::sin(angle), p.y + r * std::cos(angle));
            const float speed = (i == 0 && walker.newSubpath) ? cutSpeed : travelSpeed;
            pendingMoves.append(PendingMove(q, s.maxPower, speed, 0, true));
        }
    } while (walker.advanceBy(s.wobbleStep) && ++steps < maxSteps);
}

const CutSetting *CutTimeEstimator::setting() const
{
    return itemIndex < items.size() ? items.at(itemIndex).second : nullptr;
}

// Appends a move from lastPoint to target with its speed limits, then replans. The ring must have
// a free slot, which fillRing() checks before feeding.
bool CutTimeEstimator::addMove(Point2 target, float power, float speed, bool laserOn, int item,
                               int pass, int primitive)
{
    const Point2 delta = target - lastPoint;
    const float length = delta.length();
    // Written as a negation so that a NaN length is refused along with zero; lastPoint then stays
    // where it was.
    if (!(length > 0.0f))
        return false;
    const Point2 u = delta / length;
    SimMove &m = moves[writeIndex];
    m.length = length;
    m.start = lastPoint;
    m.end = target;
    m.item = item;
    m.pass = pass;
    m.primitive = primitive;
    // Negative power marks a move with the laser off; estimate() splits cutting from travel by
    // this sign.
    m.power = laserOn ? power : -1.0f;

    // Finds the largest acceleration and speed along the move that keep both axes within their
    // limits. For direction (0.6, 0.8) with limits 3000 and 1000, X allows 5000 and Y 1250, so
    // 1250 holds.
    float accel = 1e23f;
    float nominal = speed;
    if (u.x != 0.0f) {
        accel = std::min(accel, accelX / std::fabs(u.x));
        nominal = std::min(nominal, settings.maxSpeedX / std::fabs(u.x));
    }
    if (u.y != 0.0f) {
        accel = std::min(accel, accelY / std::fabs(u.y));
        nominal = std::min(nominal, settings.maxSpeedY / std::fabs(u.y));
    }
    m.acceleration = accel;
    m.nominalSpeedSq = nominal * nominal;

    // c is -1 when the head goes straight on, 0 at a right angle and 1 when it turns back on
    // itself.
    const float c = -u.dot(prevDirection);
    float limit;
    // With nothing queued before it, the move starts from standstill.
    if (ringEmpty()) {
        limit = 0.0f;
    } else if (c > 0.999999f) {
        limit = settings.minCornerSpeed * settings.minCornerSpeed;
    } else {
        // s is the sine of half the corner angle. At a right angle s / (1 - s) is about 2.41, so
        // acceleration 1000 and tolerance 0.01 give a squared speed of about 24.1. Capping c at
        // -0.999999 keeps 1 - s above zero on a straight run.
        const float s = std::sqrt((1.0f - std::max(c, -0.999999f)) * 0.5f);
        limit = std::max(accel * settings.cornerTolerance * s / (1.0f - s),
                         settings.minCornerSpeed * settings.minCornerSpeed);
    }
    // The corner can be taken no faster than either neighbouring move may run.
    m.maxEntrySpeedSq = std::min({limit, m.nominalSpeedSq, prevNominalSq});
    m.entrySpeedSq = ringEmpty() ? 0.0f : m.maxEntrySpeedSq;

    prevDirection = u;
    prevNominalSq = m.nominalSpeedSq;
    lastPoint = target;
    // The slot is published before replan(), which finds the newest move just behind writeIndex.
    writeIndex = nextIndex;
    nextIndex = after(nextIndex);
    replan();
    return true;
}

// Settles the entry speeds after a move was appended: a backward pass makes sure the head can
// brake in time, a forward pass that it can accelerate in time. plannedIndex marks the latest move
// whose entry further moves cannot raise, so both passes stop or start there and not at the front
// of the ring.
void CutTimeEstimator::replan()
{
    const int newest = before(writeIndex);
    if (newest == plannedIndex)
        return;
    SimMove &last = moves[newest];
    // The newest move must be able to stop within its own length, as nothing follows it yet: 1000
    // over a length of 2 allows a squared entry speed of 4000.
    last.entrySpeedSq =
        std::min(last.maxEntrySpeedSq, 2.0f * last.acceleration * last.length);

    for (int i = before(newest); i != plannedIndex; i = before(i)) {
        SimMove &m = moves[i];
        // An entry already at its maximum cannot rise when a move is added behind it, so it is
        // left alone.
        if (m.entrySpeedSq != m.maxEntrySpeedSq) {
            m.entrySpeedSq = std::min(m.maxEntrySpeedSq, moves[after(i)].entrySpeedSq
                                                             + 2.0f * m.acceleration * m.length);
        }
    }
    for (int r = plannedIndex; r != newest; r = after(r)) {
        const int s = after(r);
        SimMove &a = moves[r];
        SimMove &b = moves[s];
        if (a.entrySpeedSq < b.entrySpeedSq) {
            const float reach = a.entrySpeedSq + 2.0f * a.acceleration * a.length;
            // Even full acceleration over the whole of a does not reach the planned entry of b, so
            // b gets what is reachable. Later moves cannot improve on that, which makes b the new
            // planned mark.
            if (reach < b.entrySpeedSq) {
                b.entrySpeedSq = reach;
                plannedIndex = s;
            }
        }
        if (b.entrySpeedSq == b.maxEntrySpeedSq)
            plannedIndex = s;
    }
}

float CutTimeEstimator::exitSpeedSq(int index) const
{
    const int n = after(index);
    // The last queued move ends at rest. That is why the ring is refilled before the front move is
    // timed; otherwise the head would seem to stop in mid-plan.
    return n == writeIndex ? 0.0f : moves[n].entrySpeedSq;
}

float CutTimeEstimator::moveTime(int index) const
{
    const SimMove &m = moves[index];
    const float exitSq = exitSpeedSq(index);
    const float vnom = std::sqrt(m.nominalSpeedSq);
    const float L = m.length;
    if (!(vnom > 0.0f))
        return 0.0f;
    if (m.entrySpeedSq == m.nominalSpeedSq && exitSq == m.nominalSpeedSq)
        return L / vnom;
    const float vin = std::sqrt(m.entrySpeedSq);
    const float vout = std::sqrt(exitSq);
    const float a = m.acceleration;
    const float tAcc = (vnom - vin) / a;
    const float tDec = (vnom - vout) / a;
    const float d = (vin + a * tAcc / 2.0f) * tAcc + (vnom - a * tDec / 2.0f) * tDec;
    // Same profile as distanceAlong(): a length of 30 that needs 10 for both ramps at speed 100
    // and acceleration 1000 takes 0.2 + 0.1 + 0.1 = 0.4 s.
    if (L >= d)
        return (L - d) / vnom + tAcc + tDec;
    const float lo = std::min(vin, vout);
    const float hi = std::max(vin, vout);
    // Without a cruise, t1 covers the ramp between the slower and the faster end, and the
    // remaining length is split evenly into a rise from hi to the peak and a fall back. From rest
    // to rest over 4 at 1000, the peak is 63.2 and the time 4 / 31.6, about 0.126 s.
    const float t1 = (hi - lo) / a;
    const float rest = std::max(0.0f, L - (lo + hi) / 2.0f * t1);
    const float peak = std::sqrt(a * rest + hi * hi);
    const float avg = (peak + hi) / 2.0f;
    return (avg > 0.0f ? rest / avg : 0.0f) + t1;
}

float CutTimeEstimator::distanceAt(int index, float tau) const
{
    const SimMove &m = moves[index];
    return distanceAlong({m.entrySpeedSq, exitSpeedSq(index), m.nominalSpeedSq, m.acceleration, m.length}, tau);
}

void CutTimeEstimator::advanceRead()
{
    // The planned mark may not fall behind the front: replan() would then walk over retired slots
    // and could change the entry speed that was just used as this move's exit speed.
    if (plannedIndex == readIndex)
        plannedIndex = after(readIndex);
    readIndex = after(readIndex);
}

float CutTimeEstimator::estimate()
{
    totalDistance = travelDistance = cutDistance = 0.0f;
    cutTime = travelTime = 0.0f;
    elapsed = 0.0f;
    segmentCount = 0;
    m_replaying = false;
    m_recordValid = false;
    m_recorded.clear();
    bool record = recordMoves;
    resetTraversal();
    fillRing();
    while (!ringEmpty()) {
        const float t = moveTime(readIndex);
        const SimMove &m = moves[readIndex];
        // Past the limit the whole record is dropped, since a replay of part of the moves would
        // stop short; the totals go on being summed.
        if (record) {
            if (m_recorded.size() < size_t(MaxRecordedMoves)) {
                m_recorded.push_back({m.start, m.end, m.power, t, m.entrySpeedSq, exitSpeedSq(readIndex),
                                      m.nominalSpeedSq, m.acceleration, m.item, m.pass, m.primitive});
            } else {
                record = false;
                m_recorded.clear();
            }
        }
        ++segmentCount;
        elapsed += t;
        totalDistance += m.length;
        if (m.power >= 0.0f) {
            cutTime += t;
            cutDistance += m.length;
        } else {
            travelTime += t;
            travelDistance += m.length;
        }
        advanceRead();
        fillRing();
    }
    m_recordValid = record;
    // A record of an earlier, larger plan gives its memory back.
    if (m_recorded.capacity() > 4 * m_recorded.size() + 4096)
        m_recorded.shrink_to_fit();
    averageSpeed = elapsed > 0.0f ? totalDistance / elapsed : 0.0f;
    if (DebugLogging())
        qDebug().noquote() << "total time:" << formatTime(elapsed) << "distance:" << totalDistance
                           << "avg speed:" << averageSpeed << "segments:" << segmentCount;
    return elapsed;
}

QString CutTimeEstimator::formatTime(float seconds)
{
    // A plan of damaged coordinates can add up to no finite time.
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 2e7f)
        return QStringLiteral("--:--.--");
    // 75.5 s gives 1:15.50, and minutes run on past an hour, so 3725 s gives 62:05.00. The 2e7
    // limit above keeps seconds * 100 within an int.
    const int whole = int(seconds);
    const int hundredths = int(seconds * 100.0f) % 100;
    return QString::asprintf("%d:%02d.%02d", whole / 60, whole % 60, hundredths);
}

// Rewinds to the start for stepTo(). Passing false keeps the totals of the last estimate, and
// targetTime is left to the caller. The record is used only if it is complete and recordMoves is
// still set; otherwise the motion is planned again.
void CutTimeEstimator::restart(bool resetTotals)
{
    if (resetTotals) {
        totalDistance = travelDistance = cutDistance = 0.0f;
        cutTime = travelTime = 0.0f;
        segmentCount = 0;
    }
    elapsed = 0.0f;
    resetTraversal();
    fillRing();
    m_replaying = recordMoves && m_recordValid;
    m_replayIndex = 0;
}

// Reports one move on the way to targetTime, and is meant to be called again while it returns
// true, which says the move ended before that time. False means that targetTime lies within the
// reported move or that the plan is finished; in the latter case power and reportedItem are -1.
bool CutTimeEstimator::stepTo(Point2 &start, Point2 &end, float &power, float &fraction)
{
    if (m_replaying)
        return stepRecorded(start, end, power, fraction);
    if (ringEmpty()) {
        start = end = lastPoint;
        power = -1.0f;
        fraction = 0.0f;
        reportedItem = -1;
        return false;
    }
    fillRing();
    currentMoveTime = moveTime(readIndex);
    const SimMove &m = moves[readIndex];
    start = m.start;
    end = m.end;
    power = m.power;
    reportedItem = m.item;
    // elapsed holds the time at which the front move starts, so the difference is the time spent
    // inside it.
    fraction = fractionAlong({m.entrySpeedSq, exitSpeedSq(readIndex), m.nominalSpeedSq, m.acceleration, m.length},
                             currentMoveTime, targetTime - elapsed);
    if (targetTime > elapsed + currentMoveTime) {
        elapsed += currentMoveTime;
        currentMoveTime = 0.0f;
        advanceRead();
        ++completedMoves;
        return true;
    }
    return false;
}

// The counterpart of stepTo() for recorded moves, with the same results and the same advance of
// elapsed. Past the last move the head rests at its end, or at startPoint when the record is
// empty.
bool CutTimeEstimator::stepRecorded(Point2 &start, Point2 &end, float &power, float &fraction)
{
    if (m_replayIndex >= m_recorded.size()) {
        start = end = m_recorded.empty() ? startPoint : m_recorded.back().end;
        power = -1.0f;
        fraction = 0.0f;
        reportedItem = -1;
        return false;
    }
    const TimedMove &m = m_recorded[m_replayIndex];
    currentMoveTime = m.time;
    start = m.start;
    end = m.end;
    power = m.power;
    reportedItem = m.item;
    const float tau = targetTime - elapsed;
    // The length, measured as addMove measured it, only matters inside the move.
    fraction = tau >= m.time ? 1.0f
                             : fractionAlong({m.entrySpeedSq, m.exitSpeedSq, m.nominalSpeedSq, m.acceleration,
                                              (m.end - m.start).length()},
                                             m.time, tau);
    if (targetTime > elapsed + currentMoveTime) {
        elapsed += currentMoveTime;
        currentMoveTime = 0.0f;
        ++m_replayIndex;
        ++completedMoves;
        return true;
    }
    return false;
}

// Names the move at the read position. After stepTo() returned true that is already the next move,
// while reportedItem still belongs to the one reported. The arguments are left unchanged on false.
bool CutTimeEstimator::currentSegmentInfo(int &item, int &pass, int &primitive) const
{
    if (m_replaying) {
        if (m_replayIndex >= m_recorded.size())
            return false;
        const TimedMove &m = m_recorded[m_replayIndex];
        item = m.item;
        pass = m.pass;
        primitive = m.primitive;
        return true;
    }
    if (ringEmpty())
        return false;
    const SimMove &m = moves[readIndex];
    item = m.item;
    pass = m.pass;
    primitive = m.primitive;
    return true;
}
