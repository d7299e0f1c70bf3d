/*
 * Rotates a fixed set of shapes about a clicked centre and shows the result live during the drag.
 * The first click sets the centre; the second press sets a reference point, and each move undoes
 * the previous trial steps and builds new ones from the total angle. Releasing the button hands
 * the last steps to the undo manager, while cancelling or destroying the tool undoes them.
 */
#include "TwoPointRotateTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ShapeList.h"
#include "Snapping.h"
#include "UndoManager.h"
#include "UndoRotateShapes.h"
#include "UndoScaleShapes.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

#include <cmath>

// The selection is read once, here; later selection changes don't alter what gets rotated.
TwoPointRotateTool::TwoPointRotateTool(EditWindow *canvas)
    : UITool(canvas), shapes(CurrentSelectionShapes())
{
    hint(QT_TRANSLATE_NOOP("TwoPointRotate", "Select the first point - the center of rotation"),
         true);
}

TwoPointRotateTool::~TwoPointRotateTool()
{
    // Steps already handed to the undo manager are no longer held here, so this reverts just an
    // unfinished drag.
    dropLiveSteps();
    clearHint();
}

// The text is an untranslated source string, looked up in the context its callers mark it with;
// the two context names must match.
void TwoPointRotateTool::hint(const char *text, bool strong)
{
    if (canvas && canvas->host())
        canvas->host()->setHighlitMessage(QCoreApplication::translate("TwoPointRotate", text),
                                          strong);
}

void TwoPointRotateTool::clearHint()
{
    if (canvas && canvas->host())
        canvas->host()->clearHighlitMessage();
}

void TwoPointRotateTool::dropLiveSteps()
{
    // Scale last made, first undone.
    if (m_scale)
        m_scale->undo();
    m_scale.reset();
    if (m_rotate)
        m_rotate->undo();
    m_rotate.reset();
}

void TwoPointRotateTool::mouseDown(Point2 world)
{
    Point2 p = world;
    Prefs &prefs = canvasPrefs();
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointToScene(viewState(), p, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(),
                         nullptr, -1, -1, nullptr, 8, false, canvasPrefs());
    if (state == 0) {
        centre = p;
    } else {
        // Both points start out equal, so the drag begins at angle 0.
        reference = current = p;
        hint(QT_TRANSLATE_NOOP("TwoPointRotate",
                               "Drag the 2nd point to rotate, hold [Shift] to also scale"),
             true);
    }
    buttonDown = true;
}

void TwoPointRotateTool::mouseMove(Point2 world)
{
    Point2 p = world;
    Prefs &prefs = canvasPrefs();
    lastSnap.reset();
    // Ctrl flips the object snap preference: with the preference on it suspends snapping, with it
    // off it turns snapping on.
    if (KeyboardModifiers::ctrlHeld() != prefs.objectSnapEnabled())
        SnapPointToScene(viewState(), p, true, prefs.gridSnapEnabled(), nullptr, -1, -1, &lastSnap,
                         8, state == 1 && buttonDown, canvasPrefs());
    setSnapCursor(lastSnap.kind, Cursor_TwoPointRotate);
    if (state != 0 && buttonDown) {
        current = p;
        refresh();
    }
}

void TwoPointRotateTool::refresh()
{
    if (!buttonDown || state != 1)
        return;
    // Each trial is measured from the original reference point. Without undoing the last one
    // first, the angles would add up with every move.
    dropLiveSteps();
    const Point2 a = reference - centre;
    const Point2 b = current - centre;
    // Reference angle minus pointer angle: from (1, 0) to (0, 1) about the origin this gives minus
    // a quarter turn.
    const float angle = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
    // Creating the step already applies it to the shapes, so dropping it later means undoing it
    // too.
    m_rotate = std::make_unique<UndoRotateShapes>(shapes, angle, centre);
    // A point on the centre has no distance to scale by: the factor would be 0 or infinite
    // and the shapes' transforms singular.
    const float la = a.length();
    const float lb = b.length();
    // Both distances must span at least one screen pixel; below that the drag rotates without
    // scaling.
    if (KeyboardModifiers::shiftHeld() && la >= viewState().viewMmPerPixel
        && lb >= viewState().viewMmPerPixel) {
        // A reference 20 from the centre and a pointer 30 from it give the factor 1.5.
        const float k = lb / la;
        m_scale = std::make_unique<UndoScaleShapes>(shapes, Point2(k, k), centre);
    }
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
}

void TwoPointRotateTool::mouseUp(Point2 world)
{
    buttonDown = false;
    Point2 p = world;
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointWithPrefs(viewState(), p, nullptr, -1, -1, nullptr, 8, false, canvasPrefs());
    // The first release just moves on to the second stage and keeps the centre.
    if (state == 0) {
        state = 1;
        hint(QT_TRANSLATE_NOOP("TwoPointRotate",
                               "Click and drag the 2nd point, where you will rotate from"),
             false);
        repaintRequested = true;
        return;
    }
    state = 0;
    clearHint();
    // Without a rotation step, as after a press with no movement, nothing is recorded. Releasing
    // the pointers passes ownership on, and rotation goes in before scaling, matching the order in
    // which they were applied.
    if (m_rotate) {
        if (m_scale) {
            GlobalUndoManager.beginGroup();
            GlobalUndoManager.addUndo(m_rotate.release());
            GlobalUndoManager.addUndo(m_scale.release());
            GlobalUndoManager.endGroup();
        } else {
            GlobalUndoManager.addUndo(m_rotate.release());
        }
    }
    m_scale.reset();
    repaintRequested = true;
    PostLaserEvent(LE_ToolDone);
}

// Cancels the drag but stays in the second stage, so the next press picks a new reference about
// the same centre.
bool TwoPointRotateTool::finishEdit()
{
    if (!buttonDown || state == 0)
        return false;
    buttonDown = false;
    dropLiveSteps();
    clearHint();
    repaintRequested = true;
    return true;
}

void TwoPointRotateTool::paint(QPainter *painter)
{
    if (state == 0 || !canvas)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QPointF c = canvas->worldToScreen(centre).toQPointF();
    // Between the two clicks the centre circle is drawn alone; the blue reference line and the red
    // pointer line belong to the drag.
    if (buttonDown) {
        const QPointF r = canvas->worldToScreen(reference).toQPointF();
        const QPointF q = canvas->worldToScreen(current).toQPointF();
        painter->setPen(QPen(Qt::blue, 2));
        painter->drawLine(c, r);
        painter->setPen(QPen(Qt::red, 2));
        painter->drawLine(c, q);
        painter->drawEllipse(q, 5, 5);
        painter->drawEllipse(r, 5, 5);
    }
    painter->setPen(QPen(Qt::red, 2));
    painter->drawEllipse(c, 5, 5);
    painter->restore();
}
