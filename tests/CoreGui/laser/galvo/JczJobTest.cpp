#include "../HandMadePlan.h"
#include "JczRig.h"
#include "Protocol.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Builds the plan's shapes as the window would hand them over.
bool build(Protocol_JCZFiber &p, Plan &plan, const JobParameters &params = JobParameters())
{
    CutBuilder builder;
    builder.output = plan.shapes;
    QByteArray out;
    const bool ok = p.GenerateCuts(&builder, params, out, false);
    builder.output.clear();
    return ok;
}

QVector<ListCommand> queuedCommands(Protocol_JCZFiber_Thread &t)
{
    QVector<ListCommand> out;
    for (const JczListPacket &p : t.packetQueue)
        out += listCommands(p.bytes);
    return out;
}

// The jumps (0x8001) and marks (0x8005) of the queued list: opcode and board units from the centre.
QVector<QVector<int>> movesFromCentre(Protocol_JCZFiber_Thread &t)
{
    QVector<QVector<int>> moves;
    for (const ListCommand &cmd : queuedCommands(t))
        if (cmd.opcode == 0x8001 || cmd.opcode == 0x8005)
            moves.append({cmd.opcode, cmd.p[0] - 0x8000, cmd.p[1] - 0x8000});
    return moves;
}

// A Dot Mode picture layer at 100 mm/s: each dot's power from minPower to maxPower and its dwell
// from startDelay to endDelay by its shade.
CutSetting *dotLayer(Plan &plan, float minPower, float maxPower, float startDelay, float endDelay)
{
    CutSetting *image = plan.setting("Image", 4, 100.0f, maxPower);
    image->ditherMode = 11;
    image->subLayers.first().minPower = minPower;
    image->subLayers.first().startDelay = startDelay;
    image->subLayers.first().endDelay = endDelay;
    return image;
}

// Marks the vertices where a row of dots starts, as the picture scanner does.
void startRowsAt(PathShape *dots, const std::vector<int> &rowStarts)
{
    QVector<PathVertex> verts;
    for (int i = 0; i < dots->verts.size(); ++i)
        verts.append(dots->verts[i]);
    for (int at : rowStarts)
        verts[at].smooth = 1;
    dots->verts = verts;
}

// A cut layer at 100 mm/s and 50 % whose outline is walked in circles of the size, a step apart.
CutSetting *wobbledCut(Plan &plan, float size, float step)
{
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    cut->subLayers.first().wobbleEnable = true;
    cut->subLayers.first().wobbleSize = size;
    cut->subLayers.first().wobbleStep = step;
    return cut;
}

const ListCommand *find(const QVector<ListCommand> &list, int opcode)
{
    for (const ListCommand &c : list)
        if (c.opcode == opcode)
            return &c;
    return nullptr;
}

// The box of the points of one opcode in a list, board units.
struct PointBox
{
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30), n = 0;
    PointBox(const QVector<ListCommand> &list, int opcode)
    {
        for (const ListCommand &c : list) {
            if (c.opcode != opcode)
                continue;
            minX = std::min(minX, c.p[0]);
            maxX = std::max(maxX, c.p[0]);
            minY = std::min(minY, c.p[1]);
            maxY = std::max(maxY, c.p[1]);
            ++n;
        }
    }
};

// A field stored 100 wide and 150 high (the device wizard and settings once kept such sizes) is
// the square lens of its larger side: the profile becomes 150 x 150, so the work area covers the
// lens, and a job and a traced frame of the rectangle 10..30 x 125..145 both centre on (75, 75):
// x -65..-45 and y 50..70 mm from there, at 65535 / 150 units a mm.
const QVector<Point2> tallFieldRectangle{{10, 125}, {30, 125}, {30, 145}, {10, 145}};
void loadTallField(JczRig &rig)
{
    rig.profile.Width = 100.0f;
    rig.profile.Height = 150.0f;
    rig.protocol->LoadDeviceSettings();
    EXPECT_EQ(rig.profile.Width, 150.0f);
    EXPECT_EQ(rig.profile.Height, 150.0f);
}
void expectOnTheTallFieldsLens(const PointBox &b)
{
    const double unitsPerMm = 65535.0 / 150.0;
    ASSERT_GT(b.n, 0);
    EXPECT_NEAR(b.minX, 0x8000 - 65.0 * unitsPerMm, 1.0);
    EXPECT_NEAR(b.maxX, 0x8000 - 45.0 * unitsPerMm, 1.0);
    EXPECT_NEAR(b.minY, 0x8000 + 50.0 * unitsPerMm, 1.0);
    EXPECT_NEAR(b.maxY, 0x8000 + 70.0 * unitsPerMm, 1.0);
}

class JczBuild : public testing::Test
{
protected:
    JczBuild() : thread(rig.idleThread()) {}
    JczRig rig;
    Protocol_JCZFiber_Thread &thread;
};

