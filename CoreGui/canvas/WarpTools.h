#pragma once

#include "Rect2.h"
#include "ShapeDeformer.h"
#include "UITool.h"

#include <QVector>

#include <functional>
#include <memory>

class ProjectDocument;
class Shape;
class QTransform;
class UndoGroup;

// What the warp and deform tools share: handles on the selection's bounds, their drag with
// snapping and symmetry, and the replacement of the selection by the reshaped copies. The
// replacement is one undo group that stays with the tool, undone before every new result,
// and goes into the history when the tool ends.
class WarpHandles
{
public:
    // columns x rows handles; the warp has 2 x 2, the deform 4 x 4.
    WarpHandles(UITool *tool, int columns, int rows, const QString &groupName);
    ~WarpHandles();

    void mouseDown(Point2 p);
    void refresh();
    void mouseMove(Point2 p);
    void mouseUp(Point2 p);
    bool mouseDoubleClick(Point2 p);

    // The nearest handle by hit index within 10 px; -1 for none.
    int hitTest(Point2 p) const;
    int storageIndex(int hit) const { return (hit % m_columns) * m_rows + hit / m_columns; }
    // The handles in storage order as the result uses them: the symmetry rule applied while
    // dragging.
    QVector<Point2> effectiveHandles() const;
    // The mirrored partner of the grabbed handle follows it under exactly Shift (left to right)
    // or exactly Alt (top to bottom).
    void applySymmetry(QVector<Point2> &handles, Qt::KeyboardModifiers mods) const;
    // Recomputes the result from the sources; no result while the handles stand where they
    // started.
    void recompute(bool preview);
    void paintHandles(QPainter *painter, const QVector<Point2> &handles);

    // Makes the copies from the sources with the handles in storage order.
    std::function<QVector<Shape *>(const Rect2 &, const QVector<Point2> &,
                                   const QVector<Shape *> &, bool preview)> compute;

    UITool *tool;
    Rect2 box;
    QVector<Point2> initial;
    QVector<Point2> current;
    Point2 pointer;
    Point2 raw;
    int grabbed = -1;
    bool dragging = false;
    bool moved = false;
    QVector<Shape *> sources;
    std::unique_ptr<UndoGroup> pending;
    // The document the pending group works in.
    ProjectDocument *document = nullptr;

private:
    void followHitCursor();
    void setPointCursor();

    int m_columns;
    int m_rows;
    QString m_groupName;
};

// A tool whose pointer drags the handles; the warp and the deform differ in their grid,
// the reshaping and the frame drawn between the handles.
class WarpHandlesTool : public UITool
{
public:
    WarpHandlesTool(EditWindow *canvas, int columns, int rows, const QString &groupName,
                    const QString &status);

    void mouseDown(Point2 p) override { m_handles.mouseDown(p); }
    void refresh() override { m_handles.refresh(); }
    void mouseMove(Point2 p) override { m_handles.mouseMove(p); }
    void mouseUp(Point2 p) override { m_handles.mouseUp(p); }
    bool isIdle() override { return false; }
    bool mouseDoubleClick(Point2 p) override { return m_handles.mouseDoubleClick(p); }
    void paint(QPainter *painter) override;
    bool statusText(QString &text) override;

    WarpHandles &handles() { return m_handles; }

protected:
    // The lines between the handles (in storage order), with the overlay pen already set.
    virtual void paintFrame(QPainter *painter, const QVector<Point2> &handles,
                            const QTransform &view) = 0;

    WarpHandles m_handles;

private:
    QString m_status;
};

// Tool 15: drags the four corners of the selection's bounds; the selection follows bilinearly.
class WarpTool : public WarpHandlesTool
{
public:
    explicit WarpTool(EditWindow *canvas);
    // A changed result becomes the undo step "Warp shapes".
    ~WarpTool() override;

    const char *name() const override { return "Warp"; }

protected:
    void paintFrame(QPainter *painter, const QVector<Point2> &handles,
                    const QTransform &view) override;
};

// Tool 16: drags a 4 x 4 grid of points at thirds of the selection's bounds; the selection
// follows the Bezier patch they span.
class DeformTool : public WarpHandlesTool
{
public:
    explicit DeformTool(EditWindow *canvas);
    // A changed result becomes the undo step "Deform shapes".
    ~DeformTool() override;

    const char *name() const override { return "Deform"; }

protected:
    void paintFrame(QPainter *painter, const QVector<Point2> &handles,
                    const QTransform &view) override;

private:
    ShapeDeformer m_deformer;
};
