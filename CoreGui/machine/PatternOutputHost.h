#pragma once

#include <QVector>

class Point2;
class QWidget;
class Rect2;
class Shape;

// The window's job output as the test pattern dialogs reach it: the pattern's shapes go out
// with their own cut settings and never enter the project document.
class PatternOutputHost
{
public:
    virtual ~PatternOutputHost() = default;
    // Plans, generates and by mode starts (1), uploads (2), saves (3) or previews (4) the shapes;
    // reports its own failures. True when the mode succeeded. The preview opens over
    // previewParent, else over the window.
    virtual bool outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode,
                              QWidget *previewParent = nullptr) = 0;
    // Frames the rectangle; a speed or power of 0 takes the Move panel's values.
    virtual bool frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct,
                             bool fireAfterwards) = 0;
    // The "Cut Selected Graphics" and Optimize check boxes; each returns its previous state.
    virtual bool setCutSelected(bool on) = 0;
    virtual bool setOptimizeChecked(bool on) = 0;
    // The galvo framing dialog over the shapes, which the user may move; afterwards whether a
    // start was asked for and by how much the frame moved. An empty list does nothing.
    virtual void frameShapesAdvanced(QWidget *parent, const QVector<Shape *> &shapes, bool *startRequested,
                                     Point2 *offset)
    {
        (void)parent;
        (void)shapes;
        (void)startRequested;
        (void)offset;
    }
    // The window's start-from mode; 2 (absolute coordinates) when it has none.
    virtual int startFromMode() const { return 2; }
};
