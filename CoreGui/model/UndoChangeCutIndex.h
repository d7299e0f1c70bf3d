#pragma once

#include "UndoNode.h"

#include <QList>
#include <QVector>

class Shape;

// Puts shapes on another layer. Each leaf remembers its own former layer, so undo returns
// every shape to where it was rather than to one common layer.
class UndoChangeCutIndex : public UndoNode
{
public:
    // toToolLayer: the new index is a tool layer, which bitmaps do not join.
    UndoChangeCutIndex(int previousPaletteIndex, int newPaletteIndex, QList<Shape *> shapes,
                       bool toToolLayer);

    QString name() const override;
    void undo() override { pass(false); }
    void redo() override { pass(true); }

private:
    void pass(bool redoing);
    void handle(Shape *shape, bool redoing, int *counter);

    int m_previousIndex;
    int m_newIndex;
    QList<Shape *> m_shapes;
    bool m_toToolLayer;
    bool m_toolStateChanged = false;
    QVector<int> m_savedIndices;
};
