/*
 * Copies shapes together with the partners they depend on and pairs each linked copy with the copy
 * of its partner. Sources and copies are walked in the same order, so a source's number in
 * sourceIndex finds its copy in allCopies. cloneAll only records the pairs; relinkReferences then
 * sets the pointers and flags, and registerLinks enters the pairs in the document. unlinkCopies
 * takes the links back and deletes the copies.
 */
#include "ShapeCloneMap.h"

#include "BitmapShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "TextShape.h"

namespace {

// Group members depth first, each before its group, then the shape itself.
template<typename Fn>
void membersThenSelf(Shape *shape, Fn fn)
{
    // A group G with members A and B is visited as A, B, G, at any depth of nesting.
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            membersThenSelf(c, fn);
    }
    fn(shape);
}

// Looks inside listed groups too, because a partner there is copied with its group and must not be
// copied a second time.
bool inListOrItsGroups(const QVector<Shape *> &list, const Shape *s)
{
    for (Shape *item : list) {
        if (item == s)
            return true;
        if (item->type() == Shape::Kind_Group && static_cast<GroupShape *>(item)->containsShape(s))
            return true;
    }
    return false;
}

} // namespace

bool ShapeCloneMap::isLinkedOwner(const Shape *shape)
{
    // The flag alone is not enough; the kind must be one that partnerOf can follow. Null gives
    // false.
    return shape && shape->testUser(Shape::hasPartner)
           && (shape->type() == Shape::Kind_Text || shape->type() == Shape::Kind_Bitmap);
}

Shape *ShapeCloneMap::partnerOf(Shape *shape)
{
    if (!isLinkedOwner(shape))
        return nullptr;
    if (shape->type() == Shape::Kind_Bitmap)
        return static_cast<BitmapShape *>(shape)->mask;
    // A shape of the text kind that is not a TextShape, or has no path yet, falls through to the
    // document's map.
    if (auto *text = dynamic_cast<TextShape *>(shape); text && text->pathLink)
        return text->pathLink;
    // A text read before it knew its path is still linked in the document's two-way map.
    if (CurrentDocument)
        return CurrentDocument->linkedShape(shape);
    return nullptr;
}

void ShapeCloneMap::setPartnerOf(Shape *owner, Shape *partner)
{
    // A null partner removes the link for both kinds. Owner itself must not be null.
    if (owner->type() == Shape::Kind_Bitmap) {
        auto *bitmap = static_cast<BitmapShape *>(owner);
        bitmap->mask = partner;
        bitmap->maskChanged = true;
    } else if (auto *text = dynamic_cast<TextShape *>(owner)) {
        // Only a path can carry a text; any other partner leaves it as it is.
        if (!partner)
            text->setPathLink(nullptr);
        else if (partner->type() == Shape::Kind_Path)
            text->setPathLink(static_cast<PathShape *>(partner));
    }
}

void ShapeCloneMap::cloneShape(Shape *shape, int variableStep)
{
    cloneAll(QVector<Shape *>{shape}, variableStep);
}

void ShapeCloneMap::cloneAll(const QVector<Shape *> &input, int variableStep)
{
    QVector<Shape *> list;
    for (Shape *s : input) {
        if (s && !list.contains(s))
            list.append(s);
    }
    // A linked shape is never copied without its partner: the copy would point at the original.
    for (int i = 0; i < list.size(); ++i) {
        membersThenSelf(list.at(i), [&list](Shape *s) {
            Shape *partner = partnerOf(s);
            if (partner && !inListOrItsGroups(list, partner))
                list.append(partner);
        });
    }

    copies.clear();
    sourceIndex.clear();
    allCopies.clear();
    for (Shape *s : list) {
        membersThenSelf(s, [this](Shape *m) {
            // The size before the insert is the next free number. Numbers match positions in
            // allCopies when each shape is reached once and clone keeps the order of members.
            if (!sourceIndex.contains(m))
                sourceIndex.insert(m, sourceIndex.size());
        });
    }

    ProjectDocument *pool = document ? document : CurrentDocument;
    for (Shape *s : list) {
        Shape *copy = s->clone();
        copies.append(copy);
        membersThenSelf(copy, [this](Shape *m) { allCopies.append(m); });
        if (variableStep != 0) {
            // Reaches texts nested in groups as well. The sum is unsigned: a step of -1 becomes
            // 4294967295, and an offset of 5 still ends at 4.
            membersThenSelf(copy, [variableStep](Shape *m) {
                // Any step wraps rather than overflows.
                if (auto *text = dynamic_cast<TextShape *>(m))
                    text->variableOffset = qint32(quint32(text->variableOffset) + quint32(variableStep));
            });
        }
        if (pool && s->type() == Shape::Kind_Path)
            pool->internPathData(static_cast<PathShape *>(copy));
    }

    // Partners are read from the sources, as the copies are not linked yet. For [T, P] the numbers
    // are 0 and 1, so the pair is the first and second copy. A shape without a number or a copy is
    // passed over.
    for (Shape *s : list) {
        membersThenSelf(s, [this](Shape *m) {
            Shape *partner = partnerOf(m);
            if (!partner)
                return;
            const int owner = sourceIndex.value(m, -1);
            const int used = sourceIndex.value(partner, -1);
            if (owner < 0 || used < 0 || owner >= allCopies.size() || used >= allCopies.size())
                return;
            linkOwners.append(allCopies.at(owner));
            linkPartners.append(allCopies.at(used));
        });
    }
}

void ShapeCloneMap::relinkReferences()
{
    for (int i = 0; i < linkOwners.size(); ++i) {
        Shape *owner = linkOwners.at(i);
        Shape *partner = linkPartners.at(i);
        // registerLinks tests this flag through isLinkedOwner, so relinking comes first.
        owner->setUser(Shape::hasPartner, true);
        setPartnerOf(owner, partner);
        partner->setUser(Shape::linkedPartner, true);
        partner->usedBy = owner;
        partner->invalidate();
        // The owner's cached outlines were made without the new partner and have to be computed
        // again.
        owner->stateFlags |= Shape::closedStale | Shape::closedLoopStale | Shape::outlineStale;
        owner->markChanged();
        owner->notifyOwnerArray();
    }
}

void ShapeCloneMap::registerLinks()
{
    // Uses only the document set on this object; the fallback to CurrentDocument in cloneAll does
    // not apply here.
    if (!document)
        return;
    for (int i = 0; i < linkOwners.size(); ++i) {
        if (isLinkedOwner(linkOwners.at(i)))
            document->linkShapes(linkOwners.at(i), linkPartners.at(i));
    }
}

void ShapeCloneMap::unlinkCopies(bool removeFromDocument)
{
    // Links go first, while the owners still exist, so the document's map keeps no pointer to a
    // deleted shape.
    if (document) {
        for (Shape *owner : qAsConst(linkOwners))
            document->unlinkShape(owner);
    }
    linkOwners.clear();
    linkPartners.clear();
    // Only top-level copies are deleted one by one; allCopies also names group members and must
    // not be used for this.
    for (Shape *copy : qAsConst(copies)) {
        if (removeFromDocument && document)
            document->removeShape(copy, true);
        delete copy;
    }
    copies.clear();
    allCopies.clear();
}
