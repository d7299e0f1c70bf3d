/*
 * Keeps four records of one link in step: the user's own pointer, its hasPartner flag, the used
 * shape's usedBy with its linkedPartner flag, and the document's link map. The unlink and relink
 * methods call setUsedPointer first and touch the other records only when it succeeds. The user is
 * marked modified when it is the other shape, not s, that leaves or returns.
 */
#include "ShapeLinks.h"

#include "BitmapShape.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeCloneMap.h"

Shape *ShapeLinks::usedShapeOf(Shape *user)
{
    return ShapeCloneMap::partnerOf(user);
}

Shape *ShapeLinks::userOf(const Shape *s)
{
    return s && s->testUser(Shape::linkedPartner) ? s->usedBy : nullptr;
}

bool ShapeLinks::setUsedPointer(Shape *user, Shape *used)
{
    switch (user->type()) {
    case Shape::Kind_Bitmap: {
        auto *bitmap = static_cast<BitmapShape *>(user);
        if (!used) {
            bitmap->removeMask();
            return true;
        }
        // The mask is set first and read back, since only the bitmap decides whether it accepts
        // the shape.
        bitmap->setMask(used);
        // A mask the bitmap refuses leaves both shapes unlinked rather than half linked.
        if (bitmap->mask != used)
            return false;
        bitmap->invalidate();
        return true;
    }
    case Shape::Kind_Text:
        // A text keeps its path through the clone map's partner pointer.
        ShapeCloneMap::setPartnerOf(user, used);
        return true;
    default:
        return false;
    }
}

void ShapeLinks::unlinkFromUser(ProjectDocument *doc, Shape *s, Shape *user)
{
    if (!user || !setUsedPointer(user, nullptr))
        return;
    user->setUser(Shape::hasPartner, false);
    s->usedBy = nullptr;
    s->setUser(Shape::linkedPartner, false);
    if (doc)
        doc->unlinkShape(s);
    user->markModified();
}

void ShapeLinks::unlinkFromUsed(ProjectDocument *doc, Shape *s, Shape *used)
{
    if (!used || !setUsedPointer(s, nullptr))
        return;
    s->setUser(Shape::hasPartner, false);
    // The back reference is cleared only while it still names s, so a link that used has with
    // another user stays intact.
    if (used->usedBy == s) {
        used->usedBy = nullptr;
        used->setUser(Shape::linkedPartner, false);
    }
    if (doc)
        doc->unlinkShape(s);
}

void ShapeLinks::relinkUser(ProjectDocument *doc, Shape *s, Shape *user)
{
    if (!user || !setUsedPointer(user, s))
        return;
    user->setUser(Shape::hasPartner, true);
    s->usedBy = user;
    s->setUser(Shape::linkedPartner, true);
    if (doc)
        doc->linkShapes(user, s);
    user->markModified();
}

void ShapeLinks::relinkUsed(ProjectDocument *doc, Shape *s, Shape *used)
{
    if (!used || !setUsedPointer(s, used))
        return;
    s->setUser(Shape::hasPartner, true);
    used->usedBy = s;
    used->setUser(Shape::linkedPartner, true);
    if (doc)
        doc->linkShapes(s, used);
}
