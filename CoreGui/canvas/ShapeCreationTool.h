#pragma once

#include "UIToolWithGuides.h"

#include <QRectF>

class CutLayer;
class UndoNode;

// The drag model that the rectangle, ellipse, polygon and bar code tools share: press on a
// corner (or, with Ctrl, the centre), drag out the box, release to create the shape.
class ShapeCreationTool : public UIToolWithGuides
{
public:
    using UIToolWithGuides::UIToolWithGuides;

    void mouseDown(Point2 world) override;
    // The drag update: the box follows Shift and Ctrl at once.
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    void paint(QPainter *painter) override;
    bool statusText(QString &text) override;

    Point2 startPoint;
    Point2 currentPoint;
    Point2 centre;
    Point2 size;
    bool square = false;
    bool pressed = false;

protected:
    // The bar code box is always square.
    virtual bool forcedSquare() const { return false; }
    // The cursor of a snap kind that is not one of the shared point cursors.
    virtual int otherSnapCursor() const { return Cursor_Arrow; }
    virtual int lineCentreCursor() const { return Cursor_LineCenter; }
    // Called on a release whose drag reached the threshold.
    virtual void create() = 0;
    // The preview of the box, in screen coordinates.
    virtual void paintPreview(QPainter *painter, const QRectF &box) = 0;
    // "w: …,  h: …" or "s: …"; the ellipse shows radii.
    virtual QString sizeText(bool inches) const;
    // Opens a group, pushes the creation step and selects the new shape.
    void createInGroup(UndoNode *step);
    static CutLayer *currentLayer();

private:
    void snap(Point2 &point, SnapResult *result);
    void dragUpdate();
};
