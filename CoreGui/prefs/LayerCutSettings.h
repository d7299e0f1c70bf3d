#pragma once

#include <QString>
#include <QVector>

#include <vector>

class CutSetting;
class QJsonObject;

// The program-wide layer settings beside the palette lists (vectorLayers, imageLayers): the
// default vector and image settings. The main window's palette set-up creates them; null before.
extern CutSetting *DefaultCutSetting;
extern CutSetting *DefaultImgSetting;

// The layer settings of a new or opened project: the current device's default layers while
// LoadDefaultCutLayers is on, else what RestoreLayerCutSettings gives. The settings change in
// place: shapes that refer to them keep valid pointers.
void ApplyDeviceCutSettings();
// A "JCZFiber" device's own layers when it holds any, else the layers last saved in "prefs.ini".
void RestoreLayerCutSettings();
// Keeps the layers in a "JCZFiber" device while LoadDefaultCutLayers is off.
void StoreCutListsInDevice(bool notify);

// A layer without shapes has no place in the cut order: it takes the next free place when it
// is used, so that a new layer never moves the layers already in use.
void UnorderLayersNotInUse();

// The values of the image or vector layer settings, and putting them back in place: a project
// that does not open leaves the layers of the design still open as they were.
std::vector<CutSetting> LayerValues(bool image);
void RestoreLayerValues(const std::vector<CutSetting> &values, bool image);
// A copy of the image or vector layer list; the settings themselves are shared, not copied.
QVector<CutSetting *> CutListCopy(bool image);

// The layer settings' part of the preferences file: "CutList", "ToolCutList",
// "DefaultCutSetting" and "DefaultImgSetting".
void WriteLayerSettingsJson(QJsonObject &out);
// Applies those keys to the program-wide settings in place, then marks every layer unordered.
void ReadLayerSettingsJson(const QJsonObject &in);

// The layer lists take a device's default layers: a colour layer with a setting of its index in
// the given lists becomes a copy of it (the first one of an index counts), every other colour
// layer is reset to the defaults and named by its index. Tool layers stay. Each setting keeps
// its place and its object.
void ApplyDefaultLayerLists(const QVector<CutSetting *> &vectorDefaults,
                           const QVector<CutSetting *> &imageDefaults);
// Layers with a setting of their index in the stored lists become copies of it; others stay.
void ApplyStoredLayerLists(const QVector<CutSetting *> &storedVector,
                          const QVector<CutSetting *> &storedImage);
// The layer settings as last saved in a preferences file, read in place; everything else that
// the file holds is discarded. False, settings unchanged, when the file does not read.
bool RestoreLayerSettingsFromFile(const QString &path);
