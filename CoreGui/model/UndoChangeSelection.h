#pragma once

#include "UndoNode.h"

#include <QList>
#include <QVector>

class Shape;

// Makes a change of the selection undoable; it neither owns nor changes shapes.
class UndoChangeSelection : public UndoNode
{
public:
    explicit UndoChangeSelection(const QVector<Shape *> &shapes);
    explicit UndoChangeSelection(const QList<Shape *> &shapes);
    explicit UndoChangeSelection(Shape *shape);

    QString name() const override;
    void undo() override;
    void redo() override;

    QVector<Shape *> newSelection;
    QVector<Shape *> previousSelection;
};
