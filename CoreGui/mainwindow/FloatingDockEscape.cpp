/*
 * Catches Escape on a floating dock, offers it to the canvas along with the widget that has the
 * focus, and brings the main window forward if the canvas takes it.
 */
#include "FloatingDockEscape.h"

#include "EditWindow.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>

FloatingDockEscape::FloatingDockEscape(QMainWindow *window, EditWindow *canvas)
    : QObject(window), m_window(window), m_canvas(canvas)
{
}

FloatingDockEscape *FloatingDockEscape::install(QMainWindow *window, EditWindow *canvas)
{
    auto *watcher = new FloatingDockEscape(window, canvas);
    // The docks are looked up once, here: one added to the window later needs the filter installed
    // separately.
    for (QDockWidget *dock : window->findChildren<QDockWidget *>())
        dock->installEventFilter(watcher);
    return watcher;
}

bool FloatingDockEscape::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key the dock's widgets let pass climbs to the dock itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *dock = qobject_cast<QDockWidget *>(watched);
        // A docked dock is left alone, and a key the canvas refuses goes on as usual.
        if (dock && dock->isFloating()
            && m_canvas->takePassedKey(static_cast<QKeyEvent *>(event), QApplication::focusWidget())) {
            m_window->activateWindow();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
