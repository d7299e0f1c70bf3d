/*
 * Pins down the exact text that jogs and moves send to GRBL and Marlin, and how positions are read
 * back. A fixture test connects, sets the axis mapping or units if it needs them, calls a motion
 * method and compares take() with the expected lines. Jog cancel and overrides travel as single
 * bytes and are looked up in realtimeBytes() instead. Speeds go in per second and come out as feed
 * per minute. A sweep of laser powers through the move methods ends the tests.
 */
#include "MachineLink.h"

#include "DisplayUnits.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Generic.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"
#include "StoppableProtocols.h"

#include <QJsonObject>

#include <memory>

namespace {

using GrblMotion = MachineLink<TestGrbl>;
using MarlinMotion = MachineLink<TestMarlin>;

// Display units are program-wide; a test that changes them puts them back.
struct InchUnits
{
    // Code 2 selects inches and 0 millimetres. The destructor sets 0, not the earlier value, so
    // tests are expected to start in millimetres; it also runs when a failed ASSERT leaves the
    // test early.
    InchUnits() { SetDisplayUnits(2); }
    ~InchUnits() { SetDisplayUnits(0); }
};

} // namespace

TEST_F(GrblMotion, ContinuousJogLinesRunToTheBedEdgeOrZero)
{
    connectWith();
    struct Case
    {
        char axis;
        float direction;
        bool swap;
        bool negative;
        const char *line;
    };
    // The target is a bed edge in absolute coordinates, not a distance: 400 for X, 300 for Y, or 0
    // for a negative direction, whose size does not matter, as -0.5 shows. Swapping changes only
    // the letter, so an X jog runs to Y400, and a negative workspace turns 400 into -400. 50 mm/s
    // times 60 gives F3000.
    const Case cases[] = {
        {'X', +1.0f, false, false, "$J=G21 G90 X400 F3000"},
        {'X', +1.0f, false, true, "$J=G21 G90 X-400 F3000"},
        {'X', +1.0f, true, false, "$J=G21 G90 Y400 F3000"},
        {'X', -1.0f, false, false, "$J=G21 G90 X0 F3000"},
        {'Y', +1.0f, false, false, "$J=G21 G90 Y300 F3000"},
        {'Y', -0.5f, true, false, "$J=G21 G90 X0 F3000"},
    };
    for (const Case &c : cases) {
        protocol.SetAxisMapping(c.swap, c.negative);
        EXPECT_TRUE(protocol.Jog(c.axis, c.direction, 50.0f));
        EXPECT_EQ(take(), lines({c.line})) << c.line;
        // The jog state stays set until StopJog, so it is ended here before the next case starts
        // another.
        EXPECT_TRUE(protocol.StopJog(c.axis, c.direction));
    }
    protocol.SetAxisMapping(false, false);
    // The continuous jog handles X and Y only; for Z and A it returns false, and even after the
    // pause no line has arrived.
    EXPECT_FALSE(protocol.Jog('Z', 1.0f, 50.0f));
    EXPECT_FALSE(protocol.Jog('A', 1.0f, 50.0f));
    QThread::msleep(50);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(GrblMotion, JogLineInInchesKeepsFourDecimals)
{
    connectWith();
    InchUnits inches;
    EXPECT_TRUE(protocol.Jog('X', 1.0f, 25.4f));
    // 400 mm = 15.748 in; 25.4 mm/s = 60 in/min.
    EXPECT_EQ(take(), lines({"$J=G20 G90 X15.748 F60"}));
}

TEST_F(GrblMotion, StopJogCancelsOnceAndOnlyAfterAJog)
{
    connectWith();
    EXPECT_TRUE(protocol.StopJog('X', 1.0f)); // nothing to stop
    ASSERT_TRUE(protocol.Jog('X', 1.0f, 50.0f));
    take();
    EXPECT_TRUE(protocol.StopJog('X', 1.0f));
    EXPECT_TRUE(protocol.StopJog('X', 1.0f));
    ASSERT_TRUE(waitUntil([&] { return !responder->realtimeBytes().isEmpty(); }));
    // The wait ends at the first byte, so this pause lets a second one show up if the repeated
    // StopJog sent it. 0x85 is GRBL's jog cancel, a byte that needs no line break and gets no ok.
    QThread::msleep(100);
    EXPECT_EQ(responder->realtimeBytes(), QByteArray("\x85"));
    EXPECT_FALSE(protocol.jogActive);
}

TEST_F(GrblMotion, StopJogGetsThroughWhileTheJogLineWaitsForItsAnswer)
{
    connectWith();
    // The controller takes its time to answer the jog line: the channel stays occupied.
    responder->okDelayMs = 4000;
    ASSERT_TRUE(protocol.Jog('X', 1.0f, 50.0f));
    // Confirms that the jog line is still unanswered when StopJog is called; otherwise the channel
    // would be free and the test would prove nothing.
    EXPECT_FALSE(protocol.transferDone);
    EXPECT_TRUE(protocol.StopJog('X', 1.0f));
    // The limit of 3500 ms lies below the answer delay of 4000 ms, so a cancel that queued behind
    // the jog line would come too late to pass.
    EXPECT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('\x85'); }, 3500))
        << "the cancel waited behind the busy channel";
    EXPECT_FALSE(protocol.jogActive);
}

