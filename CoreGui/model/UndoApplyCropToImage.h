#pragma once

#include "Transform2.h"
#include "UndoNode.h"

class BitmapShape;
class Shape;

// Clips a bitmap with a shape (Apply Crop to Image); undo releases the clip and gives the
// bitmap back its transform.
class UndoApplyCropToImage : public UndoNode
{
public:
    UndoApplyCropToImage(BitmapShape *bitmap, Shape *mask);

    QString name() const override;
    void undo() override;
    void redo() override;

    // Shared with the step that releases a crop.
    static void link(BitmapShape *bitmap, Shape *mask);
    static void unlink(BitmapShape *bitmap, Shape *mask, const Transform2 &transform);

private:
    BitmapShape *m_bitmap;
    Shape *m_mask;
    Transform2 m_transform;
};
