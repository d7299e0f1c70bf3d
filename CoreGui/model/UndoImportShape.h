#pragma once

#include "UndoNode.h"

#include <QPair>
#include <QString>
#include <QVector>

class ArrayShape;
class ProjectDocument;
class Shape;

// Adds shapes under a name of the caller's choosing ("Create Text", "Add Guide Line"), keeping
// the links between the texts or bitmaps among them and the shapes they use. While undone the
// step owns the shapes.
class UndoImportShape : public UndoNode
{
public:
    UndoImportShape(const QVector<Shape *> &shapes, const QString &name,
                    ArrayShape *array = nullptr);
    UndoImportShape(Shape *shape, const QString &name, ArrayShape *array = nullptr);
    ~UndoImportShape() override;

    QString name() const override { return stepName; }
    void undo() override;
    void redo() override;

    bool ownsShapes = true;
    QVector<Shape *> shapes;
    QString stepName;
    // (using shape, used shape)
    QVector<QPair<Shape *, Shape *>> linkPairs;
    ArrayShape *array = nullptr;

private:
    void collectPairs(Shape *shape);

    ProjectDocument *m_document = nullptr;
};
