#pragma once

#include "Point2.h"
#include "UndoNode.h"

class TextShape;

// A text's bend switched on or off and its bend point moved; successive bends of one text
// merge.
class UndoChangeTextBend : public UndoNode
{
public:
    UndoChangeTextBend(TextShape *text, bool bend, Point2 bendPoint);

    QString name() const override;
    void undo() override;
    void redo() override;
    int kind() const override { return Kind_ChangeTextBend; }
    bool mergeWith(UndoNode *previous) override;

    TextShape *text = nullptr;
    bool oldBend = false;
    bool newBend = false;
    Point2 oldPoint;
    Point2 newPoint;

private:
    void apply(bool bend, Point2 point);
};
