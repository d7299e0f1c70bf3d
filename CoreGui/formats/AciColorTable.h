#pragma once

#include <QColor>
#include <QtGlobal>

// Red, green and blue of the DXF colour numbers 0 to 255: the AutoCAD Color Index palette with
// entry 7 black instead of white, and entry 0 black.
extern const quint8 AciColorTable[256][3];

// The table's colour of a DXF colour number; entry 0 for a number outside the table.
QColor aciColor(int number);
