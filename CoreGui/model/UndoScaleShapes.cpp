/*
 * Scales shapes about a centre, putting the factors into a shape's own size where possible and
 * into its transform otherwise. Both constructors end in init, which classifies flips and calls
 * redo. Redo fills parallel lists with one entry per shape it handles, and undo walks the shapes
 * in the same order to read them back. A flip also collects the arrays that own the shapes, so
 * that mirrorArrays can turn the layout of those flipped whole.
 */
#include "UndoScaleShapes.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "EllipseShape.h"
#include "LaserEvent.h"
#include "PolygonShape.h"
#include "RectShape.h"
#include "Shape.h"
#include "TextShape.h"
#include "TransformRules.h"

#include <cmath>

namespace {

constexpr float degreesPerRadian = 57.29578f;

// At about 0 or 180 degrees the shape's own axes lie along the page's; otherwise (about ±90)
// its x axis lies along the page's y axis.
bool liesAlongPage(float angle)
{
    // The angle is in radians, and 3.14 lies just below pi, so half a turn either way passes.
    // Angles that are no multiple of 90 degrees get this far only with a uniform scale, where both
    // factors agree and the answer makes no difference.
    return std::fabs(angle) < 0.1f || std::fabs(angle) > 3.14f;
}

bool isSizedPrimitive(const Shape *s)
{
    return s->type() == Shape::Kind_Ellipse || s->type() == Shape::Kind_Rect
            || s->type() == Shape::Kind_Polygon;
}

// The radii of the three primitive kinds, which keep their size as half extents.
bool radiiOf(Shape *s, float **rx, float **ry)
{
    // Handing out pointers lets scaleSize and restoreSize write the same fields; for other kinds
    // the pointers stay untouched.
    switch (s->type()) {
    case Shape::Kind_Ellipse:
        *rx = &static_cast<EllipseShape *>(s)->radiusX;
        *ry = &static_cast<EllipseShape *>(s)->radiusY;
        return true;
    case Shape::Kind_Rect:
        *rx = &static_cast<RectShape *>(s)->halfWidth;
        *ry = &static_cast<RectShape *>(s)->halfHeight;
        return true;
    case Shape::Kind_Polygon:
        *rx = &static_cast<PolygonShape *>(s)->radiusX;
        *ry = &static_cast<PolygonShape *>(s)->radiusY;
        return true;
    default:
        return false;
    }
}

} // namespace

UndoScaleShapes::UndoScaleShapes(const QVector<Shape *> &list, Point2 f, Point2 c)
    : factors(f), centre(c), shapes(list)
{
    init();
}

UndoScaleShapes::UndoScaleShapes(Shape *shape, Point2 f) : factors(f)
{
    // A null shape leaves the list empty, so redo changes nothing and only sends its events.
    if (shape) {
        shapes.append(shape);
        const Rect2 b = shape->boundingBox();
        centre = Point2(b.x + b.width / 2, b.y + b.height / 2);
    }
    init();
}

void UndoScaleShapes::init()
{
    // Runs once the factors, centre and shapes are set, as redo needs them all. (-1, 1) is a
    // horizontal flip, (1, -1) a vertical one, and (-1, -1) sets both flags. The comparison is
    // exact, so -0.999 counts as an ordinary scale.
    flipH = factors.x == -1.0f && std::fabs(factors.y) == 1.0f;
    flipV = std::fabs(factors.x) == 1.0f && factors.y == -1.0f;
    flip = flipH || flipV;
    redo();
}

QString UndoScaleShapes::name() const
{
    return QStringLiteral("Scale Selection");
}

bool UndoScaleShapes::isUniform() const
{
    // Flips are ruled out first, so (-1, -1) is not uniform although its factors are equal.
    return !flip && std::fabs(factors.x - factors.y) < 1e-6f;
}

bool UndoScaleShapes::isSkipped(const Shape *s) const
{
    // Undo asks this again to pair shapes with their saved entries, so the answer must not change
    // between redo and undo. A shape that follows a path takes part in a uniform scale only.
    return !s || s->testUser(Shape::locked) || (TransformRules::followsPath(s) && !isUniform());
}

bool UndoScaleShapes::scaleSize(Shape *s, const Transform2 &t0, Point2 &saved)
{
    if (!isSizedPrimitive(s) && s->type() != Shape::Kind_Text)
        return false;
    float angle = 0, skew = 0;
    Point2 translation, scale;
    t0.decompose(angle, translation, scale, skew);
    // Half extents can carry unequal factors only along the shape's own axes. A rectangle at 30
    // degrees leaves a remainder of 30 and gets a non-uniform scale through its transform.
    const bool axisAligned = std::fabs(skew) < 1e-5f
            && std::fabs(std::fmod(angle * degreesPerRadian, 90.0f)) < 1e-5f;
    if (!isUniform() && !axisAligned)
        return false;
    const bool along = liesAlongPage(angle);
    if (s->type() == Shape::Kind_Text) {
        if (!isUniform())
            return false;
        return scaleTextSize(s, along ? factors.y : factors.x, saved);
    }
    float *rx = nullptr, *ry = nullptr;
    radiiOf(s, &rx, &ry);
    // For a quarter turn the factors change places. A rectangle with half extents (10, 5) turned
    // by 90 degrees and scaled by (2, 1) gets fx = 1 and fy = 2, so it becomes (10, 10) and
    // doubles its extent along the page's x axis.
    const float fx = along ? factors.x : factors.y;
    const float fy = along ? factors.y : factors.x;
    // Sizes stay positive through fabs; redo puts the sign of a factor into the matrix instead.
    saved = Point2(*rx, *ry);
    *rx = std::fabs(fx) * *rx;
    *ry = std::fabs(fy) * *ry;
    return true;
}

