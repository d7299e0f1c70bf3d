#pragma once

#include "Transform2.h"
#include "UndoNode.h"

class BitmapShape;
class Shape;

// Releases a bitmap's clip (Remove Crop from Image); undo clips it again.
class UndoRemoveCropFromImage : public UndoNode
{
public:
    UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *mask);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    BitmapShape *m_bitmap;
    Shape *m_mask;
    Transform2 m_transform;
};
