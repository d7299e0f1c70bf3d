#include "RadialArrayParams.h"

#include "Prefs.h"
#include "ProjectDocument.h"
#include "ProgramPointers.h"
#include "Shape.h"
#include "ShapeCloneMap.h"

#include <cmath>

RadialArrayParams::~RadialArrayParams()
{
    discardCopies();
}

void RadialArrayParams::generateCopies()
{
    // No step can be taken without a count; a count below one would divide by zero.
    if (numCopies < 1)
        return;
    const float step = (endAngle - startAngle) / float(numCopies);
    Point2 centre(centerX, centerY);
    QVector<Shape *> copied = sources;
    copied.removeAll(nullptr);
    if (useLastAsCenter && copied.size() > 1) {
        centre = copied.last()->boundingBox().center();
        copied.removeLast();
    }
    if (copied.isEmpty())
        return;
    const bool fullCircle = std::fmod(endAngle - startAngle, 360.0f) == 0.0f;
    const Point2 r = Shape::unionOfBounds(copied).center();
    const bool mirrorX = GlobalPrefs && GlobalPrefs->mirrorX;
    const bool mirrorY = GlobalPrefs && GlobalPrefs->mirrorY;
    const float sign = mirrorX != mirrorY ? -1.0f : 1.0f;
    const Point2 offset(r.x - centre.x, r.y - centre.y);

    const int last = fullCircle ? numCopies - 1 : numCopies;
    for (int i = 1; i <= last; ++i) {
        const float angle = (step * float(i) + startAngle) * 0.017453292f * sign;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Where r goes: turned about the centre as Transform2::rotate turns.
        const Point2 turned(offset.x * c + offset.y * s, offset.y * c - offset.x * s);
        ShapeCloneMap map;
        map.document = CurrentDocument;
        // A step read from a dialog may be any number; the offset wraps instead of overflowing.
        const qint32 variable = incVariableText ? qint32(quint32(i) * quint32(incAmount)) : 0;
        map.cloneAll(copied, variable);
        map.relinkReferences();
        QHash<Shape *, Shape *> sourceOfCopy;
        for (auto it = map.sourceIndex.cbegin(); it != map.sourceIndex.cend(); ++it)
            sourceOfCopy.insert(map.allCopies.value(it.value()), it.key());
        for (Shape *copy : qAsConst(map.copies)) {
            // A source inside a group brings the group's placement along.
            const Shape *source = sourceOfCopy.value(copy);
            Transform2 t = source ? source->worldTransform() : copy->transform;
            // A text on a path or a masked bitmap follows its partner instead of turning.
            if (rotateCopies && !ShapeCloneMap::isLinkedOwner(copy)) {
                t.translate(Point2(-r.x, -r.y));
                t.rotate(angle);
                t.translate(r);
            }
            t.translate(Point2(-offset.x, -offset.y));
            t.translate(turned);
            copy->setTransform(t);
            copies.append(copy);
        }
    }
}

void RadialArrayParams::discardCopies()
{
    for (Shape *s : qAsConst(copies)) {
        if (CurrentDocument)
            CurrentDocument->removeLinkedShape(s);
        delete s;
    }
    copies.clear();
}
