#include "DialogCommands_Window.h"

#include "CopyAlongPathDialog.h"
#include "TraceImageDialog.h"

DialogCommands::Dialogs::Trace DialogCommands_Window::traceImage(BitmapShape *bitmap)
{
    TraceImageDialog dialog(m_window);
    dialog.setWindowFlags(Qt::Window);
    dialog.sourceBitmap = bitmap;
    Trace trace;
    trace.accepted = dialog.exec() == QDialog::Accepted;
    if (trace.accepted) {
        trace.shapes = dialog.tracedShapes.toVector();
        trace.deleteAfterTrace = dialog.deleteImageAfterTrace;
    }
    return trace;
}

DialogCommands::Dialogs::Adjust DialogCommands_Window::adjustImage(BitmapShape *)
{
    return Adjust();
}

QVector<Shape *> DialogCommands_Window::copyAlongPath(Shape *object, PathShape *path)
{
    CopyAlongPathDialog dialog(m_window);
    dialog.setShapes(object, path);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.takeCopies();
}
