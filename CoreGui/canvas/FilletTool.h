#pragma once

#include "Point2.h"
#include "UITool.h"

#include <QVector>

class PathShape;
class Shape;

// One straight piece of a primitive beside a corner and the same piece moved inwards by the
// radius; the parameters are those of its ends on the primitive.
struct FilletOffsetSegment
{
    Point2 start;
    Point2 end;
    Point2 offsetStart;
    Point2 offsetEnd;
    float startT = 0.0f;
    float endT = 0.0f;
    int primitive = -1;
};

// Tool 8: hovering over a corner of a selected path, rectangle or polygon shows whether it can
// be rounded with the Radius entry's value; a click rounds it, a click on a rounding made here
// takes it away, and clicks or drags elsewhere choose the selection among such shapes.
class FilletTool : public UITool
{
public:
    enum HoverResult { Hover_CanRound = 0, Hover_Nothing = 1, Hover_NoRoom = 2, Hover_Curved = 3 };

    explicit FilletTool(EditWindow *canvas);
    ~FilletTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool hasActiveEdit() override { return m_dragging; }
    void paint(QPainter *painter) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "Fillet"; }

    // The corner at the vertex between two lines, in world coordinates.
    int checkLineCorner(Shape *shape, int vertex, float r);
    // The construction through offset polylines for corners with curves or little room.
    int generalCorner(Shape *shape, int vertex, float r);
    bool roundCorner(Shape *shape, int vertex);
    bool roundLineCorner(PathShape *path, int vertex);
    bool roundGeneralCorner(PathShape *path);
    // Whether the primitive is one arc of a run of arcs that rounds a corner between two lines;
    // sets the run.
    bool findRounding(Shape *shape, int primitive);
    bool removeRounding(Shape *shape);

    bool cornerSide(PathShape *path, int after, int before) const;
    void offsetPrimitive(PathShape *path, int prim, bool forward, bool side, float r,
                         QVector<FilletOffsetSegment> &out) const;
    // Points with their parameters, the start and end included.
    static void flattenCurve(const Point2 c[4], QVector<Point2> &points, QVector<float> &params);
    bool primitiveArc(PathShape *path, int prim, Point2 &centre, double &radius) const;
    float primitiveParameterNear(PathShape *path, int prim, Point2 p) const;

    float radius() const;
    int hoverResult() const { return m_hoverResult; }
    bool twoLine() const { return m_twoLine; }
    Point2 generalCentre() const { return m_centre; }
    int runFirst() const { return m_runFirst; }
    int runLast() const { return m_runLast; }

private:
    struct Near
    {
        float nodeDistance = 1e26f;
        Shape *nodeShape = nullptr;
        int vertex = -1;
        float pathDistance = 1e26f;
        Shape *pathShape = nullptr;
        int primitive = -1;
    };
    Near findNear(Point2 p, bool nodes, bool paths) const;
    QVector<Shape *> eligible() const;
    void selectAt(Point2 release);
    // The four points of a primitive in world coordinates (a line's handles are its ends).
    void worldPrim(PathShape *path, int prim, Point2 out[4], bool &cubic) const;

    Point2 m_hover;
    Point2 m_current;
    bool m_dragging = false;
    int m_hoverResult = Hover_NoRoom;
    bool m_twoLine = false;
    Point2 m_centre;
    int m_afterPrim = -1;
    int m_beforePrim = -1;
    float m_afterT = 0.0f;
    float m_beforeT = 0.0f;
    bool m_side = false;
    Shape *m_picked = nullptr;
    int m_pickedVertex = -1;
    int m_pickedRounding = -1;
    int m_runFirst = -1;
    int m_runLast = -1;
};
