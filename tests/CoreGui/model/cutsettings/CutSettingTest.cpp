// The cut setting record: defaults, copying, layer record ownership and the pass helpers.
#include "CutLayer.h"
#include "CutSetting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pins down how a cut setting behaves in memory, apart from any file format. The first test fixes
// the defaults that later expectations build on, such as speed 100 and power 20. The copy tests
// separate copy(), which moves values but leaves name, priority and layer alone, from assignment
// and copy construction, which take those as well. Ownership runs through them: a record marked as
// owned is duplicated and freed with its setting, while one that is not owned is shared by
// pointer. The remaining tests cover splitting, resetting, type queries, rotation and the tab
// summary.
TEST(CutSetting, DefaultsOfANewSetting)
{
    const CutSetting s;
    // An ASSERT, because the next line takes a reference to the first pass.
    ASSERT_EQ(s.subLayers.size(), 1);
    const SubLayer &p = s.subLayers[0];
    EXPECT_EQ(p.type, 0);
    EXPECT_FLOAT_EQ(p.minPower, 20.0f);
    EXPECT_FLOAT_EQ(p.maxPower2, 20.0f);
    EXPECT_FLOAT_EQ(p.speed, 100.0f);
    EXPECT_EQ(p.frequency, 20000);
    EXPECT_EQ(p.leadStyle, 1);
    EXPECT_EQ(p.scanOpt, 2);
    // Compared exactly, where EXPECT_FLOAT_EQ would accept a neighbouring float.
    EXPECT_EQ(p.interval, 0.1f);
    EXPECT_EQ(p.dotWidth, 0.08f);
    EXPECT_EQ(p.wobbleStep, 0.05f);
    EXPECT_EQ(p.JumpSpeed, 4000.5f);
    EXPECT_EQ(p.MaxJumpDelay, 85);
    EXPECT_TRUE(p.plannerMark);

    EXPECT_TRUE(s.linkChanged);
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(s.priority, 0);
    EXPECT_EQ(s.globalRepeat, 1);
    EXPECT_TRUE(s.frame);
    EXPECT_TRUE(s.doOutput);
    EXPECT_EQ(s.ditherMode, 4);
    EXPECT_FLOAT_EQ(s.dpi, 254.0f);
    EXPECT_FLOAT_EQ(s.halftoneAngle, 22.5f);
    EXPECT_EQ(s.layerTabs.tabCount, -1);
    EXPECT_TRUE(s.layerTabs.manualTabs);
    EXPECT_FALSE(s.shapeTabs.active);

    ASSERT_NE(s.layer, nullptr);
    EXPECT_EQ(s.layer->index, 0);
    // A fresh setting brings its own record, which it must free itself.
    EXPECT_TRUE(s.layer->owned);
    EXPECT_FALSE(s.layer->colour.isValid());
    EXPECT_EQ(s.layer->kind, 0);
}

// Source and target differ in each value checked, so the test shows which side wins.
TEST(CutSetting, CopyTakesValuesButKeepsIdentity)
{
    CutSetting src;
    src.name = QStringLiteral("Source");
    src.priority = 7;
    src.globalRepeat = 3;
    src.dpi = 300.0f;
    src.layer->index = 9;
    src.subLayers[0].speed = 42.0f;

    CutSetting dst;
    dst.name = QStringLiteral("Target");
    dst.priority = 2;
    // New settings start with true, so this is cleared to show that copying raises it.
    dst.linkChanged = false;
    CutLayer *ownRecord = dst.layer;
    // -1 takes all passes; an index of 0 or more picks a single one.
    dst.copy(src, -1);

    EXPECT_EQ(dst.globalRepeat, 3);
    EXPECT_FLOAT_EQ(dst.dpi, 300.0f);
    EXPECT_FLOAT_EQ(dst.subLayers[0].speed, 42.0f);
    EXPECT_TRUE(dst.linkChanged);
    EXPECT_EQ(dst.name, QStringLiteral("Target"));
    EXPECT_EQ(dst.priority, 2);
    // Compares the address: the target must keep its very record, not receive an equal one.
    EXPECT_EQ(dst.layer, ownRecord);
}

