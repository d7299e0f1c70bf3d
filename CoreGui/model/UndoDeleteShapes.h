#pragma once

#include "UndoNode.h"

#include <QSet>
#include <QVector>

class ArrayShape;
class ProjectDocument;
class Shape;

// Takes top-level shapes out of the document so that undo puts each back in its place, with
// its links to the shapes it uses or that use it, its array membership and selection. While performed the step owns the shapes.
class UndoDeleteShapes : public UndoNode
{
public:
    // Locked shapes are skipped and stay; cut only chooses the name.
    UndoDeleteShapes(const QVector<Shape *> &shapes, bool cut);
    explicit UndoDeleteShapes(Shape *shape);
    ~UndoDeleteShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;
    // Kind_DeleteShapes lets a deletion absorb the text-string step that emptied the deleted
    // text: the text string comes back first, so one undo returns the text as it was.
    int kind() const override { return Kind_DeleteShapes; }
    bool mergeWith(UndoNode *previous) override;

    struct Record
    {
        Shape *position = nullptr;      // the shape before it while deleted; null when first
        Shape *shape = nullptr;
        Shape *usingShape = nullptr;    // the text or bitmap that uses it
        Shape *usedShape = nullptr;     // the path or mask it uses, when it is such a user
        Shape *owningArray = nullptr;   // the virtual array it is a source of
        // Set when taking this shape out left its array without sources, so the array went too.
        bool arrayRemoved = false;
        bool wasSelected = false;
        bool wasCompanion = false;      // listed by its array only to be copied with its user
        Shape *arrayPosition = nullptr; // the shape before that array while it is out
        // A deleted virtual array's sources, and those among them that were only companions.
        QVector<Shape *> sources;
        QVector<Shape *> companions;
    };

    bool cut = false;
    QVector<Record> records;
    bool ownsShapes = false;

private:
    void takeOutOfArray(Record &r, QVector<Shape *> &selection);
    void emptyArray(Record &r, ArrayShape *array);
    void restoreArrayMembership(Record &r);
    bool deletes(const Shape *s) const;

    ProjectDocument *m_document = nullptr;
    QSet<Shape *> m_deleted;   // the records' shapes, for the arrays the step deletes itself
};
