#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class ArrayShape;
class GroupShape;
class ProjectDocument;
class Shape;

// Puts top-level shapes into a new group drawn on top and selects it. A text and the path it
// follows go together; a bitmap's mask stays out unless it is given. Shapes that were all
// sources of one array make the group that array's source. Locked shapes stay where they are.
class UndoGroupShapes : public UndoNode
{
public:
    explicit UndoGroupShapes(const QVector<Shape *> &shapes);
    ~UndoGroupShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    struct Record
    {
        Shape *position = nullptr;   // the shape before it in the document, filled on redo
        Shape *shape = nullptr;
        Transform2 transform;
        Shape *owningArray = nullptr;
    };

    GroupShape *group = nullptr;
    QVector<Record> records;
    ArrayShape *commonArray = nullptr;
    bool ownsGroup = true;

private:
    ProjectDocument *m_document = nullptr;
};
