#include "CylinderCorrectionCheck.h"

#include "CylinderWarp.h"
#include "DeviceProfile.h"
#include "LayerLists.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "UndoChangeSelection.h"
#include "UndoCreateRect.h"
#include "UndoManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace CylinderCorrectionCheck {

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

UndoNode *showValidArea(UndoManager &undo, const Rect2 &area)
{
    if (!CurrentDocument)
        return nullptr;
    // Palette entry 30 is the first tool layer, which is never output.
    const CutLayer *layer = paletteLayers.size() > 30 ? paletteLayers.at(30) : nullptr;
    undo.beginGroup();
    undo.addUndo(new UndoCreateRect(area.center(), Point2(area.width, area.height), layer, 0.0f));
    undo.setGroupName(QCoreApplication::translate("MainWindow", "Show Valid Correction Area"));
    undo.addUndo(new UndoChangeSelection(CurrentDocument->lastShape()));
    undo.endGroup();
    return undo.newestUndo();
}

} // namespace CylinderCorrectionCheck
