#pragma once

#include "UndoNode.h"

// The open document's material height, in the document's unit.
class UndoEditMaterialHeight : public UndoNode
{
public:
    // The new height comes first.
    UndoEditMaterialHeight(float newHeight, float oldHeight);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void apply(float height);

    float m_newHeight;
    float m_oldHeight;
};
