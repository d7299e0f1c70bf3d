/*
 * Aligns a tool's point to guide lines and draws those lines. An update searches for a guide, lets
 * it compete with the snap already found, and moves the point when the guide wins; painting then
 * uses the stored result. A repaint is requested only when the visible guides change.
 */
#include "UIToolWithGuides.h"

#include "EditWindow.h"
#include "Snapping.h"

#include <QPainter>
#include <QPen>

void UIToolWithGuides::updateGuides(bool enabled, bool skipSelected, SnapResult *current,
                                    Point2 &point)
{
    if (!enabled) {
        // One repaint erases the lines when guides are switched off; later calls cost nothing.
        if (guidesVisible)
            repaintRequested = true;
        guidesVisible = false;
        return;
    }
    const bool wasVisible = guidesVisible;
    const int oldBits = alignmentBits;
    const bool oldH = horizontalGuide, oldV = verticalGuide;
    const float oldX = guideX, oldY = guideY;

    SnapResult guide;
    FindAlignmentGuide(viewState(), skipSelected, point, &guide, canvasPrefs());
    guidesVisible = false;
    // A guide yields to a real snap that is at least as close. With the guide 2 away, a snap at
    // distance 3 loses and one at distance 1 or 2 wins.
    const bool beatsCurrent = !current || current->kind == SnapKind_None
            || current->kind == SnapKind_Grid
            || (current->point - point).length() > guide.distance;
    if (guide.kind != SnapKind_None && beatsCurrent) {
        guidesVisible = true;
        horizontalGuide = guide.kind == SnapKind_HorizontalGuide
                || guide.kind == SnapKind_BothGuides;
        verticalGuide = guide.kind == SnapKind_VerticalGuide || guide.kind == SnapKind_BothGuides;
        guideX = guide.point.x;
        guideY = guide.point.y;
        alignmentBits = guide.secondIndex & 0xF;
        // The two low bits move x and the next two move y: 4 changes y alone, 5 changes both. The
        // caller's snap result is shifted along, so it agrees with the point.
        if (alignmentBits & 3) {
            point.x = guideX;
            if (current)
                current->point.x = guideX;
        }
        if (alignmentBits & 12) {
            point.y = guideY;
            if (current)
                current->point.y = guideY;
        }
    }
    // While no guide is visible, differences in the stored values don't matter.
    if (guidesVisible != wasVisible
        || (guidesVisible
            && (alignmentBits != oldBits || horizontalGuide != oldH || verticalGuide != oldV
                || guideX != oldX || guideY != oldY)))
        repaintRequested = true;
}

void UIToolWithGuides::paintGuides(QPainter *painter)
{
    if (!guidesVisible || !painter || !canvas)
        return;
    const QPen previous = painter->pen();
    painter->setPen(QPen(QColor(64, 0, 255, 96), 1));
    if (horizontalGuide) {
        // The line ends are fixed world coordinates, from -10000 to 20000, rather than the edges
        // of the view.
        painter->drawLine(canvas->worldToScreen(Point2(-10000, guideY)).toQPointF(),
                          canvas->worldToScreen(Point2(20000, guideY)).toQPointF());
    }
    if (verticalGuide) {
        painter->drawLine(canvas->worldToScreen(Point2(guideX, -10000)).toQPointF(),
                          canvas->worldToScreen(Point2(guideX, 20000)).toQPointF());
    }
    painter->setPen(previous);
}
