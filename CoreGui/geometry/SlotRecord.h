#pragma once

#include <QtGlobal>

class Shape;

// One slot, notch or tab the slot resizer found, or a whole rectangle that is one.
struct SlotRecord
{
    Shape *shape = nullptr;
    // Notch: its bottom primitive; rectangle: 0 when the first pair of sides matched, 1 the second.
    qint32 index = 0;
    // Notch: 0 when its bottom (the width) matched, 1 when its two sides (the depth); rectangle: 0.
    quint8 kind = 0;
    quint8 reversed = 0;      // the outline's signed area is negative
    quint8 isRectangle = 0;
    float scale = 1.0f;       // rectangle: new size over the matched side; notch: 1
};
