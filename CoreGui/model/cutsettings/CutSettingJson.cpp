// JSON object form of CutSetting, used by the preferences and the device profiles.
#include "CutSetting.h"
#include "CutSettingRanges.h"

#include "CutLayer.h"
#include "JsonValue.h"
#include "LayerLists.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <memory>

namespace {

// Writes only what differs from a fresh TabSettings. tabsEnabled is left out because it belongs to
// the passes; readJson derives the layer's flag from them.
void writeTabKeys(QJsonObject &o, const TabSettings &t)
{
    const TabSettings d;
    if (t.manualTabs != d.manualTabs)
        o.insert(QStringLiteral("manualTabs"), t.manualTabs);
    if (t.tabSize != d.tabSize)
        o.insert(QStringLiteral("tabSize"), double(t.tabSize));
    if (t.tabCount != d.tabCount)
        o.insert(QStringLiteral("tabCount"), t.tabCount);
    if (t.tabCountMax != d.tabCountMax)
        o.insert(QStringLiteral("tabCountMax"), t.tabCountMax);
    if (t.limitMaxTabs != d.limitMaxTabs)
        o.insert(QStringLiteral("limitMaxTabs"), t.limitMaxTabs);
    if (t.tabSpacing != d.tabSpacing)
        o.insert(QStringLiteral("tabSpacing"), double(t.tabSpacing));
    if (t.skipInnerTabs != d.skipInnerTabs)
        o.insert(QStringLiteral("skipInnerTabs"), t.skipInnerTabs);
    if (t.tabsUseSpacing != d.tabsUseSpacing)
        o.insert(QStringLiteral("tabsUseSpacing"), t.tabsUseSpacing);
    if (t.tabCutPower != d.tabCutPower)
        o.insert(QStringLiteral("tabCutPower"), double(t.tabCutPower));
}

// Uses the same keys as writeTabKeys. A missing key means the default, so t must have been reset
// beforehand, as readJson does through setDefaults.
void readTabKeys(const QJsonObject &o, TabSettings &t)
{
    readJsonBool(o, QStringLiteral("manualTabs"), t.manualTabs);
    readJsonFloat(o, QStringLiteral("tabSize"), t.tabSize);
    readJsonInt(o, QStringLiteral("tabCount"), t.tabCount);
    readJsonInt(o, QStringLiteral("tabCountMax"), t.tabCountMax);
    readJsonBool(o, QStringLiteral("limitMaxTabs"), t.limitMaxTabs);
    readJsonFloat(o, QStringLiteral("tabSpacing"), t.tabSpacing);
    readJsonBool(o, QStringLiteral("skipInnerTabs"), t.skipInnerTabs);
    readJsonBool(o, QStringLiteral("tabsUseSpacing"), t.tabsUseSpacing);
    readJsonFloat(o, QStringLiteral("tabCutPower"), t.tabCutPower);
}

} // namespace

