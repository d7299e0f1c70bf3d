/*
 * Implements copying, the per-device values, alignment and snapping, and the recent-file and font
 * lists of the preferences record. Per-device getters refresh a cached member from CurrentDevice
 * before answering, and setters write both places, so the cache serves whenever no device is
 * current. Alignment and snapping go through these getters and therefore follow the current
 * device. Changes to the font lists end in one shared notification.
 */
#include "Prefs.h"

#include "AppFolders.h"
#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "Point2.h"
#include "PrefsFields.h"
#include "Rect2.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

Prefs *GlobalPrefs = nullptr;

namespace {

// Each table entry holds a pointer to a member, so one loop copies all listed members of a type.
template <typename T>
void copyFields(Prefs &to, const Prefs &from, const std::vector<PrefsField<T>> &fields)
{
    for (const PrefsField<T> &f : fields)
        to.*f.member = from.*f.member;
}

// Per-device value: the current device's setting, when it holds one of the right type, replaces
// the cached member.
int deviceInt(const char *key, int &member)
{
    // The device writes straight into the cached member. This is why the getters are not const,
    // and why the last device value remains when no device is current.
    if (CurrentDevice)
        CurrentDevice->GetInt(key, member);
    return member;
}

float deviceFloat(const char *key, float &member)
{
    if (CurrentDevice)
        CurrentDevice->GetFloat(key, member);
    return member;
}

bool deviceBool(const char *key, bool &member)
{
    if (CurrentDevice)
        CurrentDevice->GetBool(key, member);
    return member;
}

// The member is set even without a device. CurrentDevice is program-wide, so calling a setter on
// any Prefs object, a copy included, changes the current device too.
void setDeviceInt(const char *key, int &member, int value)
{
    member = value;
    if (CurrentDevice)
        CurrentDevice->SetInt(key, value);
}

void setDeviceFloat(const char *key, float &member, float value)
{
    member = value;
    if (CurrentDevice)
        CurrentDevice->SetFloat(key, value);
}

void setDeviceBool(const char *key, bool &member, bool value)
{
    member = value;
    if (CurrentDevice)
        CurrentDevice->SetBool(key, value);
}

// Exchanges the two outer alignment indices, 0 and 2; the middle 1 and any other value pass
// unchanged.
int swapEdge(int index)
{
    return index == 0 ? 2 : index == 2 ? 0 : index;
}

} // namespace

Prefs::Prefs() = default;

Prefs::~Prefs()
{
    clearDeviceList();
}

Prefs &Prefs::operator=(const Prefs &other)
{
    // Without this check, self-assignment would empty the device list before copying from it.
    if (this != &other)
        copyFrom(other);
    return *this;
}

void Prefs::copyFrom(const Prefs &other)
{
    copyFields(*this, other, PrefsFields::bools());
    copyFields(*this, other, PrefsFields::ints());
    copyFields(*this, other, PrefsFields::floats());
    copyFields(*this, other, PrefsFields::strings());
    // The handle switches travel only when the source keeps them.
    if (other.saveDragHandleStates)
        copyFields(*this, other, PrefsFields::dragHandles());
    unitsValue = other.unitsValue;
    loadDefaultCutLayers = other.loadDefaultCutLayers;
    enableRTL = other.enableRTL;

    mirrorX = other.mirrorX;
    mirrorY = other.mirrorY;
    moveDockX = other.moveDockX;
    moveDockY = other.moveDockY;
    showSystemFonts = other.showSystemFonts;
    fontsShowHidden = other.fontsShowHidden;

    materialLibraries = other.materialLibraries;
    recentFiles = other.recentFiles;
    artLibraries = other.artLibraries;
    serialPortExcludes = other.serialPortExcludes;
    windowState = other.windowState;
    fontFavorites = other.fontFavorites;
    fontRecents = other.fontRecents;
    fontsHidden = other.fontsHidden;

    // The profiles are cloned because each record owns and deletes its own. Pointers to profiles
    // that this record held before are invalid from here on.
    clearDeviceList();
    deviceList.reserve(other.deviceList.size());
    for (const DeviceProfile *device : other.deviceList)
        deviceList.append(new DeviceProfile(*device));
    unknownKindDevices = other.unknownKindDevices;
}

