#pragma once

#include "Point2.h"
#include "SnapCandidate.h"

#include <QVector>
#include <QtGlobal>

#include <memory>

class PathShape;
class Shape;
struct PathVertex;
class Transform2;

// Helpers shared by the parametric kinds that cache their outline as an owned path.
namespace ShapeOutline {

// 4·(√2 − 1)/3 in single precision: the handle length of a quarter circle of radius 1.
float circleConstant();

// The cached path emptied for a rebuild (created on first use), carrying the owner's own
// transform, cut setting, cut order and power scale.
PathShape *begin(std::unique_ptr<PathShape> &outline, const Shape &owner);
// The cached path, rebuilt first while staleBit is set in flags or there is none yet; the bit
// is cleared once rebuilt.
template <typename Rebuild>
PathShape *current(std::unique_ptr<PathShape> &outline, quint8 &flags, quint8 staleBit,
                   Rebuild rebuild)
{
    if ((flags & staleBit) || !outline) {
        rebuild();
        flags &= quint8(~staleBit);
    }
    return outline.get();
}
// Appends a vertex at pos with the default handles.
void addCorner(QVector<PathVertex> &verts, Point2 pos);
// Ends a rebuild: closed loop of primitives i → i + 1, every cached datum of the path stale.
void finish(PathShape *path, bool cubicOdd, bool cubicEven);

// Nearest-point candidates (kind 6) of every primitive of the outline under world; lines as
// segments, cubics as curves unless segmentsOnly.
void offerNearest(PathShape *outline, Shape *owner, const Transform2 &world, Point2 p,
                  float radius, bool segmentsOnly, QVector<SnapCandidate> *out);

} // namespace ShapeOutline
