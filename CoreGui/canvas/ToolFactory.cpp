/*
 * Maps tool ids to names and creates the tool for an id. Two tables run in parallel, both indexed
 * by id minus one: fixed names, and makers that can be registered at run time. Creation asks the
 * maker table first, then the built-in classes, and falls back to a placeholder for an id that has
 * just a name. The maker table is shared by the whole program and has no locking.
 */
#include "ToolFactory.h"

#include "AddTabsTool.h"
#include "BarCodeTool.h"
#include "EllipseTool.h"
#include "FilletTool.h"
#include "LineTool.h"
#include "MeasureTool.h"
#include "NodeEditTool.h"
#include "NodeHighlightTool.h"
#include "PathTreeTool.h"
#include "PlaceholderTool.h"
#include "PolygonTool.h"
#include "PositionLaserTool.h"
#include "RectTool.h"
#include "ScissorTool.h"
#include "SelectionTool.h"
#include "ShapeMakerTool.h"
#include "SlotResizerTool.h"
#include "StartPointsTool.h"
#include "TextTool.h"
#include "TwoPointRotateTool.h"
#include "ViewDragTool.h"
#include "WarpTools.h"

#include <QtGlobal>

namespace {

// The order must follow the tool ids: id 14 reads index 13, "Two Point Rotate". A name left out at
// the end would still compile and leave a null entry.
constexpr const char *ToolNames[ToolId_Last] = {
    "Selection", "Line", "Rectangle", "Ellipse", "Polygon", "Text", "PositionLaser",
    "Fillet", "BarCode", "ViewDrag", "NodeEdit", "NodeHighlight", "StartPoints",
    "Two Point Rotate", "Warp", "Deform", "ShapeMaker", "Scissor", "AddTabs", "Measure",
    "SlotResizer", "PathTree",
};

// Null marks a free slot, which is why registration refuses a null maker.
ToolMaker RegisteredMakers[ToolId_Last] = {};

} // namespace

bool RegisterToolMaker(int id, ToolMaker maker)
{
    if (id < 1 || id > ToolId_Last || !maker)
        return false;
    // The first maker stays. Replacing it takes an unregister call before the new registration.
    if (RegisteredMakers[id - 1]) {
        qWarning("A tool maker for id %d is registered already", id);
        return false;
    }
    RegisteredMakers[id - 1] = maker;
    return true;
}

bool UnregisterToolMaker(int id)
{
    if (id < 1 || id > ToolId_Last || !RegisteredMakers[id - 1])
        return false;
    RegisteredMakers[id - 1] = nullptr;
    return true;
}

const char *ToolName(int id)
{
    if (id < 1 || id > ToolId_Last)
        return nullptr;
    return ToolNames[id - 1];
}

UITool *CreateTool(int id, EditWindow *canvas)
{
    // A registered maker overrides the built-in class as well, and its result is returned as it
    // is, with no fallback when it is null.
    if (id >= 1 && id <= ToolId_Last && RegisteredMakers[id - 1])
        return RegisteredMakers[id - 1](canvas);
    switch (id) {
    case ToolId_Selection:
        return new SelectionTool(canvas);
    case ToolId_Line:
        return new LineTool(canvas);
    case ToolId_Rectangle:
        return new RectTool(canvas);
    case ToolId_Ellipse:
        return new EllipseTool(canvas);
    case ToolId_Polygon:
        return new PolygonTool(canvas);
    case ToolId_Text:
        return new TextTool(canvas);
    case ToolId_PositionLaser:
        return new PositionLaserTool(canvas);
    case ToolId_BarCode:
        return new BarCodeTool(canvas);
    case ToolId_TwoPointRotate:
        return new TwoPointRotateTool(canvas);
    case ToolId_Measure:
        return new MeasureTool(canvas);
    case ToolId_NodeEdit:
        return new NodeEditTool(canvas);
    case ToolId_NodeHighlight:
        return new NodeHighlightTool(canvas);
    case ToolId_Scissor:
        return new ScissorTool(canvas);
    case ToolId_ViewDrag:
        return new ViewDragTool(canvas);
    case ToolId_PathTree:
        return new PathTreeTool(canvas);
    case ToolId_StartPoints:
        return new StartPointsTool(canvas);
    case ToolId_AddTabs:
        return new AddTabsTool(canvas);
    case ToolId_Warp:
        return new WarpTool(canvas);
    case ToolId_Deform:
        return new DeformTool(canvas);
    case ToolId_ShapeMaker:
        return new ShapeMakerTool(canvas);
    case ToolId_Fillet:
        return new FilletTool(canvas);
    case ToolId_SlotResizer:
        return new SlotResizerTool(canvas);
    default:
        break;
    }
    // Reached by ids without a case above. The name lookup doubles as the range check, so 0 or 23
    // yields null.
    if (const char *name = ToolName(id))
        return new PlaceholderTool(canvas, name);
    return nullptr;
}
