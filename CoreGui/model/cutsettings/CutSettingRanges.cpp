/*
 * Brings the values of a setting back into fixed ranges and keeps a text of each change for the
 * user. Two tables pair a member of SubLayer with its limits, and hold walks them for every pass,
 * then treats a few layer-wide values by hand. Each value goes through holdFloat or holdInt, which
 * work out the held value, and then through store, which compares, logs, describes and writes it.
 * The texts gather in the setting's heldOnRead until describeHeld turns them into one notice and
 * empties that list, so hold must run before describeHeld.
 */
#include "CutSettingRanges.h"

#include "CutSetting.h"
#include "DebugLog.h"
#include "SubLayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <cmath>

namespace {

// The widest range the line and galvo editors offer for each value that reaches a job, in the
// stored unit. Delays are the galvo editor's microseconds or the line editor's milliseconds,
// whichever field is wider.
struct FloatRange
{
    // The key appears untranslated in the debug log; the label is what the user reads.
    const char *key;
    const char *label;
    // A pointer to member lets one loop reach every field; the same pointer picks the fallback out
    // of a default SubLayer.
    float SubLayer::*field;
    // Both ends are allowed values: 100 stays 100 for a power, 100.5 becomes 100.
    float low, high;
    // A speed of 0 or below is no speed at all: read as missing, not as the slowest crawl.
    bool positive = false;
};

// Needs no default and no missing case, as an int cannot be NaN; a value outside goes to the
// nearer end.
struct IntRange
{
    const char *key;
    const char *label;
    int SubLayer::*field;
    int low, high;
};

// A SubLayer member without a row here or in intRanges is left as it was read. QT_TRANSLATE_NOOP
// only marks the label for the translation tools; store looks up the translation when it builds
// the text.
const FloatRange floatRanges[] = {
    {"minPower", QT_TRANSLATE_NOOP("CutSettingRanges", "Min Power"), &SubLayer::minPower, 0.0f, 100.0f},
    {"maxPower", QT_TRANSLATE_NOOP("CutSettingRanges", "Max Power"), &SubLayer::maxPower, 0.0f, 100.0f},
    {"minPower2", QT_TRANSLATE_NOOP("CutSettingRanges", "Min Power 2"), &SubLayer::minPower2, 0.0f, 100.0f},
    {"maxPower2", QT_TRANSLATE_NOOP("CutSettingRanges", "Max Power 2"), &SubLayer::maxPower2, 0.0f, 100.0f},
    {"throughPower", QT_TRANSLATE_NOOP("CutSettingRanges", "Pierce Power"), &SubLayer::throughPower, 0.0f, 100.0f},
    {"throughPower2", QT_TRANSLATE_NOOP("CutSettingRanges", "Pierce Power 2"), &SubLayer::throughPower2, 0.0f, 100.0f},
    {"blowerSpeedPercent", QT_TRANSLATE_NOOP("CutSettingRanges", "Air Assist Speed"), &SubLayer::blowerSpeedPercent, 0.0f, 100.0f},
    {"dccValue", QT_TRANSLATE_NOOP("CutSettingRanges", "DCC Value"), &SubLayer::dccValue, 0.0f, 100.0f},
    {"speed", QT_TRANSLATE_NOOP("CutSettingRanges", "Speed"), &SubLayer::speed, 0.02f, 20000.0f, true},
    {"QPulseWidth", QT_TRANSLATE_NOOP("CutSettingRanges", "Q-Pulse Width"), &SubLayer::QPulseWidth, 0.05f, 100000.0f},
    {"startDelay", QT_TRANSLATE_NOOP("CutSettingRanges", "Start Delay"), &SubLayer::startDelay, 0.0f, 20000.0f},
    {"endDelay", QT_TRANSLATE_NOOP("CutSettingRanges", "End Delay"), &SubLayer::endDelay, 0.0f, 20000.0f},
    {"dotTime", QT_TRANSLATE_NOOP("CutSettingRanges", "Dot Time"), &SubLayer::dotTime, 0.0f, 5000.0f},
    {"interval", QT_TRANSLATE_NOOP("CutSettingRanges", "Interval"), &SubLayer::interval, 0.001f, 100.0f},
    {"zPerPass", QT_TRANSLATE_NOOP("CutSettingRanges", "Z Step per Pass"), &SubLayer::zPerPass, -10.0f, 10.0f},
    {"zOffset", QT_TRANSLATE_NOOP("CutSettingRanges", "Z Offset"), &SubLayer::zOffset, -100.0f, 100.0f},
    {"uOffset", QT_TRANSLATE_NOOP("CutSettingRanges", "U Offset"), &SubLayer::uOffset, -500.0f, 500.0f},
    {"kerf", QT_TRANSLATE_NOOP("CutSettingRanges", "Kerf Offset"), &SubLayer::kerf, -5.0f, 5.0f},
    {"overscanPercent", QT_TRANSLATE_NOOP("CutSettingRanges", "Overscan"), &SubLayer::overscanPercent, 0.0f, 50.0f},
    {"JumpSpeed", QT_TRANSLATE_NOOP("CutSettingRanges", "Jump Speed"), &SubLayer::JumpSpeed, 10.0f, 20000.0f},
    {"JumpDistLimit", QT_TRANSLATE_NOOP("CutSettingRanges", "Jump Distance Limit"), &SubLayer::JumpDistLimit, 0.0f, 1000.0f},
    {"wobbleStep", QT_TRANSLATE_NOOP("CutSettingRanges", "Wobble Step"), &SubLayer::wobbleStep, 0.002f, 10.0f},
    {"wobbleSize", QT_TRANSLATE_NOOP("CutSettingRanges", "Wobble Size"), &SubLayer::wobbleSize, 0.0f, 100.0f},
    {"dotSpacing", QT_TRANSLATE_NOOP("CutSettingRanges", "Dot Spacing"), &SubLayer::dotSpacing, 0.01f, 1000.0f},
    {"perfLen", QT_TRANSLATE_NOOP("CutSettingRanges", "Perforation Cut Length"), &SubLayer::perfLen, 0.01f, 1000.0f},
    {"perfSkip", QT_TRANSLATE_NOOP("CutSettingRanges", "Perforation Skip Length"), &SubLayer::perfSkip, 0.01f, 1000.0f},
    {"overcut", QT_TRANSLATE_NOOP("CutSettingRanges", "Overcut"), &SubLayer::overcut, 0.0f, 50.0f},
};

// Every value below its range is raised to the low end, so 0 passes become 1 and 9000 become 5000.
const IntRange intRanges[] = {
    {"frequency", QT_TRANSLATE_NOOP("CutSettingRanges", "Frequency"), &SubLayer::frequency, 100, 4000000},
    {"PPI", QT_TRANSLATE_NOOP("CutSettingRanges", "PPI"), &SubLayer::PPI, 0, 50000},
    {"numPasses", QT_TRANSLATE_NOOP("CutSettingRanges", "Passes"), &SubLayer::numPasses, 1, 5000},
    {"LaserOn_TC", QT_TRANSLATE_NOOP("CutSettingRanges", "Laser On TC"), &SubLayer::LaserOn_TC, -20000, 20000},
    {"LaserOff_TC", QT_TRANSLATE_NOOP("CutSettingRanges", "Laser Off TC"), &SubLayer::LaserOff_TC, 0, 30000},
    {"End_TC", QT_TRANSLATE_NOOP("CutSettingRanges", "End TC"), &SubLayer::End_TC, 0, 30000},
    {"Polygon_TC", QT_TRANSLATE_NOOP("CutSettingRanges", "Polygon TC"), &SubLayer::Polygon_TC, 0, 30000},
    {"MinJumpDelay", QT_TRANSLATE_NOOP("CutSettingRanges", "Min Jump Delay"), &SubLayer::MinJumpDelay, 0, 10000},
    {"MaxJumpDelay", QT_TRANSLATE_NOOP("CutSettingRanges", "Max Jump Delay"), &SubLayer::MaxJumpDelay, 0, 200000},
};

// Stores the held value, says so in the debug log and, with a list, names the field there for
// the user; false when the value was in its field.
template <typename T>
bool store(const char *key, const char *label, T &value, T held, T low, T high, QStringList *named)
{
    // A NaN equals nothing, so it never counts as being in range here and goes on to be replaced.
    if (held == value)
        return false;
    // Logged before the assignment below, because value is a reference to the field and must still
    // show what was read.
    if (DebugLogging())
        qDebug().nospace() << "cut setting " << key << " " << value << " outside " << low << ".."
                           << high << ", read as " << held;
    if (named) {
        // NaN gets words of its own, as a bare "nan" would tell the user little.
        const QString read = std::isnan(double(value))
            ? QCoreApplication::translate("CutSettingRanges", "not a number")
            : QString::number(double(value));
        // The three texts go in with one arg call, so a percent sign inside one of them is not
        // taken for a place marker.
        named->append(QCoreApplication::translate("CutSettingRanges", "%1 %2 read as %3")
                          .arg(QCoreApplication::translate("CutSettingRanges", label), read,
                               QString::number(double(held))));
    }
    // Written last, since the log line and the user's text both need the old value.
    value = held;
    return true;
}

// A value that is not a number counts as missing and takes the field's default.
bool holdFloat(const char *key, const char *label, float &value, float low, float high, float fallback,
               bool positive, QStringList *named)
{
    // NaN has to be caught here: every comparison with it is false, so std::max and std::min would
    // hand it through unchanged. With positive set, a speed of 0 or -5 is missing too, while 0.01
    // is a real value and rises to 0.02.
    const bool missing = std::isnan(value) || (positive && !(value > 0.0f));
    // The fallback is clamped as well, so the result is in range whatever the default is. Infinity
    // needs no case of its own: a speed of +infinity ends at 20000.
    const float held = std::min(std::max(missing ? fallback : value, low), high);
    return store(key, label, value, held, low, high, named);
}

bool holdInt(const char *key, const char *label, int &value, int low, int high, QStringList *named)
{
    return store(key, label, value, std::min(std::max(value, low), high), low, high, named);
}

} // namespace

