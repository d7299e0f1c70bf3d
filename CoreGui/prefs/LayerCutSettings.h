#pragma once

#include <QVector>

class CutSetting;
class QJsonObject;

// The program-wide layer settings beside the palette lists (vectorLayers, imageLayers): the
// default vector and image settings. The main window's palette set-up creates them; null before.
extern CutSetting *DefaultCutSetting;
extern CutSetting *DefaultImgSetting;

// A copy of the image or vector layer list; the settings themselves are shared, not copied.
QVector<CutSetting *> CutListCopy(bool image);

// The layer settings' part of the preferences file: "CutList", "ToolCutList",
// "DefaultCutSetting" and "DefaultImgSetting".
void WriteLayerSettingsJson(QJsonObject &out);
// Applies those keys to the program-wide settings in place, then marks every layer unordered.
void ReadLayerSettingsJson(const QJsonObject &in);
