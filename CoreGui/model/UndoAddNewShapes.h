#pragma once

#include "UndoNode.h"

#include <QVector>

class ArrayShape;
class ProjectDocument;
class Shape;

// Puts shapes that a tool or command has just made at the end of the document's list. While
// undone the step owns them and deletes them with itself.
class UndoAddNewShapes : public UndoNode
{
public:
    // array: the virtual array whose sources the shapes become, or null. Without one, shapes
    // that name an array of their own rejoin its sources on redo and leave them on undo.
    explicit UndoAddNewShapes(const QVector<Shape *> &shapes, Shape *array = nullptr);
    explicit UndoAddNewShapes(Shape *shape, Shape *array = nullptr);
    ~UndoAddNewShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    bool ownsShapes = true;
    // In the caller's order; nulls, repeats and shapes that already sit in a list are left out,
    // since adding them would corrupt the document's list.
    QVector<Shape *> shapes;
    Shape *array = nullptr;

private:
    // The given array when it is a virtual array; anything else only gets the reference.
    ArrayShape *givenArray() const;

    ProjectDocument *m_document = nullptr;
};
