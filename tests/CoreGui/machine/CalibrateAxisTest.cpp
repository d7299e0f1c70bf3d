/*
 * Drives the two calibration dialogs through their named widgets and checks the corrected value,
 * its display and what reaches the machine. For CalibrateAxis, a test opens the dialog on a map of
 * setting values, enters a requested and an actual distance, presses a button and then reads the
 * recorded writes. Preferences held by the fixture carry the last axis and distance from one
 * dialog to the next. The single-axis dialog is given no protocol; it only proposes a value from
 * the requested, measured and current ones.
 */
#include "CalibrateAxis.h"
#include "CalibrateSingleAxisDialog.h"

#include "DialogDriving.h"
#include "DialogScript.h"
#include "Prefs.h"
#include "Protocol_Dummy.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using DialogDriving::w;

namespace {

// Keeps every settings write; step-per-distance unless it divides.
class CalibrationProtocol : public Protocol_Dummy
{
public:
    // Recorded before the answer is given, so a refused write is in the list as well. Each entry
    // is one call, so the size counts calls rather than settings.
    bool WriteSettings(const QMap<int, QVariant> &v) override
    {
        writes.append(v);
        return writeOk;
    }
    bool CalibrationDivides() override { return divides; }
    QVector<QMap<int, QVariant>> writes;
    bool divides = false;
    bool writeOk = true;
};

// Owns what a dialog only borrows: the preferences and the protocol go in as plain pointers, so a
// Calibration has to outlive the dialogs it opened. Declaring it before them gives that order.
struct Calibration
{
    Calibration() { GlobalPrefs = &prefs; }
    ~Calibration() { GlobalPrefs = nullptr; }

