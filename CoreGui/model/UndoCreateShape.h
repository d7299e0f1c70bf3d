#pragma once

#include "Point2.h"
#include "UndoNode.h"

class CutLayer;
class ProjectDocument;
class Shape;

// What the three steps that draw one new ellipse, polygon or rectangle share: the shape is
// placed centred on a point with a given width and height on a layer, added to the document,
// and owned by the step while the step is undone.
class UndoCreateShape : public UndoNode
{
public:
    ~UndoCreateShape() override;

    void undo() override;
    void redo() override;

    Shape *shape() const { return m_shape; }
    bool ownsShape = true;

protected:
    // Takes the new shape: gives it the layer's vector setting and places it.
    UndoCreateShape(Shape *shape, Point2 centre, const CutLayer *layer);

private:
    Shape *m_shape = nullptr;
    ProjectDocument *m_document = nullptr;
};
