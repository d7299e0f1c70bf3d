/*
 * Keeps the values of one layer with its passes and carries them through copying, splitting,
 * comparing and linking to a library entry. Many methods read subLayers.first() unchecked, so
 * whatever clears the list must put a pass back before it returns. copy moves the values only;
 * name, priority and the layer record are handed over separately by its callers here. The record
 * is either shared or owned, and releaseLayer deletes only an owned one. The free functions at
 * file level translate type and dither numbers to texts and back.
 */
#include "CutSetting.h"

#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "GlobalTables.h"

#include <QCoreApplication>

namespace {

// The position is the ditherMode value, so both tables need the same order and length; mode 4, the
// default, is "stucki". JSON stores the keywords, so changing one makes settings already stored
// with it unreadable for that field.
const char *const ditherKeywords[] = {"threshold", "ordered", "atkinson", "dithered", "stucki",
                                      "jarvis", "newsprint", "halftone", "sketch", "grayscale",
                                      "3dslice", "dotmode", "hacktone"};
const char *const ditherNames[] = {"Threshold", "Ordered", "Atkinson", "Dithered", "Stucki",
                                   "Jarvis", "Newsprint", "Halftone", "Sketch", "Grayscale",
                                   "3DSlice", "Dot Mode", "Hacktone"};
constexpr int ditherCount = int(sizeof(ditherKeywords) / sizeof(ditherKeywords[0]));

// A pass joins the auto-rotation when it is an output fill whose angle moves with each pass.
bool takesPartInAutoRotate(const SubLayer &s)
{
    return s.type == 1 && s.autoRotate && s.suboutput && s.anglePerPass != 0.0f;
}

} // namespace

CutSetting::CutSetting()
{
    layer = new CutLayer();
    subLayers.append(SubLayer());
    setDefaults();
}

// The member initialisers leave layer null and tie shapeTabs to this object. What copy does not
// list, such as shapeTabs, refCount, tabsEdited and heldOnRead, starts fresh instead of coming
// from other.
CutSetting::CutSetting(const CutSetting &other) : CutBase()
{
    subLayers.append(SubLayer());
    copy(other, -1);
    name = other.name;
    takeLayerFrom(other);
    priority = other.priority;
}

CutSetting &CutSetting::operator=(const CutSetting &other)
{
    if (&other == this)
        return *this;
    copy(other, -1);
    name = other.name;
    takeLayerFrom(other);
    priority = other.priority;
    return *this;
}

CutSetting::~CutSetting()
{
    releaseLayer();
}

void CutSetting::releaseLayer()
{
    // A shared record is still in use elsewhere, so only the pointer is dropped.
    if (layer && layer->owned)
        delete layer;
    layer = nullptr;
}

void CutSetting::takeLayerFrom(const CutSetting &other)
{
    if (&other == this)
        return;
    CutLayer *record = other.layer;
    // An owned record is cloned, since otherwise both settings would delete the same one; a shared
    // record is passed on as a pointer.
    if (record && record->owned)
        record = record->cloneRecord();
    releaseLayer();
    layer = record;
}

void CutSetting::setLayer(CutLayer *record)
{
    // Without this test an owned record would be deleted and its dead pointer stored again.
    if (record == layer)
        return;
    releaseLayer();
    layer = record;
}

void CutSetting::setOwnLayer(int index)
{
    auto *record = new CutLayer();
    record->index = index;
    record->kind = 1;
    record->refCount = 1;
    setLayer(record);
}

void CutSetting::copy(const CutSetting &other, int subLayer)
{
    // other may be this very setting: take what is read before anything is cleared.
    const QVector<SubLayer> passes = other.subLayers;

    LinkPath = other.LinkPath;
    linkChanged = true;
    frame = other.frame;
    doOutput = other.doOutput;
    hide = other.hide;
    globalRepeat = other.globalRepeat;

    // With three passes in other, -1 takes all three and 1 takes the middle one. An index out of
    // range, such as 5, takes none, and the list then gets one default pass so that it is not left
    // empty.
    subLayers.clear();
    if (subLayer == -1)
        subLayers = passes;
    else if (subLayer >= 0 && subLayer < passes.size())
        subLayers.append(passes.at(subLayer));
    if (subLayers.isEmpty())
        subLayers.append(SubLayer());

    layerTabs = other.layerTabs;
    cellsPerInch = other.cellsPerInch;
    halftoneAngle = other.halftoneAngle;
    negative = other.negative;
    passThrough = other.passThrough;
    ditherMode = other.ditherMode;
    cleanupPass = other.cleanupPass;
    dpi = other.dpi;
    linkDPItoInterval = other.linkDPItoInterval;
    usePen = other.usePen;
    plannerMarkAny = other.plannerMarkAny;
    // Handed on as it stands, not pointed at other, so a copy of a copy still names the first
    // source.
    sourceSetting = other.sourceSetting;
}

