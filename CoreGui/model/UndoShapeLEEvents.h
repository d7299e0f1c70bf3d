#pragma once

#include "UndoNode.h"

// Changes nothing: it only tells the main window that shapes changed, so that a group of steps
// that change shapes quietly refreshes the displays when it is done, undone or redone.
class UndoShapeLEEvents : public UndoNode
{
public:
    UndoShapeLEEvents();

    QString name() const override { return QString(); }
    void undo() override;
    void redo() override;
};
