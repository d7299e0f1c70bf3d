/*
 * Maintains ordered shape lists and answers what the menus and commands need to know about a
 * selection. Changes to a selection list keep each member's selected flag in step, while an owning
 * list deletes shapes through remove, clear and its destructor. SetCurrentSelection refills the
 * shared list and then sends the event. updateSelectionState condenses a list into the shared
 * CurrentSelectionState, using the small predicates in the unnamed namespace, and the two crop
 * checks read the list directly.
 */
#include "ShapeList.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CubicBezier.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "SelectionState.h"
#include "Shape.h"
#include "TransformRules.h"

#include <QSet>

ShapeList *CurrentSelection = nullptr;
// Holds the result of the last updateSelectionState call; add, remove and assign do not refresh
// it.
SelectionState CurrentSelectionState;

ShapeList::~ShapeList()
{
    clear();
}

// An owning list takes the shape over here and deletes it later, but does not mark it selected.
bool ShapeList::add(Shape *shape)
{
    if (!shape || shapes.contains(shape))
        return false;
    shapes.append(shape);
    if (kind == Kind_Selection)
        shape->setUser(Shape::selected, true);
    return true;
}

bool ShapeList::remove(Shape *shape)
{
    const int i = shape ? shapes.indexOf(shape) : -1;
    if (i < 0)
        return false;
    // The entry goes before the delete, so the list does not hold a dead pointer. After removal
    // from an owning list the caller's pointer is no longer usable.
    shapes.remove(i);
    if (kind == Kind_Owning)
        delete shape;
    else
        shape->setUser(Shape::selected, false);
    return true;
}

bool ShapeList::insert(int index, Shape *shape)
{
    if (index < 0 || index > shapes.size() || !shape || shapes.contains(shape))
        return false;
    shapes.insert(index, shape);
    shape->setUser(Shape::selected, true);
    return true;
}

// Even an owning list gives the shape up here without deleting it, so a caller that still needs
// the pointer has to read it before the call.
bool ShapeList::removeAt(int index)
{
    if (index < 0 || index >= shapes.size())
        return false;
    if (Shape *s = shapes.at(index))
        s->setUser(Shape::selected, false);
    shapes.remove(index);
    return true;
}

void ShapeList::replace(Shape *oldShape, Shape *newShape)
{
    const int i = oldShape ? shapes.indexOf(oldShape) : -1;
    if (i < 0 || !newShape)
        return;
    shapes[i] = newShape;
    // Clearing comes before setting, so replacing a shape by itself leaves it selected.
    oldShape->setUser(Shape::selected, false);
    newShape->setUser(Shape::selected, true);
}

// A selection writes to its members here, so they must still be alive when it is cleared or
// destroyed; a shape about to be deleted has to leave the selection first.
void ShapeList::clear()
{
    for (Shape *s : qAsConst(shapes)) {
        if (kind == Kind_Owning)
            delete s;
        else if (s)
            s->setUser(Shape::selected, false);
    }
    // Keeps the capacity: selections are rebuilt all the time.
    shapes.resize(0);
}

void ShapeList::assign(const QVector<Shape *> &list)
{
    // The list may be this one's own vector, which clearing empties.
    const QVector<Shape *> incoming = list;
    // Clearing comes before marking: a shape in both the old and the new list loses its flag here
    // and gets it back in the loop.
    clear();
    for (Shape *s : incoming) {
        if (!s)
            continue;
        // Appended without the search that add makes, so a shape given twice is listed twice.
        shapes.append(s);
        if (kind == Kind_Selection)
            s->setUser(Shape::selected, true);
    }
}

void SetCurrentSelection(const QVector<Shape *> &list)
{
    if (CurrentSelection)
        CurrentSelection->assign(list);
    // Sent after the list is filled, so receivers read the new selection. It goes out even when
    // the shapes are the same as before or there is no selection list.
    SendLaserEvent(LE_SelectionChanged);
}

QVector<Shape *> CurrentSelectionShapes()
{
    return CurrentSelection ? CurrentSelection->shapes : QVector<Shape *>();
}

