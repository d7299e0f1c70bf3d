/*
 * Shows the design and turns mouse, wheel and key input into tool calls, view changes and host
 * requests. One world-to-screen transform, rebuilt from zoom, centre and widget size, serves
 * painting and, through its inverse, pointer input. The canvas owns a single active tool, which
 * gets world points and is replaced through setTool(); changes that the window must follow go
 * through switchTool() instead. Painting fills an offscreen image and copies the exposed part to
 * the widget. Printing borrows the view scale and the variable texts for a while and restores
 * them.
 */
#include "EditWindow.h"

#include "BitmapShape.h"
#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "CanvasPrefs.h"
#include "DebugLog.h"
#include "KeyboardModifiers.h"
#include "KeypadKeys.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ShapeList.h"
#include "ShapePainter.h"
#include "ProjectDocument.h"
#include "RulerLabels.h"
#include "Shape.h"
#include "ToolFactory.h"
#include "UITool.h"
#include "UndoChangeSelection.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDebug>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTextEdit>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Counts the canvases alive, because the tool cursors are shared between them and may be released
// only with the last one.
int LiveCanvases = 0;

float clampZoom(float z)
{
    return std::min(EditWindow::MaxZoom, std::max(EditWindow::MinZoom, z));
}

bool ctrlHeld()
{
    return KeyboardModifiers::current() & Qt::ControlModifier;
}

void logLine(const QString &text)
{
    if (DebugLogging())
        qDebug().noquote() << text;
}

struct JogDirection
{
    float dx;
    float dy;
};

// Indexed by keypad digit, with the directions as the keys lie: 7, 8 and 9 go towards +y, 1, 2 and
// 3 towards -y. Digit 9 gives (1, 1). The entries for 0 and 5 are placeholders, since
// handleJogKey() turns those digits away first.
constexpr JogDirection JogDirections[10] = {
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
};

} // namespace

// The view starts centred on the bed. The centre has to be set before updateTransform(), which
// builds the first transform from it.
EditWindow::EditWindow(QWidget *parent) : QWidget(parent)
{
    ++LiveCanvases;
    const Point2 bed = WorkArea::instance().viewSize();
    m_centreX = bed.x * 0.5f;
    m_centreY = bed.y * 0.5f;
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    updateTransform();
}

// The tool goes first, while the canvas and its host pointer still work: a tool's destructor may
// reach back through them, as the bar code tool does to clear its hint. clearBackgroundCapture()
// calls the host too, so a host that is still set must be alive here.
EditWindow::~EditWindow()
{
    delete m_tool;
    m_tool = nullptr;
    clearBackgroundCapture();
    if (--LiveCanvases == 0)
        UITool::releaseCursors();
}

Prefs &EditWindow::canvasPrefs() const
{
    return CanvasPrefs(m_prefs);
}

// At zoom 1 the whole bed just fits the widget, the tighter axis deciding. QTransform applies the
// last call to a point first: subtract the centre, scale, then move to the widget's middle. A 600
// x 400 px widget over a 300 x 200 mm bed gives s = 2, so with the centre at (150, 100) world (0,
// 0) lands at (0, 400), the bottom left corner. The y scale is negative unless mirrorY is set,
// because world y points up and screen y down.
void EditWindow::updateTransform()
{
    const Point2 bed = WorkArea::instance().viewSize();
    // At least one pixel, so that a widget with no size yet still gives a scale above zero and a
    // transform that can be inverted.
    const float w = float(std::max(width(), 1));
    const float h = float(std::max(height(), 1));
    const float s = std::min(w / bed.x * m_zoom, h / bed.y * m_zoom);
    const Prefs &prefs = canvasPrefs();
    const float sx = prefs.mirrorX ? -s : s;
    const float sy = prefs.mirrorY ? s : -s;
    QTransform t;
    t.translate(w * 0.5, h * 0.5);
    t.scale(sx, sy);
    t.translate(-m_centreX, -m_centreY);
    m_worldToScreen = t;
    m_screenToWorld = t.inverted();
    // The absolute value, because mirrorX makes m11 negative while the pick distances need a
    // positive length.
    m_viewState.viewMmPerPixel = float(std::abs(m_screenToWorld.m11()));
    m_viewState.viewPixelsPerMm = 1.0f / m_viewState.viewMmPerPixel;
}

Point2 EditWindow::screenToWorld(QPoint p) const
{
    return Point2(m_screenToWorld.map(QPointF(p)));
}

Point2 EditWindow::screenToWorld(Point2 p) const
{
    return Point2(m_screenToWorld.map(p.toQPointF()));
}

Point2 EditWindow::worldToScreen(Point2 p) const
{
    return Point2(m_worldToScreen.map(p.toQPointF()));
}

// The transform is rebuilt before the tool hears of the change, so that viewChanged() already
// reads the new millimetres per pixel.
void EditWindow::afterZoom()
{
    updateTransform();
    if (m_tool)
        m_tool->viewChanged();
    update();
}

// Keeps the world point under screenPoint in place by shrinking its distance to the centre by the
// factor. With the point at x = 100, the centre at 60 and factor 2, the new centre is 100 - 40 / 2
// = 80: half the distance at twice the scale is the same number of pixels.
void EditWindow::zoomAt(Point2 screenPoint, float factor)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // factors.
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return;
    // At a limit the zoom cannot change, and without this return the centre would still move with
    // each further wheel step. Comparing floats with == works because clampZoom() returns the
    // limit itself.
    if ((m_zoom == MinZoom && factor < 1.0f) || (m_zoom == MaxZoom && factor > 1.0f))
        return;
    const Point2 w = screenToWorld(screenPoint);
    // The centre takes the full step even when the zoom is clamped below.
    m_centreX = w.x - (w.x - m_centreX) / factor;
    m_centreY = w.y - (w.y - m_centreY) / factor;
    m_zoom = clampZoom(m_zoom * factor);
    afterZoom();
}

void EditWindow::zoomBy(float factor)
{
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return;
    m_zoom = clampZoom(m_zoom * factor);
    afterZoom();
}

// The corners may come in either order. Zoom 1 shows the whole bed, so the bed's size over the
// rectangle's size is the zoom that fits it; the factor 0.96 leaves a small margin. A 100 x 100 mm
// rectangle on a 300 x 200 mm bed gives min(3, 2) * 0.96 = 1.92.
void EditWindow::zoomToRect(Point2 cornerA, Point2 cornerB)
{
    if (!std::isfinite(cornerA.x) || !std::isfinite(cornerA.y) || !std::isfinite(cornerB.x)
        || !std::isfinite(cornerB.y))
        return;
    const Point2 bed = WorkArea::instance().viewSize();
    m_centreX = (cornerA.x + cornerB.x) * 0.5f;
    m_centreY = (cornerA.y + cornerB.y) * 0.5f;
    float w = std::abs(cornerA.x - cornerB.x);
    float h = std::abs(cornerA.y - cornerB.y);
    // A side without length counts as 1 mm, so that a single point or a straight line does not
    // divide by zero.
    if (w == 0.0f)
        w = 1.0f;
    if (h == 0.0f)
        h = 1.0f;
    m_zoom = clampZoom(std::min(bed.x / w, bed.y / h) * 0.96f);
    afterZoom();
}

