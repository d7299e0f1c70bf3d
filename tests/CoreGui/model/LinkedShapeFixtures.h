#pragma once

#include "ProjectDocument.h"
#include "RectShape.h"

// Stands in for a text laid on a path: a rectangle of the text kind that uses its partner
// through the document's link map.
class LinkedText : public RectShape
{
public:
    LinkedText() : RectShape(10, 4) {}
    int type() const override { return Kind_Text; }
    Shape *clone() const override
    {
        auto *c = new LinkedText();
        c->copyBaseFrom(*this);
        return c;
    }
};

// Links owner to partner as a text to its path, in the shapes and in the document.
inline void linkPair(ProjectDocument &doc, Shape *owner, Shape *partner)
{
    owner->setUser(Shape::hasPartner, true);
    partner->setUser(Shape::linkedPartner, true);
    partner->usedBy = owner;
    doc.linkShapes(owner, partner);
}
