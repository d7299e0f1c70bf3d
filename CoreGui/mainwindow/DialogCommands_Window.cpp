/*
 * Runs the real dialogs over the window and packs what the user left in them into the plain
 * structs the editing commands read. Each dialog lives on the stack for one call, so its answer is
 * copied or taken out before the function returns.
 */
#include "DialogCommands_Window.h"

#include "AdjustImageDialog.h"
#include "BitmapShape.h"
#include "CopyAlongPathDialog.h"
#include "ImageFileChooser.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "TraceImageDialog.h"

DialogCommands::Dialogs::Trace DialogCommands_Window::traceImage(BitmapShape *bitmap)
{
    TraceImageDialog dialog(m_window);
    dialog.setWindowFlags(Qt::Window);
    dialog.sourceBitmap = bitmap;
    Trace trace;
    trace.accepted = dialog.exec() == QDialog::Accepted;
    // After a Cancel the shape list stays empty and the delete flag false.
    if (trace.accepted) {
        trace.shapes = dialog.tracedShapes.toVector();
        trace.deleteAfterTrace = dialog.deleteImageAfterTrace;
    }
    return trace;
}

DialogCommands::Dialogs::ImageValues DialogCommands_Window::adjustedValues(const AdjustImageDialog &dialog,
                                                                          const BitmapShape *bitmap)
{
    // Starting from the bitmap's own values fills what the dialog does not supply here, such as
    // linkDpiToInterval, and gives the exact numbers that untouched sliders keep.
    ImageValues v = DialogCommands::imageValues(bitmap);
    v.ditherMode = dialog.imgMode;
    v.negative = dialog.negative;
    v.dpi = dialog.dpi;
    v.cellsPerInch = dialog.cellsPerInch;
    v.halftoneAngle = dialog.halftoneAngle;
    v.interval = dialog.imgInterval;
    v.linkPath = dialog.linkPath;
    // The sliders round what they show; an adjustment left as shown keeps its exact value,
    // so a plain OK records no change. The bitmap keeps fractions where the dialog has percent.
    const AdjustImageDialog::Adjustments &shown = dialog.shownAdjustments;
    // A stored contrast of 0.126 shown as 13 stays 0.126 while the dialog still reads 13; moved to
    // 20 it becomes 0.2.
    if (dialog.contrast != shown.contrast)
        v.contrast = dialog.contrast / 100.0f;
    if (dialog.brightness != shown.brightness)
        v.brightness = dialog.brightness / 100.0f;
    if (dialog.gamma != shown.gamma)
        v.gamma = dialog.gamma;
    if (dialog.enhanceRadius != shown.enhanceRadius)
        v.enhanceRadius = dialog.enhanceRadius;
    if (dialog.enhanceAmount != shown.enhanceAmount)
        v.enhanceAmount = dialog.enhanceAmount / 100.0f;
    return v;
}

DialogCommands::Dialogs::Adjust DialogCommands_Window::adjustImage(BitmapShape *bitmap)
{
    Adjust answer;
    if (!bitmap || !bitmap->cutSetting)
        return answer;
    AdjustImageDialog dialog(m_window);
    dialog.galvo = CurrentProtocol && CurrentProtocol->IsGalvo();
    dialog.setBitmapShape(bitmap);
    if (runAdjust)
        runAdjust(dialog);
    else
        dialog.exec();
    // Read from result() because runAdjust returns nothing, so both ways of running the dialog end
    // alike. The values are filled in after a Cancel too, so accepted has to be checked first.
    answer.accepted = dialog.result() == QDialog::Accepted;
    answer.values = adjustedValues(dialog, bitmap);
    return answer;
}

QVector<Shape *> DialogCommands_Window::copyAlongPath(Shape *object, PathShape *path)
{
    CopyAlongPathDialog dialog(m_window);
    dialog.setShapes(object, path);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.takeCopies();
}

QString DialogCommands_Window::imageFileName()
{
    return GetImageFileName(m_window);
}