    // values maps setting numbers to controller values, and axes maps axis names to setting
    // numbers. An axis whose number is missing from values has no value in the controller.
    std::unique_ptr<CalibrateAxis> open(const QMap<int, QVariant> &values, const QMap<QString, quint16> &axes)
    {
        QMap<QString, QString> names;
        for (auto it = axes.constBegin(); it != axes.constEnd(); ++it)
            names.insert(it.key(), QStringLiteral("steps %1").arg(it.key()));
        auto d = std::make_unique<CalibrateAxis>(values, axes, names, &protocol);
        d->setPrefs(&prefs);
        return d;
    }
    // Nothing asks for a recalculation here; the dialog has to follow the changes of the two spin
    // boxes.
    static void distances(CalibrateAxis &d, double requested, double actual)
    {
        w<QDoubleSpinBox>(d, "dsReqDist")->setValue(requested);
        w<QDoubleSpinBox>(d, "dsActDist")->setValue(actual);
    }
    static QStringList lines(CalibrateAxis &d)
    {
        QStringList out;
        auto *list = w<QListWidget>(d, "listChanges");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    Prefs prefs;
    CalibrationProtocol protocol;
};

// These are the GRBL settings for steps per millimetre; the same numbers key the values passed to
// open() and the maps written.
const QMap<QString, quint16> grblAxes{{"X", 100}, {"Y", 101}, {"Z", 102}};

} // namespace

TEST(CalibrateAxis, TheNewValueFollowsTheRatioOfRequestedToActual)
{
    // Steps per distance are multiplied by requested / actual, a step length is divided by it.
    // With 100 asked and 101 moved, 80 steps shrink to 79.2079 while a length of 7.5 grows to
    // 7.575.
    const struct
    {
        const char *name;
        bool divides;
        double current;
        double expected;
        const char *shown;
        const char *line;
    } cases[] = {
            // 100 / 101 * 80 and 7.5 / (100 / 101), by hand.
            {"steps per distance", false, 80.0, 80.0 * 100.0 / 101.0, "79.2079", "X: 80 -> 79.2079"},
            {"step length", true, 7.5, 7.575, "7.575", "X: 7.5 -> 7.575"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Calibration f;
        f.protocol.divides = c.divides;
        auto d = f.open({{100, c.current}}, {{"X", 100}});
        Calibration::distances(*d, 100.0, 101.0);
        EXPECT_NEAR(d->newValue("X"), c.expected, 1e-9);
        EXPECT_EQ(w<QLabel>(*d, "lblNewSteps")->text(), QLatin1String(c.shown));
        EXPECT_EQ(Calibration::lines(*d), QStringList{QLatin1String(c.line)});
        EXPECT_TRUE(w<QPushButton>(*d, "pbWrite")->isEnabled());
        w<QPushButton>(*d, "pbWrite")->click();
        ASSERT_EQ(f.protocol.writes.size(), 1);
        // The label and the list show at most six significant digits, but the controller must get
        // the unrounded result.
        EXPECT_DOUBLE_EQ(f.protocol.writes.first().value(100).toDouble(), c.expected) << "full precision";
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST(CalibrateAxis, NothingQueuedLeavesWriteDisabled)
{
    Calibration f;
    auto d = f.open({{100, 80.0}, {101, 80.0}}, grblAxes);
    EXPECT_EQ(w<QLabel>(*d, "lblCurSteps")->text(), QStringLiteral("80"));
    EXPECT_EQ(w<QLabel>(*d, "lblCurStepsHeader")->text(), QStringLiteral("Current steps X"));
    EXPECT_EQ(w<QLabel>(*d, "lblNewStepsHeader")->text(), QStringLiteral("New steps X"));
    EXPECT_EQ(Calibration::lines(*d), QStringList{"No Current Calibration Changes"});
    EXPECT_FALSE(w<QPushButton>(*d, "pbWrite")->isEnabled());
    // Z has no value in the controller: it calibrates from 0 and never queues.
    w<QComboBox>(*d, "cbAxis")->setCurrentText("Z");
    // 0 x 100 / 50 is still 0, so there is no change to queue.
    Calibration::distances(*d, 100.0, 50.0);
    EXPECT_EQ(Calibration::lines(*d), QStringList{"No Current Calibration Changes"});
}

TEST(CalibrateAxis, SeveralAxesGoInOneWriteInNameOrder)
{
    Calibration f;
    auto d = f.open({{100, 80.0}, {101, 160.0}, {102, 400.0}}, grblAxes);
    // Moving twice the requested distance halves X from 80 to 40; moving half of it doubles Y from
    // 160 to 320. Z has a value but is not adjusted, so setting 102 must stay out of the write.
    Calibration::distances(*d, 100.0, 200.0);
    w<QComboBox>(*d, "cbAxis")->setCurrentText("Y");
    Calibration::distances(*d, 100.0, 50.0);
    EXPECT_EQ(Calibration::lines(*d), (QStringList{"X: 80 -> 40", "Y: 160 -> 320"}));
    // Back on X its own result and actual distance are still there.
    w<QComboBox>(*d, "cbAxis")->setCurrentText("X");
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "dsActDist")->value(), 200.0);
    EXPECT_EQ(w<QLabel>(*d, "lblNewSteps")->text(), QStringLiteral("40"));
    w<QPushButton>(*d, "pbWrite")->click();
    ASSERT_EQ(f.protocol.writes.size(), 1);
    EXPECT_EQ(f.protocol.writes.first(), (QMap<int, QVariant>{{100, 40.0}, {101, 320.0}}));
    // X is the axis on show when Write is pressed, and that one is remembered, not the last one
    // adjusted.
    EXPECT_EQ(f.prefs.calibrationAxis, QStringLiteral("X"));
}

TEST(CalibrateAxis, StartingDistancesFollowTheDisplayUnits)
{
    // Axis names are case-sensitive: the capital Z gets the short starting distance, while z
    // starts like X.
    const QMap<QString, quint16> axes{{"X", 100}, {"Z", 102}, {"z", 103}, {"A", 104}};
    const struct
    {
        int units;
        double x, z, lowerZ;
    } cases[] = {{0, 200, 25, 200}, {1, 200, 25, 200}, {2, 8, 1, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        // The preferences remember the last distance, so a new fixture per case keeps one case
        // from setting the start of the next.
        Calibration f;
        f.prefs.unitsValue = c.units;
        auto d = f.open({{100, 80.0}}, axes);
        const QPair<const char *, double> expected[] = {{"X", c.x}, {"Z", c.z}, {"z", c.lowerZ}};
        for (const auto &e : expected) {
            w<QComboBox>(*d, "cbAxis")->setCurrentText(QLatin1String(e.first));
            EXPECT_EQ(w<QDoubleSpinBox>(*d, "dsReqDist")->value(), e.second) << e.first;
            EXPECT_EQ(w<QDoubleSpinBox>(*d, "dsActDist")->value(), e.second) << e.first;
        }
    }
}

TEST(CalibrateAxis, AReopenedDialogStartsOnTheLastAxisAndDistance)
{
    Calibration f;
    {
        // This dialog is destroyed at the end of the block, so the axis and distance can only come
        // back through what outlives it. Cancel discards the correction but still keeps both.
        auto d = f.open({{100, 80.0}, {101, 80.0}}, grblAxes);
        EXPECT_EQ(w<QComboBox>(*d, "cbAxis")->currentText(), QStringLiteral("X"));
        w<QComboBox>(*d, "cbAxis")->setCurrentText("Y");
        Calibration::distances(*d, 150.0, 149.0);
        w<QPushButton>(*d, "pbCancel")->click();
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(f.protocol.writes.isEmpty());
    auto d = f.open({{100, 80.0}, {101, 80.0}}, grblAxes);
    EXPECT_EQ(w<QComboBox>(*d, "cbAxis")->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "dsReqDist")->value(), 150.0);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "dsActDist")->value(), 150.0) << "the actual distance starts equal";
}

TEST(CalibrateAxis, ARefusedWriteWarnsAndStaysOpen)
{
    Calibration f;
    f.protocol.writeOk = false;
    auto d = f.open({{100, 80.0}}, {{"X", 100}});
    Calibration::distances(*d, 100.0, 101.0);
    // Has to exist before the click, so that it can take the warning the click brings up.
    DialogScript script;
    w<QPushButton>(*d, "pbWrite")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Calibrate Axis"));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(Calibration::lines(*d), QStringList{"X: 80 -> 79.2079"}) << "still queued for another try";
}

TEST(CalibrateSingleAxisDialog, AdjustsByRequestedOverMeasured)
{
    CalibrateSingleAxisDialog d;
    EXPECT_TRUE(w<QLabel>(d, "lblTitle")->text().isEmpty());
    d.setAxisLabel("Galvo 1 X");
    d.setCurrentValue(1.2);
    w<QDoubleSpinBox>(d, "sbMeasured")->setValue(98.0);
    EXPECT_NEAR(d.adjustedValue(), 100.0 / 98.0 * 1.2, 1e-12); // 1.2244897...
    // The box rounds to two decimals, while adjustedValue() keeps the full result.
    EXPECT_EQ(w<QDoubleSpinBox>(d, "sbAdjusted")->text(), QStringLiteral("1.22"));
    EXPECT_FALSE(w<QDoubleSpinBox>(d, "sbAdjusted")->isEnabled());
    // Measured is the divisor, so 0 has to give 0 instead of an infinite value.
    w<QDoubleSpinBox>(d, "sbMeasured")->setValue(0.0);
    EXPECT_EQ(d.adjustedValue(), 0.0);
}

// The value the galvo settings hand over: the proposal is requested / measured x current, shown
// with two decimals, and 0 while nothing is measured. The measured length starts at 100.
TEST(CalibrateSingleAxisDialog, SetCurrentValueProposesTheCorrection)
{
    struct Case
    {
        const char *name;
        double measured;
        double current;
        double adjusted;
        const char *shown;
    };
    const Case cases[] = {
        {"98 of 100 measured", 98.0, 50.0, 5000.0 / 98.0, "51.02"}, // 51.0204...
        {"nothing measured yet", 0.0, 50.0, 0.0, "0.00"},
        {"as requested", 100.0, 50.0, 50.0, "50.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalibrateSingleAxisDialog d;
        EXPECT_EQ(w<QDoubleSpinBox>(d, "sbRequested")->value(), 100.0);
        EXPECT_EQ(w<QDoubleSpinBox>(d, "sbMeasured")->value(), 100.0);
        // Measured is set before current here, the reverse of the test above, so a change of
        // either has to renew the proposal.
        w<QDoubleSpinBox>(d, "sbMeasured")->setValue(c.measured);
        d.setCurrentValue(c.current);
        EXPECT_EQ(w<QDoubleSpinBox>(d, "sbCurrent")->text(), QStringLiteral("50.00"));
        EXPECT_NEAR(d.adjustedValue(), c.adjusted, 1e-12);
        EXPECT_EQ(w<QDoubleSpinBox>(d, "sbAdjusted")->text(), QLatin1String(c.shown));
    }
}