// An index past the end must not fall back to an existing pass. The source has passes 0 and 1,
// both changed from the defaults, so taking either of them for index 5 would show in type or
// speed.
TEST(CutSetting, CopyOfAMissingPassGivesOneDefaultPass)
{
    CutSetting src;
    src.subLayers.append(SubLayer());
    src.subLayers[0].type = 1;
    src.subLayers[1].speed = 5.0f;
    CutSetting dst;
    dst.copy(src, 5);
    ASSERT_EQ(dst.subLayers.size(), 1);
    EXPECT_EQ(dst.subLayers[0].type, 0);
    EXPECT_FLOAT_EQ(dst.subLayers[0].maxPower, 20.0f);
    EXPECT_FLOAT_EQ(dst.subLayers[0].speed, 100.0f);

    // With a valid index the chosen pass lands at position 0 of the target.
    dst.copy(src, 1);
    ASSERT_EQ(dst.subLayers.size(), 1);
    EXPECT_FLOAT_EQ(dst.subLayers[0].speed, 5.0f);
}

TEST(CutSetting, AssignmentAndCopyConstructionTakeNameLayerAndPriority)
{
    // Not owned, so the settings only point at it. It is declared before them and therefore
    // outlives them.
    CutLayer shared(4, Qt::red, 1, false);
    CutSetting src;
    src.setLayer(&shared);
    src.name = QStringLiteral("C04");
    src.priority = 5;

    CutSetting assigned;
    assigned = src;
    EXPECT_EQ(assigned.name, QStringLiteral("C04"));
    EXPECT_EQ(assigned.priority, 5);
    // The same address is expected, since a record that is not owned is shared and not duplicated.
    EXPECT_EQ(assigned.layer, &shared);

    const CutSetting constructed(src);
    EXPECT_EQ(constructed.name, QStringLiteral("C04"));
    EXPECT_EQ(constructed.priority, 5);
    EXPECT_EQ(constructed.layer, &shared);
}

// Heap objects let the source be destroyed in the middle of the test while the copy lives on.
TEST(CutSetting, CopyingAnOwnedRecordMakesAnIndependentRecord)
{
    auto src = std::make_unique<CutSetting>();
    src->layer->index = 12;
    src->layer->colour = Qt::blue;
    src->layer->kind = 1;
    src->layer->flag2 = true;
    src->layer->text = QStringLiteral("label");
    src->layer->refCount = 6;

    auto copy = std::make_unique<CutSetting>(*src);
    // Were both to hold the same owned record, each destructor would free it, so the test stops
    // here in that case.
    ASSERT_NE(copy->layer, src->layer);
    EXPECT_EQ(copy->layer->index, 12);
    EXPECT_EQ(copy->layer->colour, QColor(Qt::blue));
    EXPECT_EQ(copy->layer->kind, 1);
    EXPECT_TRUE(copy->layer->owned);
    EXPECT_TRUE(copy->layer->flag2);
    EXPECT_EQ(copy->layer->text, QStringLiteral("label"));
    // The count belongs to the record and not to its contents: the source has 6, the new record
    // starts at 0.
    EXPECT_EQ(copy->layer->refCount, 0);

    // Each frees only its own record; the sanitizer catches a double free or a stale read.
    src.reset();
    EXPECT_EQ(copy->layer->index, 12);
}

// Guards the case where source and target are one object. Freeing the owned record or clearing the
// passes before reading them would destroy the data being copied.
TEST(CutSetting, SelfAssignmentAndSelfCopyKeepEverything)
{
    CutSetting s;
    s.name = QStringLiteral("Self");
    s.priority = 4;
    s.layer->index = 7;
    s.subLayers.append(SubLayer());
    s.subLayers[1].speed = 33.0f;
    s.subLayers[1].subname = QStringLiteral("second");
    CutLayer *record = s.layer;

    // Going through a reference avoids a literal s = s, which some compilers warn about.
    CutSetting &alias = s;
    s = alias;
    EXPECT_EQ(s.layer, record);
    EXPECT_EQ(s.layer->index, 7);
    EXPECT_EQ(s.name, QStringLiteral("Self"));
    ASSERT_EQ(s.subLayers.size(), 2);
    EXPECT_FLOAT_EQ(s.subLayers[1].speed, 33.0f);

    s.copy(s, -1);
    ASSERT_EQ(s.subLayers.size(), 2);
    EXPECT_EQ(s.subLayers[1].subname, QStringLiteral("second"));

    // The hardest self-copy: pass 1 has to be taken out before the list that holds it is cut down
    // to one entry.
    s.copy(s, 1);
    ASSERT_EQ(s.subLayers.size(), 1);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 33.0f);
}

TEST(CutSetting, AssigningReplacesAnOwnedRecordWithoutLeakingIt)
{
    // Lives on the stack and is marked as not owned, so no setting may delete it.
    CutLayer shared(2, Qt::green, 1, false);
    CutSetting src;
    src.setLayer(&shared);
    CutSetting dst;   // owns a record, which the assignment must free (LeakSanitizer checks)
    dst = src;
    EXPECT_EQ(dst.layer, &shared);
}

