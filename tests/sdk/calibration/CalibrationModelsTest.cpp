// The correction models, the fit and the box factors from a measured test figure. Expected
// device values are worked out by hand from the model formulas; floats give a tolerance.
#include "ScratchFolder.h"

#include "CalRound.h"
#include "LenPar.h"
#include "MvkCal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kTol = 0.02f;

struct PointCase
{
    float inX, inY;
    float outX, outY;
};

tagTolPointF run(bool ninePoint, const tagLenPar &par, float x, float y)
{
    MvkCal cal;
    tagTolPointF in{x, y}, out{};
    EXPECT_TRUE(ninePoint ? cal.Calib9Pt(par, in, out) : cal.CalibBox(par, in, out));
    return out;
}

void expectPoints(bool ninePoint, const tagLenPar &par, const std::vector<PointCase> &cases)
{
    for (const PointCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.inX << ", " << c.inY << ")");
        const tagTolPointF out = run(ninePoint, par, c.inX, c.inY);
        EXPECT_NEAR(out.x, c.outX, kTol);
        EXPECT_NEAR(out.y, c.outY, kTol);
    }
}

// With the defaults (field 100 mm, 65535 units, k = 655.35) both models are x·k + c, clamped.
const std::vector<PointCase> kLinear = {
    {0, 0, 32768, 32768},
    {10, -20, 39321.5f, 19661},
    {100, -100, 65535, 0},
    {-50, 50, 0.5f, 65535},
};

TEST(CalibrationModels, DefaultsAreLinearInBothModels)
{
    tagLenPar par;
    expectPoints(false, par, kLinear);
    expectPoints(true, par, kLinear);
}

TEST(CalibrationModels, BoxBarrelGrowsAndClamps)
{
    tagLenPar par;
    par.bucketX = 1.1;
    par.barrelNorm = 32768.0 * 32768.0;
    // X = Y = 6553.5: out.x = X + 0.1 · X³ / 32768² + c; at 50 mm it passes 65535.
    expectPoints(false, par, {{10, 10, 39347.713f, 39321.5f}, {50, 50, 65535, 65535}});
}

TEST(CalibrationModels, BoxEqualScaleTable)
{
    tagLenPar par;
    par.fieldSize = 200.0; // k = 327.675
    par.equiScaleOn = 1;
    par.equiCorNum = 3;
    const double set[] = {-50, 0, 50}, fsr[] = {0.9, 1.0, 1.1};
    std::copy(std::begin(set), std::end(set), par.setValX);
    std::copy(std::begin(fsr), std::end(fsr), par.fsrX);
    expectPoints(false, par,
                 {
                     {25, 0, 41369.469f, 32768},      // factor 1.05
                     {80, 0, 61603.4f, 32768},        // past the last position: 1.1
                     {-80, 0, 32768 - 26214 * 0.9f, 32768}, // before the first: 0.9
                     {0, 0, 32768, 32768},            // |u| below 0.000001: 1.0
                 });
    // The table is looked up at the user's coordinate: the box X-invert flag is undone.
    par.xInvert = 1;
    expectPoints(false, par, {{-25, 0, 32768 - 8191.875f * 1.05f, 32768}});
    par.xInvert = 0;
    par.equiCorNum = 100;
    expectPoints(false, par, {{25, 0, 32768 + 8191.875f, 32768}});
    par.equiCorNum = 3;
    par.equiScaleOn = 2; // only exactly 1 switches it on
    expectPoints(false, par, {{25, 0, 32768 + 8191.875f, 32768}});
}

// A 3 × 3 grid 10 mm apart with ideal measurements, under a value size of 40 mm: the step
// s = 40 / 2 = 20 mm differs from the spacing, so a point's correction depends on the cell
// that takes it. At (0, 5) the first cell (columns 0-1) gives dx = -5, dy = 0; the second
// (columns 1-2) would give 0.
tagLenPar gridSet()
{
    tagLenPar par;
    par.valSize = 40.0;
    StackData g;
    g.gridSize = 3;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float x = -10.0f + 10.0f * c, y = 10.0f - 10.0f * r;
            g.points.push_back(CalData{x, y, x, y});
        }
    }
    par.calPar.grids = {g};
    return par;
}

