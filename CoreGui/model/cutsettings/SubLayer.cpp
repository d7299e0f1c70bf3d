/*
 * Reads and writes the values of one pass as XML and JSON, compares two passes and resets
 * machine-related values. Tables tie each key to a member of SubLayer, and the same tables serve
 * both formats in both directions. Writers leave out most values that equal a default-built
 * SubLayer, and readers touch only what they find, so a read must start from a default object to
 * give back what was written. Type, index, leadStyle, scanOpt and subname need keywords or special
 * rules and are handled in the methods themselves.
 */
#include "SubLayer.h"

#include "CutSetting.h"
#include "GlobalTables.h"
#include "JsonValue.h"
#include "XmlValue.h"

#include <QJsonObject>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Tells which of the three member pointers in a SubKey may be used; the other two are null.
enum class Kind { Bool, Int, Float };
// Differs leaves a value out while it equals the default, Always writes it regardless. Readers pay
// no attention to it.
enum class Rule { Differs, Always };

// One value element of a sub-layer; exactly one of the member pointers is set.
struct SubKey
{
    // Must match the files exactly, including case; renaming a key makes values in existing files
    // unreadable.
    const char *key;
    Kind kind;
    Rule rule;
    bool SubLayer::*b;
    int SubLayer::*i;
    float SubLayer::*f;
};

constexpr SubKey B(const char *k, bool SubLayer::*m) { return {k, Kind::Bool, Rule::Differs, m, nullptr, nullptr}; }
constexpr SubKey I(const char *k, int SubLayer::*m) { return {k, Kind::Int, Rule::Differs, nullptr, m, nullptr}; }
// The only builder that takes a rule, as the values written every time are all floats.
constexpr SubKey F(const char *k, float SubLayer::*m, Rule r = Rule::Differs)
{
    return {k, Kind::Float, r, nullptr, nullptr, m};
}

// Keys in the order the files hold them. leadStyle, scanOpt and subname are handled apart.
const SubKey keysBeforeLead[] = {
    B("suboutput", &SubLayer::suboutput),
    F("minPower", &SubLayer::minPower),
    F("maxPower", &SubLayer::maxPower, Rule::Always),
    F("minPower2", &SubLayer::minPower2),
    F("maxPower2", &SubLayer::maxPower2, Rule::Always),
    F("speed", &SubLayer::speed, Rule::Always),
    B("defaultSpeed", &SubLayer::defaultSpeed),
    F("kerf", &SubLayer::kerf),
    F("zOffset", &SubLayer::zOffset),
    F("uOffset", &SubLayer::uOffset),
    B("enableLaser1", &SubLayer::enableLaser1),
    B("enableLaser2", &SubLayer::enableLaser2),
    F("startDelay", &SubLayer::startDelay),
    F("endDelay", &SubLayer::endDelay),
    F("throughPower", &SubLayer::throughPower),
    F("throughPower2", &SubLayer::throughPower2),
    B("enableCutThroughStart", &SubLayer::enableCutThroughStart),
    B("enableCutThroughEnd", &SubLayer::enableCutThroughEnd),
    I("frequency", &SubLayer::frequency),
    B("overrideFrequency", &SubLayer::overrideFrequency),
    I("PPI", &SubLayer::PPI),
    B("enablePPI", &SubLayer::enablePPI),
    F("QPulseWidth", &SubLayer::QPulseWidth),
    I("LaserOn_TC", &SubLayer::LaserOn_TC),
    I("LaserOff_TC", &SubLayer::LaserOff_TC),
    I("End_TC", &SubLayer::End_TC),
    I("Polygon_TC", &SubLayer::Polygon_TC),
    F("JumpSpeed", &SubLayer::JumpSpeed),
    I("MinJumpDelay", &SubLayer::MinJumpDelay),
    I("MaxJumpDelay", &SubLayer::MaxJumpDelay),
    F("JumpDistLimit", &SubLayer::JumpDistLimit),
    F("wobbleStep", &SubLayer::wobbleStep),
    F("wobbleSize", &SubLayer::wobbleSize),
    B("wobbleEnable", &SubLayer::wobbleEnable),
    B("useAltSource", &SubLayer::useAltSource),
    B("OverrideGalvoTimings", &SubLayer::OverrideGalvoTimings),
    B("runBlower", &SubLayer::runBlower),
    B("autoBlower", &SubLayer::autoBlower),
    B("blowerSpeedOverride", &SubLayer::blowerSpeedOverride),
    F("blowerSpeedPercent", &SubLayer::blowerSpeedPercent),
    F("overcut", &SubLayer::overcut),
    F("rampLength", &SubLayer::rampLength),
    B("rampOuter", &SubLayer::rampOuter),
    I("numPasses", &SubLayer::numPasses),
    F("zPerPass", &SubLayer::zPerPass),
    F("anglePerPass", &SubLayer::anglePerPass),
    B("perforate", &SubLayer::perforate),
    F("perfLen", &SubLayer::perfLen),
    F("perfSkip", &SubLayer::perfSkip),
    B("dotMode", &SubLayer::dotMode),
    F("dotTime", &SubLayer::dotTime),
    F("dotSpacing", &SubLayer::dotSpacing),
    B("leadIn", &SubLayer::leadIn),
    B("leadOut", &SubLayer::leadOut),
    F("leadLength", &SubLayer::leadLength, Rule::Always),
    F("leadAngle", &SubLayer::leadAngle, Rule::Always),
};

