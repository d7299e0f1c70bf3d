// Round trips of every stored value through the XML and JSON forms.
#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingXmlText.h"

#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes a cut setting through its XML or JSON form and back, and lets diff() judge whether
// anything was lost. Two tables drive the parameterised suites: one holds small edits to a single
// pass, the other edits to the whole layer, and each edit runs as a test of its own. The setting
// read into comes from layerAt() with the same index as the source, so the layer record itself
// adds no difference. The plain tests at the end cover cases where the value read back depends on
// the kind of layer or on a flag given to the writer.
struct SubField
{
    const char *name;
    // Edits one value of the pass in place. The result must differ from the default, because
    // XmlKeepsTheValueInEveryPass asserts a difference before it writes anything.
    std::function<void(SubLayer &)> change;
};

// Flags are flipped and integers raised by 3, so the edit works whatever the default is. Floats
// become value * 1.5 + 0.123456789: a minPower of 20 turns into about 30.123457, which needs
// nearly all the digits a float has, and a default of 0 still changes. A writer that rounds to a
// few digits therefore fails. The enumerated values type, leadStyle and scanOpt get a fixed number
// other than their defaults 0, 1 and 2. The subname holds quotes and angle brackets, which XML has
// to escape. Names must be unique, since they become test names.
const SubField subFields[] = {
    {"type", [](SubLayer &s) { s.type = 2; }},
    {"suboutput", [](SubLayer &s) { s.suboutput = !s.suboutput; }},
    {"minPower", [](SubLayer &s) { s.minPower = s.minPower * 1.5f + 0.123456789f; }},
    {"maxPower", [](SubLayer &s) { s.maxPower = s.maxPower * 1.5f + 0.123456789f; }},
    {"minPower2", [](SubLayer &s) { s.minPower2 = s.minPower2 * 1.5f + 0.123456789f; }},
    {"maxPower2", [](SubLayer &s) { s.maxPower2 = s.maxPower2 * 1.5f + 0.123456789f; }},
    {"enableLaser1", [](SubLayer &s) { s.enableLaser1 = !s.enableLaser1; }},
    {"enableLaser2", [](SubLayer &s) { s.enableLaser2 = !s.enableLaser2; }},
    {"defaultPower1", [](SubLayer &s) { s.defaultPower1 = !s.defaultPower1; }},
    {"defaultPower2", [](SubLayer &s) { s.defaultPower2 = !s.defaultPower2; }},
    {"defaultSpeed", [](SubLayer &s) { s.defaultSpeed = !s.defaultSpeed; }},
    {"frequency", [](SubLayer &s) { s.frequency += 3; }},
    {"overrideFrequency", [](SubLayer &s) { s.overrideFrequency = !s.overrideFrequency; }},
    {"speed", [](SubLayer &s) { s.speed = s.speed * 1.5f + 0.123456789f; }},
    {"kerf", [](SubLayer &s) { s.kerf = s.kerf * 1.5f + 0.123456789f; }},
    {"zOffset", [](SubLayer &s) { s.zOffset = s.zOffset * 1.5f + 0.123456789f; }},
    {"uOffset", [](SubLayer &s) { s.uOffset = s.uOffset * 1.5f + 0.123456789f; }},
    {"numPasses", [](SubLayer &s) { s.numPasses += 3; }},
    {"zPerPass", [](SubLayer &s) { s.zPerPass = s.zPerPass * 1.5f + 0.123456789f; }},
    {"startDelay", [](SubLayer &s) { s.startDelay = s.startDelay * 1.5f + 0.123456789f; }},
    {"endDelay", [](SubLayer &s) { s.endDelay = s.endDelay * 1.5f + 0.123456789f; }},
    {"throughPower", [](SubLayer &s) { s.throughPower = s.throughPower * 1.5f + 0.123456789f; }},
    {"throughPower2", [](SubLayer &s) { s.throughPower2 = s.throughPower2 * 1.5f + 0.123456789f; }},
    {"enableCutThroughStart", [](SubLayer &s) { s.enableCutThroughStart = !s.enableCutThroughStart; }},
    {"enableCutThroughEnd", [](SubLayer &s) { s.enableCutThroughEnd = !s.enableCutThroughEnd; }},
    {"perforate", [](SubLayer &s) { s.perforate = !s.perforate; }},
    {"perfLen", [](SubLayer &s) { s.perfLen = s.perfLen * 1.5f + 0.123456789f; }},
    {"perfSkip", [](SubLayer &s) { s.perfSkip = s.perfSkip * 1.5f + 0.123456789f; }},
    {"dotMode", [](SubLayer &s) { s.dotMode = !s.dotMode; }},
    {"dotTime", [](SubLayer &s) { s.dotTime = s.dotTime * 1.5f + 0.123456789f; }},
    {"dotSpacing", [](SubLayer &s) { s.dotSpacing = s.dotSpacing * 1.5f + 0.123456789f; }},
    {"PPI", [](SubLayer &s) { s.PPI += 3; }},
    {"enablePPI", [](SubLayer &s) { s.enablePPI = !s.enablePPI; }},
    {"runBlower", [](SubLayer &s) { s.runBlower = !s.runBlower; }},
    {"autoBlower", [](SubLayer &s) { s.autoBlower = !s.autoBlower; }},
    {"blowerSpeedOverride", [](SubLayer &s) { s.blowerSpeedOverride = !s.blowerSpeedOverride; }},
    {"blowerSpeedPercent", [](SubLayer &s) { s.blowerSpeedPercent = s.blowerSpeedPercent * 0.5f + 0.123456789f; /* inside 0..100 % */ }},
    {"overcut", [](SubLayer &s) { s.overcut = s.overcut * 1.5f + 0.123456789f; }},
    {"rampLength", [](SubLayer &s) { s.rampLength = s.rampLength * 1.5f + 0.123456789f; }},
    {"rampOuter", [](SubLayer &s) { s.rampOuter = !s.rampOuter; }},
    {"leadIn", [](SubLayer &s) { s.leadIn = !s.leadIn; }},
    {"leadOut", [](SubLayer &s) { s.leadOut = !s.leadOut; }},
    {"leadLength", [](SubLayer &s) { s.leadLength = s.leadLength * 1.5f + 0.123456789f; }},
    {"leadAngle", [](SubLayer &s) { s.leadAngle = s.leadAngle * 1.5f + 0.123456789f; }},
    {"leadStyle", [](SubLayer &s) { s.leadStyle = 0; }},
    {"bidir", [](SubLayer &s) { s.bidir = !s.bidir; }},
    {"crossHatch", [](SubLayer &s) { s.crossHatch = !s.crossHatch; }},
    {"floodFill", [](SubLayer &s) { s.floodFill = !s.floodFill; }},
    {"autoRotate", [](SubLayer &s) { s.autoRotate = !s.autoRotate; }},
    {"scanOpt", [](SubLayer &s) { s.scanOpt = 1; }},
    {"interval", [](SubLayer &s) { s.interval = s.interval * 1.5f + 0.123456789f; }},
    {"angle", [](SubLayer &s) { s.angle = s.angle * 1.5f + 0.123456789f; }},
    {"anglePerPass", [](SubLayer &s) { s.anglePerPass = s.anglePerPass * 1.5f + 0.123456789f; }},
    {"dotWidth", [](SubLayer &s) { s.dotWidth = s.dotWidth * 1.5f + 0.123456789f; }},
    {"useDotCorrection", [](SubLayer &s) { s.useDotCorrection = !s.useDotCorrection; }},
    {"isCleanup", [](SubLayer &s) { s.isCleanup = !s.isCleanup; }},
    {"overscan", [](SubLayer &s) { s.overscan = !s.overscan; }},
    {"overscanPercent", [](SubLayer &s) { s.overscanPercent = s.overscanPercent * 1.5f + 0.123456789f; }},
    {"dccValue", [](SubLayer &s) { s.dccValue = s.dccValue * 0.5f + 0.123456789f; /* inside 0..100 % */ }},
    {"QPulseWidth", [](SubLayer &s) { s.QPulseWidth = s.QPulseWidth * 1.5f + 0.123456789f; }},
    {"LaserOn_TC", [](SubLayer &s) { s.LaserOn_TC += 3; }},
    {"LaserOff_TC", [](SubLayer &s) { s.LaserOff_TC += 3; }},
    {"End_TC", [](SubLayer &s) { s.End_TC += 3; }},
    {"Polygon_TC", [](SubLayer &s) { s.Polygon_TC += 3; }},
    {"JumpSpeed", [](SubLayer &s) { s.JumpSpeed = s.JumpSpeed * 1.5f + 0.123456789f; }},
    {"MinJumpDelay", [](SubLayer &s) { s.MinJumpDelay += 3; }},
    {"MaxJumpDelay", [](SubLayer &s) { s.MaxJumpDelay += 3; }},
    {"JumpDistLimit", [](SubLayer &s) { s.JumpDistLimit = s.JumpDistLimit * 1.5f + 0.123456789f; }},
    {"wobbleStep", [](SubLayer &s) { s.wobbleStep = s.wobbleStep * 1.5f + 0.123456789f; }},
    {"wobbleSize", [](SubLayer &s) { s.wobbleSize = s.wobbleSize * 1.5f + 0.123456789f; }},
    {"wobbleEnable", [](SubLayer &s) { s.wobbleEnable = !s.wobbleEnable; }},
    {"OverrideGalvoTimings", [](SubLayer &s) { s.OverrideGalvoTimings = !s.OverrideGalvoTimings; }},
    {"useAltSource", [](SubLayer &s) { s.useAltSource = !s.useAltSource; }},
    {"tabsEnabled", [](SubLayer &s) { s.tabsEnabled = !s.tabsEnabled; }},
    {"subname", [](SubLayer &s) { s.subname = QStringLiteral("Pass \"A\" <1>"); }},
    {"forceConstantPower", [](SubLayer &s) { s.forceConstantPower = !s.forceConstantPower; }},
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const SubField &f, std::ostream *os)
{
    *os << f.name;
}

