/*
 * Checks the G-code text that Protocol_GCode_Generic produces, in two settings. The GenericMachine
 * tests connect the protocol to a responder that stands in for the machine, call a move or frame
 * method, then compare the lines that take() hands back. The GenericJob tests need no connection:
 * they build layers and shapes in memory, put device settings into a profile and examine the bytes
 * that GenerateJob writes. Both pass lines through codes(), so that comments and blank lines do
 * not affect the comparison, and the raster test also replays the job to see where the head ends
 * up.
 */
#include "MachineLink.h"

#include "CutSetting.h"
#include "DisplayUnits.h"
#include "GCodeBlocks.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "Point2.h"
#include "Protocol_GCode_Generic.h"
#include "Rect2.h"
#include "SubLayer.h"

#include <QJsonObject>
#include <QPair>
#include <QVariantMap>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// The using-declaration makes StopThread public here, so that code outside the class hierarchy,
// such as a fixture holding the protocol as a member, can call it.
class TestGeneric : public Protocol_GCode_Generic
{
public:
    using Protocol_GCode_Generic::StopThread;
};

using GenericMachine = MachineLink<TestGeneric>;

// The code of a line: what comes before a ";" comment, trimmed.
QByteArray code(const QByteArray &line)
{
    // indexOf gives -1 when there is no semicolon, and the whole line is then kept. "G0 X1 ; go"
    // becomes "G0 X1", while a line that is only a comment becomes empty. Comments in other
    // characters, such as parentheses, are not stripped.
    const int c = line.indexOf(';');
    return (c >= 0 ? line.left(c) : line).trimmed();
}

// Drops the lines that code() leaves empty, so indexes and mid() counts in the tests refer to
// commands only.
QList<QByteArray> codes(const QList<QByteArray> &lines)
{
    QList<QByteArray> out;
    for (const QByteArray &l : lines) {
        const QByteArray c = code(l);
        if (!c.isEmpty())
            out.append(c);
    }
    return out;
}

// Nests the block texts under the "GCodeBlocks" key, the same key under which the profile stores
// overrides.
QJsonObject blocksSetting(const QVariantMap &blocks)
{
    return QJsonObject{{"GCodeBlocks", QJsonObject::fromVariantMap(blocks)}};
}

} // namespace

// Speeds are per second and F is per minute, so 10 becomes F600; 30% power at an S_Scale of 1000
// becomes S300. A speed of 0 gives a G0 without a feed. The closing M3 and G1 F100 S300 appear
// only for the first move, the one with power. Each take() has to follow its own move, because the
// next comparison expects that move's lines alone.
TEST_F(GenericMachine, MovesComeFromTheBlocks)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 10.0f, 30.0f, true));
    EXPECT_EQ(codes(take()), QList<QByteArray>({"G21", "G54", "G90", "G1 X10Y20S300F600", "G90",
                                                "M2", "M3", "G1 F100 S300"}));
    // One axis is one word: an absolute X move leaves Y alone.
    EXPECT_TRUE(protocol.MoveX(12.5f, 0.0f, 0.0f, true));
    EXPECT_EQ(codes(take()), QList<QByteArray>({"G21", "G54", "G90", "G0 X12.5", "G90", "M2"}));
    // The rotary move is the block's own motion word and no Z word.
    EXPECT_TRUE(protocol.MoveU(5.0f, 0.0f, 0.0f, true));
    EXPECT_EQ(codes(take()), QList<QByteArray>({"G21", "G54", "G90", "G0 A5", "G90", "M2"}));
    EXPECT_TRUE(protocol.MoveToXYZ(0.0f, 0.0f, 3.0f, 0.0f, 5.0f, 0.0f, true));
    EXPECT_EQ(codes(take()),
              QList<QByteArray>({"G21", "G54", "G90", "G0 X0Y0", "G1 Z3F300", "G90", "M2"}));
}

