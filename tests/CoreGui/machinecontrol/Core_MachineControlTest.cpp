/*
 * Drives the jog panel's slots directly and checks what reaches the machine and what the Move dock
 * is told to show. The fixture puts the panel between a fake dock, which supplies distance, speed
 * and power, and a recording protocol published as CurrentProtocol. Both write what they are asked
 * as short texts into lists, so one comparison covers the calls, their arguments and their order.
 * Tests steer the outcome through plain flags on the two fakes, and clear the lists between steps
 * because they keep growing. Message boxes go to a script that records them.
 */
#include "Core_MachineControl.h"

#include "KeyboardModifiers.h"
#include "DialogScript.h"
#include "MessageBoxes.h"
#include "MoveDockView.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol_Dummy.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

#include <functional>

namespace {

QString num(float v)
{
    return QString::number(double(v), 'g', 6);
}

// The Move dock as the panel sees it, with what it was asked to show.
class FakeDock : public MoveDockView
{
public:
    // The Z axis gets its own speed, 5 instead of 50. The power is 0 unless the fire button is on,
    // which is why most expected moves carry a 0 before "rel" or "abs".
    void jogParameters(float *d, float *s, float *p, bool *a, bool zAxis) override
    {
        *d = distance;
        *s = zAxis ? zSpeed : speed;
        *p = isFiring() ? power : 0.0f;
        *a = fromAbsoluteZero;
    }
    float jogSpeed() override { return speed; }
    bool isJogContinuous() override { return continuous; }
    bool isFireChecked() override { return fire; }
    void setFireChecked(bool checked) override { fire = checked; }
    // Firing needs both the checked button and a visible fire box; a checked but hidden button
    // gives no power.
    bool isFiring() override { return fire && fireBoxShown; }
    float firePower() override { return power; }
    void moveTarget(float *x, float *y) override
    {
        *x = targetX;
        *y = targetY;
    }
    // The trailing "copied" tells a query that also fills the move boxes from one that only shows
    // the position.
    void setLaserPosition(float x, float y, float z, float u, bool copy) override
    {
        shown << QStringLiteral("pos %1 %2 %3 %4%5")
                     .arg(num(x), num(y), num(z), num(u), copy ? QStringLiteral(" copied") : QString());
    }
    void setLaserPositionXY(float x, float y, bool copy) override
    {
        shown << QStringLiteral("xy %1 %2%3").arg(num(x), num(y), copy ? QStringLiteral(" copied") : QString());
    }
    void setMarkerPosition(Point2 p) override
    {
        shown << QStringLiteral("marker %1 %2").arg(num(p.x), num(p.y));
    }
    void sayMoveNotTaken(bool busy) override { shown << (busy ? "not taken, busy" : "not taken"); }