// Returns void because the ASSERT macros need that. A failed assertion leaves only this helper;
// the calling test goes on with a target that was not read.
void fromXml(const QByteArray &bytes, CutSetting *target)
{
    QXmlStreamReader r(bytes);
    // readXml() expects the reader to stand on the start tag of the setting, and a new reader
    // stands before the whole document.
    ASSERT_TRUE(r.readNextStartElement());
    CutSetting::readXml(r, target);
}

// Gives a default setting that owns its layer record, with the index set there. The index matters
// to the XML reader: 30 and above mean a tool layer, so the suites use 3 and 5 to stay among the
// ordinary ones.
CutSetting layerAt(int index)
{
    CutSetting s;
    s.layer->index = index;
    return s;
}

// Empty on purpose: the tests build their own settings, so no state passes from one field to the
// next.
class SubLayerRoundTrip : public testing::TestWithParam<SubField>
{
};

// Both passes are tried because they take different paths: the values of pass 0 are read from
// elements directly below the setting, those of pass 1 from a nested SubLayer element.
TEST_P(SubLayerRoundTrip, XmlKeepsTheValueInEveryPass)
{
    for (int pass : {0, 1}) {
        CutSetting s = layerAt(3);
        s.priority = 2;
        // A new setting has one pass, so the second must exist before subLayers[1] is touched.
        s.subLayers.append(SubLayer());
        GetParam().change(s.subLayers[pass]);
        // The edit reaches into the pass directly, which leaves layerTabs.tabsEnabled behind. For
        // the tabsEnabled entry the summary has to be brought in line with the passes before the
        // settings are compared.
        s.updateTabsEnabled();
        CutSetting unchanged = layerAt(3);
        unchanged.subLayers.append(SubLayer());
        // Proves that diff() notices the edited field. If it did not, the comparison after the
        // round trip would succeed even when the value was lost.
        ASSERT_FALSE(s.diff(unchanged).isEmpty()) << GetParam().name;

        // Starts with a single pass, so the reader has to add the second one itself.
        CutSetting back = layerAt(3);
        fromXml(toXml(s), &back);
        // An empty diff means equal. The pass number and the XML go into the message because both
        // passes run inside one test.
        EXPECT_TRUE(s.diff(back).isEmpty())
                << GetParam().name << " in pass " << pass << "\n" << toXml(s).constData();
    }
}

