// The calibration front: logical points to device points for each marking kind, and the
// calibration files between a galvo record and the calibration library.
#include "ScratchFolder.h"
#include "UcfBytes.h"

#include "CalibFunc.h"
#include "LenPar.h"
#include "MvkCal.h"
#include "card/GalvoParam.h"
#include "card/RedlightParam.h"
#include "marking/MRPara.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <fstream>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns a raw number into a marking kind, so that the tables can use values such as 99 and 200 at
// the ends of a range without needing an enumerator for them.
MarkType kind(int value)
{
    return static_cast<MarkType>(value);
}

// A default field is 120 mm over 65535 units: 546.125 units per mm about 32768.
struct ConvertCase
{
    // One row: the kind and logical point go in, the device point and return value come out. setUp
    // changes the default records before the call. Its first bool asks for the red light and its
    // second for the context.
    const char *name;
    int kind;
    double x, y;
    int devX, devY;
    int result;
    std::function<void(GalvoParam &, RedlightParam &, bool &, MRPara &, bool &)> setUp;
};

// Rows expect 546.125 units per mm about 32768, rounded: -10 mm gives 32768 - 5461.25 = 27306.75,
// so 27307. Kinds 99, 100, 199 and 200 stand on both sides of the two ends of the on-the-fly
// range. The 1e300 row needs the clamp to come before the conversion to int, because converting an
// out-of-range double is undefined.
TEST(CalibFuncConvert, PointTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ConvertCase cases[] = {
        {"the centre", 2, 0, 0, 32768, 32768, 1, nullptr},
        {"5461.25 rounds to 5461", 2, 10, -10, 38229, 27307, 1, nullptr},
        {"far points clamp", 2, 1000, -1000, 65535, 0, 1, nullptr},
        {"far points clamp in the corrected kind", 1, -1000, 1000, 0, 65535, 1, nullptr},
        {"far beyond int range", 2, 1e300, -1e300, 65535, 0, 1, nullptr},
        {"the field offset", 2, 0, 0, 32768 + 546, 32768 - 1092, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) { g.offset = {1, -2}; }},
        {"90 degrees about (0, 0) takes (10, 0) to about (0, 10)", 2, 10, 0, 32768, 38229, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) { g.rotateAngle = 90.0f; }},
        {"a field rotation of 0.00005 is ignored", 2, 0, 0, 32768, 32768, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) {
             g.rotateAngle = 0.00005f;
             // The far centre makes the ignored angle visible. If it were applied, 100000 mm ·
             // sin(0.00005°) = 0.087 mm would move x by about 48 units.
             g.rotateCenter = {0, -100000};
         }},
        {"a context shift", 2, 0, 0, 32768 + 546, 32768 - 1092, 1,
         [](GalvoParam &, RedlightParam &, bool &, MRPara &c, bool &use) {
             // The shift is in mm: 1 · 546.125 adds 546 and -2 · 546.125 takes 1092 away, the same
             // result as the field offset row.
             c.fDx = 1;
             c.fDy = -2;
             use = true;
         }},
        // -100000 mm · sin(0.0001°) = -0.17453 mm, -95.3 units.
        {"a context rotation of exactly 0.0001 turns", 2, 0, 0, 32768 - 95, 32768, 1,
         [](GalvoParam &, RedlightParam &, bool &, MRPara &c, bool &use) {
             // The angle sits on the threshold itself, so a strict comparison in the converter
             // would leave the point at the centre. y stays at 32768 because the cosine moves it
             // by far less than one unit.
             c.fRa = 0.0001;
             c.fCy = -100000;
             use = true;
         }},
        {"with the file's swap flag its X-invert negates y", 2, 10, 10, 38229, 27307, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) {
             // With x equal to y an exchange of the two cannot be seen, so the row shows just
             // which axis the invert flag negates.
             g.calPar.lenXYFlip = 1;
             g.calPar.lenXInvert = 1;
         }},
        {"the box flags do not act in kind 2", 2, 10, 10, 38229, 38229, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) { g.bXInvert = true; }},
        {"the box flags act in the corrected kind", 1, 10, 10, 27307, 38229, 1,
         [](GalvoParam &g, RedlightParam &, bool &, MRPara &, bool &) { g.bXInvert = true; }},
        // On the fly the red light works in mm: 10 · 2 + 1 = 21 mm, 11468.6 units.
        {"kind 100 is on the fly", 100, 10, 0, 44237, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &red, MRPara &, bool &) {
             // 21 mm · 546.125 + 32768 = 44236.625, which rounds to 44237. The corrected path ends
             // at 44236 for the same input, and that one unit tells the two paths apart.
             r.scale = {2, 1};
             r.offset = {1, 0};
             red = true;
         }},
        {"kind 199 is on the fly", 199, 10, 0, 44237, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &red, MRPara &, bool &) {
             r.scale = {2, 1};
             r.offset = {1, 0};
             red = true;
         }},
        // Corrected, the red light works in units: (5461 · 2) + 32768 + 546.125, truncated.
        {"kind 99 is corrected", 99, 10, 0, 44236, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &red, MRPara &, bool &) {
             // 10922 + 32768 + 546.125 = 44236.125. The red light scale acts on the distance from
             // the centre, here 5461 units, and not on the full device value.
             r.scale = {2, 1};
             r.offset = {1, 0};
             red = true;
         }},
        {"kind 200 is corrected", 200, 10, 0, 44236, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &red, MRPara &, bool &) {
             r.scale = {2, 1};
             r.offset = {1, 0};
             red = true;
         }},
        {"the red light offset adds 546", 1, 0, 0, 33314, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &red, MRPara &, bool &) {
             r.offset = {1, 0};
             red = true;
         }},
        {"an inverted X subtracts it", 1, 0, 0, 32221, 32768, 1,
         [](GalvoParam &g, RedlightParam &r, bool &red, MRPara &, bool &) {
             // 32768 - 546.125 = 32221.875 becomes 32221, so this row also holds the truncation:
             // rounding would give 32222.
             r.offset = {1, 0};
             red = true;
             g.bXInvert = true;
         }},
        {"with a correction file its own flag is in force", 1, 0, 0, 33314, 32768, 1,
         [](GalvoParam &g, RedlightParam &r, bool &red, MRPara &, bool &) {
             // The box X-invert is set but the file's own flag is not, so the offset is added as
             // in the plain row: 33314 and not 32221.
             r.offset = {1, 0};
             red = true;
             g.bXInvert = true;
             g.bUseCorFile = true;
         }},
        {"the red light is off unless asked", 1, 0, 0, 32768, 32768, 1,
         [](GalvoParam &, RedlightParam &r, bool &, MRPara &, bool &) { r.offset = {1, 0}; }},
        {"a NaN coordinate gives 0 and the centre", 1, nan, 0, 32768, 32768, 0, nullptr},
        {"a NaN in kind 2", 2, 0, nan, 32768, 32768, 0, nullptr},
        {"a NaN context shift", 100, 0, 0, 32768, 32768, 0,
         [](GalvoParam &, RedlightParam &, bool &, MRPara &c, bool &use) {
             // The shift is infinite here, so the row holds that a non-finite shift ends like a
             // NaN coordinate: result 0 and the centre.
             c.fDx = std::numeric_limits<double>::infinity();
             use = true;
         }},
    };
    for (const ConvertCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh records for each row keep one row's flags and offsets out of the next.
        GalvoParam galvo;
        RedlightParam red;
        bool redLight = false, useContext = false;
        MRPara context;
        // A row without setUp holds an empty std::function, and calling that would throw.
        if (c.setUp)
            c.setUp(galvo, red, redLight, context, useContext);
        // -1 is outside the device range, so a call that left the point unwritten would show, also
        // in the rows that return 0 and still expect the centre.
        Point2dConcept<int> device{-1, -1};
        EXPECT_EQ(CalibFunc::LP2DPEX(kind(c.kind), {c.x, c.y}, device, galvo, red, redLight,
                                     useContext ? &context : nullptr),
                  c.result);
        EXPECT_EQ(device.x, c.devX);
        EXPECT_EQ(device.y, c.devY);
    }
}

