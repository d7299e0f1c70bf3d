// Select All, Invert Selection and Select layer vectors on a design of 10,000 shapes, each with
// its undo step: a user notices a pause above 100 ms.
#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "SelectionCommands.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Half the shapes on each of two layers; every tenth pair sits in a group.
struct Design
{
    explicit Design(int count)
    {
        first.setLayer(&firstRecord);
        second.setLayer(&secondRecord);
        CurrentDocument = &document;
        CurrentSelection = &selection;
        // Each pass makes one pair, so 10,000 gives 5,000 pairs, and an odd count would give one
        // shape more than asked.
        for (int i = 0; i < count; i += 2) {
            auto *a = new RectShape(5.0f, 5.0f);
            auto *b = new RectShape(5.0f, 5.0f);
            a->cutSetting = &first;
            b->cutSetting = &second;
            a->translate(Point2(float(i % 200) * 6.0f, float(i / 200) * 6.0f));
            b->translate(Point2(float(i % 200) * 6.0f + 6.0f, float(i / 200) * 6.0f));
            // The index grows by two, so a remainder of 0 by 20 comes up at 0, 20, 40 and so on:
            // 500 groups for 10,000 shapes.
            if (i % 20 == 0) {
                auto *group = new GroupShape;
                group->addChild(a, false);
                group->addChild(b, false);
                group->childrenChanged();
                document.addShape(group, true);
            } else {
                document.addShape(a, true);
                document.addShape(b, true);
            }
        }
        // The context keeps addresses of members and the lambda keeps this, so the design has to
        // stay where it was built.
        SelectionCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.document = &current;
        c.selectedLayer = [this] { return &first; };
        commands = std::make_unique<SelectionCommands>(std::move(c));
    }
    ~Design()
    {
        // The selection and the global undo manager are emptied here, before the members are
        // destroyed, because the undo manager outlives this design and its document.
        selection.clear();
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }

    CutLayer firstRecord{0, Qt::black, 1, false};
    CutLayer secondRecord{1, Qt::red, 1, false};
    // Shapes point at these settings, which are declared before the document and so are destroyed
    // after it.
    CutSetting first;
    CutSetting second;
    ProjectDocument document;
    ProjectDocument *current = &document;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<SelectionCommands> commands;
};

void runAndUndo(benchmark::State &state, const std::function<void(Design &)> &command)
{
    // One design serves the whole run, and building it is not timed.
    Design design(int(state.range(0)));
    for (auto _ : state) {
        command(design);
        state.PauseTiming();
        // The undo, off the clock, takes the command back so that the next iteration does the same
        // work; a second Select All would otherwise start with everything selected. The clear
        // keeps the history from growing.
        GlobalUndoManager.undo();
        GlobalUndoManager.clear();
        state.ResumeTiming();
    }
}

void SelectAll(benchmark::State &state)
{
    runAndUndo(state, [](Design &d) { d.commands->selectAll(nullptr); });
}
BENCHMARK(SelectAll)->Arg(10000)->Unit(benchmark::kMillisecond);

void InvertSelection(benchmark::State &state)
{
    runAndUndo(state, [](Design &d) { d.commands->invertSelection(); });
}
BENCHMARK(InvertSelection)->Arg(10000)->Unit(benchmark::kMillisecond);

// Takes the first layer's shapes out of their groups too.
void SelectLayerVectors(benchmark::State &state)
{
    // With 10,000 shapes the selected layer holds 5,000, and 500 of them start inside groups.
    runAndUndo(state, [](Design &d) { d.commands->selectLayerShapes(); });
}
BENCHMARK(SelectLayerVectors)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