    float distance = 10.0f;
    float speed = 50.0f;
    float zSpeed = 5.0f;
    float power = 20.0f;
    bool fromAbsoluteZero = false;
    bool continuous = false;
    bool fire = false;
    bool fireBoxShown = true;
    float targetX = 0.0f;
    float targetY = 0.0f;
    QStringList shown;
};

// A machine that records what the panel asked of it.
class RecordingProtocol : public Protocol_Dummy
{
public:
    bool CanSend() override { return connected; }
    bool IsConnected() override { return connected; }
    bool IsBusy() override { return busy; }
    // The read is logged before it can fail, so a test sees that the panel asked even when no
    // answer came. Z and U are fixed at 1 and 2, which explains the "1 2" at the end of the
    // expected "pos" texts.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        calls << QStringLiteral("GetPosition");
        if (!positionKnown)
            return false;
        x = at.x;
        y = at.y;
        z = 1.0f;
        u = 2.0f;
        return true;
    }
    // record() returns true, so the answer is moveResult alone, and a refused move still appears
    // in the list. MoveZ and MoveU do not look at moveResult and succeed regardless.
    bool MoveX(float v, float s, float p, bool a) override { return record("MoveX", v, s, p, a) && moveResult; }
    bool MoveY(float v, float s, float p, bool a) override { return record("MoveY", v, s, p, a) && moveResult; }
    bool MoveZ(float v, float s, float p, bool a) override { return record("MoveZ", v, s, p, a); }
    bool MoveU(float v, float s, float p, bool a) override { return record("MoveU", v, s, p, a); }
    bool MoveTo(float x, float y, float s, float p, bool a) override
    {
        calls << QStringLiteral("MoveTo %1 %2 %3 %4 %5").arg(num(x), num(y), num(s), num(p), a ? "abs" : "rel");
        return moveResult;
    }
    // An X or Y jog starts successfully in any case; for the other axes jogZA decides, so a test
    // can make the start of a Z or A jog fail after it was logged.
    bool Jog(char axis, float direction, float speed) override
    {
        calls << QStringLiteral("Jog %1 %2 %3").arg(QChar(axis)).arg(num(direction), num(speed));
        return axis == 'X' || axis == 'Y' ? true : jogZA;
    }
    bool StopJog(char axis, float direction) override
    {
        calls << QStringLiteral("StopJog %1 %2").arg(QChar(axis)).arg(num(direction));
        return true;
    }
    bool Home(float speed) override
    {
        calls << QStringLiteral("Home %1").arg(num(speed));
        return true;
    }
    bool CanJogContinuousXY() override { return continuousXY; }
    bool CanJogContinuousZ() override { return continuousZ; }
    bool CanJogContinuousA() override { return continuousA; }
    bool SupportsZJog() override { return true; }
    bool CanJogAAxis() override { return true; }
    bool InvertsZJog() override { return invertZ; }
    bool CanFire() override { return true; }
    QByteArray FireCommand(float p) override { return "fire " + QByteArray::number(double(p)); }
    QByteArray FireOffCommand() override { return "fire off"; }
    // The suffix " wait" shows whether the panel asked to wait for the command, which matters
    // where another command follows at once.
    bool SendRawCommand(const QByteArray &c, bool wait) override
    {
        calls << QStringLiteral("Raw %1%2").arg(QString::fromLatin1(c), wait ? " wait" : "");
        return true;
    }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool SupportsFinishPosition() override { return true; }
    bool SetUserOrigin() override { return record("SetUserOrigin"); }
    bool ClearUserOrigin() override { return record("ClearUserOrigin"); }
    bool SetUserFinish() override { return record("SetUserFinish"); }
    bool GetUserOrigin(float &x, float &y) override
    {
        x = 500.0f; // beyond the bed: the move is clamped
        y = 20.0f;
        return true;
    }

    // For commands without arguments; the overload below adds value, speed, power and the mode, in
    // that order.
    bool record(const char *what)
    {
        calls << QLatin1String(what);
        return true;
    }
    bool record(const char *what, float v, float s, float p, bool a)
    {
        calls << QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(what), num(v), num(s), num(p), a ? "abs" : "rel");
        return true;
    }

    bool connected = true;
    bool busy = false;
    bool positionKnown = true;
    bool moveResult = true;
    bool continuousXY = true;
    bool continuousZ = false;
    bool continuousA = false;
    bool jogZA = false;
    bool invertZ = false;
    // The head's starting place, from which the expected targets are counted: a step of 10 in X
    // ends at 110 50.
    Point2 at{100.0f, 50.0f};
    QStringList calls;
};

// Records every message box through the program's dialog seam; none is shown.
class Answers : public DialogScript
{
public:
    // The boxes since the last clear, as "title|text", and their pictures.
    QStringList seen() const
    {
        QStringList out;
        for (int i = seenFrom; i < questions().size(); ++i)
            out << questions().at(i).title + QLatin1Char('|') + questions().at(i).text;
        return out;
    }
    QList<int> pictures() const
    {
        QList<int> out;
        for (int i = seenFrom; i < questions().size(); ++i)
            out << questions().at(i).picture;
        return out;
    }
    // Only moves the start mark; the script keeps its full list of questions, and seen() and
    // pictures() read from the mark on.
    void clear() { seenFrom = questions().size(); }
    int seenFrom = 0;
};