// Split from the first table so that leadStyle and scanOpt can be written between them, which
// keeps the order of the elements in the file. Reading does not depend on that order.
const SubKey keysAfterScanOpt[] = {
    B("bidir", &SubLayer::bidir),
    B("crossHatch", &SubLayer::crossHatch),
    B("overscan", &SubLayer::overscan),
    F("overscanPercent", &SubLayer::overscanPercent),
    F("dccValue", &SubLayer::dccValue),
    F("dotWidth", &SubLayer::dotWidth),
    B("useDotCorrection", &SubLayer::useDotCorrection),
    B("isCleanup", &SubLayer::isCleanup),
    B("floodFill", &SubLayer::floodFill),
    F("interval", &SubLayer::interval),
    F("angle", &SubLayer::angle),
    B("autoRotate", &SubLayer::autoRotate),
    B("tabsEnabled", &SubLayer::tabsEnabled),
};

const SubKey keysAfterSubname[] = {
    B("forceConstantPower", &SubLayer::forceConstantPower),
    // Older files never held these two; writing them keeps the panel's default-power choice.
    B("defaultPower1", &SubLayer::defaultPower1),
    B("defaultPower2", &SubLayer::defaultPower2),
};

// The position of a word is the number stored in leadStyle, so "line" is 0 and "arc" is 1. Moving
// words would change what saved files mean; the counts passed to keywordIndex must follow the
// length of the array.
const char *const leadStyleKeywords[] = {"line", "arc"};
// Here too position is value: 0, 1 and 2 in the order shown.
const char *const scanOptKeywords[] = {"individual", "byGroup", "mergeAll"};

// Takes a begin and end pointer, so one function serves tables of any length; elements come out in
// table order.
void writeKeys(QXmlStreamWriter &w, const SubLayer &s, const SubLayer &def, const SubKey *begin,
               const SubKey *end)
{
    for (const SubKey *k = begin; k != end; ++k) {
        const QString key = QLatin1String(k->key);
        switch (k->kind) {
        case Kind::Bool:
            // The comparison is exact for floats as well, so even the smallest change from the
            // default is written.
            if (k->rule == Rule::Always || s.*(k->b) != def.*(k->b))
                writeXmlBool(w, key, s.*(k->b));
            break;
        case Kind::Int:
            if (k->rule == Rule::Always || s.*(k->i) != def.*(k->i))
                writeXmlInt(w, key, s.*(k->i));
            break;
        case Kind::Float:
            if (k->rule == Rule::Always || s.*(k->f) != def.*(k->f))
                writeXmlFloat(w, key, s.*(k->f));
            break;
        }
    }
}

// The length comes from the array's type, so a table can grow without a count to update. The
// result points into the static table, or is null for an unknown name.
template<size_t N>
const SubKey *findKey(const SubKey (&table)[N], QStringView key)
{
    for (const SubKey &k : table) {
        if (key == QLatin1String(k.key))
            return &k;
    }
    return nullptr;
}

// Passes on whether the value could be read.
bool readKey(QXmlStreamReader &reader, SubLayer &s, const SubKey &k)
{
    switch (k.kind) {
    case Kind::Bool:
        return readXmlBool(reader, s.*(k.b));
    case Kind::Int:
        return readXmlInt(reader, s.*(k.i));
    case Kind::Float:
        return readXmlFloat(reader, s.*(k.f));
    }
    // Reached only by a kind outside the enum; every row built above returns earlier.
    return false;
}

