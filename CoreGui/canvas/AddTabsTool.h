#pragma once

#include "Rect2.h"
#include "SnapResult.h"
#include "UITool.h"

#include <QTransform>

class QPainter;
class Shape;

// The tab markers of one shape (a group's members): circles of 10 px, red where the tabs
// were placed by hand, green where they are automatic. Used by the tab tool and the canvas.
void PaintShapeTabs(QPainter *painter, const QTransform &view, const Rect2 &visible,
                    Shape *shape);

// Tool 19: edits the tabs of the selected shapes by hand. A click on an outline adds a tab,
// a drag moves one along it, Shift-click or a double click removes one, Ctrl-click removes
// all of the shape's; a click or band away from the outlines selects.
class AddTabsTool : public UITool
{
public:
    enum Mode { Mode_None = 0, Mode_Tab = 1, Mode_Band = 2, Mode_Cleared = 3 };
    enum DropKind { Drop_New = 0, Drop_Move = 1 };

    explicit AddTabsTool(EditWindow *canvas);
    // A tab picked up and not yet dropped goes back where it was.
    ~AddTabsTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool mouseDoubleClick(Point2 world) override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "AddTabs"; }

    // The tab of the shape (its picked-up one included) whose world position lies nearest
    // the point (shape coordinates), within radius world millimetres.
    bool findTabNear(Point2 point, Shape *shape, float radius, Point2 &found) const;
    // The outline of a shape that takes tabs within the kind's tolerance of the world point:
    // the shape and its outline point; tabNear tells whether a tab lies there already.
    Shape *findDropPoint(Point2 world, int kind, Point2 &outlinePoint, bool &tabNear) const;

    int mode() const { return m_mode; }
    bool moving() const { return m_moving; }
    Shape *tabShape() const { return m_tabShape; }
    Point2 tabPoint() const { return m_tabPoint; }

private:
    struct OutlineHit
    {
        Shape *shape = nullptr;
        int primitive = -1;
        float t = 0.0f;
        float distance = 1e26f;
    };
    OutlineHit outlineHit(Point2 world) const;
    // The point at the hit's parameter, in the shape's own coordinates.
    static Point2 outlinePoint(const OutlineHit &hit);
    static bool acceptsTabs(const Shape *shape);
    static float tabSize(const Shape *shape);
    void putBack();
    void moveTab(Shape *to, Point2 position);
    void releaseBand(Point2 p);

    Point2 m_pointer;
    Point2 m_press;
    Point2 m_bandEnd;
    int m_mode = Mode_None;
    bool m_pressed = false;
    bool m_doubleClicked = false;
    Shape *m_tabShape = nullptr;
    Point2 m_tabPoint;
    bool m_moving = false;
    Point2 m_movingFrom;
    // The shape the moving tab was taken from.
    Shape *m_pickedFrom = nullptr;
    SnapResult m_hoverSnap;
};
