#pragma once

#include "NodeRef.h"
#include "SegmentHit.h"
#include "UITool.h"

#include <QVector>

#include <memory>

class PathShape;
class QTimerEvent;
class Shape;
class UndoGroup;
class UndoNode;

// Tool 11: edits the nodes, handles and segments of the selected paths. It keeps its own
// selection of nodes, drags nodes and handles, bends segments, inserts nodes with Ctrl+click,
// closes and joins open paths by dropping an end on an end, and runs the node key commands.
class NodeEditTool : public UITool
{
public:
    enum Mode : int {
        Mode_Idle = 0,
        Mode_Box = 1,
        Mode_NodeDrag = 2,
        Mode_Bend = 3,
    };

    explicit NodeEditTool(EditWindow *canvas);
    ~NodeEditTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool hasActiveEdit() override { return m_buttonDown; }
    bool isIdle() override { return !m_buttonDown; }
    bool finishEdit() override;
    void paint(QPainter *painter) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "NodeEdit"; }

    // Share of a bend that the end handle takes for a press at curve parameter t.
    static float BendWeight(float t);
    // Turns line segment i into a cubic with handles a quarter of the way along. Into group
    // when given (not pushed); else pushed as the group "Smooth Line". False for a curve.
    static bool convertSegmentToCurve(PathShape *path, int segment, UndoGroup *group);

    int mode() const { return m_mode; }
    const QVector<NodeRef> &nodes() { pruneNodes(); return m_nodes; }
    void setNodes(const QVector<NodeRef> &nodes) { m_nodes = nodes; }
    bool constrained() const { return m_constrained; }
    Point2 anchor() const { return m_anchor; }

private:
    void drag();
    void dragNodes();
    void dragBend();
    void hoverSnap(Point2 &q);
    void release();
    void joinOrClose();
    void click(Point2 q);
    void dropLive();
    // Drops entries whose shape is no longer in the document, before any use of them.
    void pruneNodes();
    void refreshSavedNodes();
    void removeNodesOf(Shape *shape);
    // The vertex edit a move of the entry by delta (local units) makes.
    static bool editFor(const NodeRef &entry, Point2 delta, struct VertexEdit &out);
    bool nudge(int key, Qt::KeyboardModifiers mods);
    void deleteCommand();
    void cornerCommand();
    void insertCommand(bool middle);
    void lineCommand();
    void smoothCommand();
    void breakCommand();
    void trimCommand();
    void alignCommand();
    void extendCommand();
    // The steps that extend the open end at vertex onto the nearest crossing along its
    // direction, up to 10000 units away; none when nothing is in the way.
    static void extendPathEnd(int vertex, PathShape *path, QVector<UndoNode *> &steps);
    void smoothNode(PathShape *path, int vertex);
    float pixels(float mm) const;

    Point2 m_press;
    Point2 m_anchor;
    Point2 m_current;
    bool m_buttonDown = false;
    bool m_dragStarted = false;
    bool m_constrained = false;
    int m_mode = Mode_Idle;
    QVector<NodeRef> m_nodes;
    SegmentHit m_bendHit;
    float m_bendWeight = 0.0f;
    Shape *m_joinShape = nullptr;
    int m_joinVertex = -1;
    std::unique_ptr<UndoNode> m_live;
};