// The panel gets the dock and the preferences through its constructor but finds the machine
// through CurrentProtocol, so the machine has to be published before a slot is called.
class JogPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = GlobalPrefs;
        GlobalPrefs = &prefs;
        CurrentProtocol = &machine;
        // This bed size sets the clamping limits in the tests below: x from 0 to 400 and y from 0
        // to 300.
        WorkArea::instance().setBedSizeSecondary(Point2(400.0f, 300.0f));
    }
    void TearDown() override
    {
        // The machine and the preferences are members that die with the fixture, so the global
        // pointers must let go of them here. Held keys are released as well, or they would scale
        // the steps of the next test.
        CurrentProtocol = nullptr;
        GlobalPrefs = savedPrefs;
        KeyboardModifiers::release();
    }

    Prefs prefs;
    Prefs *savedPrefs = nullptr;
    FakeDock dock;
    RecordingProtocol machine;
    // Declared after the dock and the preferences it points to, so it is built after them and
    // destroyed before them.
    Core_MachineControl panel{&dock, &prefs};
    Answers answers; // any message is recorded, none is shown
};

} // namespace

// The mirror flag turns the direction of the start only; the stop is sent with 1 in both rounds.
// The position is read after the stop, and the click that follows adds neither a second jog nor a
// step.
TEST_F(JogPanel, HoldingXPlusJogsOnceStopsOnceAndReadsThePosition)
{
    dock.continuous = true;
    for (const bool mirrored : {false, true}) {
        prefs.mirrorX = mirrored;
        machine.calls.clear();
        panel.JogXPos_pressed();
        panel.JogXPos_released();
        panel.JogXPos_clicked(); // a held button emits clicked last
        EXPECT_EQ(machine.calls, QStringList({mirrored ? "Jog X -1 50" : "Jog X 1 50",
                                              "StopJog X 1", "GetPosition"}));
    }
    // Still true after the release: it tells that the panel jogs continuously, not that a button
    // is down at this moment.
    EXPECT_TRUE(panel.isContinuousJogActive());
}

TEST_F(JogPanel, ContinuousJogThatTheMachineCannotDoStepsOnClick)
{
    dock.continuous = true;
    machine.continuousXY = false;
    panel.JogXPos_pressed();
    panel.JogXPos_released();
    // Press and release stay silent here, which leaves the work to the click. If the press moved
    // as well, one push of the button would move the head twice.
    EXPECT_TRUE(machine.calls.isEmpty());
    panel.JogXPos_clicked();
    EXPECT_EQ(machine.calls, QStringList({"GetPosition", "MoveX 10 50 0 rel"}));
    EXPECT_EQ(dock.shown, QStringList({"marker 110 50", "pos 110 50 1 2"}));
    EXPECT_FALSE(panel.isContinuousJogActive());
}

// The start is tried first and fails because jogZA is false, so the press itself makes the step.
// The release still sends its stop, and the click must not step again, or the head would travel 20
// instead of 10.
TEST_F(JogPanel, ZPressedFallsBackToAStepWhenTheContinuousStartFails)
{
    dock.continuous = true;
    machine.continuousZ = true;
    machine.jogZA = false;
    panel.JogZPos_pressed();
    EXPECT_EQ(machine.calls, QStringList({"Jog Z 1 5", "MoveZ 10 5 0 rel"}));
    machine.calls.clear();
    panel.JogZPos_released();
    EXPECT_EQ(machine.calls, QStringList({"StopJog Z 1"}));
    machine.calls.clear();
    panel.JogZPos_clicked(); // the pressed/released pair did the work
    EXPECT_TRUE(machine.calls.isEmpty());
}

// A held Z or A button jogs only when the panel is set to continuous jogs and the machine
// can jog that axis so; then the release stops it. The A axis moves at the XY speed.
TEST_F(JogPanel, ZAndAJogWhileHeldOnlyWhenBothPanelAndMachineCan)
{
    struct Case
    {
        const char *what;
        void (Core_MachineControl::*pressed)();
        void (Core_MachineControl::*released)();
        bool panelContinuous, machineContinuous;
        QStringList onPress, onRelease;
    };
    const Case cases[] = {
        {"Z", &Core_MachineControl::JogZNeg_pressed, &Core_MachineControl::JogZNeg_released, true, true,
         {"Jog Z -1 5"}, {"StopJog Z -1"}},
        {"A", &Core_MachineControl::JogAPos_pressed, &Core_MachineControl::JogAPos_released, true, true,
         {"Jog A 1 50"}, {"StopJog A 1"}},
        {"Z, the machine cannot", &Core_MachineControl::JogZNeg_pressed, &Core_MachineControl::JogZNeg_released,
         true, false, {}, {}},
        {"A, the machine cannot", &Core_MachineControl::JogAPos_pressed, &Core_MachineControl::JogAPos_released,
         true, false, {}, {}},
        {"Z, the panel steps", &Core_MachineControl::JogZNeg_pressed, &Core_MachineControl::JogZNeg_released,
         false, true, {}, {}},
        {"A, the panel steps", &Core_MachineControl::JogAPos_pressed, &Core_MachineControl::JogAPos_released,
         false, true, {}, {}},
    };
    // Lets the start of a Z or A jog succeed, so that the fallback step does not mix into the
    // expected calls.
    machine.jogZA = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dock.continuous = c.panelContinuous;
        // Both axes get the same ability, since a row presses only one of them.
        machine.continuousZ = machine.continuousA = c.machineContinuous;
        machine.calls.clear();
        (panel.*c.pressed)();
        EXPECT_EQ(machine.calls, c.onPress);
        // Cleared between press and release, so that a stop sent too early would show up in the
        // press's list and not pass as the release's.
        machine.calls.clear();
        (panel.*c.released)();
        EXPECT_EQ(machine.calls, c.onRelease);
    }
}

