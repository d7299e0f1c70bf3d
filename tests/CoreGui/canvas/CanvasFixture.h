/*
 * Gives canvas tests an edit window to drive with synthetic mouse and wheel events, and a host
 * that logs what the canvas asks of it. Setup points the program's globals at the fixture's own
 * members, then builds the canvas and links it with the host in both directions. The input helpers
 * take world points, map them through the canvas's current view and deliver the events at whole
 * pixels. Questions from the canvas are answered from plain host fields that a test may set
 * beforehand, while most requests end up as strings in one ordered list.
 */
#pragma once

#include "BarCodeShape.h"
#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "EditWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UITool.h"
#include "UndoManager.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

// Stands in for the main window: records every call in order and forwards tool changes.
class RecordingHost : public CanvasHost
{
public:
    void setTool(int id) override
    {
        // Logged before it is forwarded, so calls the canvas makes during the switch come after
        // this entry. With no canvas linked the request is only logged.
        calls << QStringLiteral("setTool %1").arg(id);
        if (canvas)
            canvas->setTool(id);
    }
    void deleteSelection(bool cut) override
    {
        calls << QStringLiteral("deleteSelection %1").arg(cut);
    }
    void updateSelectionActions() override { calls << QStringLiteral("updateSelectionActions"); }
    void frameSelection() override { calls << QStringLiteral("frameSelection"); }
    // Keeps just the latest text and stays out of the call list.
    void setPositionText(const QString &text) override { position = text; }
    bool isBusy() const override { return busy; }
    bool isActiveWindow() const override { return active; }
    void setBackgroundCaptureSaveEnabled(bool enabled) override
    {
        calls << QStringLiteral("captureSave %1").arg(enabled);
    }
    bool continuousJogActive() const override { return continuous; }
    void continuousJogPressed(char axis, int direction) override
    {
        calls << QStringLiteral("jogPressed %1 %2").arg(QLatin1Char(axis)).arg(direction);
    }
    void continuousJogReleased(char axis, int direction) override
    {
        calls << QStringLiteral("jogReleased %1 %2").arg(QLatin1Char(axis)).arg(direction);
    }
    void jogStep(float dx, float dy, bool fromKeyboard) override
    {
        calls << QStringLiteral("jogStep %1 %2 %3").arg(dx).arg(dy).arg(fromKeyboard);
    }

    bool protocolIsGalvo() const override { return galvo; }
    void runCommand(int command) override { calls << QStringLiteral("command %1").arg(command); }
    void setHighlitMessage(const QString &text, bool strong) override
    {
        calls << QStringLiteral("hint %1 %2").arg(text).arg(strong);
    }
    void clearHighlitMessage() override { calls << QStringLiteral("clearHint"); }
    void rotateSelection(float angle) override
    {
        // Fixed notation with seven decimals, so 0.5 is logged as "rotate 0.5000000".
        calls << QStringLiteral("rotate %1").arg(double(angle), 0, 'f', 7);
    }

    bool moveLaserTo(Point2 target) override
    {
        calls << QStringLiteral("moveLaserTo %1 %2").arg(target.x).arg(target.y);
        // The request is in the log even when the answer is a refusal.
        return moveAccepted;
    }
    void setCanvasTextEntry(bool on) override
    {
        calls << QStringLiteral("textEntry %1").arg(on);
    }
    bool createBarCode(BarCodeShape *code) override
    {
        const Rect2 box = code->boundingBox();
        // Logs centre, then full size: a box with x 100 and width 40 gives centre 120. The size
        // comes from the half extents, not from the box.
        calls << QStringLiteral("createBarCode %1 %2 %3 %4")
                         .arg(box.x + box.width / 2).arg(box.y + box.height / 2)
                         .arg(code->halfWidth * 2).arg(code->halfHeight * 2);
        // Kept whatever the answer is; this host never deletes it.
        newBarCode = code;
        return takeBarCode;
    }

    float filletRadius() const override { return radius; }
    void setFilletRadiusVisible(bool visible) override
    {
        calls << QStringLiteral("radiusVisible %1").arg(visible);
    }
    void resetLayerUseFlags() override { calls << QStringLiteral("resetLayerUseFlags"); }

    QStringList take()
    {
        // Empties the log as it returns it, so the next take holds only later calls.
        QStringList out = calls;
        calls.clear();
        return out;
    }

    EditWindow *canvas = nullptr;
    BarCodeShape *newBarCode = nullptr;
    bool takeBarCode = true;
    QStringList calls;
    bool moveAccepted = true; // what moveLaserTo answers
    QString position;
    bool busy = false;
    bool active = true;
    bool continuous = false;
    bool galvo = false;
    float radius = 0.0f;
};

// A canvas of 800 × 600 pixels over a 600 × 400 mm bed, with its own preferences, document,
// selection and recording host.
class CanvasTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The globals and bed size must be in place before the canvas is built and computes its
        // transform.
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        WorkArea::instance().bedWidth = bedWidth;
        WorkArea::instance().bedHeight = bedHeight;
        makeCanvas();
    }

    void TearDown() override
    {
        // The canvas goes first, while the globals it may use still point at live objects. The
        // undo manager and work area are shared between tests, so they are reset too.
        canvas.reset();
        GlobalUndoManager.clear();
        selection.shapes.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
        WorkArea::instance().bedWidth = 0;
        WorkArea::instance().bedHeight = 0;
    }

    void makeCanvas()
    {
        // Destroys the old canvas before the new one is constructed; assignment alone would let
        // both exist for a moment.
        canvas.reset();
        canvas = std::make_unique<EditWindow>();
        canvas->setPrefs(&prefs);
        canvas->resize(800, 600);
        // As the window's form makes it: tools see moves without a button.
        canvas->setMouseTracking(true);
        canvas->setHost(&host);
        host.canvas = canvas.get();
        canvas->updateTransform();
    }

    void wheel(QPointF pos, int delta)
    {
        // The delta is an angle in eighths of a degree, so 120 is one notch of a common wheel.
        QWheelEvent e(pos, canvas->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas.get(), &e);
    }

    // The pixel nearest a world point.
    QPoint screenOf(Point2 world) const
    {
        // Rounding can shift an event by up to half a pixel per axis: (410.6, 299.4) becomes (411,
        // 299).
        const Point2 s = canvas->worldToScreen(world);
        return QPoint(qRound(s.x), qRound(s.y));
    }
    // A left press, moves with the button held and a release, at world points.
    void press(Point2 world) { QTest::mousePress(canvas.get(), Qt::LeftButton, {}, screenOf(world)); }
    void dragTo(Point2 world) { move(screenOf(world), Qt::LeftButton); }
    void release(Point2 world)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, screenOf(world));
    }
    void click(Point2 world)
    {
        press(world);
        release(world);
    }

    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move event names no causing button; held ones go in the button set.
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), canvas->mapToGlobal(pos), Qt::NoButton,
                      buttons, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(canvas.get(), &e);
    }

    // Read during setup, so a derived fixture must change the bed size before calling it.
    float bedWidth = 600;
    float bedHeight = 400;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    RecordingHost host;
    // Declared last, hence destroyed before the host and preferences it points to.
    std::unique_ptr<EditWindow> canvas;
};