// The new setting holds the chosen pass at position 0 and remembers in subLayerIndex where it came
// from.
TEST(CutSetting, SplitSubLayerMakesOnePassSetting)
{
    CutSetting s;
    s.name = QStringLiteral("C01");
    s.priority = 3;
    s.subLayers.append(SubLayer());
    // Set on the pass only, so the layer summary of the split must be derived from that pass.
    s.subLayers[1].tabsEnabled = true;
    s.subLayers[1].speed = 12.0f;

    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<CutSetting> split(s.splitSubLayer(1));
    ASSERT_EQ(split->subLayers.size(), 1);
    EXPECT_FLOAT_EQ(split->subLayers[0].speed, 12.0f);
    EXPECT_TRUE(split->layerTabs.tabsEnabled);
    EXPECT_EQ(split->subLayerIndex, 1);
    EXPECT_EQ(split->priority, 3);
    EXPECT_EQ(split->name, QStringLiteral("C01"));
    EXPECT_NE(split->layer, s.layer);   // s owns its record, so the split gets its own copy
}

// Passes and priority go back to the defaults, while name, layer pointer and the tabsEdited mark
// stay.
TEST(CutSetting, SetDefaultsKeepsNameAndLayer)
{
    CutLayer tool(30, Qt::black, 2, false);
    CutSetting s;
    s.setLayer(&tool);
    s.name = QStringLiteral("T1");
    s.subLayers[0].type = 5;
    s.subLayers.append(SubLayer());
    s.priority = 4;
    s.tabsEdited = true;
    s.setDefaults();
    EXPECT_EQ(s.name, QStringLiteral("T1"));
    EXPECT_EQ(s.layer, &tool);
    ASSERT_EQ(s.subLayers.size(), 1);
    EXPECT_EQ(s.subLayers[0].type, 0);
    EXPECT_EQ(s.priority, 0);
    EXPECT_TRUE(s.tabsEdited);
}

// A narrower reset than setDefaults(): type, speed, power, pass count and interval survive, and
// the other values set here return to their defaults.
TEST(CutSetting, ResetMachineDefaultsKeepsTheJobValues)
{
    CutSetting s;
    SubLayer &p = s.subLayers[0];
    p.type = 1;
    p.speed = 250.0f;
    p.maxPower = 60.0f;
    p.numPasses = 3;
    p.interval = 0.2f;
    p.kerf = 0.15f;
    p.angle = 45.0f;
    p.scanOpt = 0;
    p.bidir = false;
    s.globalRepeat = 5;
    s.layerTabs.tabSize = 2.0f;
    s.shapeTabs.tabSize = 2.0f;
    s.shapeTabs.active = true;

    s.resetMachineDefaults();
    // Fetched anew, because the reset may have replaced the list that the earlier reference points
    // into.
    const SubLayer &r = s.subLayers[0];
    EXPECT_EQ(r.type, 1);
    EXPECT_FLOAT_EQ(r.speed, 250.0f);
    EXPECT_FLOAT_EQ(r.maxPower, 60.0f);
    EXPECT_EQ(r.numPasses, 3);
    EXPECT_FLOAT_EQ(r.interval, 0.2f);
    EXPECT_FLOAT_EQ(r.kerf, 0.0f);
    EXPECT_FLOAT_EQ(r.angle, 0.0f);
    EXPECT_EQ(r.scanOpt, 2);
    EXPECT_TRUE(r.bidir);
    EXPECT_EQ(s.globalRepeat, 1);
    EXPECT_FLOAT_EQ(s.layerTabs.tabSize, 0.5f);
    EXPECT_FLOAT_EQ(s.shapeTabs.tabSize, 0.5f);
    // Only the tab values are reset. The active mark stays, unlike with resetToDefaults(), which
    // clears it.
    EXPECT_TRUE(s.shapeTabs.active);
}

TEST(CutSetting, TypeQueriesLookAtEveryPass)
{
    CutSetting s;
    s.subLayers[0].type = 4;
    s.subLayers.append(SubLayer());
    s.subLayers[1].type = 2;
    // A pass with its output off still counts in the queries.
    s.subLayers[1].suboutput = false;
    EXPECT_TRUE(s.isImage());
    EXPECT_FALSE(s.isTool());
    EXPECT_TRUE(s.hasFill());
    EXPECT_TRUE(s.hasOffsetFill());
    EXPECT_FALSE(s.hasScan());
    EXPECT_FALSE(s.hasLine());
    // The keyword follows the first pass, although the second has another type.
    EXPECT_EQ(s.typeKeyword(), QStringLiteral("Image"));
    // Number 3 has no type behind it, so the keyword is empty.
    s.subLayers[0].type = 3;
    EXPECT_TRUE(s.typeKeyword().isEmpty());
}

