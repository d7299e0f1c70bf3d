/*
 * Fills the program-wide layer lists for a test and empties them again on destruction. The object
 * itself holds no data: its static accessors read the global lists, so they work only while a
 * palette is alive, and two palettes at once would mix their entries.
 */
#include "TestPalette.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"

#include <QColor>

TestPalette::TestPalette()
{
    // Hues 11 degrees apart end at 341, so all 32 colours differ. Layers 30 and 31 are the tool
    // layers.
    for (int i = 0; i < 32; ++i)
        paletteLayers.append(new CutLayer(i, QColor::fromHsv(i * 11, 255, 255), i < 30 ? 1 : 2, false));
    for (int i = 0; i < 32; ++i) {
        auto *s = new CutSetting;
        s->setLayer(paletteLayers[i]);
        s->name = layerName(i);
        if (i >= 30)
            s->subLayers.first().type = 5;
        vectorLayers.append(s);
    }
    auto *virt = new CutSetting;
    virt->setLayer(new CutLayer(-1, QColor(), 0, true));
    virt->name = QStringLiteral("VirtArray");
    virt->subLayers.first().type = 5;
    // Appended last, which puts it at index 32, after the palette's own settings.
    vectorLayers.append(virt);
    for (int i = 0; i < 30; ++i) {
        auto *s = new CutSetting;
        s->setLayer(paletteLayers[i]);
        s->name = layerName(i);
        s->subLayers.first().type = 4;
        imageLayers.append(s);
    }
    DefaultCutSetting = new CutSetting;
    DefaultImgSetting = new CutSetting;
    DefaultImgSetting->subLayers.first().type = 4;
}

TestPalette::~TestPalette()
{
    // The settings go before the palette layers they point to.
    qDeleteAll(vectorLayers);
    vectorLayers.clear();
    qDeleteAll(imageLayers);
    imageLayers.clear();
    delete DefaultCutSetting;
    DefaultCutSetting = nullptr;
    delete DefaultImgSetting;
    DefaultImgSetting = nullptr;
    qDeleteAll(paletteLayers);
    paletteLayers.clear();
}

CutSetting *TestPalette::vector(int index)
{
    return vectorLayers.at(index);
}

CutSetting *TestPalette::image(int index)
{
    return imageLayers.at(index);
}

QString TestPalette::layerName(int index)
{
    // Index 0 gives "C00", 29 gives "C29", and the tool layers 30 and 31 give "T1" and "T2".
    return index < 30 ? QString::asprintf("C%02d", index) : QString::asprintf("T%d", index - 29);
}
