/*
 * Tests whether a design can be output under the device's cylinder correction, asks the user what
 * to do if not, and can draw the reachable area as a rectangle. The results of the check (0 or 1)
 * and of the question (2 to 4) are distinct numbers, so one variable can carry both. The area
 * computed by the check is what the drawing step takes as input.
 */
#include "CylinderCorrectionCheck.h"

#include "CylinderWarp.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LayerLists.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "UndoChangeSelection.h"
#include "UndoCreateRect.h"
#include "UndoManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace CylinderCorrectionCheck {

// Returns 0 when there is nothing to ask: no protocol, no support, correction switched off, or all
// shapes fit. validArea is then left untouched; it is written only when 1 is returned. With force
// set, an enabled correction gives 1 even for a design that fits.
int check(Protocol *protocol, const QVector<Shape *> &shapes, Rect2 &validArea, bool force, float bedWidth,
          float bedHeight)
{
    if (!protocol || !protocol->SupportsCylinderCorrection())
        return 0;
    bool enabled = false;
    int axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    bool convex = true;
    protocol->GetCylinderCorrection(enabled, axis, diameter, focus, convex);
    if (!enabled)
        return 0;
    const bool galvo = protocol->IsGalvo();
    float field = 0.0f;
    // The larger side of the profile is used, so 110 by 90 gives 110. Without a galvo or a profile
    // the field stays 0.
    if (galvo && protocol->planProfile())
        field = std::max(protocol->planProfile()->Width, protocol->planProfile()->Height);
    CylinderWarp warp(galvo, axis, diameter, convex, focus, field);
    float from = 0.0f;
    float to = 0.0f;
    if (warp.prepareShapes(shapes, from, to) && !force)
        return 0;
    validArea = warp.validRect(bedWidth, bedHeight);
    return 1;
}

int askToContinue(Protocol *protocol, QWidget *parent)
{
    bool enabled = false;
    int axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    bool convex = true;
    if (protocol)
        protocol->GetCylinderCorrection(enabled, axis, diameter, focus, convex);
    auto shown = [](float mm) { return QString::number(double(ToDisplayDistance(mm)), 'g', 6) + DistanceUnitLabel; };
    auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    const QString text =
            tr("With the given cylinder correction parameters (%1 %2, mirror dist %3, %4)\nand the current design "
               "size and placement, it is impossible to output the entire design.\nWould you like to continue "
               "anyway?\n\nYou may also click Show Valid Boundary to be shown the valid boundaries")
                    .arg(QChar(0x2300), shown(diameter), shown(focus), axis == 0 ? tr("X axis") : tr("Y axis"));
    switch (ShowCriticalChoice(tr("Impossible Cylinder Correction"), text, tr("&Yes"), tr("&No"),
                               tr("&Show Valid Boundary"), 1, parent)) {
    // Yes gives 2 and the boundary button 4; No or any other result gives 3, which does not
    // continue.
    case 0: return 2;
    case 2: return 4;
    default: return 3;
    }
}

UndoNode *showValidArea(UndoManager &undo, const Rect2 &area)
{
    if (!CurrentDocument)
        return nullptr;
    // Palette entry 30 is the first tool layer, which is never output.
    const CutLayer *layer = paletteLayers.size() > 30 ? paletteLayers.at(30) : nullptr;
    undo.beginGroup();
    // The rectangle has to be added before the selection, because lastShape() is read to find it.
    // A palette of 30 or fewer entries passes a null layer.
    undo.addUndo(new UndoCreateRect(area.center(), Point2(area.width, area.height), layer, 0.0f));
    undo.setGroupName(QCoreApplication::translate("MainWindow", "Show Valid Correction Area"));
    undo.addUndo(new UndoChangeSelection(CurrentDocument->lastShape()));
    undo.endGroup();
    // Read after the group is closed, so that the creation and the selection are already recorded.
    return undo.newestUndo();
}

} // namespace CylinderCorrectionCheck