TEST_F(GrblMotion, JogMovesAreClampedToTheBed)
{
    connectWith(QJsonObject{{"EnableGrblJCommand", true}});
    struct Case
    {
        float at;
        float distance;
        bool absolute;
        const char *line;
    };
    // Relative moves are shortened to what is left of the bed: 380 + 50 would pass 400, so 20
    // remains, and 30 - 50 would pass 0, so -30 remains. Absolute targets are cut to 0 or 400
    // directly.
    const Case cases[] = {
        {380.0f, 50.0f, false, "$J=G21 G91 X20 F3000"},
        {30.0f, -50.0f, false, "$J=G21 G91 X-30 F3000"},
        {100.0f, 25.5f, false, "$J=G21 G91 X25.5 F3000"},
        // An absolute move of one axis writes only that axis: Y stays where the head is
        // instead of going to 0.
        {100.0f, -5.0f, true, "$J=G21 G90 X0 F3000"},
        {100.0f, 500.0f, true, "$J=G21 G90 X400 F3000"},
    };
    for (const Case &c : cases) {
        responder->setPosition(c.at, 10.0f);
        EXPECT_TRUE(protocol.MoveX(c.distance, 50.0f, 0.0f, c.absolute));
        // Clamping a relative move needs the current position, so a status query can stand ahead
        // of the jog line; only the last entry is compared.
        const QList<QByteArray> seen = take();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), QByteArray(c.line)) << c.line;
    }
    // Y is held to the bed height, and a move of both axes writes both.
    responder->setPosition(10.0f, 290.0f);
    // From X 10 a step of -20 is cut to -10, and from Y 290 a step of 50 is cut to 10. 10 mm/s
    // gives F600.
    EXPECT_TRUE(protocol.MoveTo(-20.0f, 50.0f, 10.0f, 0.0f, false));
    EXPECT_EQ(take().last(), QByteArray("$J=G21 G91 X-10 Y10 F600"));
}

// A command fails after ten silent pauses of the controller; a pause in which the stream thread
// did not run (a loaded machine) is not the controller's silence. Here the thread is held for
// 1.6 s while the query waits, then the answer comes at once.
TEST_F(GrblMotion, APositionQueryOutlastsAStreamThreadThatWasNotRun)
{
    connectWith();
    responder->setPosition(12.5f, 40.0f, 1.5f, 7.0f);
    QElapsedTimer timer;
    timer.start();
    serial.holdReaderMs = 1600;
    // The hold counts as taken once the value drops to zero. A query sent earlier could be
    // answered before the thread was held.
    ASSERT_TRUE(waitUntil([&] { return serial.holdReaderMs == 0; })) << "the thread is held now";
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    EXPECT_TRUE(protocol.GetPosition(x, y, z, u));
    // Shows that the answer came after the hold and not ahead of it.
    EXPECT_GE(timer.elapsed(), 1600);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 40.0f);
    EXPECT_FLOAT_EQ(z, 1.5f);
    EXPECT_FLOAT_EQ(u, 7.0f);
}

TEST_F(GrblMotion, JogMovesOfZAndTheRotaryAxisWriteOnlyTheirAxis)
{
    connectWith(QJsonObject{{"EnableGrblJCommand", true}});
    // The line arrives alone, without a position query before it: unlike X and Y, neither Z nor
    // the rotary axis is clamped to a bed size.
    EXPECT_TRUE(protocol.MoveZ(-2.0f, 10.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"$J=G21 G91 Z-2 F600"}));
    // An absolute rotary move leaves Z where it is.
    EXPECT_TRUE(protocol.MoveU(5.0f, 10.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"$J=G21 G90 A5 F600"}));
    EXPECT_TRUE(protocol.MoveU(0.0f, 0.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"$J=G21 G90 A0"}));
}

