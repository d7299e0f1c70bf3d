#pragma once

#include <QObject>

class EditWindow;
class QMainWindow;

// Escape in a floating dock's list or button gives the canvas the keys back, as it does in a
// docked one: a floating dock is a window of its own, so its keys never reach the main window.
class FloatingDockEscape : public QObject
{
    Q_OBJECT

public:
    // Watches every dock the window has now; the window owns the watcher.
    static FloatingDockEscape *install(QMainWindow *window, EditWindow *canvas);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FloatingDockEscape(QMainWindow *window, EditWindow *canvas);

    QMainWindow *m_window;
    EditWindow *m_canvas;
};
