#pragma once

#include "Point2.h"
#include "ShapeCloneMap.h"
#include "UndoNode.h"

#include <QVector>

// Adds unlocked copies of shapes, exactly over them, and selects the copies; a copied text
// follows the copy of its path. Undo selects the duplicated shapes again. While undone the step
// owns the copies.
class UndoDuplicateShapes : public UndoNode
{
public:
    explicit UndoDuplicateShapes(const QVector<Shape *> &shapes);
    ~UndoDuplicateShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    bool ownsCopies = true;
    QVector<Shape *> duplicatedShapes;
    ShapeCloneMap cloneMap;

protected:
    // The copies moved by offset; paste gives the previous selection back on undo and tells
    // the window in its own order.
    UndoDuplicateShapes(const QVector<Shape *> &shapes, Point2 offset, bool paste);

    QVector<Shape *> previousSelection;

private:
    void copy(const QVector<Shape *> &shapes, Point2 offset);

    bool m_paste = false;
};