// A galvo record with every correction in play: a fitted nine-point block, two grids and the
// equal-scale tables (one longer than a parameter set holds).
GalvoParam correctedGalvo(bool useCorFile)
{
    // The box flags and the file's flags are set differently, the box with swap and Y-invert, the
    // file with X-invert, so both ways of applying them are used when a test runs the two models.
    GalvoParam g;
    g.bUseCorFile = useCorFile;
    g.bXYFlip = true;
    g.bYInvert = true;
    g.calPar.lenXInvert = 1;
    g.boxCorPar.bucketX = 1.05;
    g.boxCorPar.trapeY = 0.98;
    g.boxCorPar.prrlX = 1.01;
    // The scales are percentages about 100, unlike the barrel, parallelogram and trapezoid
    // factors, which lie about 1.
    g.boxCorPar.scaleY = 99.0;
    g.equiCorPar.bEquiScaleCor = true;
    g.equiCorPar.equiCorNum = 3;
    g.equiCorPar.setValX = {-50, 0, 50};
    g.equiCorPar.fsrX = {0.99, 1.0, 1.02};
    // 150 entries against the 100 that a set takes, so a copy that is not cut off would run past
    // the array. Entry 99, the last to fit, is position 39 with factor 1.0099.
    for (int i = 0; i < 150; ++i) {
        g.equiCorPar.setValY.push_back(-60 + i);
        g.equiCorPar.fsrY.push_back(1.0 + 0.0001 * i);
    }
    tagLenPar set;
    set.valSize = 100.0;
    set.fieldSize = 120.0;
    // Row by row from the top left: point 3 is (-50, 0), measured at -50.5 + 0.1 = -50.4, and
    // point 5 is (50, 0), measured at 50.6. The left and right halves therefore get different
    // fitted terms.
    for (int i = 0; i < 9; ++i) {
        const float x = -50.0f + 50.0f * (i % 3), y = 50.0f - 50.0f * (i / 3);
        set.calPar.pt9.points[i] = CalData{x, y, x * 1.01f + 0.1f * (i % 2), y * 0.99f};
    }
    ScratchFolder dir;
    MvkCal().saveUcf(dir.file("fit.ucf").c_str(), set); // the fit writes into the set
    g.calPar.pt9 = set.calPar.pt9;
    // n points span n - 1 steps across 100 mm, so the steps are 25 mm and 6.25 mm. The points must
    // be stored row by row, n · n of them, for gridSize to match.
    for (int n : {5, 17}) {
        StackData grid;
        grid.gridSize = n;
        const float step = 100.0f / (n - 1);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const float x = -50 + step * c, y = 50 - step * r;
                // The deviations reach 0.04 mm in x, about 22 device units, enough for a missed
                // grid to show after rounding.
                grid.points.push_back(CalData{x, y, x + 0.02f * ((r + c) % 3), y - 0.01f * (r % 2)});
            }
        }
        g.calPar.grids.push_back(grid);
    }
    return g;
}

