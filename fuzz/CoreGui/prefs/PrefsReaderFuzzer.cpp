// Feeds arbitrary bytes to the preferences reader, then writes and reads the result again.
#include "ConnectionKind.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// The layer palette as the main window builds it, so that stored layer settings land somewhere.
// Freed at exit so the leak check sees a clean end.
struct Palette
{
    ~Palette()
    {
        // Settings first: they point at the palette records.
        qDeleteAll(vectorLayers);
        qDeleteAll(imageLayers);
        delete DefaultCutSetting;
        delete DefaultImgSetting;
        qDeleteAll(paletteLayers);
    }
};

void buildPalette()
{
    static Palette owner;
    for (int i = 0; i < 32; ++i)
        paletteLayers.append(new CutLayer(i, QColor(), i < 30 ? 1 : 2, false));
    for (int i = 0; i < 32; ++i) {
        auto *s = new CutSetting;
        s->setLayer(paletteLayers[i]);
        if (i >= 30)
            s->subLayers.first().type = 5;
        vectorLayers.append(s);
    }
    for (int i = 0; i < 30; ++i) {
        auto *s = new CutSetting;
        s->setLayer(paletteLayers[i]);
        s->subLayers.first().type = 4;
        imageLayers.append(s);
    }
    DefaultCutSetting = new CutSetting;
    DefaultImgSetting = new CutSetting;
}

} // namespace

// Set up before inputs run, so the fuzzer's leak check does not count the palette.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial"), QString(), 0, nullptr});
    addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
    buildPalette();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Prefs prefs;
    if (prefs.readBytes(bytes) == PrefsReadStatus::Ok) {
        QJsonObject out;
        prefs.toJson(out);
        Prefs again;
        again.fromJson(out);
        Prefs copy;
        copy = again;
    }
    SetDisplayUnits(0);
    return 0;
}
