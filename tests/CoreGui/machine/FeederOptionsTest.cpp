/*
 * Drives the auto-feed settings dialog through its named widgets and checks what it shows, what it
 * writes to the device profile and the project's feeder settings, and which laser events it sends.
 * The fixture puts its own event recorder and document behind two global pointers for the length
 * of a test and restores the former ones afterwards. A test fills the profile first and opens the
 * dialog second, because stored values are read on the first show. It then sets fields and presses
 * OK or Cancel.
 */
#include "FeederOptions.h"

#include "DeviceProfile.h"
#include "DialogDriving.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_Dummy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using DialogDriving::w;
using DialogDriving::ok;

namespace {

// Answers the dialog's support queries from plain flags, so a test picks the optional rows by
// setting them before it opens the dialog. With all flags left false those rows are hidden, yet
// their widgets can still be set from code.
class FeedProtocol : public Protocol_Dummy
{
public:
    bool SupportsFeedFirst() override { return first; }
    bool SupportsFeedPause() override { return pause; }
    bool SupportsFeedDelay() override { return delay; }

    bool first = false;
    bool pause = false;
    bool delay = false;
};

// Takes the main window's place as the receiver of the dialog's events.
class EventRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // Only types from LE_First to LE_Last are noted and reported as handled. Everything else
        // goes on to QObject, so Qt's own events neither get lost nor spoil the exact list the
        // tests compare.
        if (int(e->type()) >= LE_First && int(e->type()) <= LE_Last) {
            types << int(e->type());
            return true;
        }
        return QObject::event(e);
    }
    // Types in order of arrival. A test that runs several cases on one fixture has to clear it
    // between them.
    QVector<int> types;
};

class FeederOptionsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before they are replaced: recorder and document die with the fixture, so the
        // globals must not go on pointing at them.
        previousWindow = CurrentMainWindow;
        previousDocument = CurrentDocument;
        CurrentMainWindow = &recorder;
        CurrentDocument = &document;
        // The display unit is global too. Unit 0 shows millimetres, so fields and stored distances
        // carry the same numbers unless a test switches.
        SetDisplayUnits(0);
        // A question that a test did not plan for fails that test and names the title, instead of
        // passing unnoticed.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    // Also resets the unit, since a test may end in inches and the next fixture would inherit
    // that.
    void TearDown() override
    {
        SetDisplayUnits(0);
        CurrentMainWindow = previousWindow;
        CurrentDocument = previousDocument;
    }
    // Device and protocol go in before show(), because the first show loads the values and picks
    // the rows. Passing false leaves the dialog without that object. The caller owns the dialog,
    // which as a local is destroyed before the fixture's device and document.
    std::unique_ptr<FeederOptions> open(bool withDevice = true, bool withProtocol = true)
    {
        auto d = std::make_unique<FeederOptions>();
        if (withDevice)
            d->setDevice(&device);
        if (withProtocol)
            d->setProtocol(&protocol);
        d->show();
        return d;
    }

    QObject *previousWindow = nullptr;
    ProjectDocument *previousDocument = nullptr;
    EventRecorder recorder;
    ProjectDocument document;
    // New and empty for each test, so an empty Settings at the end proves that nothing was stored.
    DeviceProfile device;
    FeedProtocol protocol;
    DialogScript script;
};

