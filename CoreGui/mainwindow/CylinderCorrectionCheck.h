#pragma once

#include "Rect2.h"

#include <QVector>

class Protocol;
class QWidget;
class Shape;
class UndoManager;
class UndoNode;

// Whether the design can be marked whole with the machine's cylinder correction, and the
// rectangle within the work area where it can.
namespace CylinderCorrectionCheck {

// 0: no correction to check (no protocol, none offered, switched off) or, without force, the
// shapes fit; 1: validArea holds the area the correction can reach.
int check(Protocol *protocol, const QVector<Shape *> &shapes, Rect2 &validArea, bool force, float bedWidth,
          float bedHeight);

// The question when the design cannot be marked whole: 2 continue, 3 stop, 4 show the valid area.
// No answer stops.
int askToContinue(Protocol *protocol, QWidget *parent);

// One undo step "Show Valid Correction Area": a rectangle of the area on the first tool layer,
// selected. Answers the step, which the history owns.
UndoNode *showValidArea(UndoManager &undo, const Rect2 &area);

} // namespace CylinderCorrectionCheck
