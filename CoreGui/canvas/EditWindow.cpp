#include "EditWindow.h"

#include "BackgroundCapture.h"
#include "CanvasGlobals.h"
#include "CanvasHost.h"
#include "CanvasPrefs.h"
#include "DebugLog.h"
#include "KeyboardModifiers.h"
#include "KeypadKeys.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ShapeList.h"
#include "Shape.h"
#include "ToolFactory.h"
#include "UITool.h"
#include "UndoChangeSelection.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "WorkArea.h"

#include <QDebug>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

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

constexpr JogDirection JogDirections[10] = {
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
};

} // namespace

EditWindow::EditWindow(QWidget *parent) : QWidget(parent)
{
    ++LiveCanvases;
    if (!CurrentEditWindow)
        CurrentEditWindow = this;
    const Point2 bed = WorkArea::instance().viewSize();
    m_centreX = bed.x * 0.5f;
    m_centreY = bed.y * 0.5f;
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    m_animationTimer = startTimer(100, Qt::CoarseTimer);
    updateTransform();
}

EditWindow::~EditWindow()
{
    delete m_tool;
    m_tool = nullptr;
    clearBackgroundCapture();
    if (CurrentEditWindow == this)
        CurrentEditWindow = nullptr;
    if (--LiveCanvases == 0)
        UITool::releaseCursors();
}

