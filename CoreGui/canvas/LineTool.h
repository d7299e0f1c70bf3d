#pragma once

#include "PathVertex.h"
#include "UITool.h"

#include <QVector>

class PathShape;
class UndoNode;
struct VertexEdit;

// Tool 2: draws a path point by point. A click places a corner (or in smooth mode a smooth)
// point, a drag sets its handles; the rubber-band segment is an undo step made again on every
// pointer move. A line closes on its own first point, and starts from or ends on an end of an
// open path of the current layer, extending or joining it.
class LineTool : public UITool
{
public:
    explicit LineTool(EditWindow *canvas);
    ~LineTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool isIdle() override { return !pressed; }
    bool finishEdit() override;
    void paint(QPainter *painter) override;
    bool statusText(QString &text) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "Line"; }

    // Shift: the point held level, upright or diagonal from the anchor.
    static Point2 constrain(Point2 p, Point2 anchor);
    // The automatic handles of vertex i of the path; the closing form takes the path's last
    // vertex as the one before its first.
    static PathVertex smoothVertex(const PathShape *path, int i);
    static PathVertex closingSmoothVertex(const PathShape *path);

    // One flag for every line tool, toggled by H.
    static bool showNodes;

    struct FirstPoint
    {
        Point2 pos;
        bool smooth = false;
        Point2 dragControl;
        Point2 mirroredControl;
        bool handles = false;
    };

    bool pressed = false;
    bool dragging = false;
    bool lastDragged = false;
    bool smooth = false;
    bool smoothMode = false;
    FirstPoint first;
    int placed = 0;
    Point2 pressPoint;
    Point2 previousPoint;
    Point2 lastPoint;
    Point2 pointerPoint;
    Point2 dragControl;
    Point2 mirroredControl;
    Point2 savedDragControl;
    Point2 savedMirroredControl;
    Point2 lastRaw;
    PathShape *path = nullptr;
    PathShape *joinTarget = nullptr;
    bool reverseNeeded = false;
    bool attached = false;
    bool closed = false;
    UndoNode *ownStep = nullptr;
    int ownStepCount = 0;
    bool undoingOwnStep = false;
    int state = 0;
    int stateBeforeJoin = 0;
    int handleSize = 3;
    bool hintShown = false;

private:
    void snap(Point2 &p, SnapResult *result);
    void stateUpdate();
    void undoOwnStep();
    void takeOwnStep();
    // False, with the tool reset, when the line has left the design.
    bool lineStillThere();
    void firstSegmentUpdate();
    void addingUpdate();
    // Steps 2 to 6 of adding a point, shared by the extension.
    void addPoint(PathVertex n, QVector<VertexEdit> &edits);
    void extensionUpdate();
    void joinUpdate();
    void simplify();
    void reset();
    void showHint();
    void clearHint();
    void cursorForSnap();
    PathVertex pointerVertex() const;
};