TEST_F(FeederOptionsDialog, RowsShowOnlyWhatTheControllerSupports)
{
    struct Case
    {
        const char *name;
        bool withProtocol;
        bool first, pause, delay;
    };
    const Case cases[] = {
        {"feed first and pause", true, true, true, false},
        {"delay only", true, false, false, true},
        {"none", true, false, false, false},
        {"no protocol shows every row", false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the last row the flags say what should show, not what is supported. The protocol's
        // own flags stay false there, so the rows can appear only because no protocol was set.
        protocol.first = c.withProtocol && c.first;
        protocol.pause = c.withProtocol && c.pause;
        protocol.delay = c.withProtocol && c.delay;
        auto d = open(true, c.withProtocol);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Auto-feed settings"));
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents.
        EXPECT_EQ(!w<QCheckBox>(*d, "cbFeedFirst")->isHidden(), c.first);
        EXPECT_EQ(!w<QCheckBox>(*d, "cbPauseAfterFeed")->isHidden(), c.pause);
        EXPECT_EQ(!w<QLabel>(*d, "lblFeedDelay")->isHidden(), c.delay);
        EXPECT_EQ(!w<QDoubleSpinBox>(*d, "sbFeedDelay")->isHidden(), c.delay);
        EXPECT_FALSE(w<QCheckBox>(*d, "cbEnableFeeding")->isHidden());
    }
}

TEST_F(FeederOptionsDialog, FeedingOffDisablesEverySettingAndManualDistanceNeedsManual)
{
    struct Case
    {
        bool enable;
        int type;
        bool distanceEnabled;
    };
    // The manual distance needs both conditions: feeding on and type 2. With feeding on, type 1
    // still leaves it disabled, and so does type 2 with feeding off.
    const Case cases[] = {
        {false, 0, false}, {false, 2, false}, {true, 0, false}, {true, 1, false}, {true, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "enable " << c.enable << " type " << c.type);
        auto d = open();
        w<QCheckBox>(*d, "cbEnableFeeding")->setChecked(c.enable);
        w<QComboBox>(*d, "cbDistanceType")->setCurrentIndex(c.type);
        // sbDistance is missing from this list because it also depends on the type; it is checked
        // by itself below.
        for (const char *name : {"cbFeedFirst", "cbPauseAfterFeed", "cbDistanceType", "sbDistanceAdjust",
                                 "sbRepeatCount", "sbFeedDelay"})
            EXPECT_EQ(w<QWidget>(*d, name)->isEnabled(), c.enable) << name;
        EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbDistance")->isEnabled(), c.distanceEnabled);
    }
}

TEST_F(FeederOptionsDialog, StoredValuesLoadWithTheirEnableRules)
{
    device.SetBool("Feeder_Enable", true);
    device.SetBool("Feeder_FeedFirst", true);
    device.SetFloat("Feeder_FeedDelay", 1.25f);
    device.SetInt("Feeder_DistanceType", 2);
    device.SetFloat("Feeder_ManualDistance", 254.0f);
    device.SetFloat("Feeder_DistanceAdjust", -12.7f);
    device.SetInt("Feeder_RepeatCount", 7);
    // Switched after the millimetre values are stored and before the dialog opens, so loading has
    // to convert: 254 / 25.4 = 10 in and -12.7 / 25.4 = -0.5 in.
    SetDisplayUnits(2);
    auto d = open();
    EXPECT_TRUE(w<QCheckBox>(*d, "cbEnableFeeding")->isChecked());
    EXPECT_TRUE(w<QCheckBox>(*d, "cbFeedFirst")->isChecked());
    // Feeder_FeedPause was not stored, so this is the default.
    EXPECT_FALSE(w<QCheckBox>(*d, "cbPauseAfterFeed")->isChecked());
    EXPECT_EQ(w<QComboBox>(*d, "cbDistanceType")->currentIndex(), 2);
    EXPECT_EQ(w<QComboBox>(*d, "cbDistanceType")->itemText(0), QStringLiteral("Job height "));
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbDistance")->value(), 10.0, 1e-4);
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbDistanceAdjust")->value(), -0.5, 1e-4);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbDistance")->suffix(), QStringLiteral("in"));
    // The range is converted along with the value: 5000 mm is about 196.85 in.
    EXPECT_NEAR(w<QDoubleSpinBox>(*d, "sbDistance")->maximum(), 5000.0 / 25.4, 1e-3);
    EXPECT_EQ(w<QSpinBox>(*d, "sbRepeatCount")->value(), 7);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbFeedDelay")->value(), 1.25);
    EXPECT_TRUE(w<QDoubleSpinBox>(*d, "sbDistance")->isEnabled());
}

