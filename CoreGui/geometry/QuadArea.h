#pragma once

class Point2;

// Area and pixel density of the destination quads of the warp and the deform.
class QuadArea
{
public:
    // Twice the area of the closed quad a, b, c, d, always positive: a quad whose turns do not
    // all share one sign (folded into a bow-tie) is measured with a and b swapped.
    static double doubledArea(Point2 a, Point2 b, Point2 c, Point2 d);
    // Destination pixels per world unit that give the quad about as many pixels as a w x h
    // source; 0 when the quad has almost no area beside its bounding box (bw x bh), where the
    // scale would be unbounded.
    static double pixelScale(int w, int h, double doubledArea, double bw, double bh);
};
