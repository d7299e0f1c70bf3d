#pragma once

#include "DialogCommands.h"

class QWidget;

// The editing commands' dialogs as the window runs them, modally over the window. Adjust Image
// is not in the program yet: it answers as cancelled.
class DialogCommands_Window : public DialogCommands::Dialogs
{
public:
    explicit DialogCommands_Window(QWidget *window) : m_window(window) {}

    Trace traceImage(BitmapShape *bitmap) override;
    Adjust adjustImage(BitmapShape *bitmap) override;
    QVector<Shape *> copyAlongPath(Shape *object, PathShape *path) override;

private:
    QWidget *m_window;
};