int Prefs::alignH() { return deviceInt("AlignH", alignHValue); }
void Prefs::setAlignH(int value) { setDeviceInt("AlignH", alignHValue, value); }
int Prefs::alignV() { return deviceInt("AlignV", alignVValue); }
void Prefs::setAlignV(int value) { setDeviceInt("AlignV", alignVValue, value); }
int Prefs::cutOrigin() { return deviceInt("CutOrigin", cutOriginValue); }
void Prefs::setCutOrigin(int value) { setDeviceInt("CutOrigin", cutOriginValue, value); }
int Prefs::units() { return deviceInt("Units", unitsValue); }
void Prefs::setUnits(int value) { setDeviceInt("Units", unitsValue, value); }
int Prefs::gridShade() { return deviceInt("GridShade", gridShadeValue); }
void Prefs::setGridShade(int value) { setDeviceInt("GridShade", gridShadeValue, value); }
float Prefs::gridSpacing() { return deviceFloat("GridSpacing", gridSpacingValue); }
void Prefs::setGridSpacing(float value) { setDeviceFloat("GridSpacing", gridSpacingValue, value); }
float Prefs::gridSnap() { return deviceFloat("GridSnap", gridSnapValue); }
void Prefs::setGridSnapValue(float value) { setDeviceFloat("GridSnap", gridSnapValue, value); }
bool Prefs::gridSnapEnabled() { return deviceBool("GridSnapEnabled", gridSnapEnabledValue); }
void Prefs::setGridSnapEnabled(bool value) { setDeviceBool("GridSnapEnabled", gridSnapEnabledValue, value); }
float Prefs::objectSnap() { return deviceFloat("ObjSnap", objSnapValue); }
void Prefs::setObjSnap(float value) { setDeviceFloat("ObjSnap", objSnapValue, value); }
bool Prefs::objectSnapEnabled() { return deviceBool("ObjSnapEnabled", objSnapEnabledValue); }
void Prefs::setObjSnapEnabled(bool value) { setDeviceBool("ObjSnapEnabled", objSnapEnabledValue, value); }
float Prefs::clickSelectTolerance() { return deviceFloat("ClickSelTolerance", clickSelToleranceValue); }
void Prefs::setClickSelTolerance(float value)
{
    setDeviceFloat("ClickSelTolerance", clickSelToleranceValue, value);
}

// Starts at the centre of r and adds half its size towards the chosen edge, so mirroring only has
// to flip the offset's sign. With x 10, width 100 and index 0, dx is -50 and the result is x 10;
// with mirrorX it is x 110. An index other than 0 or 2 gives the centre.
Point2 Prefs::alignPoint(const Rect2 &r)
{
    float dx = 0.0f;
    switch (alignH()) {
    case 0: dx = -r.width * 0.5f; break;
    case 2: dx = r.width * 0.5f; break;
    default: break;
    }
    // Index 0 is the edge at y + height: the design's y axis points up.
    float dy = 0.0f;
    switch (alignV()) {
    case 0: dy = r.height * 0.5f; break;
    case 2: dy = -r.height * 0.5f; break;
    default: break;
    }
    if (mirrorX)
        dx = -dx;
    if (mirrorY)
        dy = -dy;
    return Point2(r.x + r.width * 0.5f + dx, r.y + r.height * 0.5f + dy);
}

// The same flip as in alignPoint, made on the caller's indices in place: left becomes right, the
// centre stays.
void Prefs::mirrorAlignment(int &h, int &v) const
{
    if (mirrorX)
        h = swapEdge(h);
    if (mirrorY)
        v = swapEdge(v);
}

void Prefs::snapToGrid(Point2 &p)
{
    const float step = gridSnap();
    // A zero step would divide by zero below, so it counts as snapping being off.
    if (step == 0.0f || !gridSnapEnabled())
        return;
    // Rounds to the nearest multiple of the step, halves away from zero: with step 5, 12.4 becomes
    // 10, 12.5 becomes 15 and -12.5 becomes -15.
    p.x = std::round(p.x / step) * step;
    p.y = std::round(p.y / step) * step;
}