TEST_F(JczBuild, EmptyPlanIsOneLastPacket)
{
    Plan plan;
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_EQ(thread.packetQueue.size(), 1);
    EXPECT_TRUE(thread.packetQueue[0].last);
    const QVector<ListCommand> all = listCommands(thread.packetQueue[0].bytes, true);
    ASSERT_EQ(all.size(), 256);
    EXPECT_EQ(opcodes(all.mid(0, 4)), (QVector<int>{0x8051, 0x8006, 0x800D, 0x8001}));
    EXPECT_EQ(all[1].p[0], 3350); // 4000 mm/s
    EXPECT_EQ(all[2].p[0], 40);   // 400 us
    EXPECT_EQ((QVector<int>{all[3].p[0], all[3].p[1]}), (QVector<int>{0x8000, 0x8000}));
    for (int i = 4; i < 256; ++i)
        ASSERT_EQ(all[i].opcode, 0x8002) << i;
    EXPECT_TRUE(thread.markJob);
    EXPECT_EQ(thread.request, Protocol_JCZFiber_Thread::StartJob);
}

TEST_F(JczBuild, LayerSetUpByLaserKind)
{
    struct Case
    {
        const char *name;
        int laserType;
        QVector<QVector<int>> wanted; // commands that must be there
        QVector<int> absent;
    };
    const QVector<Case> cases = {
        {"fiber 20 kHz", 1, {{0x8004, 800}, {0x801B, 1000}, {0x8012, 2048}}, {0x800A, 0x801E}},
        // CO2 period 500 x 100 ns = 50000 ns; first pulse killer 10 % of it / 50 = 100.
        {"CO2 20 kHz", 0, {{0x800A, 500}, {0x801E, 100, 100, 0, 0}, {0x800B, 500}}, {0x801B, 0x8012}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rig.profile.SetInt("Laser_Type", c.laserType);
        rig.protocol->LoadDeviceSettings();
        Plan plan;
        CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
        cut->subLayers.first().frequency = 20000;
        plan.path(cut, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true);
        plan.path(cut, {{45, 45}, {55, 55}}, false);
        ASSERT_TRUE(build(*rig.protocol, plan));
        const QVector<ListCommand> list = queuedCommands(thread);
        for (const QVector<int> &w : c.wanted) {
            const ListCommand *got = find(list, w[0]);
            ASSERT_TRUE(got) << std::hex << w[0];
            for (int k = 1; k < w.size(); ++k)
                EXPECT_EQ(got->p[k - 1], w[k]) << std::hex << w[0];
        }
        for (int op : c.absent)
            EXPECT_FALSE(find(list, op)) << std::hex << op;
        // One layer: speeds and delays once for both shapes.
        EXPECT_EQ(opcodes(list).count(0x800C), 1);
        EXPECT_EQ(opcodes(list).count(0x8007), 1);
        EXPECT_EQ(opcodes(list).count(0x8005), 5);
    }
}

// Values no editor offers are held to their list words, not wrapped: -10 % once went out as
// power word 0xFE66, a CO2 pulse of 65436 x 50 ns on a 50 us period, -10 mm/s as 65528 and a
// -100 us polygon delay as 655 ms. Expected words by hand: fiber power p x 40.95 rounded (full
// scale 4095); CO2 pulse 50000 ns x p / 100 / 50 ns; speed v x 65535 / 100 mm x 1.278 / 1000
// rounded, at least 1; delays in 10 us units, at least 0.
TEST_F(JczBuild, ValuesPastTheirFieldsAreHeldNotWrapped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float value;
        int fiberPower, co2Pulse, speed; // speed -1: anything from 1 to 0xFFFF
    } rows[] = {
        {-10.0f, 0, 0, 1},     {150.0f, 4095, 1000, 126}, {0.0f, 0, 0, 1},      {nan, 0, 0, 1},
        {inf, 4095, 1000, -1}, {-inf, 0, 0, 1},           {1e9f, 4095, 1000, -1}, {50.0f, 2048, 500, 42},
    };
    for (int laserType : {1, 0}) {
        rig.profile.SetInt("Laser_Type", laserType);
        rig.protocol->LoadDeviceSettings();
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << "laser " << laserType << " value " << row.value);
            Plan plan;
            CutSetting *cut = plan.setting("Cut", 0, row.value, row.value);
            SubLayer &sub = cut->subLayers.first();
            sub.frequency = 20000;
            sub.OverrideGalvoTimings = true;
            sub.JumpSpeed = row.value;
            // A polygon delay of value x 10 us where that is a whole number, else -100 us.
            const int delayUs = std::isfinite(row.value) && std::fabs(row.value) < 1e6f ? int(row.value) * 10 : -100;
            sub.Polygon_TC = delayUs;
            plan.path(cut, {{40, 40}, {60, 40}, {60, 60}}, false);
            ASSERT_TRUE(build(*rig.protocol, plan));
            const QVector<ListCommand> list = queuedCommands(thread);
            const ListCommand *power = find(list, laserType == 1 ? 0x8012 : 0x800B);
            ASSERT_TRUE(power);
            EXPECT_EQ(power->p[0], laserType == 1 ? row.fiberPower : row.co2Pulse);
            for (int op : {0x800C, 0x8006}) {
                const ListCommand *speed = find(list, op);
                ASSERT_TRUE(speed) << std::hex << op;
                if (row.speed >= 0 && op == 0x800C)
                    EXPECT_EQ(speed->p[0], row.speed);
                EXPECT_GE(speed->p[0], 1) << std::hex << op;
                EXPECT_LE(speed->p[0], 0xFFFF) << std::hex << op;
            }
            const ListCommand *polygon = find(list, 0x800F);
            ASSERT_TRUE(polygon);
            EXPECT_EQ(polygon->p[0], delayUs > 0 ? delayUs / 10 : 0);
        }
    }
}

