#pragma once

#include "GroupShape.h"
#include "ProjectDocument.h"
#include "Shape.h"

// Where a shape stands in a document, for the steps that take shapes out of the design and put
// them back.

// In the document's top-level list: it has no parent and is linked in or heads the list.
inline bool isTopLevelIn(const ProjectDocument *doc, const Shape *s)
{
    return s && !s->parent && (s->prev || doc->shapes.head == s);
}

// Anywhere in the design: its top-level ancestor is in the list.
inline bool isInDocument(const ProjectDocument *doc, const Shape *s)
{
    while (s && s->parent)
        s = s->parent;
    return isTopLevelIn(doc, s);
}

// In no list at all, neither a child nor linked into the document's list (a null document has
// no list).
inline bool isFree(const ProjectDocument *doc, const Shape *s)
{
    return !s->parent && !s->next && !s->prev && (!doc || doc->shapes.head != s);
}
