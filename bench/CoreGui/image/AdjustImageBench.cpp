// One step of the Adjust Image dialog as the user feels it: a gamma slider move on a 4000 x 3000
// photo placed 400 x 300 mm, so the preview is the full 0.1 mm scan grid of 12 million pixels,
// adjusted, rendered, converted by the layer's mode and shown. It should stay under 250 ms.
#include "AdjustImageDialog.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "Prefs.h"
#include "WidgetBenchMain.h"

#include <QRandomGenerator>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

QImage benchPhoto()
{
    QImage image(4000, 3000, QImage::Format_Grayscale8);
    QRandomGenerator random(20261218);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const double g = 127.5 + 60.0 * std::sin(x * 0.004) * std::cos(y * 0.006)
                    + 50.0 * std::sin((x + y) * 0.0011) + double(random.bounded(31)) - 15.0;
            row[x] = uchar(std::clamp(int(g), 0, 255));
        }
    }
    // 254 dpi: 0.1 mm a pixel.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    return image;
}

// Modes: 0 threshold, 3 the dither, 4 Stucki, 7 halftone.
void BM_AdjustImageGammaStep(benchmark::State &state)
{
    Prefs prefs;
    GlobalPrefs = &prefs;
    CutSetting layer;
    layer.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    layer.subLayers.first().type = 4;
    layer.subLayers.first().interval = 0.1f;
    layer.dpi = 254.0f;
    layer.ditherMode = int(state.range(0));
    BitmapShape bitmap;
    bitmap.setImage(benchPhoto(), false, false, false);
    bitmap.cutSetting = &layer;
    AdjustImageDialog dialog;
    dialog.setBitmapShape(&bitmap);
    dialog.DoFirstUpdate();
    auto *gamma = dialog.findChild<QSlider *>(QStringLiteral("hsGamma"));
    int position = 40;
    for (auto _ : state) {
        position = position == 50 ? 60 : 50;
        gamma->setValue(position);
    }
    dialog.done(QDialog::Rejected);
    GlobalPrefs = nullptr;
}
BENCHMARK(BM_AdjustImageGammaStep)->Arg(0)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
