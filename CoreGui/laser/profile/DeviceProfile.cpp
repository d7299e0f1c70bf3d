#include "DeviceProfile.h"

#include "ConnectionKind.h"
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

DeviceProfile *&currentDevice = CurrentDevice;

namespace {
DeviceProfile::TypeIconResolver typeIconResolver = nullptr;

// JSON numbers are doubles; settings outside the target's range saturate instead of wrapping.
int saturatedInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return INT_MAX;
    if (d <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(d);
}

float saturatedFloat(double d)
{
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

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

void DeviceProfile::ScanOffsetForSpeed(float speed, ScanOffset &out) const
{
    out = ScanOffset{speed, 0.0f, 0.0f};
    const int n = ReverseIntervals.size();
    if (!ReverseIntervalCompensation || n == 0)
        return;
    const QVector<ReverseInterval> &e = ReverseIntervals;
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
        lo = n - 1;
        hi = n - 2;
    } else {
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
    const float atSpeed = e[lo].Speed + f * (e[hi].Speed - e[lo].Speed);
    if (lo == 0 && speed <= e[0].Speed) {
        if (e[0].LineShift == 0.0f)
            lineShift = 0.0f;
        if (e[0].StartAdjust == 0.0f)
            startAdjust = 0.0f;
    }
    out = ScanOffset{atSpeed, lineShift, startAdjust};
}

void DeviceProfile::SplitProfilePath()
{
    const QStringList parts = ProfilePath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    profileGroup.clear();
    if (!parts.isEmpty())
        profileGroup = parts[0];
    if (parts.size() >= 2)
        profileModel = parts[1];
}

bool DeviceProfile::IsNetworkConnection() const
{
    return ::IsNetworkConnection(connectionKind);
}

bool DeviceProfile::readJson(const QJsonObject &json)
{
    const ConnectionKind *kind = connectionKindByName(json.value(QLatin1String("Type")).toString());
    if (!kind)
        return false;
    connectionKind = kind->id;

    readString(json, "Name", Name);
    readString(json, "Info", Info);
    readString(json, "ProfilePath", ProfilePath);
    readString(json, "DisplayName", DisplayName);
    readString(json, "GUID", GUID);
    readFloat(json, "Width", Width);
    readFloat(json, "Height", Height);
    readBool(json, "MirrorX", MirrorX);
    readBool(json, "MirrorY", MirrorY);
    readBool(json, "HomeOnStartup", HomeOnStartup);
    readBool(json, "EnableProcessOffset", EnableProcessOffset);
    readBool(json, "EnableLaser2Offset", EnableLaser2Offset);
    readFloat(json, "ProcessOffsetX", ProcessOffsetX);
    readFloat(json, "ProcessOffsetY", ProcessOffsetY);
    readFloat(json, "Laser2OffsetX", Laser2OffsetX);
    readFloat(json, "Laser2OffsetY", Laser2OffsetY);
    readString(json, "LastCamera", LastCamera);
    readString(json, "LastDevLibraryPath", LastDevLibraryPath);
    readBool(json, "ReverseIntervalCompensation", ReverseIntervalCompensation);
    readString(json, "Checklist", Checklist);

    const QJsonValue intervals = json.value(QLatin1String("ReverseIntervals"));
    if (intervals.isArray()) {
        ReverseIntervals.clear();
        for (const QJsonValue &v : intervals.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            ReverseInterval r;
            readFloat(o, "Speed", r.Speed);
            readFloat(o, "LineShift", r.LineShift);
            readFloat(o, "StartAdjust", r.StartAdjust);
            ReverseIntervals.append(r);
        }
    }

    const QJsonValue coords = json.value(QLatin1String("UserCoords"));
    if (coords.isArray()) {
        UserCoords.clear();
        for (const QJsonValue &v : coords.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            UserCoord c;
            readString(o, "name", c.name);
            readFloat(o, "XPos", c.XPos);
            readFloat(o, "YPos", c.YPos);
            readFloat(o, "ZPos", c.ZPos);
            readBool(o, "IncludeZ", c.IncludeZ);
            UserCoords.append(c);
        }
    }

    const QJsonValue settings = json.value(QLatin1String("Settings"));
    if (settings.isObject())
        Settings = settings.toObject();

    SplitProfilePath();
    return true;
}

void DeviceProfile::writeJson(QJsonObject &json) const
{
    const ConnectionKind *kind = connectionKindEntry(connectionKind);
    json.insert(QLatin1String("Type"), kind ? kind->internalName : QString());
    json.insert(QLatin1String("Name"), Name);
    json.insert(QLatin1String("Info"), Info);
    json.insert(QLatin1String("ProfilePath"), ProfilePath.isEmpty() ? Name : ProfilePath);
    json.insert(QLatin1String("DisplayName"), DisplayName);
    json.insert(QLatin1String("GUID"), GUID);
    json.insert(QLatin1String("Width"), double(Width));
    json.insert(QLatin1String("Height"), double(Height));
    json.insert(QLatin1String("MirrorX"), MirrorX);
    json.insert(QLatin1String("MirrorY"), MirrorY);
    json.insert(QLatin1String("HomeOnStartup"), HomeOnStartup);
    json.insert(QLatin1String("EnableProcessOffset"), EnableProcessOffset);
    json.insert(QLatin1String("EnableLaser2Offset"), EnableLaser2Offset);
    json.insert(QLatin1String("ProcessOffsetX"), double(ProcessOffsetX));
    json.insert(QLatin1String("ProcessOffsetY"), double(ProcessOffsetY));
    json.insert(QLatin1String("Laser2OffsetX"), double(Laser2OffsetX));
    json.insert(QLatin1String("Laser2OffsetY"), double(Laser2OffsetY));
    json.insert(QLatin1String("LastCamera"), LastCamera);
    json.insert(QLatin1String("LastDevLibraryPath"), LastDevLibraryPath);
    json.insert(QLatin1String("ReverseIntervalCompensation"), ReverseIntervalCompensation);

    QJsonArray intervals;
    for (const ReverseInterval &r : ReverseIntervals) {
        QJsonObject o;
        o.insert(QLatin1String("Speed"), double(r.Speed));
        o.insert(QLatin1String("LineShift"), double(r.LineShift));
        o.insert(QLatin1String("StartAdjust"), double(r.StartAdjust));
        intervals.append(o);
    }
    json.insert(QLatin1String("ReverseIntervals"), intervals);

    QJsonArray coords;
    for (const UserCoord &c : UserCoords) {
        QJsonObject o;
        o.insert(QLatin1String("name"), c.name);
        o.insert(QLatin1String("XPos"), double(c.XPos));
        o.insert(QLatin1String("YPos"), double(c.YPos));
        o.insert(QLatin1String("ZPos"), double(c.ZPos));
        o.insert(QLatin1String("IncludeZ"), c.IncludeZ);
        coords.append(o);
    }
    json.insert(QLatin1String("UserCoords"), coords);
    json.insert(QLatin1String("Settings"), Settings);
    json.insert(QLatin1String("Checklist"), Checklist);
}

QJsonObject DeviceProfile::toJson() const
{
    QJsonObject json;
    writeJson(json);
    return json;
}