CutSetting *CutSetting::splitSubLayer(int subLayer) const
{
    auto *split = new CutSetting();
    split->copy(*this, subLayer);
    split->name = name;
    split->takeLayerFrom(*this);
    split->subLayerIndex = subLayer;
    split->priority = priority;
    // The copied flag may stand for another pass. With tabs off in pass 0 and on in pass 1 the
    // layer flag is true, but splitting off pass 0 must give false.
    split->layerTabs.tabsEnabled = split->subLayers.first().tabsEnabled;
    return split;
}

// Resets the stored values but leaves name, the layer record, modified and tabsEdited alone; a
// caller reusing a setting has to replace those itself.
void CutSetting::setDefaults()
{
    linkChanged = true;
    LinkPath.clear();
    subLayers.clear();
    subLayers.append(SubLayer());
    layerTabs = TabSettings();
    shapeTabs.resetToDefaults();
    priority = 0;
    frame = true;
    doOutput = true;
    hide = false;
    globalRepeat = 1;
    cellsPerInch = 50.0f;
    halftoneAngle = 22.5f;
    negative = false;
    passThrough = false;
    ditherMode = 4;
    cleanupPass = false;
    dpi = 254.0f;
    linkDPItoInterval = true;
    usePen = false;
    plannerMarkAny = true;
}

void CutSetting::resetMachineDefaults()
{
    for (SubLayer &s : subLayers)
        s.resetMachineDefaults();
    globalRepeat = 1;
    layerTabs = TabSettings();
    // The cast assigns the TabSettings part alone, so what ShapeTabSettings adds, including its
    // tie to this setting, stays.
    static_cast<TabSettings &>(shapeTabs) = TabSettings();
}

QString CutSetting::typeKeyword() const
{
    return CutTypeKeyword(subLayers.first().type);
}

bool CutSetting::isTool() const
{
    // The first pass decides here and in isImage, while the has... methods search the passes. A
    // line pass followed by a fill pass has mainType 0, yet hasLine and hasFill are both true.
    return subLayers.first().type == 5;
}

bool CutSetting::hasFill() const
{
    for (const SubLayer &s : subLayers) {
        if (s.type == 1 || s.type == 2)
            return true;
    }
    return false;
}

bool CutSetting::hasScan() const
{
    for (const SubLayer &s : subLayers) {
        if (s.type == 1)
            return true;
    }
    return false;
}

bool CutSetting::hasOffsetFill() const
{
    for (const SubLayer &s : subLayers) {
        if (s.type == 2)
            return true;
    }
    return false;
}

bool CutSetting::hasLine() const
{
    for (const SubLayer &s : subLayers) {
        if (s.type == 0)
            return true;
    }
    return false;
}

bool CutSetting::isImage() const
{
    return subLayers.first().type == 4;
}

float CutSetting::speed() const
{
    return subLayers.first().speed;
}

bool CutSetting::onToolSlot() const
{
    // Asks the palette record, not the pass type as isTool does, so the two can disagree.
    // writeJson chooses its short tool form by this one.
    return layer && layer->isToolKind();
}

bool CutSetting::anyTabsEnabled() const
{
    for (const SubLayer &s : subLayers) {
        if (s.tabsEnabled)
            return true;
    }
    return false;
}

void CutSetting::setTabsEnabled(bool on)
{
    for (SubLayer &s : subLayers)
        s.tabsEnabled = on;
    layerTabs.tabsEnabled = on;
}

bool CutSetting::updateTabsEnabled()
{
    // The layer flag is true when at least one pass has tabs. Call this after changing a pass's
    // flag directly; setTabsEnabled already writes both levels.
    layerTabs.tabsEnabled = anyTabsEnabled();
    return layerTabs.tabsEnabled;
}

bool CutSetting::hasAutoRotatingScan() const
{
    if (!doOutput)
        return false;
    for (const SubLayer &s : subLayers) {
        if (takesPartInAutoRotate(s))
            return true;
    }
    return false;
}

bool CutSetting::advanceAutoRotateAngles()
{
    if (!doOutput)
        return false;
    bool changed = false;
    for (SubLayer &s : subLayers) {
        if (takesPartInAutoRotate(s)) {
            // Moves the start past the angles just used: 3 passes at 30 per pass add 90, so the
            // next run goes on from there. Callers learn from the result whether an angle changed.
            s.rotationOffset += float(s.numPasses) * s.anglePerPass;
            changed = true;
        }
    }
    return changed;
}

