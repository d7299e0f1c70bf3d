// Field ids reported by comparing two cut settings.
#include "CutSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Runs a table of small edits against CutSetting::diff. Each case starts from two default
// settings, lets its setup change one or both, and compares the ids that a.diff(b) returns with a
// fixed list. The comparison is between vectors, so the order and repetition of ids count as well
// as their presence. A last test calls SubLayer::diff directly, where ids can stand side by side
// that the whole-setting diff folds into one.
struct DiffCase
{
    const char *name;
    // Gets both settings because diff is not symmetric: tabsEdited gives 49 when set on a, but
    // nothing when set on b.
    std::function<void(CutSetting &a, CutSetting &b)> setup;
    QVector<int> expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of DiffCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const DiffCase &c, std::ostream *os)
{
    *os << c.name;
}

// Grows both sides alike, which makes subLayers[1] valid without bringing in 46 and 55, the ids of
// a differing pass count.
void twoPasses(CutSetting &a, CutSetting &b)
{
    a.subLayers.append(SubLayer());
    b.subLayers.append(SubLayer());
}

const DiffCase diffCases[] = {
    {"Defaults", [](CutSetting &, CutSetting &) {}, {}},
    {"SpeedOfSecondPass", [](CutSetting &a, CutSetting &b) { twoPasses(a, b); b.subLayers[1].speed = 50; }, {8}},
    {"SpeedAndWobbleHideTheSpeed", [](CutSetting &, CutSetting &b) { b.subLayers[0].speed = 50; b.subLayers[0].wobbleSize = 1; }, {46}},
    {"TabSizeAndSpacing", [](CutSetting &, CutSetting &b) { b.layerTabs.tabSize = 1; b.layerTabs.tabSpacing = 9; }, {48}},
    {"PassCount", [](CutSetting &, CutSetting &b) { b.subLayers.append(SubLayer()); }, {46, 55}},
    {"TabsEditedOnFirst", [](CutSetting &a, CutSetting &) { a.tabsEdited = true; }, {49}},
    {"TabsEditedOnSecond", [](CutSetting &, CutSetting &b) { b.tabsEdited = true; }, {}},
    {"DccValue", [](CutSetting &, CutSetting &b) { b.subLayers[0].dccValue = 50; }, {46}},
    {"CleanupPass", [](CutSetting &, CutSetting &b) { b.cleanupPass = true; }, {46}},
    {"IsCleanup", [](CutSetting &, CutSetting &b) { b.subLayers[0].isCleanup = true; }, {46}},
    {"HalftoneCells", [](CutSetting &, CutSetting &b) { b.cellsPerInch = 10; }, {46}},
    {"NanSpeed", [](CutSetting &a, CutSetting &b) {
         // NaN is unequal even to itself, so the same NaN on both sides is still reported as a
         // changed speed.
         a.subLayers[0].speed = std::numeric_limits<float>::quiet_NaN();
         b.subLayers[0].speed = a.subLayers[0].speed;
     }, {8}},
    {"RotationOffsetAndPlannerMarkIgnored", [](CutSetting &, CutSetting &b) {
         b.subLayers[0].rotationOffset = 5;
         b.subLayers[0].plannerMark = false;
         b.priority = 9;
     }, {}},
    {"LayerFieldsInOrder", [](CutSetting &, CutSetting &b) {
         // Each value has to differ from its default, or its id would be missing from the list.
         b.usePen = true; b.dpi = 1; b.ditherMode = 1; b.passThrough = true; b.negative = true;
         b.globalRepeat = 2; b.hide = true; b.frame = false; b.doOutput = false;
         b.layerTabs.manualTabs = false; b.layerTabs.tabsEnabled = true;
         b.name = QStringLiteral("x"); b.LinkPath = QStringLiteral("y");
     }, {54, 1, 50, 47, 17, 16, 18, 15, 37, 38, 39, 40, 51}},
    {"PassFieldsInOrder", [](CutSetting &, CutSetting &b) {
         // Fields are assigned from last to first: type, set last, gives the leading 0. The result
         // therefore follows diff's own order of comparison.
         SubLayer &s = b.subLayers[0];
         s.tabsEnabled = true; s.QPulseWidth = 1; s.frequency = 1; s.floodFill = true;
         s.useDotCorrection = true; s.dotWidth = 1; s.overscanPercent = 1; s.overscan = false;
         s.autoRotate = true; s.angle = 1; s.interval = 1; s.scanOpt = 0; s.crossHatch = true;
         s.bidir = false; s.anglePerPass = 1; s.zPerPass = 1; s.numPasses = 2; s.leadStyle = 0;
         s.leadAngle = 1; s.leadLength = 1; s.leadOut = true; s.leadIn = true; s.overcut = 1;
         s.autoBlower = true; s.runBlower = false; s.enableLaser2 = true; s.enableLaser1 = false;
         s.defaultPower2 = true; s.defaultPower1 = true; s.defaultSpeed = true; s.uOffset = 1;
         s.zOffset = 1; s.kerf = 1; s.speed = 1; s.maxPower2 = 1; s.minPower2 = 1;
         s.maxPower = 1; s.minPower = 1; s.type = 1;
     }, {0, 2, 3, 5, 6, 8, 10, 11, 12, 9, 4, 7, 29, 30, 19, 20, 13, 41, 42, 44, 43, 45, 31, 32, 33,
         21, 22, 14, 35, 36, 34, 23, 24, 25, 26, 28, 52, 53, 50}},
    {"PassListsAppendInOrder", [](CutSetting &a, CutSetting &b) {
         // Ids are grouped by pass and not sorted: 3 from the first pass, then 0 and 2 from the
         // second.
         twoPasses(a, b);
         b.subLayers[0].maxPower = 1;
         b.subLayers[1].minPower = 1;
         b.subLayers[1].type = 2;
     }, {3, 0, 2}},
};

class CutSettingDiff : public testing::TestWithParam<DiffCase>
{
};

TEST_P(CutSettingDiff, GivesTheIdsOfChangedFields)
{
    CutSetting a;
    CutSetting b;
    GetParam().setup(a, b);
    EXPECT_EQ(a.diff(b), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutSettingDiff, testing::ValuesIn(diffCases),
                         [](const testing::TestParamInfo<DiffCase> &info) {
                             // gtest builds the test name from this, so case names must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(SubLayerDiff, FieldsWithoutIdGoFirstAsOther)
{
    SubLayer a;
    SubLayer b;
    b.speed = 3;
    b.subname = QStringLiteral("x");
    // A changed subname puts 46 ahead of the speed's 8, while dccValue below puts it after.
    EXPECT_EQ(a.diff(b), (QVector<int>{46, 8}));
    b.subname.clear();
    b.dccValue = 1;
    EXPECT_EQ(a.diff(b), (QVector<int>{8, 46}));
}

} // namespace
