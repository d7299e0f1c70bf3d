#pragma once

#include "UndoNode.h"

#include <QVector>

class ProjectDocument;
class Shape;

// Takes top-level shapes out of the document so that undo puts each back in its place, with
// its array membership and selection. While performed the step owns the shapes.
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
    int kind() const override { return Kind_DeleteShapes; }

    struct Record
    {
        Shape *position = nullptr;      // the shape before it while deleted; null when first
        Shape *shape = nullptr;
        Shape *owningArray = nullptr;   // the virtual array it is a source of
        bool wasSelected = false;
    };

    bool cut = false;
    QVector<Record> records;
    bool ownsShapes = false;

private:
    ProjectDocument *m_document = nullptr;
};
