// A new Kivlaser 2 / Core owner calibrates the focus: the calibration command, the wizard and the
// protocol, against a firmware peer on a pseudo-terminal that keeps the card's files.
#include "DeviceProfile.h"
#include "DialogLauncher.h"
#include "DialogScript.h"
#include "Kivlaser2CalibrateWizard.h"
#include "KivlaserCommands.h"
#include "KivlaserPtyLink.h"
#include "Protocol_Kivlaser2.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The using-declaration makes StopThread public here, so that code outside the class, such as the
// link template that takes this type, can call it.
class TestKivlaser2 : public Protocol_Kivlaser2
{
public:
    using Protocol_Kivlaser2::StopThread;
};

} // namespace

TEST(KivlaserCalibrationEndToEnd, MetalTrayCardAndTheOffsetOnTheCard)
{
    KivlaserPtyLink<TestKivlaser2> link;
    ASSERT_TRUE(link.connect());
    TestKivlaser2 &protocol = link.protocol;
    KivlaserPeer &peer = *link.peer;
    DeviceProfile &profile = link.profile;
    Connection_Serial_Async &serial = link.serial;
    protocol.storage.settleMs = 200;
    // A new machine: no focus file on its card yet (connect reset the peer's job).

    DialogLauncher launcher;
    // Set inside the wizard's timer callback and read after calibrate() returns. An ASSERT in that
    // callback leaves just the lambda, so this flag is how the test body learns that the script
    // stopped early.
    bool jobSeen = false;
    launcher.add(QStringLiteral("Kivlaser2CalibrateWizard"), [&](const DialogLauncher::Inputs &in) {
        auto *wizard = new Kivlaser2CalibrateWizard(in.parent);
        wizard->setDevice(in.device);
        wizard->machinePresent = [&] { return serial.IsOpen(); };
        wizard->sendRawJob = [&](const QByteArray &bytes, int flag, bool) { in.protocol->SendJob(bytes, flag, false); };
        // The zero timer lets the factory return the wizard first; the steps then run from the
        // event loop. The wizard is captured by value because the local pointer is gone by then,
        // while the other captures live in the test body.
        QTimer::singleShot(0, wizard, [&, wizard] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->button(QWizard::NextButton)->isEnabled(); }, 30000));
            wizard->next();
            wizard->next();
            wizard->findChild<QComboBox *>(QStringLiteral("cbSupportHeight"))->setCurrentIndex(1);
            wizard->next();
            wizard->next();
            ASSERT_EQ(wizard->currentId(), Kivlaser2CalibrateWizard::ValuesPage);
            // The whole card reaches the machine, 16 mm higher.
            jobSeen = QTest::qWaitFor(
                [&] {
                    // M2 as the last line means the whole job arrived. The protocol must also be
                    // idle, because the offset is written to the card over the same link once the
                    // wizard finishes.
                    const QList<QByteArray> lines = peer.jobLines();
                    return !lines.isEmpty() && lines.last() == "M2" && protocol.transferDone && !protocol.IsBusy();
                },
                30000);
            // The two readings are averaged: (3.0 + 4.0) / 2 gives the 3.5 expected below on the
            // card and in the profile.
            wizard->findChild<QDoubleSpinBox *>(QStringLiteral("sbCalibrateVertical"))->setValue(3.0);
            wizard->findChild<QDoubleSpinBox *>(QStringLiteral("sbCalibrateHorizontal"))->setValue(4.0);
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
        });
        return wizard;
    });

    KivlaserCommands::Context c;
    c.dialogs = &launcher;
    c.protocol = [&] { return static_cast<Protocol *>(&protocol); };
    c.device = [&] { return &profile; };
    c.machine.readFocusOffset = [](Protocol *p, float &offset) { return p && p->ReadFocusOffset(offset); };
    c.machine.writeFocusOffset = [](Protocol *p, float offset) { return p && p->WriteFocusOffset(offset); };
    KivlaserCommands commands(std::move(c));
    commands.calibrate();

    ASSERT_TRUE(jobSeen);
    const QList<QByteArray> lines = peer.jobLines();
    EXPECT_TRUE(lines.contains("cat /sd/focusdata.txt"));
    EXPECT_TRUE(lines.contains("G0 X218 Y136 Z16"));
    EXPECT_TRUE(lines.contains("G1 X282 Z32 F1000 S.80"));
    EXPECT_TRUE(lines.contains("G0 X282 Y140 Z32"));
    EXPECT_TRUE(lines.contains("G0 Z50"));
    // The corner at Z0 must be missing: the support height moves the card up, it does not add a
    // second pass at the old height.
    EXPECT_FALSE(lines.contains("G0 X218 Y136 Z0"));
    EXPECT_TRUE(lines.contains("upbin /sd/focusdata.txt"));
    const QJsonObject card = QJsonDocument::fromJson(peer.file("/sd/focusdata.txt")).object();
    // 3.5 has an exact binary form, so the value read back from the JSON can be compared without a
    // tolerance.
    EXPECT_EQ(card.value(QStringLiteral("CalibrationZOffset")).toDouble(), 3.5);
    float stored = 0.0f;
    EXPECT_TRUE(profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 3.5f);
}