// The same values from a project file: the reader holds them first, the list words agree.
TEST_F(JczBuild, HostileProjectValuesReachTheListHeld)
{
    rig.profile.SetInt("Laser_Type", 1);
    rig.protocol->LoadDeviceSettings();
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    QXmlStreamReader r("<CutSetting type=\"Cut\"><index Value=\"0\"/><maxPower Value=\"150\"/>"
                       "<speed Value=\"-10\"/><OverrideGalvoTimings Value=\"1\"/><Polygon_TC Value=\"-100\"/>"
                       "<JumpSpeed Value=\"-10\"/></CutSetting>");
    r.readNextStartElement();
    CutSetting::readXml(r, cut);
    plan.path(cut, {{40, 40}, {60, 40}, {60, 60}}, false);
    ASSERT_TRUE(build(*rig.protocol, plan));
    const QVector<ListCommand> list = queuedCommands(thread);
    ASSERT_TRUE(find(list, 0x8012));
    EXPECT_EQ(find(list, 0x8012)->p[0], 4095);  // 100 %
    ASSERT_TRUE(find(list, 0x800C));
    // A speed of 0 or less reads as the default 100 mm/s, not a crawl: 100 x 0.8375 = 83.75, word 84.
    EXPECT_EQ(find(list, 0x800C)->p[0], 84);
    ASSERT_TRUE(find(list, 0x800F));
    EXPECT_EQ(find(list, 0x800F)->p[0], 0);
    // The layer's jump speed, held to the editor's lowest 10 mm/s: 10 x 0.8375 = 8.4, word 8.
    bool layerJump = false;
    for (const ListCommand &c : list)
        layerJump = layerJump || (c.opcode == 0x8006 && c.p[0] == 8);
    EXPECT_TRUE(layerJump);
}

// A Q period past the 16-bit word is held at its longest, never wrapped into a fast pulse train:
// 100 Hz on fiber is 200000 ticks of 50 ns, which once went out as 3392 (5.9 kHz).
TEST_F(JczBuild, QPeriodPastItsWordIsHeldAtItsLongest)
{
    rig.profile.SetInt("Laser_Type", 1);
    rig.protocol->LoadDeviceSettings();
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    cut->subLayers.first().frequency = 100;
    plan.path(cut, {{40, 40}, {60, 40}}, false);
    ASSERT_TRUE(build(*rig.protocol, plan));
    const QVector<ListCommand> list = queuedCommands(thread);
    const ListCommand *period = find(list, 0x801B);
    ASSERT_TRUE(period);
    // Longer than the period of 1 kHz (20000 ticks): never a faster train than asked.
    EXPECT_GE(period->p[0], 20000);
    EXPECT_LE(period->p[0], 0xFFFF);
}

TEST_F(JczBuild, SquareIsOneJumpAndFourMarks)
{
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    plan.path(cut, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true);
    ASSERT_TRUE(build(*rig.protocol, plan));
    QVector<ListCommand> moves;
    for (const ListCommand &c : queuedCommands(thread))
        if (c.opcode == 0x8001 || c.opcode == 0x8005)
            moves.append(c);
    // Corners at +-10 mm from the centre: 6553.5 units, rounded away from zero.
    const QVector<QVector<int>> expected = {{0x8001, 0x8000 - 6554, 0x8000 - 6554}, {0x8005, 0x8000 + 6554, 0x8000 - 6554},
                                            {0x8005, 0x8000 + 6554, 0x8000 + 6554}, {0x8005, 0x8000 - 6554, 0x8000 + 6554},
                                            {0x8005, 0x8000 - 6554, 0x8000 - 6554}, {0x8001, 0x8000, 0x8000}};
    ASSERT_EQ(moves.size(), expected.size());
    for (int i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].opcode, expected[i][0]) << i;
        EXPECT_EQ(moves[i].p[0], expected[i][1]) << i;
        EXPECT_EQ(moves[i].p[1], expected[i][2]) << i;
    }
    EXPECT_EQ(moves[1].p[2], 0) << "the first mark after a jump";
    EXPECT_EQ(moves[2].p[2], 0x8000) << "a right angle";
}