// Appends to named without clearing it, so one list can collect several calls; with null the
// values are still held and counted.
int CutSettingRanges::hold(SubLayer &sub, QStringList *named)
{
    // Built once and shared by all calls; it supplies the fallbacks for missing floats.
    static const SubLayer defaults;
    int moved = 0;
    for (const FloatRange &r : floatRanges)
        moved += holdFloat(r.key, r.label, sub.*r.field, r.low, r.high, defaults.*r.field, r.positive, named) ? 1 : 0;
    for (const IntRange &r : intRanges)
        moved += holdInt(r.key, r.label, sub.*r.field, r.low, r.high, named) ? 1 : 0;
    return moved;
}

// The count covers all passes and the layer-wide values together.
int CutSettingRanges::hold(CutSetting &setting)
{
    QStringList named;
    int moved = 0;
    for (int i = 0; i < setting.subLayers.size(); ++i) {
        // A list per pass keeps its texts apart, so that the pass number can be put in front of
        // them.
        QStringList pass;
        // Changes the pass in place. For i = 1 a text becomes "pass 2: Passes 0 read as 1".
        moved += hold(setting.subLayers[i], &pass);
        // Later passes are named, the first one is the layer's own.
        for (const QString &text : qAsConst(pass))
            named << (i == 0 ? text
                             : QCoreApplication::translate("CutSettingRanges", "pass %1: %2").arg(i + 1).arg(text));
    }
    // The layer-wide values lie outside SubLayer, so the tables cannot reach them and their limits
    // stand here.
    moved += holdInt("globalRepeat", QT_TRANSLATE_NOOP("CutSettingRanges", "Repeat"), setting.globalRepeat, 1, 5000,
                     &named) ? 1 : 0;
    // The number after the limits replaces NaN only; a tab power of 120 becomes 90, not 0.
    moved += holdFloat("tabCutPower", QT_TRANSLATE_NOOP("CutSettingRanges", "Tab Power"),
                       setting.layerTabs.tabCutPower, 0.0f, 90.0f, 0.0f, false, &named) ? 1 : 0;
    moved += holdFloat("tabSize", QT_TRANSLATE_NOOP("CutSettingRanges", "Tab Size"), setting.layerTabs.tabSize, 0.1f,
                       100.0f, 0.5f, false, &named) ? 1 : 0;
    // Not treated as positive-only, so a dpi of 0 becomes 1 and only NaN becomes 254.
    moved += holdFloat("dpi", QT_TRANSLATE_NOOP("CutSettingRanges", "DPI"), setting.dpi, 1.0f, 254000.0f, 254.0f,
                       false, &named) ? 1 : 0;
    // Replaces the list rather than adding to it. A second hold finds everything in range and
    // leaves it empty, so the notice has to be fetched before the setting is held again.
    setting.heldOnRead = named;
    return moved;
}

