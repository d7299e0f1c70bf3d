/*
 * Builds a new bar code from a dragged box and leaves it in the document provisionally until the
 * window decides about it. The base class runs the drag and supplies centre and size; create()
 * fills in the remembered settings and offers the shape to the host, and a refusal takes it out
 * again. The hint line shows while the tool waits and is cleared for the drag.
 */
#include "BarCodeTool.h"

#include "BarCodeSettings.h"
#include "BarCodeShape.h"
#include "CanvasHost.h"
#include "EditWindow.h"
#include "LaserEvent.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ToolFactory.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

BarCodeTool::BarCodeTool(EditWindow *canvas) : ShapeCreationTool(canvas)
{
    showHint();
}

BarCodeTool::~BarCodeTool()
{
    if (canvas && canvas->host())
        canvas->host()->clearHighlitMessage();
}

void BarCodeTool::showHint()
{
    if (canvas && canvas->host())
        canvas->host()->setHighlitMessage(
                QCoreApplication::translate("BarCodeTool",
                                            "Click and drag to create and size a new bar code"),
                true);
}

void BarCodeTool::mouseDown(Point2 world)
{
    if (canvas && canvas->host())
        canvas->host()->clearHighlitMessage();
    ShapeCreationTool::mouseDown(world);
}

void BarCodeTool::mouseUp(Point2 world)
{
    ShapeCreationTool::mouseUp(world);
    showHint();
}

void BarCodeTool::create()
{
    if (!CurrentDocument)
        return;
    auto *code = new BarCodeShape;
    // Half extents about the shape's own origin: a 40 mm box gives 20 and 20, and translate() then
    // moves it to the drag's centre.
    code->halfWidth = size.x * 0.5f;
    code->halfHeight = size.y * 0.5f;
    code->translate(centre);
    code->cutSetting = currentLayerCutSetting(false);
    // The settings of the last bar code made.
    if (const Prefs *prefs = canvas ? canvas->givenPrefs() : nullptr) {
        code->setContentMode(prefs->lastBarCodeEvalType);
        code->setVariableOffset(prefs->lastBarCodeVarOffset);
        BarCodeSettings settings;
        settings.symbology = prefs->lastBarCodeCodeType;
        settings.option1 = prefs->lastBarCodeOpt1;
        settings.option2 = prefs->lastBarCodeOpt2;
        settings.option3 = prefs->lastBarCodeOpt3;
        settings.showText = prefs->lastBarCodeShowText;
        settings.processControlChars = prefs->lastBarCodeProcessControlChars;
        code->setSettings(settings);
    }
    // In the document without a step: the window's dialog decides whether it stays.
    CurrentDocument->addShape(code, true);
    SendLaserEvent(LE_DocumentModified);
    // A missing canvas or host counts as a refusal, because nobody would then turn the provisional
    // shape into an undo step.
    if (!canvas || !canvas->host() || !canvas->host()->createBarCode(code))
        discardNewBarCode(code);
}

void BarCodeTool::discardNewBarCode(BarCodeShape *code)
{
    // Out of the document before the delete, so that its list does not keep a pointer to freed
    // memory.
    if (CurrentDocument)
        CurrentDocument->removeShape(code, true);
    delete code;
}

void BarCodeTool::paintPreview(QPainter *painter, const QRectF &box)
{
    painter->drawRect(box);
}

bool BarCodeTool::keyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // The switch deletes this tool inside the call, so no member may be used after it.
    if (canvas && canvas->host())
        canvas->host()->setTool(ToolId_Selection);
    return true;
}
