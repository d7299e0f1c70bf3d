/*
 * Fills the program's vector and image layers from the device's default lists, the device's own
 * lists or the preferences file, and writes them back as JSON. Settings are overwritten in their
 * slots and matched to their source by palette index. ApplyDeviceCutSettings chooses between
 * defaults and stored settings; both ways end by clearing the order of unused layers and then
 * announcing the change, so listeners see the finished lists.
 */
#include "LayerCutSettings.h"

#include "AppFolders.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

CutSetting *DefaultCutSetting = nullptr;
CutSetting *DefaultImgSetting = nullptr;

namespace {

constexpr int kToolCutType = 5;
constexpr int kImageCutType = 4;

bool isStoredToolLayer(const CutSetting *s)
{
    // The virtual-array setting has no palette slot (index -1) and is never stored.
    return s->layer && s->layer->kind == 2 && s->layer->index >= 0 && s->layer->index <= 31;
}

QJsonObject settingJson(const CutSetting *s)
{
    QJsonObject obj;
    s->writeJson(obj, false);
    return obj;
}

// A missing key arrives as an undefined value, which is no array, so nothing is read for it.
void readSettingArray(const QJsonValue &value)
{
    if (!value.isArray())
        return;
    for (const QJsonValue &e : value.toArray()) {
        if (e.isObject())
            CutSetting::readJson(e.toObject(), nullptr);
    }
}

// Without global preferences, a newly built Prefs supplies the default.
bool useDeviceDefaultLayers()
{
    return GlobalPrefs ? GlobalPrefs->loadDefaultCutLayers : Prefs().loadDefaultCutLayers;
}

bool keepsOwnLayers(const DeviceProfile *device)
{
    return device->Name == QLatin1String("JCZFiber");
}

// Settings without a layer record share the key -1, so in a lookup the first of them stands for
// all.
int paletteIndex(const CutSetting *s)
{
    return s->layer ? s->layer->index : -1;
}

// Palette index -> the first setting of that index.
QMap<int, const CutSetting *> byIndex(const QVector<CutSetting *> &list)
{
    QMap<int, const CutSetting *> map;
    for (const CutSetting *s : list) {
        if (s && !map.contains(paletteIndex(s)))
            map.insert(paletteIndex(s), s);
    }
    return map;
}

// Gives the slot's setting the values of source in place: shapes of the open design, of the
// undo history and of the private clipboard point at it. It keeps its palette record so that
// shapes and files find the layer by its index.
void replaceWithCopy(CutSetting *slot, const CutSetting &source)
{
    // Taken before the assignment, so that setLayer can put it back whatever the copy does to the
    // layer pointer. A record marked as owned is not kept.
    CutLayer *record = slot->layer && !slot->layer->owned ? slot->layer : nullptr;
    *slot = source;
    if (record)
        slot->setLayer(record);
}

// A negative cutType keeps the type that setDefaults chose. The name follows the palette index: 3
// gives "C03".
void resetToDefaults(CutSetting *s, int cutType)
{
    s->setDefaults();
    if (cutType >= 0)
        s->subLayers.first().type = cutType;
    s->name = QString::asprintf("C%02d", paletteIndex(s));
}

// Tool layers are left alone. A slot without a default is reset, whereas applyStored leaves a slot
// without a stored setting as it is.
void applyDefaults(QVector<CutSetting *> &list, const QMap<int, const CutSetting *> &defaults, int resetType)
{
    for (CutSetting *s : list) {
        if (!s || s->mainSubLayer().type == kToolCutType)
            continue;
        const CutSetting *source = defaults.value(paletteIndex(s), nullptr);
        if (source)
            replaceWithCopy(s, *source);
        else
            resetToDefaults(s, resetType);
    }
}

void applyStored(QVector<CutSetting *> &list, const QMap<int, const CutSetting *> &stored)
{
    for (CutSetting *s : list) {
        if (!s)
            continue;
        if (const CutSetting *source = stored.value(paletteIndex(s), nullptr))
            replaceWithCopy(s, *source);
    }
}

} // namespace

void ApplyDeviceCutSettings()
{
    if (!useDeviceDefaultLayers()) {
        // The restore sends its own event, so returning here avoids a second one.
        RestoreLayerCutSettings();
        return;
    }
    if (!CurrentDevice)
        return;
    ApplyDefaultLayerLists(CurrentDevice->DefaultCutList, CurrentDevice->DefaultImageCutList);
    UnorderLayersNotInUse();
    SendLaserEvent(LE_LayersChanged);
}