// The position comes from the responder, so 7.5 has to be set before GetPosition asks for it, and
// SetUserOrigin later records the same X.
TEST_F(GenericMachine, PositionHomeAndZeroFromTheirBlocks)
{
    connectWith();
    responder->setPosition(7.5f, 2.0f);
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(protocol.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 7.5f);
    // Discards the traffic of the position query, which would otherwise appear in front of the
    // homing command.
    take();
    EXPECT_TRUE(protocol.Home(10.0f));
    EXPECT_EQ(codes(take()), QList<QByteArray>({"$H"}));
    EXPECT_FALSE(protocol.ZeroAxis(0)); // the flavour has no zero block
    // -1 and 3 lie outside the axis numbers 0 to 2 and are refused as well.
    EXPECT_FALSE(protocol.ZeroAxis(-1));
    EXPECT_FALSE(protocol.ZeroAxis(3));
    ASSERT_TRUE(protocol.SetUserOrigin());
    EXPECT_FLOAT_EQ(protocol.userOriginX, 7.5f);
}

TEST_F(GenericMachine, ZeroBlocksExistOnlyWhereTheFlavourDefinesThem)
{
    // No built-in flavour defines the zero blocks, so a device's own text for them is not
    // taken either: nothing is sent, rather than a command the user cannot see or edit.
    connectWith(blocksSetting({{"zero_all", "G92 X0 Y0 Z0"}, {"zero_x", "G10 L20 P1 X0"}}));
    EXPECT_FALSE(protocol.blocks->blocks.contains(QStringLiteral("zero_x")));
    for (const int axis : {-1, 0, 1, 2})
        EXPECT_FALSE(protocol.ZeroAxis(axis)) << axis;
    // Sending is not finished when the call returns, so the pause gives a wrongly sent line time
    // to reach the responder. Without it the empty check could pass too early.
    QThread::msleep(50);
    EXPECT_TRUE(responder->jobLines().isEmpty());
}

// Without a command to switch the beam off, a move or frame with power must be refused outright,
// not sent with the off command left out. A move at zero power is still allowed, and its output is
// checked to stay at S0.
TEST_F(GenericMachine, WithoutFireOffNothingFiresAtAll)
{
    connectWith(blocksSetting({{"fire_off", ""}, {"fire_on", "M3 S{power}"}}));
    // An empty override falls back to the flavour's text; a blank one removes the command.
    protocol.SetBlocks({{"fire_off", " "}});
    // Puts an empty parsed block straight into the table, so the state under test does not depend
    // on how SetBlocks treats a blank text.
    protocol.blocks->blocks[QStringLiteral("fire_off")] = protocol.blocks->Parse(QString());
    ASSERT_FALSE(protocol.CanFire());
    EXPECT_FALSE(protocol.MoveTo(10.0f, 20.0f, 10.0f, 20.0f, true));
    EXPECT_FALSE(protocol.ShowFrame(Rect2(0, 0, 5, 5), JobParameters(), 10.0f, 20.0f, false, false));
    QThread::msleep(50);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 10.0f, 0.0f, true));
    expectFiresAtMost(take(), 0.0f, 1000.0f, "generic without fire_off");
}

// The head at (9, 11) is 1 away from (10, 10) on both axes, closer than to the other corners. The
// outline therefore starts there and runs through (0, 10), (0, 0) and (10, 0) back to its start,
// closing the loop although the repeated point was dropped.
TEST_F(GenericMachine, OutlineStartsAtThePointNearestTheHead)
{
    connectWith();
    responder->setPosition(9.0f, 11.0f);
    JobParameters p;
    p.originMode = 2;
    // The last point repeats the first and is dropped; the head is nearest the third.
    const QVector<Point2> outline = {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10),
                                     Point2(0, 0)};
    ASSERT_TRUE(protocol.ShowTightFrame(outline, p, 10.0f, 0.0f, false, false));
    QList<QByteArray> moves;
    // Keeps G and M lines only, so other traffic on the link, such as lines starting with "$" or
    // "?", does not disturb the comparison.
    for (const QByteArray &c : codes(take())) {
        if (c.startsWith('G') || c.startsWith('M'))
            moves.append(c);
    }
    // Skips the first three commands, the set-up before the laser is switched off.
    moves = moves.mid(3);
    // S0 and F600 are written on the first G1 only; later lines carry just the axis that changes.
    EXPECT_EQ(moves, QList<QByteArray>({"M5", "G0 X10Y10", "G1 X0S0F600", "G1 Y0", "G1 X10",
                                        "G1 Y10", "G90", "M2"}));
}