// An exact match that minds case: "arc" gives 1, "Arc" gives -1. Callers keep their old value on
// -1.
int keywordIndex(const char *const *table, int count, const QString &text)
{
    for (int n = 0; n < count; ++n) {
        if (text == QLatin1String(table[n]))
            return n;
    }
    return -1;
}

// Chooses values by the same rules as writeKeys. A default is skipped, not removed, so an object
// that already holds the key would keep its old value; callers should pass one without such
// leftovers.
template<size_t N>
void writeJsonKeys(QJsonObject &o, const SubLayer &s, const SubLayer &def, const SubKey (&table)[N])
{
    for (const SubKey &k : table) {
        const QString key = QLatin1String(k.key);
        switch (k.kind) {
        case Kind::Bool:
            if (k.rule == Rule::Always || s.*(k.b) != def.*(k.b))
                o.insert(key, s.*(k.b));
            break;
        case Kind::Int:
            if (k.rule == Rule::Always || s.*(k.i) != def.*(k.i))
                o.insert(key, s.*(k.i));
            break;
        case Kind::Float:
            // JSON numbers are doubles. A float of 0.1 is widened to 0.10000000149..., and
            // narrowing it on reading gives exactly the same float again.
            if (k.rule == Rule::Always || s.*(k.f) != def.*(k.f))
                o.insert(key, double(s.*(k.f)));
            break;
        }
    }
}

// The results of the readers are ignored on purpose of the rule that a missing or mistyped key
// leaves the member alone. The prefix goes before each key: "post_" and "speed" look up
// "post_speed".
template<size_t N>
void readJsonKeys(const QJsonObject &o, SubLayer &s, const SubKey (&table)[N], const QString &prefix)
{
    for (const SubKey &k : table) {
        const QString key = prefix + QLatin1String(k.key);
        switch (k.kind) {
        case Kind::Bool:
            readJsonBool(o, key, s.*(k.b));
            break;
        case Kind::Int:
            readJsonInt(o, key, s.*(k.i));
            break;
        case Kind::Float:
            readJsonFloat(o, key, s.*(k.f));
            break;
        }
    }
}

// The old key: present with a bool sets both cut-through flags, with anything else clears both.
void readOldCutThrough(const QJsonObject &o, SubLayer &s, const QString &key)
{
    // Without the old key nothing may change, since the two newer flags have been read by then.
    if (!o.contains(key))
        return;
    const QJsonValue v = o.value(key);
    // A number does not count as a bool, so a value of 1 clears both flags.
    const bool on = v.isBool() && v.toBool();
    s.enableCutThroughStart = on;
    s.enableCutThroughEnd = on;
}

} // namespace

