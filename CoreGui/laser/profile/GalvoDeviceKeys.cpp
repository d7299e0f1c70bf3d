/*
 * Describes the galvo settings in a fixed table of key names, types, defaults, units and dialog
 * ranges, and answers lookups from it. findGalvoDeviceKey goes through a hash from name to row,
 * and galvoKeyDefault builds on it to turn a row's default into a JSON value. Nothing here reads a
 * profile or enforces a range. setGalvoSimDefaults does not use the table but repeats the speed
 * and acceleration values of its Sim_ rows, so both places have to be changed together.
 */
#include "GalvoDeviceKeys.h"

#include "MachineDynamics.h"

#include <QHash>

namespace {

// Shorthands for the rows below. The rows are filled by position (name, type, default, unit,
// minimum, maximum, decimals and an optional hasDefault), so a member inserted into the middle of
// GalvoDeviceKey would shift the values after it.
constexpr GalvoKeyType KInt = GalvoKeyType::Int;
constexpr GalvoKeyType KFloat = GalvoKeyType::Float;
constexpr GalvoKeyType KBool = GalvoKeyType::Bool;
constexpr GalvoKeyType KString = GalvoKeyType::String;

// Ranges are in the stored unit; decimals are those the settings dialog shows (the scales show
// percent, the open-MO delay milliseconds, the simulation factors percent).
const QVector<GalvoDeviceKey> galvoKeyRows = {
    // Field geometry and lens correction.
    {"FieldOffsetX", KFloat, 0, "mm", -40, 40, 2},
    {"FieldOffsetY", KFloat, 0, "mm", -40, 40, 2},
    {"FieldAngle", KFloat, 0, "degrees", -360, 360, 3},
    {"Galvo_1_is_X", KBool, 1, "", 0, 0, 0},
    {"Galvo_1_Sign", KFloat, 1, "", -1, 1, 0},
    {"Galvo_2_Sign", KFloat, 1, "", -1, 1, 0},
    {"Galvo_1_Scale", KFloat, 1, "", 0.01, 1.99, 4},
    {"Galvo_2_Scale", KFloat, 1, "", 0.01, 1.99, 4},
    {"Galvo_1_Bulge", KFloat, 1, "", 0.875, 1.125, 4},
    {"Galvo_2_Bulge", KFloat, 1, "", 0.875, 1.125, 4},
    {"Galvo_1_Skew", KFloat, 1, "", 0.875, 1.125, 4},
    {"Galvo_2_Skew", KFloat, 1, "", 0.875, 1.125, 4},
    {"Galvo_1_Trapezoid", KFloat, 1, "", 0.875, 1.125, 4},
    {"Galvo_2_Trapezoid", KFloat, 1, "", 0.875, 1.125, 4},
    {"CorrectionFile", KString, 0, "", 0, 0, 0, false},
    {"CorScaleOverride", KBool, 0, "", 0, 0, 0},
    // Speeds, jumps and default timings.
    {"FrameSpeed", KFloat, 4000, "mm/s", 100, 20000, 0},
    {"MaxSpeed", KFloat, 7000, "mm/s", 100, 20000, 0},
    {"Default_JumpSpeed", KFloat, 4000, "mm/s", 10, 20000, 0},
    {"Default_MinJumpDelay", KInt, 200, "us", 0, 10000, 0},
    {"Default_MaxJumpDelay", KInt, 400, "us", 0, 200000, 0},
    {"Default_MaxJumpDistance", KFloat, 10, "mm", 0, 1000, 2},
    {"Default_LaserOn_TC", KInt, 100, "us", -20000, 20000, 0},
    {"Default_LaserOff_TC", KInt, 100, "us", 0, 30000, 0},
    {"Default_End_TC", KInt, 100, "us", 0, 30000, 0},
    {"Default_Polygon_TC", KInt, 100, "us", 0, 30000, 0},
    // Laser source.
    {"Laser_Type", KInt, 1, "", 0, 3, 0},
    {"Laser_FiberType", KInt, 0, "", 0, 13, 0},
    {"Laser_MinFreq", KFloat, 20, "kHz", 0.01, 5000, 3},
    {"Laser_MaxFreq", KFloat, 80, "kHz", 1, 5000, 3},
    {"Laser_PWMEnabled", KBool, 1, "", 0, 0, 0},
    {"Laser_TickleEnable", KBool, 1, "", 0, 0, 0},
    {"Laser_TicklePulse", KFloat, 1, "us", 1, 1000, 2},
    {"Laser_TickleFreq", KFloat, 5, "kHz", 1, 10000, 3},
    {"Laser_CO2FPKEnable", KBool, 0, "", 0, 0, 0},
    {"Laser_CO2FPKStart", KFloat, 10, "", 1, 1000, 2},
    {"Laser_CO2FPKIncrement", KFloat, 10, "", 1, 10000, 3},
    {"Laser_OscillatorOnDemand", KBool, 0, "", 0, 0, 0},
    {"Laser_OpenMODelay", KFloat, 8000, "us", 0, 20000, 3},
    {"Laser_QPulseWidthEnabled", KBool, 0, "", 0, 0, 0},
    {"Laser_UV_MinPulse", KFloat, 1, "ns", 0.05, 10000, 2},
    {"Laser_UV_MaxPulse", KFloat, 20, "ns", 1, 100000, 2},
    {"Laser_SPI_Simmer", KFloat, 0, "", 0, 100, 1},
    // I/O port bits: -1 is "not used".
    {"ReadyPortBit", KInt, -1, "", -1, 15, 0},
    {"ReadyBitHigh", KBool, 1, "", 0, 0, 0},
    {"BusyPortBit", KInt, -1, "", -1, 15, 0},
    {"BusyBitHigh", KBool, 1, "", 0, 0, 0},
    {"RedLightPortBit", KInt, -1, "", -1, 15, 0},
    {"RedLightBitHigh", KBool, 1, "", 0, 0, 0},
    {"StartFramePortBit", KInt, -1, "", -1, 15, 0},
    {"StartFrameBitHigh", KBool, 1, "", 0, 0, 0},
    {"StartMarkPortBit", KInt, -1, "", -1, 15, 0},
    {"StartMarkBitHigh", KBool, 1, "", 0, 0, 0},
    {"StopMarkPortBit", KInt, -1, "", -1, 15, 0},
    {"StopMarkBitHigh", KBool, 1, "", 0, 0, 0},
    {"DoorProtectPortBit", KInt, -1, "", -1, 15, 0},
    {"DoorProtectBitHigh", KBool, 1, "", 0, 0, 0},
    {"DoneMarkPortBit", KInt, -1, "", -1, 15, 0},
    {"DoneMarkBitHigh", KBool, 1, "", 0, 0, 0},
    {"ChooseLaser2PortBit", KInt, -1, "", -1, 15, 0},
    {"ChooseLaser2BitHigh", KBool, 1, "", 0, 0, 0},
    // Further I/O and the red light.
    {"StartMarkPulseMode", KBool, 1, "", 0, 0, 0},
    {"DoneMarkDuration", KInt, 50, "ms", 0, 10000, 0},
    {"RedLightAlways", KBool, 0, "", 0, 0, 0},
    {"RedLightBlanking", KBool, 0, "", 0, 0, 0},
    {"RedLightJumpDelay", KInt, 100, "us", 0, 10000, 0},
    {"RedDotOffsetX", KFloat, 0, "mm", -40, 40, 2},
    {"RedDotOffsetY", KFloat, 0, "mm", -40, 40, 2},
    {"RedDotScaleX", KFloat, 1, "", 0.5, 1.5, 3},
    {"RedDotScaleY", KFloat, 1, "", 0.5, 1.5, 3},
    {"RedDotRestX", KFloat, 0, "mm", -500, 500, 2},
    {"RedDotRestY", KFloat, 0, "mm", -500, 500, 2},
    // Job options.
    {"PlayCompletionSound", KBool, 0, "", 0, 0, 0},
    {"RequireFrameBeforeStart", KBool, 1, "", 0, 0, 0},
    {"Checklist", KBool, 0, "", 0, 0, 0},
    // Simulation limits, with the values setGalvoSimDefaults leaves in a fresh record.
    {"Sim_MaxSpeedX", KFloat, 7000, "mm/s", 5, 50000, 1},
    {"Sim_MaxSpeedY", KFloat, 7000, "mm/s", 5, 50000, 1},
    {"Sim_MaxAccelX", KFloat, 1500000, "mm/s^2", 5, 2500000, 1},
    {"Sim_MaxAccelY", KFloat, 1500000, "mm/s^2", 5, 2500000, 1},
    {"Sim_ScanAccelX", KFloat, 1500000, "mm/s^2", 5, 2500000, 1},
    {"Sim_ScanAccelY", KFloat, 1500000, "mm/s^2", 5, 2500000, 1},
    {"Sim_RapidSpeed", KFloat, 7000, "mm/s", 5, 50000, 1},
    {"Sim_CornerTolerance", KFloat, 0.01, "mm", 0, 1, 3},
    {"Sim_MinCornerSpeed", KFloat, 1, "mm/s", 0, 100, 2},
    {"Sim_SpeedFactor", KFloat, 1, "", 0.05, 5, 0},
    {"Sim_GlobalFactor", KFloat, 1, "", 0.05, 5, 0},
};

} // namespace

