#include "ShapeList.h"

#include "LaserEvent.h"
#include "Shape.h"

ShapeList *CurrentSelection = nullptr;

ShapeList::~ShapeList()
{
    clear();
}

bool ShapeList::add(Shape *shape)
{
    if (!shape || shapes.contains(shape))
        return false;
    shapes.append(shape);
    if (kind == Kind_Selection)
        shape->setUser(Shape::selected, true);
    return true;
}

bool ShapeList::remove(Shape *shape)
{
    const int i = shape ? shapes.indexOf(shape) : -1;
    if (i < 0)
        return false;
    shapes.remove(i);
    if (kind == Kind_Owning)
        delete shape;
    else
        shape->setUser(Shape::selected, false);
    return true;
}

void ShapeList::clear()
{
    for (Shape *s : qAsConst(shapes)) {
        if (kind == Kind_Owning)
            delete s;
        else if (s)
            s->setUser(Shape::selected, false);
    }
    // Keeps the capacity: selections are rebuilt all the time.
    shapes.resize(0);
}

void ShapeList::assign(const QVector<Shape *> &list)
{
    // The list may be this one's own vector, which clearing empties.
    const QVector<Shape *> incoming = list;
    clear();
    for (Shape *s : incoming) {
        if (!s)
            continue;
        shapes.append(s);
        if (kind == Kind_Selection)
            s->setUser(Shape::selected, true);
    }
}

void SetCurrentSelection(const QVector<Shape *> &list)
{
    if (CurrentSelection)
        CurrentSelection->assign(list);
    SendLaserEvent(LE_SelectionChanged);
}

QVector<Shape *> CurrentSelectionShapes()
{
    return CurrentSelection ? CurrentSelection->shapes : QVector<Shape *>();
}
