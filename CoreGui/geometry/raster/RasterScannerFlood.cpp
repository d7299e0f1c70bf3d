// The flood-fill outputs of the raster scanner: regions written one after the other, and the
// snake that chains neighbouring spans into one run.
#include "RasterScanner.h"
#include "DebugLog.h"

#include "PathShape.h"
#include "ProgressReporter.h"
#include "ScanPathWriter.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace {

using Line = std::vector<ScanCrossing>;

// Marks that there is no previous span. It is assigned and compared as this same constant, so the
// exact float comparison holds.
constexpr float noSpan = 1e26f;

// Crossings are stored in pairs, left then right; an odd one at the end is not counted.
int spanCount(const Line &line)
{
    return int(line.size() / 2);
}

// Later spans move down by one, so loops that erase while they walk must run from the last span to
// the first.
void eraseSpan(Line &line, int k)
{
    line.erase(line.begin() + 2 * k, line.begin() + 2 * k + 2);
}

// How badly a span [t, v] continues the previous span [f, g]; lower is better. The bonus q
// prefers spans from the right.
float regionCost(float f, float g, float t, float v, float q)
{
    // Ends lying outside [f, g] add the logarithm of their overshoot. For a previous span [10,
    // 20], a candidate [22, 30] costs log 2 + log 10 + log 22, about 6.1, plus q.
    float cost = q;
    if (f > t)
        cost += std::log(f - t);
    if (t > g)
        cost += std::log(t - g);
    if (f > v)
        cost += std::log(f - v);
    if (v > g)
        cost += std::log(v - g);
    // The sums differ by twice the distance between the centres. Equal centres give minus
    // infinity, so such a span beats one with a finite cost.
    cost += std::log(std::fabs(t + v - (f + g)));
    return cost;
}

} // namespace

// Peels the spans off region by region. One pass down the lines takes at least one span from every
// line that still has some, so the outer loop ends. Each region goes through emitLines on its own.
void RasterScanner::emitRegions(float lineOffset, bool bidirectional, bool rampOn,
                                float rampLength, const SpatialQuery *index)
{
    // The spans are moved to a copy because lines is cleared and refilled with one region at a
    // time for emitLines. Afterwards lines holds the last region, not the original crossings.
    std::vector<Line> work = lines;
    qint64 remaining = 0;
    for (const Line &line : work)
        remaining += 2 * spanCount(line);

    while (remaining > 0) {
        for (Line &line : lines)
            line.clear();
        bool started = false;
        float f = 0.0f, g = 0.0f;
        for (size_t i = 0; i < work.size(); ++i) {
            Line &w = work[i];
            const int spans = spanCount(w);
            if (spans < 1)
                continue;
            // A region begins with the rightmost span of the first line that has one; later lines
            // choose by cost against [f, g]. Lines without spans are skipped and do not end the
            // region.
            int chosen = spans - 1;
            if (started) {
                float best = std::numeric_limits<float>::infinity();
                bool any = false;
                for (int k = spans - 1; k >= 0; --k) {
                    const float q = 2.0f * float(spans - k);
                    const float cost = regionCost(f, g, w[size_t(2 * k)].x, w[size_t(2 * k + 1)].x, q);
                    if (!any || cost < best) {
                        best = cost;
                        chosen = k;
                        any = true;
                    }
                }
            }
            // Copies both crossings before erasing them, files them under the same line number and
            // keeps the count of remaining crossings in step.
            auto take = [&](int k) {
                const ScanCrossing a = w[size_t(2 * k)];
                const ScanCrossing b = w[size_t(2 * k + 1)];
                addCrossing(a.x, a.winding, a.power, int(i));
                addCrossing(b.x, b.winding, b.power, int(i));
                eraseSpan(w, k);
                remaining -= 2;
                return std::make_pair(a.x, b.x);
            };
            const auto first = take(chosen);
            f = first.first;
            g = first.second;
            started = true;

            // Spans of this line within the join distance of the region's span join it.
            bool joined = true;
            // Repeated because a joined span widens [f, g] and may bring another within reach.
            // With a join distance of 0.5, the span [20.3, 25] joins [10, 20], and the next is
            // measured from 25.
            while (joined) {
                joined = false;
                for (int k = spanCount(w) - 1; k >= 0; --k) {
                    const float t = w[size_t(2 * k)].x;
                    const float v = w[size_t(2 * k + 1)].x;
                    if (joinDistance >= std::fabs(g - t) || joinDistance >= std::fabs(f - v)) {
                        take(k);
                        f = std::min(f, t);
                        g = std::max(g, v);
                        joined = true;
                    }
                }
            }
        }
        emitLines(output, lineOffset, bidirectional, rampOn, rampLength, index);
    }
}

int RasterScanner::nextLineWithSpans(int from, int step) const
{
    if (step == 0)
        return -1;
    for (qint64 l = qint64(from) + step; l >= 0 && l < lineCount; l += step)
        if (lines[size_t(l)].size() >= 2)
            return int(l);
    return -1;
}