// The layer's values and its first pass share one object; further passes go into the "SubLayers"
// array. A layer on a tool slot gets a short form without passes.
void CutSetting::writeJson(QJsonObject &o, bool writeHidden) const
{
    // Supplies the defaults that are left out below. Changing a default in setDefaults therefore
    // also changes how stored objects without that key are read.
    const CutSetting def;
    const int index = layer ? layer->index : 0;
    setJsonString(o, QStringLiteral("type"), typeKeyword());
    o.insert(QStringLiteral("index"), index);

    if (onToolSlot()) {
        setJsonString(o, QStringLiteral("name"), CutLayer::toolName(index));
        // The tool form always carries the key, as false when hidden states are not to be written;
        // the full form has it only when true.
        o.insert(QStringLiteral("hide"), writeHidden ? hide : false);
        if (frame)
            o.insert(QStringLiteral("frame"), true);
        if (priority != -1)
            o.insert(QStringLiteral("priority"), priority);
        return;
    }

    setJsonString(o, QStringLiteral("name"), name);
    if (!LinkPath.isEmpty())
        setJsonString(o, QStringLiteral("LinkPath"), LinkPath);
    subLayers.first().writeJson(o, -1);
    writeTabKeys(o, layerTabs);
    if (priority != -1)
        o.insert(QStringLiteral("priority"), priority);
    if (!doOutput)
        o.insert(QStringLiteral("doOutput"), false);
    // Written for the readers that take it; this one reads it on tool passes only.
    if (!frame)
        o.insert(QStringLiteral("frame"), false);
    if (writeHidden && hide)
        o.insert(QStringLiteral("hide"), true);
    if (globalRepeat != 1)
        o.insert(QStringLiteral("globalRepeat"), globalRepeat);
    if (usePen != def.usePen)
        o.insert(QStringLiteral("usePen"), usePen);
    if (cellsPerInch != def.cellsPerInch)
        o.insert(QStringLiteral("cellsPerInch"), double(cellsPerInch));
    if (halftoneAngle != def.halftoneAngle)
        o.insert(QStringLiteral("halftoneAngle"), double(halftoneAngle));
    // Other cut types do not store these values, so they come back as defaults after a round trip.
    if (isImage()) {
        if (negative != def.negative)
            o.insert(QStringLiteral("negative"), negative);
        if (passThrough != def.passThrough)
            o.insert(QStringLiteral("passThrough"), passThrough);
        // Written even at its default, unlike its neighbours. The range is that of the 13
        // keywords, so a keyword added to the table needs this bound raised. A mode outside it is
        // omitted and reads back as 4.
        if (ditherMode >= 0 && ditherMode <= 12)
            setJsonString(o, QStringLiteral("ditherMode"), ditherModeKeyword(ditherMode));
        if (cleanupPass != def.cleanupPass)
            o.insert(QStringLiteral("cleanupPass"), cleanupPass);
        if (dpi != def.dpi)
            o.insert(QStringLiteral("dpi"), double(dpi));
        if (linkDPItoInterval != def.linkDPItoInterval)
            o.insert(QStringLiteral("linkDPItoInterval"), linkDPItoInterval);
    }
    if (subLayers.size() >= 2) {
        QJsonArray passes;
        // Pass 0 is already in the layer's object. Three passes give an array of two, numbered 1
        // and 2, and readJson orders them by that number.
        for (int n = 1; n < subLayers.size(); ++n) {
            QJsonObject pass;
            subLayers.at(n).writeJson(pass, n);
            passes.append(pass);
        }
        o.insert(QStringLiteral("SubLayers"), passes);
    }
}

