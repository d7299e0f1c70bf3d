#pragma once

#include <QVector>

#include <functional>

class Prefs;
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
    };

    explicit SelectionCommands(Context context) : m_context(std::move(context)) {}

    void deleteSelection(bool cut);
    void selectNext();
    void selectPrev();
    // Selects every shape at any depth whose outline is open; with scanOnly only those whose
    // layer engraves (no line pass, not an image layer). Members of groups come out of them.
    void selectOpenShapes(bool scanOnly);
    // The first two selected shapes make a new one that replaces both; true when it did.
    bool applyBoolean(int mode);
    // One "Unlock Shapes" entry with outermost; groups unlock with all their members.
    void unlockShapes(const QVector<Shape *> &shapes, bool outermost);

private:
    ProjectDocument *document() const;
    void selectOnly(Shape *target);

    Context m_context;
};