TEST_F(JczBuild, ARectangleOnANonSquareStoredFieldIsMarkedAroundTheLensCentre)
{
    loadTallField(rig);
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    plan.path(cut, std::vector<Point2>(tallFieldRectangle.begin(), tallFieldRectangle.end()), true);
    ASSERT_TRUE(build(*rig.protocol, plan));
    expectOnTheTallFieldsLens(PointBox(queuedCommands(thread), 0x8005));
}

TEST_F(JczBuild, DotDwellFromTheFraction)
{
    Plan plan;
    CutSetting *image = dotLayer(plan, 0.0f, 80.0f, 0.1f, 0.3f);
    PathShape *dots = plan.raw(image, {{50, 50}, {51, 50}}, {{0, 0}, {1, 1}}, {0.5f, 0.5f});
    startRowsAt(dots, {0}); // a line starts here
    ASSERT_TRUE(build(*rig.protocol, plan));
    const QVector<ListCommand> list = queuedCommands(thread);
    QVector<int> dwells;
    for (const ListCommand &c : list)
        if (c.opcode == 0x8003)
            dwells.append(c.p[0]);
    // 100 + (300 - 100) x 0.5 = 200 us
    EXPECT_EQ(dwells, (QVector<int>{20, 20}));
}

// Each dot of a Dot Mode picture burns at Min + (Max - Min) x its shade, wherever it stands in
// its row and whichever way the row is scanned: the fiber power word 0x8012 in force at each
// dot's 0x8003 is percent x 40.95. The row starts set power 0 for the jumps, which once left a
// white dot opening a row at 0 and one after a grey dot at the Min Power.
TEST(JczDotPower, EachDotBurnsByItsShadeWhereverItStands)
{
    struct Case
    {
        const char *name;
        float minPower, maxPower;
        std::vector<std::vector<float>> rows; // shades in scan order, one row each
        QVector<int> powers;                  // 0x8012 at each dot
    } cases[] = {
        // 20 %: 819; 40 %: 1638; 60 %: 2457.
        {"white first, left to right", 20, 60, {{0.0f, 0.5f, 1.0f}}, {819, 1638, 2457}},
        {"white last, right to left", 20, 60, {{1.0f, 0.5f, 0.0f}}, {2457, 1638, 819}},
        {"both directions, rows meeting on white", 20, 60, {{0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}},
         {819, 1638, 2457, 2457, 1638, 819, 819, 1638, 2457}},
        {"white only", 20, 60, {{0.0f, 0.0f}, {0.0f, 0.0f}}, {819, 819, 819, 819}},
        {"black only", 20, 60, {{1.0f, 1.0f}, {1.0f, 1.0f}}, {2457, 2457, 2457, 2457}},
        // 0 % is a power of 0; 25 % is round(1023.75).
        {"from 0 %", 0, 50, {{0.0f, 1.0f}, {0.5f, 0.0f}}, {0, 2048, 1024, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JczRig rig;
        Protocol_JCZFiber_Thread &t = rig.idleThread();
        Plan plan;
        CutSetting *image = dotLayer(plan, c.minPower, c.maxPower, 0.1f, 0.5f);
        std::vector<Point2> points;
        std::vector<std::pair<int, int>> prims;
        std::vector<float> shades;
        std::vector<int> rowStarts;
        for (size_t r = 0; r < c.rows.size(); ++r) {
            rowStarts.push_back(int(points.size()));
            const size_t n = c.rows[r].size();
            for (size_t i = 0; i < n; ++i) {
                // Odd rows run from right to left.
                const size_t column = r % 2 ? n - 1 - i : i;
                points.push_back(Point2(50.0f + 0.1f * float(column), 50.0f + 0.1f * float(r)));
                prims.push_back({int(points.size()) - 1, int(points.size()) - 1});
                shades.push_back(c.rows[r][i]);
            }
        }
        startRowsAt(plan.raw(image, points, prims, shades), rowStarts);
        ASSERT_TRUE(build(*rig.protocol, plan));
        QVector<int> powers;
        int power = -1;
        for (const ListCommand &cmd : queuedCommands(t)) {
            if (cmd.opcode == 0x8012)
                power = cmd.p[0];
            else if (cmd.opcode == 0x8003)
                powers.append(power);
        }
        EXPECT_EQ(powers, c.powers);
    }
}

// A line of no length in a path (an SVG "M 0 0 L 0 0 L 5 0") reaches the board as no mark: a
// mark that ends where the beam stands would burn a spot there for its delays. Moves are the
// opcode and the board units from the centre, 655.35 a mm on the 100 mm field.
TEST(JczZeroLength, NoMarkEndsWhereItStarts)
{
    struct Case
    {
        const char *name;
        std::vector<Point2> points;
        bool closed;
        std::vector<float> factors;
        QVector<QVector<int>> moves;
    } cases[] = {
        {"a line of no length first", {{50, 50}, {50, 50}, {55, 50}}, false, {},
         {{0x8001, 0, 0}, {0x8005, 3277, 0}, {0x8001, 0, 0}}},
        {"a doubled corner of a closed square", {{45, 45}, {55, 45}, {55, 45}, {55, 55}, {45, 55}}, true, {},
         {{0x8001, -3277, -3277}, {0x8005, 3277, -3277}, {0x8005, 3277, 3277}, {0x8005, -3277, 3277},
          {0x8005, -3277, -3277}, {0x8001, 0, 0}}},
        {"power by the point", {{50, 50}, {50, 50}, {55, 50}}, false, {0.2f, 0.2f, 1.0f},
         {{0x8001, 0, 0}, {0x8005, 3277, 0}, {0x8001, 0, 0}}},
        // The jump back to the centre is to where the beam stands as well.
        {"only a line of no length", {{50, 50}, {50, 50}}, false, {}, {{0x8001, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JczRig rig;
        Protocol_JCZFiber_Thread &t = rig.idleThread();
        Plan plan;
        CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
        plan.path(cut, c.points, c.closed, c.factors);
        ASSERT_TRUE(build(*rig.protocol, plan));
        const QVector<QVector<int>> moves = movesFromCentre(t);
        EXPECT_EQ(moves, c.moves);
    }

    // A wobble of size 0 puts every point of its circles where the walker stands: none of them
    // is a mark on the spot.
    JczRig rig;
    Protocol_JCZFiber_Thread &t = rig.idleThread();
    Plan plan;
    CutSetting *cut = wobbledCut(plan, 0.0f, 1.0f);
    plan.path(cut, {{50, 50}, {55, 50}}, false);
    ASSERT_TRUE(build(*rig.protocol, plan));
    int moves = 0, onTheSpot = 0;
    QVector<int> at;
    for (const ListCommand &cmd : queuedCommands(t)) {
        if (cmd.opcode != 0x8001 && cmd.opcode != 0x8005)
            continue;
        ++moves;
        onTheSpot += cmd.opcode == 0x8005 && QVector<int>{cmd.p[0], cmd.p[1]} == at;
        at = {cmd.p[0], cmd.p[1]};
    }
    EXPECT_GE(moves, 5) << "a circle a step of the 5 mm line";
    EXPECT_EQ(onTheSpot, 0);
}

// A wobbled outline is one run of marks for each contour: only the circle where a contour begins
// starts with a jump, every later circle with a mark from the last one's top onto its own. Each
// circle began with a jump, so a wobbled line was marked as separate circles. A 1 mm wobble
// (r 0.5: 2 pi / (2 acos(0.95)) = 9.89, so 10 points and 4 x 2 + 4 = 12 steps a circle, 13
// points) every 1 mm; the field centre (50, 50), 65535 / 100 units a mm: 0.5 mm is 328, 1 mm
// 655, 5.5 mm 3604.
TEST(JczWobble, OnlyAContoursFirstCircleStartsWithAJump)
{
    struct Case
    {
        const char *name;
        std::vector<Point2> points;
        std::vector<std::pair<int, int>> pairs;
        int moves;
        QVector<QVector<int>> checked; // index, opcode, x, y of a move
    } cases[] = {
        // Circles at x 50 to 54; the step onto 55 passes the end. One jump, 12 + 4 x 13 marks.
        {"a line", {{50, 50}, {55, 50}}, {{0, 1}}, 66,
         {{0, 0x8001, 0, 328}, {1, 0x8005, 164, 284}, {13, 0x8005, 655, 328}, {26, 0x8005, 1311, 328},
          {65, 0x8001, 0, 0}}},
        // Circles at 50 and 51 on each line; the second line's first circle starts with a jump.
        {"two lines apart", {{50, 50}, {52, 50}, {50, 55}, {52, 55}}, {{0, 1}, {2, 3}}, 53,
         {{0, 0x8001, 0, 328}, {13, 0x8005, 655, 328}, {26, 0x8001, 0, 3604}, {39, 0x8005, 655, 3604},
          {52, 0x8001, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JczRig rig;
        Protocol_JCZFiber_Thread &t = rig.idleThread();
        Plan plan;
        CutSetting *cut = wobbledCut(plan, 1.0f, 1.0f);
        plan.raw(cut, c.points, c.pairs, {});
        ASSERT_TRUE(build(*rig.protocol, plan));
        const QVector<QVector<int>> moves = movesFromCentre(t);
        ASSERT_EQ(moves.size(), c.moves);
        int jumps = 0;
        for (const QVector<int> &m : moves)
            jumps += m[0] == 0x8001;
        int wantedJumps = 0;
        for (const QVector<int> &w : c.checked) {
            wantedJumps += w[1] == 0x8001;
            EXPECT_EQ(moves[w[0]], w.mid(1)) << "move " << w[0];
        }
        EXPECT_EQ(jumps, wantedJumps) << "no jump but those checked";
    }
}

TEST_F(JczBuild, StartFromSkipsShapesPassesAndPrimitives)
{
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f, 2);
    plan.path(cut, {{10, 10}, {20, 10}}, false);
    plan.path(cut, {{10, 20}, {20, 20}}, false);
    plan.path(cut, {{30, 30}, {31, 30}, {32, 30}, {33, 30}, {34, 30}, {35, 30}, {36, 30}, {37, 30}}, false);
    plan.path(cut, {{70, 70}, {80, 70}}, false);
    JobParameters params;
    params.resume = true;
    params.resumeShape = 2;
    params.resumePass = 1;
    params.resumePrim = 5;
    ASSERT_TRUE(build(*rig.protocol, plan, params));
    int marks = 0;
    for (const ListCommand &c : queuedCommands(thread))
        marks += c.opcode == 0x8005;
    // Shape 2, pass 1, primitives 5 and 6; then shape 3, two passes of one.
    EXPECT_EQ(marks, 2 + 2);
}

// ---- streaming and control on the running board ----

class JczRun : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.startAndConnect()); }

    // A job of about this many packets of marks.
    void buildJob(int packets)
    {
        Plan plan;
        CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
        std::vector<Point2> points;
        for (int i = 0; i < packets * 250; ++i)
            points.push_back(Point2(40.0f + (i % 2) * 20.0f, 40.0f + float(i % 200) * 0.1f));
        plan.path(cut, points, false);
        ASSERT_TRUE(build(*rig.protocol, plan));
    }
    QVector<int> afterFirstPacket() { return opcodes(eventsFrom(rig.board.events(), 0)); }

    JczRig rig;
};

TEST_F(JczRun, OnePacketJob)
{
    rig.board.clear();
    Plan plan;
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return rig.jobsCompleted == 1 && !rig.protocol->IsBusy(); }));
    const auto events = rig.board.events();
    EXPECT_EQ(packetsOf(events).size(), 1);
    EXPECT_EQ(opcodes(eventsFrom(events, 0x0012)).mid(0, 4), (QVector<int>{0x0012, 0x000C, 0x000D, 0x0033}));
    const QVector<int> tail = afterFirstPacket();
    EXPECT_EQ(tail.mid(0, 4), (QVector<int>{0, 0x0019, 0x0005, 0x0016}));
    EXPECT_TRUE(rig.messages.hasCompletedJob());
    EXPECT_FALSE(rig.protocol->LastJobFailed());
    EXPECT_EQ(opcodes(eventsFrom(events, 0x0041)).mid(0, 2), (QVector<int>{0x0041, 0x0041}));
}

TEST_F(JczRun, TwoPacketJobStartsAfterTheSecond)
{
    rig.board.clear();
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    std::vector<Point2> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(Point2(40.0f + (i % 2) * 20.0f, 40.0f + float(i) * 0.05f));
    plan.path(cut, points, false);
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return rig.jobsCompleted == 1 && !rig.protocol->IsBusy(); }));
    QVector<int> tail;
    for (int op : afterFirstPacket())
        if (op == 0 || op == 0x0019 || op == 0x0005 || op == 0x0016)
            tail.append(op);
    EXPECT_EQ(tail.mid(0, 6), (QVector<int>{0, 0x0019, 0, 0x0019, 0x0005, 0x0016}));
}