// Weighs sideways distance against line spacing. At an interval of 0.1, a span 3 mm off on the
// neighbouring line costs 3, while one 1 mm off ten lines further costs 2 and wins. Ties keep the
// nearer line.
int RasterScanner::nearestLineWithSpan(int from, int step, float x, float lineInterval) const
{
    if (step == 0)
        return -1;
    int bestLine = -1;
    float bestCost = 0.0f;
    float travelled = 0.0f;
    for (qint64 l = qint64(from) + step; l >= 0 && l < lineCount; l += step) {
        const Line &line = lines[size_t(l)];
        for (int k = 0; k < spanCount(line); ++k) {
            const float mid = (line[size_t(2 * k)].x + line[size_t(2 * k + 1)].x) * 0.5f;
            const float cost = std::fabs(mid - x) + travelled;
            if (bestLine < 0 || cost < bestCost) {
                bestLine = int(l);
                bestCost = cost;
            }
        }
        travelled += lineInterval;
        // Past about 50 mm of line spacing a farther start cannot be worth the travel.
        if (bestLine >= 0 && travelled > 50.0f)
            break;
    }
    return bestLine;
}

// Burns spans alternately left to right and right to left, moving to overlapping spans on
// following lines for as long as there are some, then searching for a new start. It erases spans
// from lines as it goes.
void RasterScanner::emitSnake(float lineOffset, bool link)
{
    qint64 total = 0;
    for (const Line &line : lines)
        total += 2 * spanCount(line);
    if (total <= 0 || !output)
        return;
    // The writer holds references to the output's vertex and primitive arrays, so the path must
    // outlive it; invalidate follows once the appending is done.
    ScanPathWriter writer(output);
    qint64 done = 0;
    QElapsedTimer timer;
    timer.start();

    // State of the chain: e is the last line used, d the direction across the lines, forward the
    // direction of the next span, and f and g the start and end of the last one written.
    bool searching = true;
    int e = -1;
    int d = 1;
    bool forward = true;
    float f = noSpan;
    float g = 0.0f;
    int previousEnd = -1;
    for (;;) {
        int l = -1;
        int h = d;
        if (searching) {
            const int m = nearestLineWithSpan(e, d, g, interval);
            const int n = nearestLineWithSpan(e, -d, g, interval);
            if (m < 0 && n < 0) {
                // The search never looks at its own line, which may still hold the last spans.
                if (e < 0 || e >= lineCount || lines[size_t(e)].size() < 2) {
                    if (DebugLogging())
                        qDebug() << "Done? (snake fill terminated early)";
                    break;
                }
                l = e;
                // Of the two directions the one with fewer lines to cross wins, and a tie keeps
                // the present direction.
                h = d;
            } else if (m < 0 || (n >= 0 && std::abs(n - e) < std::abs(m - e))) {
                l = n;
                h = -d;
            } else {
                l = m;
                h = d;
            }
            searching = false;
        } else {
            l = nextLineWithSpans(e, d);
            h = d;
            if (l < 0) {
                // No more spans this way: the snake turns round and works back through what it
                // left behind.
                l = nextLineWithSpans(e, -d);
                h = -d;
            }
            if (l < 0) {
                if (e >= 0 && e < lineCount && lines[size_t(e)].size() >= 2) {
                    // Only the current line has spans left: start again from one of them.
                    searching = true;
                    f = noSpan;
                    continue;
                }
                if (DebugLogging())
                    qDebug() << "Done? (snake fill terminated early)";
                break;
            }
        }

        Line &line = lines[size_t(l)];
        int chosen = -1;
        float chosenDistance = 0.0f;
        if (line.size() >= 2) {
            const float lo = std::min(f, g), hi = std::max(f, g);
            for (int k = 0; k < spanCount(line); ++k) {
                const float left = line[size_t(2 * k)].x;
                const float right = line[size_t(2 * k + 1)].x;
                // A continuing span must truly overlap the last one; touching at an end is not
                // enough. After a search there is no last span, so the whole line is open to
                // choice.
                if (f != noSpan && (right <= lo || left >= hi))
                    continue;
                // Measured from where the last span ended to the end at which this one would be
                // entered.
                const float dist = forward ? std::fabs(left - g) : std::fabs(right - g);
                if (chosen < 0 || dist < chosenDistance) {
                    chosen = k;
                    chosenDistance = dist;
                }
            }
        }
        if (chosen < 0) {
            // Nothing here continues the chain: look for the nearest span anywhere near.
            searching = true;
            // Stays on the same line and writes nothing in this round; the next one searches in
            // both directions from here.
            l = e;
            f = noSpan;
        } else {
            const ScanCrossing &left = line[size_t(2 * chosen)];
            const ScanCrossing &right = line[size_t(2 * chosen + 1)];
            const ScanCrossing &s = forward ? left : right;
            const ScanCrossing &t = forward ? right : left;
            const float y = lineOffset + lineY[size_t(l)];
            const int vs = writer.vertex(worldPoint(s.x, y), s.power, 0);
            const int vt = writer.vertex(worldPoint(t.x, y), s.power, 0);
            // Joins the two spans by a line just when the step is short, goes to the same or a
            // neighbouring line and does not follow a search. At an interval of 0.1 the limit is 1
            // mm.
            if (link && chosenDistance < 10.0f * interval && f != noSpan && std::abs(l - e) < 2
                && previousEnd >= 0)
                writer.line(previousEnd, vs);
            writer.line(vs, vt);
            previousEnd = vt;
            // s and t refer into the line, so their values must be read before the span is erased.
            f = s.x;
            g = t.x;
            eraseSpan(line, chosen);
            done += 2;
            forward = !forward;
            if (timer.elapsed() > 100) {
                timer.restart();
                if (progress) {
                    progress->setValue(progressBase + int(qint64(progressSpan) * done / total));
                    // Cancelling is noticed at most about every 100 ms. What has been written so
                    // far stays in the output, which is still invalidated.
                    if (progress->wasCanceled())
                        break;
                }
            }
        }
        if (total - done <= 0)
            break;
        d = h;
        e = l;
    }
    output->invalidate();
}
