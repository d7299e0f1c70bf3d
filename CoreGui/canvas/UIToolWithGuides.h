#pragma once

#include "UITool.h"

// A tool that also snaps to alignment guides through the bounds of other shapes.
class UIToolWithGuides : public UITool
{
public:
    using UITool::UITool;

    // Finds a guide near point; when it beats the current snap, moves the aligned
    // coordinates of point and current onto it.
    void updateGuides(bool enabled, bool skipSelected, SnapResult *current, Point2 &point);
    void paintGuides(QPainter *painter);

    float guideX = 0.0f;
    float guideY = 0.0f;
    int alignmentBits = 0;
    bool guidesVisible = false;
    bool horizontalGuide = false;
    bool verticalGuide = false;
};
