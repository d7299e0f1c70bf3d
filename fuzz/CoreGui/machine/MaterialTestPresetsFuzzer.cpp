// A material test preset file as a user may import it: parsed, every preset read into fields and
// cut settings, and a grid built from the fields as the dialog's boxes would hold them.
#include "CutSetting.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "JsonVariantFile.h"
#include "MaterialTestGenerator.h"
#include "MaterialTestPresets.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void presetApp()
{
    static int argc = 1;
    static char name[] = "fuzz_material_test_presets";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

// What a spin box of the form makes of a value.
float boxed(double v, double low, double high)
{
    return float(std::max(low, std::min(v, high)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    presetApp();
    JsonVariantFile file;
    if (!file.parse(QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    if (file.root().userType() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap presets = file.root().toMap();
    int built = 0;
    for (auto it = presets.constBegin(); it != presets.constEnd(); ++it) {
        const QVariantMap preset = it.value().toMap();
        MaterialTestLayout layout;
        layout.galvo = (built % 2) == 0;
        layout.columns.param = 1;
        CutSetting cuts[3];
        for (const MaterialTestPresets::Entry &e : MaterialTestPresets::readPreset(preset)) {
            if (e.cut >= 0) {
                cuts[e.cut] = e.setting;
                continue;
            }
            if (!std::isfinite(e.value) || std::fabs(e.value) > 1.0e6)
                std::abort(); // the reader bounds every number
            MaterialTestAxis &axis = e.rows ? layout.rows : layout.columns;
            const int count = MaterialTestGenerator::paramCount(layout.galvo);
            switch (e.field) {
            case 0:
                axis.count = int(boxed(e.value, 1, 40));
                break;
            case 1:
                axis.param = int(boxed(e.value, 0, count - 1));
                break;
            case 2:
            case 3: {
                const MaterialTestParam &p = MaterialTestGenerator::param(layout.galvo, axis.param);
                (e.field == 2 ? axis.first : axis.last) = boxed(e.value, p.minimum, p.maximum);
                break;
            }
            default:
                axis.sizeMm = boxed(e.value, 1, 30);
                break;
            }
        }
        // A few grids per input keep a run fast; the reading above covers every preset.
        if (built++ >= 3)
            continue;
        MaterialTestResult r = MaterialTestGenerator::generate(layout, cuts[0], cuts[1], cuts[2]);
        if (!r.group || r.settings.size() != layout.rows.count * layout.columns.count + 2)
            std::abort();
        delete r.group;
        qDeleteAll(r.settings);
    }
    return 0;
}