// Moves the centre against the offset, so the design follows the pointer: 10 px to the right at
// 0.5 mm per pixel puts the centre 5 mm further left. The signs differ because screen y runs down
// and world y up. They hold for a view without mirroring, which is why panStep() passes its offset
// through applyMirror() first.
void EditWindow::moveCentreByPixels(Point2 d)
{
    m_centreX -= d.x * m_viewState.viewMmPerPixel;
    m_centreY += d.y * m_viewState.viewMmPerPixel;
    updateTransform();
    update();
}

void EditWindow::panByPixels(Point2 offset)
{
    moveCentreByPixels(offset);
}

void EditWindow::setLaserPosition(Point2 p)
{
    m_laserX = p.x;
    m_laserY = p.y;
    // The position is stored even while the marker is hidden, so it is right as soon as the marker
    // is shown; just the repaint is saved.
    if (m_laserMarkerShown)
        update();
}

void EditWindow::setShowLaserPosition(bool show)
{
    m_laserMarkerShown = show;
    update();
}

// Takes ownership of the capture and releases the one held before. The same pointer must return
// early, since resetting the holder to the object it already owns would delete that object and
// keep its address.
void EditWindow::setBackgroundCapture(BitmapShape *capture)
{
    if (capture == m_backgroundCapture.get())
        return;
    m_backgroundCapture.reset(capture);
    if (m_host)
        m_host->setBackgroundCaptureSaveEnabled(true);
    update();
}

void EditWindow::clearBackgroundCapture()
{
    m_backgroundCapture.reset();
    if (m_host)
        m_host->setBackgroundCaptureSaveEnabled(false);
    update();
}

void EditWindow::finishToolEdit()
{
    if (!m_tool)
        return;
    m_tool->finishEdit();
    update();
}

// Ends a running drag at pos although the button is still down. The tool gets its mouseUp() now,
// and the flag makes mouseReleaseEvent() swallow the real release that follows. The next left
// press clears the flag.
void EditWindow::endToolDragAt(QPoint pos)
{
    if (!m_tool || !m_tool->hasActiveEdit())
        return;
    m_tool->mouseUp(screenToWorld(pos));
    m_dragEndedEarly = true;
    update();
}

void EditWindow::replayToolDrag()
{
    if (!m_tool)
        return;
    m_tool->refresh();
    update();
}

// The timer is brought up to date before the check for a tool, because the selection outline has
// to move or stop without one as well. The readout is rebuilt at its old position, since the
// tool's status text in it may depend on the selection.
void EditWindow::notifySelectionChanged()
{
    updateAnimationTimer();
    if (!m_tool)
        return;
    m_tool->selectionChanged();
    update();
    if (m_readoutValid)
        updateCursorReadout(m_lastReadout);
}

bool EditWindow::forwardInputMethodEvent(const QString &text)
{
    if (m_toolId != ToolId_Text || !m_tool)
        return false;
    return m_tool->inputText(text);
}

// Shows the position with the tool's status text behind it and remembers the point for
// refreshCursorReadout() and the full-span cursor. Units above 1 show inches: 25.4 mm times
// 0.03937008 reads 1.000.
void EditWindow::updateCursorReadout(Point2 world)
{
    // Compared before m_lastReadout is overwritten. The first point counts as a change, so the
    // full-span cursor appears at once.
    const bool changed = !m_readoutValid || world != m_lastReadout;
    m_lastReadout = world;
    m_readoutValid = true;
    QString status;
    if (m_tool)
        m_tool->statusText(status);
    Prefs &prefs = canvasPrefs();
    QString text;
    if (prefs.units() > 1) {
        text = QString::asprintf("x: %1.3f, y: %1.3f in  ", double(world.x * 0.03937008f),
                                 double(world.y * 0.03937008f));
    } else {
        text = QString::asprintf("x: %1.2f, y: %1.2f mm  ", double(world.x), double(world.y));
    }
    if (m_host)
        m_host->setPositionText(text + status);
    if (changed && prefs.showFullSpanCursor)
        update();
}

void EditWindow::refreshCursorReadout()
{
    if (m_readoutValid)
        updateCursorReadout(m_lastReadout);
}

// Snaps the readout alone; the tools are given the raw pointer position by the mouse handlers. The
// grid point is used within gridSnap() * 5 pixels, turned into millimetres: with gridSnap() at 1
// and 0.5 mm per pixel that is 2.5 mm. Holding Ctrl shows the exact position.
void EditWindow::trackPointer(QPoint widgetPoint)
{
    Point2 w = screenToWorld(widgetPoint);
    if (!ctrlHeld()) {
        Prefs &prefs = canvasPrefs();
        Point2 g = w;
        prefs.snapToGrid(g);
        if ((g - w).length() < prefs.gridSnap() * m_viewState.viewMmPerPixel * 5.0f)
            w = g;
    }
    updateCursorReadout(w);
}

// Replaces the active tool. This changes the canvas alone, so code that wants the window's buttons
// to follow calls switchTool().
void EditWindow::setTool(int id)
{
    if (m_toolId == ToolId_ViewDrag && id != ToolId_ViewDrag) {
        logLine(QStringLiteral("ReleaseViewDrag"));
        // The flag records that m_savedCursor holds the cursor from before the view drag, so the
        // cursor is put back once.
        if (m_leftClickViewDrag) {
            logLine(QStringLiteral("-- turned off LeftClickViewDrag"));
            m_leftClickViewDrag = false;
            setCursor(m_savedCursor);
        }
    }
    m_toolId = id;
    if (m_tool) {
        logLine(QStringLiteral("Releasing Tool:") + QLatin1String(m_tool->name()));
        // The old tool is deleted before the new one is created. The bar code tool clears the hint
        // line in its destructor and sets it in its constructor, so the other order would wipe the
        // new tool's hint. The null in between keeps code reached from CreateTool() away from the
        // deleted tool.
        delete m_tool;
        m_tool = nullptr;
    }
    m_tool = CreateTool(id, this);
    if (id == ToolId_ViewDrag) {
        logLine(QStringLiteral("SetupViewDrag"));
        // Choosing the view drag again while it is on must not save the closed hand as the cursor
        // to return to.
        if (!m_leftClickViewDrag) {
            logLine(QStringLiteral("-- turned on LeftClickViewDrag"));
            m_leftClickViewDrag = true;
            m_savedCursor = cursor();
            setCursor(Qt::ClosedHandCursor);
        }
    }
    if (m_tool) {
        m_tool->viewRect = geometry();
        if (CurrentMainWindow || m_host) {
            logLine(QStringLiteral("Created Tool:") + QLatin1String(m_tool->name()));
            m_tool->viewChanged();
        }
    }
    update();
}

