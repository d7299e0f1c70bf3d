#include "CutSettingRanges.h"

#include "CutSetting.h"
#include "DebugLog.h"
#include "SubLayer.h"

#include <QDebug>

#include <cmath>

namespace {

// The widest range the line and galvo editors offer for each value that reaches a job, in the
// stored unit. Delays are the galvo editor's microseconds or the line editor's milliseconds,
// whichever field is wider.
struct FloatRange
{
    const char *key;
    float SubLayer::*field;
    float low, high;
};

struct IntRange
{
    const char *key;
    int SubLayer::*field;
    int low, high;
};

const FloatRange floatRanges[] = {
    {"minPower", &SubLayer::minPower, 0.0f, 100.0f},
    {"maxPower", &SubLayer::maxPower, 0.0f, 100.0f},
    {"minPower2", &SubLayer::minPower2, 0.0f, 100.0f},
    {"maxPower2", &SubLayer::maxPower2, 0.0f, 100.0f},
    {"throughPower", &SubLayer::throughPower, 0.0f, 100.0f},
    {"throughPower2", &SubLayer::throughPower2, 0.0f, 100.0f},
    {"blowerSpeedPercent", &SubLayer::blowerSpeedPercent, 0.0f, 100.0f},
    {"dccValue", &SubLayer::dccValue, 0.0f, 100.0f},
    {"speed", &SubLayer::speed, 0.02f, 20000.0f},
    {"QPulseWidth", &SubLayer::QPulseWidth, 0.05f, 100000.0f},
    {"startDelay", &SubLayer::startDelay, 0.0f, 20000.0f},
    {"endDelay", &SubLayer::endDelay, 0.0f, 20000.0f},
    {"dotTime", &SubLayer::dotTime, 0.0f, 5000.0f},
    {"interval", &SubLayer::interval, 0.001f, 100.0f},
    {"zPerPass", &SubLayer::zPerPass, -10.0f, 10.0f},
    {"zOffset", &SubLayer::zOffset, -100.0f, 100.0f},
    {"uOffset", &SubLayer::uOffset, -500.0f, 500.0f},
    {"kerf", &SubLayer::kerf, -5.0f, 5.0f},
    {"overscanPercent", &SubLayer::overscanPercent, 0.0f, 50.0f},
    {"JumpSpeed", &SubLayer::JumpSpeed, 10.0f, 20000.0f},
    {"JumpDistLimit", &SubLayer::JumpDistLimit, 0.0f, 1000.0f},
    {"wobbleStep", &SubLayer::wobbleStep, 0.002f, 10.0f},
    {"wobbleSize", &SubLayer::wobbleSize, 0.0f, 100.0f},
    {"dotSpacing", &SubLayer::dotSpacing, 0.01f, 1000.0f},
    {"perfLen", &SubLayer::perfLen, 0.01f, 1000.0f},
    {"perfSkip", &SubLayer::perfSkip, 0.01f, 1000.0f},
    {"overcut", &SubLayer::overcut, 0.0f, 50.0f},
};

const IntRange intRanges[] = {
    {"frequency", &SubLayer::frequency, 100, 4000000},
    {"PPI", &SubLayer::PPI, 0, 50000},
    {"numPasses", &SubLayer::numPasses, 1, 5000},
    {"LaserOn_TC", &SubLayer::LaserOn_TC, -20000, 20000},
    {"LaserOff_TC", &SubLayer::LaserOff_TC, 0, 30000},
    {"End_TC", &SubLayer::End_TC, 0, 30000},
    {"Polygon_TC", &SubLayer::Polygon_TC, 0, 30000},
    {"MinJumpDelay", &SubLayer::MinJumpDelay, 0, 10000},
    {"MaxJumpDelay", &SubLayer::MaxJumpDelay, 0, 200000},
};

// Stores the held value and says so in the debug log; false when the value was in its field.
template <typename T>
bool store(const char *key, T &value, T held, T low, T high)
{
    if (held == value)
        return false;
    if (DebugLogging())
        qDebug().nospace() << "cut setting " << key << " " << value << " outside " << low << ".."
                           << high << ", read as " << held;
    value = held;
    return true;
}

// A value that is not a number counts as missing and takes the field's default.
bool holdFloat(const char *key, float &value, float low, float high, float fallback)
{
    const float held = std::min(std::max(std::isnan(value) ? fallback : value, low), high);
    return store(key, value, held, low, high);
}

bool holdInt(const char *key, int &value, int low, int high)
{
    return store(key, value, std::min(std::max(value, low), high), low, high);
}

} // namespace

int CutSettingRanges::hold(SubLayer &sub)
{
    static const SubLayer defaults;
    int moved = 0;
    for (const FloatRange &r : floatRanges)
        moved += holdFloat(r.key, sub.*r.field, r.low, r.high, defaults.*r.field) ? 1 : 0;
    for (const IntRange &r : intRanges)
        moved += holdInt(r.key, sub.*r.field, r.low, r.high) ? 1 : 0;
    return moved;
}

int CutSettingRanges::hold(CutSetting &setting)
{
    int moved = 0;
    for (SubLayer &sub : setting.subLayers)
        moved += hold(sub);
    moved += holdInt("globalRepeat", setting.globalRepeat, 1, 5000) ? 1 : 0;
    moved += holdFloat("tabCutPower", setting.layerTabs.tabCutPower, 0.0f, 90.0f, 0.0f) ? 1 : 0;
    moved += holdFloat("tabSize", setting.layerTabs.tabSize, 0.1f, 100.0f, 0.5f) ? 1 : 0;
    moved += holdFloat("dpi", setting.dpi, 1.0f, 254000.0f, 254.0f) ? 1 : 0;
    return moved;
}