void RestoreLayerCutSettings()
{
    const DeviceProfile *device = CurrentDevice;
    if (!device)
        return;
    // One filled list is enough to use the device's lists; layers whose list is empty then keep
    // their settings.
    if (keepsOwnLayers(device) && (!device->CutList.isEmpty() || !device->ImageCutList.isEmpty()))
        ApplyStoredLayerLists(device->CutList, device->ImageCutList);
    else
        RestoreLayerSettingsFromFile(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    UnorderLayersNotInUse();
    SendLaserEvent(LE_LayersChanged);
}

void StoreCutListsInDevice(bool notify)
{
    DeviceProfile *device = CurrentDevice;
    // While device defaults fill the layers, nothing is stored, so they do not replace the
    // device's own lists.
    if (!device || useDeviceDefaultLayers())
        return;
    if (keepsOwnLayers(device)) {
        device->SetCutList(vectorLayers, false);
        device->SetCutList(imageLayers, true);
    }
    if (notify)
        SendLaserEvent(LE_DeviceChanged);
}

void ApplyDefaultLayerLists(const QVector<CutSetting *> &vectorDefaults,
                           const QVector<CutSetting *> &imageDefaults)
{
    applyDefaults(vectorLayers, byIndex(vectorDefaults), -1);
    // An image layer without a default needs the image type set on its first sublayer; vector
    // layers pass -1 and keep the type from setDefaults.
    applyDefaults(imageLayers, byIndex(imageDefaults), kImageCutType);
}

void ApplyStoredLayerLists(const QVector<CutSetting *> &storedVector,
                          const QVector<CutSetting *> &storedImage)
{
    applyStored(vectorLayers, byIndex(storedVector));
    applyStored(imageLayers, byIndex(storedImage));
}

bool RestoreLayerSettingsFromFile(const QString &path)
{
    // The object is thrown away: the load is wanted for its effect on the shared layers, not for
    // the preferences it reads.
    Prefs discarded;
    return discarded.loadFile(path);
}

// A priority of -1 takes a layer out of the order; layers with a reference keep theirs.
void UnorderLayersNotInUse()
{
    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers})
        for (CutSetting *s : *list)
            if (s && s->refCount <= 0)
                s->priority = -1;
}

// An empty slot still gives a value, because RestoreLayerValues matches by position and a skipped
// slot would shift the later ones.
std::vector<CutSetting> LayerValues(bool image)
{
    std::vector<CutSetting> values;
    for (const CutSetting *s : image ? imageLayers : vectorLayers)
        values.push_back(s ? *s : CutSetting());
    return values;
}

void RestoreLayerValues(const std::vector<CutSetting> &values, bool image)
{
    QVector<CutSetting *> &list = image ? imageLayers : vectorLayers;
    // Stops at the shorter of the two, so a list that has grown or shrunk since the values were
    // taken stays within bounds.
    for (int k = 0; k < list.size() && size_t(k) < values.size(); ++k)
        if (list[k])
            replaceWithCopy(list[k], values[size_t(k)]);
}

// Copies the pointers, not the settings: a change made through an entry changes the live layer.
QVector<CutSetting *> CutListCopy(bool image)
{
    return image ? imageLayers : vectorLayers;
}

void WriteLayerSettingsJson(QJsonObject &out)
{
    QJsonArray cuts;
    QJsonArray tools;
    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
        for (const CutSetting *s : *list) {
            if (!s)
                continue;
            // The two tests are independent. A stored tool layer whose main sublayer is not of the
            // tool type goes into both arrays.
            if (s->mainSubLayer().type != kToolCutType)
                cuts.append(settingJson(s));
            if (isStoredToolLayer(s))
                tools.append(settingJson(s));
        }
    }
    out.insert(QLatin1String("CutList"), cuts);
    out.insert(QLatin1String("ToolCutList"), tools);
    if (DefaultCutSetting)
        out.insert(QLatin1String("DefaultCutSetting"), settingJson(DefaultCutSetting));
    if (DefaultImgSetting)
        out.insert(QLatin1String("DefaultImgSetting"), settingJson(DefaultImgSetting));
}

void ReadLayerSettingsJson(const QJsonObject &in)
{
    readSettingArray(in.value(QLatin1String("CutList")));
    readSettingArray(in.value(QLatin1String("ToolCutList")));

    const QJsonValue def = in.value(QLatin1String("DefaultCutSetting"));
    // The defaults are filled in place and not created here, so their entries are ignored while
    // the pointers are null.
    if (def.isObject() && DefaultCutSetting)
        CutSetting::readJson(def.toObject(), DefaultCutSetting);
    const QJsonValue img = in.value(QLatin1String("DefaultImgSetting"));
    if (img.isObject() && DefaultImgSetting) {
        CutSetting::readJson(img.toObject(), DefaultImgSetting);
        // Whatever type the file gives, the image default stays an image setting.
        DefaultImgSetting->subLayers.first().type = kImageCutType;
    }

    // Unlike UnorderLayersNotInUse, this clears the order of layers in use too, so no priority
    // from the file survives the read.
    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
        for (CutSetting *s : *list) {
            if (s)
                s->priority = -1;
        }
    }
}