// Answers the ids of the fields that differ, in the order of the tests and not sorted. An empty
// list means the passes are equal, and CutSetting::readXml uses that to drop an old pass with
// nothing in it. A new member needs a test here, or passes that differ in it alone count as equal.
QVector<int> SubLayer::diff(const SubLayer &o) const
{
    QVector<int> ids;
    auto add = [&ids](bool differs, int id) {
        if (differs)
            ids.append(id);
    };
    add(type != o.type, 0);
    add(minPower != o.minPower, 2);
    add(maxPower != o.maxPower, 3);
    add(minPower2 != o.minPower2, 5);
    add(maxPower2 != o.maxPower2, 6);
    add(speed != o.speed, 8);
    add(kerf != o.kerf, 10);
    add(zOffset != o.zOffset, 11);
    add(uOffset != o.uOffset, 12);
    add(defaultSpeed != o.defaultSpeed, 9);
    add(defaultPower1 != o.defaultPower1, 4);
    add(defaultPower2 != o.defaultPower2, 7);
    add(enableLaser1 != o.enableLaser1, 29);
    add(enableLaser2 != o.enableLaser2, 30);
    add(runBlower != o.runBlower, 19);
    add(autoBlower != o.autoBlower, 20);
    add(overcut != o.overcut, 13);
    add(leadIn != o.leadIn, 41);
    add(leadOut != o.leadOut, 42);
    add(leadLength != o.leadLength, 44);
    add(leadAngle != o.leadAngle, 43);
    add(leadStyle != o.leadStyle, 45);
    add(numPasses != o.numPasses, 31);
    add(zPerPass != o.zPerPass, 32);
    add(anglePerPass != o.anglePerPass, 33);
    add(bidir != o.bidir, 21);
    add(crossHatch != o.crossHatch, 22);
    add(scanOpt != o.scanOpt, 14);
    add(interval != o.interval, 35);
    add(angle != o.angle, 36);
    add(autoRotate != o.autoRotate, 34);
    add(overscan != o.overscan, 23);
    add(overscanPercent != o.overscanPercent, 24);
    add(dccValue != o.dccValue, 46);
    add(dotWidth != o.dotWidth, 25);
    add(useDotCorrection != o.useDotCorrection, 26);
    add(isCleanup != o.isCleanup, 46);
    add(floodFill != o.floodFill, 28);
    add(frequency != o.frequency, 52);
    add(QPulseWidth != o.QPulseWidth, 53);
    add(tabsEnabled != o.tabsEnabled, 50);

    // These fields have no id of their own and share one entry, however many of them differ.
    const bool other = suboutput != o.suboutput || overrideFrequency != o.overrideFrequency
            || startDelay != o.startDelay || endDelay != o.endDelay
            || throughPower != o.throughPower || throughPower2 != o.throughPower2
            || enableCutThroughStart != o.enableCutThroughStart
            || enableCutThroughEnd != o.enableCutThroughEnd || perforate != o.perforate
            || perfLen != o.perfLen || perfSkip != o.perfSkip || dotMode != o.dotMode
            || dotTime != o.dotTime || dotSpacing != o.dotSpacing || PPI != o.PPI
            || enablePPI != o.enablePPI || blowerSpeedOverride != o.blowerSpeedOverride
            || blowerSpeedPercent != o.blowerSpeedPercent || rampLength != o.rampLength
            || rampOuter != o.rampOuter || LaserOn_TC != o.LaserOn_TC
            || LaserOff_TC != o.LaserOff_TC || End_TC != o.End_TC || Polygon_TC != o.Polygon_TC
            || JumpSpeed != o.JumpSpeed || MinJumpDelay != o.MinJumpDelay
            || MaxJumpDelay != o.MaxJumpDelay || JumpDistLimit != o.JumpDistLimit
            || wobbleStep != o.wobbleStep || wobbleSize != o.wobbleSize
            || wobbleEnable != o.wobbleEnable || OverrideGalvoTimings != o.OverrideGalvoTimings
            || useAltSource != o.useAltSource || subname != o.subname
            || forceConstantPower != o.forceConstantPower;
    // Put in front of the others: passes that differ in speed and perfLen give 46, 8.
    if (other)
        ids.prepend(46);
    return ids;
}

// Resets a chosen group and leaves the rest, among them power, speed, pass count, interval, Z
// values and delays. Switching off perforate and wobbleEnable keeps their lengths and sizes, so
// they are there when the option is turned on again. A new member stays untouched unless it is
// added here.
void SubLayer::resetMachineDefaults()
{
    const SubLayer d;
    frequency = d.frequency;
    overrideFrequency = d.overrideFrequency;
    kerf = d.kerf;
    perforate = d.perforate;
    PPI = d.PPI;
    enablePPI = d.enablePPI;
    blowerSpeedOverride = d.blowerSpeedOverride;
    blowerSpeedPercent = d.blowerSpeedPercent;
    overcut = d.overcut;
    rampLength = d.rampLength;
    leadIn = d.leadIn;
    leadOut = d.leadOut;
    leadLength = d.leadLength;
    leadAngle = d.leadAngle;
    bidir = d.bidir;
    crossHatch = d.crossHatch;
    floodFill = d.floodFill;
    scanOpt = d.scanOpt;
    angle = d.angle;
    QPulseWidth = d.QPulseWidth;
    LaserOn_TC = d.LaserOn_TC;
    LaserOff_TC = d.LaserOff_TC;
    End_TC = d.End_TC;
    Polygon_TC = d.Polygon_TC;
    JumpSpeed = d.JumpSpeed;
    MinJumpDelay = d.MinJumpDelay;
    MaxJumpDelay = d.MaxJumpDelay;
    JumpDistLimit = d.JumpDistLimit;
    wobbleEnable = d.wobbleEnable;
    OverrideGalvoTimings = d.OverrideGalvoTimings;
    useAltSource = d.useAltSource;
    forceConstantPower = d.forceConstantPower;
}