TEST(CalibrationModels, NinePointGridCorrection)
{
    tagLenPar par = gridSet();
    expectPoints(true, par,
                 {
                     {0, 5, 32768 + 5 * 655.35f, 32768 + 5 * 655.35f}, // shared edge: the first cell
                     {30, 30, 32768 + 30 * 655.35f, 32768 + 30 * 655.35f},            // no cell holds it
                 });
    // The grid's deviation is found at the user point and given the file's signs back.
    par.calPar.lenXInvert = 1;
    expectPoints(true, par, {{0, 5, 32768 - 5 * 655.35f, 32768 + 5 * 655.35f}});
}

TEST(CalibrationModels, NinePointDegenerateGridsAddNothing)
{
    tagLenPar par = gridSet();
    par.calPar.grids[0].gridSize = 1; // fewer than two per side
    par.calPar.grids.push_back(gridSet().calPar.grids[0]);
    par.calPar.grids[1].points.resize(4); // fewer points than its size says
    expectPoints(true, par, {{0, 5, 32768, 32768 + 5 * 655.35f}});

    // Every measurement on one spot: the row and column lines of the cell are parallel.
    tagLenPar flat = gridSet();
    for (CalData &p : flat.calPar.grids[0].points)
        p.actualX = p.actualY = 0.0f;
    const tagTolPointF out = run(true, flat, 0, 5);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    EXPECT_GE(out.x, 0.0f);
    EXPECT_LE(out.x, 65535.0f);
}

TEST(CalibrationModels, NinePointLineFactors)
{
    tagLenPar par;
    par.calPar.grid = 1;
    // Tables nothing filled leave the point where it is.
    expectPoints(true, par, kLinear);
    par.calPar.lineCount = 3;
    const double pos[] = {-50, 0, 50}, fac[] = {0.5, 1.0, 1.5};
    std::copy(std::begin(pos), std::end(pos), par.lineXT);
    std::copy(std::begin(fac), std::end(fac), par.lineXR);
    expectPoints(true, par, {{25, 0, 32768 + 25 * 655.35f * 1.25f, 32768}});
    par.calPar.grid = 0;
    expectPoints(true, par, {{25, 0, 32768 + 25 * 655.35f, 32768}});
}

TEST(CalibrationModels, NonFiniteOutputGoesToTheCentre)
{
    tagLenPar par;
    par.fieldSize = 0.0; // k is infinite
    expectPoints(false, par, {{10, -20, 32768, 32768}});
    expectPoints(true, par, {{10, -20, 32768, 32768}});
    par.fieldSize = 100.0;
    par.calPar.pt9.axisXR = 0.0; // a trapezoid term divides by it
    par.calPar.pt9.trapXR = 0.5;
    expectPoints(true, par, {{10, -20, 39321.5f, 19661}});
}

// The fit runs when a file is saved and writes into the set it is given.
class CalibrationFit : public testing::Test
{
protected:
    // A 3 × 3 layout 50 mm apart, measured where it was set.
    static void idealPoints(tagLenPar &par)
    {
        for (int i = 0; i < 9; ++i) {
            const float x = -50.0f + 50.0f * (i % 3), y = 50.0f - 50.0f * (i / 3);
            par.calPar.pt9.points[i] = CalData{x, y, x, y};
        }
    }

    void fit(tagLenPar &par) { ASSERT_TRUE(m_cal.saveUcf(m_dir.file("fit.ucf").c_str(), par)); }

    ScratchFolder m_dir;
    MvkCal m_cal;
};