// Distances typed in the shown unit are stored in millimetres, in the device and the project.
TEST_F(FeederOptionsDialog, AcceptStoresMillimetresInTheDeviceAndTheProject)
{
    struct Case
    {
        const char *name;
        int units;
        double distance, adjust;
        float distanceMm, adjustMm;
    };
    // The inch row by hand: 12 x 25.4 = 304.8 mm and 0.25 x 25.4 = 6.35 mm.
    const Case cases[] = {
        {"millimetres", 0, 300.0, -5.0, 300.0f, -5.0f},
        {"inches", 3, 12.0, 0.25, 304.8f, 6.35f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayUnits(c.units);
        // A fresh profile for each case, so values stored by the case before cannot satisfy the
        // checks. open() would hand over the fixture's device, hence the dialog is set up by hand
        // here.
        DeviceProfile profile;
        recorder.types.clear();
        auto d = std::make_unique<FeederOptions>();
        d->setDevice(&profile);
        d->setProtocol(&protocol);
        d->show();
        w<QCheckBox>(*d, "cbEnableFeeding")->setChecked(true);
        w<QCheckBox>(*d, "cbPauseAfterFeed")->setChecked(true);
        w<QComboBox>(*d, "cbDistanceType")->setCurrentIndex(2);
        w<QDoubleSpinBox>(*d, "sbDistance")->setValue(c.distance);
        w<QDoubleSpinBox>(*d, "sbDistanceAdjust")->setValue(c.adjust);
        w<QSpinBox>(*d, "sbRepeatCount")->setValue(3);
        w<QDoubleSpinBox>(*d, "sbFeedDelay")->setValue(0.5);
        ok(*d);

        // These three are reused from one read to the next, so each Get is asserted: a missing key
        // stops the test before a left-over value is compared.
        bool flag = false;
        float value = 0.0f;
        int number = -1;
        ASSERT_TRUE(profile.GetBool("Feeder_Enable", flag));
        EXPECT_TRUE(flag);
        // This box was not touched, yet its false must be stored as a key of its own.
        ASSERT_TRUE(profile.GetBool("Feeder_FeedFirst", flag));
        EXPECT_FALSE(flag);
        ASSERT_TRUE(profile.GetBool("Feeder_FeedPause", flag));
        EXPECT_TRUE(flag);
        ASSERT_TRUE(profile.GetFloat("Feeder_FeedDelay", value));
        EXPECT_FLOAT_EQ(value, 0.5f);
        ASSERT_TRUE(profile.GetInt("Feeder_DistanceType", number));
        EXPECT_EQ(number, 2);
        ASSERT_TRUE(profile.GetFloat("Feeder_ManualDistance", value));
        EXPECT_NEAR(value, c.distanceMm, 1e-3);
        ASSERT_TRUE(profile.GetFloat("Feeder_DistanceAdjust", value));
        EXPECT_NEAR(value, c.adjustMm, 1e-3);
        ASSERT_TRUE(profile.GetInt("Feeder_RepeatCount", number));
        EXPECT_EQ(number, 3);

        const FeederSettings &f = document.feeder;
        EXPECT_TRUE(f.enable);
        EXPECT_FALSE(f.feedFirst);
        EXPECT_TRUE(f.feedPause);
        // feedDelay only says whether there is a wait, so 0.5 s gives true. The length itself is
        // checked in the profile above.
        EXPECT_TRUE(f.feedDelay);
        EXPECT_EQ(f.distanceType, FeederSettings::Distance_Manual);
        EXPECT_NEAR(f.manualDistance, c.distanceMm, 1e-3);
        EXPECT_NEAR(f.distanceAdjust, c.adjustMm, 1e-3);
        EXPECT_EQ(f.repeatCount, 3);
        // The whole list is compared, so a second event or one of another type fails as well.
        EXPECT_EQ(recorder.types, QVector<int>({LE_FeederChanged}));
    }
}

TEST_F(FeederOptionsDialog, DisabledSettingsAreStoredWithTheirValues)
{
    device.SetFloat("Feeder_ManualDistance", 80.0f);
    auto d = open();
    w<QComboBox>(*d, "cbDistanceType")->setCurrentIndex(1);
    // Guards the premise: feeding is off, so the type was changed on a disabled field.
    ASSERT_FALSE(w<QComboBox>(*d, "cbDistanceType")->isEnabled());
    ok(*d);
    int type = -1;
    float distance = 0.0f;
    ASSERT_TRUE(device.GetInt("Feeder_DistanceType", type));
    EXPECT_EQ(type, 1);
    ASSERT_TRUE(device.GetFloat("Feeder_ManualDistance", distance));
    EXPECT_FLOAT_EQ(distance, 80.0f) << "the other types keep the manual distance";
    EXPECT_FALSE(document.feeder.enable);
}

// The wait after a feed is 0 to 1000 s: a negative one, which the controller would read as a
// wait of weeks, holds at 0.
TEST_F(FeederOptionsDialog, OnlyAZeroDelayLeavesTheProjectWithoutDelay)
{
    struct Case
    {
        double seconds;
        bool set;
        float stored;
    };
    // 0.001 s must count as a wait, so the field has to keep three decimals; rounded to two it
    // would become 0. At the top, 1000.5 is held at 1000.
    for (const Case c : {Case{0.0, false, 0.0f}, Case{2.0, true, 2.0f}, Case{-1.5, false, 0.0f},
                         Case{-1000.0, false, 0.0f}, Case{0.001, true, 0.001f}, Case{1000.0, true, 1000.0f},
                         Case{1000.5, true, 1000.0f}}) {
        SCOPED_TRACE(c.seconds);
        // Starts as the opposite of what is expected, so a dialog that leaves the flag alone
        // fails.
        document.feeder.feedDelay = !c.set;
        auto d = open();
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbFeedDelay")->minimum(), 0.0);
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbFeedDelay")->maximum(), 1000.0);
        w<QDoubleSpinBox>(*d, "sbFeedDelay")->setValue(c.seconds);
        ok(*d);
        EXPECT_EQ(document.feeder.feedDelay, c.set);
        // No case expects 99, so it cannot pass for a stored value.
        float stored = 99.0f;
        ASSERT_TRUE(device.GetFloat("Feeder_FeedDelay", stored));
        EXPECT_FLOAT_EQ(stored, c.stored);
    }
}

// Stored values the fields cannot hold: a negative wait shows as none, numbers that are not
// numbers show as 0, a repeat count beyond the most as the most.
TEST_F(FeederOptionsDialog, StoredValuesOutsideTheFieldsShowInRange)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char *what;
        float delay, manual, adjust;
        int repeat;
        double shownDelay, shownManual, shownAdjust;
        int shownRepeat;
    };
    // Only what is out of range moves: in the first row the wait becomes 0 and the repeat -3
    // becomes 0, while the adjustment of -2 stays. In the last row 9000 shows as 5000 and -4000 as
    // -1000.
    const Case cases[] = {
        {"negative wait and repeat", -1000.0f, 10.0f, -2.0f, -3, 0.0, 10.0, -2.0, 0},
        {"not numbers", nan, nan, nan, 1, 0.0, 0.0, 0.0, 1},
        {"beyond the ranges", 2000.0f, 9000.0f, -4000.0f, 2000000, 1000.0, 5000.0, -1000.0, 999999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.SetFloat("Feeder_FeedDelay", c.delay);
        device.SetFloat("Feeder_ManualDistance", c.manual);
        device.SetFloat("Feeder_DistanceAdjust", c.adjust);
        device.SetInt("Feeder_RepeatCount", c.repeat);
        auto d = open();
        // A NaN equals nothing, so one that got through to a field would fail these comparisons.
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbFeedDelay")->value(), c.shownDelay);
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbDistance")->value(), c.shownManual);
        EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbDistanceAdjust")->value(), c.shownAdjust);
        EXPECT_EQ(w<QSpinBox>(*d, "sbRepeatCount")->value(), c.shownRepeat);
    }
}

