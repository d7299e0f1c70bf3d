#pragma once

#include "UndoNode.h"

class RectShape;

// The corner radius of a rectangle, as a handle drag changes it; a drag merges into one step.
class UndoChangeRectCornerRadius : public UndoNode
{
public:
    UndoChangeRectCornerRadius(RectShape *rect, float radius);

    QString name() const override;
    void undo() override { apply(m_oldRadius); }
    void redo() override { apply(m_newRadius); }
    int kind() const override { return Kind_ChangeShapeValue; }
    bool mergeWith(UndoNode *previous) override;

private:
    void apply(float radius);

    RectShape *m_rect;
    float m_oldRadius = 0.0f;
    float m_newRadius;
};
