// The focus calibration wizard: the card's job and its height shift for the metal tray, the
// machine detection on the first page, and the offset the values page stores.
#include "Kivlaser2CalibrateWizard.h"

#include "DeviceProfile.h"
#include "KivlaserEnterCalibratePage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Z values of a job, in order.
QList<int> zValues(const QByteArray &job)
{
    // Digits count only when they stand directly after a capital Z: "G0 Z50" gives 50, while
    // "Z-10" or "z3" gives nothing.
    QList<int> values;
    const QRegularExpression z(QStringLiteral("Z(\\d+)"));
    auto it = z.globalMatch(QString::fromLatin1(job));
    while (it.hasNext())
        values.append(it.next().captured(1).toInt());
    return values;
}

// Wires a wizard to a profile and to recording callbacks. jobs, flags and uploads grow together,
// so the same index in all three describes one sent job. profile is declared before wizard and so
// outlives it, which matters because the wizard reads the profile again on later page entries.
struct WizardRig
{
    WizardRig()
    {
        wizard.setDevice(&profile);
        // present is read at each call, so a test plugs the machine in or out just by assigning
        // the field.
        wizard.machinePresent = [this] { return present; };
        wizard.sendRawJob = [this](const QByteArray &bytes, int flag, bool upload) {
            jobs.append(bytes);
            flags.append(flag);
            uploads.append(upload);
        };
    }
    QAbstractButton *next() { return wizard.button(QWizard::NextButton); }
    QLabel *status() { return wizard.findChild<QLabel *>(QStringLiteral("lblConnectStatus")); }
    // Waits for the detection tick to show the machine's state.
    bool detected(bool state)
    {
        // qWaitFor runs the event loop, which lets the detection timer fire, and gives up after 30
        // seconds. The button and the label must agree at the same moment, so a half-updated page
        // does not pass.
        return QTest::qWaitFor([&] { return next()->isEnabled() == state && status()->text().startsWith(state ? "Kivlaser detected" : "Kivlaser not detected"); }, 30000);
    }

    DeviceProfile profile;
    bool present = true;
    Kivlaser2CalibrateWizard wizard;
    QList<QByteArray> jobs;
    QList<int> flags;
    QList<bool> uploads;
};

} // namespace

TEST(KivlaserCalibration, HeightsAfterZAreRaisedExceptThePark)
{
    // Each capital Z with digits after it gets 16 added, except when the whole number is 50. In
    // "Z5 Z50 Z500" that gives 21, 50 and 516, so Z500 is not mistaken for the park height by its
    // first digits. For "Z1.5" the 1 becomes 17 and ".5" stays as text.
    const struct
    {
        QByteArray in, out;
    } cases[] = {
        {"G0 X218 Y136 Z0\r\n", "G0 X218 Y136 Z16\r\n"},
        {"G1 X282 Z16 F1000\r\n", "G1 X282 Z32 F1000\r\n"},
        {"G0 Z50\r\n", "G0 Z50\r\n"},
        {"G0 Z5 Z50 Z500\n", "G0 Z21 Z50 Z516\n"},
        {"G0 Z-10\n", "G0 Z-10\n"},   // no digits right after Z
        {"G0 Z1.5\n", "G0 Z17.5\n"},  // only the whole part is read
        {"g0 z3 ; Zentrel\n", "g0 z3 ; Zentrel\n"},
        {"Z", "Z"},
        {"Z99999999999999999999", "Z99999999999999999999"}, // never a height: left alone
    };
    for (const auto &c : cases)
        EXPECT_EQ(Kivlaser2CalibrateWizard::RaiseZ(c.in, 16), c.out) << c.in.constData();
}

TEST(KivlaserCalibration, TheCardJob)
{
    const QByteArray mats = Kivlaser2CalibrateWizard::CalibrationJob(false);
    ASSERT_FALSE(mats.isEmpty());
    ASSERT_TRUE(mats.endsWith("\r\n"));
    // Only the last line feed is cut off, so split() makes no empty last entry while the final
    // line still keeps its carriage return for the check below.
    const QList<QByteArray> lines = mats.left(mats.size() - 1).split('\n');
    ASSERT_EQ(lines.size(), 420);
    for (const QByteArray &line : lines)
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
    // Compares whole lines including the carriage return, so "M3" cannot be satisfied by a longer
    // line that merely begins with it.
    const auto has = [&](const char *line) { return lines.contains(QByteArray(line) + '\r'); };
    for (const char *line : {"G00 G17 G40 G21 G54", "G90", "G4 P1", "M3", "G0 X218 Y136 Z0", "G1 X282 Z16 F1000 S.80",
                             "G0 X218 Y140 Z0", "G0 X222 Y155 Z1", "G0 X258 Y140 Z10", "G1 Y157 F1000 S.80",
                             "G0 X282 Y140 Z16", "G1 S0", "M5", "G0 Z50", "G0 X0 Y300"})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_EQ(lines.last(), QByteArray("M2\r"));
    // Heights are the 17 line heights and the park height alone.
    for (int z : zValues(mats))
        EXPECT_TRUE((z >= 0 && z <= 16) || z == 50) << z;

    const QByteArray tray = Kivlaser2CalibrateWizard::CalibrationJob(true);
    const QList<int> before = zValues(mats);
    const QList<int> after = zValues(tray);
    // The loop below uses one index for both lists, so equal sizes are a precondition and not just
    // a result.
    ASSERT_EQ(before.size(), after.size());
    // The tray job must differ by 16 in each height but the park: 0 becomes 16, 16 becomes 32, and
    // 50 stays 50.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after.at(i), before.at(i) == 50 ? 50 : before.at(i) + 16) << i;
    // The two lines are searched as one piece, which also proves that they follow each other
    // directly. They are Z0 and Z16 of the plain job, raised.
    EXPECT_TRUE(tray.contains("G0 X218 Y136 Z16\r\nG1 X282 Z32 F1000 S.80\r\n"));
    EXPECT_EQ(tray.count('\n'), 420);
}

