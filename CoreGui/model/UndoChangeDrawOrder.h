#pragma once

#include "UndoNode.h"

#include <QSet>
#include <QVector>

class ProjectDocument;
class Shape;

// Moves shapes one place or all the way towards the front (the end of the document's list,
// drawn on top) or the back. Shapes moved together keep their order among themselves: a run of
// neighbours moves as a block. Undo gives the drawing order before the step back exactly, redo
// the order after it.
class UndoChangeDrawOrder : public UndoNode
{
public:
    UndoChangeDrawOrder(const QVector<Shape *> &shapes, bool forward, bool toEnd);

    QString name() const override;
    void undo() override;
    void redo() override;

    bool forward = false;
    bool toEnd = false;
    // Those of the caller's top-level shapes that have a shape beyond them in the direction.
    QVector<Shape *> shapes;

private:
    void move();
    QVector<Shape *> currentOrder() const;
    void applyOrder(const QVector<Shape *> &order);

    ProjectDocument *m_document = nullptr;
    QSet<Shape *> m_given;   // every top-level shape the caller gave, movable or not
    QVector<Shape *> m_before;
    QVector<Shape *> m_after;
};
