#pragma once

#include <QObject>

class QMainWindow;

// Keeps the whole titles on the tabs of a main window's tabbed docks: the window's own tab bars
// elide them ("Mo…", "Co…") once the dock is narrower than its tabs; these scroll instead.
class DockTabTexts : public QObject
{
    Q_OBJECT

public:
    // Watches the window for the tab bars its layout makes; the window owns the watcher.
    static DockTabTexts *install(QMainWindow *window);
    // Applies the policy to the tab bars the window has now.
    static void applyTo(QMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DockTabTexts(QMainWindow *window);
};
