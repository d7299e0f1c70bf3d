#pragma once

#include "Rect2.h"
#include "Transform2.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class CutBuilder;
class CutLayer;
class CutPlanDevice;
class CutSetting;
class Prefs;
class ProjectDocument;
class Shape;
class ShapeList;
class ShapeRasterizer;
class UndoManager;

// The commands that turn the selected shapes into other shapes: paths, closed paths, a weld,
// joined paths, groups by containment, the pieces of a cut and the hull, each one undo entry.
// Without widgets: the window hands in what it knows through the context.
class ConvertCommands
{
public:
    struct Context
    {
        UndoManager *undo = nullptr;
        ShapeList *selection = nullptr;
        ProjectDocument *const *document = nullptr;
        Prefs *prefs = nullptr;                        // may be null: the default tolerance
        // Stops the auto-save before long work (true) and lets it run again after (false).
        std::function<void(bool pause)> pauseAutoSave;
        std::function<void(bool)> setBusy;             // the canvas skips its timer work
        std::function<void(const QString &)> showStatus;
        std::function<CutSetting *()> currentLayer;    // the palette's vector layer
        std::function<Transform2()> outputTransform;   // print-and-cut alignment, else identity
        // Convert to cut: the selection's output bounds (false: nothing to plan), the device
        // that plans, the "Optimize Cut Path" box, the document's overlap removal and whether
        // the device pauses by cutting paths into pieces.
        std::function<bool(Rect2 &)> outputBounds;
        std::function<CutPlanDevice *()> planDevice;
        std::function<bool()> optimizeChecked;
        std::function<bool()> removeOverlaps;
        std::function<bool()> fastPausing;
        // Stands in for CutBuilder::build in tests; empty: the planner runs.
        std::function<void(CutBuilder &, const QVector<Shape *> &, Point2)> build;
        // Convert to Bitmap: runs the dialog on the rasterizer and the shapes it renders (the
        // dialog sets the mode and resolution in the rasterizer); true when accepted.
        std::function<bool(ShapeRasterizer &, const QList<Shape *> &)> runBitmapDialog;
        std::function<CutLayer *()> paletteEntry;      // the palette's current entry
    };

    explicit ConvertCommands(Context context) : m_context(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void convertToPath();
    void closePaths();
    void weld();
    void autoJoin();
    void autoGroup();
    void cutShapes();
    void hullOutline();
    // Offsets the selection with the stored offset settings (direction 2: inward and outward).
    void finalizeOffset();
    // The cut plan of the selection as shapes, one group on the plan's layers.
    void convertToCut();
    // The selection, with the virtual arrays its members belong to, rendered into one bitmap
    // that replaces it; locked shapes are unlocked in the same entry. A failed render changes
    // nothing.
    void convertToBitmap();
    // The builder's options: optimised, inner first and overlap removal only when the box is
    // checked; the fast-pause interval when the device pauses that way.
    void setPlanOptions(CutBuilder &plan) const;
    static constexpr float fastPauseSeconds = 0.1f;

    // The gap Close Path bridges, in mm.
    static constexpr float closeTolerance = 0.5f;
    static constexpr float joinTolerance = 0.05f;

private:
    ProjectDocument *document() const;
    float tolerance() const;
    void pause(bool on) const;
    void status(const QString &text) const;

    Context m_context;
};
