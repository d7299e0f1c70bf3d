#pragma once

#include "Point2.h"

#include <QImage>
#include <QPixmap>
#include <QTransform>

// A camera picture shown under the design, placed in world millimetres.
class BackgroundCapture
{
public:
    QPixmap pixmap;
    QImage image;
    float displayWidth = 0.0f;
    float displayHeight = 0.0f;
    Point2 offset;
    QTransform transform;
};
