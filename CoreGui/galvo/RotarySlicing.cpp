/*
 * Cuts a job's shapes into bands along the wrap axis and works out the motor position each band is
 * marked at. buildSlices derives the shared geometry with computeParameters, then hands runs of
 * shapes to one of two slicers, which both place their bands through computeSlicePosition. The
 * other const methods read those stored values too, so computeParameters must have run before
 * them. Clipped copies travel in a slice's owned list until release is called, while uncut shapes
 * stay borrowed.
 */
#include "RotarySlicing.h"

#include "ClipShapesToSpan.h"
#include "ConvexHull.h"
#include "PathShape.h"
#include "Rect2.h"
#include "Shape.h"

#include <algorithm>
#include <cmath>

namespace {

float startAlong(const Rect2 &r, int axis) { return axis == 0 ? r.x : r.y; }
float extentAlong(const Rect2 &r, int axis) { return axis == 0 ? r.width : r.height; }

// Moves the shapes and the duty to free them; clearing the source leaves each copy with one owner.
void appendShapes(RotarySlice &into, RotarySlice &from)
{
    into.shapes += from.shapes;
    into.owned += from.owned;
    from.shapes.clear();
    from.owned.clear();
}

} // namespace

void RotarySlice::release()
{
    qDeleteAll(owned);
    owned.clear();
    shapes.clear();
}

void RotarySlicing::computeParameters(const QVector<Shape *> &output)
{
    const int axis = settings.axis == 1 ? 1 : 0;
    circumference = settings.diameterMm * RotaryPi;
    const float stepLength = settings.stepsPerRotation > 0.0f ? circumference / settings.stepsPerRotation : 0.0f;
    // A band narrower than one motor step could not get a position of its own. With 50 mm and 5000
    // steps a step is about 0.031 mm, so a 5 mm split stands.
    effectiveSplit = std::max(stepLength, settings.splitSizeMm);
    // A roller's steps per surface turn equal a chuck's: the roller's own diameter sets both.
    int n = settings.isChuck ? int(settings.stepsPerRotation)
                             : int(settings.stepsPerRotation * circumference / (settings.diameterMm * RotaryPi));
    if (n <= 0)
        n = 1;
    // Makes the modulus a whole number of turns near 131072 steps, so wrapping never changes the
    // angle. For 5000 steps, 26.2 rounds to 26 and the modulus is 130000. Above 262144 steps the
    // quotient rounds to 0, hence the minimum of one turn.
    int k = int(roundf(131072.0f / float(n)));
    if (k == 0)
        k = 1;
    wrapModulus = n * k;

    bool any = false;
    Rect2 bounds;
    for (Shape *shape : output) {
        if (!shape || shape->type() != Shape::Kind_Path)
            continue;
        const Rect2 box = shape->boundingBox();
        if (!any) {
            bounds = box;
            any = true;
        } else {
            const float x1 = std::min(bounds.x, box.x), y1 = std::min(bounds.y, box.y);
            const float x2 = std::max(bounds.right(), box.right()), y2 = std::max(bounds.top(), box.top());
            bounds = Rect2(x1, y1, x2 - x1, y2 - y1);
        }
    }
    // Widens the bounds by 0.025 mm at both ends.
    designStart = startAlong(bounds, axis) - 0.025f;
    designLength = extentAlong(bounds, axis) + 0.05f;
    halfWorkArea = (axis == 0 ? bedWidth : bedHeight) * 0.5f;
}

void RotarySlicing::computeSlicePosition(RotarySlice &slice) const
{
    slice.centre = (slice.from + slice.to) * 0.5f;
    const float steps = settings.stepsPerRotation;
    // The cast drops the fraction, so the axis lands up to one step short of the centre, towards
    // zero. At 157.08 mm and 5000 steps, a centre of 10 mm gives step 318, actual 9.990 and offset
    // -0.010. Reverse and jog change only the motor position, not actual or offset.
    const int s = circumference > 0.0f ? int(slice.centre / circumference * steps) : 0;
    slice.actual = steps > 0.0f ? float(s) * circumference / steps : 0.0f;
    slice.offset = slice.actual - slice.centre;
    int position = settings.reverse ? -s : s;
    position += jogSteps;
    if (wrapModulus > 0)
        position %= wrapModulus;   // the same as stepping by whole wraps toward zero
    slice.steps = position;
}

