/*
 * Swaps a bitmap's image and keeps enough of the earlier state to swap it back. The constructor
 * copies the old image, name, sizes and scale first and performs the change last, so the copies
 * hold what was there before. Redo repeats the same swap, while undo sends the old image through
 * the same replaceImage call with other flags. Both directions end by announcing the new geometry
 * and the changed document.
 */
#include "UndoReplaceBitmap.h"

#include "BitmapShape.h"
#include "LaserEvent.h"

UndoReplaceBitmap::UndoReplaceBitmap(BitmapShape *bitmap, const QImage &image,
                                     const QString &fileName, const QString &suffix,
                                     bool replace, bool fitToOldSize)
    : m_bitmap(bitmap), m_newImage(image), m_newFileName(fileName), m_replace(replace),
      m_fitToOldSize(fitToOldSize), m_suffix(suffix)
{
    if (bitmap) {
        // Without a source image m_oldImage stays a null QImage, and undo passes that on.
        if (bitmap->sourceImage)
            m_oldImage = *bitmap->sourceImage;
        m_oldFileName = bitmap->fileName;
        m_oldWidth = bitmap->width;
        m_oldHeight = bitmap->height;
        m_oldHalfWidth = bitmap->halfWidth;
        m_oldHalfHeight = bitmap->halfHeight;
        m_scale = Point2(bitmap->transform.m11, bitmap->transform.m22);
    }
    perform();
}

QString UndoReplaceBitmap::name() const
{
    return (m_replace ? QStringLiteral("Replace ") : QStringLiteral("Refresh ")) + m_suffix;
}

void UndoReplaceBitmap::perform()
{
    if (!m_bitmap)
        return;
    m_bitmap->replaceImage(m_newImage, m_scale, m_replace, true, m_fitToOldSize, false);
    m_bitmap->fileName = m_newFileName;
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_DocumentModified);
}

void UndoReplaceBitmap::redo()
{
    perform();
}

void UndoReplaceBitmap::undo()
{
    if (!m_bitmap)
        return;
    // The old sizes go back before replaceImage runs, so that call starts from them and not from
    // the sizes of the newer image.
    m_bitmap->width = m_oldWidth;
    m_bitmap->height = m_oldHeight;
    m_bitmap->halfWidth = m_oldHalfWidth;
    m_bitmap->halfHeight = m_oldHalfHeight;
    m_bitmap->fileName = m_oldFileName;
    // The old image is already stored the canvas way round: no second mirroring.
    m_bitmap->replaceImage(m_oldImage, m_scale, m_replace, false, m_fitToOldSize, true);
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_DocumentModified);
}
