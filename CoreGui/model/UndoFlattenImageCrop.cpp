/*
 * The constructor performs the edit, and redo and undo then switch the bitmap between its masked
 * and its cropped image. The mask and the old transform are kept once at construction, while redo
 * takes the source image and hands the mask to a nested deletion step. Undo reverses that nested
 * step first, then restores image, transform and mask link.
 */
#include "UndoFlattenImageCrop.h"

#include "BitmapShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoDeleteShapes.h"

#include <QCoreApplication>

UndoFlattenImageCrop::UndoFlattenImageCrop(BitmapShape *bitmap) : m_bitmap(bitmap)
{
    // A null bitmap, or one without a mask or source image, leaves m_bitmap null, and that turns
    // undo and redo into no-ops.
    if (!bitmap || !bitmap->mask || !bitmap->sourceImage) {
        m_bitmap = nullptr;
        return;
    }
    m_mask = bitmap->mask;
    m_transform = bitmap->transform;
    redo();
}

UndoFlattenImageCrop::~UndoFlattenImageCrop() = default;

QString UndoFlattenImageCrop::name() const
{
    return QCoreApplication::translate("UndoFlattenImageCrop", "Flatten Image Mask",
                                       "undo name for 'Flatten Image Mask'");
}

void UndoFlattenImageCrop::redo()
{
    if (!m_bitmap)
        return;
    // Both boxes must be read before the mask is removed and the image replaced. The offset runs
    // from the bitmap's centre to the mask's: a mask at x 10 with width 20 and a bitmap at x 0
    // with width 100 give 20 - 50 = -30.
    const Rect2 m = m_mask->boundingBox();
    const Rect2 b = m_bitmap->boundingBox();
    const Point2 offset(m.x + m.width * 0.5f - (b.x + b.width * 0.5f),
                        m.y + m.height * 0.5f - (b.y + b.height * 0.5f));
    m_source = *m_bitmap->sourceImage;
    QImage cropped = m_bitmap->renderMasked(m_source, true);
    cropped.setDotsPerMeterX(m_source.dotsPerMeterX());
    cropped.setDotsPerMeterY(m_source.dotsPerMeterY());
    m_bitmap->removeMask();
    m_bitmap->replaceImage(cropped, Point2(1, 1), true, false, false, false);
    Transform2 t = m_bitmap->transform;
    t.translate(offset);
    m_bitmap->setTransform(t);
    // The mask leaves with its own deletion step, which owns it while the flatten stands.
    m_deleteMask = std::make_unique<UndoDeleteShapes>(m_mask);
    m_bitmap->markModified();
    m_bitmap->updatePreview();
    m_bitmap->sourceBytes.clear();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoFlattenImageCrop::undo()
{
    if (!m_bitmap)
        return;
    if (m_deleteMask)
        m_deleteMask->undo();
    m_bitmap->replaceImage(m_source, Point2(1, 1), true, false, false, false);
    m_bitmap->setTransform(m_transform);
    m_bitmap->setMask(m_mask);
    m_mask->setUser(Shape::linkedPartner, true);
    if (CurrentDocument)
        CurrentDocument->linkShapes(m_bitmap, m_mask);
    QVector<Shape *> selected = CurrentSelectionShapes();
    // The test keeps a bitmap that is already selected from being listed twice.
    if (!selected.contains(m_bitmap))
        selected.append(m_bitmap);
    SetCurrentSelection(selected);
    m_mask->invalidate();
    m_bitmap->sourceBytes.clear();
    m_bitmap->markModified();
    m_bitmap->updatePreview();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}