// Leans on the XML test for the proof that each edit is visible to diff(), and checks only the way
// through the JSON object.
TEST_P(SubLayerRoundTrip, JsonKeepsTheValueInEveryPass)
{
    for (int pass : {0, 1}) {
        CutSetting s = layerAt(3);
        s.priority = 2;
        s.subLayers.append(SubLayer());
        GetParam().change(s.subLayers[pass]);
        s.updateTabsEnabled();
        QJsonObject o;
        // With false the writer leaves out the hide flag. That is harmless here, as the edits
        // touch passes only and hide keeps its default on both sides.
        s.writeJson(o, false);
        CutSetting back = layerAt(3);
        CutSetting::readJson(o, &back);
        EXPECT_TRUE(s.diff(back).isEmpty()) << GetParam().name << " in pass " << pass;
    }
}

// Makes one test per table entry and uses the field name as suffix, so a single field can be
// picked with a filter, for example AllFields/SubLayerRoundTrip.XmlKeepsTheValueInEveryPass/kerf.
INSTANTIATE_TEST_SUITE_P(AllFields, SubLayerRoundTrip, testing::ValuesIn(subFields),
                         [](const testing::TestParamInfo<SubField> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, which
                             // limits how table entries may be named.
                             return std::string(info.param.name);
                         });

