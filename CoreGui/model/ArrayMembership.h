#pragma once

#include "ArrayShape.h"
#include "Shape.h"

// What the deletion steps share about virtual arrays: a shape as an array, and putting back a
// deleted shape's place among its array's sources and, for an array, its own sources.

inline ArrayShape *asArray(Shape *s)
{
    return s && s->type() == Shape::Kind_VirtualArray ? static_cast<ArrayShape *>(s) : nullptr;
}

// Record: the step's record of one deleted shape (shape, owningArray, wasCompanion, sources,
// companions).
template<class Record>
void restoreArrayMembershipOf(Record &r)
{
    if (r.owningArray) {
        ArrayShape *owner = asArray(r.owningArray);
        // A companion rejoins as one: made a direct source it would be copied twice, once on
        // its own and once with its user.
        if (owner)
            owner->addSource(r.shape, true, r.wasCompanion);
        r.shape->ownerArray = r.owningArray;
        if (!owner)
            r.owningArray->invalidate();
    }
    ArrayShape *array = asArray(r.shape);
    if (!array || r.sources.isEmpty())
        return;
    // Sources given back before the array came back rejoined at the end; taken out again,
    // every source gets its old place in the list.
    for (Shape *s : array->sources())
        array->removeSource(s, false);
    array->addSources(r.sources);
    // addSources makes every shape it is given a direct source.
    for (Shape *s : qAsConst(r.companions))
        s->arrayCompanion = true;
    array->regenerate(true);
}
