#include "LayerLists.h"

QVector<CutLayer *> paletteLayers;
QVector<CutSetting *> vectorLayers;
QVector<CutSetting *> imageLayers;

CutSetting *layerCutSetting(int paletteIndex, bool image)
{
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
