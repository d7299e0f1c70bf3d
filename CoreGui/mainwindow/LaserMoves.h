#pragma once

#include "LaserPositioner.h"

class Core_MachineControl;
class MoveDockView;
class Prefs;
class ShapeList;
class UndoManager;

// The laser head and the selection brought together: the head's position read from the active
// device (shown in the Move dock) and sent there through the jog panel. A device that does not
// answer is told to the user; nothing then moves, so nothing goes where the head is not.
class LaserMoves : public LaserPositioner
{
public:
    LaserMoves(Core_MachineControl *control, MoveDockView *dock) : m_control(control), m_dock(dock) {}

    bool fetchLaserPosition(float &x, float &y, float &z, float &u) override;
    void moveLaserTo(Point2 target) override;

    // Move to Laser Position: the selection's job-origin point (alignH, alignV as the job
    // origin selector gives them) goes under the head, or to the bed's centre without a device.
    void moveSelectionToLaser(ShapeList &selection, UndoManager &undo, const Prefs *prefs, int alignH, int alignV);

private:
    Core_MachineControl *m_control; // not owned
    MoveDockView *m_dock;           // not owned
};
