#pragma once

#include "Transform2.h"
#include "UndoNode.h"

class PathShape;
class Shape;
class TextShape;

// Lays a text along a path: the text keeps only its place while it follows the path. Undo
// gives it back its transform and the path it followed before, if any.
class UndoApplyPathToText : public UndoNode
{
public:
    UndoApplyPathToText(TextShape *text, Shape *path);

    QString name() const override;
    void undo() override;
    void redo() override;

    TextShape *text = nullptr;
    PathShape *path = nullptr;
    PathShape *previousPath = nullptr;
    Transform2 savedTransform;
};