// Writes into an element the caller has opened and will close. A negative index marks the layer's
// first pass, whose type the layer writes itself.
void SubLayer::writeXml(QXmlStreamWriter &w, int index) const
{
    if (index >= 0) {
        // Attributes have to precede the value elements, or the stream writer cannot place them.
        w.writeAttribute(QStringLiteral("type"), CutTypeKeyword(type));
        w.writeAttribute(QStringLiteral("index"), QString::number(index));
    }
    // The yardstick for all three tables; a value equal to it is left out unless its rule is
    // Always.
    const SubLayer def;
    writeKeys(w, *this, def, std::begin(keysBeforeLead), std::end(keysBeforeLead));
    // Guards the array access. The style is written even when it is the default; any other number
    // is left out.
    if (leadStyle == 0 || leadStyle == 1)
        writeXmlValue(w, QStringLiteral("leadStyle"), QLatin1String(leadStyleKeywords[leadStyle]));
    // 2 is the value left out, so only "individual" and "byGroup" are ever written, though the
    // readers accept "mergeAll" too.
    if (scanOpt != 2 && scanOpt >= 0 && scanOpt <= 2)
        writeXmlValue(w, QStringLiteral("scanOpt"), QLatin1String(scanOptKeywords[scanOpt]));
    writeKeys(w, *this, def, std::begin(keysAfterScanOpt), std::end(keysAfterScanOpt));
    if (!subname.isEmpty())
        writeXmlValue(w, QStringLiteral("subname"), subname);
    writeKeys(w, *this, def, std::begin(keysAfterSubname), std::end(keysAfterSubname));
}

// Starts on the pass's start element and ends on its end element, so the caller must not skip the
// element again. Gives back the index, which the pass itself does not keep.
int SubLayer::readXml(QXmlStreamReader &reader)
{
    // Copied before the loop, because moving to the first child replaces the reader's attributes.
    const QXmlStreamAttributes attrs = reader.attributes();
    const int t = cutTypeFromKeyword(attrs.value(QLatin1String("type")).toString());
    // Type 3 is not accepted for a pass; it and an unknown keyword leave the type as it was.
    if (t >= 0 && t != 3)
        type = t;
    bool ok = false;
    int index = attrs.value(QLatin1String("index")).toInt(&ok);
    // A missing or unreadable index reads as 0, which CutSetting::readXml does not take as a
    // further pass.
    if (!ok)
        index = 0;
    while (reader.readNextStartElement()) {
        readXmlValue(reader);
        // Ends each value element, and passes over unknown elements with all they contain.
        reader.skipCurrentElement();
    }
    return index;
}

// For elements named like their key; the other overload serves "post_" elements, whose key is only
// part of the name.
bool SubLayer::readXmlValue(QXmlStreamReader &reader)
{
    return readXmlValue(reader, reader.name());
}

// False means the key is unknown or its value was not usable. The key may be a view into the
// reader's own text, so all comparisons come before the read, and each branch returns once it has
// read.
bool SubLayer::readXmlValue(QXmlStreamReader &reader, QStringView key)
{
    // No key stands in two tables, so the order of the searches does not matter.
    const SubKey *k = findKey(keysBeforeLead, key);
    if (!k)
        k = findKey(keysAfterScanOpt, key);
    if (!k)
        k = findKey(keysAfterSubname, key);
    if (k)
        return readKey(reader, *this, *k);

    if (key == QLatin1String("enableCutThrough")) {
        // The old single flag: a value that does not parse clears both.
        bool on = false;
        // The result is not needed: on starts as false, and both flags follow it either way.
        readXmlBool(reader, on);
        enableCutThroughStart = on;
        enableCutThroughEnd = on;
        return true;
    }
    QString text;
    if (key == QLatin1String("leadStyle")) {
        if (!readXmlString(reader, text))
            return false;
        const int v = keywordIndex(leadStyleKeywords, 2, text);
        if (v >= 0)
            leadStyle = v;
        // An unknown word keeps the present style and is reported as false.
        return v >= 0;
    }
    if (key == QLatin1String("scanOpt")) {
        if (!readXmlString(reader, text))
            return false;
        const int v = keywordIndex(scanOptKeywords, 3, text);
        if (v >= 0)
            scanOpt = v;
        return v >= 0;
    }
    if (key == QLatin1String("subname"))
        return readXmlString(reader, subname);
    return false;
}