// The working set exactly as the conversion table builds it, copied in full.
tagLenPar fullSet(const GalvoParam &g)
{
    tagLenPar s;
    s.fieldSize = g.galvoSize;
    // A set has one value size for both axes, the larger side of the work area.
    s.valSize = std::max(g.workSize.x, g.workSize.y);
    s.resolution = g.nResolution;
    s.centre = g.centre;
    s.barrelNorm = g.centreSquared;
    s.xyFlip = g.bXYFlip;
    s.xInvert = g.bXInvert;
    s.yInvert = g.bYInvert;
    // Takes the fitted nine-point block, the line values and the grids along with the file's
    // flags. The models read the fitted terms from here, so no fit runs during a conversion.
    s.calPar = g.calPar;
    s.offsetX = g.offset.x;
    s.offsetY = g.offset.y;
    s.bucketX = g.boxCorPar.bucketX;
    s.bucketY = g.boxCorPar.bucketY;
    s.prrlX = g.boxCorPar.prrlX;
    s.prrlY = g.boxCorPar.prrlY;
    s.trapeX = g.boxCorPar.trapeX;
    s.trapeY = g.boxCorPar.trapeY;
    s.scaleX = g.boxCorPar.scaleX;
    s.scaleY = g.boxCorPar.scaleY;
    // true converts to exactly 1, the one value that switches the equal-scale table on in the box
    // model.
    s.equiScaleOn = g.equiCorPar.bEquiScaleCor;
    s.equiCorNum = g.equiCorPar.equiCorNum;
    // Stops at 100 entries, the room in the target. Where the source is shorter, the remaining
    // entries keep what the constructor of the set gave them.
    auto copy = [](const std::vector<double> &from, double *to) {
        for (std::size_t i = 0; i < from.size() && i < 100; ++i)
            to[i] = from[i];
    };
    copy(g.equiCorPar.setValX, s.setValX);
    copy(g.equiCorPar.setValY, s.setValY);
    copy(g.equiCorPar.fsrX, s.fsrX);
    copy(g.equiCorPar.fsrY, s.fsrY);
    s.useCorFile = g.bUseCorFile;
    return s;
}