// With a host the call goes round through the window, which calls setTool() in turn; a canvas
// without one switches by itself.
void EditWindow::switchTool(int id)
{
    if (m_host)
        m_host->setTool(id);
    else
        setTool(id);
}

// Text committed by an input method goes to the active tool first. Text still being composed has
// an empty commit string, and that, like text the tool refuses, is left to QWidget.
bool EditWindow::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (DebugLogging())
            qDebug() << "input method event" << im->commitString();
        if (!im->commitString().isEmpty() && m_tool && m_tool->inputText(im->commitString())) {
            event->accept();
            return true;
        }
    }
    // The focus frame comes and goes with the keys.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

bool EditWindow::wantsAnimation() const
{
    return CurrentDocument && m_host && CurrentSelection && CurrentSelection->count() > 0;
}

// Brings the timer in line with the selection and may be called at any time: a running timer is
// not started twice. Id 0 stands for no timer.
void EditWindow::updateAnimationTimer()
{
    // The selection's marching outline is the only thing that changes on its own; with no
    // selection the canvas paints only on a change.
    const bool wanted = wantsAnimation();
    if (wanted && !m_animationTimer)
        m_animationTimer = startTimer(100, Qt::CoarseTimer);
    else if (!wanted && m_animationTimer) {
        killTimer(m_animationTimer);
        m_animationTimer = 0;
    }
}

// The part of the widget that the selection covers. Without finite bounds the answer is the whole
// widget, which repaints too much rather than too little. A selection scrolled out of view gives
// an empty rectangle, and timerEvent() then repaints nothing.
QRect EditWindow::selectionScreenRect() const
{
    const QVector<Shape *> shapes = CurrentSelectionShapes();
    bool any = false;
    const Rect2 world = Shape::unionOfBounds(shapes, &any);
    if (!any || !std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.width)
        || !std::isfinite(world.height))
        return rect();
    const QRectF screen = m_worldToScreen.mapRect(QRectF(world.x, world.y, world.width, world.height));
    // The outline's pen and its antialiasing reach a little past the bounds.
    const QRectF grown = screen.adjusted(-4, -4, 4, 4) & QRectF(rect());
    return grown.toAlignedRect();
}

// Starts a flash of ten ticks of 100 ms, about one second, or ends it when layer is null. Flashing
// again while the timer runs restarts the count on the same timer. The layer is kept as a bare
// pointer, so it has to stay alive until the flash is over.
void EditWindow::flashLayer(const CutSetting *layer)
{
    m_flashLayer = layer;
    m_flashCountdown = layer ? 10 : 0;
    if (layer && !m_flashTimer)
        m_flashTimer = startTimer(100, Qt::CoarseTimer);
    else if (!layer && m_flashTimer) {
        killTimer(m_flashTimer);
        m_flashTimer = 0;
    }
    update();
}

void EditWindow::timerEvent(QTimerEvent *event)
{
    if (m_flashTimer && event->timerId() == m_flashTimer) {
        // The count runs 10, 9, ... 1 with a repaint each time; the tick that reaches 0 ends the
        // flash, which also stops the timer and repaints without the highlight.
        if (--m_flashCountdown < 1)
            flashLayer(nullptr);
        else
            update();
        return;
    }
    if (event->timerId() != m_animationTimer) {
        QWidget::timerEvent(event);
        return;
    }
    // The selection may have emptied without notifySelectionChanged() being called, so the tick
    // checks again and stops its own timer. Past this point m_host is known to be set.
    if (!wantsAnimation()) {
        updateAnimationTimer();
        return;
    }
    if (m_host->isBusy())
        return;
    m_selectionAnimation += 1.0f;
    if (m_selectionAnimation > 100.0f)
        m_selectionAnimation = 0.0f;
    // A window in the background moves its outline at half the rate.
    if (!m_host->isActiveWindow() && int(m_selectionAnimation) % 2 == 1)
        return;
    // Only the selection's outline moves: the rest of the bed stays as painted.
    const QRect changed = selectionScreenRect();
    if (!changed.isEmpty())
        update(changed);
}

// With the view drag on, the cursor is already the closed hand and m_savedCursor holds the one
// from before, so neither is touched. Otherwise this is a middle-button pan, which borrows the
// cursor and gives it back on release.
void EditWindow::startPan(QPoint pos, bool leftButton)
{
    m_panning = true;
    m_lastPanX = float(pos.x());
    m_lastPanY = float(pos.y());
    if (m_leftClickViewDrag) {
        m_panByLeftButton = leftButton;
    } else {
        m_savedCursor = cursor();
        setCursor(Qt::ClosedHandCursor);
        m_panByLeftButton = false;
    }
}

// Works with the step since the last move rather than the distance from the press, so the last
// position has to be stored before the next event.
void EditWindow::panStep(QPoint pos)
{
    Point2 d(float(pos.x()) - m_lastPanX, float(pos.y()) - m_lastPanY);
    d = canvasPrefs().applyMirror(d);
    m_lastPanX = float(pos.x());
    m_lastPanY = float(pos.y());
    moveCentreByPixels(d);
}

void EditWindow::mousePressEvent(QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::MiddleButton:
        startPan(event->pos(), false);
        break;
    case Qt::LeftButton:
        m_dragEndedEarly = false;
        // With the view drag on, the left button pans and the tool does not see the press.
        if (!m_leftClickViewDrag && m_toolId != ToolId_ViewDrag) {
            if (CurrentDocument && m_tool) {
                m_tool->mouseDown(screenToWorld(event->pos()));
                update();
            }
        } else {
            startPan(event->pos(), true);
        }
        break;
    case Qt::RightButton:
        // The right button ends the line being drawn; for other tools a right press does nothing
        // here.
        if (CurrentDocument && m_tool && m_toolId == ToolId_Line)
            m_tool->finishEdit();
        break;
    default:
        break;
    }
}

// Decides by what the button was doing: ending a pan, closing a drag that was ended earlier, or
// finishing the tool's action. The readout is refreshed at the end in each case, since it may have
// stood still meanwhile.
void EditWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::MiddleButton || (button == Qt::LeftButton && m_panByLeftButton)) {
        m_panning = false;
        m_panByLeftButton = false;
        // While the view drag stays on, the closed hand stays too; setTool() restores the cursor
        // when that tool is left.
        if (!m_leftClickViewDrag)
            setCursor(m_savedCursor);
        trackPointer(event->pos());
        return;
    }
    if (button == Qt::LeftButton) {
        // Its drag was already ended where it stood (a menu opened over it); ending it again
        // here would select or move by the pointer's later place.
        if (std::exchange(m_dragEndedEarly, false)) {
            trackPointer(event->pos());
            return;
        }
        if (!CurrentDocument)
            return;
        if (m_tool) {
            m_tool->mouseUp(screenToWorld(event->pos()));
            update();
        }
        trackPointer(event->pos());
        return;
    }
    if (button == Qt::RightButton && CurrentDocument)
        trackPointer(event->pos());
}

