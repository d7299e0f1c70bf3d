#pragma once

#include <QPoint>
#include <QString>
#include <QVector>

class QMainWindow;
class QWidget;

// F1 help for what lies under the pointer: the documentation page of a canvas tool, a tool bar
// button, a dock or a tool bar, looked up in one table, first match first.
namespace ContextHelp {

struct Entry
{
    const char *container; // object name of a tool bar or dock
    const char *action;    // the action's button in that tool bar; null: the whole container
    const char *page;      // path below the documentation's base address
};

// The table in the order it is tried.
const QVector<Entry> &table();

// The page of a canvas tool, empty for a tool without one (the selection tool among them).
QString toolPage(int tool);

// Only a shown widget counts, by its frame on the screen: a hidden dock catches nothing.
bool underPointer(const QWidget *widget, QPoint global);

// The page for the pointer at global over the window; empty when nothing matches.
QString pageAt(const QMainWindow *window, QPoint global, bool overCanvas, int tool);

} // namespace ContextHelp