void RotarySlicing::sliceByShapes(const QVector<Shape *> &group, QVector<RotarySlice> &out) const
{
    const int axis = settings.axis == 1 ? 1 : 0;
    QVector<RotarySlice> slices;
    for (Shape *shape : group) {
        const Rect2 box = shape->boundingBox();
        RotarySlice slice;
        slice.from = startAlong(box, axis) - halfWorkArea;
        slice.to = startAlong(box, axis) + extentAlong(box, axis) - halfWorkArea;
        slice.shapes.append(shape);
        computeSlicePosition(slice);
        slices.append(slice);
    }

    // Runs backwards so that inserting pieces at i does not shift the entries still to be visited.
    for (int i = slices.size() - 1; i >= 0; --i) {
        const float width = slices[i].to - slices[i].from;
        if (!(width > settings.maxShapeSizeMm) || effectiveSplit <= 0.0f)
            continue;
        RotarySlice whole = slices.takeAt(i);
        // Divides the width evenly instead of leaving a narrow rest: 12 mm at a split of 5 gives
        // three pieces of 4 mm. Half the overlap is then added at both ends of each.
        const int count = int(std::ceil(width / effectiveSplit));
        const float w = width / float(count);
        const float halfOverlap = settings.splitOverlapMm * 0.5f;
        for (int k = 0; k < count; ++k) {
            RotarySlice piece;
            piece.from = whole.from + float(k) * w - halfOverlap;
            piece.to = whole.from + float(k + 1) * w + halfOverlap;
            clipShapesToSpan(whole.shapes, halfWorkArea + piece.from, halfWorkArea + piece.to, axis == 0,
                             piece.shapes);
            piece.owned = piece.shapes;
            computeSlicePosition(piece);
            slices.insert(i + k, piece);
        }
        // The whole slice only borrowed its shape, so this drops the reference and deletes
        // nothing.
        whole.release();
    }

    // Slices with one span inside the other are marked together at the earlier one's position. j
    // stays put after a removal because the next slice has moved into its place.
    for (int v = 0; v < slices.size(); ++v) {
        for (int j = v + 1; j < slices.size();) {
            const RotarySlice &a = slices[v];
            const RotarySlice &b = slices[j];
            const bool nested = (b.from >= a.from && b.to <= a.to) || (b.from <= a.from && b.to >= a.to);
            if (nested) {
                appendShapes(slices[v], slices[j]);
                slices.removeAt(j);
            } else {
                ++j;
            }
        }
    }

    if (!settings.runWholeSlice)
        std::stable_sort(slices.begin(), slices.end(),
                         [](const RotarySlice &a, const RotarySlice &b) { return a.centre < b.centre; });
    out += slices;
}

void RotarySlicing::sliceBySlices(const QVector<Shape *> &group, QVector<RotarySlice> &out) const
{
    const int axis = settings.axis == 1 ? 1 : 0;
    if (effectiveSplit <= 0.0f)
        return;
    const int count = int(std::ceil(designLength / effectiveSplit));
    const float s = designStart - halfWorkArea;
    for (int j = 0; j < count; ++j) {
        RotarySlice slice;
        slice.from = s + float(j) * effectiveSplit;
        slice.to = s + float(j + 1) * effectiveSplit + settings.splitOverlapMm;
        computeSlicePosition(slice);
        // Clips in design coordinates, shifted by the offset so that the band is centred where the
        // axis really stops.
        clipShapesToSpan(group, halfWorkArea + slice.from + slice.offset, halfWorkArea + slice.to + slice.offset,
                         axis == 0, slice.shapes);
        if (slice.shapes.isEmpty())
            continue;
        slice.owned = slice.shapes;
        out.append(slice);
    }
}