// The counterpart for values of the whole layer. The edit gets the complete setting, so it can
// also add passes.
struct LayerField
{
    const char *name;
    // True makes LayerRoundTrip turn the first pass into an image pass before the edit. It also
    // selects the entries that are tried again on a vector layer.
    bool image;
    std::function<void(CutSetting &)> change;
};

const LayerField layerFields[] = {
    {"name", false, [](CutSetting &s) { s.name = QStringLiteral("Outline & <cut>"); }},
    {"LinkPath", false, [](CutSetting &s) { s.LinkPath = QStringLiteral("Birch/3.0mm/Cut"); }},
    {"frameOff", false, [](CutSetting &s) { s.frame = false; }},
    {"doOutputOff", false, [](CutSetting &s) { s.doOutput = false; }},
    {"hide", false, [](CutSetting &s) { s.hide = true; }},
    {"globalRepeat", false, [](CutSetting &s) { s.globalRepeat = 4; }},
    {"manualTabs", false, [](CutSetting &s) { s.layerTabs.manualTabs = false; }},
    {"tabSize", false, [](CutSetting &s) { s.layerTabs.tabSize = 0.3f; }},
    {"tabCount", false, [](CutSetting &s) { s.layerTabs.tabCount = 4; }},
    {"tabCountMax", false, [](CutSetting &s) { s.layerTabs.tabCountMax = 9; }},
    {"limitMaxTabs", false, [](CutSetting &s) { s.layerTabs.limitMaxTabs = true; }},
    {"tabSpacing", false, [](CutSetting &s) { s.layerTabs.tabSpacing = 12.5f; }},
    {"skipInnerTabs", false, [](CutSetting &s) { s.layerTabs.skipInnerTabs = true; }},
    {"tabsUseSpacing", false, [](CutSetting &s) { s.layerTabs.tabsUseSpacing = false; }},
    {"tabCutPower", false, [](CutSetting &s) { s.layerTabs.tabCutPower = 7.0f; }},
    {"tabsEnabled", false, [](CutSetting &s) { s.setTabsEnabled(true); }},
    {"usePen", false, [](CutSetting &s) { s.usePen = true; }},
    {"cellsPerInch", false, [](CutSetting &s) { s.cellsPerInch = 65.5f; }},
    {"halftoneAngle", false, [](CutSetting &s) { s.halftoneAngle = 45.0f; }},
    {"negative", true, [](CutSetting &s) { s.negative = true; }},
    {"passThrough", true, [](CutSetting &s) { s.passThrough = true; }},
    {"ditherMode", true, [](CutSetting &s) { s.ditherMode = 11; }},
    {"ditherThreshold", true, [](CutSetting &s) { s.ditherMode = 0; }},
    {"cleanupPass", true, [](CutSetting &s) { s.cleanupPass = true; }},
    {"dpi", true, [](CutSetting &s) { s.dpi = 317.5f; }},
    {"linkDPItoInterval", true, [](CutSetting &s) { s.linkDPItoInterval = false; }},
    {"threePasses", false, [](CutSetting &s) {
         // Two more passes join the default one, which makes index 2 valid.
         s.subLayers.append(SubLayer());
         s.subLayers.append(SubLayer());
         // Only the last pass differs from the defaults, so a reader that mixed up passes 1 and 2
         // would be noticed.
         s.subLayers[2].type = 1;
         s.subLayers[2].subname = QStringLiteral("Fill");
     }},
};

// Same purpose as the overload for pass fields: readable parameters in failure messages.
void PrintTo(const LayerField &f, std::ostream *os)
{
    *os << f.name;
}

