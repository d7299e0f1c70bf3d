#pragma once

#include "UndoDuplicateShapes.h"

// Adds copies of shapes read from the clipboard, moved by an offset, and selects them; undo
// gives back the selection that stood before. The given shapes stay the caller's.
class UndoPasteShapes : public UndoDuplicateShapes
{
public:
    UndoPasteShapes(const QVector<Shape *> &shapes, Point2 offset);

    QString name() const override;
    const QVector<Shape *> &previousSelectionShapes() const { return previousSelection; }
};