TEST_F(JczRun, StopInTheLastWaitTerminates)
{
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    rig.board.clear();
    Plan plan;
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
    EXPECT_TRUE(rig.protocol->IsBusy());
    EXPECT_GE(rig.protocol->JobElapsedTime(), 0.0f);
    EXPECT_TRUE(rig.protocol->Stop());
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
    EXPECT_EQ(rig.jobsCompleted, 0) << "a stopped job is no completed job";
    const auto stop = eventsFrom(rig.board.events(), 0x001F);
    ASSERT_FALSE(stop.isEmpty());
    const QVector<QByteArray> finals = packetsOf(stop);
    ASSERT_EQ(finals.size(), 1);
    const QVector<ListCommand> list = listCommands(finals[0]);
    EXPECT_EQ(opcodes(list), (QVector<int>{0x8051, 0x8006, 0x800D, 0x8001}));
    EXPECT_EQ(list[1].p[0], 3350);
    EXPECT_EQ(list[2].p[0], 32);
    EXPECT_TRUE(rig.messages.hasCompletedJob());
}

TEST_F(JczRun, DoorPausesAndStopInputStops)
{
    rig.profile.SetInt("DoorProtectPortBit", 2);
    rig.profile.SetInt("StopMarkPortBit", 4);
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    Plan plan;
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->thread()->executionStarted.load(); }));
    rig.board.set([](FakeJczBoard &b) { b.inputs = 1 << 2; });
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->MachineState(); }));
    EXPECT_FALSE(eventsFrom(rig.board.events(), 0x0020).isEmpty());
    rig.board.set([](FakeJczBoard &b) { b.inputs = 0; });
    // The door reports open until it has been closed for more than 40 ms.
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->thread()->doorDetector.stage() == 0; }));
    EXPECT_TRUE(rig.protocol->Resume());
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0013).isEmpty(); }));
    rig.board.set([](FakeJczBoard &b) { b.inputs = 1 << 4; });
    ASSERT_TRUE(waitUntil([&] { return rig.messages.contains(QStringLiteral("External stop triggered")); }));
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x001F).isEmpty(); }));
    rig.board.set([](FakeJczBoard &b) { b.inputs = 0; });
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
    EXPECT_EQ(rig.jobsCompleted, 0);
}

