// The start-up load, the save and the layer settings that go through the program's preferences
// folder. The folder is fixed at its first use in a process, so these run as a program of their
// own, with the folder set before any test.
#include "AppFolders.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "PrefsFile.h"
#include "ProgramPointers.h"
#include "TestPalette.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// GoogleTest runs SetUp once, ahead of the first test, which is early enough for the variable to
// be in place when the folder is first asked for. The temporary folder lives as long as this
// object and is deleted with it.
class PrefsFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A fatal failure here keeps the tests from running against some other folder when the
        // temporary one could not be made.
        ASSERT_TRUE(dir.isValid());
        // The environment holds bytes, so the path is converted with the encoding Qt uses for file
        // names.
        qputenv("ZT_SETTINGSFOLDER", QFile::encodeName(dir.path()));
    }
    QTemporaryDir dir;
};

// Initialising this namespace-scope pointer registers the environment before main starts the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new PrefsFolderEnvironment);

// Stands in for the main window: records the notifications it receives.
class EventRecorder : public QObject
{
public:
    // Returning true marks the event as handled. The tests read the recorded types straight after
    // a call, without running an event loop, so they count on the notification being delivered
    // during that call.
    bool event(QEvent *e) override
    {
        types.append(int(e->type()));
        return true;
    }
    QVector<int> types;
};

// With no global record, both load and save report false. The first successful save finds no
// earlier file to back up and the second one does, hence exactly one file in the backup folder
// after two saves.
TEST(PrefsGlobal, SaveAndLoadUseThePreferencesFolder)
{
    const QString folder = CachedPrefsDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(LoadPrefs()) << "no global preferences yet";
    EXPECT_FALSE(SavePrefsWithBackup());

    auto prefs = std::make_unique<Prefs>();
    GlobalPrefs = prefs.get();
    prefs->autoSaveSeconds = 15;
    ASSERT_TRUE(SavePrefsWithBackup());
    prefs->autoSaveSeconds = 25;
    ASSERT_TRUE(SavePrefsWithBackup());
    EXPECT_EQ(QDir(folder + QStringLiteral("/backup/prefs")).entryList(QDir::Files).size(), 1);

    // Zero differs from both saved values, so reading 25 afterwards proves that the load took the
    // latest save from disk and wrote it into the existing record.
    prefs->autoSaveSeconds = 0;
    ASSERT_TRUE(LoadPrefs());
    EXPECT_EQ(prefs->autoSaveSeconds, 25);
    // The pointer is cleared before the record it refers to is destroyed at the end of the scope.
    // The file goes too, because the folder is shared by all tests in this process.
    GlobalPrefs = nullptr;
    QFile::remove(folder + QStringLiteral("/prefs.ini"));
}

// The main window's world for the layer settings: preferences, a palette, a device, a receiver.
class DeviceLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalPrefs = &prefs;
        CurrentMainWindow = &window;
    }
    // The globals point at members of this fixture, so they must be reset before it is destroyed.
    // Removing prefs.ini stops one test's layers from reaching the next.
    void TearDown() override
    {
        CurrentDevice = nullptr;
        CurrentMainWindow = nullptr;
        GlobalPrefs = nullptr;
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    }

    // A prefs.ini that names layer 1 only.
    void writePrefsFile()
    {
        QFile file(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is JSON in spite of the .ini name. Its name and its speed of 11 are values
        // the tests can tell apart from those set in memory.
        file.write(R"({"CutList": [{"type": "Cut", "index": 1, "name": "From file", "speed": 11}]})");
    }

    static void addDefault(DeviceProfile &device, int index, float speed)
    {
        auto *s = new CutSetting;
        s->setLayer(paletteLayers.at(index));
        s->subLayers.first().speed = speed;
        device.DefaultCutList.append(s);
    }

    TestPalette palette;
    Prefs prefs;
    EventRecorder window;
    DeviceProfile device;
};

// Of two defaults for the same layer the first wins, so layer 3 gets 33 and not 99. Layer 4 has no
// default and goes from 4 back to the built-in speed of 100 and name C04. The whole update sends a
// single notification.
TEST_F(DeviceLayers, DefaultLayersOfTheCurrentDevice)
{
    device.Name = QStringLiteral("GRBL");
    addDefault(device, 3, 33.0f);
    addDefault(device, 3, 99.0f);
    TestPalette::vector(4)->subLayers.first().speed = 4.0f;
    CurrentDevice = &device;

    ApplyDeviceCutSettings();
    EXPECT_FLOAT_EQ(TestPalette::vector(3)->subLayers.first().speed, 33.0f);
    EXPECT_FLOAT_EQ(TestPalette::vector(4)->subLayers.first().speed, 100.0f);
    EXPECT_EQ(TestPalette::vector(4)->name, QStringLiteral("C04"));
    EXPECT_EQ(window.types, QVector<int>{LE_LayersChanged});
}

