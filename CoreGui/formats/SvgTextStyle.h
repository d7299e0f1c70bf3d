#pragma once

#include "Transform2.h"

#include <QColor>
#include <QString>

// What an SVG text element says about the look of its runs; every nested span reads a copy.
struct SvgTextStyle
{
    float size = 10.0f;         // font size in user units
    float letterSpacing = 0.0f; // per hundred of the size, as texts keep it
    QColor color;
    QString family;
    Transform2 transform;       // the element's own transform, then its parent's
    bool bold = false;
    int verticalAlign = 2;      // 0 top, 1 middle, 2 baseline
    int anchor = 0;             // 0 start, 1 middle, 2 end
};
