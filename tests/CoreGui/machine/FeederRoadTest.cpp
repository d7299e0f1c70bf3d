// The feeder values a user sets in the Auto-feed settings dialog, followed through the device
// profile and the job road's parameters to the feeder records of the Trocen job.
#include "DeviceProfile.h"
#include "DialogDriving.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "DspTestPlans.h"
#include "FeederOptions.h"
#include "JobParameters.h"
#include "JobRoad.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_Trocen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

using DialogDriving::w;
using DialogDriving::ok;

namespace {

class FeederRoad : public testing::Test
{
protected:
    void SetUp() override
    {
        previousDocument = CurrentDocument;
        CurrentDocument = &document;
        SetDisplayUnits(0);
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
        JobRoad::Context c;
        c.document = [this] { return &document; };
        c.protocol = [this] { return &trocen; };
        c.device = [this] { return &device; };
        road = std::make_unique<JobRoad>(std::move(c));
        plan.layers.append(cutLayer());
        plan.paths.append(polyline(0, {{0, 0}, {10, 0}}));
    }
    void TearDown() override { CurrentDocument = previousDocument; }

    ProjectDocument *previousDocument = nullptr;
    ProjectDocument document;
    DeviceProfile device;
    Protocol_Trocen trocen;
    DialogScript script;
    std::unique_ptr<JobRoad> road;
    DspCutPlan plan;
};

// Each row is what the user enters; the fields hold it to what the controller takes, and the
// job carries repeat, feed (um) and wait (ms), worked out by hand.
TEST_F(FeederRoad, FieldsReachTheTrocenJobHeldToTheirRange)
{
    const struct
    {
        const char *what;
        double delaySecs;
        int repeat;
        double manualMm, adjustMm;
        double shownDelay;
        qint32 r, f, t;
    } rows[] = {
        {"a negative wait holds at 0", -1000.0, 2, 100.0, 0.0, 0.0, 2, 100000, 0},
        {"plain values", 2.5, 3, 250.5, -0.5, 2.5, 3, 250000, 2500},
        {"a wait beyond 1000 s holds at 1000 s", 5000.0, 1, 40.0, 2.0, 1000.0, 1, 42000, 1000000},
        {"the most repeats", 0.25, 999999, 40.0, 0.0, 0.25, 999999, 40000, 250},
        {"a repeat count beyond the most holds", 0.25, 5000000, 40.0, 0.0, 0.25, 999999, 40000, 250},
        // 10 - 20 mm is no feed: the job goes without feeder.
        {"an adjustment that leaves no feed", 1.0, 4, 10.0, -20.0, 1.0, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        {
            FeederOptions dialog;
            dialog.setDevice(&device);
            dialog.setProtocol(&trocen);
            dialog.show();
            ASSERT_FALSE(w<QDoubleSpinBox>(dialog, "sbFeedDelay")->isHidden());
            ASSERT_FALSE(w<QLabel>(dialog, "lblFeedDelay")->isHidden());
            w<QCheckBox>(dialog, "cbEnableFeeding")->setChecked(true);
            w<QComboBox>(dialog, "cbDistanceType")->setCurrentIndex(FeederSettings::Distance_Manual);
            w<QDoubleSpinBox>(dialog, "sbDistance")->setValue(row.manualMm);
            w<QDoubleSpinBox>(dialog, "sbDistanceAdjust")->setValue(row.adjustMm);
            w<QSpinBox>(dialog, "sbRepeatCount")->setValue(row.repeat);
            w<QDoubleSpinBox>(dialog, "sbFeedDelay")->setValue(row.delaySecs);
            EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(dialog, "sbFeedDelay")->value(), row.shownDelay);
            ok(dialog);
        }
        float stored = -1.0f;
        ASSERT_TRUE(device.GetFloat("Feeder_FeedDelay", stored));
        EXPECT_FLOAT_EQ(stored, float(row.shownDelay));

        JobParameters params;
        road->jobParameters(params, JobRoad::Panel(), Point2(0, 0), 0.0f, Rect2(0, 0, 10, 1));
        QByteArray job;
        ASSERT_TRUE(trocen.GenerateJob(plan, params, job, false));
        const QVector<QByteArray> cmds = commands(job);
        EXPECT_EQ(find(cmds, {0xE8, 0x06}).value(0), bytes({0xE8, 0x06}) + abs35(row.r) + abs35(row.f));
        EXPECT_EQ(find(cmds, {0xE8, 0x10}).value(0), bytes({0xE8, 0x10}) + abs35(row.t));
    }
}

// A profile edited by hand, or written before the wait was held, still carries a negative
// wait: the job does not.
TEST_F(FeederRoad, ANegativeWaitStoredInTheDeviceNeverReachesTheJob)
{
    device.SetBool("Feeder_Enable", true);
    device.SetInt("Feeder_DistanceType", FeederSettings::Distance_Manual);
    device.SetFloat("Feeder_ManualDistance", 30.0f);
    device.SetInt("Feeder_RepeatCount", 2);
    device.SetFloat("Feeder_FeedDelay", -1000.0f);
    JobParameters params;
    road->jobParameters(params, JobRoad::Panel(), Point2(0, 0), 0.0f, Rect2(0, 0, 10, 1));
    QByteArray job;
    ASSERT_TRUE(trocen.GenerateJob(plan, params, job, false));
    const QVector<QByteArray> cmds = commands(job);
    EXPECT_EQ(find(cmds, {0xE8, 0x06}).value(0), bytes({0xE8, 0x06}) + abs35(2) + abs35(30000));
    EXPECT_EQ(find(cmds, {0xE8, 0x10}).value(0), bytes({0xE8, 0x10}) + abs35(0));

    // The dialog shows it as no wait and stores that on OK.
    FeederOptions dialog;
    dialog.setDevice(&device);
    dialog.setProtocol(&trocen);
    dialog.show();
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(dialog, "sbFeedDelay")->value(), 0.0);
    ok(dialog);
    float stored = -1.0f;
    ASSERT_TRUE(device.GetFloat("Feeder_FeedDelay", stored));
    EXPECT_FLOAT_EQ(stored, 0.0f);
}

} // namespace