TEST_F(FeederOptionsDialog, WithoutDeviceOnlyTheProjectChanges)
{
    auto d = open(false, false);
    EXPECT_FALSE(w<QCheckBox>(*d, "cbEnableFeeding")->isChecked());
    EXPECT_EQ(w<QSpinBox>(*d, "sbRepeatCount")->value(), 0);
    // Disabled because feeding is off by default, not because there is no device.
    EXPECT_FALSE(w<QSpinBox>(*d, "sbRepeatCount")->isEnabled());
    w<QCheckBox>(*d, "cbEnableFeeding")->setChecked(true);
    w<QSpinBox>(*d, "sbRepeatCount")->setValue(4);
    ok(*d);
    EXPECT_TRUE(document.feeder.enable);
    EXPECT_EQ(document.feeder.repeatCount, 4);
    EXPECT_EQ(recorder.types, QVector<int>({LE_FeederChanged}));
    // The fixture's device was not handed to the dialog and must stay untouched.
    EXPECT_TRUE(device.Settings.isEmpty());
}

TEST_F(FeederOptionsDialog, WithoutProjectTheDeviceStillStores)
{
    // Cleared after SetUp() has saved the earlier pointer, so TearDown() still restores the right
    // one.
    CurrentDocument = nullptr;
    auto d = open();
    w<QCheckBox>(*d, "cbEnableFeeding")->setChecked(true);
    ok(*d);
    bool enable = false;
    ASSERT_TRUE(device.GetBool("Feeder_Enable", enable));
    EXPECT_TRUE(enable);
}

// Feeding is switched on first, so that there is a change to be dropped.
TEST_F(FeederOptionsDialog, CancelStoresAndSendsNothing)
{
    auto d = open();
    w<QCheckBox>(*d, "cbEnableFeeding")->setChecked(true);
    w<QDialogButtonBox>(*d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(device.Settings.isEmpty());
    EXPECT_FALSE(document.feeder.enable);
    EXPECT_TRUE(recorder.types.isEmpty());
}

TEST_F(FeederOptionsDialog, LoadsOnTheFirstShowOnly)
{
    auto d = open();
    w<QSpinBox>(*d, "sbRepeatCount")->setValue(9);
    d->hide();
    // Changed while the dialog is hidden: a second load would show 2 in place of the typed 9.
    device.SetInt("Feeder_RepeatCount", 2);
    d->show();
    EXPECT_EQ(w<QSpinBox>(*d, "sbRepeatCount")->value(), 9);
}

TEST_F(FeederOptionsDialog, AStoredTypeOutsideTheListShowsJobHeight)
{
    device.SetInt("Feeder_DistanceType", 7);
    auto d = open();
    // A combo box without a valid selection reports -1, so 0 shows that the dialog falls back to
    // the first entry.
    EXPECT_EQ(w<QComboBox>(*d, "cbDistanceType")->currentIndex(), 0);
}

} // namespace
