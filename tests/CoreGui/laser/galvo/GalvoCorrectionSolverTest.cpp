// The distortion solver against a perfect grid, the correction test's reference set and grids
// bent one way at a time.
#include "GalvoCorrectionSolver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// M(a, b) = ((a - 1) c, (1 - b) c) with c half the box, then bent by the case.
GalvoCorrectionSolver solved(float field, float box, const std::function<void(int, int, Point2 &)> &bend = {})
{
    GalvoCorrectionSolver s;
    s.setField(field, box);
    // For field 175 and box 0.5 this is 43.75, so the grid runs from -43.75 to 43.75 on both axes.
    const float c = field * box / 2.0f;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            // Column a grows with x but row b grows downwards: (0, 0) is the top left point (-c,
            // c) and (2, 2) the bottom right one (c, -c).
            Point2 p((a - 1) * c, (1 - b) * c);
            // An empty std::function tests false here; calling it would throw.
            if (bend)
                bend(a, b, p);
            s.setMeasuredPoint(a, b, p);
        }
    }
    s.solve();
    return s;
}

} // namespace

TEST(CorrectionSolver, APerfectGridNeedsNoCorrection)
{
    const float fields[][2] = {{110, 0.5f}, {175, 0.9142857f}, {300, 0.25f}, {70, 1.0f}};
    for (const auto &f : fields) {
        const GalvoCorrectionSolver s = solved(f[0], f[1]);
        for (float v : {s.bulgeX, s.bulgeY, s.trapezoidX, s.trapezoidY, s.scaleX, s.scaleY})
            EXPECT_NEAR(v, 1.0f, 1e-4) << f[0] << " " << f[1];
    }
}

TEST(CorrectionSolver, TheReferenceSet)
{
    GalvoCorrectionSolver s;
    s.setField(175.0f, 0.9142857f);
    // Indexed like setMeasuredPoint, column first and then row from the top, so each line below is
    // one column and not one row. The box is 175 x 0.9142857 = 160 wide, which would put perfect
    // outer points at 80.
    const Point2 points[3][3] = {
        {{-87.5f, 96.0f}, {-91.7f, 0.0f}, {-87.8f, -96.0f}},
        {{0.0f, 93.5f}, {0.0f, 0.0f}, {0.0f, -93.5f}},
        {{88.0f, 95.0f}, {91.9f, 0.0f}, {88.0f, -95.0f}},
    };
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            s.setMeasuredPoint(a, b, points[a][b]);
    s.solve();
    EXPECT_NEAR(s.bulgeX, 1.0541f, 1e-4);
    EXPECT_NEAR(s.bulgeY, 0.9749f, 1e-4);
    EXPECT_NEAR(s.trapezoidX, 0.9993f, 1e-4);
    EXPECT_NEAR(s.trapezoidY, 0.9948f, 1e-4);
    EXPECT_NEAR(s.scaleX, 0.9202f, 1e-4);
    EXPECT_NEAR(s.scaleY, 0.8344f, 1e-4);
}

TEST(CorrectionSolver, EachBendMovesItsOwnFactor)
{
    struct Case
    {
        const char *name;
        std::function<void(int, int, Point2 &)> bend;
        // A pointer to member lets one loop read a different factor for each case.
        float GalvoCorrectionSolver::*factor;
        bool above;
    };
    const Case cases[] = {
        {"middle row wider", [](int a, int b, Point2 &p) { if (b == 1 && a != 1) p.x += (a - 1) * 1.0f; },
         &GalvoCorrectionSolver::bulgeX, true},
        {"middle column taller", [](int a, int b, Point2 &p) { if (a == 1 && b != 1) p.y += (1 - b) * 1.0f; },
         &GalvoCorrectionSolver::bulgeY, true},
        {"row 2 wider than row 0", [](int a, int b, Point2 &p) { if (b == 2) p.x += (a - 1) * 1.0f; },
         &GalvoCorrectionSolver::trapezoidX, false},
        {"column 0 taller than column 2", [](int a, int b, Point2 &p) { if (a == 0) p.y += (1 - b) * 1.0f; },
         &GalvoCorrectionSolver::trapezoidY, false},
        {"box marked larger", [](int, int, Point2 &p) { p *= 1.05f; }, &GalvoCorrectionSolver::scaleX, false},
    };
    for (const Case &c : cases) {
        // With c = 43.75, a bend of 1 mm takes an outer point to 44.75, and the factor 1.05 takes
        // it to about 45.94.
        const GalvoCorrectionSolver s = solved(175.0f, 0.5f, c.bend);
        const float v = s.*(c.factor);
        // The margin of 0.0001 equals the tolerance for a perfect grid, so a factor that only
        // carries rounding noise does not pass as moved.
        if (c.above)
            EXPECT_GT(v, 1.0001f) << c.name;
        else
            EXPECT_LT(v, 0.9999f) << c.name;
    }
}