// Two members a and b of one array R give a, R, b: the array follows its first member and is not
// repeated for the second.
QVector<Shape *> WithOwnerArrays(const QVector<Shape *> &list)
{
    QVector<Shape *> out;
    for (Shape *s : list) {
        if (!s)
            continue;
        out.append(s);
        if (s->ownerArray && !out.contains(s->ownerArray))
            out.append(s->ownerArray);
    }
    return out;
}

Rect2 ShapeList::bounds() const
{
    return Shape::unionOfBounds(shapes);
}

QVector<Shape *> ShapeList::unlockedShapes(bool keepFirstLocked, bool keepLastLocked) const
{
    QVector<Shape *> out;
    for (Shape *s : shapes) {
        if (s && !s->testUser(Shape::locked))
            out.append(s);
    }
    // first() and last() need a non-empty vector.
    if (shapes.isEmpty())
        return out;
    Shape *first = shapes.first();
    Shape *last = shapes.last();
    if (keepFirstLocked && first && first->testUser(Shape::locked))
        out.prepend(first);
    // Asking for two or more shapes keeps a lone locked shape from counting as the far end. With
    // locked A, unlocked B and locked C, both options on give A, B, C.
    if (keepLastLocked && shapes.size() >= 2 && last && last->testUser(Shape::locked)
        && !out.contains(last))
        out.append(last);
    return out;
}

QVector<Shape *> ShapeList::alignTargets() const
{
    QVector<Shape *> out;
    Shape *lockedOne = nullptr;
    int lockedCount = 0;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->testUser(Shape::locked)) {
            lockedOne = s;
            ++lockedCount;
        } else {
            out.append(s);
        }
    }
    // The reference goes to the end whatever its place in the selection: A, locked B, C gives A,
    // C, B.
    if (lockedCount == 1)
        out.append(lockedOne);
    return out;
}

QVector<Shape *> ShapeList::splitForArray(bool *foundArray, bool *mixedWithPlain,
                                          bool *onlyArrayMembers, Shape **array) const
{
    QVector<Shape *> plain, members;
    Shape *found = nullptr;
    // Writes only the outputs the caller asked for; each of the four pointers may be null.
    auto answer = [&](bool f, bool m, bool o, Shape *a) {
        if (foundArray)
            *foundArray = f;
        if (mixedWithPlain)
            *mixedWithPlain = m;
        if (onlyArrayMembers)
            *onlyArrayMembers = o;
        if (array)
            *array = a;
    };
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (!s->ownerArray) {
            plain.append(s);
            continue;
        }
        // A second array ends the search at once, and the shapes gathered so far are dropped.
        if (found && s->ownerArray != found) {
            answer(false, false, false, nullptr);
            return {};
        }
        found = s->ownerArray;
        members.append(s);
    }
    const bool mixed = found && !plain.isEmpty();
    const bool only = plain.isEmpty() && !members.isEmpty();
    // Plain P with members M1 and M2 of R answers found and mixed, and returns P alone. M1 and M2
    // without P answer found and only, and return both. Plain shapes alone set no output and
    // return nothing, so the caller cannot take an empty result for an empty selection.
    answer(found != nullptr, mixed, only, found);
    if (mixed)
        return plain;
    if (only)
        return members;
    return {};
}

