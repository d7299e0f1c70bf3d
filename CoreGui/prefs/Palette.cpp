/*
 * Keeps the palette colours and builds from them the shared slot records and the vector and image
 * settings. A "palette.json" file changes paletteColours only, so it has to be loaded before
 * buildLayerLists reads them. The vector and image settings of a colour slot refer to the same
 * record, which is why freeing goes from settings to records. The colour look-ups compare against
 * paletteColours and not against the records.
 */
#include "Palette.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QRgb CompiledColours[32] = {
    0x000000, 0x0000ff, 0xff0000, 0x00e000, 0xd0d000, 0xff8000, 0x00e0e0, 0xff00ff,
    0xb4b4b4, 0x0000a0, 0xa00000, 0x00a000, 0xa0a000, 0xc08000, 0x00a0ff, 0xa000a0,
    0x808080, 0x7d87b9, 0xbb7784, 0x4a6fe3, 0xd33f6a, 0x8cd78c, 0xf0b98d, 0xf6c4e1,
    0xfa9ed4, 0x500a78, 0xb45a00, 0x004754, 0x86fa88, 0xffdb66, 0xf36926, 0x0c96d9,
};

QVector<QColor> compiledColours()
{
    QVector<QColor> colours;
    for (QRgb c : CompiledColours)
        colours.append(QColor::fromRgb(c | 0xff000000u));
    return colours;
}

// The record of the "VirtArray" setting. It is not in paletteLayers, so freeLayerLists deletes it
// separately.
CutLayer *virtArrayRecord = nullptr;

// Takes the smallest squared RGB distance over the slots not masked out. An exact match returns at
// once, and on a tie the lower slot stays because only a smaller distance replaces it.
int nearestIn(const QColor &colour, int slotCount, quint64 skipMask)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255, so the first slot compared always
    // becomes the best. If every slot is skipped, this value remains and the result is -1.
    int bestDistance = 3 * 256 * 256;
    for (int slot = 0; slot < slotCount && slot < paletteColours.size(); ++slot) {
        if (skipMask & (quint64(1) << slot))
            continue;
        const QColor &p = paletteColours.at(slot);
        const int dr = p.red() - r, dg = p.green() - g, db = p.blue() - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return slot;
        if (d < bestDistance) {
            bestDistance = d;
            best = slot;
        }
    }
    // The limit applies to the squared distance. A difference of 29 in each channel gives 2523 and
    // passes the strict limit, 30 gives 2700 and does not; the loose limit takes 71 (15123) but
    // not 72 (15552).
    const bool loose = GlobalPrefs && GlobalPrefs->looseColorMatch;
    return bestDistance < (loose ? 15360 : 2560) ? best : -1;
}

} // namespace

QVector<QColor> paletteColours = compiledColours();

QColor defaultPaletteColour(int slot)
{
    return slot >= 0 && slot < 32 ? QColor::fromRgb(CompiledColours[slot] | 0xff000000u) : QColor();
}

bool applyPaletteJson(const QByteArray &json, QVector<QColor> &colours)
{
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    if (array.isEmpty() || array.size() > 32)
        return false;
    // Guarantees 32 entries, so that colours[i] below stays in range for the largest array
    // accepted.
    if (colours.size() < 32)
        colours = compiledColours();
    // An element that is no string or no hexadecimal number leaves its slot's colour alone, as do
    // slots past the end of a short array. "ff8000" sets a slot, "#ff8000" does not parse.
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            continue;
        bool ok = false;
        const uint value = array.at(i).toString().toUInt(&ok, 16);
        if (ok)
            colours[i] = QColor::fromRgb(QRgb(value) | 0xff000000u);
    }
    return true;
}

