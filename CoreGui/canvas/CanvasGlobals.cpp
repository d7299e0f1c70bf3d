/*
 * Defines the shared view scale and pick values with their starting settings.
 */
#include "CanvasGlobals.h"

float ViewMmPerPixel = 1.0f;
float ViewPixelsPerMm = 1.0f;
float NodePickRadius = 6.0f;
float CursorScale = 0.5f;