class LayerRoundTrip : public testing::TestWithParam<LayerField>
{
};

// Runs image values on an image layer and the others on a line layer. Index 5 keeps both clear of
// the tool layers.
TEST_P(LayerRoundTrip, XmlKeepsTheValue)
{
    CutSetting s = layerAt(5);
    s.priority = 1;
    if (GetParam().image)
        s.subLayers[0].type = 4;
    GetParam().change(s);
    CutSetting back = layerAt(5);
    fromXml(toXml(s), &back);
    EXPECT_TRUE(s.diff(back).isEmpty()) << toXml(s).constData();
    // Checked directly, so the result does not hang on whether diff() looks at the priority.
    EXPECT_EQ(back.priority, 1);
}

// Differs from the XML test in one entry: frameOff does not survive on an ordinary layer and is
// expected to come back as true.
TEST_P(LayerRoundTrip, JsonKeepsTheValue)
{
    CutSetting s = layerAt(5);
    s.priority = 1;
    if (GetParam().image)
        s.subLayers[0].type = 4;
    GetParam().change(s);
    QJsonObject o;
    // True asks for the hide flag as well; without it the hide entry would come back as false.
    s.writeJson(o, true);
    CutSetting back = layerAt(5);
    CutSetting::readJson(o, &back);
    // The JSON form takes the frame flag of tool passes only: any other layer reads back framing.
    if (std::string(GetParam().name) == "frameOff") {
        EXPECT_TRUE(back.frame);
        // Evens out the one expected difference, so that diff() below judges the remaining values.
        back.frame = s.frame;
    }
    EXPECT_TRUE(s.diff(back).isEmpty());
    EXPECT_EQ(back.priority, 1);
}

INSTANTIATE_TEST_SUITE_P(AllFields, LayerRoundTrip, testing::ValuesIn(layerFields),
                         [](const testing::TestParamInfo<LayerField> &info) {
                             return std::string(info.param.name);
                         });

// Image values must survive on a line layer too, so that they are still there when the layer is
// not an image at the time of saving.
TEST(CutSettingRoundTrip, XmlKeepsImageValuesOfAVectorLayer)
{
    for (const LayerField &field : layerFields) {
        // The other entries already run on a line layer in LayerRoundTrip.
        if (!field.image)
            continue;
        CutSetting s = layerAt(5);
        field.change(s);
        CutSetting back = layerAt(5);
        fromXml(toXml(s), &back);
        // EXPECT rather than ASSERT lets the loop go on to the remaining fields, and the name
        // tells which one failed.
        EXPECT_TRUE(s.diff(back).isEmpty()) << field.name << "\n" << toXml(s).constData();
    }
}

// Compares single values instead of using diff(), because a tool layer does not come back
// unchanged: output is on in the source and off after reading.
TEST(CutSettingRoundTrip, ToolLayerKeepsFrameHideAndPriority)
{
    CutSetting s = layerAt(30);
    // Type 5 marks a tool pass, which goes together with layer indices from 30 upwards.
    s.subLayers[0].type = 5;
    s.frame = false;
    s.hide = true;
    s.priority = 3;
    CutSetting back = layerAt(30);
    fromXml(toXml(s), &back);
    EXPECT_FALSE(back.frame);
    EXPECT_TRUE(back.hide);
    EXPECT_EQ(back.priority, 3);
    EXPECT_FALSE(back.doOutput);
    // The source has no name. The first tool index, 30, yields T1, as 31 yields T2.
    EXPECT_EQ(back.name, QStringLiteral("T1"));
    EXPECT_EQ(back.subLayers[0].type, 5);
}

// The flag decides whether the key exists at all; it is not written as false.
TEST(CutSettingRoundTrip, JsonHideIsWrittenOnlyWhenAsked)
{
    CutSetting s = layerAt(5);
    s.hide = true;
    QJsonObject plain;
    s.writeJson(plain, false);
    EXPECT_FALSE(plain.contains(QStringLiteral("hide")));
    QJsonObject full;
    s.writeJson(full, true);
    // Only the full object is read back, into a setting whose hide flag is still off, so a true
    // can come only from the JSON.
    CutSetting back = layerAt(5);
    CutSetting::readJson(full, &back);
    EXPECT_TRUE(back.hide);
}

} // namespace
