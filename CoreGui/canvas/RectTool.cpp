/*
 * Creates a rectangle through an undo step and previews it as the plain box.
 */
#include "RectTool.h"

#include "UndoCreateRect.h"

#include <QPainter>

void RectTool::create()
{
    createInGroup(new UndoCreateRect(centre, size, currentLayer(), 0.0f));
}

void RectTool::paintPreview(QPainter *painter, const QRectF &box)
{
    painter->drawRect(box);
}
