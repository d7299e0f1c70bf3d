// The device settings dialog: scanning offsets, hidden pages, X/Y swap and the units of every
// speed and acceleration from the boxes to the stored profile.
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "DialogScript.h"
#include "DisplayUnits.h"
#include "MachineDynamics.h"
#include "Protocol_Dummy.h"

#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <climits>

namespace {

// A controller that reports its limits.
class ReportingProtocol : public Protocol_Dummy
{
public:
    // Offers the controller read that ShowFillsFromTheProfileAndReadsTheController triggers
    // through its button.
    bool CanReadMachineDynamics() override { return true; }
    bool ReadMachineDynamics(MachineDynamics &d) override
    {
        // Resetting first gives the other fields their struct defaults whatever the caller passed
        // in. 250 and 125 differ from the defaults of 500 and 400, so a box showing them can only
        // have got them from this read.
        d = MachineDynamics();
        d.maxSpeedX = 250;
        d.rapidSpeed = 125;
        return true;
    }
};

// The dialog holds plain pointers to the profile and the protocol. Both are declared before it, so
// they are destroyed after it.
class SettingsDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // The display unit is a global setting that several tests change, so it is put back to 0
        // before and after every test.
        SetDisplayUnits(0);
        profile.Name = QStringLiteral("GRBL");
        profile.DisplayName = QStringLiteral("Shop");
        profile.Width = 400;
        profile.Height = 300;
        dialog.profile = &profile;
        dialog.protocol = &protocol;
    }
    void TearDown() override { SetDisplayUnits(0); }
    QVector<float> speeds() const
    {
        // Keeps the list's own order, so one comparison checks both which speeds are present and
        // that they are sorted.
        QVector<float> out;
        for (const ScanOffset &e : dialog.scanOffsets)
            out.append(e.Speed);
        return out;
    }

    DeviceProfile profile;
    ReportingProtocol protocol;
    DeviceSettingsDialog dialog;
};

} // namespace

TEST_F(SettingsDialog, OffsetsStaySortedAndAnEqualSpeedReplaces)
{
    // 200 lands in the middle, 50 at the front and 400 at the end. 300 is already there, so the
    // list stays two entries long.
    struct Case
    {
        float speed;
        QVector<float> expected;
    } cases[] = {
        {200, {100, 200, 300}},
        {300, {100, 300}},
        {50, {50, 100, 300}},
        {400, {100, 300, 400}},
    };
    for (const Case &c : cases) {
        // insertScanOffset changes the list in place, so each case starts again from the same two
        // entries.
        dialog.scanOffsets = {{100, 0.1f, 0}, {300, 0.3f, 0}};
        dialog.insertScanOffset({c.speed, 9.0f, 1.0f});
        EXPECT_EQ(speeds(), c.expected) << c.speed;
        for (const ScanOffset &e : dialog.scanOffsets) {
            // For the 300 case this shows that the new entry won: the shift is 9.0 and no longer
            // 0.3.
            if (e.Speed == c.speed)
                EXPECT_EQ(e.LineShift, 9.0f);
        }
    }
}

TEST_F(SettingsDialog, OffsetRowsShowDisplayUnits)
{
    // Starting from 100 mm/sec, unit 1 multiplies by 60 to 6000, unit 2 divides by 25.4 to 3.937,
    // shown as 3.9, and unit 3 does both to reach 236.2. The shift is a plain length, so the time
    // part does not touch it: 0.5 / 25.4 gives 0.01969 in both inch units.
    struct Case
    {
        int units;
        const char *speed;
        const char *shift;
    } cases[] = {
        {0, "100.0", "0.500"},
        {1, "6000.0", "0.500"},
        {2, "3.9", "0.01969"},
        {3, "236.2", "0.01969"},
    };
    for (const Case &c : cases) {
        SetDisplayUnits(c.units);
        dialog.scanOffsets = {{100, 0.5f, 0}};
        dialog.refreshScanOffsetTable();
        QTreeWidget *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("twScanOffset"));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QLatin1String(c.speed)) << c.units;
        EXPECT_EQ(tree->topLevelItem(0)->text(1), QLatin1String(c.shift)) << c.units;
        // The row keeps the unconverted speed beside its text. Reading the rounded text back would
        // not do: 3.9 * 25.4 is 99.06, not 100.
        EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toFloat(), 100.0f);
    }
}

