// The Tivane device information dialog: one refresh once it runs and one per Refresh, and the
// labels showing what the protocol holds after the two requests.
#include "TivaneDeviceInfo.h"

#include "Protocol_Dummy.h"
#include "Protocol_GRBL_Tivane.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A Tivane whose requests answer from the test: each adds its turn to the record.
class AnsweringTivane : public Protocol_GRBL_Tivane
{
public:
    bool ReadDeviceData() override
    {
        requests << QStringLiteral("device");
        if (answers) {
            deviceInfo.name = "Tivane T1";
            deviceInfo.hardwareVersion = "2.0";
            deviceInfo.softwareVersion = QByteArray("1.3.") + QByteArray::number(requests.size());
        }
        return answers;
    }
    bool ReadTemperatures() override
    {
        requests << QStringLiteral("temperatures");
        if (answers) {
            roomTemperature = 21.5f;
            outletTemperature = 22.0f;
            tankTemperature = 19.125f;
        }
        return true;
    }
    bool answers = true;
    QStringList requests;
};

class TivaneDeviceInfoTest : public testing::Test
{
protected:
    QString text(TivaneDeviceInfo &dialog, const char *name)
    {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    AnsweringTivane machine;
};

TEST_F(TivaneDeviceInfoTest, OnlyATivaneIsAsked)
{
    Protocol_Dummy other;
    EXPECT_EQ(TivaneDeviceInfo::tivaneOf(&other), nullptr);
    EXPECT_EQ(TivaneDeviceInfo::tivaneOf(nullptr), nullptr);
    EXPECT_EQ(TivaneDeviceInfo::tivaneOf(&machine), &machine);
}

TEST_F(TivaneDeviceInfoTest, TheFormStartsAtZero)
{
    TivaneDeviceInfo dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tivane"));
    for (const char *name : {"lblName", "lblSoftwareVersion", "lblHardwareVersion", "lblRoomTemp", "lblOutletTemp", "lblTankTemp"}) {
        EXPECT_EQ(text(dialog, name), QStringLiteral("0")) << name;
        EXPECT_EQ(dialog.findChild<QLabel *>(QLatin1String(name))->alignment(), Qt::AlignCenter) << name;
    }
    // Without a protocol the first refresh asks nothing and changes nothing.
    dialog.show();
    QTest::qWait(30);
    EXPECT_EQ(text(dialog, "lblName"), QStringLiteral("0"));
}

// Run as the window runs it: modal, refreshed once it is up, then Refresh twice and OK.
TEST_F(TivaneDeviceInfoTest, ItReadsOnOpeningAndOnEachRefresh)
{
    TivaneDeviceInfo dialog;
    dialog.setProtocol(&machine);
    QStringList shown;
    QTimer::singleShot(100, &dialog, [&] {
        shown << QString::number(machine.requests.size());
        auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("pbRefresh"));
        refresh->click();
        refresh->click();
        shown << text(dialog, "lblName") << text(dialog, "lblHardwareVersion") << text(dialog, "lblSoftwareVersion")
              << text(dialog, "lblRoomTemp") << text(dialog, "lblOutletTemp") << text(dialog, "lblTankTemp");
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Degrees as numbers without trailing zeros and without a unit.
    EXPECT_EQ(shown, (QStringList{"2", "Tivane T1", "2.0", "1.3.5", "21.5", "22", "19.125"}));
    EXPECT_EQ(machine.requests,
              (QStringList{"device", "temperatures", "device", "temperatures", "device", "temperatures"}));
}

// A machine that does not answer: the labels show what the protocol held before.
TEST_F(TivaneDeviceInfoTest, NoAnswerShowsWhatTheProtocolHeld)
{
    machine.answers = false;
    machine.deviceInfo.name = "earlier";
    machine.roomTemperature = 18.25f;
    TivaneDeviceInfo dialog;
    dialog.setProtocol(&machine);
    dialog.refresh();
    EXPECT_EQ(text(dialog, "lblName"), QStringLiteral("earlier"));
    EXPECT_EQ(text(dialog, "lblHardwareVersion"), QString());
    EXPECT_EQ(text(dialog, "lblRoomTemp"), QStringLiteral("18.25"));
    EXPECT_EQ(text(dialog, "lblTankTemp"), QStringLiteral("0"));
}

} // namespace