QVector<RotarySlice> RotarySlicing::buildSlices(const QVector<Shape *> &output)
{
    computeParameters(output);
    QVector<RotarySlice> slices;
    QVector<Shape *> group;
    auto flush = [&] {
        if (group.isEmpty())
            return;
        if (settings.splitByShape)
            sliceByShapes(group, slices);
        else
            sliceBySlices(group, slices);
        group.clear();
    };
    for (Shape *shape : output) {
        if (!shape)
            continue;
        // A change of key closes the group, so keys 1, 1, 2, 1 make three groups and their order
        // is kept. With runWholeSlice everything forms one group.
        if (!settings.runWholeSlice && !group.isEmpty() && group.last()->plannerKey != shape->plannerKey)
            flush();
        group.append(shape);
    }
    flush();

    // Centre plus offset is the position really reached, so neighbours that agree need no turn
    // between them. Going from the end folds a whole run into its first slice, even across groups.
    for (int n = slices.size() - 2; n >= 0; --n) {
        const float a = slices[n].centre + slices[n].offset;
        const float b = slices[n + 1].centre + slices[n + 1].offset;
        if (std::fabs(a - b) < 0.0001f) {
            appendShapes(slices[n], slices[n + 1]);
            slices.removeAt(n + 1);
        }
    }
    return slices;
}

Point2 RotarySlicing::sliceJobCentre(const RotarySlice &slice, float outputCentre) const
{
    Point2 centre(bedWidth * 0.5f, bedHeight * 0.5f);
    const float along = (halfWorkArea + slice.centre + slice.offset) + (halfWorkArea - outputCentre);
    if (settings.axis == 1)
        centre.y = along;
    else
        centre.x = along;
    return centre;
}

int RotarySlicing::frameSegmentsPerTurn(float diameter)
{
    const float r = diameter * 0.5f;
    if (!(r > 1.5f))
        return 3;
    const float a = std::acos((r - 1.5f) / r);
    return std::max(3, int(std::ceil(6.2831855f / (2.0f * a))));
}

float RotarySlicing::frameSegmentLength() const
{
    return std::max(settings.splitSizeMm, circumference / float(frameSegmentsPerTurn(settings.diameterMm)));
}

QVector<RotaryFrameSegment> RotarySlicing::buildFrameSegments(const QVector<Shape *> &paths,
                                                              float outputCentre) const
{
    QVector<RotaryFrameSegment> segments;
    const float length = frameSegmentLength();
    if (!(length > 0.0f))
        return segments;
    const int axis = settings.axis == 1 ? 1 : 0;
    const int count = int(std::ceil(designLength / length));
    for (int i = 0; i < count; ++i) {
        RotaryFrameSegment segment;
        segment.from = designStart + float(i) * length - halfWorkArea;
        segment.to = segment.from + length;
        computeSlicePosition(segment);
        QVector<Shape *> clipped;
        clipShapesToSpan(paths, halfWorkArea + segment.from + segment.offset,
                         halfWorkArea + segment.to + segment.offset, axis == 0, clipped);
        ConvexHull hull;
        for (Shape *shape : clipped)
            if (auto *path = dynamic_cast<PathShape *>(shape))
                hull.addPoints(path->verts.items());
        // The clipped copies served only to supply hull points, which are already taken.
        qDeleteAll(clipped);
        hull.compute();
        // Moves the design point at the reached centre onto outputCentre. With a half area of 50,
        // actual 10 and outputCentre 50, the shift is 10 and design point 60 lands on 50.
        const float shift = segment.centre + segment.offset - (outputCentre - halfWorkArea);
        for (Point2 p : qAsConst(hull.hull)) {
            (axis == 0 ? p.x : p.y) -= shift;
            segment.hull.append(p);
        }
        segments.append(segment);
    }
    return segments;
}
