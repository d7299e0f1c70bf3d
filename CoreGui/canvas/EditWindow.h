#pragma once

#include "CanvasViewState.h"
#include "Point2.h"
#include "Rect2.h"

#include <QCursor>
#include <QImage>
#include <QMap>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class BitmapShape;
class CanvasHost;
class CutSetting;
class Prefs;
class QKeyEvent;
class QPainter;
class QPrinter;
class UITool;

// The design canvas: shows the work area at a zoom and pan with the device's axis mirrors,
// turns mouse, wheel and key input into view changes, jogs, nudges and calls of the current
// tool, and shows the pointer position in the window's status bar.
class EditWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr float MinZoom = 0.001f;
    static constexpr float MaxZoom = 5000.0f;

    explicit EditWindow(QWidget *parent = nullptr);
    ~EditWindow() override;

    // The window the canvas calls back into; null leaves those calls out.
    void setHost(CanvasHost *host) { m_host = host; }
    CanvasHost *host() const { return m_host; }
    // The preferences the canvas and its tools follow; the defaults while none were given.
    void setPrefs(Prefs *prefs) { m_prefs = prefs; }
    Prefs *givenPrefs() const { return m_prefs; }
    Prefs &canvasPrefs() const;

    void updateTransform();
    Point2 screenToWorld(QPoint p) const;
    Point2 screenToWorld(Point2 p) const;
    Point2 worldToScreen(Point2 p) const;
    const QTransform &worldToScreenTransform() const { return m_worldToScreen; }
    const QTransform &screenToWorldTransform() const { return m_screenToWorld; }
    // This canvas's scale, pick radius and cursor scale, which its tools read.
    CanvasViewState &viewState() { return m_viewState; }
    const CanvasViewState &viewState() const { return m_viewState; }

    // Zooms by factor about a screen point whose world point stays put.
    void zoomAt(Point2 screenPoint, float factor);
    void zoomBy(float factor);
    void zoomToRect(Point2 cornerA, Point2 cornerB);
    void panByPixels(Point2 offset);

    void setLaserPosition(Point2 p);
    void setShowLaserPosition(bool show);
    // The camera picture under the design: the canvas owns the bitmap and draws it at its own
    // transform with captureOpacity.
    void setBackgroundCapture(BitmapShape *capture);
    void clearBackgroundCapture();
    BitmapShape *backgroundCapture() const { return m_backgroundCapture.get(); }

    void finishToolEdit();
    // Ends a drag of the left button at a canvas point, as its release would; the release that
    // follows later ends nothing more.
    void endToolDragAt(QPoint pos);
    void replayToolDrag();
    void notifySelectionChanged();
    bool forwardInputMethodEvent(const QString &text);
    // A key press another widget of the window let pass: Delete and Backspace act on the selection
    // as they do on the canvas, unless the focus is the canvas's own or a box that takes typed
    // text; the arrows too, unless the focus holder steps with them. Escape from such a widget
    // gives the canvas the focus, and deselects only when no widget has it. True when used.
    bool takePassedKey(QKeyEvent *event, const QWidget *focus);
    // The focus to the next (or previous) widget of the window, unless a text is being typed.
    void passFocus(bool next) { focusNextPrevChild(next); }
    void setTextEntryActive(bool active) { m_textEntryActive = active; }
    bool textEntryActive() const { return m_textEntryActive; }
    void setViewLocked(bool locked) { m_viewLocked = locked; }
    bool viewLocked() const { return m_viewLocked; }

    void updateCursorReadout(Point2 world);
    // The read-out of the last pointer position written again, in the present display units.
    void refreshCursorReadout();
    void trackPointer(QPoint widgetPoint);

    void setTool(int id);
    int toolId() const { return m_toolId; }
    UITool *tool() const { return m_tool; }

    Point2 viewCentre() const { return {m_centreX, m_centreY}; }
    float zoom() const { return m_zoom; }
    bool isPanning() const { return m_panning; }
    bool leftClickViewDrag() const { return m_leftClickViewDrag; }
    float selectionAnimation() const { return m_selectionAnimation; }
    Point2 lastReadoutPoint() const { return m_lastReadout; }
    bool laserMarkerShown() const { return m_laserMarkerShown; }
    Point2 laserPosition() const { return {m_laserX, m_laserY}; }
    float captureOpacity = 0.5f;
    // Developer drawing aids: the master switch (off at start) and the three overlays it gates.
    bool debugDrawing = false;
    bool debugBezierPoints = true;
    bool debugBoundingBox = true;
    bool debugClosingPrim = true;

    // Prints the whole design on one page, true size when it fits, else shrunk to fit; in
    // layer colours or black. Returns the document's shape count; nothing prints for 0.
    int print(bool colour);
    // Asks for the printer; true to print. Null shows the print dialog; tests script it.
    std::function<bool(QPrinter &printer, bool offerSelection)> printDialog;
    // Draws the design onto a page of the given pixel and millimetre size.
    void printPage(QPainter &painter, QSizeF pagePixels, QSizeF pageMm, bool colour);

    // The grid line shade for "GridShade" on the light or the dark background.
    static int gridShadeFor(int shade, bool dark);
    int pointsDrawn() const { return m_pointsDrawn; }
    // Paints since the canvas was made, and whether the selection's outline is animating.
    int paintCount() const { return m_paintCount; }
    bool animating() const { return m_animationTimer != 0; }
    // Flashes the shapes of a layer (none stops it): black and white outlines by turns for ten
    // timer ticks, so that the user sees which shapes a layer holds.
    void flashLayer(const CutSetting *layer);
    const CutSetting *flashingLayer() const { return m_flashLayer; }
    int flashCountdown() const { return m_flashCountdown; }
    // Starts the outline animation when there is a selection in the active window, else stops it.
    void updateAnimationTimer();
    int shapesDrawn() const { return m_shapesDrawn; }
    // Pixels of the frame along the canvas's edge while it holds the keys.
    static constexpr int FocusFrameWidth = 2;

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void paintGrid(QPainter &painter);
    void paintOrigin(QPainter &painter);
    void paintRulers(QPainter &painter);
    void paintMarkers(QPainter &painter);
    void paintCapture(QPainter &painter);
    void paintTargets(QPainter &painter);
    void paintDebugCounters(QPainter &painter);
    void startPan(QPoint pos, bool leftButton);
    void panStep(QPoint pos);
    void moveCentreByPixels(Point2 d);
    void afterZoom();
    bool handleJogKey(QKeyEvent *event, bool press);
    bool handleOwnKeyPress(QKeyEvent *event);
    bool handleOwnKeyRelease(QKeyEvent *event);
    void nudgeSelection(int key);
    void beginSpacePan(QKeyEvent *event);
    void endSpacePan(QKeyEvent *event);
    void switchTool(int id);
    bool wantsAnimation() const;
    QRect selectionScreenRect() const;

    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    float m_zoom = 0.98f;
    int m_backgroundGrey = 248;
    bool m_laserMarkerShown = false;
    float m_laserX = 0.0f;
    float m_laserY = 0.0f;
    QTransform m_screenToWorld;
    QTransform m_worldToScreen;
    QTransform m_shapeToScreen;
    CanvasViewState m_viewState;
    Rect2 m_visibleWorld;
    Rect2 m_screenRect;
    bool m_panning = false;
    bool m_leftClickViewDrag = false;
    bool m_panByLeftButton = false;
    bool m_dragEndedEarly = false;
    bool m_keyboardGrabbed = false;
    float m_lastPanX = 0.0f;
    float m_lastPanY = 0.0f;
    Point2 m_lastReadout;
    bool m_readoutValid = false;
    float m_displayToleranceSq = 1.0f;
    float m_selectionAnimation = 0.0f;
    int m_wheelAccumulator = 0;
    int m_toolId = 0;
    int m_restoreToolId = 1;
    UITool *m_tool = nullptr;
    bool m_textEntryActive = false;
    QCursor m_savedCursor;
    std::unique_ptr<BitmapShape> m_backgroundCapture;
    bool m_viewLocked = false;
    bool m_printing = false;
    CanvasHost *m_host = nullptr;
    Prefs *m_prefs = nullptr;
    int m_animationTimer = 0;
    const CutSetting *m_flashLayer = nullptr;
    int m_flashCountdown = 0;
    int m_flashTimer = 0;
    QImage m_offscreen;
    int m_pointsDrawn = 0;
    int m_shapesDrawn = 0;
    int m_paintCount = 0;
};