// 25 × 25 points, x from -56.1 to 56.7 and y from -51.8 to 51.4. They stay inside the ±60 mm field
// but pass the ±50 mm edge of the grids. The odd offsets keep the points off both axes.
std::vector<Point2dConcept<double>> sweep()
{
    std::vector<Point2dConcept<double>> points;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j)
            points.push_back({i * 4.7 + 0.3, j * 4.3 - 0.2});
    }
    return points;
}

// Feeds the same points to the front and straight to the library model, with a set built
// independently by fullSet. A field that the front forgets or fills wrongly then shows as a
// different device point.
TEST(CalibFuncConvert, CorrectedKindMatchesTheModelsOnAFullParameterSet)
{
    for (bool useCorFile : {false, true}) {
        SCOPED_TRACE(useCorFile ? "nine-point model" : "box model");
        const GalvoParam g = correctedGalvo(useCorFile);
        const tagLenPar set = fullSet(g);
        MvkCal cal;
        for (const Point2dConcept<double> &p : sweep()) {
            // The flags the front applies before the model.
            double u = p.x, v = p.y;
            // The model decides whose flags count: the file's with the nine-point model, the
            // record's box flags otherwise.
            const bool swap = useCorFile ? g.calPar.lenXYFlip : g.bXYFlip;
            const bool ix = useCorFile ? g.calPar.lenXInvert : g.bXInvert;
            const bool iy = useCorFile ? g.calPar.lenYInvert : g.bYInvert;
            if (!swap) {
                u = ix ? -u : u;
                v = iy ? -v : v;
            } else {
                // Under a swap the invert flags change axes, but u and v are not exchanged here;
                // the set hands the swap flag on to the model. With the box flags of
                // correctedGalvo, swap and Y-invert, (0.3, -0.2) goes in as (-0.3, -0.2).
                v = ix ? -v : v;
                u = iy ? -u : u;
            }
            // The models take floats, so the narrowing must happen after the sign changes and
            // before the model, as in the front, for the results to agree to the unit.
            tagTolPointF in{float(u), float(v)}, out{};
            useCorFile ? cal.Calib9Pt(set, in, out) : cal.CalibBox(set, in, out);
            Point2dConcept<int> device{};
            EXPECT_EQ(CalibFunc::LP2DPEX(kind(1), p, device, g, RedlightParam(), false, nullptr), 1);
            // Exact equality without a tolerance: with the red light off, the corrected kind
            // rounds the model's float to the nearest unit, halves away from zero.
            EXPECT_EQ(device.x, int(std::roundf(out.x))) << p.x << ", " << p.y;
            EXPECT_EQ(device.y, int(std::roundf(out.y))) << p.x << ", " << p.y;
        }
    }
}

// The threads share the galvo and red light records read-only and write to separate vectors. A
// working set or cache shared inside the converter without protection could mix their values,
// above all as the kinds alternate from point to point.
TEST(CalibFuncConvert, FourThreadsGiveTheResultsOfOne)
{
    const GalvoParam g = correctedGalvo(true);
    const RedlightParam red;
    const std::vector<Point2dConcept<double>> points = sweep();
    auto convertAll = [&](std::vector<Point2dConcept<int>> &out) {
        out.resize(points.size());
        // The repeats overwrite the same results. They only lengthen the run so that the threads
        // overlap.
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < points.size(); ++i)
                CalibFunc::LP2DPEX(kind(i % 2 ? 1 : 2), points[i], out[i], g, red, false, nullptr);
        }
    };
    std::vector<Point2dConcept<int>> expected;
    // The reference comes from one thread before the others start.
    convertAll(expected);
    // Sized before the threads start, because they hold references to its elements and a
    // reallocation would leave those dangling.
    std::vector<std::vector<Point2dConcept<int>>> results(4);
    std::vector<std::thread> threads;
    for (auto &r : results)
        threads.emplace_back(convertAll, std::ref(r));
    // The joins must come before the results are read, and before the thread objects are
    // destroyed: destroying a joinable std::thread ends the process.
    for (std::thread &t : threads)
        t.join();
    for (const auto &r : results) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(r[i].x, expected[i].x) << i;
            EXPECT_EQ(r[i].y, expected[i].y) << i;
        }
    }
}