void UndoScaleShapes::restoreSize(Shape *s, Point2 saved)
{
    float *rx = nullptr, *ry = nullptr;
    // The saved radii are written back rather than divided by the factor, so they return exactly,
    // even after a factor of 0.
    if (radiiOf(s, &rx, &ry)) {
        *rx = saved.x;
        *ry = saved.y;
    } else if (s->type() == Shape::Kind_Text) {
        restoreTextSize(s, saved);
    }
}

bool UndoScaleShapes::scaleTextSize(Shape *shape, float f, Point2 &saved)
{
    // A text shown by its backup path has no layout to grow: its transform carries the scale.
    auto *text = dynamic_cast<TextShape *>(shape);
    if (!text || text->fontMissing)
        return false;
    // Only the height is saved as a value. The bend point is scaled back by the factor, which is
    // why the factor travels along in x.
    saved = Point2(f, text->height);
    text->height = std::fabs(f) * text->height;
    if (text->bendEnabled)
        text->bendHandle = text->bendHandle * f;
    text->markContentChanged();
    return true;
}

void UndoScaleShapes::restoreTextSize(Shape *shape, Point2 saved)
{
    auto *text = dynamic_cast<TextShape *>(shape);
    if (!text)
        return;
    text->height = saved.y;
    // A factor of 0 has no inverse, hence the test before the division.
    if (text->bendEnabled && saved.x != 0.0f)
        text->bendHandle = text->bendHandle * (1.0f / saved.x);
    text->markContentChanged();
}

void UndoScaleShapes::mirrorArrays()
{
    // Toggling a direction and negating a shift undo themselves, so redo and undo both call this.
    // It reads arrayMap, which redo fills and undo leaves in place.
    if (!flip)
        return;
    for (auto it = arrayMap.cbegin(); it != arrayMap.cend(); ++it) {
        ArrayShape *array = it.key();
        // Only a flip of the whole array mirrors its layout; a part of it flips in place.
        if (array->sources().size() != it.value().size())
            continue;
        if (flipH) {
            array->params.colReverseDir = !array->params.colReverseDir;
            array->params.rowShift = -array->params.rowShift;
        } else {
            array->params.rowReverseDir = !array->params.rowReverseDir;
            array->params.colShift = -array->params.colShift;
        }
        array->invalidate();
    }
}

void UndoScaleShapes::redo()
{
    // Scaling twice would lose the first state for good.
    if (m_performed)
        return;
    m_performed = true;
    arrayMap.clear();
    savedTransforms.clear();
    savedSizes.clear();
    sizeScaled.clear();
    savedTabs.clear();
    for (Shape *s : qAsConst(shapes)) {
        if (isSkipped(s))
            continue;
        // Arrays are gathered in sets, so a shape listed twice counts once when mirrorArrays
        // compares the count with the array's sources.
        if (flip) {
            if (ArrayShape *array = asArray(s->ownerArray))
                arrayMap[array].insert(s);
        }
        const Transform2 t0 = s->transform;
        Point2 saved(0, 0);
        // Works from the transform before the change, whose angle decides which factor goes to
        // which radius.
        const bool sized = scaleSize(s, t0, saved);
        if (sized)
            s->markModified();
        // An entry is added even when the size did not change, with (0, 0) as its saved size, so
        // that one index fits all the lists.
        savedTransforms.append(t0);
        savedSizes.append(saved);
        sizeScaled.append(sized);

        // The centre moves to the origin so that it stays fixed under the scale. In the sized
        // branch, dx 15 with centre 10 and factor 2 becomes 5, then 10, then 20.
        Transform2 t = t0;
        t.translate(-centre);
        if (sized) {
            // Only the position scales; the size went into the shape's own parameters.
            t.dx *= factors.x;
            t.dy *= factors.y;
            t.translate(centre);
            // A negative factor still has to mirror the outline, since the radii took only its
            // magnitude. For x this negates m11 and m21, the two entries that feed the page's x
            // coordinate.
            if (factors.x < 0) {
                t.m11 = -t.m11;
                t.m21 = -t.m21;
            }
            if (factors.y < 0) {
                t.m12 = -t.m12;
                t.m22 = -t.m22;
            }
        } else {
            t.scale(factors.x, factors.y);
            t.translate(centre);
        }
        s->setTransform(t);
        // Read after setTransform, so unlike the saved transforms these are the positions after
        // the scale.
        savedTabs.append(s->tabPositions(false, false));
    }
    mirrorArrays();
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoScaleShapes::undo()
{
    if (!m_performed)
        return;
    m_performed = false;
    int k = 0;
    for (Shape *s : qAsConst(shapes)) {
        if (isSkipped(s))
            continue;
        // k counts only the shapes that are not skipped, as the appends in redo did.
        if (sizeScaled.at(k)) {
            restoreSize(s, savedSizes.at(k));
            s->markModified();
        }
        // The tab positions were recorded under the scaled transform, so they are handed over
        // while it is still set.
        TransformRules::restoreManualTabs(s, savedTabs.at(k));
        s->setTransform(savedTransforms.at(k));
        ++k;
    }
    mirrorArrays();
    savedTransforms.clear();
    savedSizes.clear();
    sizeScaled.clear();
    savedTabs.clear();
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
