/*
 * Uses the static helpers of UndoApplyCropToImage the other way round: redo unlinks the mask and
 * undo links it.
 */
#include "UndoRemoveCropFromImage.h"

#include "BitmapShape.h"
#include "UndoApplyCropToImage.h"

#include <QCoreApplication>

UndoRemoveCropFromImage::UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *mask)
    : m_bitmap(bitmap), m_mask(mask)
{
    // Read before redo runs, because each later redo passes this same transform to unlink.
    if (bitmap)
        m_transform = bitmap->transform;
    redo();
}

QString UndoRemoveCropFromImage::name() const
{
    return QCoreApplication::translate("UndoRemoveCropFromImage", "Remove Crop from Image",
                                       "undo name for 'Remove Crop from Image'");
}

void UndoRemoveCropFromImage::redo()
{
    UndoApplyCropToImage::unlink(m_bitmap, m_mask, m_transform);
}

void UndoRemoveCropFromImage::undo()
{
    UndoApplyCropToImage::link(m_bitmap, m_mask);
}
