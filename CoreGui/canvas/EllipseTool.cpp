/*
 * Supplies the ellipse's own steps to the shape-drag tool: the undo command that adds it, the
 * preview outline and the size label.
 */
#include "EllipseTool.h"

#include "UndoCreateEllipse.h"

#include <QPainter>

void EllipseTool::create()
{
    createInGroup(new UndoCreateEllipse(centre, size, currentLayer()));
}

void EllipseTool::paintPreview(QPainter *painter, const QRectF &box)
{
    painter->drawEllipse(box);
}

QString EllipseTool::sizeText(bool inches) const
{
    // Radii in inches get a third decimal.
    if (inches) {
        // Dividing by 50.8 halves the width and converts millimetres to inches, so 50.8 reads
        // 1.000.
        if (square)
            return QString::asprintf("r: %1.3f", double(size.x / 50.8f));
        return QString::asprintf("rx: %1.3f,  ry: %1.3f", double(size.x / 50.8f),
                                 double(size.y / 50.8f));
    }
    if (square)
        return QString::asprintf("r: %1.2f", double(size.x / 2));
    return QString::asprintf("rx: %1.2f,  ry: %1.2f", double(size.x / 2), double(size.y / 2));
}
