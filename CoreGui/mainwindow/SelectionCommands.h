#pragma once

#include "Rect2.h"

#include <QVector>

#include <functional>

class CutSetting;
class Prefs;
class QWidget;
class ProjectDocument;
class Shape;
class ShapeList;
class UITool;
class UndoManager;

// The window's commands on which shapes are selected and whether they are locked, the delete
// command and the two-shape booleans, each as undo steps; without widgets.
class SelectionCommands
{
public:
    struct Context
    {
        UndoManager *undo = nullptr;
        ShapeList *selection = nullptr;
        ProjectDocument *const *document = nullptr;
        Prefs *prefs = nullptr;                    // may be null: the locked warning is shown
        std::function<UITool *()> tool;            // the canvas's current tool, may answer null
        std::function<void(bool)> setBusy;         // the canvas skips its animation meanwhile
        // The area boolean of two shapes: a new shape or null; mode 0 difference,
        // 1 intersection, 2 union, 3 exclusive or.
        std::function<Shape *(Shape *first, Shape *second, int mode)> combine;
        // Lets the canvas finish a pending edit and returns to the select tool.
        std::function<void()> settleTool;
        // The layer of the first selected row of the cut-layer list, or null.
        std::function<CutSetting *()> selectedLayer;
        // A notice for the user (title, text); may be empty.
        std::function<void(const QString &, const QString &)> tell;
    };

    explicit SelectionCommands(Context context) : m_context(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void deleteSelection(bool cut);
    void selectNext();
    void selectPrev();
    // A top-level shape after the selection (forward) or before it, so that a step there does
    // not go round to the other end; with nothing selected, any shape at all.
    bool hasNeighbour(bool forward) const;
    // Selects every shape at any depth whose outline is open; with scanOnly only those whose
    // layer engraves (no line pass, not an image layer). Members of groups come out of them.
    void selectOpenShapes(bool scanOnly);
    // The first two selected shapes make a new one that replaces both; true when it did.
    bool applyBoolean(int mode);
    // The menu command: applyBoolean, and a notice saying why when two shapes gave nothing.
    bool booleanCommand(int mode);
    // One "Unlock Shapes" entry with outermost; groups unlock with all their members.
    void unlockShapes(const QVector<Shape *> &shapes, bool outermost);

    // Select All: with the focus in a number field its text instead; else every top-level
    // shape that is not hidden (virtual arrays are).
    void selectAll(QWidget *focus);
    // Every top-level shape not selected now, hidden and locked ones too.
    void invertSelection();
    // The shapes of the cut-layer list's layer, taken out of their groups in the same entry.
    void selectLayerShapes();
    // Every shape at any depth whose box is no larger in area than the one selected shape's.
    void selectSmallerShapes();
    // The first selected shape, a plain closed outline, and the top-level shapes inside it.
    void selectContainedShapes();
    void lockSelection(bool lock);
    // What Frame Selection shows: the selection, else the design, else the work area.
    Rect2 frameRect() const;

private:
    ProjectDocument *document() const;
    void selectOnly(Shape *target);
    // The shape after the last selected one, or before the first; both wrap round the design.
    void selectNeighbour(bool forward);
    // The top-level shape after the last selected one (forward) or before the first; the
    // edge itself when none is selected at the top level.
    struct Neighbour
    {
        Shape *edge = nullptr;
        Shape *next = nullptr;
    };
    Neighbour neighbour(bool forward) const;
    void settle();
    // Records the new selection, nothing when it is the current one.
    void changeSelection(const QVector<Shape *> &shapes);
    void selectAndUngroup(const QString &groupName, const QVector<Shape *> &shapes,
                          const QVector<Shape *> &ungroup, bool alwaysGroup);

    Context m_context;
};
