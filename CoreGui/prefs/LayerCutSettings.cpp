#include "LayerCutSettings.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"

#include <QJsonArray>
#include <QJsonObject>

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

void readSettingArray(const QJsonValue &value)
{
    if (!value.isArray())
        return;
    for (const QJsonValue &e : value.toArray()) {
        if (e.isObject())
            CutSetting::readJson(e.toObject(), nullptr);
    }
}

} // namespace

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
    if (def.isObject() && DefaultCutSetting)
        CutSetting::readJson(def.toObject(), DefaultCutSetting);
    const QJsonValue img = in.value(QLatin1String("DefaultImgSetting"));
    if (img.isObject() && DefaultImgSetting) {
        CutSetting::readJson(img.toObject(), DefaultImgSetting);
        DefaultImgSetting->subLayers.first().type = kImageCutType;
    }

    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers}) {
        for (CutSetting *s : *list) {
            if (s)
                s->priority = -1;
        }
    }
}
