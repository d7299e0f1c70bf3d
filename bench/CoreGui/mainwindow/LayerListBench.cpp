// A rebuild of the cut-layer list with its use-count check, for a large design: it runs after
// every layer change, so it has to fit in one 60 Hz frame (16 ms). The cut settings editor's
// opening gathers the listed layers' shapes for its tab previews: linear in the shapes (the fit
// says N), not in their square.
#include "CutLayerList.h"
#include "CutSetting.h"
#include "LayerCommands.h"
#include "LayerLists.h"
#include "LayerPalette.h"
#include "LayerPanelState.h"
#include "Palette.h"
#include "PaletteIcons.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_Ruida.h"
#include "RectShape.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A design of rectangles spread over the given number of layers, and the cut-layer list of it.
struct LayerListScene
{
    LayerListScene(int shapes, int layers)
    {
        buildLayerLists();
        updatePaletteIconImages(true, QApplication::font());
        for (int k = 0; k < shapes; ++k) {
            auto *r = new RectShape(5.0f, 5.0f);
            r->cutSetting = layerCutSetting(k % layers, false);
            document.addShape(r, true);
        }
        CutLayerList::Context context;
        context.tree = &tree;
        context.state = &panel;
        list = std::make_unique<CutLayerList>(std::move(context));
        list->setupColumns();
    }
    ~LayerListScene()
    {
        list.reset();
        tree.clear();
    }

    ProjectDocument document;
    QTreeWidget tree;
    LayerPanelState panel;
    std::unique_ptr<CutLayerList> list;
};

void RebuildLayerList(benchmark::State &state)
{
    LayerListScene scene(int(state.range(0)), 30);
    for (auto _ : state) {
        LayerPalette::checkLayerRefCounts(&scene.document);
        scene.list->rebuild();
        benchmark::DoNotOptimize(scene.tree.topLevelItemCount());
    }
    state.counters["rows"] = scene.tree.topLevelItemCount();
}
BENCHMARK(RebuildLayerList)->Arg(10000)->Unit(benchmark::kMillisecond);

void OpenCutSettingsEditor(benchmark::State &state)
{
    const int shapes = int(state.range(0));
    LayerListScene scene(shapes, 4);
    LayerPalette::checkLayerRefCounts(&scene.document);
    scene.list->rebuild();
    Protocol_Ruida ruida;
    CurrentProtocol = &ruida;
    LayerCommands::Context context;
    context.state = &scene.panel;
    context.list = scene.list.get();
    context.document = [&scene] { return &scene.document; };
    context.runEditor = [](const QVector<CutSetting *> &, int, QVector<CutSetting> &) { return false; };
    LayerCommands commands(std::move(context));
    for (auto _ : state)
        commands.openEditor(0);
    CurrentProtocol = nullptr;
    state.SetComplexityN(shapes);
}
BENCHMARK(OpenCutSettingsEditor)->RangeMultiplier(2)->Range(1250, 10000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
