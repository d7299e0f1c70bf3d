#pragma once

#include "Rect2.h"

#include <QVector>

class Shape;
struct SelectionState;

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
    // Before index (count appends); marks the shape selected whatever the kind. False for an
    // index outside 0..count, null or a shape already in the list.
    bool insert(int index, Shape *shape);
    // False when absent.
    bool remove(Shape *shape);
    // Clears the selected flag, never deleting; false for an index outside the list.
    bool removeAt(int index);
    // The new shape takes the old one's place and selected flag; nothing when old is absent.
    void replace(Shape *oldShape, Shape *newShape);
    void clear();
    // Clears, then appends every non-null shape in order.
    void assign(const QVector<Shape *> &list);
    int count() const { return shapes.size(); }

    // The union of the members' boxes; the zero rectangle when there is none.
    Rect2 bounds() const;
    // The unlocked members in order; a locked first member kept in front and a locked last
    // member (of two or more) kept at the end when asked, as fixed ends of a distribution.
    QVector<Shape *> unlockedShapes(bool keepFirstLocked = false,
                                    bool keepLastLocked = false) const;
    // The unlocked members, with a single locked member appended as the reference; with two
    // or more locked members none of them.
    QVector<Shape *> alignTargets() const;
    // For the array commands: the plain shapes when they are mixed with members of one array,
    // the members when there are only members, else nothing; empty with every output false
    // when members of two arrays are met.
    QVector<Shape *> splitForArray(bool *foundArray, bool *mixedWithPlain,
                                   bool *onlyArrayMembers, Shape **array) const;
    // Recomputes CurrentSelectionState from this list and answers it.
    SelectionState &updateSelectionState() const;
    // Whether the context menu offers to crop a bitmap by the other selected shape.
    bool canApplyCropPath() const;
    // Whether it offers to remove or flatten a bitmap's crop.
    bool canRemoveCrop() const;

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
// Each shape in order, followed by its owning array when that is not in the result yet.
QVector<Shape *> WithOwnerArrays(const QVector<Shape *> &shapes);
