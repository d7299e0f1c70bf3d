#pragma once

#include "UndoNode.h"

class PathShape;

// Turns a path's direction; doing it again is the undo.
class UndoReversePath : public UndoNode
{
public:
    explicit UndoReversePath(PathShape *path);

    QString name() const override;
    void undo() override { flip(); }
    void redo() override { flip(); }

private:
    void flip();

    PathShape *m_path;
};