const QVector<GalvoDeviceKey> &galvoDeviceKeys()
{
    // The table is constant, so references and pointers to its rows stay valid while the program
    // runs, and callers see the keys in row order.
    return galvoKeyRows;
}

const GalvoDeviceKey *findGalvoDeviceKey(const QString &name)
{
    // Built once, on the first call; the language makes that initialisation thread-safe. It stores
    // row numbers. Names must be unique, since insert() overwrites and a repeated name would lead
    // to its later row only.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < galvoKeyRows.size(); ++i)
            h.insert(QLatin1String(galvoKeyRows.at(i).name), i);
        return h;
    }();
    const auto it = index.constFind(name);
    // The match is exact, including case, so "fieldangle" gives null. The pointer leads into the
    // table itself and must not be deleted.
    return it == index.constEnd() ? nullptr : &galvoKeyRows.at(it.value());
}

QJsonValue galvoKeyDefault(const QString &name)
{
    const GalvoDeviceKey *key = findGalvoDeviceKey(name);
    // CorrectionFile has hasDefault false and so answers undefined, as an unknown name does, and
    // not an empty string.
    if (!key || !key->hasDefault)
        return QJsonValue(QJsonValue::Undefined);
    switch (key->type) {
    case GalvoKeyType::Int: return QJsonValue(int(key->defaultValue));
    // Going through float gives the same number SetFloat would store: 0.01 becomes
    // 0.009999999776482582, so a default and a stored value can be compared directly.
    case GalvoKeyType::Float: return QJsonValue(double(float(key->defaultValue)));
    case GalvoKeyType::Bool: return QJsonValue(key->defaultValue != 0);
    case GalvoKeyType::String: return QJsonValue(QString());
    }
    // Reached only if type holds a value outside the enum. The switch has no default branch, which
    // lets compilers warn when a new key type is not handled.
    return QJsonValue(QJsonValue::Undefined);
}

// Sets the speed and acceleration limits and one flag. Corner tolerance, minimum corner speed and
// the two factors have Sim_ rows but are not touched here, so they keep what the record already
// holds.
void setGalvoSimDefaults(MachineDynamics &d)
{
    d.maxSpeedX = 7000.0f;
    d.maxSpeedY = 7000.0f;
    // The Z limits have no Sim_ row in the table, so these values appear only here.
    d.maxSpeedZ = 100.0f;
    d.maxAccelX = 1500000.0f;
    d.maxAccelY = 1500000.0f;
    d.maxAccelZ = 1000.0f;
    d.scanAccelX = 1500000.0f;
    d.scanAccelY = 1500000.0f;
    d.scanAccelZ = 1000.0f;
    d.rapidSpeed = 7000.0f;
    d.fastWhiteScan = true;
}