// Runs each frame and move method with ordinary, zero, negative and excessive power. At a scale of
// 1000, a power of 20 allows at most S200.
TEST_F(GenericMachine, NoFrameOrMoveFiresAbovePower)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    for (const int mode : {0, 2}) {
        for (const float power : {0.0f, 20.0f, 100.0f, -1.0f, 300.0f}) {
            JobParameters p;
            p.originMode = mode;
            // Caps the limit at full power, so a request for 300 may not produce more than S1000.
            const float allowed = qMin(power, 100.0f);
            protocol.ShowFrame(Rect2(1, 2, 30, 20), p, 20.0f, power, false, false);
            expectFiresAtMost(take(), allowed, 1000.0f, "generic frame");
            protocol.ShowTightFrame({Point2(0, 0), Point2(5, 1), Point2(2, 7)}, p, 20.0f, power,
                                    true, false);
            expectFiresAtMost(take(), allowed, 1000.0f, "generic outline");
            protocol.MoveTo(3.0f, 4.0f, 10.0f, power, false);
            expectFiresAtMost(take(), allowed, 1000.0f, "generic move");
            protocol.MoveZ(1.0f, 10.0f, power, false);
            expectFiresAtMost(take(), allowed, 1000.0f, "generic Z move");
        }
    }
}

// With the last argument false the move is relative, hence G91. The request is 50 from X 380, but
// the command travels only 20, to X 400. F3000 is 50 mm/s times 60.
TEST_F(GenericMachine, JogMovesWithTheJogCommand)
{
    connectWith(QJsonObject{{"EnableGrblJCommand", true}});
    responder->setPosition(380.0f, 0.0f);
    EXPECT_TRUE(protocol.MoveX(50.0f, 50.0f, 20.0f, false));
    EXPECT_EQ(take().last(), QByteArray("$J=G21 G91 X20 F3000"));
}

// Of the three overrides only air_on is stored: home equals its template and air_off is empty. The
// stored text then takes effect at once, with a line end added by the command.
TEST(GenericSettings, OverridesEqualToTheTemplateAreNotStored)
{
    // Declared before the protocol, which receives its address, so that it is destroyed after it.
    DeviceProfile profile;
    Protocol_GCode_Generic protocol;
    protocol.SetDeviceProfile(&profile);
    GCodeBlock home;
    ASSERT_TRUE(protocol.blocks->Block(QStringLiteral("home"), home));
    protocol.SetBlocks({{"home", home.defaultText}, {"air_on", "M7"}, {"air_off", ""}});
    QVariantMap stored;
    ASSERT_TRUE(profile.GetMap("GCodeBlocks", stored));
    EXPECT_EQ(stored, QVariantMap({{"air_on", "M7"}}));
    EXPECT_EQ(protocol.AirAssistCommand(true, nullptr), QByteArray("M7\n"));
    EXPECT_FALSE(protocol.ProbeZ()); // not connected
}