// Collects the ids of differing fields; empty means equal. An id can occur more than once when
// several passes differ in the same field. priority, plannerMarkAny, shapeTabs and the layer
// record are not compared, so settings with an empty diff may still differ in those.
QVector<int> CutSetting::diff(const CutSetting &o) const
{
    QVector<int> ids;
    auto add = [&ids](bool differs, int id) {
        if (differs)
            ids.append(id);
    };
    add(LinkPath != o.LinkPath, 54);
    add(name != o.name, 1);
    add(layerTabs.tabsEnabled != o.layerTabs.tabsEnabled, 50);
    add(layerTabs.manualTabs != o.layerTabs.manualTabs, 47);
    // Taken from this setting alone, so a.diff(b) and b.diff(a) can give different lists.
    add(tabsEdited, 49);
    const TabSettings &a = layerTabs;
    const TabSettings &b = o.layerTabs;
    add(a.tabSize != b.tabSize || a.tabCount != b.tabCount || a.tabCountMax != b.tabCountMax
                || a.limitMaxTabs != b.limitMaxTabs || a.tabSpacing != b.tabSpacing
                || a.skipInnerTabs != b.skipInnerTabs || a.tabsUseSpacing != b.tabsUseSpacing
                || a.tabCutPower != b.tabCutPower,
        48);
    add(doOutput != o.doOutput, 17);
    add(frame != o.frame, 16);
    add(hide != o.hide, 18);
    add(globalRepeat != o.globalRepeat, 15);
    add(negative != o.negative, 37);
    add(passThrough != o.passThrough, 38);
    add(ditherMode != o.ditherMode, 39);
    add(dpi != o.dpi, 40);
    add(usePen != o.usePen, 51);

    // Fields without an id of their own are gathered under 46.
    bool other = cellsPerInch != o.cellsPerInch || halftoneAngle != o.halftoneAngle
            || linkDPItoInterval != o.linkDPItoInterval;
    if (subLayers.size() == o.subLayers.size()) {
        for (int n = 0; n < subLayers.size(); ++n) {
            const QVector<int> sub = subLayers.at(n).diff(o.subLayers.at(n));
            if (sub.isEmpty())
                continue;
            if (sub.first() == 46)
                other = true;
            else
                ids += sub;
        }
    } else {
        // With unequal pass counts no pass is compared; 55 and 46 report the difference.
        ids.append(55);
        other = true;
    }
    // 46 goes to the front, where first() finds it. If only cellsPerInch and dpi differ, the
    // result is 46, 40.
    if (other || cleanupPass != o.cleanupPass)
        ids.prepend(46);
    return ids;
}

QString cutTypeName(int type)
{
    // Type 3 has no case and so gives the empty text too.
    switch (type) {
    case 0:
        return QCoreApplication::translate("CutSetting", "Line", "type of cut");
    case 1:
        return QCoreApplication::translate("CutSetting", "Fill", "type of cut");
    case 2:
        return QCoreApplication::translate("CutSetting", "Offset Fill", "type of cut");
    case 4:
        return QCoreApplication::translate("CutSetting", "Image");
    case 5:
        return QCoreApplication::translate("CutSetting", "Tool");
    default:
        return QString();
    }
}

int cutTypeFromKeyword(const QString &keyword)
{
    // Type t has the name t + 1; type 3 reads as "Scan+Cut" though it is written without one.
    for (int t = 0; t < int(CutTypeNames.size()) - 1; ++t) {
        if (keyword == CutTypeNames[size_t(t) + 1])
            return t;
    }
    return -1;
}

QString ditherModeName(int mode)
{
    if (mode < 0 || mode >= ditherCount)
        return QString();
    return QLatin1String(ditherNames[mode]);
}

int ditherModeFromName(const QString &name)
{
    for (int n = 0; n < ditherCount; ++n) {
        if (name == QLatin1String(ditherNames[n]))
            return n;
    }
    // An unknown name falls back to mode 0, unlike ditherModeFromKeyword, whose -1 lets a reader
    // keep the value it has.
    return 0;
}

QString ditherModeKeyword(int mode)
{
    if (mode < 0 || mode >= ditherCount)
        return QString();
    return QLatin1String(ditherKeywords[mode]);
}

int ditherModeFromKeyword(const QString &keyword)
{
    for (int n = 0; n < ditherCount; ++n) {
        if (keyword == QLatin1String(ditherKeywords[n]))
            return n;
    }
    return -1;
}

bool CutSetting::resolveLibraryLink()
{
    // Cleared first, so that a failed lookup leaves no pointer to an entry found earlier, which
    // may have been deleted since.
    libraryEntry = nullptr;
    if (LinkPath.isEmpty() || !FindCutLibraryEntry)
        return false;
    CutLibraryEntry *entry = FindCutLibraryEntry(LinkPath);
    if (!entry)
        return false;
    // An entry of another cut type cannot stand in for the layer.
    if (entry->setting.subLayers.first().type != subLayers.first().type)
        return false;
    libraryEntry = entry;
    return true;
}

const CutSetting *CutSetting::effectiveSetting()
{
    // The pointer leads either into the library or to this object; it must not be kept beyond the
    // life of that entry.
    return resolveLibraryLink() ? &libraryEntry->setting : this;
}