TEST_F(SettingsDialog, LargeOffsetIsQuestionedOnlyInInches)
{
    DialogScript script;
    SetDisplayUnits(0);
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    SetDisplayUnits(1);
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    SetDisplayUnits(2);
    // In unit 2 a shift of 0.4 still passes silently, while 0.5 below raises the question.
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.4f, 0}));
    EXPECT_TRUE(script.questions().isEmpty());

    // An answer has to be queued before the call that asks. Choice 1 and a closed box (-1) refuse
    // the offset, 0 and 2 accept it.
    script.answerChoice(1);
    EXPECT_FALSE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    script.answerChoice(-1);
    EXPECT_FALSE(dialog.confirmLargeOffset({100, 0.5f, 0})) << "closed with Escape: not taken";
    script.answerChoice(0);
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    // Choice 2 also silences the question for later calls, so it has to be the last answer tried.
    script.answerChoice(2);
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    ASSERT_EQ(script.questions().size(), 4);
    EXPECT_EQ(script.questions()[0].title, QStringLiteral("Large offset entered"));
    // Not asked again in this run.
    EXPECT_TRUE(dialog.confirmLargeOffset({100, 0.5f, 0}));
    EXPECT_EQ(script.questions().size(), 4);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST(SettingsDialogPages, AHiddenPageIsDestroyedOnceWithTheDialog)
{
    // QPointer turns null when the widget is deleted, so the test can look at the page after the
    // dialog has gone without touching freed memory.
    QPointer<QWidget> page;
    int destroyed = 0;
    {
        DeviceSettingsDialog dialog;
        page = dialog.form()->tpSimulation;
        // The lambda writes to a counter declared outside the inner scope, because the signal
        // fires while the dialog is being destroyed.
        QObject::connect(page, &QObject::destroyed, [&] { ++destroyed; });
        const int before = dialog.form()->twTabs->count();
        dialog.removeTabPage(page);
        // Removing the same page again, or a null page, must change nothing. A second entry in
        // hiddenPages could lead to a second delete.
        dialog.removeTabPage(page);
        dialog.removeTabPage(nullptr);
        EXPECT_EQ(dialog.hiddenPages.size(), 1);
        EXPECT_EQ(dialog.form()->twTabs->count(), before - 1);
        // Taking a page out of a QTabWidget does not delete it, so the dialog has to keep it until
        // its own destruction.
        EXPECT_FALSE(page.isNull());
    }
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST(SettingsDialogDigits, ParseDigits)
{
    // Digits are joined across spaces and other text is skipped. No digits, or a number too large
    // for int, gives 0; INT_MAX itself still fits.
    struct Case
    {
        const char *text;
        int expected;
    } cases[] = {
        {"115200 baud", 115200},
        {"115 200 baud", 115200},
        {"", 0},
        {"auto", 0},
        {"99999999999 baud", 0},
        {"2147483647", INT_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDigits(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST_F(SettingsDialog, SwappingTwiceRestoresEveryValue)
{
    // Showing the dialog loads the 400 x 300 profile into the boxes, so it has to come before the
    // values set below.
    dialog.show();
    Ui_DeviceSettingsDialog *ui = dialog.form();
    // The values differ within each pair and between pairs, so a swap that mixed up two fields
    // would be noticed.
    ui->sbProcessOffsetX->setValue(1);
    ui->sbProcessOffsetY->setValue(2);
    ui->sbFinishPosX->setValue(3);
    ui->sbFinishPosY->setValue(4);
    dialog.userOriginX = 5;
    dialog.userOriginY = 6;
    dialog.swapXYFields();
    EXPECT_EQ(ui->sbPageWidth->value(), 300.0);
    EXPECT_EQ(ui->sbPageHeight->value(), 400.0);
    EXPECT_EQ(ui->sbProcessOffsetX->value(), 2.0);
    EXPECT_EQ(ui->sbFinishPosY->value(), 3.0);
    EXPECT_EQ(dialog.userOriginX, 6.0f);
    // The checks after this second swap mostly read the other half of each pair, so between them
    // the two rounds cover both directions.
    dialog.swapXYFields();
    EXPECT_EQ(ui->sbPageWidth->value(), 400.0);
    EXPECT_EQ(ui->sbProcessOffsetY->value(), 2.0);
    EXPECT_EQ(ui->sbFinishPosX->value(), 3.0);
    EXPECT_EQ(dialog.userOriginY, 6.0f);
}

// The simulation boxes are labelled mm/sec: what the user types is stored as typed in every
// display unit, and an untouched value comes back exactly.
TEST_F(SettingsDialog, SimulationValuesAreMillimetresInEveryDisplayUnit)
{
    for (int units : {0, 1, 2, 3}) {
        SetDisplayUnits(units);
        DeviceProfile p;
        p.DisplayName = QStringLiteral("P");
        DeviceSettingsDialog d;
        d.profile = &p;
        d.protocol = &protocol;
        d.show();
        Ui_DeviceSettingsDialog *ui = d.form();
        // A fresh profile shows 500 in every unit; a conversion to inches would show about 19.7.
        EXPECT_EQ(ui->sbMaxSpeedX->value(), 500.0) << units;
        ui->sbMaxSpeedX->setValue(300);
        ui->sbAccelX->setValue(2000);
        ui->sbCutSpeedScale->setValue(50);
        d.accept();
        MachineDynamics stored;
        stored.readFromProfile(&p);
        EXPECT_EQ(stored.maxSpeedX, 300.0f) << units;
        EXPECT_EQ(stored.maxAccelX, 2000.0f) << units;
        // Exact comparison of untouched values: a trip through a converted and rounded box would
        // shift them slightly.
        EXPECT_EQ(stored.maxSpeedY, 400.0f) << units;
        EXPECT_EQ(stored.cornerTolerance, 0.01f) << units;
        // The box holds a percentage and the profile a factor, so 50 is stored as 0.5.
        EXPECT_EQ(stored.speedFactor, 0.5f);
    }
}

TEST_F(SettingsDialog, ShowFillsFromTheProfileAndReadsTheController)
{
    MachineDynamics d;
    d.rapidSpeed = 200;
    d.writeToProfile(&profile);
    // Stored in descending order on purpose, to show that loading sorts the offsets.
    profile.ReverseIntervals = {{300, 0.3f, 0}, {100, 0.1f, 0}};
    SetDisplayUnits(1);
    dialog.show();
    Ui_DeviceSettingsDialog *ui = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Device settings for Shop"));
    // With unit 1 active a converted box would show 12000 here.
    EXPECT_EQ(ui->sbRapidSpeed->value(), 200.0);
    EXPECT_EQ(speeds(), (QVector<float>{100, 300}));
    EXPECT_EQ(ui->twScanOffset->topLevelItemCount(), 2);
    // The click replaces the values loaded from the profile with those of ReportingProtocol, again
    // without conversion.
    ui->pbReadSimParams->click();
    EXPECT_EQ(ui->sbMaxSpeedX->value(), 250.0);
    EXPECT_EQ(ui->sbRapidSpeed->value(), 125.0);
}