namespace {

// A one-layer job of a closed square on a generic device.
class GenericJob : public ::testing::Test
{
protected:
    // Display units are global state that the job comments depend on; 0 gives the "mm/sec" that
    // the cut test looks for.
    void SetUp() override { SetDisplayUnits(0); }
    // Adds a layer with one pass and returns a plain pointer that the fixture keeps ownership of.
    // The setting lives on the heap, so the pointer stays valid when the vector grows.
    CutSetting *layer(const char *name, float speed, float power)
    {
        auto s = std::make_unique<CutSetting>();
        s->name = QLatin1String(name);
        SubLayer &sub = s->subLayers.first();
        // Type 0 is a cut; the raster test changes it to 1 after the call.
        sub.type = 0;
        sub.speed = speed;
        sub.maxPower = power;
        sub.minPower = 0.0f;
        sub.numPasses = 1;
        sub.QPulseWidth = 150.0f;
        sub.frequency = 20000.0f;
        settings.push_back(std::move(s));
        return settings.back().get();
    }
    void square(CutSetting *s, float x, float y, float size)
    {
        auto p = std::make_unique<PathShape>();
        const Point2 pts[4] = {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size),
                               Point2(x, y + size)};
        QVector<PathVertex> verts;
        for (const Point2 &pt : pts) {
            PathVertex v(pt);
            v.cp1 = Point2(1.0f, 0.0f);
            verts.append(v);
        }
        QVector<PathPrim> prims;
        // The modulo joins the last corner to the first: 0-1, 1-2, 2-3, 3-0.
        for (int i = 0; i < 4; ++i)
            prims.append(PathPrim{PathPrim::Line, i, (i + 1) % 4});
        p->verts = verts;
        p->prims = prims;
        p->cutSetting = s;
        // The protocol gets plain pointers in the order of these calls, while owned keeps the
        // shapes alive. Both lists must change together.
        shapes.append(p.get());
        owned.push_back(std::move(p));
    }
    // Prims given by vertex index pairs (equal indices mark a scan line start).
    void raw(CutSetting *s, const QVector<Point2> &points, const QVector<QPair<int, int>> &pairs)
    {
        auto p = std::make_unique<PathShape>();
        QVector<PathVertex> verts;
        for (const Point2 &pt : points) {
            PathVertex v(pt);
            v.cp1 = Point2(1.0f, 0.0f);
            verts.append(v);
        }
        QVector<PathPrim> prims;
        for (const auto &pr : pairs)
            prims.append(PathPrim{PathPrim::Line, pr.first, pr.second});
        p->verts = verts;
        p->prims = prims;
        p->cutSetting = s;
        shapes.append(p.get());
        owned.push_back(std::move(p));
    }
    // Settings are added to the profile before the protocol loads them. They are never removed, so
    // a second call in the same test still sees the keys of the first.
    QByteArray job(const QJsonObject &settingsObject, JobParameters params = JobParameters())
    {
        for (auto it = settingsObject.begin(); it != settingsObject.end(); ++it)
            profile.Settings.insert(it.key(), it.value());
        protocol.SetDeviceProfile(&profile);
        protocol.LoadDeviceSettings();
        QByteArray out;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(protocol.GenerateJob(shapes, params, out));
        return out;
    }

    DeviceProfile profile;
    Protocol_GCode_Generic protocol;
    // Does not own its shapes. They point in turn to entries of settings, so a reset clears shapes
    // first, then owned, then settings.
    QVector<Shape *> shapes;
    std::vector<std::unique_ptr<CutSetting>> settings;
    std::vector<std::unique_ptr<PathShape>> owned;
};

} // namespace

// 50% of 1000 is S500 and 10 mm/s is F600. Both are written on the first side only, and each side
// names just the axis that moves.
TEST_F(GenericJob, ASquareIsCutFromTheBlocks)
{
    square(layer("C00", 10.0f, 50.0f), 10.0f, 10.0f, 20.0f);
    const QByteArray text = job(QJsonObject{{"S_Scale", 1000}});
    const QList<QByteArray> lines = codes(text.split('\n'));
    const int at = lines.indexOf("G0 X10Y10");
    // Stops here when the rapid is not found, since mid() with -1 would compare unrelated lines.
    ASSERT_GE(at, 0) << text.constData();
    EXPECT_EQ(lines.mid(at, 6), QList<QByteArray>({"G0 X10Y10", "M4", "G1 X30S500F600",
                                                   "G1 Y30", "G1 X10", "G1 Y10"}));
    EXPECT_FALSE(text.contains("USER START SCRIPT"));
    EXPECT_TRUE(text.contains(";Cut @ 10 mm/sec, 50.0% power"));
    EXPECT_TRUE(text.endsWith("M2\n"));
}

