#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QString>
#include <QVector>

class Shape;

// Gives shapes explicit transforms, as the nesting hand-off does. The top-most group of each
// shape is told once, however many of its members changed.
class UndoSetShapeTransforms : public UndoNode
{
public:
    // Shapes without a transform (a shorter list) keep theirs.
    UndoSetShapeTransforms(const QVector<Shape *> &shapes, const QVector<Transform2> &transforms,
                           const QString &name);

    QString name() const override { return stepName; }
    void undo() override;
    void redo() override;

    QVector<Shape *> shapes;
    QVector<Transform2> newTransforms;
    QVector<Transform2> oldTransforms;
    QString stepName;

private:
    void apply(const QVector<Transform2> &transforms);
};
