/*
 * Exercises the ways cut settings reach the shared vector and image layer lists: a device's
 * default lists, its stored lists, and a preferences file on disk. The cases prepare source
 * settings with deviceSetting or a small JSON file, call one apply or restore function, and read
 * the result back through TestPalette. What they guard is that values are written into the
 * existing list objects, so pointers held elsewhere keep working. The lists, the display units,
 * GlobalPrefs and CurrentDevice are globals, so a case that changes them has to put them back.
 */
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "TestPalette.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A device's own setting for a palette slot, as the device list reader makes them.
std::unique_ptr<CutSetting> deviceSetting(int index, float speed, bool image = false)
{
    auto s = std::make_unique<CutSetting>();
    // The slot is given by the shared palette record, not by a number, and at() needs that record
    // to exist. The palette lists must therefore be filled before this is called.
    s->setLayer(paletteLayers.at(index));
    s->name = QStringLiteral("device %1").arg(index);
    s->subLayers.first().speed = speed;
    // A new setting is not an image one. The image lists hold settings whose first sub-layer has
    // type 4, so the type is set here to match.
    if (image)
        s->subLayers.first().type = 4;
    return s;
}

// gtest constructs a new fixture object for each test, so layer changes are made on the palette of
// that test. TearDown resets the display units because reading a preferences file selects them
// globally.
class LayerDefaults : public ::testing::Test
{
protected:
    void TearDown() override { SetDisplayUnits(0); }
    TestPalette palette;
};

TEST_F(LayerDefaults, DeviceDefaultsReplaceTheirLayersAndTheRestIsReset)
{
    // Two settings claim slot 3 to pin down duplicates: with speeds 33 and 99 in this order, slot
    // 3 must end at 33.
    const auto first = deviceSetting(3, 33.0f);
    const auto second = deviceSetting(3, 99.0f);
    const auto image = deviceSetting(6, 66.0f, true);
    CutSetting *const oldC03 = TestPalette::vector(3);
    // Slot 5 has no device setting. Name, speed and sub-layer count are all moved off their
    // defaults so that a partial reset shows up: afterwards it must be C05, speed 100, one
    // sub-layer.
    TestPalette::vector(5)->name = QStringLiteral("Engrave");
    TestPalette::vector(5)->subLayers.first().speed = 1.0f;
    TestPalette::vector(5)->subLayers.append(SubLayer());
    TestPalette::vector(30)->subLayers.first().speed = 55.0f;
    TestPalette::image(2)->name = QStringLiteral("Photo");
    CutSetting *const t2 = TestPalette::vector(31);

    // The unique_ptrs keep ownership and free these settings at the end of the test, so the call
    // may only copy from them. Keeping one of the pointers in a layer list would leave it
    // dangling.
    ApplyDefaultLayerLists({first.get(), second.get()}, {image.get()});

    CutSetting *c03 = TestPalette::vector(3);
    // The setting takes the copy's values in place: shapes of the open design, the undo history
    // and the private clipboard still point at it and must not be left with a deleted one.
    EXPECT_EQ(c03, oldC03) << "the slot keeps its object";
    EXPECT_NE(c03, first.get());
    EXPECT_FLOAT_EQ(c03->subLayers.first().speed, 33.0f) << "the first setting of an index counts";
    EXPECT_EQ(c03->name, QStringLiteral("device 3"));
    EXPECT_EQ(c03->layer, paletteLayers.at(3));

    const CutSetting *c05 = TestPalette::vector(5);
    EXPECT_EQ(c05->name, QStringLiteral("C05"));
    EXPECT_FLOAT_EQ(c05->subLayers.first().speed, 100.0f);
    EXPECT_EQ(c05->subLayers.size(), 1);
    EXPECT_EQ(TestPalette::vector(0)->name, QStringLiteral("C00"));

    // Indexes 30 and 31 are the tool layers behind the 30 colour slots. The reset that hits slot 5
    // must stop before them, so the speed of 55 survives.
    EXPECT_FLOAT_EQ(TestPalette::vector(30)->subLayers.first().speed, 55.0f) << "tool layers stay";
    EXPECT_EQ(TestPalette::vector(31), t2);
    EXPECT_EQ(vectorLayers.last()->name, QStringLiteral("VirtArray"));

    EXPECT_FLOAT_EQ(TestPalette::image(6)->subLayers.first().speed, 66.0f);
    EXPECT_EQ(TestPalette::image(2)->name, QStringLiteral("C02"));
    // A reset image slot has to remain an image setting: falling back to a plain new setting would
    // lose type 4 and the link to the palette record.
    EXPECT_EQ(TestPalette::image(2)->subLayers.first().type, 4);
    EXPECT_EQ(TestPalette::image(2)->layer, paletteLayers.at(2));
}

