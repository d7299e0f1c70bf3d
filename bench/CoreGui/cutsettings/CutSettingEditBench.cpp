// The cut settings editor over 30 layers: building it and switching the layer shown. A switch
// stores one layer and loads the next; it has to fit in one 60 Hz frame (16 ms).
#include "BenchSupport.h"
#include "WidgetBenchMain.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingEdit.h"
#include "Prefs.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds a set of cut settings owned by unique pointers and lends raw pointers to the editor, so
// the owning vector has to outlive it. One benchmark times a whole editor's life, the other only a
// change of the palette's row. The red value 8 * i reaches 232 at layer 29 and would pass 255 from
// layer 32 on.
std::vector<std::unique_ptr<CutSetting>> makeLayers(int count)
{
    std::vector<std::unique_ptr<CutSetting>> layers;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<CutSetting>();
        s->setLayer(new CutLayer(i, QColor(8 * i, 100, 200), 1, true));
        s->name = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        s->subLayers.first().type = i % 3;
        layers.push_back(std::move(s));
    }
    return layers;
}

QVector<CutSetting *> pointers(const std::vector<std::unique_ptr<CutSetting>> &layers)
{
    QVector<CutSetting *> out;
    for (const auto &s : layers)
        out.append(s.get());
    return out;
}

void ConstructWith30Layers(benchmark::State &state)
{
    const auto layers = makeLayers(30);
    const Prefs prefs;
    for (auto _ : state) {
        // The editor is local to the pass, so its destruction is timed along with building and
        // filling it.
        CutSettingEdit editor(&prefs);
        editor.setLayers(pointers(layers), 0, nullptr);
        benchmark::DoNotOptimize(editor.cutSettings.size());
    }
}
BENCHMARK(ConstructWith30Layers)->Unit(benchmark::kMillisecond);

void SwitchLayer(benchmark::State &state)
{
    const auto layers = makeLayers(30);
    const Prefs prefs;
    CutSettingEdit editor(&prefs);
    editor.setLayers(pointers(layers), 0, nullptr);
    auto *palette = editor.findChild<QListWidget *>(QStringLiteral("lwPalette"));
    int row = 0;
    for (auto _ : state) {
        // Wraps from 29 back to 0, so the row differs from the current one on each pass;
        // QListWidget signals no row change when the same row is set again.
        row = (row + 1) % 30;
        palette->setCurrentRow(row);
        benchmark::DoNotOptimize(editor.currentIndex);
    }
}
BENCHMARK(SwitchLayer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
