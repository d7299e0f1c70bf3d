#include "LayerLists.h"

QVector<CutLayer *> paletteLayers;
QVector<CutSetting *> vectorLayers;
QVector<CutSetting *> imageLayers;
int CurrentPaletteIndex = -1;
void (*PaletteIndexChanged)(int index) = nullptr;

CutSetting *layerCutSetting(int paletteIndex, bool image)
{
    // The tool slots have no image setting: a bitmap there is on the tool layer itself, whose
    // output is off, never on the first colour layer.
    if (image && paletteIndex >= imageLayers.size() && paletteIndex < paletteSize()
        && paletteIndex < vectorLayers.size() && !imageLayers.isEmpty())
        return vectorLayers[paletteIndex];
    QVector<CutSetting *> &list = image ? imageLayers : vectorLayers;
    if (list.isEmpty())
        return nullptr;
    if (paletteIndex < 0 || paletteIndex >= list.size())
        paletteIndex = 0;
    return list[paletteIndex];
}

CutLayer *paletteEntry(int index)
{
    if (paletteLayers.isEmpty())
        return nullptr;
    if (index < 0 || index >= paletteSize() || index >= paletteLayers.size())
        index = 0;
    return paletteLayers[index];
}

int paletteSize()
{
    return 32;
}

void SetCurrentPaletteIndex(int index)
{
    CurrentPaletteIndex = index;
    if (PaletteIndexChanged)
        PaletteIndexChanged(index);
}