TEST_F(CalibrationFit, IdealPointsFitToZeroTerms)
{
    tagLenPar par;
    idealPoints(par);
    par.valSize = 100.0;
    fit(par);
    const CalDataPt9 &p = par.calPar.pt9;
    EXPECT_EQ(p.coefX[0], 1.0);
    EXPECT_EQ(p.coefY[0], 1.0);
    EXPECT_EQ(p.coefX[1], 0.0);
    EXPECT_EQ(p.coefY[1], 0.0);
    EXPECT_EQ(p.axisXL, 50.0);
    EXPECT_EQ(p.axisYB, 50.0);
    EXPECT_EQ(p.originX, 0.0);
    EXPECT_EQ(p.originY, 0.0);
    EXPECT_EQ(p.parallelX, 0.0);
    EXPECT_EQ(p.gainX, 1.0);
    EXPECT_EQ(p.scaleYT, 1.0);
    EXPECT_EQ(p.trapXL, 0.0);
    EXPECT_EQ(p.trapYB, 0.0);
    EXPECT_EQ(p.kValues[0], 1.0);
    EXPECT_EQ(p.kValues[1], 1.0);
    EXPECT_NEAR(p.kValues[2], 0.0, 1e-12);
    EXPECT_NEAR(p.kValues[3], 0.0, 1e-12);
    // The fitted model maps the set positions back where they belong.
    expectPoints(true, par, {{40, -40, 32768 + 40 * 655.35f, 32768 - 40 * 655.35f}});
}

TEST_F(CalibrationFit, GainsAndAxisTermsFollowTheMeasurements)
{
    tagLenPar par;
    idealPoints(par);
    par.valSize = 80.0;
    par.calPar.pt9.points[3].actualX = -49.0f;
    par.calPar.pt9.points[5].actualX = 51.0f;
    fit(par);
    const CalDataPt9 &p = par.calPar.pt9;
    // y = sX - aX over x = aX²: (-2401 - 2601) / (2401² + 2601²).
    EXPECT_NEAR(p.coefX[1], -5002.0 / 12530002.0, 1e-12);
    EXPECT_EQ(p.coefY[1], 0.0);
    EXPECT_EQ(p.axisXL, 49.0);
    EXPECT_EQ(p.axisXR, 51.0);
    EXPECT_EQ(p.originX, 1.0);
    EXPECT_DOUBLE_EQ(p.scaleXL, 80.0 / 98.0);
    EXPECT_DOUBLE_EQ(p.scaleXR, 80.0 / 102.0);
    EXPECT_DOUBLE_EQ(p.gainX, 0.8);
    EXPECT_DOUBLE_EQ(p.gainY, 0.8);
}

TEST_F(CalibrationFit, DegeneratePointsKeepFiniteDefaults)
{
    tagLenPar par; // nine points all at 0: every regressor and half-length is 0
    fit(par);
    const CalDataPt9 &p = par.calPar.pt9;
    const double *first = &p.coefX[0];
    for (std::size_t i = 0; i < (sizeof p - offsetof(CalDataPt9, coefX)) / sizeof(double); ++i)
        EXPECT_TRUE(std::isfinite(first[i])) << "term " << i;
    EXPECT_EQ(p.coefX[1], 0.0);
    EXPECT_EQ(p.scaleXL, 1.0);
    EXPECT_EQ(p.gainX, 1.0);
    EXPECT_EQ(p.gainY, 1.0);
    EXPECT_EQ(p.y2xAngle, 1.5707963267948966);
    EXPECT_EQ(p.kValues[2], 0.0);
    // Zero half-lengths divide nothing in the model: the field stays linear.
    expectPoints(true, par, kLinear);

    // Saved and read back, the file holds the same finite block.
    tagLenPar back;
    ASSERT_TRUE(m_cal.loadUcf(m_dir.file("fit.ucf").c_str(), back));
    EXPECT_EQ(std::memcmp(&back.calPar.pt9, &p, sizeof p), 0);
}

