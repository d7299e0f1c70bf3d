/*
 * Keeps the top-level shape list, the two-way link map and the pools through which paths share
 * their data. Insertion and removal go through the list, raise shapeGeometryRevision and mark both
 * the document and the shape's cut setting as modified. Counting, layer collection and unlinking
 * go down into groups by recursion. Paths are interned only while pathSharing is set. On
 * destruction the undo history goes first, then the shapes and last the pools, because each may
 * still refer to the next.
 */
#include "ProjectDocument.h"

#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ShapeBoundsIndex.h"
#include "ShapeIterator.h"
#include "UndoManager.h"
#include "Version.h"

ProjectDocument::ProjectDocument()
    : options(OptimizeSettings::fromPrefs()), appVersion(QLatin1String(AppVersion))
{
}

ProjectDocument::~ProjectDocument()
{
    // Steps hold shapes of this document, and shapes they took out of it whose path data are
    // registered in its pools: they must go while both still exist.
    if (GlobalUndoManager.historyDocument() == this || CurrentDocument == this)
        GlobalUndoManager.clear();
    // Cleared before the shapes are deleted, so internPathDataInCurrentDocument() can't reach a
    // document that is being torn down.
    if (CurrentDocument == this)
        CurrentDocument = nullptr;
    // Takes the head until none is left; unlinking before the delete keeps the list from pointing
    // at a dead shape.
    while (Shape *s = firstShape())
        delete shapes.remove(s);
    ++shapeGeometryRevision;
    primPool.clear();
    vertPool.clear();
}

void ProjectDocument::addShape(Shape *shape, bool takeReferences)
{
    // The tail is the top of the draw order, so an added shape is drawn last. In an empty document
    // the predecessor is null.
    insertShapeAfter(shape, takeReferences, lastShape());
}

void ProjectDocument::insertShapeAfter(Shape *shape, bool takeReferences, Shape *after)
{
    if (!shape)
        return;
    shapes.insertAfter(after, shape);
    ++shapeGeometryRevision;
    if (takeReferences)
        shape->adjustRefCounts(+1);
    modified = true;
    if (shape->cutSetting)
        shape->cutSetting->modified = true;
}

void ProjectDocument::removeShape(Shape *shape, bool releaseReferences)
{
    // A group member or an unlinked shape would corrupt the list; the walk of indexOfShape is
    // too slow for deleting thousands of shapes, and a top-level shape is the head or has a
    // predecessor.
    if (!shape || shape->parent || (!shape->prev && shapes.head != shape))
        return;
    shapes.remove(shape);
    ++shapeGeometryRevision;
    if (releaseReferences)
        shape->adjustRefCounts(-1);
    modified = true;
    if (shape->cutSetting)
        shape->cutSetting->modified = true;
}

bool ProjectDocument::indexOfShape(const Shape *shape) const
{
    // Answers only whether the shape is in the top-level list; it gives no position.
    return shape && shapes.contains(shape);
}

int ProjectDocument::shapeCount() const
{
    int n = 0;
    for (Shape *s = firstShape(); s; s = s->nextShape()) {
        ++n;
        // A group counts itself and its members: one path beside a group of three paths gives 1 +
        // 1 + 3 = 5.
        if (s->type() == Shape::Kind_Group)
            n += static_cast<GroupShape *>(s)->shapeCount();
    }
    return n;
}

namespace {

// 1 when every outlined member at any depth uses layer (one at least), 0 when none of them
// is outlined, -1 when one uses another layer.
int allOnLayer(GroupShape *group, const CutSetting *layer)
{
    int found = 0;
    for (Shape *s = group->firstChild(); s; s = s->nextShape()) {
        if (s->type() == Shape::Kind_Group) {
            const int inner = allOnLayer(static_cast<GroupShape *>(s), layer);
            if (inner < 0)
                return -1;
            // An inner group without outlined members returns 0 and leaves the answer as it was;
            // one that returns 1 is enough to set it.
            found |= inner;
        } else if (s->toPath()) {
            if (s->cutSetting != layer)
                return -1;
            found = 1;
        }
    }
    return found;
}

void collectLayerShapes(Shape *first, const CutSetting *layer, QVector<Shape *> &shapes,
                        QVector<Shape *> &inGroups)
{
    for (Shape *s = first; s; s = s->nextShape()) {
        bool take = false;
        if (s->type() == Shape::Kind_Group) {
            auto *group = static_cast<GroupShape *>(s);
            take = allOnLayer(group, layer) > 0;
            // Members are searched only when the group isn't taken whole, so no shape is listed
            // along with its group. A group with two paths on the layer and one elsewhere yields
            // just the two, both also in inGroups.
            if (!take)
                collectLayerShapes(group->firstChild(), layer, shapes, inGroups);
        } else {
            take = s->cutSetting == layer && s->toPath();
        }
        if (take) {
            shapes.append(s);
            if (s->parent)
                inGroups.append(s);
        }
    }
}

} // namespace

void ProjectDocument::layerShapes(const CutSetting *layer, QVector<Shape *> &shapes,
                                  QVector<Shape *> &inGroups) const
{
    if (layer)
        collectLayerShapes(firstShape(), layer, shapes, inGroups);
}

bool ProjectDocument::isEmpty() const
{
    // A document that was loaded from a file or edited doesn't count as empty, even with no shapes
    // in it.
    return shapeCount() == 0 && !modified && filePath.isEmpty();
}

void ProjectDocument::linkShapes(Shape *a, Shape *b)
{
    // Stored in both directions, so either partner finds the other and unlinkShape() can drop both
    // entries from either end.
    linkMap.insert(a, b);
    linkMap.insert(b, a);
}

void ProjectDocument::unlinkShape(Shape *shape)
{
    Shape *partner = linkMap.value(shape, nullptr);
    if (!partner)
        return;
    linkMap.remove(shape);
    linkMap.remove(partner);
}

void ProjectDocument::removeLinkedShape(Shape *shape)
{
    if (!shape)
        return;
    // The link map is consulted only for shapes that carry this flag, so a link must have it set
    // to be dropped here.
    if (shape->testUser(Shape::linkedPartner))
        unlinkShape(shape);
    if (shape->type() != Shape::Kind_Group)
        return;
    auto *group = static_cast<GroupShape *>(shape);
    for (Shape *c = group->firstChild(); c; c = c->nextShape())
        removeLinkedShape(c);
}

void ProjectDocument::setPathSharing(bool on)
{
    // Must be set before the call below, which returns at once while sharing is off.
    pathSharing = on;
    if (on) {
        internAllPathData();
    } else {
        vertPool.clear();
        primPool.clear();
    }
}

void ProjectDocument::internAllPathData()
{
    if (!pathSharing)
        return;
    // The list is flattened, so paths inside groups are interned as well.
    for (Shape *s : allShapes(false)) {
        if (s->type() == Shape::Kind_Path)
            internPathData(static_cast<PathShape *>(s));
    }
}

void ProjectDocument::internPathData(PathShape *path)
{
    if (!pathSharing || !path)
        return;
    primPool.internPrims(path, -1);
    vertPool.internVerts(path, -1);
}

void internPathDataInCurrentDocument(PathShape *path)
{
    if (CurrentDocument)
        CurrentDocument->internPathData(path);
}
