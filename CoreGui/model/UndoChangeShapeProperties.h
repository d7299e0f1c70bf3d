#pragma once

#include "PropertyValue.h"
#include "UndoNode.h"

#include <QVector>

class Shape;

// Sets one numbered property of a shape and, for a group, of every member at any depth; undo
// gives each shape its own former value.
class UndoChangeShapeProperties : public UndoNode
{
public:
    // The value's boolean and integer kinds go through the integer setter, the others through
    // the float one. With notify off the step sends nothing.
    UndoChangeShapeProperties(Shape *shape, int propertyIndex, const PropertyValue &value,
                              bool notify);

    QString name() const override;
    void undo() override;
    void redo() override;

    QVector<Shape *> shapes() const { return m_shapes; }

private:
    void collect(Shape *shape);
    void set(Shape *shape, ShapePropertyInfo::Number value) const;
    void notify() const;

    int m_index;
    bool m_notify;
    bool m_float;
    ShapePropertyInfo::Number m_new;
    QVector<Shape *> m_shapes;
    QVector<ShapePropertyInfo::Number> m_old;
};
