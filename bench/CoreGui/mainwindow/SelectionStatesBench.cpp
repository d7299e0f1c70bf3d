// The refresh that follows every selection change: the selection summary, the action states
// and the read-outs for 10,000 selected shapes, which must fit one 60 Hz frame (16 ms).
#include "ActionStates.h"
#include "RectShape.h"
#include "SelectionReadouts.h"
#include "ShapeList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void SelectionRefresh(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<RectShape>> shapes;
    ShapeList selection(ShapeList::Kind_Selection);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<RectShape>(5.0f, 5.0f);
        r->translate(Point2(float(i % 100) * 6.0f, float(i / 100) * 6.0f));
        selection.add(r.get());
        shapes.push_back(std::move(r));
    }
    SelectionReadouts::Context context;
    context.selection = &selection;
    SelectionReadouts readouts(context);
    for (auto _ : state) {
        ActionStates::Inputs in;
        in.selection = selection.updateSelectionState();
        const QVector<ActionStates::Row> rows = ActionStates::compute(in);
        const Point2 anchor = readouts.anchor(1, 1);
        const Point2 size = readouts.size();
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(anchor.x + size.y);
    }
    selection.clear();
}
BENCHMARK(SelectionRefresh)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
