/*
 * Rebuilds the window's default arrangement by taking tool bars and docks out, adding them back in
 * a fixed order and then deciding which are shown. resetAll() handles the bars, has resetDocks()
 * place the docks, and then calls fitDocks(); that order matters because resetDocks() shows
 * Console, Laser Files and Move whatever the protocol offers. No state is kept between calls, and
 * a null bar or dock is skipped.
 */
#include "DefaultDockLayout.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QToolBar>

namespace {

void placeSmall(QDockWidget *dock)
{
    if (dock)
        dock->setGeometry(10, 10, dock->minimumWidth(), dock->minimumHeight());
}

void tabify(QMainWindow *window, QDockWidget *first, QDockWidget *second)
{
    if (first && second) {
        window->tabifyDockWidget(first, second);
        second->setFloating(false);
    }
}

} // namespace

void DefaultDockLayout::resetDocks(QMainWindow *window, const Docks &d, bool lasersWithCuts)
{
    for (QDockWidget *dock : {d.cuts, d.laser, d.move, d.console, d.laserFiles, d.variableText, d.shapeProperties,
                              d.cutLibrary})
        if (dock)
            window->removeDockWidget(dock);
    // removeDockWidget() also hides a dock, so the ones in the default view have to be shown
    // again.
    for (QDockWidget *dock : {d.cuts, d.laser, d.move, d.console, d.laserFiles, d.cutLibrary})
        if (dock)
            dock->show();
    // Hidden docks are still tabbed onto Cuts below, so that they open there when shown later.
    for (QDockWidget *dock : {d.variableText, d.shapeProperties, d.camera})
        if (dock)
            dock->hide();
    for (QDockWidget *dock : {d.cuts, d.laser, d.move, d.console, d.camera, d.laserFiles, d.variableText,
                              d.shapeProperties, d.cutLibrary})
        placeSmall(dock);
    // Cuts anchors the tab group, so without it the docks are not added back here.
    if (!d.cuts)
        return;
    window->addDockWidget(Qt::RightDockWidgetArea, d.cuts);
    d.cuts->setFloating(false);
    for (QDockWidget *dock : {d.move, d.console, d.laserFiles, d.camera, d.variableText, d.shapeProperties})
        tabify(window, d.cuts, dock);
    d.cuts->raise();
    if (lasersWithCuts) {
        tabify(window, d.cuts, d.laser);
        tabify(window, d.cuts, d.cutLibrary);
        // The last tab added is the one shown: the layers come first.
        d.cuts->raise();
    } else if (d.laser) {
        // Laser starts a second group in the right area, and the cut library becomes a tab of that
        // group instead of the Cuts one.
        window->addDockWidget(Qt::RightDockWidgetArea, d.laser);
        d.laser->setFloating(false);
        tabify(window, d.laser, d.cutLibrary);
        d.laser->raise();
    }
}

void DefaultDockLayout::resetAll(QMainWindow *window, const Docks &d, const Bars &b, bool lasersWithCuts,
                                 const Capabilities &caps)
{
    const QList<QToolBar *> bars = {b.main, b.tools, b.boolTools, b.arrangement, b.arrangeLong,
                                    b.numericEdits, b.text, b.cutPalette, b.modes, b.docking};
    for (QToolBar *bar : bars)
        if (bar)
            window->removeToolBar(bar);
    if (d.artBrowser)
        window->removeDockWidget(d.artBrowser);
    // Bars join their area in table order. The break before numericEdits gives two top rows: main,
    // arrangement, arrangeLong, then numericEdits, text, modes, docking.
    const struct { Qt::ToolBarArea area; QToolBar *bar; bool breakBefore; } order[] = {
        {Qt::TopToolBarArea, b.main, false},        {Qt::TopToolBarArea, b.arrangement, false},
        {Qt::TopToolBarArea, b.arrangeLong, false}, {Qt::TopToolBarArea, b.numericEdits, true},
        {Qt::TopToolBarArea, b.text, false},        {Qt::BottomToolBarArea, b.cutPalette, false},
        {Qt::LeftToolBarArea, b.tools, false},      {Qt::LeftToolBarArea, b.boolTools, false},
        {Qt::TopToolBarArea, b.modes, false},       {Qt::TopToolBarArea, b.docking, false},
    };
    for (const auto &o : order) {
        if (o.breakBefore)
            window->addToolBarBreak(o.area);
        if (o.bar)
            window->addToolBar(o.area, o.bar);
    }
    if (d.artBrowser) {
        d.artBrowser->hide();
        placeSmall(d.artBrowser);
    }
    resetDocks(window, d, lasersWithCuts);
    if (d.artBrowser) {
        window->addDockWidget(Qt::LeftDockWidgetArea, d.artBrowser);
        d.artBrowser->setFloating(false);
        d.artBrowser->hide();
    }
    // Removal hid the bars. arrangeLong keeps its place in the first row but stays hidden.
    for (QToolBar *bar : bars)
        if (bar)
            bar->setVisible(bar != b.arrangeLong);
    fitDocks(d, caps);
    hideEmptyTabBars(window);
}

void DefaultDockLayout::hideEmptyTabBars(QMainWindow *window)
{
    // The window keeps the tab bar of a group it laid out before; left shown with no tabs, it
    // takes Tab with nothing to show for it.
    for (QTabBar *tabs : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (tabs->count() == 0)
            tabs->hide();
}

void DefaultDockLayout::fitDocks(const Docks &d, const Capabilities &caps)
{
    const bool console = caps.hasProtocol && caps.console;
    if (d.console) {
        d.console->setEnabled(console);
        d.console->setVisible(console);
    }
    if (d.laserFiles) {
        d.laserFiles->setVisible(caps.controllerFiles);
        // The dock's own switch, the one choosing a device sets again: its contents left
        // disabled here stayed so for every controller chosen later.
        d.laserFiles->setEnabled(caps.controllerFiles);
    }
    // Default capabilities have galvo false, so the hasProtocol test is what hides Move when there
    // is no protocol.
    const bool move = caps.hasProtocol && !caps.galvo;
    if (d.move) {
        d.move->setVisible(move);
        d.move->setEnabled(move);
    }
}

// Does nothing unless numericEdits starts a row of its own. Bars outside the top area, or with a
// break before them, stay where they are.
void DefaultDockLayout::fitBarsToNarrowScreen(QMainWindow *window, const Bars &b)
{
    if (!b.numericEdits || !window->toolBarBreak(b.numericEdits))
        return;
    QList<QToolBar *> moved;
    for (QToolBar *bar : {b.modes, b.docking})
        if (bar && window->toolBarArea(bar) == Qt::TopToolBarArea && !window->toolBarBreak(bar)) {
            moved.append(bar);
            // isVisibleTo() answers correctly even before the window itself is shown. The state is
            // read first because removeToolBar() hides the bar.
            const bool shown = bar->isVisibleTo(window);
            window->removeToolBar(bar);
            // Before the second row's first bar, then that row's break moves behind them.
            window->insertToolBar(b.numericEdits, bar);
            bar->setVisible(shown);
        }
    if (moved.isEmpty())
        return;
    // The second row now reads modes, docking, numericEdits, text. Dropping the break before modes
    // joins it to the first row, and the new break before numericEdits splits the rest off again.
    window->removeToolBarBreak(moved.first());
    window->insertToolBarBreak(b.numericEdits);
}