// Looks at the raw text, because codes() would only strip semicolon comments.
TEST_F(GenericJob, CommentsUseTheDevicesCharacters)
{
    square(layer("C00", 10.0f, 50.0f), 0.0f, 0.0f, 5.0f);
    const QByteArray text = job(QJsonObject{{"CommentChars", "()"}});
    EXPECT_TRUE(text.contains("(Layer C00)\n")) << text.constData();
    EXPECT_FALSE(text.contains(';'));
}

TEST_F(GenericJob, UserScriptsAndLayerStartsComeFromTheirBlocks)
{
    square(layer("C00", 10.0f, 50.0f), 0.0f, 0.0f, 5.0f);
    square(layer("C01", 20.0f, 60.0f), 10.0f, 0.0f, 5.0f);
    const QByteArray text =
        job(QJsonObject{{"EnableQPulse", true},
                        {"GCodeBlocks", QJsonObject{{"start_user", "M117 hello"},
                                                    {"op_start", "M710 P{qpulse} Q{freq}"}}}});
    EXPECT_TRUE(text.contains(";USER START SCRIPT\nM117 hello\n;USER START SCRIPT\n"))
        << text.constData();
    // The layer-start block is written once for each of the two layers, with 150 and 20000 filled
    // in from their sub-layers.
    EXPECT_EQ(text.count("M710 P150 Q20000"), 2);
}

