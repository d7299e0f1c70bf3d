#pragma once

#include <QVector>

class Shape;

// An ordered list of shapes. The selection (Kind_Selection) does not own its shapes and marks
// each member selected; an owning list (Kind_Owning) deletes what it drops.
class ShapeList
{
public:
    enum Kind {
        Kind_Selection = 0,
        Kind_Owning = 1,
    };

    explicit ShapeList(int kind) : kind(kind) {}
    ShapeList(const ShapeList &) = delete;
    ShapeList &operator=(const ShapeList &) = delete;
    ~ShapeList();

    // False for null or for a shape already in the list.
    bool add(Shape *shape);
    bool contains(Shape *shape) const { return shapes.contains(shape); }
    // False when absent.
    bool remove(Shape *shape);
    void clear();
    // Clears, then appends every non-null shape in order.
    void assign(const QVector<Shape *> &list);
    int count() const { return shapes.size(); }

    QVector<Shape *> shapes;   // in the order they were added; the last is the last selected
    const int kind;
};

// The main window's selection; null while there is no main window.
extern ShapeList *CurrentSelection;

// What the main window's setSelection does: the current selection becomes the shapes and the
// window is told (LaserEvent 1013).
void SetCurrentSelection(const QVector<Shape *> &shapes);
// A copy of the current selection, empty when there is none.
QVector<Shape *> CurrentSelectionShapes();
