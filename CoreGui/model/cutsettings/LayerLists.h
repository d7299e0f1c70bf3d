#pragma once

#include <QVector>

class CutLayer;
class CutSetting;

// The program-wide layer palette: one record per palette slot and the layer settings of the
// vector and the image lists. The main window builds them; files and shapes look them up here.
extern QVector<CutLayer *> paletteLayers;
extern QVector<CutSetting *> vectorLayers;
extern QVector<CutSetting *> imageLayers;

// The layer setting of a slot; a tool slot's image setting is its tool setting; a slot outside
// the list gives entry 0, an empty list null.
CutSetting *layerCutSetting(int paletteIndex, bool image);
// The palette record of a slot 0-31; any other slot gives record 0, an empty palette null.
CutLayer *paletteEntry(int index);
int paletteSize();

// The main window's current palette slot; -1 while none is.
extern int CurrentPaletteIndex;
// Installed by the main window: unchecks the old slot's colour action and checks the new one.
extern void (*PaletteIndexChanged)(int index);
// What the main window's setCurrentPaletteIndex does, for code without a window.
void SetCurrentPaletteIndex(int index);