// Unlike writeXml, this stores the type for every pass; a negative index only leaves out the index
// key.
void SubLayer::writeJson(QJsonObject &o, int index) const
{
    setJsonString(o, QStringLiteral("type"), CutTypeKeyword(type));
    if (index >= 0)
        o.insert(QStringLiteral("index"), index);
    const SubLayer def;
    writeJsonKeys(o, *this, def, keysBeforeLead);
    if (leadStyle == 0 || leadStyle == 1)
        setJsonString(o, QStringLiteral("leadStyle"), QLatin1String(leadStyleKeywords[leadStyle]));
    // The same choice as in writeXml, so both formats leave out the same value.
    if (scanOpt != 2 && scanOpt >= 0 && scanOpt <= 2)
        setJsonString(o, QStringLiteral("scanOpt"), QLatin1String(scanOptKeywords[scanOpt]));
    writeJsonKeys(o, *this, def, keysAfterScanOpt);
    if (!subname.isEmpty())
        setJsonString(o, QStringLiteral("subname"), subname);
    writeJsonKeys(o, *this, def, keysAfterSubname);
}

// Values not in the object stay as they are. Answers the index, or -1 when there is none, where
// readXml answers 0.
int SubLayer::readJson(const QJsonObject &o)
{
    QString text;
    if (readJsonString(o, QStringLiteral("type"), text)) {
        // An unknown keyword leaves the type alone.
        const int t = cutTypeFromKeyword(text);
        if (t >= 0)
            type = t;
    }
    readJsonKeys(o, *this, keysBeforeLead, QString());
    readJsonKeys(o, *this, keysAfterScanOpt, QString());
    readJsonKeys(o, *this, keysAfterSubname, QString());
    readJsonString(o, QStringLiteral("subname"), subname);
    // Comes after the tables, so where an object holds the old key as well as the two newer ones,
    // the old key decides.
    readOldCutThrough(o, *this, QStringLiteral("enableCutThrough"));
    if (readJsonString(o, QStringLiteral("leadStyle"), text)) {
        const int v = keywordIndex(leadStyleKeywords, 2, text);
        if (v >= 0)
            leadStyle = v;
    }
    if (readJsonString(o, QStringLiteral("scanOpt"), text)) {
        const int v = keywordIndex(scanOptKeywords, 3, text);
        if (v >= 0)
            scanOpt = v;
    }
    // Stays -1 if the key is missing or not a number; a fraction is cut off, so 1.7 gives 1.
    int index = -1;
    readJsonInt(o, QStringLiteral("index"), index);
    return index;
}

// Takes the second pass of the old form out of the layer's own object, where its keys carry a
// prefix. It sets neither type nor index, so those are left to the caller.
void SubLayer::readOldPassJson(const QJsonObject &o)
{
    // Built on the first call and then reused. It is a table of its own because the old form knew
    // only these keys; the rules in it have no effect, as it is used for reading only.
    static const SubKey oldKeys[] = {
        F("minPower", &SubLayer::minPower),
        F("maxPower", &SubLayer::maxPower),
        B("defaultPower1", &SubLayer::defaultPower1),
        F("minPower2", &SubLayer::minPower2),
        F("maxPower2", &SubLayer::maxPower2),
        B("defaultPower2", &SubLayer::defaultPower2),
        F("speed", &SubLayer::speed),
        B("defaultSpeed", &SubLayer::defaultSpeed),
        F("kerf", &SubLayer::kerf),
        F("zOffset", &SubLayer::zOffset),
        B("enableLaser1", &SubLayer::enableLaser1),
        B("enableLaser2", &SubLayer::enableLaser2),
        B("perforate", &SubLayer::perforate),
        F("perfLen", &SubLayer::perfLen),
        F("perfSkip", &SubLayer::perfSkip),
        B("dotMode", &SubLayer::dotMode),
        F("dotTime", &SubLayer::dotTime),
        F("dotSpacing", &SubLayer::dotSpacing),
        F("startDelay", &SubLayer::startDelay),
        F("endDelay", &SubLayer::endDelay),
        F("throughPower", &SubLayer::throughPower),
        F("throughPower2", &SubLayer::throughPower2),
    };
    const QString prefix = QStringLiteral("post_");
    readJsonKeys(o, *this, oldKeys, prefix);
    // Read first, so that the separate start and end keys below can refine it: a true here with a
    // false end key gives start on and end off. Anything but a bool leaves both flags as they
    // were, unlike in readOldCutThrough.
    const QJsonValue both = o.value(QStringLiteral("post_enableCutThrough"));
    if (both.isBool()) {
        enableCutThroughStart = both.toBool();
        enableCutThroughEnd = both.toBool();
    }
    readJsonBool(o, QStringLiteral("post_enableCutThroughStart"), enableCutThroughStart);
    readJsonBool(o, QStringLiteral("post_enableCutThroughEnd"), enableCutThroughEnd);
}
