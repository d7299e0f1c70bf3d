// The quick layer settings on a machine with two lasers, chosen in the real window's device box:
// the laser buttons choose whose powers and switch the panel shows and edits.
#include "LayerWindowFixture.h"

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "FakeJobProtocol.h"
#include "LaserEvent.h"
#include "ProtocolDescriptor.h"
#include "WorkArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QRadioButton>

namespace {

// Drives the window's layer panel with a fake machine whose laser count the test sets, and
// compares the boxes on screen with the sublayer's stored values. The count is static because the
// window gets its machine through the descriptor's factory, so it can be set before any instance
// exists. The fixture adds a profile of that type and picks it in the device box; the test then
// edits through the panel, undoes the edits and changes to a one-laser machine.
class TwoLaserDevice : public FakeJobProtocol
{
public:
    int LaserCount() override { return lasers; }
    // One bit for each laser: 3 (binary 11) for two, 1 for one.
    int LaserMask() override { return lasers > 1 ? 3 : 1; }
    static inline int lasers = 2;
};

// The name must equal the Name that choose() gives its profiles.
const ProtocolDescriptor twoLaserType(QStringLiteral("Two Laser Machine"), QString(), 3, 4,
                                      []() -> Protocol * { return new TwoLaserDevice; });

class TwoLaserQuickSettings : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        // Emptied before the base set-up, so that preferences saved by an earlier test are not
        // there to be read.
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        // A copy of the shared work area, put back last in TearDown so that this machine's size
        // does not reach later tests.
        savedArea = WorkArea::instance();
        LayerWindowTest::SetUp();
        registerConnectionKinds();
    }
    void TearDown() override
    {
        LayerWindowTest::TearDown();
        CurrentDevice = nullptr;
        TwoLaserDevice::lasers = 2;
        WorkArea::instance() = savedArea;
    }
    // Sets the laser count before the selection changes, and appends the profile before the event,
    // so that the refilled list holds the name findText looks for. A failed assertion here ends
    // only this helper, not the calling test.
    void choose(const QString &displayName, int lasers)
    {
        TwoLaserDevice::lasers = lasers;
        auto *profile = new DeviceProfile;
        profile->Name = QStringLiteral("Two Laser Machine");
        profile->DisplayName = displayName;
        profile->connectionKind = 3;
        profile->Info = QStringLiteral("127.0.0.1");
        profile->Width = 600.0f;
        profile->Height = 400.0f;
        profile->HomeOnStartup = false;
        GlobalPrefs->deviceList.append(profile);
        SendLaserEvent(LE_DeviceListChanged);
        auto *list = child<QComboBox>("cbDeviceList");
        list->setCurrentIndex(list->findText(displayName));
        ASSERT_EQ(CurrentDevice, profile);
    }
    double shown(const char *box) { return child<QDoubleSpinBox>(box)->value(); }

    WorkArea savedArea;
};

} // namespace

TEST_F(TwoLaserQuickSettings, LaserButtonsChooseWhosePowersAreShownAndEdited)
{
    choose(QStringLiteral("Twin"), 2);
    auto *laser1 = child<QRadioButton>("rbLaser1");
    auto *laser2 = child<QRadioButton>("rbLaser2");
    auto *enabled = child<QCheckBox>("cbLaserEnabled");
    EXPECT_FALSE(laser2->isHidden());
    EXPECT_FALSE(enabled->isHidden());
    EXPECT_TRUE(laser1->isChecked());

    CutSetting *s = vectorLayers[1];
    SubLayer &sub = s->subLayers.first();
    // Four different values, so that each number shown tells which laser it came from.
    sub.minPower = 10, sub.maxPower = 50, sub.minPower2 = 5, sub.maxPower2 = 25;
    sub.enableLaser1 = true, sub.enableLaser2 = true;
    addRect(1);
    SendLaserEvent(LE_LayersChanged);
    selectRow(s);
    ASSERT_EQ(window->selectedCutSetting(), s);
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 10.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 50.0);

    const int before = undoCount();
    laser2->click();
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 5.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 25.0);
    EXPECT_EQ(undoCount(), before) << "choosing the laser records nothing";

    // Laser 2's minimum, raised above its maximum, lifts that maximum; laser 1 keeps its own.
    type(child<QDoubleSpinBox>("sbMinPower"), QStringLiteral("30"));
    // 30 is above the old maximum of 25, so both end at 30.
    EXPECT_FLOAT_EQ(sub.minPower2, 30.0f);
    EXPECT_FLOAT_EQ(sub.maxPower2, 30.0f);
    EXPECT_FLOAT_EQ(sub.minPower, 10.0f);
    EXPECT_FLOAT_EQ(sub.maxPower, 50.0f);
    enabled->click();
    EXPECT_FALSE(sub.enableLaser2);
    EXPECT_TRUE(sub.enableLaser1);

    laser1->click();
    EXPECT_DOUBLE_EQ(shown("sbMinPower"), 10.0);
    EXPECT_DOUBLE_EQ(shown("sbMaxPower"), 50.0);
    EXPECT_TRUE(enabled->isChecked());
    type(child<QDoubleSpinBox>("sbMaxPower"), QStringLiteral("45"));
    EXPECT_FLOAT_EQ(sub.maxPower, 45.0f);
    // Still the 30 that the raised minimum left, not the 25 it began with.
    EXPECT_FLOAT_EQ(sub.maxPower2, 30.0f);

    // Every change is undone back to the start.
    while (undoCount() > before)
        GlobalUndoManager.undo();
    // The loop goes by the count taken before the edits, so it does not matter how many steps each
    // edit recorded.
    EXPECT_FLOAT_EQ(sub.minPower2, 5.0f);
    EXPECT_FLOAT_EQ(sub.maxPower2, 25.0f);
    EXPECT_FLOAT_EQ(sub.maxPower, 50.0f);
    EXPECT_TRUE(sub.enableLaser2);

    // One laser: the choice is gone and laser 1 is the one edited.
    laser2->click();
    // Laser 2 is still chosen here, so the change of machine itself has to move the choice back to
    // laser 1.
    choose(QStringLiteral("Single"), 1);
    EXPECT_TRUE(laser2->isHidden());
    EXPECT_TRUE(enabled->isHidden());
    EXPECT_TRUE(laser1->isChecked());
    EXPECT_TRUE(enabled->isChecked());
}