// Qt sends this in place of the second press, so a tool gets mouseDown, mouseUp, mouseDoubleClick
// and then one more mouseUp without a mouseDown before it.
void EditWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && CurrentDocument) {
        if (m_tool)
            m_tool->mouseDoubleClick(screenToWorld(event->pos()));
        update();
    } else if (event->button() == Qt::MiddleButton && m_host) {
        m_host->frameSelection();
    }
}

// A pan takes the move for itself, so a tool's drag stands still while the middle button pans over
// it.
void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_panning) {
        panStep(event->pos());
    } else if (m_tool && CurrentDocument) {
        m_tool->mouseMove(screenToWorld(event->pos()));
        // Tools ask for a repaint through a flag, so moves that change nothing cost no painting.
        // The canvas repaints itself when the event is not taken up.
        if (m_tool && m_tool->repaintRequested) {
            if (!SendLaserEvent(LE_Repaint))
                update();
            m_tool->repaintRequested = false;
        }
    }
    trackPointer(event->pos());
}

void EditWindow::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    m_wheelAccumulator += canvasPrefs().invertMouseZoom ? -delta : delta;
    const int steps = m_wheelAccumulator / 40;
    // The rest is carried over for fine wheels and touchpads: deltas of 15 add up to 45 on the
    // third event, which gives one step and leaves 5. The remainder keeps its sign, so scrolling
    // back works the same way: -50 gives one step out and leaves -10.
    m_wheelAccumulator %= 40;
    if (steps == 0)
        return;
    const float power = float(steps) / 3.0f;
    const float factor = power >= 0.0f ? std::pow(1.1764705f, power) : std::pow(0.85f, -power);
    zoomAt(Point2(event->position()), factor);
}

// Returns true when the key was used up, on release as well as on press. The text tool keeps the
// digits for typing.
bool EditWindow::handleJogKey(QKeyEvent *event, bool press)
{
    if (m_toolId == ToolId_Text || !m_host)
        return false;
    const int digit = KeypadDigit(event);
    if (digit == 0 || digit == 5)
        return false;
    // In continuous mode the press starts the motion and the release stops it, so both have to
    // reach the host as a pair. The diagonal digits are not taken here and pass on to the tool and
    // the canvas.
    if (m_host->continuousJogActive()) {
        char axis = 0;
        int direction = 0;
        switch (digit) {
        case 4: axis = 'X'; direction = -1; break;
        case 6: axis = 'X'; direction = 1; break;
        case 2: axis = 'Y'; direction = -1; break;
        case 8: axis = 'Y'; direction = 1; break;
        default: return false;
        }
        event->accept();
        // A held key repeats as release and press pairs, which would stop and restart the motion,
        // so repeats are taken and dropped.
        if (event->isAutoRepeat())
            return true;
        if (press)
            m_host->continuousJogPressed(axis, direction);
        else
            m_host->continuousJogReleased(axis, direction);
        return true;
    }
    event->accept();
    // In step mode a held key steps again with each repeat; the release is used up without an
    // effect.
    if (press)
        m_host->jogStep(JogDirections[digit].dx, JogDirections[digit].dy, true);
    return true;
}

// Moves the selection by one step in the direction the arrow has on the screen, which is why the
// direction goes through applyMirror(). The move is made through the undo step alone; this method
// does not touch the shapes itself.
void EditWindow::nudgeSelection(int key)
{
    Point2 dir;
    switch (key) {
    case Qt::Key_Left: dir = Point2(-1, 0); break;
    case Qt::Key_Up: dir = Point2(0, 1); break;
    case Qt::Key_Right: dir = Point2(1, 0); break;
    default: dir = Point2(0, -1); break;
    }
    Prefs &prefs = canvasPrefs();
    dir = prefs.applyMirror(dir);
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    float step = prefs.normalMoveIncrement;
    // The pair is tested first, as either single test would also match it. With a control
    // increment of 5 mm, Ctrl gives 5 and Ctrl with Shift 0.5.
    if (ctrl && shift)
        step = prefs.controlMoveIncrement / 10.0f;
    else if (ctrl)
        step = prefs.controlMoveIncrement;
    else if (shift)
        step = prefs.shiftMoveIncrement;
    const QVector<Shape *> shapes = CurrentSelectionShapes();
    if (shapes.isEmpty() || !std::isfinite(step))
        return;
    GlobalUndoManager.addUndo(new UndoMoveShapes(shapes, dir * step));
    updateCursorReadout(Shape::unionOfBounds(shapes).center());
}

// Space lends the canvas the view drag until it is released. A running edit blocks it, because the
// switch deletes the tool and its unfinished edit with it. Repeats of the held key are accepted
// but start nothing, so the tool to restore stays the one from before the pan.
void EditWindow::beginSpacePan(QKeyEvent *event)
{
    logLine(QStringLiteral("Space pressed"));
    if (!event->isAutoRepeat() && m_toolId != ToolId_ViewDrag && m_tool
        && !m_tool->hasActiveEdit()) {
        logLine(QStringLiteral("Capturing keyboard"));
        // The grab makes the release of Space arrive here even if the focus moves elsewhere during
        // the pan; without it the canvas could stay in the view drag.
        grabKeyboard();
        m_keyboardGrabbed = true;
        m_restoreToolId = m_toolId;
        switchTool(ToolId_ViewDrag);
    }
    event->accept();
}

void EditWindow::endSpacePan(QKeyEvent *event)
{
    logLine(QStringLiteral("Space released"));
    // Only the pan this Space started ends here: a view-drag tool the user picked stays.
    if (!event->isAutoRepeat() && m_keyboardGrabbed) {
        logLine(QStringLiteral("Keyboard released"));
        releaseKeyboard();
        m_keyboardGrabbed = false;
        // If something else changed the tool during the pan, that choice stands.
        if (m_toolId == ToolId_ViewDrag)
            switchTool(m_restoreToolId);
    }
    event->accept();
}

// Returns true for keys used up here, even where the action had nothing to do; false lets
// keyPressEvent() ignore the event so that Qt passes it to the parent.
bool EditWindow::handleOwnKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Space:
        beginSpacePan(event);
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.25f);
        return true;
    case Qt::Key_Minus:
        zoomBy(0.8f);
        return true;
    case Qt::Key_Escape:
        if (m_tool) {
            // Escape steps back one stage at a time. The selection tool first drops the selection,
            // as an undo step; otherwise the tool may finish its edit; when it had none to finish,
            // the selection tool takes over.
            if (m_toolId == ToolId_Selection && CurrentSelection && CurrentSelection->count() > 0) {
                GlobalUndoManager.addUndo(new UndoChangeSelection(QVector<Shape *>()));
            } else if (!m_tool->finishEdit()) {
                switchTool(ToolId_Selection);
                if (m_host)
                    m_host->updateSelectionActions();
            }
        }
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // During text entry the key is still used up, so it does not reach a parent that might
        // delete something.
        if (!m_textEntryActive && m_host)
            m_host->deleteSelection(false);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        nudgeSelection(key);
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        // The modifier is announced but not used up, so other receivers still see the key.
        PostLaserEvent(LE_ModifiersChanged);
        return false;
    default:
        logLine(QStringLiteral("key press: 0x%1 (%2)")
                        .arg(key, 0, 16)
                        .arg(QKeySequence(key).toString(QKeySequence::NativeText)));
        return false;
    }
}

