#pragma once

#include "Transform2.h"
#include "UndoNode.h"

#include <QImage>

#include <memory>

class BitmapShape;
class Shape;
class UndoDeleteShapes;

// Bakes a bitmap's crop into its image (Flatten Image Mask): the image becomes the part inside
// the mask, placed where the mask was, and the mask leaves the design.
class UndoFlattenImageCrop : public UndoNode
{
public:
    explicit UndoFlattenImageCrop(BitmapShape *bitmap);
    ~UndoFlattenImageCrop() override;

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    BitmapShape *m_bitmap;
    Shape *m_mask = nullptr;
    Transform2 m_transform;
    QImage m_source;
    std::unique_ptr<UndoDeleteShapes> m_deleteMask;
};
