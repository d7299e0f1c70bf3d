#pragma once

#include <QHash>
#include <QVector>

class ProjectDocument;
class Shape;

// Deep copies of a list of shapes that remembers which copy came from which shape, so that a
// text laid on a path or a bitmap masked by a shape is linked to the copy of its partner rather
// than to the original.
class ShapeCloneMap
{
public:
    ShapeCloneMap() = default;
    ShapeCloneMap(const ShapeCloneMap &) = delete;
    ShapeCloneMap &operator=(const ShapeCloneMap &) = delete;
    // The copies stay with whoever took them.
    ~ShapeCloneMap() = default;

    // Copies the list, completed with the partners of its linked shapes, into copies; a
    // non-zero variableStep advances the variable content of copied texts and bar codes.
    void cloneAll(const QVector<Shape *> &list, int variableStep);
    void cloneShape(Shape *shape, int variableStep);
    // Points every copied linked shape at the copy of its partner.
    void relinkReferences();
    // Records the copied pairs in the document's link map, once the copies are in it.
    void registerLinks();
    // Forgets the copied pairs in the document and deletes the top-level copies, taking them
    // out of the document first when asked.
    void unlinkCopies(bool removeFromDocument);

    // The shape a linked shape uses (a text's path, a bitmap's mask); null when none.
    static Shape *partnerOf(Shape *shape);
    // Points owner at partner, for the kinds that hold such a pointer.
    static void setPartnerOf(Shape *owner, Shape *partner);
    // A text on a path or a bitmap with a mask.
    static bool isLinkedOwner(const Shape *shape);

    QVector<Shape *> copies;            // top-level copies of the last cloneAll; not owned
    ProjectDocument *document = nullptr;
    QHash<Shape *, int> sourceIndex;    // group members before their group
    QVector<Shape *> allCopies;         // in the order of sourceIndex
    QVector<Shape *> linkOwners;
    QVector<Shape *> linkPartners;      // parallel to linkOwners
};