bool EditWindow::handleOwnKeyRelease(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        endSpacePan(event);
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        PostLaserEvent(LE_ModifiersChanged);
        return false;
    default:
        return false;
    }
}

// The order sets who gets a key first: the locked view, the keypad jog, the tool, then the canvas.
// The tool comes before the canvas so that it can take keys such as Escape for itself, as the bar
// code tool does.
void EditWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // In a locked view drag the zoom keys alone pass; the others are accepted and dropped, so they
    // do not reach the parent either.
    if (m_toolId == ToolId_ViewDrag && m_viewLocked && key != Qt::Key_Plus
        && key != Qt::Key_Minus && key != Qt::Key_Equal) {
        event->accept();
        return;
    }
    if (handleJogKey(event, true))
        return;
    if (m_tool && m_tool->keyPress(event)) {
        event->accept();
        return;
    }
    if (handleOwnKeyPress(event))
        event->accept();
    else
        event->ignore();
}

namespace {

// Read-only text views do not count, since they have no use for Delete or Backspace; the same goes
// for combo boxes that cannot be edited.
bool takesTypedText(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

// Lists, boxes, sliders, tabs and buttons step with the arrows and let one pass at their end:
// that one must not move the design.
bool stepsWithArrows(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w)
           || qobject_cast<const QAbstractButton *>(w);
}

} // namespace

// Takes Escape, Delete, Backspace and arrow keys that the focused widget had no use for, and tells
// whether the canvas used them. With the focus on the canvas or a child of it, Qt delivers the key
// here by its own route, and taking it again would act twice.
bool EditWindow::takePassedKey(QKeyEvent *event, const QWidget *focus)
{
    if (focus && (focus == this || isAncestorOf(focus) || takesTypedText(focus)))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape in a panel's list or button hands the keys back to the canvas and leaves the
        // selection for the keys that follow; only with no focus at all does it deselect.
        if (focus) {
            setFocus(Qt::OtherFocusReason);
            event->accept();
            return true;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (focus && stepsWithArrows(focus))
            return false;
        break;
    default:
        return false;
    }
    keyPressEvent(event);
    return event->isAccepted();
}

// Follows the order of keyPressEvent(), so that a release normally goes to the same receiver as
// its press.
void EditWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (m_toolId == ToolId_ViewDrag && m_viewLocked) {
        event->accept();
        return;
    }
    if (handleJogKey(event, false))
        return;
    if (m_tool && m_tool->keyRelease(event)) {
        event->accept();
        return;
    }
    if (handleOwnKeyRelease(event))
        event->accept();
    else
        event->ignore();
}

// The grid shade for the background in use; a light background takes it as it is. On the dark one,
// shade 248 becomes 72, the background itself, and 200 becomes 72 + (400 - 496) / 3 = 40. Shade
// 128 gives -8, which the last line wraps to 248.
int EditWindow::gridShadeFor(int shade, bool dark)
{
    if (!dark)
        return shade;
    // The shade mirrored about the dark background; C++ % would go negative for light shades.
    const int v = 72 + int((2 * shade - 496) / 3);
    return ((v % 256) + 256) % 256;
}

// Expects the painter in world coordinates; pens of width 0 stay one pixel wide at any zoom. A
// shade of 255 turns the grid lines off, while the centre cross can still be drawn.
void EditWindow::paintGrid(QPainter &painter)
{
    Prefs &prefs = canvasPrefs();
    const int shade = prefs.gridShade();
    if (shade == 255 && !prefs.showCenterCross)
        return;
    const bool dark = prefs.darkBackground;
    // Over an opaque capture, which lies under the grid, the lines are made faint so that the
    // picture stays readable.
    const int a = (m_backgroundCapture && captureOpacity == 1.0f) ? 32 : 255;
    const int c = gridShadeFor(shade, dark);
    const int d = dark ? 72 : 248;
    const float spacing = prefs.gridSpacing();
    const float e = std::isfinite(spacing) ? std::max(spacing, 0.05f) : 10.0f;
    const int l = prefs.units() > 1 ? 8 : 10;
    const Point2 bed = WorkArea::instance().viewSize();
    // The lines are limited to the part of the bed in view. The lower ends are moved back to a
    // multiple of the spacing: a view starting at 37 mm with 10 mm spacing begins at 30, and a
    // view starting left of the bed begins at 0.
    const float f = std::min(bed.x, m_visibleWorld.right());
    const float u = std::min(bed.y, m_visibleWorld.top());
    const float A = std::max(0.0f, std::trunc(m_visibleWorld.x / e) * e);
    const float w = std::max(0.0f, std::trunc(m_visibleWorld.y / e) * e);
    auto lines = [&](float step) {
        // A step that would draw more lines than pixels is skipped instead of hanging.
        if (!(step > 0.0f) || (f - A) / step > 20000.0f || (u - w) / step > 20000.0f)
            return;
        // Positions come from a whole number times the step; adding the step up instead would let
        // rounding errors grow across a wide bed.
        for (int k = int(std::ceil(A / step)); k * step <= f; ++k)
            painter.drawLine(QLineF(k * step, w, k * step, u));
        for (int k = int(std::ceil(w / step)); k * step <= u; ++k)
            painter.drawLine(QLineF(A, k * step, f, k * step));
    };
    if (shade != 255) {
        const float B = std::abs(e) * m_viewState.viewPixelsPerMm;
        // The fine lines fade in as the main lines spread from 60 to 180 pixels apart. At 120
        // pixels t is 0.5: with background 248, grid shade 200 and alpha 255, the middle shade is
        // 224, the lines get shade 236 and alpha 133. The main lines follow afterwards and cover
        // the fine ones where they meet.
        if (B > 60.0f) {
            const float t = std::min(1.0f, (B - 60.0f) / 120.0f);
            const int m = (d + c) >> 1;
            const int minorShade = t >= 1.0f ? m : int(std::lround((m - d) * t + d));
            const int minorAlpha = t >= 1.0f ? a : int(std::lround((a - 10) * t + 10));
            painter.setPen(QPen(QColor(minorShade, minorShade, minorShade, minorAlpha), 0));
            lines(e / l);
        }
        painter.setPen(QPen(QColor(c, c, c, a), 0));
        lines(e);
    }
    if (prefs.showCenterCross) {
        QPen pen(dark ? Qt::white : Qt::black, 0);
        pen.setDashPattern({5, 5});
        painter.setPen(pen);
        const float cx = bed.x * 0.5f;
        const float cy = bed.y * 0.5f;
        painter.drawLine(QLineF(cx, w - std::trunc(bed.y * 0.1f), cx, u + std::trunc(bed.y * 0.1f)));
        painter.drawLine(QLineF(A - std::trunc(bed.x * 0.1f), cy, f + std::trunc(bed.x * 0.1f), cy));
    }
}

