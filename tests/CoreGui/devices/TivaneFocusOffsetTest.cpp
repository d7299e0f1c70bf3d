// The Tivane focus offset from the device settings field to the probe's G92 line: stored in the
// profile on OK, the protocol marks its offset stale and the next probe takes the new one.
#include "DeviceProfile.h"
#include "DeviceSettingsDialog.h"
#include "DeviceSettingsTestSupport.h"
#include "DialogScript.h"
#include "Protocol_GRBL_Tivane.h"
#include "ui_DeviceSettingsDialog.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

TEST(TivaneFocusOffset, TheTypedOffsetReachesTheProbeSequence)
{
    DialogScript script;
    DeviceProfile p;
    p.Name = QStringLiteral("Tivane");
    p.Width = 580;
    p.Height = 380;
    Protocol_GRBL_Tivane tivane;
    tivane.deviceInfo.hardwareVersion = "2.0";
    tivane.SetDeviceProfile(&p);
    tivane.LoadZFocusOffset();
    EXPECT_TRUE(tivane.FocusCommand().contains("\nG90G92Z-6.00\n")) << "no stored offset: the default 6 mm";

    const struct
    {
        double typed;
        const char *line;
    } cases[] = {{4.5, "\nG90G92Z-4.50\n"}, {-1.25, "\nG90G92Z1.25\n"}, {80.0, "\nG90G92Z-50.00\n"}};
    for (const auto &c : cases) {
        auto d = openDeviceSettings(p, tivane);
        QDoubleSpinBox *box = d->form()->sbZFocusOffset;
        ASSERT_FALSE(box->isHidden());
        EXPECT_EQ(box->decimals(), 2);
        box->setValue(c.typed); // the box keeps it within -50 to 50 mm
        d->accept();
        EXPECT_TRUE(tivane.zFocusOffsetStale) << c.typed;
        tivane.LoadZFocusOffset();
        EXPECT_TRUE(tivane.FocusCommand().contains(c.line)) << c.typed << ": " << tivane.FocusCommand().constData();
    }
}