// Changes the settings it is given, although the list is const: their texts are moved out.
QString CutSettingRanges::describeHeld(const QList<CutSetting *> &settings)
{
    QList<QPair<QString, QStringList>> held;
    for (CutSetting *s : settings) {
        // Null entries are skipped. A setting listed twice is named once, because its list is
        // already empty the second time.
        if (!s || s->heldOnRead.isEmpty())
            continue;
        // The texts are copied before the clear, which leaves the copy untouched.
        held.append({s->name, s->heldOnRead});
        s->heldOnRead.clear();
    }
    return describeHeld(held);
}

// Builds one line per entry, such as "Engrave: Max Power 140 read as 100; Passes 0 read as 1".
QString CutSettingRanges::describeHeld(const QList<QPair<QString, QStringList>> &held)
{
    QStringList lines;
    // Entries without texts give no line, so callers may pass settings that needed no change.
    for (const auto &entry : held)
        if (!entry.second.isEmpty())
            lines << QCoreApplication::translate("CutSettingRanges", "%1: %2")
                         .arg(entry.first, entry.second.join(QStringLiteral("; ")));
    // Without this test the heading would be shown with nothing under it.
    if (lines.isEmpty())
        return QString();
    return QCoreApplication::translate("CutSettingRanges",
                                       "Values outside the range of their fields were held (check these layers):")
        + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