TEST(KivlaserCalibration, FirstPageWaitsForTheMachine)
{
    WizardRig rig;
    // Set before show(), so the first detection already finds no machine.
    rig.present = false;
    rig.wizard.show();
    EXPECT_EQ(rig.wizard.windowTitle(), QStringLiteral("Kivlaser2 Calibration"));
    ASSERT_TRUE(rig.detected(false));
    EXPECT_EQ(rig.status()->text(), QStringLiteral("Kivlaser not detected. Ensure it is turned on and connected via USB."));
    rig.present = true;
    ASSERT_TRUE(rig.detected(true));
    EXPECT_EQ(rig.status()->text(), QStringLiteral("Kivlaser detected. You are ready to start the calibration process."));
    rig.present = false;
    ASSERT_TRUE(rig.detected(false));
    // Detection coming and going must not send anything to the machine by itself.
    EXPECT_TRUE(rig.jobs.isEmpty());
}

TEST(KivlaserCalibration, TheJobGoesOutOnEachEntryOfTheValuesPage)
{
    WizardRig rig;
    rig.profile.SetFloat("CalibrationZOffset", 2.0f);
    rig.wizard.show();
    ASSERT_TRUE(rig.detected(true));
    // Index 1 selects the metal tray and so CalibrationJob(true); index 0, chosen further down,
    // selects CalibrationJob(false).
    rig.wizard.findChild<QComboBox *>(QStringLiteral("cbSupportHeight"))->setCurrentIndex(1);
    // Four steps lead from the first page to the values page, and arriving there sends the job.
    for (int i = 0; i < 4; ++i)
        rig.wizard.next();
    ASSERT_EQ(rig.wizard.currentId(), Kivlaser2CalibrateWizard::ValuesPage);
    // Must stop the test when it fails, since first() below needs a list that is not empty.
    ASSERT_EQ(rig.jobs.size(), 1);
    EXPECT_EQ(rig.jobs.first(), Kivlaser2CalibrateWizard::CalibrationJob(true));
    EXPECT_EQ(rig.flags.first(), 1);
    EXPECT_FALSE(rig.uploads.first());

    auto *vertical = rig.wizard.findChild<QDoubleSpinBox *>(QStringLiteral("sbCalibrateVertical"));
    auto *horizontal = rig.wizard.findChild<QDoubleSpinBox *>(QStringLiteral("sbCalibrateHorizontal"));
    EXPECT_DOUBLE_EQ(vertical->value(), 2.0);
    EXPECT_DOUBLE_EQ(horizontal->value(), 2.0);
    // Leaving and entering the page again sends a second job, built from the support height chosen
    // at that time and not from the one used before.
    rig.wizard.back();
    rig.wizard.findChild<QComboBox *>(QStringLiteral("cbSupportHeight"))->setCurrentIndex(0);
    rig.wizard.next();
    ASSERT_EQ(rig.jobs.size(), 2);
    EXPECT_EQ(rig.jobs.last(), Kivlaser2CalibrateWizard::CalibrationJob(false));

    // Typed only after the page was entered for the second time, because each entry fills both
    // boxes from the profile and would overwrite them.
    vertical->setValue(3.0);
    horizontal->setValue(4.0);
    // One significant digit in a field of four.
    EXPECT_EQ(rig.wizard.findChild<QLabel *>(QStringLiteral("lblComputedCalibration"))->text(),
              QStringLiteral("Computed calibration value:    4 mm"));
    // Leaving the page stores the mean of both boxes, (3.0 + 4.0) / 2 = 3.5. The label rounds this
    // to 4 for display, but the stored value keeps its fraction.
    rig.wizard.next();
    float stored = 0.0f;
    ASSERT_TRUE(rig.profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 3.5f);
    // Cancelling now keeps the profile's value; the wizard writes nothing to the machine itself.
    rig.wizard.reject();
    ASSERT_TRUE(rig.profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 3.5f);
    EXPECT_EQ(rig.jobs.size(), 2);
}

// No offset is stored here, so the label carries neither a number nor a unit.
TEST(KivlaserCalibration, AZeroOffsetLeavesThePlainLabel)
{
    WizardRig rig;
    rig.wizard.show();
    ASSERT_TRUE(rig.detected(true));
    for (int i = 0; i < 4; ++i)
        rig.wizard.next();
    EXPECT_EQ(rig.wizard.findChild<QLabel *>(QStringLiteral("lblComputedCalibration"))->text(),
              QStringLiteral("Computed calibration value:"));
    // A stored value beyond the boxes' range is clamped.
    rig.wizard.back();
    // Changed while another page is current, so the next entry has to read it anew. 40 lies above
    // the box's maximum and shows as 15.
    rig.profile.SetFloat("CalibrationZOffset", 40.0f);
    rig.wizard.next();
    EXPECT_DOUBLE_EQ(rig.wizard.findChild<QDoubleSpinBox *>(QStringLiteral("sbCalibrateVertical"))->value(), 15.0);
}
