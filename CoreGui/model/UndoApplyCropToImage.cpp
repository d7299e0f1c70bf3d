#include "UndoApplyCropToImage.h"

#include "BitmapShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <QCoreApplication>

UndoApplyCropToImage::UndoApplyCropToImage(BitmapShape *bitmap, Shape *mask)
    : m_bitmap(bitmap), m_mask(mask)
{
    if (bitmap)
        m_transform = bitmap->transform;
    redo();
}

QString UndoApplyCropToImage::name() const
{
    return QCoreApplication::translate("UndoApplyCropToImage", "Apply Crop to Image",
                                       "undo name for 'Apply Crop to Image'");
}

void UndoApplyCropToImage::link(BitmapShape *bitmap, Shape *mask)
{
    if (!bitmap || !mask)
        return;
    bitmap->setMask(mask);
    bitmap->setUser(Shape::hasPartner, true);
    mask->usedBy = bitmap;
    mask->setUser(Shape::linkedPartner, true);
    if (CurrentDocument)
        CurrentDocument->linkShapes(bitmap, mask);
    mask->invalidate();
    bitmap->markModified();
    bitmap->updatePreview();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoApplyCropToImage::unlink(BitmapShape *bitmap, Shape *mask, const Transform2 &transform)
{
    if (!bitmap || !mask)
        return;
    bitmap->removeMask();
    if (mask->usedBy == bitmap)
        mask->usedBy = nullptr;
    mask->setUser(Shape::linkedPartner, false);
    if (CurrentDocument)
        CurrentDocument->unlinkShape(bitmap);
    bitmap->setTransform(transform);
    mask->invalidate();
    bitmap->markModified();
    bitmap->updatePreview();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoApplyCropToImage::redo()
{
    link(m_bitmap, m_mask);
}

void UndoApplyCropToImage::undo()
{
    unlink(m_bitmap, m_mask, m_transform);
}
