/*
 * Finds the help page for a point on the screen. Over the canvas the active tool's page comes
 * first; otherwise, or when that tool has no page, a fixed table of toolbars, buttons and docks is
 * searched from the top, and the first visible widget under the point wins. An empty string means
 * there is no page. The table names widgets and actions by object name, so renaming one of them in
 * the window silently drops its help entry.
 */
#include "ContextHelp.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace ContextHelp {

// Built at the first call and shared afterwards. Order matters: a row without an action covers its
// whole container, so it must stand below that container's button rows. Over the Group button of
// tbArrangement the "actionGroup" row answers; elsewhere on that bar the last row does.
const QVector<Entry> &table()
{
    static const QVector<Entry> entries = {
        {"tbTools", "actionSelect", "/UI/CreationTools.html#selection-tool"},
        {"tbTools", "actionDraw_Lines", "/UI/CreationTools.html#draw-lines-tool"},
        {"tbTools", "actionRectangle", "/UI/CreationTools.html#rectangle-tool"},
        {"tbTools", "actionEllipse", "/UI/CreationTools.html#ellipse-tool"},
        {"tbTools", "actionPolygon", "/UI/CreationTools.html#polygon-tool"},
        {"tbTools", "actionEditNodes", "/Tools/EditNodes.html"},
        {"tbTools", "actionEditText", "/UI/FontsAndText.html"},
        {"tbTools", "actionMeasure", "/Tools/MeasureTool.html"},
        {"tbBoolTools", "actionOffset", "/ModifierTools.html#offset"},
        {"tbBoolTools", "actionWeld_Shapes", "/ModifierTools.html#weld"},
        {"tbBoolTools", "actionBoolean_Tools", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionUnion", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionSubtract", "/ModifierTools.html#boolean-subtract"},
        {"tbBoolTools", "actionIntersection", "/ModifierTools.html#boolean-intersection"},
        {"tbBoolTools", "actionGrid_Array", "/ModifierTools.html#grid-array"},
        {"tbBoolTools", "actionCircularArray", "/ModifierTools.html#radial-array-circular-array"},
        {"tbBoolTools", "actionStart_Points", "/ModifierTools.html#start-point-editor"},
        {"tbBoolTools", "actionRound_Corners", "/ModifierTools.html#radiused-corners"},
        {"dwCuts", nullptr, "/UI/CutsAndLayers.html"},
        {"dwLaser", nullptr, "/UI/LaserWindow.html"},
        {"dwMove", nullptr, "/UI/MoveWindow.html"},
        {"dwConsole", nullptr, "/UI/ConsoleWindow.html"},
        {"dwShapeProperties", nullptr, "/UI/ShapeProperties.html"},
        {"dwCutLibrary", nullptr, "/UI/MaterialLibrary.html"},
        {"dwCamera", nullptr, "/Camera/index.html"},
        {"dwLaserFiles", nullptr, "/UI/FileListWindow.html"},
        {"dwVariableText", nullptr, "/Tools/VariableText.html"},
        {"tbCutPalette", nullptr, "/BeginnerUITour.html#color-palette"},
        {"tbArrangement", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangement", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbNumericEdits", nullptr, "/UI/NumericEdits.html"},
        {"tbText", nullptr, "/UI/FontsAndText.html"},
        {"tbMain", "actionPreview", "/UI/Preview.html"},
        {"tbMain", "actionDevice_Settings", "/UI/DeviceSettings.html"},
        {"tbArrangeLong", nullptr, "/UI/ArrangementToolbar.html"},
        {"tbArrangement", nullptr, "/UI/ArrangementToolbar.html"},
    };
    return entries;
}

// An unlisted tool gives an empty string, which sends pageAt on to the table.
QString toolPage(int tool)
{
    switch (tool) {
    case 2: return QStringLiteral("/UI/CreationTools.html#draw-lines-tool");
    case 3: return QStringLiteral("/UI/CreationTools.html#rectangle-tool");
    case 4: return QStringLiteral("/UI/CreationTools.html#ellipse-tool");
    case 5: return QStringLiteral("/UI/CreationTools.html#polygon-tool");
    case 6: return QStringLiteral("/UI/FontsAndText.html");
    case 7: return QStringLiteral("/UI/CreationTools.html#click-to-move-tool");
    case 11: return QStringLiteral("/Tools/EditNodes.html");
    default: return QString();
    }
}

bool underPointer(const QWidget *widget, QPoint global)
{
    // isVisible() is also false when a parent is hidden, so the contents of a closed dock do not
    // match.
    if (!widget || !widget->isVisible())
        return false;
    // Compared in global coordinates: a button at (100, 50) sized 20 by 20 takes x from 100 to 119
    // and y from 50 to 69.
    const QRect frame(widget->mapToGlobal(QPoint(0, 0)), widget->frameSize());
    return frame.contains(global);
}

QString pageAt(const QMainWindow *window, QPoint global, bool overCanvas, int tool)
{
    if (overCanvas) {
        const QString page = toolPage(tool);
        if (!page.isEmpty())
            return page;
    }
    if (!window)
        return QString();
    for (const Entry &e : table()) {
        QWidget *container = window->findChild<QWidget *>(QLatin1String(e.container));
        const QWidget *target = container;
        if (e.action) {
            auto *bar = qobject_cast<QToolBar *>(container);
            QAction *action = window->findChild<QAction *>(QLatin1String(e.action));
            // An action has a separate button on each bar that shows it, so the bar is asked for
            // its own. A missing bar or action, or an action not on this bar, gives null, which
            // underPointer turns down, and the search goes on to the next row.
            target = bar && action ? bar->widgetForAction(action) : nullptr;
        }
        if (underPointer(target, global))
            return QString::fromLatin1(e.page);
    }
    return QString();
}

} // namespace ContextHelp