void expectSameGalvo(const GalvoParam &a, const GalvoParam &b)
{
    EXPECT_EQ(a.galvoSize, b.galvoSize);
    EXPECT_EQ(a.workSize.x, b.workSize.x);
    EXPECT_EQ(a.workSize.y, b.workSize.y);
    EXPECT_EQ(a.nResolution, b.nResolution);
    EXPECT_EQ(a.centre, b.centre);
    EXPECT_EQ(a.bitsPerMm, b.bitsPerMm);
    EXPECT_EQ(a.bXYFlip, b.bXYFlip);
    EXPECT_EQ(a.bXInvert, b.bXInvert);
    EXPECT_EQ(a.bYInvert, b.bYInvert);
    EXPECT_EQ(a.calPar.lineCount, b.calPar.lineCount);
    EXPECT_EQ(a.calPar.grids.size(), b.calPar.grids.size());
    EXPECT_EQ(std::memcmp(&a.calPar.pt9, &b.calPar.pt9, sizeof a.calPar.pt9), 0);
}

class CalibFuncFiles : public testing::Test
{
protected:
    // Test fixtures are built anew for each test, so file names may repeat between tests.
    ScratchFolder m_dir;
};

TEST_F(CalibFuncFiles, MissingOrRefusedFileKeepsEveryMember)
{
    GalvoParam galvo = correctedGalvo(true);
    // Sizes unlike the defaults of 120 and 110, so that a load which reset the record before
    // failing would be noticed.
    galvo.galvoSize = 130.0;
    galvo.workSize = {90.0, 95.0};
    const GalvoParam before = galvo;
    EXPECT_FALSE(CalibFunc::loadUcf(m_dir.file("none.ucf").c_str(), galvo));
    expectSameGalvo(galvo, before);
    const std::string eight = m_dir.write("eight.txt", ucftest::textUcf("", 8));
    EXPECT_FALSE(CalibFunc::loadUcf(eight.c_str(), galvo));
    expectSameGalvo(galvo, before);
}

TEST_F(CalibFuncFiles, SaveThenLoadSetsBothWorkSizesAndTheResolution)
{
    GalvoParam source;
    source.galvoSize = 150.0;
    source.workSize = {130.0, 140.0};
    // The count is 2^20 - 1, so the centre expected below is (1048575 + 1) / 2 = 524288, just as
    // 65535 gives 32768.
    source.setResolution(1048575);
    source.bXInvert = true;
    source.calPar.lenYInvert = 1;
    source.bUseCorFile = true;
    const std::string path = m_dir.file("field.ucf");
    ASSERT_TRUE(CalibFunc::saveUcf(path.c_str(), source));
    EXPECT_EQ(source.calPar.pt9.axisXL, 50.0) << "what the fit derives goes to the file only";

    GalvoParam galvo;
    galvo.szCorFile = "kept";
    ASSERT_TRUE(CalibFunc::loadUcf(path.c_str(), galvo));
    EXPECT_EQ(galvo.galvoSize, 150.0);
    // The file holds one value size, the larger of 130 and 140, and loading gives it to both
    // sides.
    EXPECT_EQ(galvo.workSize.x, 140.0);
    EXPECT_EQ(galvo.workSize.y, 140.0);
    EXPECT_EQ(galvo.nResolution, 1048575);
    EXPECT_EQ(galvo.centre, 524288);
    EXPECT_DOUBLE_EQ(galvo.bitsPerMm, 1048575.0 / 150.0);
    EXPECT_TRUE(galvo.bXInvert);
    EXPECT_EQ(galvo.calPar.lenYInvert, 1);
    // Set in the source but not brought back by the load: whether a correction file is used stays
    // with the record, as does its name.
    EXPECT_FALSE(galvo.bUseCorFile);
    EXPECT_EQ(galvo.szCorFile, "kept");
}