// Works in screen pixels, so the marker keeps its size at any zoom. The signs sx and sy point the
// square and the letters towards the bed however the view is mirrored; without mirroring sy is -1,
// which is up on the screen.
void EditWindow::paintOrigin(QPainter &painter)
{
    const Prefs &prefs = canvasPrefs();
    const QPointF o = m_worldToScreen.map(QPointF(0, 0));
    const double sx = prefs.mirrorX ? -1 : 1;
    const double sy = prefs.mirrorY ? 1 : -1;
    painter.setPen(QPen(QColor(112, 64, 64, 255), 0));
    painter.setBrush(QColor(192, 0, 0, 255));
    if (!(m_host && m_host->protocolIsGalvo()))
        painter.drawRect(QRectF(o.x(), o.y(), 6 * sx, 6 * sy));
    const Point2 bed = WorkArea::instance().viewSize();
    if (bed.x * m_zoom > 20)
        painter.drawText(QPointF(o.x() - 2 + 28 * sx, o.y() + 4 - 6 * sy), QStringLiteral("X"));
    if (bed.y * m_zoom > 20)
        painter.drawText(QPointF(o.x() - 2 - 5 * sx, o.y() + 3 + 28 * sy), QStringLiteral("Y"));
    painter.setBrush(Qt::NoBrush);
}

// Labels multiples of the grid spacing, doubled or halved until the ticks lie a readable distance
// apart.
void EditWindow::paintRulers(QPainter &painter)
{
    Prefs &prefs = canvasPrefs();
    painter.setPen(QPen(QColor(130, 130, 130, 255), 0));
    const int units = prefs.units();
    const double b = (units != 0 && units != 1) ? 50.8 : 50.0;
    const double scale = units > 1 ? 1.0 / 25.4 : 1.0;
    const float spacing = prefs.gridSpacing();
    double c = std::isfinite(spacing) ? std::max(spacing, 0.05f) : 10.0;
    double D = c * m_viewState.viewPixelsPerMm;
    // A distance of zero or infinity would keep the loops below from ending.
    if (!(D > 0.0) || !std::isfinite(D))
        return;
    // Afterwards the tick distance lies between b and 2 * b pixels. A 10 mm grid at 2 pixels per
    // millimetre starts at 20 pixels, doubles to 40 and 80, and the labels then stand for steps of
    // 40 mm.
    while (b > D) {
        D *= 2;
        c *= 2;
    }
    while (2 * b < D) {
        D /= 2;
        c /= 2;
    }
    const double cs = c * scale;
    const int decimals = cs < 0.2 ? 2 : cs < 2 ? 1 : 0;
    const int w = width();
    const int h = height();
    // Labels are spaced by their text: the widest one seen decides how many ticks they skip.
    const QFontMetricsF fm(painter.font());
    const auto widest = [&](double from, double to) {
        double most = 0.0;
        // The larger end is also measured with a minus sign, so that room is kept for the widest
        // form.
        for (const double v : {from, to, -std::max(std::abs(from), std::abs(to))})
            most = std::max(most, fm.horizontalAdvance(QString::number(v * scale, 'f', decimals)));
        return most;
    };
    const int everyX = RulerLabels::every(D, widest(m_visibleWorld.x, m_visibleWorld.right()));
    const int everyY = RulerLabels::every(D, fm.height());
    // Tick numbers are counted from world zero and not from the view's edge, so panning does not
    // change which ticks carry a label.
    for (double x = std::trunc(m_visibleWorld.x / c) * c; x <= m_visibleWorld.right(); x += c) {
        const double s = m_worldToScreen.map(QPointF(x, 0)).x();
        if (s < 0 || s > w || !RulerLabels::labelled(std::llround(x / c), everyX))
            continue;
        const QString label = QString::number(x * scale, 'f', decimals);
        // A label the canvas edge would cut ("440" read as "44") is left out.
        if (!RulerLabels::clearOfEnds(s, fm.horizontalAdvance(label), w, 2))
            continue;
        painter.drawText(QRectF(s - 32, 4, 64, 64), Qt::AlignTop | Qt::AlignHCenter, label);
        painter.drawText(QRectF(s - 32, h - 4 - 64, 64, 64), Qt::AlignBottom | Qt::AlignHCenter,
                         label);
    }
    for (double y = std::trunc(m_visibleWorld.y / c) * c; y <= m_visibleWorld.top(); y += c) {
        const double t = m_worldToScreen.map(QPointF(0, y)).y();
        // Not in the rows of the top and bottom rulers, where it would run into their labels.
        if (t < 0 || t > h || !RulerLabels::labelled(std::llround(y / c), everyY)
            || !RulerLabels::clearOfEnds(t, fm.height(), h, 4 + fm.height() + 2))
            continue;
        const QString label = QString::number(y * scale, 'f', decimals);
        painter.drawText(QRectF(4, t - 32, 64, 64), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.drawText(QRectF(w - 4 - 64, t - 32, 64, 64), Qt::AlignRight | Qt::AlignVCenter,
                         label);
    }
}

// Draws in screen pixels above the shapes. The full-span cursor comes before the galvo test,
// because it is shown for such devices too; the laser and origin markers are not.
void EditWindow::paintMarkers(QPainter &painter)
{
    const Prefs &prefs = canvasPrefs();
    if (m_readoutValid && prefs.showFullSpanCursor) {
        QPen pen(QColor(128, 128, 128, 255), 0);
        pen.setDashPattern({3, 3});
        painter.setPen(pen);
        const QPointF p = m_worldToScreen.map(m_lastReadout.toQPointF());
        painter.drawLine(QLineF(p.x(), 0, p.x(), 5000));
        painter.drawLine(QLineF(0, p.y(), 5000, p.y()));
    }
    const bool galvo = m_host && m_host->protocolIsGalvo();
    if (galvo)
        return;
    const double sx = prefs.mirrorX ? -1 : 1;
    const double sy = prefs.mirrorY ? 1 : -1;
    if (m_laserMarkerShown) {
        const QPointF L = m_worldToScreen.map(QPointF(m_laserX, m_laserY));
        painter.setPen(QPen(QColor(255, 0, 0, 128), 0));
        painter.setBrush(QColor(128, 0, 0, 128));
        painter.drawRect(QRectF(L.x() - 2 * sx, L.y() - 2 * sy, 4 * sx, 4 * sy));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 128), 0));
        // Four short lines at right angles, from 6 to 12 pixels off the centre, leave the square
        // itself free.
        for (int k = 0; k < 4; ++k) {
            const double a = k * M_PI / 2;
            painter.drawLine(QLineF(L.x() + std::sin(a) * sy * 6, L.y() + std::cos(a) * sx * 6,
                                    L.x() + std::sin(a) * sy * 12, L.y() + std::cos(a) * sx * 12));
        }
    }
    Point2 origin(0, 0);
    // Unless the output starts from the machine origin, the marker sits at the point alignPoint()
    // gives for the output bounds. With nothing to output, the whole bed stands in for them.
    if (!(m_host && m_host->startFromMode() == 2)) {
        const Point2 bed = WorkArea::instance().viewSize();
        Rect2 bounds(0, 0, bed.x, bed.y);
        Rect2 output;
        if (m_host && m_host->outputBoundsOnly(&output))
            bounds = output;
        origin = canvasPrefs().alignPoint(bounds);
    }
    const QPointF p = m_worldToScreen.map(origin.toQPointF());
    painter.setPen(QPen(QColor(64, 112, 64, 255), 0));
    painter.setBrush(QColor(0, 192, 0, 128));
    painter.drawRect(QRectF(p.x() - 4, p.y() - 4, 8, 8));
    painter.setBrush(Qt::NoBrush);
}

