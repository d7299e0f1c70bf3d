// A rebuild of the cut-layer list with its use-count check, for a large design: it runs after
// every layer change, so it has to fit in one 60 Hz frame (16 ms). The cut settings editor's
// opening gathers the listed layers' shapes for its tab previews: linear in the shapes (the fit
// says N), not in their square.
#include "CutLayerList.h"
#include "LayerCommands.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "LayerPalette.h"
#include "LayerPanelState.h"
#include "Palette.h"
#include "ProgramPointers.h"
#include "Protocol_Ruida.h"
#include "PaletteIcons.h"
#include "ProjectDocument.h"
#include "RectShape.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

void RebuildLayerList(benchmark::State &state)
{
    buildLayerLists();
    updatePaletteIconImages(true, QApplication::font());
    ProjectDocument document;
    const int shapes = int(state.range(0));
    for (int k = 0; k < shapes; ++k) {
        auto *r = new RectShape(5.0f, 5.0f);
        r->cutSetting = layerCutSetting(k % 30, false);
        document.addShape(r, true);
    }
    QTreeWidget tree;
    LayerPanelState panel;
    CutLayerList::Context context;
    context.tree = &tree;
    context.state = &panel;
    CutLayerList list(std::move(context));
    list.setupColumns();
    for (auto _ : state) {
        LayerPalette::checkLayerRefCounts(&document);
        list.rebuild();
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.counters["rows"] = tree.topLevelItemCount();
    tree.clear();
}
BENCHMARK(RebuildLayerList)->Arg(10000)->Unit(benchmark::kMillisecond);

void OpenCutSettingsEditor(benchmark::State &state)
{
    buildLayerLists();
    updatePaletteIconImages(true, QApplication::font());
    ProjectDocument document;
    const int shapes = int(state.range(0));
    for (int k = 0; k < shapes; ++k) {
        auto *r = new RectShape(5.0f, 5.0f);
        r->cutSetting = layerCutSetting(k % 4, false);
        document.addShape(r, true);
    }
    QTreeWidget tree;
    LayerPanelState panel;
    CutLayerList::Context listContext;
    listContext.tree = &tree;
    listContext.state = &panel;
    CutLayerList list(std::move(listContext));
    list.setupColumns();
    LayerPalette::checkLayerRefCounts(&document);
    list.rebuild();
    Protocol_Ruida ruida;
    CurrentProtocol = &ruida;
    LayerCommands::Context context;
    context.state = &panel;
    context.list = &list;
    context.document = [&document] { return &document; };
    context.runEditor = [](const QVector<CutSetting *> &, int, QVector<CutSetting> &) { return false; };
    LayerCommands commands(std::move(context));
    for (auto _ : state)
        commands.openEditor(0);
    CurrentProtocol = nullptr;
    state.SetComplexityN(shapes);
    tree.clear();
}
BENCHMARK(OpenCutSettingsEditor)->RangeMultiplier(2)->Range(1250, 10000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
