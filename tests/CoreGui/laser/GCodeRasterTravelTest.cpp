#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "GCodeBurnMeter.h"
#include "HandMadePlan.h"
#include "JobParameters.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GRBL.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grey image layer of 100 mm/s burnt at 20 % whatever the grey (Min Power equal to Max, as
// the editor shows 20 = 20): two rows of one 1 mm span each, 2.5 mm of overscan at both ends
// of each row, the second row 0.1 mm up and run backwards.
struct OverscanPlan
{
    explicit OverscanPlan(float minPower, int ditherMode)
    {
        CutSetting *image = plan.setting("Photo", 4, 100.0f, 20.0f);
        image->subLayers.first().minPower = minPower;
        image->ditherMode = ditherMode;
        plan.raw(image,
                 {{7.5f, 10}, {10, 10}, {11, 10}, {13.5f, 10},
                  {13.5f, 10.1f}, {11, 10.1f}, {10, 10.1f}, {7.5f, 10.1f}},
                 {{0, 0}, {1, 2}, {3, 3}, {4, 4}, {5, 6}, {7, 7}},
                 {1, 1, 1, 1, 1, 1, 1, 1});
    }
    QByteArray job(Protocol &p)
    {
        CutBuilder builder;
        builder.output = plan.shapes;
        JobParameters params;
        QByteArray out;
        const bool built = p.GenerateCuts(&builder, params, out, false);
        builder.output.clear(); // the plan owns the shapes
        EXPECT_TRUE(built);
        return out;
    }
    Plan plan;
};

} // namespace

// Overscan and the step between rows never burn, in every dialect of the G-code family and
// every image mode: the two 1 mm spans are all that burns.
TEST(GCodeRasterTravel, OverscanAndRowStepsNeverBurn)
{
    SetDisplayUnits(0);
    struct Mode
    {
        const char *name;
        int ditherMode;
        float minPower;
    } modes[] = {
        {"Grayscale, Min equal to Max", 9, 20.0f},
        {"Grayscale, Min 5", 9, 5.0f},
        {"Grayscale, Min 0", 9, 0.0f},
        {"Threshold", 0, 20.0f},
        {"Dithered", 3, 20.0f},
    };
    int dialects = 0;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        if (!dynamic_cast<Protocol_GCode_Base *>(p.get()))
            continue;
        ++dialects;
        for (const Mode &mode : modes) {
            SCOPED_TRACE(testing::Message() << d->name.toStdString() << ", " << mode.name);
            DeviceProfile profile;
            p->SetDeviceProfile(&profile);
            p->LoadDeviceSettings();
            const QByteArray out = OverscanPlan(mode.minPower, mode.ditherMode).job(*p);
            BurnMeter meter;
            meter.play(out);
            EXPECT_NEAR(meter.burntMm, 2.0, 1e-3) << out.constData();
        }
    }
    EXPECT_GE(dialects, 10);
}

// The GRBL text by hand: the blanks carry S0, the spans S200 of the 1000 scale.
TEST(GCodeRasterTravel, GrblWritesBlanksAtPowerZero)
{
    SetDisplayUnits(0);
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    DeviceProfile profile;
    grbl->SetDeviceProfile(&profile);
    grbl->LoadDeviceSettings();
    const QByteArray out = OverscanPlan(20.0f, 9).job(*grbl);
    EXPECT_TRUE(out.contains("; Layer Photo\nG91\nG1 X2.5F6000S0\nG1 X1S200\nG1 X2.5S0\nG1 Y0.1\n"
                             "G1 X-2.5\nG1 X-1S200\nG1 X-2.5S0\nG90\n"))
        << out.constData();
}

// Clustered rows take the blank travel to a span into the cluster: at power 0 as well.
TEST(GCodeRasterTravel, ClusteredBlanksAreAtPowerZero)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    profile.SetBool("GCodeClustering", true);
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&profile);
    grbl.LoadDeviceSettings();
    grbl.streamThread = new Protocol_GCode_Thread_Grbl(&grbl);
    grbl.streamThread->clusterAnnounced = true;
    grbl.streamThread->clusterSize = 8;
    const QByteArray out = OverscanPlan(20.0f, 9).job(grbl);
    delete grbl.streamThread;
    grbl.streamThread = nullptr;
    ASSERT_TRUE(out.contains("; GCode clustering enabled")) << out.constData();
    BurnMeter meter;
    meter.play(out);
    EXPECT_NEAR(meter.burntMm, 2.0, 1e-3) << out.constData();
    EXPECT_DOUBLE_EQ(meter.highestBurnPower, 200.0);
}