TEST_F(DeviceLayers, NoDeviceChangesNothing)
{
    TestPalette::vector(4)->subLayers.first().speed = 4.0f;
    ApplyDeviceCutSettings();
    // Storing does nothing while default layers are on. Switching them off leaves the missing
    // device as the reason why these calls change nothing.
    prefs.loadDefaultCutLayers = false;
    RestoreLayerCutSettings();
    StoreCutListsInDevice(true);
    EXPECT_FLOAT_EQ(TestPalette::vector(4)->subLayers.first().speed, 4.0f);
    EXPECT_TRUE(window.types.isEmpty());
}

// With default layers off, the device's own default of 50 is passed over and layer 1 takes 11 from
// the file. Layer 2 is not named there and keeps its name, so reading the file does not reset the
// other layers.
TEST_F(DeviceLayers, WithoutDefaultLayersAnOrdinaryDeviceTakesThemFromThePreferencesFile)
{
    writePrefsFile();
    prefs.loadDefaultCutLayers = false;
    device.Name = QStringLiteral("GRBL");
    addDefault(device, 1, 50.0f);
    TestPalette::vector(2)->name = QStringLiteral("Kept");
    CurrentDevice = &device;

    ApplyDeviceCutSettings();
    EXPECT_EQ(TestPalette::vector(1)->name, QStringLiteral("From file"));
    EXPECT_FLOAT_EQ(TestPalette::vector(1)->subLayers.first().speed, 11.0f);
    EXPECT_EQ(TestPalette::vector(2)->name, QStringLiteral("Kept"));
    EXPECT_EQ(window.types, QVector<int>{LE_LayersChanged});

    StoreCutListsInDevice(false);
    EXPECT_TRUE(device.CutList.isEmpty()) << "only galvo devices keep their own layers";
}

// The first apply finds empty lists in the device and falls back to the file. After a store, the
// next apply takes the device's lists instead.
TEST_F(DeviceLayers, GalvoDeviceKeepsItsOwnLayers)
{
    writePrefsFile();
    prefs.loadDefaultCutLayers = false;
    device.Name = QStringLiteral("JCZFiber");
    CurrentDevice = &device;

    ApplyDeviceCutSettings();
    EXPECT_EQ(TestPalette::vector(1)->name, QStringLiteral("From file")) << "nothing stored yet";

    TestPalette::vector(5)->subLayers.first().speed = 55.0f;
    StoreCutListsInDevice(false);
    EXPECT_EQ(device.CutList.size(), vectorLayers.size());
    EXPECT_EQ(device.ImageCutList.size(), imageLayers.size());
    EXPECT_NE(device.CutList.at(5), TestPalette::vector(5)) << "the device holds copies";
    // Still one entry, from the earlier apply: storing with false sends no notification, while
    // storing with true, at the end, announces a device change.
    EXPECT_EQ(window.types, QVector<int>{LE_LayersChanged});

    // The palette is changed after the store, so getting 55 back shows that the device's copy was
    // neither tied to the palette nor replaced by the file.
    TestPalette::vector(5)->subLayers.first().speed = 1.0f;
    ApplyDeviceCutSettings();
    EXPECT_FLOAT_EQ(TestPalette::vector(5)->subLayers.first().speed, 55.0f);
    EXPECT_EQ(TestPalette::vector(5)->layer, paletteLayers.at(5));

    StoreCutListsInDevice(true);
    EXPECT_EQ(window.types.last(), int(LE_DeviceChanged));
}

TEST_F(DeviceLayers, StoringWithDefaultLayersOnDoesNothing)
{
    // This device name does store its layers in the galvo test, so the default-layers switch, left
    // on here, is what prevents it.
    device.Name = QStringLiteral("JCZFiber");
    CurrentDevice = &device;
    StoreCutListsInDevice(true);
    EXPECT_TRUE(device.CutList.isEmpty());
    EXPECT_TRUE(window.types.isEmpty());
}

} // namespace