TEST_F(CalibFuncFiles, TextWithoutValSizeGivesAHundredAndKeepsTheFieldSize)
{
    const std::string path = m_dir.write("t.txt", ucftest::textUcf("LEN_XYFLIP=1\n"));
    GalvoParam galvo;
    ASSERT_TRUE(CalibFunc::loadUcf(path.c_str(), galvo));
    // Without a value size in the text the work area becomes 100 and does not keep its default of
    // 110, while the field size does keep its 120.
    EXPECT_EQ(galvo.workSize.x, 100.0);
    EXPECT_EQ(galvo.workSize.y, 100.0);
    EXPECT_EQ(galvo.galvoSize, 120.0);
    // The one LEN_XYFLIP entry sets both the box flag and the file's own flag.
    EXPECT_TRUE(galvo.bXYFlip);
    EXPECT_EQ(galvo.calPar.lenXYFlip, 1);
}

// Linux names are bytes: a UTF-8 name reaches the file system as it is, whatever the locale.
TEST_F(CalibFuncFiles, NonAsciiNameUnderTheCLocale)
{
    // Copied into a string, because a later setlocale may overwrite the buffer it returns.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const std::string path = m_dir.file("\xc3\xa9.ucf");
    GalvoParam galvo;
    galvo.galvoSize = 110.0;
    // Expectations and not assertions, since an assertion that failed would return before the
    // locale is put back and leave later tests under "C".
    EXPECT_TRUE(CalibFunc::saveUcf(path.c_str(), galvo));
    GalvoParam back;
    EXPECT_TRUE(CalibFunc::loadUcf(path.c_str(), back));
    EXPECT_EQ(back.galvoSize, 110.0);
    // Opens the same bytes directly, so a name converted alike by save and load would still be
    // caught.
    EXPECT_TRUE(std::ifstream(path).good());
    std::setlocale(LC_ALL, old.c_str());
}

TEST_F(CalibFuncFiles, PointListsAppendWhatWasFilled)
{
    const std::string path = m_dir.file("p.ucf");
    GalvoParam galvo;
    // The last of the nine points, with four different values, so that a shifted index shows.
    galvo.calPar.pt9.points[8] = CalData{50, -50, 51, -49};
    ASSERT_TRUE(CalibFunc::saveUcf(path.c_str(), galvo));

    double field = 0, val = 0;
    int lines = 0;
    EXPECT_TRUE(CalibFunc::getBasePara(path.c_str(), field, val, lines));
    EXPECT_EQ(field, 120.0);
    EXPECT_EQ(val, 110.0);
    EXPECT_EQ(lines, 21);

    std::vector<CalData> points(1);
    // Goes in as the points per side that the caller has room for and comes back as the stored
    // side. Room for 4 · 4 = 16 points is appended even though the file holds 3 · 3.
    int size = 4;
    ASSERT_TRUE(CalibFunc::getCalibPnts(path.c_str(), -1, size, points));
    EXPECT_EQ(size, 3);
    ASSERT_EQ(points.size(), 1u + 16u) << "appended, not emptied first";
    // Index 9 is the one point already there plus stored index 8.
    EXPECT_EQ(points[9].actualX, 51.0f);
    EXPECT_EQ(points[16].setX, 0.0f) << "beyond the nine stored points the buffer stays zero";
    // Room for nothing is no error: the call succeeds and appends nothing.
    size = 0;
    EXPECT_TRUE(CalibFunc::getCalibPnts(path.c_str(), -1, size, points));
    EXPECT_EQ(points.size(), 17u);
    // 100000² = 10^10 does not fit in 32 bits, so the size must be refused before a buffer is
    // allocated.
    size = 100000;
    EXPECT_FALSE(CalibFunc::getCalibPnts(path.c_str(), -1, size, points));

    std::vector<Point2dConcept<double>> pairs(1);
    EXPECT_TRUE(CalibFunc::getEqualPnts(path.c_str(), 0, pairs));
    EXPECT_EQ(pairs.size(), 1u + 21u); // equiCorNum of a fresh set
}