TEST_F(CalibrationFit, BothAxisLinesVerticalKeepTheRightAngle)
{
    tagLenPar par;
    idealPoints(par);
    par.calPar.pt9.points[3].actualX = 0.0f;
    par.calPar.pt9.points[5].actualX = 0.0f;
    par.calPar.pt9.points[3].actualY = 0.0f;
    par.calPar.pt9.points[5].actualY = 0.0f;
    par.calPar.pt9.points[1].actualY = 0.0f;
    par.calPar.pt9.points[7].actualY = 0.0f;
    fit(par);
    EXPECT_EQ(par.calPar.pt9.y2xAngle, 1.5707963267948966);
    EXPECT_TRUE(std::isfinite(par.calPar.pt9.parallelX));
}

// measured: nominal X, Y, angle, three widths, three heights; current: the eight box values
// (scales first) and the figure size.
struct RecManCase
{
    const char *name;
    double measured[9];
    double current[9];
    bool ok;
    double result[8];
};

TEST(CalibrationModels, RecManParasTable)
{
    const double tan89 = std::tan(89.0 * 3.14159 / 180.0);
    const double prrl89 = static_cast<int>((1.0 - 1.0 / tan89) * 1000000.0) / 1000000.0;
    const double inf = std::numeric_limits<double>::infinity();
    const RecManCase cases[] = {
        {"a true figure changes nothing",
         {100, 100, 90, 100, 100, 100, 100, 100, 100}, {100, 100, 1, 1, 1, 1, 1, 1, 100}, true,
         {100, 100, 1, 1, 1, 1, 1, 1}},
        {"89 degrees subtracts 1 / tan(89 · 3.14159 / 180)",
         {100, 100, 89, 100, 100, 100, 100, 100, 100}, {100, 100, 1, 1, 1, 1, 1, 1, 100}, true,
         {100, 100, 1, 1, prrl89, 1, 1, 1}},
        {"scales, barrel and trapezoid from the widths",
         {100, 100, 90, 102, 101, 98, 100, 100, 100}, {100, 100, 1, 1, 1, 1, 1, 1, 100}, true,
         // scaleX 100·100/101; bucketX 1 - (200 - 202)·10⁴ / (2·101·10⁴); trapeX 4 / 200 + 1;
         // six decimals kept
         {99.009900, 100, 1.009900, 1, 1, 1, 1.02, 1}},
        {"a zero middle width is refused",
         {100, 100, 90, 100, 0, 100, 100, 100, 100}, {100, 100, 1, 1, 1, 1, 1, 1, 100}, false, {}},
        {"an infinite measure is refused",
         {100, 100, 90, inf, 100, 100, 100, 100, 100}, {100, 100, 1, 1, 1, 1, 1, 1, 100}, false, {}},
        {"a value past the 32-bit fixed-point range is refused",
         {100, 100, 90, 100, 100, 100, 100, 100, 100}, {3000, 100, 1, 1, 1, 1, 1, 1, 100}, false, {}},
    };
    MvkCal cal;
    for (const RecManCase &c : cases) {
        SCOPED_TRACE(c.name);
        double measured[9], current[9], result[8];
        std::copy(std::begin(c.measured), std::end(c.measured), measured);
        std::copy(std::begin(c.current), std::end(c.current), current);
        std::fill(std::begin(result), std::end(result), -7.0);
        EXPECT_EQ(cal.getRecManParas(measured, current, result), c.ok);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(result[i], c.ok ? c.result[i] : -7.0, 1.5e-6) << i;
    }
}

TEST(CalibrationModels, RoundIsHalfAwayFromZero)
{
    const double cases[][2] = {{2.5, 3}, {-2.5, -3}, {0, 0}, {1.4, 1}, {-1.6, -2}, {5461.25, 5461}, {-0.5, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(mvkcal::round(c[0]), c[1]) << c[0];
    EXPECT_FALSE(std::signbit(mvkcal::round(0.0)) && mvkcal::round(0.0) != 0.0);
}

} // namespace
