#include "BarCodeTool.h"

#include "CanvasHost.h"
#include "EditWindow.h"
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
    if (canvas && canvas->host())
        canvas->host()->createBarCode(centre, size);
}

void BarCodeTool::paintPreview(QPainter *painter, const QRectF &box)
{
    painter->drawRect(box);
}

bool BarCodeTool::keyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    if (canvas && canvas->host())
        canvas->host()->setTool(ToolId_Selection);
    return true;
}