namespace {

bool isPathWithOnePrimitive(Shape *s, int kind)
{
    if (s->type() != Shape::Kind_Path)
        return false;
    auto *path = static_cast<PathShape *>(s);
    return path->verts.size() == 2 && path->prims.size() == 1 && path->prims.at(0).kind == kind;
}

bool isStraightCurve(Shape *s)
{
    if (!isPathWithOnePrimitive(s, PathPrim::Cubic))
        return false;
    auto *path = static_cast<PathShape *>(s);
    // The vertex indexes are checked before they are used, so a primitive pointing outside the
    // path is simply not straight.
    const PathPrim &p = path->prims.at(0);
    if (p.start < 0 || p.end < 0 || p.start >= path->verts.size() || p.end >= path->verts.size())
        return false;
    const Transform2 &t = s->transform;
    const PathVertex &a = path->verts.at(p.start);
    const PathVertex &b = path->verts.at(p.end);
    const Point2 p0 = t.map(a.pos), p1 = t.map(a.cp1), p2 = t.map(b.cp2), p3 = t.map(b.pos);
    // The samples are taken from mapped points, so the 0.25 limit applies after the shape's own
    // transform: a deviation of 0.1 under a uniform scale of 5 counts as 0.5 and fails.
    for (float u : {0.25f, 0.5f, 0.75f}) {
        if (PointLineDistance(CubicBezierPoint(p0, p1, p2, p3, u), p0, p1) > 0.25f)
            return false;
    }
    return true;
}

bool hasClosedPathForm(Shape *s)
{
    PathShape *path = s->toPath();
    return path && path->isClosed();
}

// A group counts when every member does, at any depth.
bool countsAsClosed(Shape *s)
{
    // A bitmap does not count, and inside a group it makes the whole group fail.
    if (s->type() == Shape::Kind_Bitmap)
        return false;
    if (s->type() != Shape::Kind_Group)
        return hasClosedPathForm(s);
    auto *group = static_cast<GroupShape *>(s);
    // Without this check an empty group would pass, as the loop would find no member to refuse it.
    if (!group->firstChild())
        return false;
    for (Shape *c = group->firstChild(); c; c = c->nextShape()) {
        if (!countsAsClosed(c))
            return false;
    }
    return true;
}

// Locked paths are left out, so they do not add to the open path count of the selection state.
bool isOpenPath(Shape *s)
{
    return s->type() == Shape::Kind_Path && !s->testUser(Shape::locked) && !s->isClosed();
}

bool isTextOnPath(Shape *s)
{
    return s->type() == Shape::Kind_Text && s->testUser(Shape::hasPartner);
}

// Accepts the pair in either order. The last shape is taken as the text when it is unlocked text
// not yet on a path; otherwise the first one has to be the text.
bool textAndPath(Shape *first, Shape *last)
{
    Shape *text = first;
    Shape *other = last;
    if (last->type() == Shape::Kind_Text && !last->testUser(Shape::locked) && !isTextOnPath(last)) {
        text = last;
        other = first;
    }
    if (text->type() != Shape::Kind_Text)
        return false;
    const int k = other->type();
    // A shape that already has a user is refused because usedBy has room for one user only.
    if (k == Shape::Kind_Group || k == Shape::Kind_Bitmap || k == Shape::Kind_Text
        || other->testUser(Shape::linkedPartner))
        return false;
    return other->toPath() != nullptr;
}

// A layer on which a crop path can be cut or drawn: absent, with a line pass, or a tool layer.
bool layerTakesCropPath(const CutSetting *c)
{
    return !c || c->hasLine() || c->isTool();
}

bool hasCrop(Shape *bitmap)
{
    return bitmap->testUser(Shape::hasPartner);
}

} // namespace