TEST_F(LayerDefaults, StoredListsReplaceOnlyTheLayersTheyHold)
{
    const auto stored = deviceSetting(2, 22.0f);
    const auto storedImage = deviceSetting(4, 44.0f, true);
    // Slot 7 is in neither stored list. Here it must keep its name and speed, whereas the device
    // defaults would reset such a slot.
    TestPalette::vector(7)->name = QStringLiteral("Kept");
    TestPalette::vector(7)->subLayers.first().speed = 7.0f;

    ApplyStoredLayerLists({stored.get()}, {storedImage.get()});
    EXPECT_FLOAT_EQ(TestPalette::vector(2)->subLayers.first().speed, 22.0f);
    EXPECT_FLOAT_EQ(TestPalette::image(4)->subLayers.first().speed, 44.0f);
    EXPECT_EQ(TestPalette::vector(7)->name, QStringLiteral("Kept"));
    EXPECT_FLOAT_EQ(TestPalette::vector(7)->subLayers.first().speed, 7.0f);
    EXPECT_EQ(TestPalette::image(5)->name, QStringLiteral("C05"));
}

TEST_F(LayerDefaults, SettingsComeBackFromThePreferencesFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/prefs.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"units": 1, "AutoSaveSeconds": 5,
                   "CutList": [{"type": "Cut", "index": 1, "name": "Saved", "speed": 11}]})");
    file.close();
    TestPalette::vector(1)->name = QStringLiteral("Current");
    TestPalette::vector(8)->subLayers.first().speed = 8.0f;
    // Taken before the file is read, so that comparing it afterwards proves the object was reused
    // and not replaced.
    CutSetting *const c01 = TestPalette::vector(1);

    ASSERT_TRUE(RestoreLayerSettingsFromFile(path));
    EXPECT_EQ(TestPalette::vector(1), c01) << "read in place";
    EXPECT_EQ(c01->name, QStringLiteral("Saved"));
    EXPECT_FLOAT_EQ(c01->subLayers.first().speed, 11.0f);
    EXPECT_FLOAT_EQ(TestPalette::vector(8)->subLayers.first().speed, 8.0f);
    EXPECT_EQ(DisplayUnitsIndex, 1) << "the file's display units are selected";

    // A failed restore returns false and must leave the values of the earlier successful one in
    // place.
    EXPECT_FALSE(RestoreLayerSettingsFromFile(dir.path() + QStringLiteral("/missing.ini")));
    EXPECT_EQ(c01->name, QStringLiteral("Saved"));
}

// Whichever way a new design's layers are loaded, a layer without shapes is unordered, so that
// its first use puts it after the layers in use: the device's defaults were reset to the
// priority 0 of a new setting, and a device's own stored layers brought their old places.
TEST_F(LayerDefaults, LayersNotInUseAreUnorderedWhicheverWayTheyAreLoaded)
{
    const struct { const char *name; bool loadDefaults; const char *deviceType; } rows[] = {
        {"device defaults", true, "GRBL"},
        {"a device's own stored layers", false, "JCZFiber"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Prefs prefs;
        prefs.loadDefaultCutLayers = row.loadDefaults;
        // GlobalPrefs and CurrentDevice point at objects local to this loop pass, so both are
        // cleared at its end before those objects are destroyed.
        GlobalPrefs = &prefs;
        DeviceProfile device;
        device.Name = QLatin1String(row.deviceType);
        for (int index : {2, 4}) {
            auto stored = deviceSetting(index, 20.0f);
            // A non-zero place is stored on purpose. Slots 2 and 4 arrive with priorities 2 and 4,
            // and loading must turn both into -1 while keeping the speed of 20.
            stored->priority = index;
            (row.loadDefaults ? device.DefaultCutList : device.CutList).append(stored.release());
        }
        CurrentDevice = &device;
        // A place left from the design before.
        TestPalette::vector(9)->priority = 1;

        ApplyDeviceCutSettings();

        // Slot 0 was not touched, 2 and 4 came from the device, and 9 held the old place 1. One
        // expected value for the four shows that the origin of a layer makes no difference.
        for (int index : {0, 2, 4, 9})
            EXPECT_EQ(TestPalette::vector(index)->priority, -1) << "C0" << index;
        EXPECT_EQ(TestPalette::image(2)->priority, -1);
        EXPECT_FLOAT_EQ(TestPalette::vector(2)->subLayers.first().speed, 20.0f) << "the values still come";
        CurrentDevice = nullptr;
        GlobalPrefs = nullptr;
    }
}

} // namespace