// A mirror and a minus button both turn the sign, so X- with X mirrored moves by +10. Z follows
// the machine's own reversal instead of the mirror flags.
TEST_F(JogPanel, StepJogsFollowMirrorsAndTheReversedZ)
{
    struct Case
    {
        void (Core_MachineControl::*slot)();
        bool mirrorX, mirrorY, invertZ;
        const char *move;
    };
    const Case cases[] = {
        {&Core_MachineControl::JogYPos_clicked, false, true, false, "MoveY -10 50 0 rel"},
        {&Core_MachineControl::JogYNeg_clicked, false, false, false, "MoveY -10 50 0 rel"},
        {&Core_MachineControl::JogXNeg_clicked, true, false, false, "MoveX 10 50 0 rel"},
        {&Core_MachineControl::JogZPos_clicked, false, false, true, "MoveZ -10 5 0 rel"},
        {&Core_MachineControl::JogZNeg_clicked, false, false, false, "MoveZ -10 5 0 rel"},
        {&Core_MachineControl::JogAPos_clicked, false, false, false, "MoveU 10 50 0 rel"},
    };
    for (const Case &c : cases) {
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        machine.invertZ = c.invertZ;
        machine.calls.clear();
        (panel.*c.slot)();
        // Looks for the one move instead of comparing the list, because an X or Y step also reads
        // the position first.
        EXPECT_TRUE(machine.calls.contains(QLatin1String(c.move))) << c.move;
    }
    // The marker shows the expected place of a mirrored Y+ step.
    prefs.mirrorX = false;
    prefs.mirrorY = true;
    dock.shown.clear();
    panel.JogYPos_clicked();
    // The mirrored Y+ step goes from 50 down to 40, so the marker must use the turned sign too and
    // not show 60.
    EXPECT_EQ(dock.shown.first(), QStringLiteral("marker 100 40"));
}

TEST_F(JogPanel, ScaleJogStepByTheHeldKeys)
{
    struct Case
    {
        Qt::KeyboardModifiers keys;
        float step;
    };
    // Starting from 10: Ctrl divides by 5, Ctrl with Shift by 10 and Alt by 50, while Shift
    // multiplies by 5. Alt with Shift gives the same as Shift alone.
    const Case cases[] = {
        {Qt::ControlModifier, 2.0f},
        {Qt::ControlModifier | Qt::ShiftModifier, 1.0f},
        {Qt::ShiftModifier, 50.0f},
        {Qt::AltModifier, 0.2f},
        {Qt::AltModifier | Qt::ShiftModifier, 50.0f},
        {Qt::NoModifier, 10.0f},
    };
    for (const Case &c : cases) {
        KeyboardModifiers::hold(c.keys);
        EXPECT_FLOAT_EQ(ScaleJogStep(10.0f), c.step) << int(c.keys);
    }
    // Keypad jogs are scaled, the main window's jog commands are not.
    KeyboardModifiers::hold(Qt::ControlModifier);
    // The last argument chooses the scaling. With Ctrl held the same call goes to 100 + 2 = 102
    // when scaled and to 100 + 10 = 110 when not.
    panel.jogStep(1.0f, 0.0f, true);
    panel.jogStep(1.0f, 0.0f, false);
    EXPECT_EQ(machine.calls.filter(QStringLiteral("MoveTo")),
              QStringList({"MoveTo 102 50 50 0 abs", "MoveTo 110 50 50 0 abs"}));
    // A step jog click is scaled too.
    machine.calls.clear();
    dock.continuous = false;
    panel.JogXPos_clicked();
    EXPECT_TRUE(machine.calls.contains(QStringLiteral("MoveX 2 50 0 rel")));
}

