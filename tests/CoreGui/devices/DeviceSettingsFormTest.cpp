// The generated form of the device settings dialog, before anything is loaded into it.
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(DeviceSettingsForm, TabsPagesAndLists)
{
    // The dialog gets no profile or protocol and is not shown, so the checks see the initial
    // values of the form alone.
    DeviceSettingsDialog d;
    Ui_DeviceSettingsDialog *ui = d.form();
    EXPECT_EQ(d.objectName(), QStringLiteral("DeviceSettingsDialog"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Device Settings"));
    EXPECT_EQ(d.size(), QSize(657, 710));
    // A wrong count ends the test here, before the loop looks up tabs that may not exist.
    ASSERT_EQ(ui->twTabs->count(), 4);
    const QWidget *pages[] = {ui->tpBasicSettings, ui->tpGCode, ui->tpGenericGCode, ui->tpSimulation};
    const char *titles[] = {"Basic Settings", "GCode", "Custom GCode", "Additional Settings"};
    for (int i = 0; i < 4; ++i) {
        // Position matters as well as presence, because the tests of the kinds expect index 0 to
        // be current after loading.
        EXPECT_EQ(ui->twTabs->widget(i), pages[i]);
        EXPECT_EQ(ui->twTabs->tabText(i), QLatin1String(titles[i]));
    }
    EXPECT_EQ(ui->twTabs->currentIndex(), 0);
    EXPECT_TRUE(ui->twTabs->documentMode());
    EXPECT_EQ(ui->swControllerStack->widget(0), ui->pgGCode);
    EXPECT_EQ(ui->swControllerStack->widget(1), ui->pgDSP);
    EXPECT_EQ(ui->swControllerStack->currentIndex(), 0);

    // The rows are texts with thousands separators, which a plain QString::toInt would reject.
    // Their order matters too: StoredBaudRateTheListLacksShowsAndStoresTheDefault picks row 5 and
    // expects 230400.
    const QStringList rates = {"9,600",   "19,200",  "38,400",  "57,600",    "115,200",   "230,400",
                               "250,000", "460,800", "500,000", "921,600", "1,000,000", "2,000,000"};
    ASSERT_EQ(ui->cbBaudRate->count(), rates.size());
    for (int i = 0; i < rates.size(); ++i)
        EXPECT_EQ(ui->cbBaudRate->itemText(i), rates[i]);
    EXPECT_EQ(ui->cbBaudRate->currentText(), QStringLiteral("115,200"));
    EXPECT_EQ(ui->cbTransferMode->count(), 2);
    EXPECT_EQ(ui->cbTransferMode->itemText(1), QStringLiteral("Synchronous"));
    EXPECT_EQ(ui->cbTransferMode->currentIndex(), 0);

    EXPECT_EQ(ui->twScanOffset->columnCount(), 3);
    EXPECT_EQ(ui->twScanOffset->headerItem()->text(2), QStringLiteral("Initial Offset"));
    EXPECT_EQ(ui->tbIPAddress->inputMask(), QStringLiteral("000.000.000.000;_"));
    // The initial states that hidden boxes store.
    EXPECT_TRUE(ui->cbRelativeZOnly->isChecked());
    // HiddenBoxesStoreTheirInitialStates depends on such states: a box the user never sees still
    // writes its value on OK, so changing one here changes stored profiles.
    EXPECT_TRUE(ui->cbLaserOnWhenFraming->isChecked());
    EXPECT_TRUE(ui->cbFastPause->isChecked());
    EXPECT_TRUE(ui->cbAirAssistM8->isChecked());
    EXPECT_FALSE(ui->cbAirAssistM7->isChecked());
}

// These are the values before loading, which can differ from the defaults shown for an empty
// profile: sbMaxSpeedY starts at 500 here but shows 400 once a profile is loaded.
TEST(DeviceSettingsForm, NumberBoxRanges)
{
    struct Case
    {
        const char *name;
        int decimals; // -1 for an integer box
        // Doubles serve both kinds of box; the integer branch casts them back, and the whole
        // numbers used there lose nothing.
        double minimum, maximum, step, value;
    } cases[] = {
        {"sbMaxSpeedX", 1, 5, 50000, 25, 500},
        {"sbMaxSpeedY", 1, 5, 50000, 25, 500},
        {"sbAccelX", 1, 5, 50000, 25, 3000},
        {"sbScanAccelY", 1, 5, 50000, 25, 3000},
        {"sbRapidSpeed", 1, 5, 50000, 25, 400},
        {"sbCornerTolerance", 3, 0, 1, 0.01, 0.01},
        {"sbCornerSpeed", 2, 0, 100, 1, 1},
        {"sbCutSpeedScale", 1, 5, 500, 5, 100},
        {"sbGlobalSpeedScale", 1, 5, 500, 5, 100},
        {"sbTabPulseWidth", 3, 0.05, 1, 0.025, 0.05},
        {"sbPageWidth", 1, 10, 15000, 10, 10},
        {"sbProcessOffsetX", 2, -1000, 1000, 1, 0},
        {"sbWhiteSkip", 1, 0, 1500, 25, 0},
        {"sbFirePower", 2, 0, 20, 0.5, 0},
        {"sbStartDelay", 1, 0, 60, 1, 0},
        {"sbLaser2OffsetY", 2, -5000, 5000, 5, 0},
        {"sbSValueMax", -1, 0, 100000, 10, 1000},
        {"sbNetworkPort", -1, 0, 65535, 1, 23},
        {"sbToolIndex", -1, 0, 6, 1, 0},
        {"sbNetTimeout", -1, 500, 19999, 250, 5000},
    };
    // One dialog serves all the cases because the loop only reads from it.
    DeviceSettingsDialog d;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decimals < 0) {
            auto *box = d.findChild<QSpinBox *>(QLatin1String(c.name));
            // findChild gives null when the name or the box type does not match, so the test stops
            // before using the pointer.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimum(), int(c.minimum));
            EXPECT_EQ(box->maximum(), int(c.maximum));
            EXPECT_EQ(box->singleStep(), int(c.step));
            EXPECT_EQ(box->value(), int(c.value));
        } else {
            auto *box = d.findChild<QDoubleSpinBox *>(QLatin1String(c.name));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->decimals(), c.decimals);
            // Steps such as 0.025 have no exact binary form, so a few units in the last place are
            // tolerated.
            EXPECT_DOUBLE_EQ(box->minimum(), c.minimum);
            EXPECT_DOUBLE_EQ(box->maximum(), c.maximum);
            EXPECT_DOUBLE_EQ(box->singleStep(), c.step);
            EXPECT_DOUBLE_EQ(box->value(), c.value);
        }
    }
}
