#pragma once

#include "Rect2.h"
#include "SelectionHandle.h"
#include "UIToolWithGuides.h"

#include <QCursor>
#include <QImage>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Prefs;
class QTimerEvent;
class Shape;
class UndoNode;

// Tool 1, the canvas's default: selects shapes by click and band, drags out guide lines from
// the rulers' edges and turns handle drags into moves, scales, rotations and shears of the
// selection and into a rectangle's corner radius or a polygon's side count.
class SelectionTool : public UIToolWithGuides
{
public:
    // What the current or last press does; 2 to 10 are the grabbed handle's kind.
    enum Mode : int {
        Mode_Band = 0,
        Mode_Idle = 1,
        Mode_Guide = 11,
    };

    explicit SelectionTool(EditWindow *canvas);
    ~SelectionTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool hasActiveEdit() override { return m_buttonDown; }
    bool mouseDoubleClick(Point2 world) override;
    void viewChanged() override;
    void selectionChanged() override;
    bool finishEdit() override;
    void paint(QPainter *painter) override;
    bool statusText(QString &text) override;
    bool keyPress(QKeyEvent *event) override;
    bool keyRelease(QKeyEvent *event) override;
    const char *name() const override { return "Selection"; }

    // The selection a click or band with the modifiers makes of current and the hit shapes;
    // false when nothing changes.
    static bool SelectionByModifiers(const QVector<Shape *> &current, const QVector<Shape *> &hits,
                                     bool ctrl, bool shift, QVector<Shape *> &out);
    // For the tools that select as they work: the hits of a click or band applied to the
    // selection with the held modifiers, then the shapes keep refuses dropped; the result is
    // recorded as an undo step unless it is empty or no change. True when recorded.
    static bool SelectHitsByModifiers(const QVector<Shape *> &hits,
                                      const std::function<bool(const Shape *)> &keep);
    // An alignment of the rectangle's edges or centre with the bounds of an unselected,
    // visible top-level shape within 1.5 × "ObjSnap" pixels; kind 0 when none.
    static void FindAlignmentGuideForRect(const CanvasViewState &view, Point2 point,
                                          const Rect2 &rect, SnapResult *result, Prefs &prefs);
    // The comma and full stop keys as the virtual key codes 188 and 190, else 0.
    static int RotationKeyCode(int key);

    void rebuildHandles(bool withExtras);

    int mode() const { return m_mode; }
    const QVector<SelectionHandle> &handles() const { return m_handles; }
    bool buttonDown() const { return m_buttonDown; }
    bool constrained() const { return m_constrained; }
    bool guideIsHorizontal() const { return m_horizontalGuideLine; }
    bool autoScrollRunning() const { return m_scrollTimer != 0; }
    Point2 currentPoint() const { return m_current; }
    const QString &status() const { return m_status; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void dragUpdate();
    void dragMove(bool ctrl, bool shift, bool alt);
    void dragScale(bool ctrl, bool shift, bool alt);
    void dragCornerRadius();
    void dragPolygonSides();
    void dragTextBend();
    void dragModelScale();
    void dragModelRotate(bool ctrl, bool shift);
    void dragGuide(bool ctrl);
    void moveGuides(bool alt, Point2 delta);
    void hover();
    Shape *hitTest(Point2 point, float tolerance);
    void grab(const SelectionHandle &handle);
    void releaseSelection();
    void releaseGuide();
    void hintCheck();
    void clearHint();
    void stopAutoScroll();
    void paintHandles(QPainter *painter);
    void paintBendCircle(QPainter *painter);
    void setPreview(UndoNode *step);
    void dropPreview();
    // Snap kind 0 for a snap on a hidden layer.
    static void dropHiddenSnap(SnapResult &snap);

    int m_mode = Mode_Band;
    bool m_buttonDown = false;
    bool m_thresholdPassed = false;
    bool m_referenceSnapped = false;
    bool m_constrained = false;
    bool m_ignoreNextRelease = false;
    bool m_hintShown = false;
    bool m_horizontalGuideLine = false;
    Point2 m_press;
    Point2 m_current;
    Point2 m_pointerScreen;
    Point2 m_handleOffset;
    SelectionHandle m_grabbed;
    Rect2 m_bounds;
    Rect2 m_pressBounds;
    SnapResult m_pressSnap;
    std::unique_ptr<UndoNode> m_preview;
    QString m_status;
    bool m_hasStatus = false;
    // The shapes the selection box text counts; -1 while a drag's own text shows.
    int m_statusCount = -1;
    int m_scrollTimer = 0;
    QVector<SelectionHandle> m_handles;
    // The rotate icon as loaded, mirrored horizontally, vertically and both ways.
    QImage m_rotateIcons[4];
    // Upper left, upper right, lower left, lower right.
    QCursor m_rotateCursors[4];
};
