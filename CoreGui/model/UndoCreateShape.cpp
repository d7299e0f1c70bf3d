/*
 * Moves one new shape in and out of the document that was current at construction. The base
 * constructor just prepares the shape, so the derived constructors call redo themselves. The
 * ownsShape flag makes a repeated redo or undo return at once and lets the destructor delete the
 * shape only while it is out of the document.
 */
#include "UndoCreateShape.h"

#include "CutLayer.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeList.h"

UndoCreateShape::UndoCreateShape(Shape *shape, Point2 centre, const CutLayer *layer)
    : m_shape(shape), m_document(CurrentDocument)
{
    // Without a layer the shape gets the setting of layer index 0.
    m_shape->cutSetting = layerCutSetting(layer ? layer->index : 0, false);
    Transform2 t;
    t.setTranslation(centre);
    m_shape->setTransform(t);
}

UndoCreateShape::~UndoCreateShape()
{
    if (ownsShape)
        delete m_shape;
}

void UndoCreateShape::redo()
{
    // Without a document the shape stays with the step rather than being lost.
    if (!m_document || !ownsShape)
        return;
    m_document->addShape(m_shape, true);
    ownsShape = false;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoCreateShape::undo()
{
    if (!m_document || ownsShape)
        return;
    m_document->removeShape(m_shape, true);
    if (CurrentSelection)
        CurrentSelection->remove(m_shape);
    ownsShape = true;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