TEST_F(JogPanel, ZeroDistanceIsRefusedWithAMessage)
{
    struct Case
    {
        float distance;
        bool fromZero;
        bool message;
        const char *move; // null: nothing is moved
    };
    // A tiny distance such as 0.00005 counts as zero. In from-absolute-zero mode the distance is a
    // target coordinate, so 0 is a valid place to go and must not raise the message.
    const Case cases[] = {
        {0.0f, false, true, nullptr},
        {0.00005f, false, true, nullptr},
        {0.0f, true, false, "MoveX 0 50 0 abs"},
        {20.0f, true, false, "MoveX 20 50 0 abs"},
    };
    dock.continuous = false;
    for (const Case &c : cases) {
        dock.distance = c.distance;
        dock.fromAbsoluteZero = c.fromZero;
        machine.calls.clear();
        answers.clear();
        panel.JogXPos_clicked();
        EXPECT_EQ(answers.seen().size(), c.message ? 1 : 0) << c.distance;
        if (c.message) {
            EXPECT_EQ(answers.seen().first(),
                      QStringLiteral("Move distance is zero|You have entered a zero move distance"));
            EXPECT_EQ(answers.pictures().first(), MessagePicture_Critical);
        }
        // The filter drops the position reads, so a refused distance leaves an empty list and an
        // accepted one exactly one move.
        EXPECT_EQ(machine.calls.filter(QStringLiteral("Move")),
                  c.move ? QStringList({c.move}) : QStringList()) << c.distance;
    }
    // In from-absolute-zero mode a negative target is refused silently, after the query.
    machine.calls.clear();
    answers.clear();
    // fromAbsoluteZero is still on from the last row, so X- with 20 asks for the coordinate -20.
    dock.distance = 20.0f;
    panel.JogXNeg_clicked();
    EXPECT_EQ(machine.calls, QStringList({"GetPosition"}));
    EXPECT_TRUE(answers.seen().isEmpty());
}

TEST_F(JogPanel, MovesToPointsStayOnTheBed)
{
    // jogStep towards the edge stops at the work area.
    machine.at = Point2(395.0f, 5.0f);
    // From (395, 5) a step of 10 aims at (405, -5), and clamping turns that into (400, 0). The
    // dock must show the clamped point, since that is where the head goes.
    panel.jogStep(1.0f, -1.0f, false);
    EXPECT_EQ(machine.calls.last(), QStringLiteral("MoveTo 400 0 50 0 abs"));
    EXPECT_EQ(dock.shown, QStringList({"pos 400 0 1 2", "marker 400 0"}));

    // moveLaserTo writes the clamped point back and shows it only when the move went out.
    Point2 target(-30.0f, 700.0f);
    dock.shown.clear();
    // The argument is a reference that the panel changes, so the caller learns the real target:
    // -30 becomes 0 and 700 becomes 300.
    panel.moveLaserTo(target);
    EXPECT_EQ(target.x, 0.0f);
    EXPECT_EQ(target.y, 300.0f);
    EXPECT_EQ(dock.shown, QStringList({"xy 0 300", "marker 0 300"}));
    // The target is within the bed this time, so the empty list can only come from the refused
    // move and not from clamping.
    machine.moveResult = false;
    dock.shown.clear();
    target = Point2(10.0f, 10.0f);
    panel.moveLaserTo(target);
    EXPECT_TRUE(dock.shown.isEmpty());

    // Go to position: clamped, with the firing power; a move the machine refused is not shown
    // (the head did not go there) but said.
    dock.targetX = 450.0f;
    dock.targetY = -1.0f;
    // From here on moves carry the power 20. The button stays checked to the end of the test,
    // which is why the move to the user origin expects it too.
    dock.fire = true;
    machine.calls.clear();
    dock.shown.clear();
    panel.GoToPos_clicked();
    EXPECT_EQ(machine.calls, QStringList({"MoveTo 400 0 50 20 abs"}));
    EXPECT_EQ(dock.shown, QStringList({"not taken"}));
    machine.moveResult = true;
    dock.shown.clear();
    panel.GoToPos_clicked();
    EXPECT_EQ(dock.shown, QStringList({"xy 400 0", "marker 400 0"}));

    // The user origin beyond the bed is reached clamped.
    machine.calls.clear();
    // The machine reports (500, 20) as its origin; only x lies outside the bed, so y passes
    // unchanged.
    panel.GoToUserOrigin();
    EXPECT_EQ(machine.calls, QStringList({"MoveTo 400 20 50 20 abs"}));
}

