/*
 * Creates a six-sided polygon through an undo step and previews it during the drag.
 */
#include "PolygonTool.h"

#include "UndoCreatePolygon.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

void PolygonTool::create()
{
    createInGroup(new UndoCreatePolygon(centre, size, currentLayer(), 6));
}

void PolygonTool::paintPreview(QPainter *painter, const QRectF &box)
{
    QPolygonF hexagon;
    const QPointF c = box.center();
    for (int i = 0; i < 6; ++i) {
        // The half step puts the first vertex at 30 degrees, giving flat top and bottom edges: a
        // 100 by 100 box is filled in width but only 86.6 high.
        const double a = (i + 0.5) * 2.0 * M_PI / 6.0;
        hexagon << QPointF(c.x() + std::sin(a) * box.width() / 2,
                           c.y() - std::cos(a) * box.height() / 2);
    }
    painter->drawPolygon(hexagon, Qt::OddEvenFill);
}