void EditWindow::updateTransform()
{
    const Point2 bed = WorkArea::instance().viewSize();
    const float w = float(std::max(width(), 1));
    const float h = float(std::max(height(), 1));
    const float s = std::min(w / bed.x * m_zoom, h / bed.y * m_zoom);
    const Prefs &prefs = CanvasPrefs();
    const float sx = prefs.mirrorX ? -s : s;
    const float sy = prefs.mirrorY ? s : -s;
    QTransform t;
    t.translate(w * 0.5, h * 0.5);
    t.scale(sx, sy);
    t.translate(-m_centreX, -m_centreY);
    m_worldToScreen = t;
    m_screenToWorld = t.inverted();
    ViewMmPerPixel = float(std::abs(m_screenToWorld.m11()));
    ViewPixelsPerMm = 1.0f / ViewMmPerPixel;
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

void EditWindow::afterZoom()
{
    updateTransform();
    if (m_tool)
        m_tool->viewChanged();
    update();
}

void EditWindow::zoomAt(Point2 screenPoint, float factor)
{
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return;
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
    if (w == 0.0f)
        w = 1.0f;
    if (h == 0.0f)
        h = 1.0f;
    m_zoom = clampZoom(std::min(bed.x / w, bed.y / h) * 0.96f);
    afterZoom();
}

void EditWindow::moveCentreByPixels(Point2 d)
{
    m_centreX -= d.x * ViewMmPerPixel;
    m_centreY += d.y * ViewMmPerPixel;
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
    if (m_laserMarkerShown)
        update();
}

void EditWindow::setShowLaserPosition(bool show)
{
    m_laserMarkerShown = show;
    update();
}

void EditWindow::setBackgroundCapture(BackgroundCapture *capture)
{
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
}

void EditWindow::finishToolEdit()
{
    if (!m_tool)
        return;
    m_tool->finishEdit();
    update();
}

void EditWindow::replayToolDrag()
{
    if (!m_tool)
        return;
    m_tool->refresh();
    update();
}

void EditWindow::notifySelectionChanged()
{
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

void EditWindow::updateCursorReadout(Point2 world)
{
    const bool changed = !m_readoutValid || world != m_lastReadout;
    m_lastReadout = world;
    m_readoutValid = true;
    QString status;
    if (m_tool)
        m_tool->statusText(status);
    Prefs &prefs = CanvasPrefs();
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

void EditWindow::trackPointer(QPoint widgetPoint)
{
    Point2 w = screenToWorld(widgetPoint);
    if (!ctrlHeld()) {
        Prefs &prefs = CanvasPrefs();
        Point2 g = w;
        prefs.snapToGrid(g);
        if ((g - w).length() < prefs.gridSnap() * ViewMmPerPixel * 5.0f)
            w = g;
    }
    updateCursorReadout(w);
}

void EditWindow::setTool(int id)
{
    if (m_toolId == ToolId_ViewDrag && id != ToolId_ViewDrag) {
        logLine(QStringLiteral("ReleaseViewDrag"));
        if (m_leftClickViewDrag) {
            logLine(QStringLiteral("-- turned off LeftClickViewDrag"));
            m_leftClickViewDrag = false;
            setCursor(m_savedCursor);
        }
    }
    m_toolId = id;
    if (m_tool) {
        logLine(QStringLiteral("Releasing Tool:") + QLatin1String(m_tool->name()));
        delete m_tool;
        m_tool = nullptr;
    }
    m_tool = CreateTool(id, this);
    if (id == ToolId_ViewDrag) {
        logLine(QStringLiteral("SetupViewDrag"));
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

void EditWindow::switchTool(int id)
{
    if (m_host)
        m_host->setTool(id);
    else
        setTool(id);
}

bool EditWindow::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(event);
        qDebug() << "input method event" << im->commitString();
        if (!im->commitString().isEmpty() && m_tool && m_tool->inputText(im->commitString())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void EditWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_animationTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (!CurrentDocument || !m_host || m_host->isBusy())
        return;
    if (!CurrentSelection || CurrentSelection->count() == 0)
        return;
    m_selectionAnimation += 1.0f;
    if (m_selectionAnimation > 100.0f)
        m_selectionAnimation = 0.0f;
    // An inactive window animates at half the rate.
    if (!m_host->isActiveWindow() && (int(m_selectionAnimation) & 1))
        return;
    update();
}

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

void EditWindow::panStep(QPoint pos)
{
    Point2 d(float(pos.x()) - m_lastPanX, float(pos.y()) - m_lastPanY);
    d = CanvasPrefs().applyMirror(d);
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
        if (CurrentDocument && m_tool && m_toolId == ToolId_Line)
            m_tool->finishEdit();
        break;
    default:
        break;
    }
}

void EditWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::MiddleButton || (button == Qt::LeftButton && m_panByLeftButton)) {
        m_panning = false;
        m_panByLeftButton = false;
        if (!m_leftClickViewDrag)
            setCursor(m_savedCursor);
        trackPointer(event->pos());
        return;
    }
    if (button == Qt::LeftButton) {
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

void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_panning) {
        panStep(event->pos());
    } else if (m_tool && CurrentDocument) {
        m_tool->mouseMove(screenToWorld(event->pos()));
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
    m_wheelAccumulator += CanvasPrefs().invertMouseZoom ? -delta : delta;
    const int steps = m_wheelAccumulator / 40;
    m_wheelAccumulator %= 40;
    if (steps == 0)
        return;
    const float power = float(steps) / 3.0f;
    const float factor = power >= 0.0f ? std::pow(1.1764705f, power) : std::pow(0.85f, -power);
    zoomAt(Point2(event->position()), factor);
}

bool EditWindow::handleJogKey(QKeyEvent *event, bool press)
{
    if (m_toolId == ToolId_Text || !m_host)
        return false;
    const int digit = KeypadDigit(event);
    if (digit == 0 || digit == 5)
        return false;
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
        if (event->isAutoRepeat())
            return true;
        if (press)
            m_host->continuousJogPressed(axis, direction);
        else
            m_host->continuousJogReleased(axis, direction);
        return true;
    }
    event->accept();
    if (press)
        m_host->jogStep(JogDirections[digit].dx, JogDirections[digit].dy, true);
    return true;
}

void EditWindow::nudgeSelection(int key)
{
    Point2 dir;
    switch (key) {
    case Qt::Key_Left: dir = Point2(-1, 0); break;
    case Qt::Key_Up: dir = Point2(0, 1); break;
    case Qt::Key_Right: dir = Point2(1, 0); break;
    default: dir = Point2(0, -1); break;
    }
    Prefs &prefs = CanvasPrefs();
    dir = prefs.applyMirror(dir);
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    float step = prefs.normalMoveIncrement;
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

void EditWindow::beginSpacePan(QKeyEvent *event)
{
    logLine(QStringLiteral("Space pressed"));
    if (!event->isAutoRepeat() && m_toolId != ToolId_ViewDrag && m_tool
        && !m_tool->hasActiveEdit()) {
        logLine(QStringLiteral("Capturing keyboard"));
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
        if (m_toolId == ToolId_ViewDrag)
            switchTool(m_restoreToolId);
    }
    event->accept();
}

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

void EditWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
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

void EditWindow::paintEvent(QPaintEvent *)
{
    if (m_printing)
        return;
    updateTransform();
    m_backgroundGrey = CanvasPrefs().darkBackground ? 72 : 248;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(m_backgroundGrey, m_backgroundGrey, m_backgroundGrey));
    const Point2 size = WorkArea::instance().viewSize();
    const QRectF bed = m_worldToScreen.mapRect(QRectF(0, 0, size.x, size.y));
    painter.setPen(QPen(QColor(128, 128, 128), 0));
    painter.drawRect(bed);
    if (m_tool)
        m_tool->paint(&painter);
}

void EditWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTransform();
    if (m_tool)
        m_tool->viewRect = geometry();
}

bool EditWindow::focusNextPrevChild(bool next)
{
    if (m_textEntryActive)
        return false;
    return QWidget::focusNextPrevChild(next);
}
