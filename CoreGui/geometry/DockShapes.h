#pragma once

#include <QString>
#include <QVector>

#include <functional>

class DockSegment;
class Prefs;
class Shape;

// The four dock commands, in the order the main window lists them.
enum DockCommand { DockLeft = 0, DockRight = 1, DockUp = 2, DockDown = 3 };

// Where the docking texts go: the main window's message callback (text, kind).
using DockMessageSink = std::function<void(const QString &text, int kind)>;

// The direction a dock command moves in (0 +x, 1 -x, 2 +y, 3 -y); a mirrored axis turns it.
int dockDirection(int command, bool mirrorX, bool mirrorY);

// Slides the selection towards the direction until each shape meets another shape or the bed
// edge, keeping the preferences' padding; every move goes into one "Dock Shapes" undo group.
void dockShapes(const QVector<Shape *> &selection, int direction, const Prefs &prefs,
                const DockMessageSink &post = DockMessageSink());

// New segments for the edges of the shape that bound its given side, in document coordinates;
// the caller owns them.
QVector<DockSegment *> facingEdges(Shape *shape, int facing, float tolerance);