// Fills a fresh SelectionState from a copy of the list without nulls, so no answer survives from
// an earlier selection and the counts match the shapes looked at.
SelectionState &ShapeList::updateSelectionState() const
{
    SelectionState st;
    QVector<Shape *> list;
    for (Shape *s : shapes) {
        if (s)
            list.append(s);
    }
    const int n = list.size();
    st.anySelected = n > 0;
    st.severalSelected = n > 1;
    st.twoSelected = n == 2;
    st.moreThanTwoSelected = n > 2;
    // These two start true and are disproved by a member, so they stay true for an empty
    // selection, whereas noGroupOrBitmap needs at least one shape.
    st.nothingMovable = true;
    st.allFillable = true;
    st.noGroupOrBitmap = n > 0;

    bool same = true;
    QSet<Shape *> arrays;
    bool allBitmaps = n > 0;
    int openPaths = 0;
    for (Shape *s : qAsConst(list)) {
        const bool isLocked = s->testUser(Shape::locked);
        const int k = s->type();
        if (!s->ownerArray) {
            same = false;
        } else if (!arrays.contains(s->ownerArray)) {
            if (!arrays.isEmpty())
                same = false;
            arrays.insert(s->ownerArray);
        } else {
            same = arrays.size() == 1;
        }
        if (!TransformRules::isSkipped(s)) {
            st.nothingMovable = false;
            ++st.movableCount;
        }
        st.anyLocked |= isLocked;
        st.anyUnlocked |= !isLocked;
        if (k == Shape::Kind_Bitmap)
            st.anyBitmap = true;
        else
            allBitmaps = false;
        st.anyNonBitmap |= k != Shape::Kind_Bitmap;
        if (!isLocked && k == Shape::Kind_Group)
            st.anyUnlockedGroup = true;
        if (!isLocked && k != Shape::Kind_Path && k != Shape::Kind_Group && k != Shape::Kind_Bitmap)
            st.anyUnlockedConvertible = true;
        if (k == Shape::Kind_Group || k == Shape::Kind_Bitmap)
            st.noGroupOrBitmap = false;
        if (isOpenPath(s))
            ++openPaths;
        if (!s->isFillable())
            st.allFillable = false;
    }
    st.sameArray = same;
    st.arrayCount = arrays.size();
    st.severalOpenPaths = openPaths >= 2;
    st.anyOpenPath = openPaths >= 1;
    // With nothing selected only the first entry is set and the others keep their defaults;
    // otherwise all entries get the same answer.
    if (n == 0) {
        st.onlyBitmaps[0] = true;
    } else {
        for (bool &f : st.onlyBitmaps)
            f = allBitmaps;
    }
    if (n > 0) {
        Shape *last = list.last();
        st.lastIsSingleLine = isPathWithOnePrimitive(last, PathPrim::Line);
        st.lastIsStraightCurve = isStraightCurve(last);
        // Asked only when other shapes are selected besides the last one.
        st.lastClosed = n > 1 && hasClosedPathForm(last);
    }
    if (n == 2) {
        Shape *first = list.first();
        Shape *last = list.last();
        st.textAndPathPair = textAndPath(first, last);
        st.lastHasPath = last->toPath() != nullptr;
        st.twoClosedShapes = countsAsClosed(first) && countsAsClosed(last);
    }
    if (n == 1) {
        Shape *s = list.first();
        // Groups and bitmaps are ruled out by kind before isClosed is asked.
        st.singleClosedShape = s->type() != Shape::Kind_Group && s->type() != Shape::Kind_Bitmap
                && s->isClosed();
    }
    // The reference is to the shared state, so the next call, on whichever list, overwrites what
    // the caller holds; copy it to compare two selections.
    CurrentSelectionState = st;
    return CurrentSelectionState;
}

bool ShapeList::canApplyCropPath() const
{
    if (shapes.size() != 2 || !shapes.at(0) || !shapes.at(1))
        return false;
    Shape *bitmap = shapes.at(0);
    Shape *other = shapes.at(1);
    // The swap lets the pair be selected in either order. If neither shape is a bitmap, the check
    // after it refuses the pair.
    if (bitmap->type() != Shape::Kind_Bitmap)
        std::swap(bitmap, other);
    if (bitmap->type() != Shape::Kind_Bitmap || other->type() == Shape::Kind_Bitmap
        || hasCrop(bitmap))
        return false;
    if (other->type() != Shape::Kind_Group) {
        if (!layerTakesCropPath(other->cutSetting))
            return false;
        return other->isClosed();
    }
    QSet<CutSetting *> layers;
    static_cast<GroupShape *>(other)->collectCutSettings(layers);
    // The whole group has to be on one layer: members on two cut settings are refused, and so is a
    // group that yields none. The size test must come first, as the set's first element is read
    // only when there is one.
    if (layers.size() != 1 || !layerTakesCropPath(*layers.cbegin()))
        return false;
    return other->containsClosedShape();
}

bool ShapeList::canRemoveCrop() const
{
    if (shapes.size() == 1 && shapes.at(0)) {
        Shape *s = shapes.at(0);
        if (s->type() == Shape::Kind_Bitmap)
            return hasCrop(s);
        // The back reference is read only under its flag. A path that carries a text has a user
        // too, but not a bitmap, so there is no crop to remove.
        Shape *user = s->testUser(Shape::linkedPartner) ? s->usedBy : nullptr;
        return user && user->type() == Shape::Kind_Bitmap;
    }
    if (shapes.size() != 2 || !shapes.at(0) || !shapes.at(1))
        return false;
    Shape *bitmap = shapes.at(0);
    Shape *other = shapes.at(1);
    if (bitmap->type() != Shape::Kind_Bitmap)
        std::swap(bitmap, other);
    if (bitmap->type() != Shape::Kind_Bitmap || other->type() == Shape::Kind_Bitmap)
        return false;
    return hasCrop(bitmap) || (other->testUser(Shape::linkedPartner) && other->usedBy == bitmap);
}
