// The JSON form of a cut setting as the preferences and device profiles hold it.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Feeds short JSON texts through CutSetting::readJson and checks the resulting fields, with one
// test going the other way through writeJson. Most tests start from a default setting, so a key
// the reader skips shows up as the default value. One test fills the shared paletteLayers list and
// has to empty it again.
QJsonObject parse(const char *json)
{
    // Malformed text gives an empty object and no error, so a typo in a literal shows up only as
    // default values.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

CutSetting readInto(const char *json)
{
    CutSetting s;
    CutSetting::readJson(parse(json), &s);
    return s;
}

TEST(CutSettingJson, ToolLayerIgnoresEverythingButItsIdentity)
{
    // The index decides here, not the type: 31 makes this a tool layer named T2 with pass type 5,
    // although the text says "Cut".
    const CutSetting s = readInto(R"({"type":"Cut","index":31,"frame":false,"hide":true,
                                      "doOutput":true,"speed":5,"name":"x"})");
    EXPECT_TRUE(s.frame);
    EXPECT_FALSE(s.hide);
    EXPECT_FALSE(s.doOutput);
    EXPECT_EQ(s.name, QStringLiteral("T2"));
    EXPECT_EQ(s.subLayers[0].type, 5);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 100.0f);
}

TEST(CutSettingJson, ToolLayerAlwaysWritesHideFalseUnlessAsked)
{
    // Declared before the setting that points to it, so it outlives that setting.
    CutLayer tool(30, Qt::black, 2, false);
    CutSetting s;
    s.setLayer(&tool);
    s.subLayers[0].type = 5;
    s.hide = true;
    QJsonObject o;
    s.writeJson(o, false);
    EXPECT_EQ(o.value(QStringLiteral("hide")), QJsonValue(false));
    EXPECT_EQ(o.value(QStringLiteral("name")), QJsonValue(QStringLiteral("T1")));
}

// With no post_ keys the second pass still appears, at the default speed of 100.
TEST(CutSettingJson, OldScanPlusCutAlwaysGetsItsSecondPass)
{
    const CutSetting s = readInto(R"({"type":"Scan+Cut"})");
    ASSERT_EQ(s.subLayers.size(), 2);
    EXPECT_EQ(s.subLayers[0].type, 1);
    EXPECT_EQ(s.subLayers[1].type, 0);
    EXPECT_FLOAT_EQ(s.subLayers[1].speed, 100.0f);

    const CutSetting t = readInto(R"({"type":"Scan+Cut","post_speed":30,"post_enableCutThrough":true,
                                      "post_enableCutThroughEnd":false})");
    ASSERT_EQ(t.subLayers.size(), 2);
    EXPECT_FLOAT_EQ(t.subLayers[1].speed, 30.0f);
    EXPECT_TRUE(t.subLayers[1].enableCutThroughStart);
    EXPECT_FALSE(t.subLayers[1].enableCutThroughEnd);
}

TEST(CutSettingJson, ValuesOfTheWrongKindAreSkipped)
{
    // 2.9 passes are cut down to 2, not rounded to 3, and the text "fast" leaves the speed at 100.
    const CutSetting s = readInto(R"({"type":"Cut","index":"3","numPasses":2.9,"frequency":-1.5,
                                      "speed":"fast","kerf":1e300,"enableCutThroughStart":true,
                                      "enableCutThrough":false})");
    EXPECT_EQ(s.subLayers[0].numPasses, 2);
    // -1.5 is read as the whole number -1, then held to the editor's lowest 100 Hz.
    EXPECT_EQ(s.subLayers[0].frequency, 100);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 100.0f);
    // enableCutThrough is false and wins over the enableCutThroughStart of true in the same
    // object.
    EXPECT_FALSE(s.subLayers[0].enableCutThroughStart);
    EXPECT_FALSE(s.subLayers[0].enableCutThroughEnd);
}

TEST(CutSettingJson, SubLayersAreOrderedByIndex)
{
    // The entry with index 0 adds no pass of its own and the bare 7 is dropped, so three passes
    // remain, not four or five.
    const CutSetting s = readInto(R"({"type":"Cut","SubLayers":[
        {"type":"Tool","index":2},{"type":"Scan","index":0},{"type":"Offset","index":1},7]})");
    ASSERT_EQ(s.subLayers.size(), 3);
    EXPECT_EQ(s.subLayers[1].type, 2);
    EXPECT_EQ(s.subLayers[2].type, 5);
}

TEST(CutSettingJson, TargetTakesThePaletteRecordOfItsIndex)
{
    CutLayer record(3, Qt::green, 1, false);
    // The list is looked up by position, hence the three null entries before index 3.
    paletteLayers = {nullptr, nullptr, nullptr, &record};
    CutSetting s;
    CutSetting::readJson(parse(R"({"type":"Cut","index":3})"), &s);
    EXPECT_EQ(s.layer, &record);
    // The list holds the address of a local record, which would dangle for later tests.
    paletteLayers.clear();
}

} // namespace
