#pragma once

#include "Point2.h"

#include <QString>
#include <QVector>

#include <functional>

class LaserPositioner;
class Prefs;
class Shape;
class ShapeList;
class UndoManager;
class UndoNode;

// The Arrange menu: aligning, distributing, sizing alike, placing on the page, moving together
// and breaking apart the selection, turning, flipping, mirroring, grouping and reordering it, each as one named undo group of ordinary steps. Works on
// the selection it is given, without widgets; keyboard modifiers come from KeyboardModifiers.
class ArrangeCommands
{
public:
    // prefs and laser may be null: no axis mirrors, and no laser to move.
    ArrangeCommands(UndoManager *undo, ShapeList *selection, const Prefs *prefs,
                    LaserPositioner *laser);

    // mode 0 lines up the low edges, 1 the centres, 2 the high edges; text ends the group name.
    void AlignShapesH(int mode, const QString &text);
    void AlignShapesV(int mode, const QString &text);
    void AlignShapesCenters();
    void DistributeShapes(bool spaced, bool xAxis, const QString &text);
    void SameWidth();
    void SameHeight();
    // a, b in -1, 0, 1: the selection's point (left, centre, right; bottom, centre, top) goes
    // to the same point of the work area, or the laser goes to it.
    void MoveToAnchor(int a, int b, bool laser);
    // The same on the axes whose factor is not 0 only.
    void MoveToAnchorEdge(int a, int b, bool laser);
    // axis 'h' or 'v'.
    void MoveShapesTogether(char axis);
    void BreakApartShapes();

    // The actions, with the device's axis mirrors applied.
    void alignLefts();
    void alignRights();
    void alignVerticalCentres();
    void alignBottoms();
    void alignTops();
    void alignHorizontalCentres();

    // The unlocked shapes turn about the centre of the whole selection, locked ones included;
    // with one axis mirrored the turn reverses, so it looks the same on screen.
    void rotateSelection(float angleRad);
    void flip(bool horizontal);
    void groupSelection();
    void ungroupSelection();
    void changeDrawOrder(bool forward, bool toEnd);
    // Reflects the other selected shapes across the last one, a single straight segment.
    void mirrorAcrossLine();

private:
    void align(bool horizontal, int mode, const QString &groupName);
    void sameSize(bool width);
    // Runs the step in a named group that also restores the whole selection on undo.
    void keepSelectionForUndo(const QString &groupName, const std::function<UndoNode *()> &step);
    // The two anchor points of a move command, mirrored as the device's axes are.
    void anchorPoints(int a, int b, Point2 &selectionPoint, Point2 &pagePoint) const;
    bool mirrorX() const;
    bool mirrorY() const;

    UndoManager *m_undo;
    ShapeList *m_selection;
    const Prefs *m_prefs;
    LaserPositioner *m_laser;
};
