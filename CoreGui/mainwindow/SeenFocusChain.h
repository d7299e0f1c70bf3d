#pragma once

#include <QObject>

class QDockWidget;
class QMainWindow;
class QWidget;

// Keeps a main window's keys on the controls its user sees. Qt keeps a dock that is tabbed
// behind another shown, only moved off the window, so its widgets stay in the focus chain: Tab
// passed through them with no focus drawn, and Space then pressed a button nobody saw. Tab and
// Shift+Tab here pass over them, and the keys inside a dock that goes behind another, or is
// closed, go to the canvas.
class SeenFocusChain : public QObject
{
    Q_OBJECT

public:
    // Watches every dock the window has now; the window owns the watcher. home takes the keys
    // that a dock going out of sight held.
    static SeenFocusChain *install(QMainWindow *window, QWidget *home);
    // Moves the window's focus to the next stop (Tab) or the one before (Shift+Tab); false when
    // there is no other. The window's focusNextPrevChild hands over to it.
    bool step(bool next);

private:
    SeenFocusChain(QMainWindow *window, QWidget *home);
    QWidget *nextStop(bool next) const;
    bool takesTab(QWidget *test, const QWidget *from, bool next) const;
    void dockVisibilityChanged(QDockWidget *dock, bool visible);

    QMainWindow *m_window;
    QWidget *m_home;
};
