/*
 * Tries to close the gaps on a clone of each path and hands originals and closed clones, as
 * matched lists, to a single undo step.
 */
#include "ShapeCloser.h"

#include "PathShape.h"
#include "UndoManager.h"
#include "UndoReplaceShapes.h"

bool ShapeCloser::closeShapes(float tolerance, bool merge)
{
    openCount = closedCount = 0;
    closedCopies.clear();
    if (shapes.isEmpty())
        return false;
    QVector<Shape *> olds, news;
    for (Shape *q : qAsConst(shapes)) {
        ++openCount;
        Shape *closed = nullptr;
        if (q && q->type() == Shape::Kind_Path) {
            auto *r = static_cast<PathShape *>(q->clone());
            r->ownerArray = q->ownerArray;
            r->bakeTransform(1);
            if (r->closeGaps(tolerance, merge)) {
                closed = r;
                ++closedCount;
                olds.append(q);
                news.append(r);
            } else {
                delete r;
            }
        }
        // Appended for every shape, null included, so closedCopies keeps the same indices as
        // shapes.
        closedCopies.append(closed);
    }
    // Without a closed copy no undo step is recorded.
    if (news.isEmpty())
        return false;
    GlobalUndoManager.addUndo(new UndoReplaceShapes(olds, news, QStringLiteral("Close Shapes")));
    return true;
}
