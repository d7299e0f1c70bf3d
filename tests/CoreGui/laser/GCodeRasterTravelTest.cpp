#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "HandMadePlan.h"
#include "JobParameters.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Plays G-code as a laser-mode controller does and measures how far the head moves with the
// beam on and a power above 0. A power word is an S word, or Q of an analogue output;
// M3/M4/M106 switch the beam on, M5/M107 off; a dialect that writes none of them (an analogue
// output, S alone) has its beam always on. Dialects that write no power word run at the power
// set on the machine, taken as above 0.
struct BurnMeter
{
    double burntMm = 0.0;
    double x = 0.0, y = 0.0;
    bool relative = false;
    bool on = false;
    int motion = 0;        // modal: a line of axis words alone moves as the last G0 or G1
    double power = -1.0;   // unknown until a power word

    void play(const QByteArray &text)
    {
        static const QRegularExpression word(QStringLiteral("([A-Z])\\s*(-?[0-9.]+)"));
        static const QRegularExpression toolOn(QStringLiteral("M0*(3|4|106)(?![0-9])"));
        on = !QString::fromLatin1(text).toUpper().contains(toolOn);
        for (QByteArray line : text.split('\n')) {
            const int comment = line.indexOf(';');
            if (comment >= 0)
                line.truncate(comment);
            const QString l = QString::fromLatin1(line).toUpper();
            double nx = x, ny = y;
            bool moves = false;
            auto it = word.globalMatch(l);
            while (it.hasNext()) {
                const auto m = it.next();
                const QChar letter = m.captured(1).at(0);
                const double v = m.captured(2).toDouble();
                if (letter == QLatin1Char('G')) {
                    if (v == 90)
                        relative = false;
                    else if (v == 91)
                        relative = true;
                    else if (v == 0 || v == 1)
                        motion = int(v);
                } else if (letter == QLatin1Char('M')) {
                    if (v == 3 || v == 4 || v == 106)
                        on = true;
                    else if (v == 5 || v == 107)
                        on = false;
                } else if (letter == QLatin1Char('S') || letter == QLatin1Char('Q')) {
                    power = v;
                } else if (letter == QLatin1Char('X')) {
                    nx = relative ? x + v : v;
                    moves = true;
                } else if (letter == QLatin1Char('Y')) {
                    ny = relative ? y + v : v;
                    moves = true;
                }
            }
            if (moves && motion == 1 && on && power != 0.0)
                burntMm += std::hypot(nx - x, ny - y);
            x = nx;
            y = ny;
        }
    }
};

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
