#include "ShapeCreationTool.h"

#include "CanvasViewState.h"
#include "CutLayer.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Snapping.h"
#include "UndoChangeSelection.h"
#include "UndoManager.h"
#include "UndoNode.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

CutLayer *ShapeCreationTool::currentLayer()
{
    // Until the palette has a current slot, shapes go on the first layer.
    return CurrentPaletteIndex >= 0 ? currentPaletteEntry() : nullptr;
}

void ShapeCreationTool::snap(Point2 &point, SnapResult *result)
{
    Prefs &prefs = canvasPrefs();
    SnapPointToScene(viewState(), point, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(),
                     nullptr, -1, -1, result, 8, false, canvasPrefs());
}

void ShapeCreationTool::mouseDown(Point2 world)
{
    Point2 p = world;
    snap(p, nullptr);
    SnapResult scratch;
    updateGuides(KeyboardModifiers::altHeld(), false, &scratch, p);
    startPoint = currentPoint = p;
    pressed = true;
    dragUpdate();
}

void ShapeCreationTool::mouseMove(Point2 world)
{
    Point2 p = world;
    lastSnap.reset();
    snap(p, &lastSnap);
    if (!pressed)
        updateGuides(KeyboardModifiers::altHeld(), false, &lastSnap, p);
    setSnapCursor(lastSnap.kind, otherSnapCursor(), lineCentreCursor());
    currentPoint = p;
    dragUpdate();
}

void ShapeCreationTool::refresh()
{
    dragUpdate();
}

void ShapeCreationTool::dragUpdate()
{
    if (!pressed)
        return;
    snap(currentPoint, &lastSnap);
    updateGuides(KeyboardModifiers::altHeld(), false, &lastSnap, currentPoint);
    square = forcedSquare() || KeyboardModifiers::shiftHeld();
    float dx = std::fabs(startPoint.x - currentPoint.x);
    float dy = std::fabs(startPoint.y - currentPoint.y);
    if (square)
        dx = dy = std::max(dx, dy);
    if (KeyboardModifiers::ctrlHeld()) {
        size = Point2(2 * dx, 2 * dy);
        centre = startPoint;
    } else {
        const float left = currentPoint.x < startPoint.x ? startPoint.x - dx : startPoint.x;
        const float top = startPoint.y > currentPoint.y ? startPoint.y - dy : startPoint.y;
        size = Point2(dx, dy);
        centre = Point2(left + dx / 2, top + dy / 2);
    }
    repaintRequested = true;
}

void ShapeCreationTool::mouseUp(Point2 world)
{
    mouseMove(world);
    const float pixels = (currentPoint - startPoint).length() / viewState().viewMmPerPixel;
    if (pressed && pixels >= canvasPrefs().dragSelThreshold && CurrentDocument)
        create();
    pressed = false;
    guidesVisible = false;
    repaintRequested = true;
}

void ShapeCreationTool::createInGroup(UndoNode *step)
{
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.addUndo(step);
    GlobalUndoManager.setGroupName(step->name());
    GlobalUndoManager.addUndo(new UndoChangeSelection(CurrentDocument->lastShape()));
    GlobalUndoManager.endGroup();
}

void ShapeCreationTool::paint(QPainter *painter)
{
    paintGuides(painter);
    if (!pressed || (size.x == 0 && size.y == 0) || !canvas)
        return;
    const CutLayer *layer = currentLayer();
    QPen pen(layer ? layer->colour : defaultPaletteColour(0));
    pen.setWidth(0);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const Point2 a = canvas->worldToScreen(centre - size * 0.5f);
    const Point2 b = canvas->worldToScreen(centre + size * 0.5f);
    paintPreview(painter, QRectF(a.toQPointF(), b.toQPointF()).normalized());
    painter->restore();
}

QString ShapeCreationTool::sizeText(bool inches) const
{
    const float k = inches ? 1.0f / 25.4f : 1.0f;
    if (square)
        return QString::asprintf("s: %1.2f", double(size.x * k));
    return QString::asprintf("w: %1.2f,  h: %1.2f", double(size.x * k), double(size.y * k));
}

bool ShapeCreationTool::statusText(QString &text)
{
    text = sizeText(canvasPrefs().units() >= 2);
    return true;
}
