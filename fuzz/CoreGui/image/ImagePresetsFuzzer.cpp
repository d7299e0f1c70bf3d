// An image preset file as a user may import it: parsed, every preset's fields read and its
// values applied to a layer and a bitmap, which must stay within the dialog's ranges.
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "ImagePresets.h"
#include "JsonVariantFile.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

namespace {

void presetApp()
{
    static int argc = 1;
    static char name[] = "fuzz_image_presets";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

bool within(float v, float low, float high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    presetApp();
    JsonVariantFile file;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!file.parse(bytes)) {
        if (file.errorText().isEmpty())
            std::abort();   // a refused text always says why
        return 0;
    }
    (void)file.toJson(true);
    if (file.root().userType() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap presets = file.root().toMap();
    for (auto it = presets.constBegin(); it != presets.constEnd(); ++it) {
        const QVariantMap preset = it.value().toMap();
        (void)ImagePresets::fieldsOfPreset(preset);
        CutSetting layer;
        layer.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        BitmapShape bitmap;
        ImagePresets::applyPresetValues(preset, &layer, &bitmap, (size & 1) != 0);
        if (layer.ditherMode < 0 || layer.ditherMode > 12 || !within(layer.cellsPerInch, 10, 500)
            || !within(layer.halftoneAngle, -90, 90) || !within(layer.subLayers.first().interval, 0.003f, 10)
            || !within(bitmap.contrast, -1, 1) || !within(bitmap.brightness, -1, 1)
            || !within(bitmap.enhanceAmount, 0, 15) || !within(bitmap.gamma, 0, 4)
            || bitmap.enhanceRadius < 0 || bitmap.enhanceRadius > 50)
            std::abort();
    }
    return 0;
}
