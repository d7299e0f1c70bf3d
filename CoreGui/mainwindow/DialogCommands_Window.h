#pragma once

#include "DialogCommands.h"

#include <functional>

class AdjustImageDialog;
class QWidget;

// The editing commands' dialogs as the window runs them, modally over the window.
class DialogCommands_Window : public DialogCommands::Dialogs
{
public:
    explicit DialogCommands_Window(QWidget *window) : m_window(window) {}

    Trace traceImage(BitmapShape *bitmap) override;
    Adjust adjustImage(BitmapShape *bitmap) override;
    QVector<Shape *> copyAlongPath(Shape *object, PathShape *path) override;
    QString imageFileName() override;

    // The Adjust Image dialog's results as the commands take them.
    static ImageValues adjustedValues(const AdjustImageDialog &dialog, const BitmapShape *bitmap);

    // Runs the loaded Adjust Image dialog; exec() unless a test drives it.
    std::function<void(AdjustImageDialog &)> runAdjust;

private:
    QWidget *m_window;
};