void loadPaletteFile(const QString &prefsFolder)
{
    QFile file(prefsFolder + QStringLiteral("/palette.json"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // Palette files are a few hundred bytes; a huge one is not a palette.
    if (file.size() > (1 << 20))
        return;
    applyPaletteJson(file.readAll(), paletteColours);
}

void freeLayerLists()
{
    // The paste buffers may have taken a palette record from a stored layer: they keep a
    // record of their own rather than one that is about to go.
    for (CutSetting *buffer : {DefaultCutSetting, DefaultImgSetting})
        if (buffer && paletteLayers.contains(buffer->layer))
            buffer->setLayer(new CutLayer());
    qDeleteAll(vectorLayers);
    vectorLayers.clear();
    qDeleteAll(imageLayers);
    imageLayers.clear();
    qDeleteAll(paletteLayers);
    paletteLayers.clear();
    delete virtArrayRecord;
    virtArrayRecord = nullptr;
}

// Positions matter: the index in each list is the slot number. The vector list ends up with 33
// settings (30 colour layers, two tool layers, then "VirtArray" at 32), the image list with the 30
// colour layers only.
void buildLayerLists()
{
    freeLayerLists();
    for (int slot = 0; slot < 32; ++slot)
        paletteLayers.append(new CutLayer(slot, paletteColours.value(slot), slot < 30 ? 1 : 2, false));
    for (int slot = 0; slot < 32; ++slot) {
        auto *vector = new CutSetting;
        vector->setLayer(paletteLayers[slot]);
        vector->priority = -1;
        // Tool slots get a vector setting but no image setting, hence the early continue.
        if (slot >= 30) {
            vector->name = CutLayer::toolName(slot);
            vector->subLayers.first().type = 5;
            vector->doOutput = false;
            vectorLayers.append(vector);
            continue;
        }
        vector->name = QStringLiteral("C%1").arg(slot, 2, 10, QChar('0'));
        vectorLayers.append(vector);
        auto *image = new CutSetting;
        image->setLayer(paletteLayers[slot]);
        image->name = vector->name;
        image->subLayers.first().type = 4;
        image->priority = -1;
        imageLayers.append(image);
    }
    virtArrayRecord = new CutLayer(-1, QColor(), 0, false);
    auto *virt = new CutSetting;
    virt->setLayer(virtArrayRecord);
    virt->name = QStringLiteral("VirtArray");
    virt->subLayers.first().type = 5;
    virt->doOutput = false;
    virt->priority = -1;
    vectorLayers.append(virt);
    if (DefaultImgSetting) {
        SubLayer &sub = DefaultImgSetting->subLayers.first();
        sub.type = 4;
        sub.minPower = 20.0f;
        sub.maxPower = 20.0f;
        DefaultImgSetting->ditherMode = 4;
        DefaultImgSetting->dpi = 254.0f;
    }
    // Everything derived from the layers counts as stale.
    for (CutSetting *s : vectorLayers)
        s->modified = true;
    for (CutSetting *s : imageLayers)
        s->modified = true;
}

int nearestPaletteIndex(const QColor &colour, bool includeTools)
{
    return nearestIn(colour, includeTools ? 32 : 30, 0);
}

// Bit n of usedMask stands for slot n, so a mask of 5 skips slots 0 and 2. Tool slots take part
// here.
int nearestFreePaletteIndex(const QColor &colour, quint64 usedMask)
{
    return nearestIn(colour, 32, usedMask);
}

int paletteIndexOf(const CutSetting *setting)
{
    // The cast is needed only because the lists hold non-const pointers; the setting is not
    // changed. The "VirtArray" setting gives 32, which is past the palette's last slot.
    const int v = vectorLayers.indexOf(const_cast<CutSetting *>(setting));
    if (v >= 0)
        return v;
    return imageLayers.indexOf(const_cast<CutSetting *>(setting));
}

CutSetting *currentLayerCutSetting(bool image)
{
    return layerCutSetting(CurrentPaletteIndex, image);
}

CutLayer *currentPaletteEntry()
{
    return paletteEntry(CurrentPaletteIndex);
}