// Paints from the bottom up: background, capture, grid, bed frame, rulers, targets, shapes,
// markers, then the active tool on top.
void EditWindow::paintEvent(QPaintEvent *event)
{
    // During a print the view scale belongs to the printer and the texts show evaluated values;
    // painting now would overwrite the one through updateTransform() and show the other.
    if (m_printing)
        return;
    Prefs &prefs = canvasPrefs();
    if (m_offscreen.size() != size())
        m_offscreen = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_offscreen.isNull())
        return;
    m_backgroundGrey = prefs.darkBackground ? 72 : 248;
    QPainter painter(&m_offscreen);
    // Rebuilt here as well, since the mirror settings or the bed size may have changed without a
    // resize or zoom.
    updateTransform();
    const float tol = std::isfinite(prefs.displayTolerance) && prefs.displayTolerance > 0.0f
                          ? prefs.displayTolerance : 1.0f;
    m_displayToleranceSq = tol * tol;
    m_visibleWorld = Rect2(screenToWorld(Point2(0, 0)), screenToWorld(Point2(width(), height())));
    m_screenRect = Rect2(0, 0, width(), height());
    // The exposed part alone holds shapes worth drawing.
    const QRect exposed = event ? event->rect() : rect();
    // Grown by two pixels, so that outlines just outside still paint the part that reaches in.
    // QRect::right() and bottom() name the last pixel inside, hence 3 on those sides against 2 on
    // the others.
    const Rect2 exposedWorld(screenToWorld(Point2(exposed.left() - 2, exposed.top() - 2)),
                             screenToWorld(Point2(exposed.right() + 3, exposed.bottom() + 3)));
    painter.setClipRect(exposed);
    // Outside the exposed part the image still holds the last paint, which stays valid.
    painter.fillRect(exposed, QColor(m_backgroundGrey, m_backgroundGrey, m_backgroundGrey, 255));
    ++m_paintCount;

    // An opaque capture goes under the grid, as it would hide it; a translucent one is laid over
    // the grid further down. The two tests exclude each other, so it is painted once.
    if (m_backgroundCapture && captureOpacity == 1.0f)
        paintCapture(painter);
    painter.setTransform(m_worldToScreen);
    paintGrid(painter);
    painter.setPen(QPen(Qt::black, 0));
    const Point2 bed = WorkArea::instance().viewSize();
    painter.drawRect(QRectF(0, 0, bed.x, bed.y));
    // From here on the painters map points themselves, so that their marks and texts are measured
    // in pixels.
    painter.resetTransform();
    paintOrigin(painter);
    painter.setRenderHint(QPainter::Antialiasing, prefs.antialiasing);
    if (m_backgroundCapture && captureOpacity != 1.0f)
        paintCapture(painter);
    paintRulers(painter);
    paintTargets(painter);

    if (CurrentDocument) {
        ShapePainter shapes(&painter);
        shapes.view = m_worldToScreen;
        shapes.visibleWorld = exposedWorld;
        shapes.screenRect = m_screenRect;
        shapes.toleranceSq = m_displayToleranceSq;
        shapes.backgroundGrey = m_backgroundGrey;
        shapes.antialiasing = prefs.antialiasing;
        shapes.animation = m_selectionAnimation;
        shapes.flashLayer = m_flashLayer;
        shapes.flashCount = m_flashCountdown;
        shapes.debugBezierPoints = debugDrawing && debugBezierPoints;
        shapes.debugClosingPrims = debugDrawing && debugClosingPrim;
        // The boxes belong to the outline view.
        shapes.debugBoundingBoxes = debugDrawing && debugBoundingBox && !prefs.filledView;
        if (prefs.filledView)
            shapes.drawFilledView(CurrentDocument->firstShape());
        else
            shapes.drawOutlineView(CurrentDocument->firstShape());
        m_pointsDrawn = shapes.pointsDrawn;
        m_shapesDrawn = shapes.shapesDrawn;
    }
    painter.setRenderHint(QPainter::Antialiasing, prefs.antialiasing);
    paintMarkers(painter);
    if (m_tool)
        m_tool->paint(&painter);
    if (debugDrawing)
        paintDebugCounters(painter);
    painter.end();

    QPainter widgetPainter(this);
    widgetPainter.drawImage(exposed, m_offscreen, exposed);
    // Holding the keys shows, as every other stop of the Tab round does; on the widget only, so
    // the drawing itself and its printout never hold it.
    if (hasFocus()) {
        const int w = FocusFrameWidth;
        widgetPainter.setPen(
            QPen(palette().color(QPalette::Highlight), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        widgetPainter.setBrush(Qt::NoBrush);
        widgetPainter.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
}

// Both targets must be set before an alignment colour is used. The circles are painted again over
// the red and blue ones, and with both alignments on, cyan is painted last and shows.
void EditWindow::paintTargets(QPainter &painter)
{
    if (!m_host)
        return;
    const CanvasTargets t = m_host->printCutTargets();
    if (!t.set[0] && !t.set[1])
        return;
    painter.save();
    painter.resetTransform();
    painter.setBrush(Qt::NoBrush);
    auto circle = [&](int i, const QColor &colour) {
        painter.setPen(QPen(colour, 5));
        const QPointF centre = m_worldToScreen.map(t.point[i].toQPointF());
        // The size is a world length: its screen length is that of the mapped vector.
        const QLineF side = m_worldToScreen.map(QLineF(0, 0, double(t.size[i]) * 0.5, 0));
        const double radius = side.length();
        painter.drawEllipse(centre, radius, radius);
    };
    if (t.set[0])
        circle(0, Qt::red);
    if (t.set[1])
        circle(1, Qt::blue);
    if (t.set[0] && t.set[1]) {
        if (t.scaledAlignment) {
            circle(0, Qt::green);
            circle(1, Qt::green);
        }
        if (t.unscaledAlignment) {
            circle(0, Qt::cyan);
            circle(1, Qt::cyan);
        }
    }
    painter.restore();
}

void EditWindow::paintDebugCounters(QPainter &painter)
{
    painter.save();
    painter.resetTransform();
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 20), QString::asprintf("Points: %d", m_pointsDrawn));
    painter.drawText(QPointF(20, 40), QString::asprintf("Shapes: %d", m_shapesDrawn));
    painter.restore();
}

