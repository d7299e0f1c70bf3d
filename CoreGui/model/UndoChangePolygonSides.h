#pragma once

#include "UndoNode.h"

class PolygonShape;

// The number of sides of a polygon, as a handle drag changes it; a drag merges into one step.
class UndoChangePolygonSides : public UndoNode
{
public:
    UndoChangePolygonSides(PolygonShape *polygon, int sides);

    QString name() const override;
    void undo() override { apply(m_oldSides); }
    void redo() override { apply(m_newSides); }
    int kind() const override { return Kind_ChangeShapeValue; }
    bool mergeWith(UndoNode *previous) override;

private:
    void apply(int sides);

    PolygonShape *m_polygon;
    int m_oldSides = 0;
    int m_newSides;
};
