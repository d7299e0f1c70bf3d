#pragma once

#include "Point2.h"

#include <QVector>

class ProjectDocument;
class TextShape;
class ShapeList;
class UndoManager;

// The numeric read-outs of the selection (position of its anchor point, size, scale, rotation)
// and the undo steps that a typed value makes of them. Values are millimetres, percent and
// degrees; anchors are the origin chooser's (h 0 left .. 2 right, v 0 top .. 2 bottom) before
// the device's axis mirrors are applied.
class SelectionReadouts
{
public:
    struct Context
    {
        UndoManager *undo = nullptr;
        ShapeList *selection = nullptr;
        ProjectDocument *const *document = nullptr; // the window's current document, may be null
        bool mirrorX = false;
        bool mirrorY = false;
    };

    explicit SelectionReadouts(const Context &context) : m_context(context) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }
    void setMirror(bool x, bool y)
    {
        m_context.mirrorX = x;
        m_context.mirrorY = y;
    }

    // The anchor point of the selection's bounds, with the chooser mirrored as the device is.
    Point2 anchor(int anchorH, int anchorV) const;
    Point2 size() const;
    // The texts the text options bar follows: the selection when every selected shape is a
    // text and no tool is mid-edit; none otherwise.
    QVector<TextShape *> textsToFollow(bool idle) const;

    // Each returns whether it added an undo step.
    bool rotate(float degrees, int anchorH, int anchorV);
    bool resize(bool xBox, float valueMm, bool lockAspect, int anchorH, int anchorV);
    bool scale(bool xBox, float percent, bool lockAspect, int anchorH, int anchorV);
    bool moveTo(bool xBox, float valueMm, int anchorH, int anchorV);

private:
    bool active() const;
    bool scaleBy(bool xBox, float factor, bool lockAspect, int anchorH, int anchorV);

    Context m_context;
};
