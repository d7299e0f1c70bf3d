#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class ProjectDocument;
class Shape;

// Adds mirrored copies of shapes; the shapes themselves stay as they are. While undone the
// step holds the copies and deletes them with itself.
class UndoMirrorShapes : public UndoNode
{
public:
    UndoMirrorShapes(const QVector<Shape *> &shapes, const Transform2 &mirror);
    ~UndoMirrorShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    QVector<Shape *> copies;
    bool holdsCopies = true;

private:
    ProjectDocument *m_document = nullptr;
};