TEST_F(JczRun, SequenceFlagSkipsDonePulseAndEvent)
{
    rig.profile.SetInt("DoneMarkPortBit", 6);
    rig.profile.SetInt("DoneMarkDuration", 0);
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
    const auto donePulses = [&] {
        int n = 0;
        for (const auto &e : rig.board.events())
            n += e.opcode == 0x0021 && (e.p[0] & 0x40);
        return n;
    };
    JobSequenceActive = true;
    Plan plan;
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return rig.messages.hasCompletedJob() && !rig.protocol->IsBusy(); }));
    JobSequenceActive = false;
    EXPECT_EQ(rig.jobsCompleted, 0);
    EXPECT_EQ(donePulses(), 0);
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_TRUE(waitUntil([&] { return rig.jobsCompleted == 1 && !rig.protocol->IsBusy(); }));
    EXPECT_EQ(donePulses(), 1);
}

TEST_F(JczRun, ExternalAxisMove)
{
    rig.board.clear();
    ASSERT_TRUE(rig.protocol->MoveExternalAxis(0, 100, 500, 50, -70000, false));
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0029).isEmpty(); }));
    const auto move = eventsFrom(rig.board.events(), 0x0026);
    ASSERT_GE(move.size(), 4);
    EXPECT_EQ((QVector<int>{move[0].p[0], move[0].p[1]}), (QVector<int>{100, 500}));
    EXPECT_EQ(move[1].opcode, 0x0027);
    EXPECT_EQ(move[1].p[0], 50);
    const auto axis = eventsFrom(move, 0x0029);
    EXPECT_EQ((QVector<int>{axis[0].p[0], axis[0].p[1]}), (QVector<int>{0x1170, 0x8001}));
    rig.board.set([](FakeJczBoard &b) { b.axisPosition = -1234; });
    int position = 0;
    ASSERT_TRUE(rig.protocol->GetExternalAxisPosition(0, 2000, position));
    EXPECT_EQ(position, -1234);
}

