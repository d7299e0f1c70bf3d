#pragma once

#include "Transform3.h"
#include "UndoNode.h"

class ModelShape;

// Scales a 3-D model along x, y and z, its translation included.
class UndoScaleModel : public UndoNode
{
public:
    UndoScaleModel(ModelShape *model, const float v[3]);

    QString name() const override;
    void undo() override;
    void redo() override;

    ModelShape *model = nullptr;
    float values[3] = {0, 0, 0};
    Transform3 saved;
};