// Returns the number of shapes in the document, also when the dialog is cancelled or the printer
// cannot be opened; 0 means there was nothing to print.
int EditWindow::print(bool colour)
{
    const int count = CurrentDocument ? CurrentDocument->shapeCount() : 0;
    if (count == 0)
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    const bool offerSelection = CurrentSelection && !CurrentSelection->shapes.isEmpty();
    bool accepted = false;
    // A dialog function set from outside replaces the built-in dialog and gets the same
    // information about the selection.
    if (printDialog) {
        accepted = printDialog(printer, offerSelection);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(tr("Print your design"));
        if (offerSelection)
            dialog.setOption(QAbstractPrintDialog::PrintSelection);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return count;
    const QRectF pixels = printer.pageRect(QPrinter::DevicePixel);
    const QRectF mm = printer.pageRect(QPrinter::Millimeter);
    if (DebugLogging() && mm.width() > 0)
        logLine(QStringLiteral("Page DPmm: %1 DPI: %2")
                    .arg(pixels.width() / mm.width())
                    .arg(pixels.width() / mm.width() * 25.4));
    // The page shows what a job would burn: this row of the data file, the evaluated dates and
    // serial numbers; the design texts come back afterwards.
    const bool wasEvaluated = ShowEvaluatedVariableText;
    // The order matters: the data row is loaded and the flag set before updateVariableContent()
    // builds the texts from them.
    GlobalVariableText.loadFile(false);
    ShowEvaluatedVariableText = true;
    CurrentDocument->updateVariableContent();
    const float savedZoom = m_zoom;
    const float savedX = m_centreX;
    const float savedY = m_centreY;
    // Set before the painter begins and cleared after it ends, because paintEvent() relies on it
    // to stay out of the way.
    m_printing = true;
    QPainter painter;
    if (painter.begin(&printer)) {
        printPage(painter, pixels.size(), mm.size(), colour);
        painter.end();
    }
    m_printing = false;
    // The flag goes back first, so that the second updateVariableContent() brings back the design
    // texts and not the evaluated ones.
    ShowEvaluatedVariableText = wasEvaluated;
    if (CurrentDocument)
        CurrentDocument->updateVariableContent();
    m_zoom = savedZoom;
    m_centreX = savedX;
    m_centreY = savedY;
    // This also undoes the printer scale that printPage() left in the view state; without it,
    // picking would go on at the printer's resolution until the next rebuild.
    updateTransform();
    update();
    return count;
}

// Prints the design centred on the page, at true size when it fits and reduced when it does not.
// On a page of 200 mm and 4000 pixels width, a design 100 mm wide gets 4000 / 200 = 20 pixels per
// millimetre, its real size; one 400 mm wide gets 10, half its size. The height is treated alike
// and the smaller scale wins.
void EditWindow::printPage(QPainter &painter, QSizeF pagePixels, QSizeF pageMm, bool colour)
{
    if (!CurrentDocument || !(pagePixels.width() > 0) || !(pagePixels.height() > 0))
        return;
    QVector<Shape *> top;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        top << s;
    bool any = false;
    const Rect2 bounds = Shape::unionOfBounds(top, &any);
    if (!any || !std::isfinite(bounds.width) || !std::isfinite(bounds.height))
        return;
    const double W = pagePixels.width();
    const double H = pagePixels.height();
    const double s = std::min(W / std::max(double(bounds.width), pageMm.width()),
                              H / std::max(double(bounds.height), pageMm.height()));
    if (!(s > 0) || !std::isfinite(s))
        return;
    const Prefs &prefs = canvasPrefs();
    const Point2 centre = bounds.center();
    QTransform view;
    view.translate(W * 0.5, H * 0.5);
    view.scale(prefs.mirrorX ? -s : s, prefs.mirrorY ? s : -s);
    view.translate(-centre.x, -centre.y);
    const QTransform toWorld = view.inverted();
    // The view state carries the printer's scale while the shapes are drawn; print() puts the
    // screen's back.
    m_viewState.viewMmPerPixel = float(1.0 / s);
    m_viewState.viewPixelsPerMm = float(s);
    const float tol = std::isfinite(prefs.displayTolerance) && prefs.displayTolerance > 0.0f
                          ? prefs.displayTolerance : 1.0f;
    ShapePainter shapes(&painter);
    shapes.view = view;
    shapes.visibleWorld = Rect2(Point2(toWorld.map(QPointF(0, 0))), Point2(toWorld.map(QPointF(W, H))));
    shapes.screenRect = Rect2(0, 0, float(W), float(H));
    shapes.toleranceSq = tol * tol;
    shapes.backgroundGrey = 255;
    // Crisp one-pixel lines: the printer's own resolution does the smoothing.
    shapes.antialiasing = false;
    shapes.printing = true;
    shapes.monochrome = !colour;
    shapes.drawPrintView(CurrentDocument->firstShape());
}

// The picture is laid out around its own centre, then capture->transform places it in the world
// and m_worldToScreen on the screen; QTransform products apply the left factor first. Painting is
// skipped at zero opacity or without a usable image.
void EditWindow::paintCapture(QPainter &painter)
{
    BitmapShape *capture = m_backgroundCapture.get();
    if (!capture || captureOpacity == 0.0f || !capture->sourceImage || capture->sourceImage->isNull())
        return;
    const QRectF local(-capture->width * 0.5, -capture->height * 0.5, capture->width, capture->height);
    if (!(local.width() > 0.0) || !(local.height() > 0.0))
        return;
    painter.save();
    painter.setOpacity(captureOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bitmap keeps its rows flipped for the world's upward y: row 0 lies at the bottom.
    painter.setTransform(capture->transform * m_worldToScreen);
    const QImage &image = *capture->sourceImage;
    painter.drawImage(local, image, QRectF(image.rect()));
    painter.restore();
}

void EditWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTransform();
    // Tools keep their own copy of the widget's geometry, set in setTool() and renewed here.
    if (m_tool)
        m_tool->viewRect = geometry();
}

// Returning false during text entry makes Qt deliver Tab as an ordinary key press instead of
// moving the focus away from the text.
bool EditWindow::focusNextPrevChild(bool next)
{
    if (m_textEntryActive)
        return false;
    return QWidget::focusNextPrevChild(next);
}
