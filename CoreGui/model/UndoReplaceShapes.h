#pragma once

#include "UndoNode.h"

#include <QString>
#include <QVector>

class ProjectDocument;
class Shape;

// Puts new shapes in the places of old top-level ones: the same place in the drawing order, in
// the selection and among an array's sources. The use counts pass from each old shape to its
// replacement, which is on the same layer. The step owns whichever list is out of the document.
class UndoReplaceShapes : public UndoNode
{
public:
    // Pairs whose old shape is not top-level in the document, or whose new shape already sits
    // in a list, are left out; the new shapes of those pairs stay with the step.
    UndoReplaceShapes(const QVector<Shape *> &oldShapes, const QVector<Shape *> &newShapes,
                      const QString &name);
    ~UndoReplaceShapes() override;

    QString name() const override { return stepName; }
    void undo() override;
    void redo() override;

    QVector<Shape *> oldShapes;
    QVector<Shape *> newShapes;
    QString stepName;
    bool newInDocument = false;

private:
    void swap(const QVector<Shape *> &out, const QVector<Shape *> &in);

    ProjectDocument *m_document = nullptr;
    QVector<Shape *> m_rejected;   // new shapes of pairs that could not be swapped
};