// A step the machine does not take leaves the dock and the marker where they were and is said,
// as busy when the machine still works on the last move. A step without a position read is said
// too: on a controller that does not answer it cost the wait for the answer and then did nothing
// without a word. The dock once showed the step's target the head never went to.
TEST_F(JogPanel, AStepTheMachineDoesNotTakeIsSaidAndNotShown)
{
    // The step is a plain function pointer, so the lambdas below capture nothing and receive the
    // panel as their argument. In the rows without a position moveTaken is true, so what is said
    // there comes from the failed read and not from a refused move.
    struct Case
    {
        const char *name;
        void (*step)(Core_MachineControl &);
        bool positionKnown, moveTaken, busy;
        QStringList shown;
    } cases[] = {
        {"keypad, move refused", [](Core_MachineControl &c) { c.jogStep(1.0f, 0.0f, true); }, true, false, false,
         {"not taken"}},
        {"keypad, busy", [](Core_MachineControl &c) { c.jogStep(1.0f, 0.0f, true); }, false, true, true,
         {"not taken, busy"}},
        {"keypad, no position", [](Core_MachineControl &c) { c.jogStep(1.0f, 0.0f, true); }, false, true, false,
         {"not taken"}},
        {"pad X-, no position", [](Core_MachineControl &c) { c.JogXNeg_clicked(); }, false, true, false,
         {"not taken"}},
        {"pad X+, move refused", [](Core_MachineControl &c) { c.JogXPos_clicked(); }, true, false, false,
         {"not taken"}},
        {"pad Y-, busy", [](Core_MachineControl &c) { c.JogYNeg_clicked(); }, false, true, true, {"not taken, busy"}},
        {"pad Y+, taken", [](Core_MachineControl &c) { c.JogYPos_clicked(); }, true, true, false,
         {"marker 100 60", "pos 100 60 1 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three flags are set anew for every row, so no row inherits a failure from the one
        // before.
        machine.positionKnown = c.positionKnown;
        machine.moveResult = c.moveTaken;
        machine.busy = c.busy;
        dock.shown.clear();
        c.step(panel);
        EXPECT_EQ(dock.shown, c.shown);
    }
}

TEST_F(JogPanel, MoveRelativeUsesTheJogSpeedAndSkipsZero)
{
    // A zero offset ends before the position read, although a speed was given.
    panel.moveRelative(0.0f, 0.0f, 10.0f);
    EXPECT_TRUE(machine.calls.isEmpty());
    // A speed of 0 stands for the dock's jog speed, here 50. The known position turns the offset
    // into an absolute target, 100 + 5 = 105.
    panel.moveRelative(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(machine.calls, QStringList({"GetPosition", "MoveTo 105 50 50 0 abs"}));
    // Without a position no absolute target can be worked out, so the offset goes out as a
    // relative move, with the speed of 12 as given.
    machine.positionKnown = false;
    machine.calls.clear();
    panel.moveRelative(-5.0f, 2.0f, 12.0f);
    EXPECT_EQ(machine.calls, QStringList({"GetPosition", "MoveTo -5 2 12 0 rel"}));
}

TEST_F(JogPanel, FireHomeAndTheOrigins)
{
    machine.busy = true;
    dock.fire = true;
    // The busy check comes before anything is sent, and the same holds for Set Origin below.
    panel.Fire_clicked(true); // a job runs: nothing is sent, the button stays checked
    EXPECT_TRUE(machine.calls.isEmpty());
    EXPECT_TRUE(dock.fire);
    panel.SetOrigin_clicked();
    EXPECT_TRUE(machine.calls.isEmpty());

    machine.busy = false;
    panel.Fire_clicked(true);
    panel.Fire_clicked(false);
    EXPECT_EQ(machine.calls, QStringList({"Raw fire 20", "Raw fire off"}));

    machine.calls.clear();
    // Homing with the beam on has to turn it off first. The off command is the one that waits, in
    // contrast to the plain Fire button above, and only then does Home follow at the jog speed of
    // 50. The button is unchecked to match.
    dock.fire = true;
    panel.HomeXY_clicked();
    EXPECT_EQ(machine.calls, QStringList({"Raw fire off wait", "Home 50"}));
    EXPECT_FALSE(dock.fire);

    machine.calls.clear();
    panel.SetOrigin_clicked();
    panel.ClearOrigin_clicked();
    panel.SetFinishPos_clicked();
    EXPECT_EQ(machine.calls, QStringList({"SetUserOrigin", "ClearUserOrigin", "SetUserFinish"}));

    // Without a connection every button is quiet.
    machine.connected = false;
    // Even the position read is missing from the list afterwards, so the connection is checked
    // before the first call to the machine.
    machine.calls.clear();
    panel.HomeXY_clicked();
    panel.JogXPos_clicked();
    panel.SetOrigin_clicked();
    panel.JogXPos_pressed();
    EXPECT_TRUE(machine.calls.isEmpty());
}

TEST_F(JogPanel, QueryKeepsThePositionAndMayFillTheMoveBoxes)
{
    panel.QueryPos_clicked(true);
    EXPECT_EQ(panel.laserPosition.x, 100.0f);
    EXPECT_EQ(panel.laserPosition.y, 50.0f);
    EXPECT_EQ(dock.shown, QStringList({"pos 100 50 1 2 copied"}));
    // With no protocol at all the slots must return without touching the null pointer. The dock
    // keeps the one entry from the first query, which is why the count stays at 1.
    CurrentProtocol = nullptr;
    panel.QueryPos_clicked(false);
    panel.JogXPos_clicked();
    Point2 p(1, 1);
    panel.moveLaserTo(p);
    EXPECT_EQ(dock.shown.size(), 1);
}

// Works on the static meta object alone, so it needs neither the fixture nor a machine. The lists
// are compared with their order, so moving a slot's declaration fails the test just as removing
// one does.
TEST(JogPanelMeta, ThirtyFourSlotsInOrder)
{
    const QStringList expected = {
        "JogXPos_pressed", "JogXNeg_pressed", "JogYPos_pressed", "JogYNeg_pressed",
        "JogXPos_clicked", "JogXNeg_clicked", "JogYPos_clicked", "JogYNeg_clicked",
        "JogXPos_released", "JogXNeg_released", "JogYPos_released", "JogYNeg_released",
        "JogZPos_pressed", "JogZNeg_pressed", "JogAPos_pressed", "JogANeg_pressed",
        "JogZPos_clicked", "JogZNeg_clicked", "JogAPos_clicked", "JogANeg_clicked",
        "JogZPos_released", "JogZNeg_released", "JogAPos_released", "JogANeg_released",
        "HomeXY_clicked", "GoToPos_clicked", "QueryPos_clicked(bool)", "QueryPos_clicked()",
        "SetOrigin_clicked", "ClearOrigin_clicked", "SetFinishPos_clicked", "Fire_clicked(bool)",
        "Focus_clicked", "GoToUserOrigin"};
    const QMetaObject &meta = Core_MachineControl::staticMetaObject;
    QStringList names;
    // The slots only: the panel's signal to the window is no button's.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() != QMetaMethod::Slot)
            continue;
        // Signatures come as "HomeXY_clicked()". The empty brackets are cut off unless the
        // expected list has the name with them, as for QueryPos_clicked, which appears both with a
        // bool and without an argument.
        QString s = QString::fromLatin1(meta.method(i).methodSignature());
        if (s.endsWith(QLatin1String("()")) && !expected.contains(s))
            s.chop(2);
        names << s;
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 34);
}

// The jog follows the mirror flag of the preferences it was given, whatever the published
// preferences say.
TEST_F(JogPanel, TheGivenMirrorFlagWinsOverThePublishedOne)
{
    Prefs published;
    // The panel keeps the preferences from its constructor; only the global pointer moves to the
    // second set. The two flags are opposite in both rows, so reading the wrong set turns the sign
    // of the jog.
    GlobalPrefs = &published;
    const struct
    {
        bool given, published;
        const char *jog;
    } rows[] = {
        {false, true, "Jog X 1 50"},
        {true, false, "Jog X -1 50"},
    };
    dock.continuous = true;
    for (const auto &r : rows) {
        prefs.mirrorX = r.given;
        published.mirrorX = r.published;
        machine.calls.clear();
        panel.JogXPos_pressed();
        panel.JogXPos_released();
        panel.JogXPos_clicked();
        // Stops here if nothing was recorded, because first() must not be called on an empty list.
        ASSERT_FALSE(machine.calls.isEmpty());
        EXPECT_EQ(machine.calls.first(), QString::fromLatin1(r.jog)) << r.given;
    }
    // The local preferences end with this function, so the global pointer goes back to the
    // fixture's set. After a failed assertion above, TearDown replaces the pointer instead.
    GlobalPrefs = &prefs;
}

// Every command the panel gives the machine is told to the window before the machine hears it,
// so that the window can drop what it held back (a Position Laser target) instead of sending it
// after the command; a command that misses it lets that target go after it. A position read
// moves nothing and says nothing.
TEST_F(JogPanel, EveryCommandSaysItIsGivenBeforeTheMachineHearsIt)
{
    // The signal is written into the machine's own list, which makes its place relative to the
    // calls visible. The slot runs directly within the emit, so an entry stands where the signal
    // was sent.
    QObject::connect(&panel, &Core_MachineControl::commandGiven,
                     [this](const QString &what) { machine.calls << "commandGiven " + what; });
    // Each named as the status line says it came first.
    const struct
    {
        const char *name;
        bool continuous;
        std::function<void(Core_MachineControl &)> command;
        const char *what;
    } rows[] = {
        {"held X+", true, [](Core_MachineControl &c) { c.JogXPos_pressed(); }, "a jog"},
        {"X+ step", false, [](Core_MachineControl &c) { c.JogXPos_clicked(); }, "a jog"},
        {"Z+ step", false, [](Core_MachineControl &c) { c.JogZPos_clicked(); }, "a jog"},
        {"A- step", false, [](Core_MachineControl &c) { c.JogANeg_clicked(); }, "a jog"},
        {"keypad step", false, [](Core_MachineControl &c) { c.jogStep(1.0f, 0.0f, false); }, "a jog"},
        {"relative move", false, [](Core_MachineControl &c) { c.moveRelative(5.0f, 0.0f, 0.0f); }, "a move"},
        {"move to a point", false,
         [](Core_MachineControl &c) {
             // moveLaserTo writes the clamped point back through its reference, so it needs a
             // named variable and not a temporary.
             Point2 p(10.0f, 10.0f);
             c.moveLaserTo(p);
         },
         "a move"},
        {"Home", false, [](Core_MachineControl &c) { c.HomeXY_clicked(); }, "Home"},
        {"Go To", false, [](Core_MachineControl &c) { c.GoToPos_clicked(); }, "a move"},
        {"Set Origin", false, [](Core_MachineControl &c) { c.SetOrigin_clicked(); }, "an origin"},
        {"Clear Origin", false, [](Core_MachineControl &c) { c.ClearOrigin_clicked(); }, "an origin"},
        {"Set Finish Position", false, [](Core_MachineControl &c) { c.SetFinishPos_clicked(); }, "a finish position"},
        {"Fire", false, [](Core_MachineControl &c) { c.Fire_clicked(true); }, "Fire"},
        {"Go to Origin", false, [](Core_MachineControl &c) { c.GoToUserOrigin(); }, "a move to the origin"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dock.continuous = row.continuous;
        machine.calls.clear();
        row.command(panel);
        // One entry is the signal, so at least one more must come from the machine; otherwise a
        // command that is announced but not sent would pass. For a step the first machine call is
        // the position read, and the signal has to precede that as well.
        ASSERT_GE(machine.calls.size(), 2) << machine.calls.join(", ").toStdString();
        EXPECT_EQ(machine.calls.first(), QStringLiteral("commandGiven ") + QLatin1String(row.what));
    }
    machine.calls.clear();
    panel.QueryPos_clicked();
    EXPECT_EQ(machine.calls, QStringList({"GetPosition"}));
}
