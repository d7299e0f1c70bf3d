#pragma once

#include "LayerLists.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

class CutLayer;
class CutSetting;

// The palette of 32 layer colours (slots 0-29 colour layers, 30 and 31 the tool layers) and the
// program-wide look-ups by colour and by slot that importers, tools and undo steps use. The
// lists themselves are declared in LayerLists.h.

// The compiled colours, possibly replaced from "palette.json".
extern QVector<QColor> paletteColours;
// The current slot is CurrentPaletteIndex (LayerLists.h), which the undo steps move too.

QColor defaultPaletteColour(int slot);
// Applies a "palette.json" document to colours: an array of 1 to 32 elements, each string a
// hexadecimal RGB value (alpha forced opaque); anything else changes nothing. True when the
// array was used.
bool applyPaletteJson(const QByteArray &json, QVector<QColor> &colours);
// Reads "palette.json" of the preferences folder into paletteColours when it exists.
void loadPaletteFile(const QString &prefsFolder);
// Builds the palette records and the vector and image layer lists from paletteColours, and
// gives the default image setting its start values. Lists built before are freed.
void buildLayerLists();
void freeLayerLists();

// The slot nearest in RGB over 0-29 (0-31 with includeTools); -1 when none is close enough.
int nearestPaletteIndex(const QColor &colour, bool includeTools);
// The same over 0-31, skipping the slots whose bit is set.
int nearestFreePaletteIndex(const QColor &colour, quint64 usedMask);
// The setting's slot in the vector list, else in the image list, else -1.
int paletteIndexOf(const CutSetting *setting);
CutSetting *currentLayerCutSetting(bool image);
CutLayer *currentPaletteEntry();
