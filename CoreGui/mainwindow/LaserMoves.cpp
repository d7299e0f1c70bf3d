/*
 * Reads the head's position through CurrentProtocol, passes it to the jog panel and the Move dock,
 * and uses it to place the selection under the head as an undo step. A failed query ends the
 * selection move before any shape is touched.
 */
#include "LaserMoves.h"

#include "Core_MachineControl.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "MoveDockView.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "Rect2.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "WorkArea.h"

#include <QCoreApplication>

bool LaserMoves::fetchLaserPosition(float &x, float &y, float &z, float &u)
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr)
        return false;
    if (!p->GetPosition(x, y, z, u)) {
        ShowCriticalMessage(QCoreApplication::translate("MainWindow", "Communication failed"),
                            QCoreApplication::translate("MainWindow", "Unable to query the current position of the laser"));
        return false;
    }
    if (m_control) {
        m_control->laserPosition = Point2(x, y);
        SendLaserEvent(LE_LaserPositionChanged);
    }
    if (m_dock)
        m_dock->setLaserPosition(x, y, z, u, false);
    return true;
}

void LaserMoves::moveLaserTo(Point2 target)
{
    if (m_control)
        m_control->moveLaserTo(target);
}

void LaserMoves::moveSelectionToLaser(ShapeList &selection, UndoManager &undo, const Prefs *prefs, int alignH,
                                      int alignV)
{
    if (selection.count() == 0)
        return;
    const Rect2 bounds = selection.bounds();
    const WorkArea &bed = WorkArea::instance();
    Point2 target(bed.width / 2, bed.height / 2);
    // Runs before the anchor is read, so that the anchor comes from the adjusted alignment pair.
    if (prefs)
        prefs->mirrorAlignment(alignH, alignV);
    const Point2 anchor = bounds.anchorPoint(alignH, alignV);
    if (CurrentProtocol != nullptr) {
        float x = 0, y = 0, z = 0, u = 0;
        if (!fetchLaserPosition(x, y, z, u))
            return;
        target = Point2(x, y);
    }
    const QVector<Shape *> shapes = selection.unlockedShapes();
    // The offset comes from the selection's bounds, yet only unlocked shapes receive it. With the
    // anchor at (10, 20) and the head at (50, 50), they shift by (40, 30).
    if (!shapes.isEmpty())
        undo.addUndo(new UndoMoveShapes(shapes, target - anchor));
}
