// Pictures from the design to the machine's bytes: every pixel of a picture, its last row and
// column included, burns where it lies, whichever scan option its layer has. The burnt runs are
// read back from the G-code a GRBL controller plays and from the Ruida cut stream. Expected runs
// come from the pixels by hand: pixel (c, r) of a picture at (x, y) with 0.1 mm pixels covers
// x + 0.1 c .. x + 0.1 (c + 1), and its row burns along y + 0.1 (r + 0.5).
#include "BitmapShape.h"
#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "GCodeBurnMeter.h"
#include "GroupShape.h"
#include "JobParameters.h"
#include "PictureShapes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProtocolDescriptor.h"
#include "Protocol_Ruida.h"
#include "RuidaJobDecoder.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr double pixelMm = 0.1;     // 254 dpi
constexpr double tolMm = 0.0015;    // the writers' micrometre, and G-code's three decimals

using Pixels = std::function<bool(int c, int r)>; // true: black, burnt

struct Picture
{
    int w, h;
    double x, y;    // lower left corner, mm
    Pixels burnt;
};

// A scan option of the layer, and whether the picture sits in a group of the design.
struct ScanOption
{
    const char *name;
    int scanOpt;    // 0 individual, 1 by group, 2 merge all
    int mode;       // image mode: 0 threshold, 10 3-D slice
    bool grouped;
};

const ScanOption kOptions[] = {
    {"merge all", 2, 0, false},
    {"by group, grouped", 1, 0, true},
    {"by group, alone", 1, 0, false},
    {"individual", 0, 0, false},
    {"3-D slice", 0, 10, false},
};

struct BurnRun
{
    double y, a, b;
};

// The runs the picture's pixels ask for, row by row from the lowest.
std::vector<BurnRun> expectedRuns(const Picture &p)
{
    std::vector<BurnRun> runs;
    for (int r = 0; r < p.h; ++r) {
        const double y = p.y + (r + 0.5) * pixelMm;
        for (int c = 0; c < p.w;) {
            if (!p.burnt(c, r)) {
                ++c;
                continue;
            }
            const int from = c;
            while (c < p.w && p.burnt(c, r))
                ++c;
            runs.push_back({y, p.x + from * pixelMm, p.x + c * pixelMm});
        }
    }
    return runs;
}

// Joins burnt moves that continue one another along a line into runs, left end first.
std::vector<BurnRun> joinMoves(const std::vector<BurnMeter::Burn> &moves)
{
    std::vector<BurnRun> runs;
    double lastEnd = 0.0;
    for (const BurnMeter::Burn &m : moves) {
        if (std::fabs(m.y1 - m.y0) > tolMm || std::fabs(m.x1 - m.x0) < 1e-9)
            continue;
        const bool continues = !runs.empty() && std::fabs(runs.back().y - m.y0) < tolMm
                && std::fabs(lastEnd - m.x0) < tolMm;
        if (continues) {
            runs.back().a = std::min(runs.back().a, std::min(m.x0, m.x1));
            runs.back().b = std::max(runs.back().b, std::max(m.x0, m.x1));
        } else {
            runs.push_back({m.y0, std::min(m.x0, m.x1), std::max(m.x0, m.x1)});
        }
        lastEnd = m.x1;
    }
    return runs;
}

// Every burnt run is one the pixels ask for, and every run asked for burns (a 3-D slice burns
// its rows once a pass).
::testing::AssertionResult sameRuns(const std::vector<BurnRun> &got, const std::vector<BurnRun> &want)
{
    std::vector<int> seen(want.size(), 0);
    std::ostringstream out;
    bool ok = true;
    for (const BurnRun &g : got) {
        auto it = std::find_if(want.begin(), want.end(), [&](const BurnRun &w) {
            return std::fabs(w.y - g.y) < tolMm && std::fabs(w.a - g.a) < tolMm
                && std::fabs(w.b - g.b) < tolMm;
        });
        if (it == want.end()) {
            out << " burnt y " << g.y << " x " << g.a << ".." << g.b << " unasked;";
            ok = false;
        } else {
            ++seen[size_t(it - want.begin())];
        }
    }
    for (size_t i = 0; i < want.size(); ++i)
        if (!seen[i]) {
            out << " y " << want[i].y << " x " << want[i].a << ".." << want[i].b << " unburnt;";
            ok = false;
        }
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.size() << " runs burnt, " << want.size()
                                         << " asked:" << out.str();
}

// A design of one picture on an image layer, planned and written as a machine job.
class PictureJob
{
public:
    PictureJob(const Picture &picture, const ScanOption &option)
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        setting.setLayer(new CutLayer(1, QColor(Qt::black), 1, true));
        setting.name = QStringLiteral("Picture");
        setting.ditherMode = option.mode;
        setting.dpi = float(25.4 / pixelMm);
        SubLayer &s = setting.subLayers[0];
        s.type = 4;
        s.scanOpt = option.scanOpt;
        s.interval = float(pixelMm);
        s.speed = 100.0f;
        s.maxPower = 50.0f;
        s.minPower = 10.0f;   // a minimum of 0 asks whether the tube fires at all
        s.minPower2 = 10.0f;
        s.overscan = false;
        s.bidir = true;

