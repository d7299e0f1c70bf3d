#pragma once

class EditWindow;

// Program-wide canvas values, GUI thread only.

// Millimetres per screen pixel and its inverse, published by every view transform rebuild.
extern float ViewMmPerPixel;
extern float ViewPixelsPerMm;
// Pixel radius for picking nodes and handles, and the scale of the tool cursors; set from
// "NodeCursorSize" whenever a tool is created.
extern float NodePickRadius;
extern float CursorScale;
// The main window's canvas; null while there is none.
extern EditWindow *CurrentEditWindow;
