#include "GCodeProbeLines.h"

#include <QJsonArray>
#include <QList>

#include <cmath>
#include <limits>

GrblProbeState::GrblProbeState(int major, int minor, ProbeKind kind)
    : major(major), minor(minor), oldFirmware(major < 1), kind(kind)
{
}

namespace GCodeProbeLines {

namespace {

// The decimal digit at index, or false when the line is too short or holds no digit there.
bool digitAt(const QByteArray &line, int index, int &out)
{
    if (index < 0 || index >= line.size())
        return false;
    const char c = line.at(index);
    if (c < '0' || c > '9')
        return false;
    out = c - '0';
    return true;
}

// The text of a "[KEY:...]" line after its first `skip` characters, trimmed, its bracket dropped.
QString bracketValue(const QByteArray &line, int skip)
{
    QString rest = QString::fromLatin1(line.mid(skip)).trimmed();
    rest.chop(1);
    return rest;
}

QJsonObject xtoolProfile(const QString &model)
{
    struct Entry { float shift; int speed; };
    QList<Entry> entries;
    if (model == QLatin1String("xTool D1"))
        entries = {{0.08f, 50}, {0.15f, 100}};
    else if (model == QLatin1String("xTool D1Pro"))
        entries = {{0.06f, 50}, {0.1f, 100}, {0.08f, 200}, {0.08f, 300}, {0.1f, 400}};
    QJsonArray intervals;
    for (const Entry &e : entries)
        intervals.append(QJsonObject{{QStringLiteral("LineShift"), double(e.shift)},
                                     {QStringLiteral("Speed"), e.speed}});
    QJsonObject json;
    json.insert(QStringLiteral("EnableProcessOffset"), true);
    json.insert(QStringLiteral("ProcessOffsetX"), -16);
    json.insert(QStringLiteral("ProcessOffsetY"), 0);
    json.insert(QStringLiteral("MirrorX"), false);
    json.insert(QStringLiteral("MirrorY"), true);
    json.insert(QStringLiteral("ReverseIntervals"), intervals);
    json.insert(QStringLiteral("ReverseIntervalCompensation"), true);
    json.insert(QStringLiteral("Settings"),
                QJsonObject{{QStringLiteral("StartGCode"), QStringLiteral("M106 S0")},
                            {QStringLiteral("LaserFire_Enable"), true},
                            {QStringLiteral("LaserFrame_Enable"), false},
                            {QStringLiteral("LaserFire_Power"), 10}});
    return json;
}

} // namespace

Greeting readGreeting(const QByteArray &line, int &major, int &minor)
{
    major = 0;
    minor = 0;
    if (line == "Smoothie")
        return Greeting::Smoothie;
    if (line.startsWith("Grbl ")) {
        if (!digitAt(line, 5, major) || !digitAt(line, 7, minor))
            major = minor = 0;
        return Greeting::Grbl;
    }
    if (line.startsWith("GrblHAL ")) {
        if (!digitAt(line, 8, major) || !digitAt(line, 10, minor))
            major = minor = 0;
        return Greeting::Grbl;
    }
    if (line.startsWith("Tivane"))
        return Greeting::Tivane;
    if (line.endsWith("ok:512"))
        return Greeting::XTool;
    return Greeting::None;
}

int wholeNumber(float value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return int(value);
}

bool isPrintable(const QByteArray &line)
{
    for (const char c : line) {
        if (c == '\n' || c == '\r')
            continue;
        if (c < ' ' || c > '~')
            return false;
    }
    return true;
}

void readInfoLine(GrblProbeState &state, const QByteArray &line)
{
    if (line.isEmpty())
        return;
    if (isPrintable(line))
        state.textSeen = true;
    if (line.startsWith("[OPT:")) {
        state.textSeen = true;
        const QList<QByteArray> fields = line.mid(5, line.size() - 6).split(',');
        if (fields.size() > 2) {
            state.plannerBlocks = fields.at(1).toInt();
            state.receiveBuffer = fields.at(2).toInt();
        }
    } else if (line.startsWith("[VER:")) {
        state.textSeen = true;
        state.kind = ProbeKind::Grbl;
        int major = 0;
        int minor = 0;
        // A version that cannot be read stays unknown: the greeting's numbers and flag hold.
        if (digitAt(line, 5, major) && digitAt(line, 7, minor)) {
            state.major = major;
            state.minor = minor;
            const char letter = line.size() > 8 ? line.at(8) : '\0';
            const bool later = major > 1 || (major == 1 && minor > 1)
                || (major == 1 && minor == 1 && letter >= 'f' && letter <= 'z');
            if (later)
                state.oldFirmware = false;
        }
    } else if (line.startsWith("[MODEL:")) {
        const QString text = bracketValue(line, 7);
        static const struct { const char *prefix; const char *model; } names[] = {
            {"Ortur Laser Master 3", "Ortur LM3"},
            {"Ortur Laser Master 2 Pro", "Ortur LM2 Pro"},
            {"Ortur Laser Master 2", "Ortur LM2"},
            {"Ortur Aufero", "Ortur Aufero"},
            {"Ortur", "Ortur"},
        };
        for (const auto &n : names) {
            if (text.startsWith(QLatin1String(n.prefix))) {
                state.model = QString::fromLatin1(n.model);
                break;
            }
        }
    } else if (line.startsWith("[BUILD:")) {
        if (bracketValue(line, 7).startsWith(QLatin1String("Ortur")))
            state.model = QStringLiteral("Ortur");
    } else if (line.startsWith("[MSG:Using machine:")) {
        if (line.indexOf("MKS DLC32") > 18) {
            state.dlc32 = true;
            state.oldFirmware = false;
        }
    } else if (line.startsWith("Grbl-Tivane")) {
        state.kind = ProbeKind::Tivane;
        state.tivane = true;
    }
}

void readXToolLine(GrblProbeState &state, const QByteArray &line)
{
    if (line.isEmpty())
        return;
    if (isPrintable(line))
        state.textSeen = true;
    if (line.startsWith("M100 xTool")) {
        state.model = QString::fromLatin1(line.mid(5)).trimmed();
        state.plannerBlocks = 32;
        state.receiveBuffer = 512;
        state.xtool = true;
    }
}

bool readSettingLine(GrblProbeState &state, const QByteArray &line)
{
    if (!line.startsWith('$') || !line.contains('='))
        return false;
    if (state.settingsLines >= MaxSettingsLines)
        return false;
    ++state.settingsLines;
    const QList<QByteArray> parts = line.mid(1).split('=');
    if (parts.size() != 2)
        return false;
    QByteArray value = parts.at(1);
    const int comment = value.indexOf(" (");
    if (comment > 0)
        value.truncate(comment);
    bool ok = false;
    float number = value.trimmed().toFloat(&ok);
    // "nan" and "inf" are not numbers a controller setting can hold.
    if (!ok || !std::isfinite(number))
        number = 0.0f;
    state.settings.insert(parts.at(0).toInt(), number);
    return true;
}

bool makeGrblRecord(const GrblProbeState &state, const QString &portName, bool dtr, DiscoveredDevice &out)
{
    if (!state.textSeen)
        return false;
    if (!state.oldFirmware && !(state.plannerBlocks > 0 && state.receiveBuffer > 0) && !state.xtool)
        return false;
    const QMap<int, float> &s = state.settings;
    DiscoveredDevice d;
    d.port = portName;
    d.width = s.value(130, state.xtool ? 432.0f : 10.0f);
    d.height = s.value(131, state.xtool ? 406.0f : 10.0f);
    d.maxPower = wholeNumber(s.value(30, 255.0f));
    d.statusMask = wholeNumber(s.value(10, 0.0f));
    d.laserMode = wholeNumber(s.value(32, -1.0f));
    d.homing = s.contains(22) ? s.value(22) != 0.0f : true;
    d.connectionKind = 0;
    d.baudRate = 115200;
    d.dtr = dtr;
    const float rateX = s.value(110, 12000.0f); // mm/min
    const float rateY = s.value(111, 12000.0f);
    const float rateZ = s.value(112, 6000.0f);
    d.perMinuteSpeeds = rateX <= 12000.0f || rateY <= 12000.0f;

    ProbeKind kind = state.tivane ? ProbeKind::Tivane : state.kind;
    if (state.oldFirmware) {
        d.deviceType = QStringLiteral("GRBL-M3 (1.1e or earlier)");
    } else if (kind == ProbeKind::XTool) {
        d.deviceType = QStringLiteral("GRBL");
        d.description = state.model;
        d.homing = d.dtr = d.perMinuteSpeeds = true;
        d.baudRate = 230400;
        d.profileJson = xtoolProfile(state.model);
    } else if (kind == ProbeKind::Gerbil) {
        d.deviceType = QStringLiteral("Gerbil-STM");
        d.baudRate = 0;
    } else if (kind == ProbeKind::Tivane) {
        d.deviceType = QStringLiteral("Tivane");
        d.homing = true;
        d.baudRate = 0;
    } else {
        if (state.receiveBuffer >= 512) {
            d.deviceType = QStringLiteral("GRBL-LPC");
            d.baudRate = 0;
        } else {
            d.deviceType = QStringLiteral("GRBL");
        }
        if (!state.model.isEmpty())
            d.description = state.model;
        if (state.model.startsWith(QLatin1String("Ortur"))) {
            d.homing = d.perMinuteSpeeds = true;
            d.profileJson.insert(QStringLiteral("Settings"),
                                 QJsonObject{{QStringLiteral("LaserFire_Enable"), true},
                                             {QStringLiteral("LaserFrame_Enable"), true},
                                             {QStringLiteral("LaserFire_Power"), 2}});
            d.profileJson.insert(QStringLiteral("MirrorX"), false);
            d.profileJson.insert(QStringLiteral("MirrorY"), false);
        }
    }
    d.dynamics.maxSpeedX = rateX / 60.0f;
    d.dynamics.maxSpeedY = rateY / 60.0f;
    d.dynamics.maxSpeedZ = rateZ / 60.0f;
    d.dynamics.rapidSpeed = (d.dynamics.maxSpeedX + d.dynamics.maxSpeedY) / 2.0f;
    if (s.contains(120) && s.contains(121)) {
        d.dynamics.maxAccelX = d.dynamics.scanAccelX = s.value(120);
        d.dynamics.maxAccelY = d.dynamics.scanAccelY = s.value(121);
        d.dynamics.maxAccelZ = d.dynamics.scanAccelZ = s.value(122, 0.0f);
    }
    if (d.description.isEmpty())
        d.description = d.deviceType;
    out = d;
    return true;
}

QString readSmoothieStatus(const QByteArray &line)
{
    QByteArray text = line;
    if (text.startsWith('<'))
        text.remove(0, 1);
    if (text.endsWith('>'))
        text.chop(1);
    QString type;
    for (const QByteArray &part : text.split('|')) {
        if (part.startsWith("MTYP:"))
            type = QString::fromLatin1(part.mid(5));
    }
    return type;
}

void readSmoothieConfigLine(const QByteArray &line, float &width, float &height)
{
    QByteArray text = line;
    const int hash = text.indexOf('#');
    if (hash >= 0)
        text.truncate(hash);
    text = text.trimmed();
    text.replace('\t', ' ');
    const bool isWidth = text.startsWith("alpha_max ");
    const bool isHeight = text.startsWith("beta_max ");
    if (!isWidth && !isHeight)
        return;
    QList<QByteArray> parts = text.split(' ');
    for (int i = parts.size() - 1; i > 0; --i)
        if (parts.at(i).isEmpty())
            parts.removeAt(i);
    if (parts.size() != 2)
        return;
    const float value = parts.at(1).toFloat();
    (isWidth ? width : height) = std::isfinite(value) ? value : 0.0f;
}

DiscoveredDevice makeSmoothieRecord(const QString &machineType, float width, float height, const QString &portName)
{
    DiscoveredDevice d;
    if (machineType == QLatin1String("KPRO")) {
        d.deviceType = d.description = QStringLiteral("Kivlaser Pro");
        d.width = 510.0f;
        d.height = 320.0f;
    } else {
        d.deviceType = d.description = QStringLiteral("Smoothieware");
        d.width = width;
        d.height = height;
    }
    d.port = portName;
    d.connectionKind = 0;
    d.baudRate = 0;
    return d;
}

} // namespace GCodeProbeLines