// A template writes whatever number it is given, so the pulse width (ns) and frequency (Hz) are
// held to the editors' ranges first: 0.05 to 100000 ns (not a number: the 200 ns default) and
// 100 Hz to 4 MHz.
TEST_F(GenericJob, PulseWidthAndFrequencyAreHeldToTheirFields)
{
    // The rows cover below the range, above it, not a number, and a normal pair that must pass
    // unchanged. The third row also shows 0 Hz raised to 100.
    const struct { float qpulse; int hz; const char *line; } rows[] = {
        {-10.0f, -10, "M710 P0.05 Q100"},
        {1e9f, 2000000000, "M710 P100000 Q4000000"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "M710 P200 Q100"},
        {150.0f, 30000, "M710 P150 Q30000"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        // Each row needs a job with one layer, or the count of 1 would also include shapes from
        // earlier rows.
        shapes.clear();
        owned.clear();
        settings.clear();
        CutSetting *s = layer("C00", 10.0f, 50.0f);
        s->subLayers.first().QPulseWidth = row.qpulse;
        s->subLayers.first().frequency = row.hz;
        square(s, 0.0f, 0.0f, 5.0f);
        const QByteArray text =
            job(QJsonObject{{"EnableQPulse", true}, {"GCodeBlocks", QJsonObject{{"op_start", "M710 P{qpulse} Q{freq}"}}}});
        EXPECT_EQ(text.count(row.line), 1) << text.constData();
    }
}

TEST_F(GenericJob, AutomaticToolStateSwitchesTheToolOnce)
{
    square(layer("C00", 10.0f, 50.0f), 0.0f, 0.0f, 5.0f);
    square(layer("C01", 10.0f, 50.0f), 10.0f, 0.0f, 5.0f);
    const QByteArray text = job(QJsonObject{{"ToolStateIsAutomatic", true}});
    const QList<QByteArray> lines = codes(text.split('\n'));
    EXPECT_EQ(lines.count("M4"), 1) << text.constData();
    // Only the end of the job switches it off, after the last cut.
    EXPECT_EQ(lines.count("M5"), 1);
    // Ends as the index of the last G1 line, or -1 if there is none.
    int lastCut = -1;
    for (int i = 0; i < lines.size(); ++i)
        lastCut = lines.at(i).startsWith("G1") ? i : lastCut;
    EXPECT_GT(lines.indexOf("M5"), lastCut);
    // A missing rapid fails too: indexOf would return -1, which is not above the position of M4.
    EXPECT_LT(lines.indexOf("M4"), lines.indexOf("G0 X0Y0"));
}

namespace {

struct Visit
{
    float x;
    float y;
    bool cut;
    bool operator==(const Visit &o) const
    {
        // Compares with a tolerance, because positions rebuilt from relative moves add up rounded
        // numbers.
        return std::fabs(x - o.x) < 1e-3f && std::fabs(y - o.y) < 1e-3f && cut == o.cut;
    }
};

// Lets the test framework print readable visits on failure; it must be in the namespace of Visit
// to be found.
std::ostream &operator<<(std::ostream &os, const Visit &v)
{
    return os << (v.cut ? "cut " : "rapid ") << v.x << "," << v.y;
}

// Plays the job on a machine that knows G90/G91, G0/G1 and X/Y words: where the head goes.
std::vector<Visit> play(const QByteArray &text)
{
    std::vector<Visit> visits;
    // The mode persists from line to line until the other word appears, and play starts absolute
    // at the origin.
    bool relative = false;
    float x = 0.0f, y = 0.0f;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = code(raw);
        // The mode is updated before the motion is read, so a G91 on the same line as a move
        // already applies to it.
        if (line.contains("G91"))
            relative = true;
        if (line.contains("G90"))
            relative = false;
        // The space after the word keeps out codes that merely begin the same way, such as G10.
        if (!line.startsWith("G0 ") && !line.startsWith("G1 "))
            continue;
        bool moved = false;
        for (const char axis : {'X', 'Y'}) {
            // The search starts behind the G word. An axis that is absent keeps its earlier
            // position.
            const int at = line.indexOf(axis, 2);
            if (at < 0)
                continue;
            int end = at + 1;
            // Stops at the next letter, so "X10S400" yields 10.
            while (end < line.size() && (std::isdigit(line.at(end)) || line.at(end) == '.'
                                         || line.at(end) == '-'))
                ++end;
            const float v = line.mid(at + 1, end - at - 1).toFloat();
            float &c = axis == 'X' ? x : y;
            c = relative ? c + v : v;
            moved = true;
        }
        // Lines with only Z, F or S add no visit. A G1 counts as a cut even at S0.
        if (moved)
            visits.push_back({x, y, line.startsWith("G1 ")});
    }
    return visits;
}

} // namespace

// Checks the pass twice: by its exact words, then by replaying it, which shows that the absolute
// rapid after the pass still lands correctly. 40% of 1000 is S400 and 20 mm/s is F1200. The step
// from y 5 to y 6 is made at S0, so the beam is off between the lines.
TEST_F(GenericJob, RasterPassWritesDeltasAndKeepsThePosition)
{
    CutSetting *scan = layer("Fill", 20.0f, 40.0f);
    scan->subLayers.first().type = 1;
    // Two lines at y 5 and 6, the second run backwards, each behind its start marker.
    raw(scan, {Point2(5, 5), Point2(15, 5), Point2(15, 6), Point2(5, 6)},
        {{0, 0}, {0, 1}, {2, 2}, {2, 3}});
    square(layer("C00", 10.0f, 50.0f), 20.0f, 20.0f, 5.0f);
    const QByteArray text = job(QJsonObject{{"S_Scale", 1000}});
    // Only the deltas travel in the pass: an unmoved axis is not written at all.
    const QList<QByteArray> lines = codes(text.split('\n'));
    const int at = lines.indexOf("G91");
    ASSERT_GE(at, 0) << text.constData();
    EXPECT_EQ(lines.mid(at, 6), QList<QByteArray>({"G91", "M4", "G1 X10S400F1200", "G1 Y1S0",
                                                   "G1 X-10S400", "G90"}));
    // The fourth visit, (5, 6), is 15 minus 10 on X, the end of the backward run. The step to (15,
    // 6) is listed as a cut because it is a G1.
    const std::vector<Visit> expected = {
        {5, 5, false}, {15, 5, true}, {15, 6, true}, {5, 6, true},
        {20, 20, false}, {25, 20, true}, {25, 25, true}, {20, 25, true}, {20, 20, true}};
    EXPECT_EQ(play(text), expected) << text.constData();
}

