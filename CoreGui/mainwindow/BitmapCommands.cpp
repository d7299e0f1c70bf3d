#include "BitmapCommands.h"

#include "BitmapShape.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "RasterScanner.h"
#include "ShapeList.h"

#include <QImage>

namespace {

BitmapShape *firstBitmap(const ShapeList *selection)
{
    if (!selection || selection->count() == 0)
        return nullptr;
    Shape *first = selection->shapes.first();
    return first && first->type() == Shape::Kind_Bitmap ? static_cast<BitmapShape *>(first) : nullptr;
}

} // namespace

bool BitmapCommands::refreshImage()
{
    BitmapShape *bitmap = firstBitmap(m_ctx.selection);
    if (!bitmap)
        return false;
    // Same place and size: only the picture is read again.
    const QString &path = bitmap->fileName;
    if (path.isEmpty() || !bitmap->replaceFromFile(path, false, false)) {
        ShowWarningMessage(tr("Refresh Image"),
                           path.isEmpty()
                               ? tr("This image was not loaded from a file, so it cannot be read again.")
                               : tr("The image file '%1' could not be read as a picture.").arg(path));
        return false;
    }
    return true;
}

bool BitmapCommands::saveProcessedBitmap()
{
    BitmapShape *bitmap = firstBitmap(m_ctx.selection);
    if (!bitmap || !m_ctx.saveImage)
        return false;
    // The scan at the layer's interval, mirrored as the device mirrors, as the job engraves it.
    RasterScanner scanner;
    QImage processed;
    renderBitmapPreview(scanner, bitmap, &processed);
    if (processed.isNull()) {
        ShowWarningMessage(tr("Save Processed Bitmap"),
                           tr("The image could not be processed with the settings of its layer."));
        return false;
    }
    return m_ctx.saveImage(processed);
}