// A move ends when the moving bit falls, and also when no status poll saw the axis move at all
// (a move shorter than a poll, the thread kept off the processor on a busy machine, a move to
// where the axis stands): then it ends once the axis stands at the move's end. Without that the
// protocol stays busy for ever and a rotary run waits on it without end.
TEST_F(JczRun, AnAxisMoveEndsOnceTheAxisStandsAtItsEnd)
{
    struct Case
    {
        const char *what;
        int motorReplies; // -1: the axis does not follow the move
        bool relative;
        int from, target, end;
    } cases[] = {
        {"moving seen, then stopped", 3, false, 0, 400, 400},
        {"too short for any poll to see", 0, false, 0, 400, 400},
        {"to where the axis stands", -1, false, -250, -250, -250},
        {"relative, too short to see", 0, true, 100, -30, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rig.board.set([&c](FakeJczBoard &b) {
            b.motorReplies = c.motorReplies;
            b.motorRelative = c.relative;
            b.axisPosition = c.from;
        });
        ASSERT_TRUE(rig.protocol->MoveExternalAxis(0, 100, 500, 50, c.target, c.relative));
        ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
        int position = 0;
        ASSERT_TRUE(rig.protocol->GetExternalAxisPosition(0, 2000, position));
        EXPECT_EQ(position, c.end);
    }
}

// An axis that no poll saw moving and that is not at the move's end is not taken for arrived.
TEST_F(JczRun, AnAxisMoveNotAtItsEndKeepsTheProtocolBusy)
{
    rig.board.set([](FakeJczBoard &b) { b.axisPosition = 10; });
    rig.board.clear();
    ASSERT_TRUE(rig.protocol->MoveExternalAxis(0, 100, 500, 50, 400, false));
    // The thread has looked at the axis's position twice since the move was sent.
    ASSERT_TRUE(waitUntil([&] {
        int reads = 0;
        for (const auto &e : eventsFrom(rig.board.events(), 0x0029))
            reads += e.opcode == 0x002A;
        return reads >= 2;
    }));
    EXPECT_TRUE(rig.protocol->IsBusy());
    rig.board.set([](FakeJczBoard &b) { b.axisPosition = 400; });
    EXPECT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
}

// ---- progress, termination and frames, step by step ----

class JczSteps : public testing::Test
{
protected:
    JczSteps() : thread(rig.idleThread())
    {
        rig.openPort();
        thread.boardKind = 4;
        thread.state = 3;
    }
    JczRig rig;
    Protocol_JCZFiber_Thread &thread;
};

TEST_F(JczSteps, ProgressCountsWrittenPackets)
{
    EXPECT_EQ(rig.protocol->JobProgress(), -1.0f);
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    std::vector<Point2> points;
    for (int i = 0; i < 1100; ++i)
        points.push_back(Point2(40.0f + (i % 2) * 20.0f, 40.0f + float(i % 100) * 0.1f));
    plan.path(cut, points, false);
    ASSERT_TRUE(build(*rig.protocol, plan));
    ASSERT_EQ(thread.queuedCount, 5);
    thread.beginJobExecution();
    for (int i = 0; i < 3; ++i)
        thread.sendNextPacket();
    EXPECT_TRUE(thread.busy);
    EXPECT_FLOAT_EQ(rig.protocol->JobProgress(), 0.6f);
}

TEST_F(JczSteps, TerminationWithoutAJumpSpeedSendsTheDevicesOwn)
{
    thread.resetJob();
    rig.board.clear();
    thread.terminateJob();
    const QVector<QByteArray> packets = packetsOf(rig.board.events());
    ASSERT_EQ(packets.size(), 1);
    const QVector<ListCommand> list = listCommands(packets[0]);
    ASSERT_EQ(list[1].opcode, 0x8006);
    EXPECT_EQ(list[1].p[0], 3350) << "not 0x7F7F, the cache marker";
}

TEST_F(JczSteps, TightFrameRefusesWhileBusyOrTooShort)
{
    rig.protocol->frameTraceMs = 0;
    JobParameters params;
    EXPECT_FALSE(rig.protocol->ShowTightFrame({Point2(1, 1)}, params, 0, 0, false, false));
    thread.busy = true;
    EXPECT_FALSE(rig.protocol->ShowTightFrame({Point2(1, 1), Point2(2, 2)}, params, 0, 0, false, false));
    EXPECT_TRUE(thread.packetQueue.isEmpty());
    thread.busy = false;
    EXPECT_TRUE(rig.protocol->ShowTightFrame({Point2(1, 1), Point2(2, 2)}, params, 0, 0, false, false));
    EXPECT_FALSE(thread.markJob);
    EXPECT_TRUE(thread.redLightJob);
    EXPECT_EQ(thread.request, Protocol_JCZFiber_Thread::StopJob);
    const QVector<ListCommand> list = listCommands(thread.currentPacket);
    EXPECT_EQ(opcodes(list).mid(0, 7), (QVector<int>{0x8051, 0x8006, 0x800C, 0x8007, 0x8008, 0x800F, 0x800D}));
}

TEST_F(JczSteps, ARectangleOnANonSquareStoredFieldIsFramedWhereItIsMarked)
{
    loadTallField(rig);
    rig.protocol->frameTraceMs = 20;
    QVector<Point2> outline = tallFieldRectangle;
    outline.append(outline.first());
    ASSERT_TRUE(rig.protocol->ShowTightFrame(outline, JobParameters(), 0, 0, false, false));
    QVector<ListCommand> traced = queuedCommands(thread);
    traced += listCommands(thread.currentPacket);
    expectOnTheTallFieldsLens(PointBox(traced, 0x8001));
}

TEST_F(JczSteps, PreviewBlanksTheRedLightAroundContourJumps)
{
    rig.profile.SetInt("RedLightPortBit", 3);
    rig.profile.SetBool("RedLightBitHigh", false);
    rig.profile.SetBool("RedLightBlanking", true);
    rig.protocol->LoadDeviceSettings();
    thread.setRequest(0);
    rig.protocol->BeginRedLightPreview();
    rig.protocol->SetRedLightShapes({{Point2(40, 40), Point2(60, 40), Point2(60, 60)}}, 0, 0, false);
    rig.protocol->StartRedLightLoop();
    EXPECT_EQ(thread.queuedPackets(), 4) << "the outline repeats until four packets wait";
    const QVector<ListCommand> list = listCommands(thread.packetQueue[0].bytes);
    // Set-up, then: wait, light off, jump, wait, light on, two jumps.
    const QVector<ListCommand> first = list.mid(7, 7);
    EXPECT_EQ(opcodes(first), (QVector<int>{0x8004, 0x8011, 0x8001, 0x8004, 0x8011, 0x8001, 0x8001}));
    EXPECT_EQ(first[0].p[0], 10);
    EXPECT_EQ(first[1].p[0], 0x0008);
    EXPECT_EQ(first[4].p[0], 0x0000);
    rig.protocol->StopRedLightLoop();
    EXPECT_EQ(thread.request, Protocol_JCZFiber_Thread::StopJob);
}

TEST_F(JczSteps, InputsNeedTheirPortBit)
{
    thread.doorDetector.update(true);
    QThread::msleep(50);
    thread.doorDetector.update(true);
    EXPECT_FALSE(rig.protocol->DoorOpen()) << "DoorProtectPortBit -1";
    rig.profile.SetInt("DoorProtectPortBit", 1);
    rig.protocol->LoadDeviceSettings();
    EXPECT_TRUE(rig.protocol->DoorOpen());
    EXPECT_TRUE(rig.protocol->DoorOpen()) << "the door keeps reporting until it closes";
    rig.board.set([](FakeJczBoard &b) { b.inputs = 0x8001; });
    thread.readInputs();
    EXPECT_EQ(rig.protocol->ReadInputPort(), 0x8001);
}

} // namespace