// Fills target, or without one the layer setting at the object's index. The order matters:
// defaults first, then the first pass, whose type decides which layer keys are read, then the
// further passes, and last the steps that need the whole setting.
void CutSetting::readJson(const QJsonObject &o, CutSetting *target)
{
    QString typeText;
    readJsonString(o, QStringLiteral("type"), typeText);
    int index = -1;
    readJsonInt(o, QStringLiteral("index"), index);
    // Needed before the pass is parsed, because it selects the list that the setting is looked up
    // in.
    const bool imageList = typeText == QLatin1String("Image");
    if (index < 0)
        index = 0;
    // Indices past the last slot land on one of the two tool slots by their lowest bit: 32 becomes
    // 30 and 33 becomes 31.
    if (index > 31)
        index = 30 + (index & 1);

    std::unique_ptr<CutSetting> scratch;
    CutSetting *t = target;
    if (t) {
        t->setDefaults();
        // With an index outside the palette, target keeps the record it has.
        if (index < paletteLayers.size())
            t->setLayer(paletteLayers.at(index));
    } else {
        // A slot that the chosen list does not hold is read and dropped, not written over entry 0.
        const QVector<CutSetting *> &list = imageList ? imageLayers : vectorLayers;
        if (index < vectorLayers.size() && index < list.size() && list.at(index)) {
            t = list.at(index);
        } else {
            // Lets the rest of the function run as usual; the values are freed on return.
            scratch = std::make_unique<CutSetting>();
            t = scratch.get();
        }
        t->setDefaults();
    }

    // This reference points into subLayers and dies when setDefaults or append changes the list,
    // so later code calls first() again.
    SubLayer &main = t->subLayers.first();
    main.readJson(o);

    if (index == 30 || index == 31) {
        const bool frame = t->frame;
        const bool hide = t->hide;
        // Drops the pass just read: a tool slot always gets default values, type 5 and the slot's
        // fixed name.
        t->setDefaults();
        t->name = CutLayer::toolName(index);
        t->subLayers.first().type = 5;
        t->frame = frame;
        t->hide = hide;
        t->doOutput = false;
        return;
    }

    bool oldType = false;
    // Type 3 is split into two passes: this one becomes the fill, and oldType remembers to add the
    // line pass at the end.
    if (t->subLayers.first().type == 3) {
        t->subLayers.first().type = 1;
        oldType = true;
    }
    readJsonString(o, QStringLiteral("LinkPath"), t->LinkPath);
    readJsonString(o, QStringLiteral("name"), t->name);
    readJsonBool(o, QStringLiteral("tabsEnabled"), t->subLayers.first().tabsEnabled);
    readTabKeys(o, t->layerTabs);
    readJsonInt(o, QStringLiteral("priority"), t->priority);
    // Only a tool pass takes its frame flag from the file; every other layer frames.
    t->frame = true;
    if (t->subLayers.first().type == 5) {
        t->doOutput = false;
        readJsonBool(o, QStringLiteral("frame"), t->frame);
    } else {
        readJsonBool(o, QStringLiteral("doOutput"), t->doOutput);
    }
    readJsonBool(o, QStringLiteral("hide"), t->hide);
    readJsonInt(o, QStringLiteral("globalRepeat"), t->globalRepeat);
    readJsonBool(o, QStringLiteral("usePen"), t->usePen);
    readJsonFloat(o, QStringLiteral("cellsPerInch"), t->cellsPerInch);
    readJsonFloat(o, QStringLiteral("halftoneAngle"), t->halftoneAngle);
    if (t->subLayers.first().type == 4) {
        readJsonBool(o, QStringLiteral("negative"), t->negative);
        readJsonBool(o, QStringLiteral("passThrough"), t->passThrough);
        QString mode;
        if (readJsonString(o, QStringLiteral("ditherMode"), mode)) {
            const int m = ditherModeFromKeyword(mode);
            // An unknown keyword leaves the default mode in place.
            if (m >= 0)
                t->ditherMode = m;
        }
        readJsonBool(o, QStringLiteral("cleanupPass"), t->cleanupPass);
        readJsonFloat(o, QStringLiteral("dpi"), t->dpi);
        readJsonBool(o, QStringLiteral("linkDPItoInterval"), t->linkDPItoInterval);
    }

    const QJsonValue passes = o.value(QStringLiteral("SubLayers"));
    if (passes.isArray()) {
        // The map sorts by pass number, so the order in the array does not matter, and a repeated
        // number keeps the later pass. Gaps close up: numbers 2 and 5 become positions 1 and 2.
        QMap<int, SubLayer> extra;
        for (const QJsonValue &v : passes.toArray()) {
            if (!v.isObject())
                continue;
            SubLayer pass;
            const int passIndex = pass.readJson(v.toObject());
            // Number 0 is the first pass, which was read from the layer's own object.
            if (passIndex > 0)
                extra.insert(passIndex, pass);
        }
        for (const SubLayer &pass : qAsConst(extra))
            t->subLayers.append(pass);
    }

    // Only when no further pass was stored; the line pass is then read from the same object as the
    // fill.
    if (oldType && t->subLayers.size() == 1 && t->subLayers.first().type == 1) {
        SubLayer pass;
        pass.readOldPassJson(o);
        pass.type = 0;
        t->subLayers.append(pass);
    }
    // Comes after the last append, so that the added passes are present too.
    CutSettingRanges::hold(*t);
    // The layer's tab flag follows from the passes, so it is set once they are all final.
    t->updateTabsEnabled();
}
