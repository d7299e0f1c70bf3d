#pragma once

#include <QList>

class QDockWidget;
class QMainWindow;
class QToolBar;

// Reset to Default Layout: the tool bars in their areas and the docks tabbed on the right.
class DefaultDockLayout
{
public:
    struct Docks
    {
        QDockWidget *cuts = nullptr;
        QDockWidget *laser = nullptr;
        QDockWidget *move = nullptr;
        QDockWidget *console = nullptr;
        QDockWidget *laserFiles = nullptr;
        QDockWidget *variableText = nullptr;
        QDockWidget *shapeProperties = nullptr;
        QDockWidget *camera = nullptr;
        QDockWidget *artBrowser = nullptr;
        QDockWidget *cutLibrary = nullptr;
    };
    struct Bars
    {
        QToolBar *main = nullptr, *tools = nullptr, *boolTools = nullptr, *arrangement = nullptr,
                 *arrangeLong = nullptr, *numericEdits = nullptr, *text = nullptr, *cutPalette = nullptr,
                 *modes = nullptr, *docking = nullptr;
    };
    // What the current protocol offers; without a protocol all false.
    struct Capabilities
    {
        bool hasProtocol = false;
        bool console = false;
        bool controllerFiles = false;
        bool galvo = false;
    };

    // With lasersWithCuts (a window taller than its screen) the Laser dock joins the Cuts tabs.
    static void resetDocks(QMainWindow *window, const Docks &d, bool lasersWithCuts);
    static void resetAll(QMainWindow *window, const Docks &d, const Bars &b, bool lasersWithCuts,
                         const Capabilities &caps);
    // The Console, Laser Files and Move docks as the protocol offers them.
    static void fitDocks(const Docks &d, const Capabilities &caps);
    // Hides the tab bars the window keeps shown with no tabs.
    static void hideEmptyTabBars(QMainWindow *window);
    // For a screen narrower than the window: the Modes and Docking bars end the first row of the
    // top bars, whose bars fold into their extension menus, instead of widening the second.
    static void fitBarsToNarrowScreen(QMainWindow *window, const Bars &b);
};
