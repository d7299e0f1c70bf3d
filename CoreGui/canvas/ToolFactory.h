#pragma once

class EditWindow;
class UITool;

// The canvas tool ids 1 to 22; any other id means no tool.
enum ToolId : int {
    ToolId_Selection = 1,
    ToolId_Line = 2,
    ToolId_Rectangle = 3,
    ToolId_Ellipse = 4,
    ToolId_Polygon = 5,
    ToolId_Text = 6,
    ToolId_PositionLaser = 7,
    ToolId_Fillet = 8,
    ToolId_BarCode = 9,
    ToolId_ViewDrag = 10,
    ToolId_NodeEdit = 11,
    ToolId_NodeHighlight = 12,
    ToolId_StartPoints = 13,
    ToolId_TwoPointRotate = 14,
    ToolId_Warp = 15,
    ToolId_Deform = 16,
    ToolId_ShapeMaker = 17,
    ToolId_Scissor = 18,
    ToolId_AddTabs = 19,
    ToolId_Measure = 20,
    ToolId_SlotResizer = 21,
    ToolId_PathTree = 22,
    ToolId_Last = ToolId_PathTree,
};

using ToolMaker = UITool *(*)(EditWindow *canvas);

// Puts the maker of a built tool in place of the stand-in for its id; false, and nothing
// changed, for an id outside 1 to 22 or one that already has a maker.
bool RegisterToolMaker(int id, ToolMaker maker);
// Takes a registered maker away again; false when the id had none.
bool UnregisterToolMaker(int id);

// The name text of a tool id; null for an id without a tool.
const char *ToolName(int id);
// A new tool of the id for the canvas, owned by the caller; null for an id without a tool.
UITool *CreateTool(int id, EditWindow *canvas);
