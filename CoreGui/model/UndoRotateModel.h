#pragma once

#include "Transform3.h"
#include "UndoNode.h"

class ModelShape;

// Turns a 3-D model by three angles in degrees, about x, then y, then z.
class UndoRotateModel : public UndoNode
{
public:
    UndoRotateModel(ModelShape *model, const float v[3]);

    QString name() const override;
    void undo() override;
    void redo() override;

    ModelShape *model = nullptr;
    float values[3] = {0, 0, 0};
    Transform3 saved;
};
