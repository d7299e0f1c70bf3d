/*
 * Holds a machine profile and moves it between memory and JSON. Typed getters and setters work on
 * the open Settings object, while the named fields are read and written one by one. The profile
 * owns the layer settings its four lists point to: copying clones them, and replacing a list or
 * destroying the profile deletes them. A connection kind is an id in memory and a name in JSON, so
 * the kind table has to be filled before a profile is read or fully written.
 */
#include "DeviceProfile.h"

#include "ConnectionKind.h"
#include "CutSetting.h"
#include "ProgramPointers.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QLatin1String>
#include <QPixmap>

#include <cfloat>
#include <climits>
#include <cmath>

// A reference and not a second pointer: assigning through either name changes the same selection.
DeviceProfile *&currentDevice = CurrentDevice;

namespace {
// Shared by all profiles. While it is null, Icon() has no type icon to fall back on.
DeviceProfile::TypeIconResolver typeIconResolver = nullptr;

// JSON numbers are doubles; settings outside the target's range saturate instead of wrapping.
int saturatedInt(double d)
{
    // NaN would fail both range tests below, and converting it to int is undefined behaviour, so
    // it becomes 0.
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return INT_MAX;
    if (d <= -2147483648.0)
        return INT_MIN;
    // In range by now, so the cast is defined; it truncates toward zero, 2.9 to 2 and -2.9 to -2.
    return static_cast<int>(d);
}

float saturatedFloat(double d)
{
    // Infinity and values such as 1e300 become the largest finite float. NaN fails both tests and
    // stays NaN.
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

// Like the two readers after it, this leaves the target alone when the key is missing or holds
// another type, so whatever the caller put there beforehand acts as the default.
void readString(const QJsonObject &o, const char *key, QString &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        out = v.toString();
}

void readFloat(const QJsonObject &o, const char *key, float &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        out = saturatedFloat(v.toDouble());
}

void readBool(const QJsonObject &o, const char *key, bool &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        out = v.toBool();
}
}

void DeviceProfile::setTypeIconResolver(TypeIconResolver resolver)
{
    typeIconResolver = resolver;
}

QJsonValue DeviceProfile::setting(const char *key) const
{
    return Settings.value(QLatin1String(key));
}

bool DeviceProfile::HasSetting(const char *key) const
{
    return Settings.contains(QLatin1String(key));
}

bool DeviceProfile::GetInt(const char *key, int &out) const
{
    const QJsonValue v = setting(key);
    // isDouble() is true for whole numbers as well. A number stored as text is refused, and out
    // keeps the caller's default.
    if (!v.isDouble())
        return false;
    out = saturatedInt(v.toDouble());
    return true;
}

bool DeviceProfile::GetFloat(const char *key, float &out) const
{
    const QJsonValue v = setting(key);
    if (!v.isDouble())
        return false;
    out = saturatedFloat(v.toDouble());
    return true;
}

bool DeviceProfile::GetBool(const char *key, bool &out) const
{
    const QJsonValue v = setting(key);
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool DeviceProfile::GetString(const char *key, QString &out) const
{
    const QJsonValue v = setting(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool DeviceProfile::GetFloatList(const char *key, QVector<double> &out) const
{
    const QJsonValue v = setting(key);
    if (!v.isArray())
        return false;
    out.clear();
    const QJsonArray a = v.toArray();
    for (const QJsonValue &e : a) {
        if (!e.isDouble())
            return false;
        out.append(e.toDouble());
    }
    return true;
}

bool DeviceProfile::GetMap(const char *key, QVariantMap &out) const
{
    const QJsonValue v = setting(key);
    if (!v.isObject())
        return false;
    out = v.toObject().toVariantMap();
    return true;
}

void DeviceProfile::SetInt(const char *key, int value)
{
    Settings.insert(QLatin1String(key), value);
}

void DeviceProfile::SetFloat(const char *key, float value)
{
    // Widening a float to double is exact, so GetFloat gets the same value back, though the JSON
    // shows 0.1f as 0.10000000149011612.
    Settings.insert(QLatin1String(key), static_cast<double>(value));
}

void DeviceProfile::SetBool(const char *key, bool value)
{
    Settings.insert(QLatin1String(key), value);
}

void DeviceProfile::SetString(const char *key, const QString &value)
{
    Settings.insert(QLatin1String(key), value);
}

void DeviceProfile::SetFloatList(const char *key, const QVector<double> &value)
{
    QJsonArray a;
    for (double d : value)
        a.append(d);
    Settings.insert(QLatin1String(key), a);
}

void DeviceProfile::SetMap(const char *key, const QVariantMap &value)
{
    // Replaces the whole object under the key; entries of an earlier map are not merged in.
    Settings.insert(QLatin1String(key), QJsonObject::fromVariantMap(value));
}

void DeviceProfile::RemoveSetting(const char *key)
{
    Settings.remove(QLatin1String(key));
}

QIcon DeviceProfile::Icon() const
{
    const QJsonValue v = setting("DeviceIcon");
    const QString text = v.isString() ? v.toString() : QString();
    // A non-empty stored text decides the outcome: if it does not decode to an image, the icon is
    // empty and the type's own icon is not tried. Only a missing, empty or non-string value goes
    // on to the resolver.
    if (!text.isEmpty()) {
        const QImage image = QImage::fromData(QByteArray::fromBase64(text.toUtf8()));
        if (image.isNull())
            return QIcon();
        return QIcon(QPixmap::fromImage(image));
    }
    const QString path = typeIconResolver ? typeIconResolver(Name) : QString();
    if (path.isEmpty())
        return QIcon();
    return QIcon(QPixmap(path));
}

// Interpolates linearly between the two table entries around the speed and continues the end
// segments beyond the table. With compensation off or no entries the shifts are zero; a single
// entry applies at every speed. Nothing here sorts, so the entries must be in ascending Speed
// order. With LineShift 0.1 at 100 and 0.3 at 200, a speed of 150 gives f = 0.5 and a shift of
// 0.2.
void DeviceProfile::ScanOffsetForSpeed(float speed, ScanOffsetEntry &out) const
{
    out = ScanOffsetEntry{speed, 0.0f, 0.0f};
    const int n = ReverseIntervals.size();
    if (!ReverseIntervalCompensation || n == 0)
        return;
    const QVector<ScanOffsetEntry> &e = ReverseIntervals;
    if (n == 1) {
        out.LineShift = e[0].LineShift;
        out.StartAdjust = e[0].StartAdjust;
        return;
    }
    int lo;
    int hi;
    if (speed < e[0].Speed) {
        lo = 0;
        hi = 1;
    } else if (speed >= e[n - 1].Speed) {
        // Above the table the pair is taken backwards from the last entry, which makes f negative
        // and continues the last slope. With 0.1 at 100 and 0.3 at 200, a speed of 250 gives span
        // -100, f = -0.5 and a shift of 0.4.
        lo = n - 1;
        hi = n - 2;
    } else {
        // Looks for the first entry at or above the speed. Starting at 1 keeps lo at 0 or more,
        // and the bound on hi ends the loop even for a NaN speed, which fails every comparison.
        hi = 1;
        while (hi < n - 1 && !(speed <= e[hi].Speed))
            ++hi;
        lo = hi - 1;
    }
    const float span = e[hi].Speed - e[lo].Speed;
    // Two entries at one speed give no slope: use the nearer entry as it stands.
    const float f = span != 0.0f ? (speed - e[lo].Speed) / span : 0.0f;
    float lineShift = e[lo].LineShift + f * (e[hi].LineShift - e[lo].LineShift);
    float startAdjust = e[lo].StartAdjust + f * (e[hi].StartAdjust - e[lo].StartAdjust);
    // Equals the requested speed apart from rounding, except when both entries share one speed:
    // then f is 0 and the entry's own speed is reported.
    const float atSpeed = e[lo].Speed + f * (e[hi].Speed - e[lo].Speed);
    // At or below the first entry, a shift that is zero there stays zero instead of being
    // extrapolated. With 0 at 100 and 0.2 at 200, a speed of 50 has f = -0.5 and would otherwise
    // get -0.1.
    if (lo == 0 && speed <= e[0].Speed) {
        if (e[0].LineShift == 0.0f)
            lineShift = 0.0f;
        if (e[0].StartAdjust == 0.0f)
            startAdjust = 0.0f;
    }
    out = ScanOffsetEntry{atSpeed, lineShift, startAdjust};
}

void DeviceProfile::SplitProfilePath()
{
    // Empty parts are kept so that positions hold: "/B" gives an empty group and the model B.
    // Parts after the second are ignored.
    const QStringList parts = ProfilePath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    profileGroup.clear();
    if (!parts.isEmpty())
        profileGroup = parts[0];
    if (parts.size() >= 2)
        profileModel = parts[1];
}

bool DeviceProfile::IsNetworkConnection() const
{
    // The leading :: is needed: without it the name would find this member, which takes no
    // argument.
    return ::IsNetworkConnection(connectionKind);
}

namespace {
// Compared with Name exactly, including case, to decide whether a device's own layer lists are
// read and written.
const QString JczFiber = QStringLiteral("JCZFiber");

// Appends the settings of a stored array: image layers to the second list, the rest to the first.
void readCutArray(const QJsonValue &value, QVector<CutSetting *> &first, QVector<CutSetting *> &images)
{
    if (!value.isArray())
        return;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            continue;
        // Ownership goes to the list the setting is appended to, so whoever holds that list has to
        // delete it.
        auto *setting = new CutSetting;
        CutSetting::readJson(element.toObject(), setting);
        (setting->isImage() ? images : first).append(setting);
    }
}

// Writes only the settings whose isTool() equals the flag and skips null entries. Calling it twice
// with opposite flags splits one list over two JSON arrays.
void appendSettings(QJsonArray &array, const QVector<CutSetting *> &list, bool tools)
{
    for (const CutSetting *setting : list) {
        if (!setting || setting->isTool() != tools)
            continue;
        QJsonObject o;
        setting->writeJson(o, false);
        array.append(o);
    }
}

// Deep copy: the caller owns the new settings. Null entries are dropped, so the result can be
// shorter than the source.
QVector<CutSetting *> copies(const QVector<CutSetting *> &list)
{
    QVector<CutSetting *> out;
    for (const CutSetting *setting : list)
        if (setting)
            out.append(new CutSetting(*setting));
    return out;
}

void deleteAll(QVector<CutSetting *> &list)
{
    qDeleteAll(list);
    // Without this the list would keep pointers to deleted settings, and the next clearLists()
    // would delete them again.
    list.clear();
}
}

// The in-class initialisers run first, so the lists are empty and valid when the assignment clears
// them.
DeviceProfile::DeviceProfile(const DeviceProfile &other)
{
    *this = other;
}

DeviceProfile &DeviceProfile::operator=(const DeviceProfile &other)
{
    // copyListsFrom would survive self-assignment, but it would replace every layer setting with a
    // new object and leave pointers held elsewhere dangling.
    if (this == &other)
        return *this;
    // The fields are copied by hand because the lists need deep copies. A new field has to be
    // added here too, or both copying and copy construction will miss it.
    Name = other.Name;
    connectionKind = other.connectionKind;
    Info = other.Info;
    ProfilePath = other.ProfilePath;
    profileGroup = other.profileGroup;
    profileModel = other.profileModel;
    DisplayName = other.DisplayName;
    GUID = other.GUID;
    nameBeforeImport = other.nameBeforeImport;
    Width = other.Width;
    Height = other.Height;
    MirrorX = other.MirrorX;
    MirrorY = other.MirrorY;
    HomeOnStartup = other.HomeOnStartup;
    EnableProcessOffset = other.EnableProcessOffset;
    EnableLaser2Offset = other.EnableLaser2Offset;
    ProcessOffsetX = other.ProcessOffsetX;
    ProcessOffsetY = other.ProcessOffsetY;
    Laser2OffsetX = other.Laser2OffsetX;
    Laser2OffsetY = other.Laser2OffsetY;
    isGCode = other.isGCode;
    isGalvo = other.isGalvo;
    LastCamera = other.LastCamera;
    LastDevLibraryPath = other.LastDevLibraryPath;
    ReverseIntervalCompensation = other.ReverseIntervalCompensation;
    ReverseIntervals = other.ReverseIntervals;
    UserCoords = other.UserCoords;
    Settings = other.Settings;
    Checklist = other.Checklist;
    copyListsFrom(other);
    return *this;
}

DeviceProfile::~DeviceProfile()
{
    clearLists();
}

void DeviceProfile::clearLists()
{
    deleteAll(DefaultCutList);
    deleteAll(DefaultImageCutList);
    deleteAll(CutList);
    deleteAll(ImageCutList);
}

void DeviceProfile::copyListsFrom(const DeviceProfile &other)
{
    // Copy first: the other profile's lists may share settings with ours.
    QVector<CutSetting *> a = copies(other.DefaultCutList);
    QVector<CutSetting *> b = copies(other.DefaultImageCutList);
    QVector<CutSetting *> c = copies(other.CutList);
    QVector<CutSetting *> d = copies(other.ImageCutList);
    clearLists();
    // Only the pointers are handed over. The local vectors do not delete what they point to, so
    // the profile becomes the sole owner of the copies.
    DefaultCutList = a;
    DefaultImageCutList = b;
    CutList = c;
    ImageCutList = d;
}

void DeviceProfile::SetCutList(const QVector<CutSetting *> &list, bool toolList)
{
    // Copied before the old list is deleted, because the caller may pass this profile's own
    // CutList or ImageCutList, or settings taken from it.
    QVector<CutSetting *> fresh = copies(list);
    QVector<CutSetting *> &target = toolList ? ImageCutList : CutList;
    deleteAll(target);
    target = fresh;
}

// Lays the stored object over the present profile. Most fields keep their value when the key is
// missing or has the wrong type; the mirrors, bed size and offsets go back to fixed defaults
// instead.
bool DeviceProfile::readJson(const QJsonObject &json)
{
    readString(json, "Name", Name);
    readString(json, "ProfilePath", ProfilePath);
    // Has to come before the split. A profile still without a path takes its name, so a name
    // without a slash becomes the group.
    if (ProfilePath.isEmpty())
        ProfilePath = Name;
    SplitProfilePath();

    const QJsonValue typeValue = json.value(QLatin1String("Type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    readString(json, "Info", Info);

    // Set before the stored DisplayName is read, so that one can override it. Name "A" with Type
    // "B" and no DisplayName gives "A - B".
    DisplayName = type.isEmpty() ? Name : Name + QStringLiteral(" - ") + type;
    MirrorX = false;
    MirrorY = false;
    readString(json, "DisplayName", DisplayName);
    readString(json, "GUID", GUID);

    // These locals carry the defaults and are copied to the members further down, so a missing key
    // resets the field: a profile without Width gets 300, not the value it had before.
    float width = 300.0f;
    float height = 200.0f;
    float processX = 0.0f;
    float processY = 0.0f;
    float laser2X = 0.0f;
    float laser2Y = 0.0f;
    readFloat(json, "Width", width);
    readFloat(json, "Height", height);
    readFloat(json, "ProcessOffsetX", processX);
    readFloat(json, "ProcessOffsetY", processY);
    readFloat(json, "Laser2OffsetX", laser2X);
    readFloat(json, "Laser2OffsetY", laser2Y);

    readBool(json, "MirrorX", MirrorX);
    readBool(json, "MirrorY", MirrorY);
    readBool(json, "HomeOnStartup", HomeOnStartup);
    readString(json, "LastCamera", LastCamera);
    readString(json, "LastDevLibraryPath", LastDevLibraryPath);
    readBool(json, "EnableProcessOffset", EnableProcessOffset);
    readBool(json, "EnableLaser2Offset", EnableLaser2Offset);
    readBool(json, "ReverseIntervalCompensation", ReverseIntervalCompensation);
    readString(json, "Checklist", Checklist);

    const QJsonValue intervals = json.value(QLatin1String("ReverseIntervals"));
    if (intervals.isArray()) {
        // Built aside and assigned whole: a missing key keeps the present table, while an empty
        // array clears it. Values missing from an entry stay 0. UserCoords below works the same
        // way.
        QVector<ScanOffsetEntry> table;
        for (const QJsonValue &v : intervals.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            ScanOffsetEntry r;
            readFloat(o, "Speed", r.Speed);
            readFloat(o, "LineShift", r.LineShift);
            readFloat(o, "StartAdjust", r.StartAdjust);
            table.append(r);
        }
        ReverseIntervals = table;
    }

    readCutArray(json.value(QLatin1String("DefaultCutList")), DefaultCutList, DefaultImageCutList);
    // Giving the same list twice puts the tool layers into DefaultCutList whatever isImage()
    // answers. writeJson separates them again by isTool().
    readCutArray(json.value(QLatin1String("DefaultToolCutList")), DefaultCutList, DefaultCutList);
    // writeJson makes the same test before writing "CutList"; the two have to be changed together
    // or the lists are lost on a round trip.
    if (Name == JczFiber)
        readCutArray(json.value(QLatin1String("CutList")), CutList, ImageCutList);

    const QJsonValue coords = json.value(QLatin1String("UserCoords"));
    if (coords.isArray()) {
        QVector<UserCoord> list;
        for (const QJsonValue &v : coords.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            UserCoord c;
            readString(o, "Name", c.name);
            readFloat(o, "XPos", c.XPos);
            readFloat(o, "YPos", c.YPos);
            readFloat(o, "ZPos", c.ZPos);
            readBool(o, "IncludeZ", c.IncludeZ);
            list.append(c);
        }
        UserCoords = list;
    }

    Width = width;
    Height = height;
    ProcessOffsetX = processX;
    ProcessOffsetY = processY;
    Laser2OffsetX = laser2X;
    Laser2OffsetY = laser2Y;

    const QJsonValue settings = json.value(QLatin1String("Settings"));
    // Replaces the whole object, so keys set earlier and absent from the stored one disappear.
    if (settings.isObject())
        Settings = settings.toObject();

    // Looked up after all else is read, so an unknown type costs only the kind: connectionKind
    // keeps its earlier id, which is 10 in a fresh profile.
    const ConnectionKind *kind = connectionKindByName(type);
    if (!kind)
        return false;
    connectionKind = kind->id;
    return true;
}

// What is written depends on the kind as well as on identityOnly. When connectionKind has no table
// entry, the named fields are left out: a full write then holds only the layer lists and Settings,
// and an identity write only Settings.
bool DeviceProfile::writeJson(QJsonObject &json, bool identityOnly)
{
    const ConnectionKind *kind = connectionKindEntry(connectionKind);
    if (kind) {
        json.insert(QLatin1String("Name"), Name);
        // Changes the profile itself, which is why writeJson and toJson are not const.
        // profileGroup and profileModel are not recomputed here.
        if (ProfilePath.isEmpty())
            ProfilePath = Name;
        json.insert(QLatin1String("ProfilePath"), ProfilePath);
        if (identityOnly)
            return true;
        json.insert(QLatin1String("Type"), kind->internalName);
        json.insert(QLatin1String("DisplayName"), DisplayName);
        json.insert(QLatin1String("Width"), double(Width));
        json.insert(QLatin1String("Height"), double(Height));
        json.insert(QLatin1String("MirrorX"), MirrorX);
        json.insert(QLatin1String("MirrorY"), MirrorY);
        json.insert(QLatin1String("HomeOnStartup"), HomeOnStartup);
        json.insert(QLatin1String("ProcessOffsetX"), double(ProcessOffsetX));
        json.insert(QLatin1String("ProcessOffsetY"), double(ProcessOffsetY));
        json.insert(QLatin1String("Laser2OffsetX"), double(Laser2OffsetX));
        json.insert(QLatin1String("Laser2OffsetY"), double(Laser2OffsetY));
        json.insert(QLatin1String("EnableProcessOffset"), EnableProcessOffset);
        json.insert(QLatin1String("EnableLaser2Offset"), EnableLaser2Offset);
        // An empty list leaves the key out, and readJson then keeps the UserCoords the target
        // profile already has. ReverseIntervals is handled alike.
        if (!UserCoords.isEmpty()) {
            QJsonArray coords;
            for (const UserCoord &c : UserCoords) {
                QJsonObject o;
                o.insert(QLatin1String("Name"), c.name);
                o.insert(QLatin1String("XPos"), double(c.XPos));
                o.insert(QLatin1String("YPos"), double(c.YPos));
                o.insert(QLatin1String("ZPos"), double(c.ZPos));
                o.insert(QLatin1String("IncludeZ"), c.IncludeZ);
                coords.append(o);
            }
            json.insert(QLatin1String("UserCoords"), coords);
        }
        json.insert(QLatin1String("Info"), Info);
        json.insert(QLatin1String("GUID"), GUID);
        json.insert(QLatin1String("LastCamera"), LastCamera);
        json.insert(QLatin1String("LastDevLibraryPath"), LastDevLibraryPath);
        json.insert(QLatin1String("ReverseIntervalCompensation"), ReverseIntervalCompensation);
        json.insert(QLatin1String("Checklist"), Checklist);
        if (!ReverseIntervals.isEmpty()) {
            QJsonArray intervals;
            for (const ScanOffsetEntry &r : ReverseIntervals) {
                QJsonObject o;
                o.insert(QLatin1String("Speed"), double(r.Speed));
                o.insert(QLatin1String("LineShift"), double(r.LineShift));
                o.insert(QLatin1String("StartAdjust"), double(r.StartAdjust));
                intervals.append(o);
            }
            json.insert(QLatin1String("ReverseIntervals"), intervals);
        }
    } else if (identityOnly) {
        json.insert(QLatin1String("Settings"), Settings);
        return true;
    }

    // Vector and image layers share one array, and readCutArray sorts them apart again. Tool
    // layers go into their own array and are read after the others, so a list of cut, tool, cut
    // comes back as cut, cut, tool.
    QJsonArray defaults;
    appendSettings(defaults, DefaultCutList, false);
    appendSettings(defaults, DefaultImageCutList, false);
    json.insert(QLatin1String("DefaultCutList"), defaults);
    QJsonArray tools;
    appendSettings(tools, DefaultCutList, true);
    json.insert(QLatin1String("DefaultToolCutList"), tools);
    if (Name == JczFiber) {
        QJsonArray own;
        appendSettings(own, CutList, false);
        appendSettings(own, ImageCutList, false);
        json.insert(QLatin1String("CutList"), own);
    }
    json.insert(QLatin1String("Settings"), Settings);
    return true;
}

QJsonObject DeviceProfile::toJson(bool identityOnly)
{
    QJsonObject json;
    // The result can be ignored because every path through writeJson returns true.
    writeJson(json, identityOnly);
    return json;
}