        BitmapShape *bitmap = bitmapAt(
                &setting, float(picture.x), float(picture.y), picture.w, picture.h,
                [&picture](int c, int r) { return picture.burnt(c, r) ? 0 : 255; }, float(pixelMm));
        if (option.grouped) {
            auto *group = new GroupShape;
            group->addChild(bitmap, false);
            design.reset(group);
        } else {
            design.reset(bitmap);
        }
    }
    ~PictureJob()
    {
        plan.clear();
        design.reset();
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    QByteArray job(Protocol &protocol)
    {
        plan.clear();
        plan.build({design.get()}, Point2(0, 0), &protocol, Transform2());
        EXPECT_FALSE(plan.cancelled);
        QByteArray out;
        EXPECT_TRUE(protocol.GenerateCuts(&plan, JobParameters(), out, false));
        return out;
    }

private:
    Prefs prefs;
    ProjectDocument doc;
    CutSetting setting;
    std::unique_ptr<Shape> design;
    CutBuilder plan;
};

std::vector<BurnRun> gcodeRuns(const QByteArray &gcode)
{
    BurnMeter meter;
    meter.play(gcode);
    return joinMoves(meter.burns);
}

std::vector<BurnRun> ruidaRuns(const QByteArray &job)
{
    const RuidaJobDecoder::Decoded d = RuidaJobDecoder::decodeRuida(job);
    EXPECT_TRUE(d.complete) << d.error;
    std::vector<BurnMeter::Burn> moves;
    for (const RuidaJobDecoder::Step &s : d.steps)
        if (s.cut && s.immediatePower != 0.0)
            moves.push_back({s.x0, s.y0, s.x1, s.y1, s.immediatePower});
    return joinMoves(moves);
}

std::unique_ptr<Protocol> grbl(DeviceProfile &profile)
{
    std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    p->SetDeviceProfile(&profile);
    p->LoadDeviceSettings();
    return p;
}

Pixels frame(int w, int h)
{
    return [w, h](int c, int r) { return c == 0 || r == 0 || c == w - 1 || r == h - 1; };
}

} // namespace

// Framed pictures of 5 to 80 pixels at three places, off the pixel grid and far out on the bed,
// in every scan option: the frame's four sides burn, each where its pixels lie.
TEST(PictureEdges, EveryFramedPictureBurnsItsFourSidesInEveryScanOption)
{
    const double places[][2] = {{10.0, 10.0}, {33.3, 47.7}, {412.35, 287.65}};
    DeviceProfile profile;
    auto gcode = grbl(profile);
    Protocol_Ruida ruida;
    for (const ScanOption &option : kOptions) {
        for (const auto &place : places) {
            for (int w = 5; w <= 80; ++w) {
                const int h = 5 + (w * 7) % 31;
                const Picture picture{w, h, place[0], place[1], frame(w, h)};
                SCOPED_TRACE(testing::Message() << option.name << ", " << w << " x " << h
                                                << " px at " << place[0] << ", " << place[1]);
                const std::vector<BurnRun> want = expectedRuns(picture);
                PictureJob design(picture, option);
                ASSERT_TRUE(sameRuns(gcodeRuns(design.job(*gcode)), want)) << "G-code";
                ASSERT_TRUE(sameRuns(ruidaRuns(design.job(ruida)), want)) << "Ruida";
            }
        }
    }
}

// A white picture but for its last row and column: what burns is exactly that row and column.
TEST(PictureEdges, OnlyTheLastRowAndColumnOfAPictureBurn)
{
    const int w = 37, h = 23;
    const Picture picture{w, h, 10.0, 10.0,
                          [](int c, int r) { return c == w - 1 || r == h - 1; }};
    DeviceProfile profile;
    auto gcode = grbl(profile);
    Protocol_Ruida ruida;
    const std::vector<BurnRun> want = expectedRuns(picture);
    ASSERT_EQ(want.size(), size_t(h));
    EXPECT_NEAR(want.back().a, 10.0, 1e-9);
    EXPECT_NEAR(want.back().b, 13.7, 1e-9);
    EXPECT_NEAR(want.front().a, 13.6, 1e-9);
    for (const ScanOption &option : kOptions) {
        SCOPED_TRACE(option.name);
        PictureJob design(picture, option);
        EXPECT_TRUE(sameRuns(gcodeRuns(design.job(*gcode)), want)) << "G-code";
        EXPECT_TRUE(sameRuns(ruidaRuns(design.job(ruida)), want)) << "Ruida";
    }
}