TEST_F(GrblMotion, ClassicMovesCarryFeedPowerAndTheFireCommand)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    // Power is a percentage of S_Scale, so 30 of 1000 gives S300. The move is framed by units and
    // G54 before it and G90 after it, so a relative move does not leave the controller in G91.
    // With power, M3 and a G1 carrying only feed and S follow, which turn the laser on where the
    // head stands.
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 10.0f, 30.0f, true));
    EXPECT_EQ(take(), lines({"G21 G54", "G90", "G1  X10 Y20 F600 S300", "G90", "M2", "M3",
                             "G1 F100 S300"}));
    // Speed 0 selects the rapid G0 without F or S, and power 0 leaves out the fire lines.
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21 G54", "G91", "G0  X10 Y20", "G90", "M2"}));
    // A one-axis move writes only that axis: an absolute X move leaves Y where it is.
    EXPECT_TRUE(protocol.MoveX(12.5f, 0.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"G21 G54", "G90", "G0  X12.5", "G90", "M2"}));
    EXPECT_TRUE(protocol.MoveY(-3.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21 G54", "G91", "G0  Y-3", "G90", "M2"}));
    EXPECT_TRUE(protocol.MoveZ(4.0f, 5.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"G21 G54", "G90", "G1 Z 4F300 S0", "G90", "M2"}));
    // XY and Z have separate speeds and separate lines: speed 0 makes XY a rapid, while 5 mm/s
    // makes Z a G1 with F300. XY comes first.
    EXPECT_TRUE(protocol.MoveToXYZ(1.0f, 2.0f, 3.0f, 0.0f, 5.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"G21 G54", "G90", "G0  X1 Y2", "G1  Z3 F300", "G90", "M2"}));
}

TEST_F(GrblMotion, ClassicMovesInInchesAndTheRotaryMoveInMillimetres)
{
    connectWith();
    InchUnits inches;
    // 25.4 mm is 1 in and 20 mm is 0.7874 in, with G20 to match. The rotary move below goes back
    // to G21, so the unit is chosen for each move and not once per connection.
    EXPECT_TRUE(protocol.MoveTo(25.4f, 20.0f, 0.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"G20 G54", "G90", "G0  X1 Y0.7874", "G90", "M2"}));
    EXPECT_TRUE(protocol.MoveU(5.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21 G54", "G91", "G0  A5", "G90", "M2"}));
}

TEST_F(GrblMotion, SwapAndNegativeWorkspaceReachTheMoveWords)
{
    connectWith();
    protocol.SetAxisMapping(true, true);
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 0.0f, 0.0f, true));
    // The X value 10 is written as Y-10 and the Y value 20 as X-20: the letters swap, both signs
    // flip, and the order of the arguments stays.
    EXPECT_EQ(take(), lines({"G21 G54", "G90", "G0  Y-10 X-20", "G90", "M2"}));
}

