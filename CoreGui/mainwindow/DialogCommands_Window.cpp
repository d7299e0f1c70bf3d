#include "DialogCommands_Window.h"

#include "CopyAlongPathDialog.h"

DialogCommands::Dialogs::Trace DialogCommands_Window::traceImage(BitmapShape *)
{
    return Trace();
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