TEST_F(CalibFuncFiles, SetCalibPointsNeedsSizeSquaredPoints)
{
    const std::string path = m_dir.file("s.ucf");
    std::vector<CalData> points(24, CalData{1, 2, 3, 4});
    // 24 points are one short of 5 · 5. The same call succeeds below once the 25th is added.
    EXPECT_FALSE(CalibFunc::setCalibPnts(path.c_str(), 0, 5, points));
    EXPECT_FALSE(CalibFunc::setCalibPnts(path.c_str(), 0, 0, points));
    // 70000² = 4.9 · 10^9 overflows 32 bits, so the comparison with the number of points needs a
    // wider type or a limit on the size.
    EXPECT_FALSE(CalibFunc::setCalibPnts(path.c_str(), 0, 70000, points));
    points.push_back(CalData{1, 2, 3, 4});
    // No save comes before this, so the call has to create the file as well as the grid.
    ASSERT_TRUE(CalibFunc::setCalibPnts(path.c_str(), 0, 5, points));
    std::vector<CalData> back;
    int size = 5;
    ASSERT_TRUE(CalibFunc::getCalibPnts(path.c_str(), 0, size, back));
    ASSERT_EQ(back.size(), 25u);
    EXPECT_EQ(back[24].actualY, 4.0f);

    std::vector<Point2dConcept<double>> pairs(3, Point2dConcept<double>{1.5, 2.5});
    EXPECT_TRUE(CalibFunc::setEqualPnts(path.c_str(), 1, pairs));
}

struct RecManFrontCase
{
    const char *name;
    CalibFunc::Lvs measured;
    CalibFunc::CalPar current;
    bool ok;
};

// The square figure is true to size, so the current values come out unchanged and each row puts
// its own value straight at the window. The limits 0.8 and 1.2 are themselves outside. Results
// keep six decimals, which makes 1.199999 the nearest passing value.
TEST(CalibFuncRecMan, PlausibilityWindow)
{
    const CalibFunc::Lvs square{100, 100, 90, 100, 100, 100, 100, 100, 100};
    const RecManFrontCase cases[] = {
        {"a true figure passes", square, {100, 100, 1, 1, 1, 1, 1, 1}, true},
        {"a bucket of exactly 1.2 fails", square, {100, 100, 1.2, 1, 1, 1, 1, 1}, false},
        {"a bucket just below 1.2 passes", square, {100, 100, 1.199999, 1, 1, 1, 1, 1}, true},
        {"a trapezoid of exactly 0.8 fails", square, {100, 100, 1, 1, 1, 1, 1, 0.8}, false},
        {"a scale of 0 fails", square, {0, 100, 1, 1, 1, 1, 1, 1}, false},
        {"a measure that is no number fails",
         {100, 100, 90, std::numeric_limits<double>::quiet_NaN(), 100, 100, 100, 100, 100},
         {100, 100, 1, 1, 1, 1, 1, 1},
         false},
    };
    for (const RecManFrontCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Marks an untouched result; a failed call must not leave half of its new values behind.
        CalibFunc::CalPar result{-1, -1, -1, -1, -1, -1, -1, -1};
        // The figure size is an argument of its own here, while the library takes it as the ninth
        // current value.
        EXPECT_EQ(CalibFunc::getRecManParas(c.measured, 100.0, c.current, result), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(result.bucketX, c.current.bucketX);
        else
            EXPECT_EQ(result.scaleX, -1.0) << "a failure leaves the result";
    }
    CalibFunc::CalPar result{};
    ASSERT_TRUE(CalibFunc::getRecManParas({100, 100, 89, 100, 100, 100, 100, 100, 100}, 100.0,
                                          {100, 100, 1, 1, 1, 1, 1, 1}, result));
    // About 0.98254. The shortened 3.14159 has to stay: the full pi would move the expected value
    // by 1.3 · 10^-6, more than the tolerance, which is there for the cut to six decimals.
    EXPECT_NEAR(result.prrlX, 1.0 - 1.0 / std::tan(89.0 * 3.14159 / 180.0), 1e-6);
    EXPECT_EQ(result.prrlY, 1.0);
}

} // namespace
