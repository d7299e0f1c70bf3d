/*
 * Writes one property value to a shape and its descendants after reading the value each of them
 * had. The constructor gathers the shapes, stores the old values in the same order and then
 * applies the new one. Whether the float or the integer accessors are used is decided once, from
 * the kind of the new value, and holds for reading, redo and undo alike.
 */
#include "UndoChangeShapeProperties.h"

#include "GroupShape.h"
#include "LaserEvent.h"

UndoChangeShapeProperties::UndoChangeShapeProperties(Shape *shape, int propertyIndex,
                                                     const PropertyValue &value, bool notify)
    : m_index(propertyIndex), m_notify(notify),
      m_float(value.kind != ShapePropertyInfo::Kind_Bool
              && value.kind != ShapePropertyInfo::Kind_Int),
      m_new(value.value)
{
    if (shape)
        collect(shape);
    for (Shape *s : qAsConst(m_shapes)) {
        // Some getters answer true without writing: the old value must not be garbage.
        ShapePropertyInfo::Number old{0};
        if (m_float)
            s->getFloatProperty(m_index, &old.f);
        else
            s->getIntProperty(m_index, &old.i);
        // Appended for every shape, whatever the getter returned, so that undo() can pair the two
        // lists by index.
        m_old.append(old);
    }
    redo();
}

void UndoChangeShapeProperties::collect(Shape *shape)
{
    // The group itself comes first, then its children depth first; a group inside a group is
    // entered the same way.
    m_shapes.append(shape);
    if (shape->type() != Shape::Kind_Group)
        return;
    auto *group = static_cast<GroupShape *>(shape);
    for (Shape *c = group->firstChild(); c; c = c->nextShape())
        collect(c);
}

QString UndoChangeShapeProperties::name() const
{
    return QStringLiteral("Edit Value");
}

void UndoChangeShapeProperties::set(Shape *shape, ShapePropertyInfo::Number value) const
{
    if (m_float)
        shape->setFloatProperty(m_index, value.f);
    else
        shape->setIntProperty(m_index, value.i);
}

void UndoChangeShapeProperties::notify() const
{
    if (!m_notify)
        return;
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_DocumentModified);
}

void UndoChangeShapeProperties::redo()
{
    for (Shape *s : qAsConst(m_shapes))
        set(s, m_new);
    notify();
}

void UndoChangeShapeProperties::undo()
{
    for (int i = 0; i < m_shapes.size(); ++i)
        set(m_shapes.at(i), m_old.at(i));
    notify();
}