TEST_F(MarlinMotion, RelativeRapidHasNoProgramEnd)
{
    connectWith({}, "start");
    // The same move on GRBL ends with M2 after the G90; here G90 must be the last line.
    EXPECT_TRUE(protocol.MoveTo(10.0f, 20.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21 G54", "G91", "G0  X10 Y20", "G90"}));
}

TEST_F(GrblMotion, ZeroAxisHomeAndOverrides)
{
    connectWith();
    // With the axes swapped, zeroing axis 1 writes X0, while axis 2, Z, is unaffected. G10 L20 P1
    // shifts the G54 origin so that the present position reads 0; nothing moves.
    protocol.SetAxisMapping(true, false);
    EXPECT_TRUE(protocol.ZeroAxis(1));
    EXPECT_EQ(take(), lines({"G10 L20 P1 X0"}));
    EXPECT_TRUE(protocol.ZeroAxis(2));
    EXPECT_EQ(take(), lines({"G10 L20 P1 Z0"}));
    EXPECT_FALSE(protocol.ZeroAxis(3));
    EXPECT_FALSE(protocol.ZeroAxis(-1));
    EXPECT_TRUE(protocol.Home(10.0f));
    EXPECT_EQ(take(), lines({"$H"}));

    EXPECT_FALSE(protocol.AdjustPowerOverride(3));
    EXPECT_FALSE(protocol.AdjustFeedOverride(-3));
    // Steps of 3 and -3 are refused above, while -2 is accepted and sent as 0x9b, GRBL's byte for
    // lowering the spindle override by 10 %.
    EXPECT_TRUE(protocol.AdjustPowerOverride(-2));
    ASSERT_TRUE(waitUntil([&] { return !responder->realtimeBytes().isEmpty(); }));
    EXPECT_EQ(responder->realtimeBytes(), QByteArray("\x9b"));
    EXPECT_FALSE(protocol.OverridesAvailable()); // no job streams
}

TEST_F(GrblMotion, PositionComesFromAFreshStatusReport)
{
    connectWith();
    responder->setPosition(12.5f, 7.0f, 1.5f, 90.0f);
    float x = -1, y = -1, z = -1, u = -1;
    ASSERT_TRUE(protocol.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 7.0f);
    EXPECT_FLOAT_EQ(z, 1.5f);
    EXPECT_FLOAT_EQ(u, 90.0f);
    // Moving the head between the two calls shows that the second one asks again instead of
    // returning the remembered 12.5 and 7.
    responder->setPosition(3.0f, 4.0f);
    ASSERT_TRUE(protocol.GetPositionXY(x, y));
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
}

TEST_F(MarlinMotion, PositionComesFromM114)
{
    connectWith({}, "start");
    // X and Y appear twice in an M114 reply; the values after Count are motor steps. Taking the
    // last match would give 800 instead of 10.
    responder->setReply("M114", "X:10.00 Y:20.50 Z:0.00 E:0.00 Count X:800 Y:1640 Z:0\r\n");
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(protocol.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 20.5f);
}

TEST(GCodeMotion, EveryGCodeTypeAnswersMovesConnectedOrNot)
{
    // Each G-code device type, unconnected: the moves refuse at once and never recurse.
    int tried = 0;
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        // The factory hands over a raw pointer that the loop owns, and it may be null; protocols
        // not based on G-code are passed over.
        std::unique_ptr<Protocol> p(d->factory());
        if (p == nullptr || !p->IsGCodeBased())
            continue;
        ++tried;
        EXPECT_FALSE(p->MoveX(1.0f, 0.0f, 0.0f, true)) << d->name.toStdString();
        EXPECT_FALSE(p->MoveY(1.0f, 0.0f, 0.0f, true)) << d->name.toStdString();
        EXPECT_FALSE(p->MoveTo(1.0f, 2.0f, 0.0f, 0.0f, true)) << d->name.toStdString();
        EXPECT_FALSE(p->MoveToXYZ(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, true));
        EXPECT_FALSE(p->MoveZ(1.0f, 0.0f, 0.0f, true)) << d->name.toStdString();
        float x = 0, y = 0, z = 0, u = 0;
        EXPECT_FALSE(p->GetPosition(x, y, z, u)) << d->name.toStdString();
        // The Cubiio has no command stream to jog on: it refuses.
        EXPECT_EQ(p->Jog('X', 1.0f, 10.0f), d->name != QLatin1String("Cubiio 2"))
            << d->name.toStdString();
        EXPECT_TRUE(p->StopJog('X', 1.0f)) << d->name.toStdString();
    }
    // Without this check an empty list of descriptors would let the loop pass without testing
    // anything.
    EXPECT_GT(tried, 5);
}

namespace {

// Sends each kind of move at several powers and empties take() after every call, so a line that
// fires too strongly is tied to the move that wrote it. It is a template because the GRBL and
// Marlin fixtures are different types. sScale must equal the S_Scale passed to connectWith, or the
// limits would be computed on the wrong scale.
template <class Link>
void checkMovePowers(Link &link, float sScale, const char *dialect)
{
    for (const float power : {0.0f, 20.0f, 100.0f, -1.0f, 250.0f}) {
        // Requests above 100 % are allowed no more than full power: 250 becomes 100. The negative
        // request stays -1.
        const float allowed = qMin(power, 100.0f);
        link.protocol.MoveTo(10.0f, 20.0f, 10.0f, power, true);
        expectFiresAtMost(link.take(), allowed, sScale, dialect);
        link.protocol.MoveX(5.0f, 10.0f, power, false);
        expectFiresAtMost(link.take(), allowed, sScale, dialect);
        link.protocol.MoveZ(1.0f, 10.0f, power, false);
        expectFiresAtMost(link.take(), allowed, sScale, dialect);
        link.protocol.MoveU(1.0f, 10.0f, power, false);
        expectFiresAtMost(link.take(), allowed, sScale, dialect);
        link.protocol.MoveToXYZ(1.0f, 2.0f, 3.0f, 10.0f, 5.0f, power, true);
        expectFiresAtMost(link.take(), allowed, sScale, dialect);
    }
}

} // namespace

TEST_F(GrblMotion, NoMoveFiresAbovePower)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    checkMovePowers(*this, 1000.0f, "GRBL");
}

TEST_F(GrblMotion, NoJogMoveFires)
{
    // EnableGrblJCommand sends these moves as jog lines, so the same sweep runs under a dialect
    // name of its own.
    connectWith(QJsonObject{{"S_Scale", 1000}, {"EnableGrblJCommand", true}});
    checkMovePowers(*this, 1000.0f, "GRBL jog");
}

TEST_F(MarlinMotion, NoMoveFiresAbovePower)
{
    // On a scale of 255, a power of 20 % corresponds to S51.
    connectWith(QJsonObject{{"S_Scale", 255}}, "start");
    checkMovePowers(*this, 255.0f, "Marlin");
}
