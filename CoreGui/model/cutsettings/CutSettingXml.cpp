// XML form of CutSetting: value elements, written only where they differ from the defaults.
#include "CutSetting.h"
#include "CutSettingRanges.h"

#include "CutLayer.h"
#include "LayerLists.h"
#include "XmlValue.h"

#include <QMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// The names a "post_" element may carry after its prefix. They describe a second pass held inside
// the layer itself instead of in a SubLayer element.
const char *const oldPassKeys[] = {
    "minPower", "maxPower", "defaultPower1", "minPower2", "maxPower2", "defaultPower2", "speed",
    "defaultSpeed", "kerf", "zOffset", "numPasses", "zPerPass", "anglePerPass", "enableLaser1",
    "enableLaser2", "startDelay", "endDelay", "throughPower", "throughPower2", "enableCutThrough",
    "enableCutThroughStart", "enableCutThroughEnd", "perforate", "perfLen", "perfSkip", "dotMode",
    "dotTime", "dotSpacing"};

// Takes the name without its prefix: "post_speed" is tested as "speed". A name not listed is
// ignored by readXml, even if SubLayer knows it.
bool isOldPassKey(QStringView key)
{
    for (const char *k : oldPassKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

// Leaves the reader on the end of the enclosing element, where the caller of readXml expects it
// after a normal read too.
void skipRest(QXmlStreamReader &reader)
{
    while (reader.readNextStartElement())
        reader.skipCurrentElement();
}

// Stores a layer-wide key; false when the name is none of them.
bool readLayerKey(QXmlStreamReader &r, CutSetting &t)
{
    // Nothing is consumed unless a name matches, so on false the caller can still offer the
    // element to the pass.
    const QStringView n = r.name();
    if (n == QLatin1String("name"))
        readXmlString(r, t.name);
    else if (n == QLatin1String("LinkPath"))
        readXmlString(r, t.LinkPath);
    else if (n == QLatin1String("priority"))
        readXmlInt(r, t.priority);
    else if (n == QLatin1String("frame"))
        readXmlBool(r, t.frame);
    else if (n == QLatin1String("doOutput"))
        readXmlBool(r, t.doOutput);
    else if (n == QLatin1String("hide"))
        readXmlBool(r, t.hide);
    else if (n == QLatin1String("globalRepeat"))
        readXmlInt(r, t.globalRepeat);
    else if (n == QLatin1String("manualTabs"))
        readXmlBool(r, t.layerTabs.manualTabs);
    else if (n == QLatin1String("tabSize"))
        readXmlFloat(r, t.layerTabs.tabSize);
    else if (n == QLatin1String("tabCount"))
        readXmlInt(r, t.layerTabs.tabCount);
    else if (n == QLatin1String("tabCountMax"))
        readXmlInt(r, t.layerTabs.tabCountMax);
    else if (n == QLatin1String("limitMaxTabs"))
        readXmlBool(r, t.layerTabs.limitMaxTabs);
    else if (n == QLatin1String("tabSpacing"))
        readXmlFloat(r, t.layerTabs.tabSpacing);
    else if (n == QLatin1String("skipInnerTabs"))
        readXmlBool(r, t.layerTabs.skipInnerTabs);
    else if (n == QLatin1String("tabsUseSpacing"))
        readXmlBool(r, t.layerTabs.tabsUseSpacing);
    else if (n == QLatin1String("tabCutPower"))
        readXmlFloat(r, t.layerTabs.tabCutPower);
    else if (n == QLatin1String("usePen"))
        readXmlBool(r, t.usePen);
    else if (n == QLatin1String("cellsPerInch"))
        readXmlFloat(r, t.cellsPerInch);
    else if (n == QLatin1String("halftoneAngle"))
        readXmlFloat(r, t.halftoneAngle);
    else if (n == QLatin1String("negative"))
        readXmlBool(r, t.negative);
    else if (n == QLatin1String("passThrough"))
        readXmlBool(r, t.passThrough);
    else if (n == QLatin1String("ditherMode")) {
        QString text;
        // The file holds a keyword; an unknown one gives a negative mode and the present dither
        // mode stays.
        if (readXmlString(r, text)) {
            const int mode = ditherModeFromKeyword(text);
            if (mode >= 0)
                t.ditherMode = mode;
        }
    } else if (n == QLatin1String("cleanupPass"))
        readXmlBool(r, t.cleanupPass);
    else if (n == QLatin1String("dpi"))
        readXmlFloat(r, t.dpi);
    else if (n == QLatin1String("linkDPItoInterval"))
        readXmlBool(r, t.linkDPItoInterval);
    else if (n == QLatin1String("tabsEnabled"))
        readXmlBool(r, t.subLayers.first().tabsEnabled);
    else
        return false;
    // Also true when the value did not parse: the name was ours, and the element must not be tried
    // as a pass value.
    return true;
}

} // namespace

// The caller has opened the element and closes it. Values equal to the default are mostly left
// out, so changing a default also changes what existing files mean.
void CutSetting::writeXml(QXmlStreamWriter &w) const
{
    const CutSetting def;
    // A setting that belongs to no layer is written as slot 0.
    const int index = layer ? layer->index : 0;
    // Has to come first, as the stream writer takes attributes only before the element has any
    // content.
    w.writeAttribute(QStringLiteral("type"), typeKeyword());
    writeXmlInt(w, QStringLiteral("index"), index);

    // A tool slot keeps only its fixed name, hide, frame and priority; readXml restores just these
    // for a tool layer, so writing more would be of no use.
    if (onToolSlot()) {
        writeXmlValue(w, QStringLiteral("name"), CutLayer::toolName(index));
        if (hide != def.hide)
            writeXmlBool(w, QStringLiteral("hide"), hide);
        if (frame != def.frame)
            writeXmlBool(w, QStringLiteral("frame"), frame);
        if (priority != -1)
            writeXmlInt(w, QStringLiteral("priority"), priority);
        return;
    }

    writeXmlValue(w, QStringLiteral("name"), name);
    if (!LinkPath.isEmpty())
        writeXmlValue(w, QStringLiteral("LinkPath"), LinkPath);
    // The first pass is written straight into the layer's element. Index -1 leaves out the type
    // and index attributes, since the layer's own type attribute already stands for it.
    subLayers.first().writeXml(w, -1);
    if (priority != -1)
        writeXmlInt(w, QStringLiteral("priority"), priority);
    // This flag and the ones below are tested against fixed values, not against def: only an
    // output that is off is written.
    if (!doOutput)
        writeXmlBool(w, QStringLiteral("doOutput"), doOutput);
    if (hide)
        writeXmlBool(w, QStringLiteral("hide"), hide);
    // Readers start every layer with frame on, so an off flag must be in the file.
    if (!frame)
        writeXmlBool(w, QStringLiteral("frame"), frame);
    if (globalRepeat != 1)
        writeXmlInt(w, QStringLiteral("globalRepeat"), globalRepeat);

    // Each tab value is compared with a freshly built setting, so an untouched tab group adds
    // nothing to the file.
    const TabSettings &t = layerTabs;
    const TabSettings &d = def.layerTabs;
    if (t.manualTabs != d.manualTabs)
        writeXmlBool(w, QStringLiteral("manualTabs"), t.manualTabs);
    if (t.tabSize != d.tabSize)
        writeXmlFloat(w, QStringLiteral("tabSize"), t.tabSize);
    if (t.tabCount != d.tabCount)
        writeXmlInt(w, QStringLiteral("tabCount"), t.tabCount);
    if (t.tabCountMax != d.tabCountMax)
        writeXmlInt(w, QStringLiteral("tabCountMax"), t.tabCountMax);
    if (t.limitMaxTabs != d.limitMaxTabs)
        writeXmlBool(w, QStringLiteral("limitMaxTabs"), t.limitMaxTabs);
    if (t.tabSpacing != d.tabSpacing)
        writeXmlFloat(w, QStringLiteral("tabSpacing"), t.tabSpacing);
    if (t.skipInnerTabs != d.skipInnerTabs)
        writeXmlBool(w, QStringLiteral("skipInnerTabs"), t.skipInnerTabs);
    if (t.tabsUseSpacing != d.tabsUseSpacing)
        writeXmlBool(w, QStringLiteral("tabsUseSpacing"), t.tabsUseSpacing);
    if (t.tabCutPower != d.tabCutPower)
        writeXmlFloat(w, QStringLiteral("tabCutPower"), t.tabCutPower);

    if (usePen != def.usePen)
        writeXmlBool(w, QStringLiteral("usePen"), usePen);
    if (cellsPerInch != def.cellsPerInch)
        writeXmlFloat(w, QStringLiteral("cellsPerInch"), cellsPerInch);
    if (halftoneAngle != def.halftoneAngle)
        writeXmlFloat(w, QStringLiteral("halftoneAngle"), halftoneAngle);

    // Image values changed on a layer that is not an image layer now are kept as well, so that
    // switching the layer back to an image finds them again.
    const bool image = isImage();
    if (negative != def.negative)
        writeXmlBool(w, QStringLiteral("negative"), negative);
    if (passThrough != def.passThrough)
        writeXmlBool(w, QStringLiteral("passThrough"), passThrough);
    // Modes outside 0 to 12 are left out. An image layer states its mode even when it is the
    // default.
    if (ditherMode >= 0 && ditherMode <= 12 && (image || ditherMode != def.ditherMode))
        writeXmlValue(w, QStringLiteral("ditherMode"), ditherModeKeyword(ditherMode));
    if (cleanupPass != def.cleanupPass)
        writeXmlBool(w, QStringLiteral("cleanupPass"), cleanupPass);
    if (dpi != def.dpi)
        writeXmlFloat(w, QStringLiteral("dpi"), dpi);
    if (linkDPItoInterval != def.linkDPItoInterval)
        writeXmlBool(w, QStringLiteral("linkDPItoInterval"), linkDPItoInterval);

    // Starts at 1 because pass 0 is already written above; readXml takes only SubLayer elements
    // with an index above 0 as further passes.
    for (int n = 1; n < subLayers.size(); ++n) {
        w.writeStartElement(QStringLiteral("SubLayer"));
        subLayers.at(n).writeXml(w, n);
        w.writeEndElement();
    }
}

// Fills target if there is one, otherwise the palette entry that the index element names. It
// starts on the setting's start element and stops on its end. Without a target, the index must
// come before the values, because nothing is stored until it has chosen the setting.
void CutSetting::readXml(QXmlStreamReader &reader, CutSetting *target)
{
    const bool imageList = reader.name() == QLatin1String("CutSetting_Img");
    // Copied into a string now, as the attributes are gone once the reader moves to the first
    // child.
    const QString typeText = reader.attributes().value(QLatin1String("type")).toString();
    int index = -1;
    bool oldType = false;
    // Collects the "post_" values, which may arrive in any order among the others; whether they
    // form a pass is settled after the loop.
    SubLayer oldPass;
    // The map sorts the passes by index, whatever their order in the file; a repeated index keeps
    // the last one read.
    QMap<int, SubLayer> extraPasses;
    // Owns the throwaway setting for a slot that cannot be filled, so the rest of the element is
    // parsed as usual and then freed on return.
    std::unique_ptr<CutSetting> scratch;
    CutSetting *t = target;

    while (reader.readNextStartElement()) {
        const QStringView n = reader.name();
        if (n == QLatin1String("index")) {
            // Reset first, so that an unreadable number counts as negative instead of keeping an
            // earlier index.
            index = -1;
            readXmlInt(reader, index);
            if (index < 0) {
                // With no target and no usable slot there is nowhere to store anything, so the
                // whole setting is passed over. The index element is ended first, then its
                // remaining siblings.
                if (!target) {
                    reader.skipCurrentElement();
                    skipRest(reader);
                    return;
                }
                index = 0;
            }
            // Slots past the palette fold onto the two tool slots by parity: 32 gives 30 and 45
            // gives 31.
            if (index > 31)
                index = 30 + (index & 1);
            if (!target) {
                // A slot that the chosen list does not hold (an image layer at a tool slot) is
                // read and dropped rather than written over entry 0.
                const QVector<CutSetting *> &list = imageList ? imageLayers : vectorLayers;
                // Both lists are checked, and a null entry counts as not there.
                if (index < vectorLayers.size() && index < list.size() && list.at(index)) {
                    scratch.reset();
                    t = list.at(index);
                } else {
                    scratch = std::make_unique<CutSetting>();
                    t = scratch.get();
                }
                // A palette entry still holds the previous project's values, and the file omits
                // defaults, so it must be reset before any value is read. A given target is not
                // reset here; the caller decides what it starts with.
                t->setDefaults();
            }
            SubLayer &main = t->subLayers.first();
            // The slot outweighs the type in the file: 30 and 31 become tool layers whatever the
            // attribute says.
            if (index == 30 || index == 31) {
                t->name = CutLayer::toolName(index);
                main.type = 5;
            } else if (typeText == QLatin1String("Scan+Cut")) {
                // An old combined type: the layer itself becomes type 1, and the flag allows a
                // second pass of type 0 to be made from the "post_" values.
                main.type = 1;
                oldType = true;
            } else {
                // An unknown keyword leaves the type as it was.
                const int type = cutTypeFromKeyword(typeText);
                if (type >= 0)
                    main.type = type;
            }
        } else if (!t) {
            // Without a target, nothing before the index has a place to go.
        } else if (n == QLatin1String("SubLayer")) {
            SubLayer pass;
            // Index 0, which is also what a missing index gives, is not kept, because the first
            // pass is the layer's own.
            const int passIndex = pass.readXml(reader);
            if (passIndex > 0)
                extraPasses.insert(passIndex, pass);
            continue;   // readXml stands on the pass's end already
        } else if (readLayerKey(reader, *t)) {
        } else if (n.startsWith(QLatin1String("post_"))) {
            // Drops the five characters of "post_", so the ordinary key tables can read the value.
            const QStringView key = n.mid(5);
            if (isOldPassKey(key))
                oldPass.readXmlValue(reader, key);
        } else {
            // Whatever is not a layer key is offered to the first pass; names it does not know are
            // skipped by the line below.
            t->subLayers.first().readXmlValue(reader);
        }
        // Ends the current child for every branch but SubLayer. The value readers must therefore
        // leave the reader inside the element, or this would swallow the rest of the setting.
        reader.skipCurrentElement();
    }

    // No index element came, so no setting was chosen.
    if (!t)
        return;
    // Gaps close up: passes with index 1 and 4 become entries 1 and 2.
    for (const SubLayer &pass : qAsConst(extraPasses))
        t->subLayers.append(pass);
    // Explicit SubLayer elements win over the old form. An old pass equal to the defaults is taken
    // as not present and adds nothing.
    if (t->subLayers.size() == 1 && oldType && !oldPass.diff(SubLayer()).isEmpty()) {
        oldPass.type = 0;
        t->subLayers.append(oldPass);
    }
    // For a tool layer, only the values writeXml stores for it are carried over the reset. They
    // are saved first because the reset comes between reading and restoring; output is always off.
    if (t->subLayers.first().type == 5) {
        const bool frame = t->frame;
        const bool hide = t->hide;
        const int priority = t->priority;
        t->setDefaults();
        t->name = CutLayer::toolName(index);
        t->subLayers.first().type = 5;
        t->frame = frame;
        t->hide = hide;
        t->priority = priority;
        t->doOutput = false;
    }
    // Runs after all passes are in place, so that the added ones are held too and are numbered
    // rightly in the notice.
    CutSettingRanges::hold(*t);
    // The layer's tab summary is not stored; it follows its passes.
    t->updateTabsEnabled();
}