// Number 3 is a gap within the types and 9 lies beyond them; both give an empty name. Looking up a
// dither mode is case-sensitive, and an unknown name answers 0.
TEST(CutSetting, NameTables)
{
    EXPECT_EQ(cutTypeName(0), QStringLiteral("Line"));
    EXPECT_EQ(cutTypeName(2), QStringLiteral("Offset Fill"));
    EXPECT_TRUE(cutTypeName(3).isEmpty());
    EXPECT_TRUE(cutTypeName(9).isEmpty());
    EXPECT_EQ(ditherModeName(10), QStringLiteral("3DSlice"));
    EXPECT_TRUE(ditherModeName(13).isEmpty());
    EXPECT_EQ(ditherModeFromName(QStringLiteral("Dot Mode")), 11);
    EXPECT_EQ(ditherModeFromName(QStringLiteral("dot mode")), 0);
}

TEST(CutSetting, AutoRotateAdvancesOnlyOutputFills)
{
    CutSetting s;
    SubLayer &p = s.subLayers[0];
    p.type = 1;
    p.autoRotate = true;
    p.numPasses = 3;
    p.anglePerPass = 15.0f;
    // The argument refers into the list being extended, which Qt's append allows. The reference
    // may be stale afterwards, so the lines below go through the index.
    s.subLayers.append(p);
    s.subLayers[1].suboutput = false;

    EXPECT_TRUE(s.hasAutoRotatingScan());
    EXPECT_TRUE(s.advanceAutoRotateAngles());
    // The offset grows by passes times angle per pass: 3 * 15 = 45.
    EXPECT_FLOAT_EQ(s.subLayers[0].rotationOffset, 45.0f);
    EXPECT_FLOAT_EQ(s.subLayers[1].rotationOffset, 0.0f);

    // Switching off the whole layer stops the rotation even though pass 0 still has its output on.
    s.doOutput = false;
    EXPECT_FALSE(s.hasAutoRotatingScan());
    EXPECT_FALSE(s.advanceAutoRotateAngles());
    EXPECT_FLOAT_EQ(s.subLayers[0].rotationOffset, 45.0f);
}

TEST(CutSetting, ShapeTabsFollowTheLayerTabs)
{
    CutSetting s;
    s.layerTabs.tabSize = 1.5f;
    s.layerTabs.tabCount = 3;
    s.modified = false;
    // Values come from the layer tabs, but tabsEnabled comes from the argument. The call also
    // marks the owning setting as modified.
    s.shapeTabs.copyFromCutSetting(false);
    EXPECT_FLOAT_EQ(s.shapeTabs.tabSize, 1.5f);
    EXPECT_EQ(s.shapeTabs.tabCount, 3);
    EXPECT_FALSE(s.shapeTabs.tabsEnabled);
    EXPECT_TRUE(s.shapeTabs.active);
    EXPECT_TRUE(s.modified);

    s.shapeTabs.copyFromCutSetting(true);
    EXPECT_TRUE(s.shapeTabs.tabsEnabled);

    // A copied setting's block works on the copy, not on the source.
    CutSetting copy(s);
    // Both marks are cleared, so the one that is raised tells which setting the block belongs to.
    copy.modified = false;
    s.modified = false;
    copy.shapeTabs.copyFromCutSetting(false);
    EXPECT_TRUE(copy.modified);
    EXPECT_FALSE(s.modified);

    s.shapeTabs.resetToDefaults();
    EXPECT_FLOAT_EQ(s.shapeTabs.tabSize, 0.5f);
    EXPECT_FALSE(s.shapeTabs.active);
}

// setTabsEnabled() reaches all passes and the summary. Editing passes directly leaves the summary
// stale until updateTabsEnabled() recomputes and returns it.
TEST(CutSetting, TabsEnabledSummary)
{
    CutSetting s;
    s.subLayers.append(SubLayer());
    s.setTabsEnabled(true);
    EXPECT_TRUE(s.subLayers[1].tabsEnabled);
    EXPECT_TRUE(s.layerTabs.tabsEnabled);
    s.subLayers[0].tabsEnabled = false;
    s.subLayers[1].tabsEnabled = false;
    EXPECT_FALSE(s.updateTabsEnabled());
    EXPECT_FALSE(s.layerTabs.tabsEnabled);
}

} // namespace