// Mirrors about the origin, so applying it a second time gives the first point back.
Point2 Prefs::applyMirror(Point2 p) const
{
    if (mirrorX)
        p.x = -p.x;
    if (mirrorY)
        p.y = -p.y;
    return p;
}

void Prefs::addRecentFile(const QString &path)
{
    QString clean = path;
    // One kind of slash lets two spellings of a path count as the same file in the comparison
    // below.
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Runs backwards so that a removal does not shift entries still to be checked. Letter case is
    // ignored, and the spelling given last is the one kept.
    for (int i = recentFiles.size() - 1; i >= 0; --i) {
        if (recentFiles.at(i).compare(clean, Qt::CaseInsensitive) == 0)
            recentFiles.removeAt(i);
    }
    recentFiles.prepend(clean);
    AddToRecentDocuments(clean);
    while (recentFiles.size() > MaxRecentFiles)
        recentFiles.removeLast();
}

namespace {

// One font: the same name and the same SHX bit; the other kind bits do not count.
bool sameFontEntry(const PrefsFontEntry &a, const PrefsFontEntry &b)
{
    return a.name == b.name && a.isShx() == b.isShx();
}

bool fontListHolds(const QVector<PrefsFontEntry> &list, const PrefsFontEntry &font)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const PrefsFontEntry &e) { return sameFontEntry(e, font); });
}

void addSortedFont(QVector<PrefsFontEntry> &list, const PrefsFontEntry &font)
{
    // Sameness respects letter case while the sort ignores it, so "Arial" and "arial" can both be
    // in the list, side by side.
    if (!fontListHolds(list, font))
        list.append(PrefsFontEntry{font.kind, font.name});
    // Sorts even when nothing was added, which also puts a list in order that was read unsorted.
    // Names that differ only in case keep their relative order.
    std::stable_sort(list.begin(), list.end(), [](const PrefsFontEntry &a, const PrefsFontEntry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
}

void removeFontEntries(QVector<PrefsFontEntry> &list, const PrefsFontEntry &font)
{
    // Removes every matching entry, duplicates included; a font that is not there leaves the list
    // unchanged.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PrefsFontEntry &e) { return sameFontEntry(e, font); }),
               list.end());
}

// Emits Qt's own font database signal, so whatever listens to it reacts as if the system's fonts
// had changed. Without a QGuiApplication the cast gives null and nothing is sent.
void fontListsChanged()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        emit app->fontDatabaseChanged();
}

} // namespace

void Prefs::addRecentFont(const PrefsFontEntry &font)
{
    if (!fontListHolds(fontRecents, font))
        fontRecents.prepend(font);
    // A new font in front of three others makes four, and the last one drops out.
    while (fontRecents.size() > 3)
        fontRecents.removeAt(3);
    fontListsChanged();
}

void Prefs::addFavoriteFont(const PrefsFontEntry &font)
{
    addSortedFont(fontFavorites, font);
    fontListsChanged();
}

void Prefs::removeFavoriteFont(const PrefsFontEntry &font)
{
    removeFontEntries(fontFavorites, font);
    fontListsChanged();
}

void Prefs::addHiddenFont(const PrefsFontEntry &font)
{
    addSortedFont(fontsHidden, font);
    fontListsChanged();
}

void Prefs::removeHiddenFont(const PrefsFontEntry &font)
{
    removeFontEntries(fontsHidden, font);
    fontListsChanged();
}

bool Prefs::isFavoriteFont(const PrefsFontEntry &font) const
{
    return fontListHolds(fontFavorites, font);
}

// A plain walk: the list read from a hand-edited file need not be sorted, and it is short.
bool Prefs::isHiddenFont(const PrefsFontEntry &font) const
{
    return fontListHolds(fontsHidden, font);
}

// Index 0 is the newest file. Outside the list, out keeps its previous value, so the caller has to
// check the result.
bool Prefs::recentFile(int n, QString &out) const
{
    if (n < 0 || n >= recentFiles.size())
        return false;
    out = recentFiles.at(n);
    return true;
}