// Y is written as the A word in degrees, so the feed has to change at each corner to keep the same
// speed on the surface. S stays the same and is written once.
TEST_F(GenericJob, RotaryCutsKeepTheSurfaceAtTheLayerSpeed)
{
    square(layer("C00", 10.0f, 50.0f), 0.0f, 0.0f, 10.0f);
    JobParameters params;
    params.rotaryMode = true;
    params.rotaryAxis = 3; // A
    params.rotarySteps = 360.0f;
    params.rotaryDiameter = 100.0f / 3.1415927f; // 100 mm round, 3.6 degrees per mm
    const QList<QByteArray> lines = codes(job(QJsonObject{{"S_Scale", 1000}}, params).split('\n'));
    const int at = lines.indexOf("G0 X0A0");
    ASSERT_GE(at, 0) << lines.join('\n').constData();
    // 10 mm round the axis is 36 degrees in 1 s: 36 degrees/s, F2160; along X the plain F600.
    EXPECT_EQ(lines.mid(at, 6), QList<QByteArray>({"G0 X0A0", "M4", "G1 X10S500F600",
                                                   "G1 A36F2160", "G1 X0F600", "G1 A0F2160"}));
}

// The line mixes millimetres and degrees, so the feed is set by X alone: 10 mm in 1.41421 s is
// 7.0711 mm/s, and times 60 that is F424.26.
TEST_F(GenericJob, RotaryDiagonalFeedFollowsTheXShare)
{
    raw(layer("C00", 10.0f, 50.0f), {Point2(0, 0), Point2(10, 10)}, {{0, 1}});
    JobParameters params;
    params.rotaryMode = true;
    params.rotaryAxis = 3;
    params.rotarySteps = 360.0f;
    params.rotaryDiameter = 100.0f / 3.1415927f;
    const QByteArray text = job(QJsonObject{{"S_Scale", 1000}}, params);
    // 10 mm along and 10 mm round: sqrt(200) mm at 10 mm/s is 1.41421 s; X feed 7.0711 mm/s.
    EXPECT_TRUE(text.contains("G1 X10A36S500F424.26\n")) << text.constData();
}

// The cutting height is the start height minus the offset, 5 - 2 = 3. With EnableZ alone each of
// the two shapes goes down and comes back; with OptimizeZ there is one trip for both.
TEST_F(GenericJob, OptimizeZReturnsOnceAfterTheLastShape)
{
    CutSetting *cut = layer("C00", 10.0f, 50.0f);
    cut->subLayers.first().zOffset = 2.0f;
    square(cut, 0.0f, 0.0f, 5.0f);
    square(cut, 10.0f, 0.0f, 5.0f);
    JobParameters params;
    params.zStart = 5.0f;
    const QByteArray every = job(QJsonObject{{"EnableZ", true}}, params);
    EXPECT_EQ(every.count("G0 Z3\n"), 2) << every.constData();
    EXPECT_EQ(every.count("G0 Z5\n"), 2);
    // EnableZ is still in the profile from the first job, so this run has both settings on.
    const QByteArray once = job(QJsonObject{{"OptimizeZ", true}}, params);
    EXPECT_EQ(once.count("G0 Z3\n"), 1) << once.constData();
    EXPECT_EQ(once.count("G0 Z5\n"), 1);
    // The single return must come after the last cut, or the second square would be cut at the
    // wrong height.
    EXPECT_GT(once.indexOf("G0 Z5\n"), once.lastIndexOf("G1 "));
}
