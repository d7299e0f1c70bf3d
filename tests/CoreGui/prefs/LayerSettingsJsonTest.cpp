/*
 * Checks how Prefs writes the layer lists and the two default settings to JSON and reads them
 * back. The settings are not members of the Prefs object used: toJson collects them from the
 * global lists and fromJson writes into those same objects, which is why a temporary Prefs is
 * enough. The cases change globals, serialise, change them again and read, so that a restored
 * value can only have come from the JSON. Partial input is covered too, where slots that are not
 * mentioned must stay as they are.
 */
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "TestPalette.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class LayerSettingsJson : public ::testing::Test
{
protected:
    TestPalette palette;
};

// An entry that is no object, or has no name, gives an empty string and is not skipped, so
// positions in the result match those in the array.
QStringList names(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &v : list)
        out.append(v.toObject().value(QStringLiteral("name")).toString());
    return out;
}

TEST_F(LayerSettingsJson, WriterStoresColourAndToolLayersButNeverTheVirtualArray)
{
    QJsonObject obj;
    Prefs().toJson(obj);
    const QJsonArray cuts = obj.value(QStringLiteral("CutList")).toArray();
    // 30 colour slots are stored twice, once as cut and once as image, which gives 60. The two
    // tool layers go to a list of their own.
    ASSERT_EQ(cuts.size(), 60);
    EXPECT_EQ(names(cuts).first(), QStringLiteral("C00"));
    // The cut settings come first, so entry 30 is the first image setting and not a tool layer,
    // although index 30 means T1 in the vector list.
    EXPECT_EQ(cuts.at(30).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("Image"));
    const QJsonArray tools = obj.value(QStringLiteral("ToolCutList")).toArray();
    EXPECT_EQ(names(tools), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_FALSE(names(cuts).contains(QStringLiteral("VirtArray")));
    EXPECT_TRUE(obj.value(QStringLiteral("DefaultCutSetting")).isObject());
    EXPECT_TRUE(obj.value(QStringLiteral("DefaultImgSetting")).isObject());
}

TEST_F(LayerSettingsJson, ReaderRestoresTheSettingsInPlace)
{
    // These are the values the JSON has to carry. They differ from the defaults, so a reader that
    // merely reset the layers would fail.
    TestPalette::vector(3)->name = QStringLiteral("Plywood cut");
    TestPalette::vector(3)->subLayers.first().speed = 12.5f;
    TestPalette::image(5)->subLayers.first().maxPower = 42.0f;
    DefaultCutSetting->subLayers.first().speed = 33.0f;
    DefaultImgSetting->dpi = 508.0f;
    QJsonObject obj;
    Prefs().toJson(obj);

    CutSetting *const layer3 = TestPalette::vector(3);
    // The copied list holds pointers to the live settings, so this overwrites the speed of the
    // real vector layers. Slot 4 was saved with 100, is 1 from here on, and must read back as 100.
    for (CutSetting *s : CutListCopy(false))
        s->subLayers.first().speed = 1.0f;
    TestPalette::vector(3)->name = QStringLiteral("changed");
    TestPalette::image(5)->subLayers.first().maxPower = 1.0f;
    TestPalette::vector(30)->name = QStringLiteral("renamed");
    DefaultCutSetting->subLayers.first().speed = 1.0f;
    DefaultImgSetting->dpi = 100.0f;
    // Order numbers belong to the open design. Whatever a layer holds before the read, it must
    // come out unordered, with priority -1.
    for (CutSetting *s : CutListCopy(true))
        s->priority = 4;

    Prefs reader;
    reader.fromJson(obj);
    EXPECT_EQ(TestPalette::vector(3), layer3) << "the objects stay in place";
    EXPECT_EQ(layer3->name, QStringLiteral("Plywood cut"));
    EXPECT_FLOAT_EQ(layer3->subLayers.first().speed, 12.5f);
    EXPECT_FLOAT_EQ(TestPalette::vector(4)->subLayers.first().speed, 100.0f);
    EXPECT_FLOAT_EQ(TestPalette::image(5)->subLayers.first().maxPower, 42.0f);
    EXPECT_EQ(TestPalette::image(5)->subLayers.first().type, 4);
    // The tool layers come back from their separate list, with both their name and their type 5.
    EXPECT_EQ(TestPalette::vector(30)->name, QStringLiteral("T1"));
    EXPECT_EQ(TestPalette::vector(30)->subLayers.first().type, 5);
    EXPECT_FLOAT_EQ(DefaultCutSetting->subLayers.first().speed, 33.0f);
    EXPECT_FLOAT_EQ(DefaultImgSetting->dpi, 508.0f);
    for (const CutSetting *s : CutListCopy(true))
        EXPECT_EQ(s->priority, -1);
    for (const CutSetting *s : CutListCopy(false))
        EXPECT_EQ(s->priority, -1);
}

TEST_F(LayerSettingsJson, LayersTheFileDoesNotMentionKeepTheirValues)
{
    TestPalette::vector(7)->subLayers.first().speed = 77.0f;
    Prefs reader;
    // One cut entry for slot 2 is the entire input. Slot 7 must keep its speed of 77, so the
    // reader may not reset the lists before it applies the entries.
    reader.fromJson(QJsonObject{{QStringLiteral("CutList"),
                                 QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("Cut")},
                                                        {QStringLiteral("index"), 2},
                                                        {QStringLiteral("speed"), 20.0}}}}});
    EXPECT_FLOAT_EQ(TestPalette::vector(2)->subLayers.first().speed, 20.0f);
    EXPECT_FLOAT_EQ(TestPalette::vector(7)->subLayers.first().speed, 77.0f);
}

TEST_F(LayerSettingsJson, DefaultImageSettingIsAlwaysAnImageLayer)
{
    Prefs reader;
    // The stored type contradicts the role of this setting. The reader has to put type 4 back
    // after reading, or the default for images would turn into a cut setting.
    reader.fromJson(QJsonObject{{QStringLiteral("DefaultImgSetting"),
                                 QJsonObject{{QStringLiteral("type"), QStringLiteral("Cut")}}}});
    EXPECT_EQ(DefaultImgSetting->subLayers.first().type, 4);
}

TEST_F(LayerSettingsJson, CutListCopySharesTheSettings)
{
    // The flag picks the list: true gives the 30 image settings, false the 33 vector ones, which
    // include two tool layers and the virtual array. The container is copied but the pointers in
    // it are the originals, so a change through the copy changes the layer.
    const QVector<CutSetting *> copy = CutListCopy(true);
    ASSERT_EQ(copy.size(), 30);
    EXPECT_EQ(copy.at(0), imageLayers.at(0));
    EXPECT_EQ(CutListCopy(false).size(), 33);
}

} // namespace
