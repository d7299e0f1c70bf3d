// The centre finder: three head positions read from the machine (less the process offset),
// the centre through them, the separation and collinearity checks, the jog to the centre as the
// machine receives it, and the guide circle added on OK.
#include "CenterFinderDialog.h"

#include "Core_MachineControl.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "EllipseShape.h"
#include "MoveDockView.h"
#include "NamedChild.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_Dummy.h"
#include "TestPalette.h"
#include "UndoManager.h"
#include "WorkArea.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A machine whose head is wherever the test puts it; records the moves it is sent.
class HeadProtocol : public Protocol_Dummy
{
public:
    // A false return leaves x and y as they were, so the dialog has to go by the result and not by
    // the values.
    bool GetPositionXY(float &x, float &y) override
    {
        ++queries;
        if (!answers)
            return false;
        x = head.x;
        y = head.y;
        return true;
    }
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override
    {
        // Each call becomes one line of text, with the bool printed as 0 or 1: an absolute move to
        // (100, 80) at speed 40 without power reads "MoveTo 100 80 40 0 1".
        moves << QStringLiteral("MoveTo %1 %2 %3 %4 %5").arg(x).arg(y).arg(speed).arg(power).arg(absolute);
        return true;
    }
    // In machine coordinates, before a process offset is taken off.
    Point2 head;
    bool answers = true;
    int queries = 0;
    QStringList moves;
};

// The Move dock as the jog panel reads it: jogs at 40 mm/s without firing.
class StillDock : public MoveDockView
{
public:
    void jogParameters(float *d, float *s, float *p, bool *a, bool) override
    {
        *d = 10;
        *s = 40;
        *p = 0;
        *a = false;
    }
    // The 40 in the expected moves is this speed; jogParameters gives the same, so it does not
    // matter which one a jog reads.
    float jogSpeed() override { return 40; }
    bool isJogContinuous() override { return false; }
    bool isFireChecked() override { return false; }
    void setFireChecked(bool) override {}
    bool isFiring() override { return false; }
    float firePower() override { return 0; }
    void moveTarget(float *x, float *y) override { *x = *y = 0; }
    void setLaserPosition(float, float, float, float, bool) override {}
    void setLaserPositionXY(float, float, bool) override {}
    void setMarkerPosition(Point2) override {}
};

// Wires a shown dialog to a scripted machine. The position queries go straight to the protocol,
// while the jog takes the longer way through Core_MachineControl and ends as a MoveTo on the same
// HeadProtocol.
class CenterFinderDialogTest : public testing::Test
{
protected:
    CenterFinderDialogTest()
    {
        CurrentProtocol = &machine;
        CurrentDocument = &doc;
        // The bed is 300 x 200; the tests of centres on or beyond its edge count on these numbers.
        WorkArea::instance().setBedSizeSecondary(Point2(300, 200));
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
        dialog = std::make_unique<CenterFinderDialog>();
        dialog->setProtocol(&machine);
        dialog->moveLaserTo = [this](Point2 p) { control.moveLaserTo(p); };
        dialog->show();
    }
    ~CenterFinderDialogTest() override
    {
        // The dialog goes while the document and the protocol it works with are still current, and
        // the undo entries go before the document they act on is destroyed.
        dialog.reset();
        GlobalUndoManager.clear();
        // The work area and the Current pointers outlive the test, so without these resets the
        // next one would start with this one's state.
        WorkArea::instance().setBedSizeSecondary(Point2(0, 0));
        CurrentDevice = nullptr;
        CurrentDocument = nullptr;
        CurrentProtocol = nullptr;
    }

    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // Pages 0, 1 and 2 ask for the first, second and third point; page 3 shows the centre.
    int page() { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    // Puts the head there and presses the step's button.
    void setAt(const char *button, Point2 head)
    {
        // The click reads the position at once, so the head has to be there first.
        // QAbstractButton::click() works on an enabled button even when its page is not on show.
        machine.head = head;
        child<QPushButton>(button)->click();
    }
    // Presses all three buttons whether or not a point is accepted, so the caller has to check the
    // outcome itself.
    void measure(Point2 a, Point2 b, Point2 c)
    {
        setAt("pbSetFirst", a);
        setAt("pbSetSecond", b);
        setAt("pbSetThird", c);
    }
    QString lastTitle() const { return script.questions().isEmpty() ? QString() : script.questions().last().title; }

    TestPalette palette;
    ProjectDocument doc;
    HeadProtocol machine;
    StillDock dock;
    // Takes the address of dock, so dock has to stay declared before it and thus be destroyed
    // after it.
    Core_MachineControl control{&dock, nullptr};
    DialogScript script;
    std::unique_ptr<CenterFinderDialog> dialog;
};

TEST_F(CenterFinderDialogTest, TheFormAsksForThreePoints)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Center Finder"));
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(child<QLabel>("lblStep1")->text(), QStringLiteral("Move laser head to a point on the outside of the circle."));
    EXPECT_EQ(child<QLabel>("lblStep2")->text(),
              QStringLiteral("Move laser head to a new point on the outside of the circle.  Separation helps accuracy."));
    EXPECT_FALSE(child<QCheckBox>("checkBox")->isChecked());
    EXPECT_FALSE(dialog->pointA().valid || dialog->pointB().valid || dialog->pointC().valid);
}

// Centres worked out by hand: the point equally far from all three.
TEST_F(CenterFinderDialogTest, ThreePointsOnACircleGiveItsCentre)
{
    // In the second case the last point lies (-20, -15) from the centre, and 400 + 225 = 625 is 25
    // squared. The results are floats, hence the tolerance below.
    const struct
    {
        Point2 a, b, c;
        Point2 centre;
        const char *shown;
    } cases[] = {
            {{0, 10}, {10, 0}, {20, 10}, {10, 10}, "X: 10.0, Y: 10.0"},
            // Radius 25 round (100, 80): 3-4-5 points.
            {{125, 80}, {100, 105}, {80, 65}, {100, 80}, "X: 100.0, Y: 80.0"},
            // Radius 5 round (52.5, 31.5).
            {{57.5f, 31.5f}, {52.5f, 36.5f}, {47.5f, 31.5f}, {52.5f, 31.5f}, "X: 52.5, Y: 31.5"},
    };
    for (const auto &c : cases) {
        // The cases share one dialog; Reset goes back to the first step and drops the points of
        // the case before.
        child<QPushButton>("pbReset")->click();
        measure(c.a, c.b, c.c);
        EXPECT_EQ(page(), 3) << c.shown;
        EXPECT_NEAR(dialog->centre().x, c.centre.x, 1e-3) << c.shown;
        EXPECT_NEAR(dialog->centre().y, c.centre.y, 1e-3) << c.shown;
        EXPECT_EQ(child<QLabel>("lblCenter")->text(), QLatin1String(c.shown));
    }
    EXPECT_TRUE(script.questions().isEmpty());
}

// The head moves to the centre at the Move dock's speed, absolute, without power.
TEST_F(CenterFinderDialogTest, JogToCenterSendsTheHeadToTheCentre)
{
    measure(Point2(125, 80), Point2(100, 105), Point2(80, 65));
    child<QPushButton>("pbJogToCenter")->click();
    EXPECT_EQ(machine.moves, QStringList{QStringLiteral("MoveTo 100 80 40 0 1")});
}

TEST_F(CenterFinderDialogTest, ACentreOnOrOutsideTheBedIsNotJoggedTo)
{
    // The bed limits themselves are refused as well. The centres are (0, 50), (300, 50), (60, 200)
    // and (-20, 50), so in each case just one coordinate is at fault.
    const struct
    {
        Point2 a, b, c;
        const char *what;
    } cases[] = {
            {{-10, 50}, {0, 60}, {10, 50}, "x exactly 0"},
            {{290, 50}, {300, 60}, {310, 50}, "x exactly the bed width"},
            {{50, 200}, {60, 210}, {70, 200}, "y exactly the bed height"},
            {{-30, 50}, {-20, 60}, {-10, 50}, "left of the bed"},
    };
    for (const auto &c : cases) {
        child<QPushButton>("pbReset")->click();
        measure(c.a, c.b, c.c);
        ASSERT_EQ(page(), 3) << c.what;
        // The script keeps the questions of earlier cases, so the new one is counted relative to
        // this number.
        const int asked = script.questions().size();
        child<QPushButton>("pbJogToCenter")->click();
        EXPECT_TRUE(machine.moves.isEmpty()) << c.what;
        ASSERT_EQ(script.questions().size(), asked + 1) << c.what;
        EXPECT_EQ(lastTitle(), QStringLiteral("Definition Error")) << c.what;
        EXPECT_EQ(script.questions().last().text, QStringLiteral("Cannot move to calculated center"));
        // A refused jog starts the measurement over, with the first page and no valid points.
        EXPECT_EQ(page(), 0) << c.what;
        EXPECT_FALSE(dialog->pointA().valid || dialog->pointB().valid || dialog->pointC().valid);
    }
}

TEST_F(CenterFinderDialogTest, PointsTooCloseAreRefused)
{
    const struct
    {
        Point2 b;
        bool separated;
    } cases[] = {{{14, 10}, true}, {{13.99f, 10}, false}, {{10, 6}, true}, {{10, 7}, false}};
    // The least separation is 4, and exactly 4 is accepted: 14 - 10 passes, 13.99 - 10 does not.
    // It holds along y as well, where 10 - 6 passes and 10 - 7 does not.
    for (const auto &c : cases) {
        child<QPushButton>("pbReset")->click();
        const int asked = script.questions().size();
        setAt("pbSetFirst", Point2(10, 10));
        setAt("pbSetSecond", c.b);
        // A refused point leaves the dialog on the second step, where it can be set again.
        EXPECT_EQ(page(), c.separated ? 2 : 1) << c.b.x << "," << c.b.y;
        ASSERT_EQ(script.questions().size(), asked + (c.separated ? 0 : 1)) << c.b.x << "," << c.b.y;
        if (!c.separated) {
            EXPECT_EQ(lastTitle(), QStringLiteral("Unable to Calculate"));
            EXPECT_EQ(script.questions().last().text, QStringLiteral("Not enough separation between points"));
        }
    }
}

// Too close a third point gives no centre: the step is asked again and nothing can be jogged
// to, not even the centre of an earlier measurement.
TEST_F(CenterFinderDialogTest, ATooCloseThirdPointGivesNoCentre)
{
    // Leaves a centre of (10, 10) behind, the one that must not come back in the steps below.
    measure(Point2(0, 10), Point2(10, 0), Point2(20, 10));
    ASSERT_TRUE(dialog->hasCentre());
    EXPECT_TRUE(child<QPushButton>("pbJogToCenter")->isEnabled());
    child<QPushButton>("pbReset")->click();
    EXPECT_FALSE(dialog->hasCentre());
    EXPECT_FALSE(child<QPushButton>("pbJogToCenter")->isEnabled());

    setAt("pbSetFirst", Point2(0, 10));
    setAt("pbSetSecond", Point2(10, 0));
    // 2.24 mm from B.
    const int asked = script.questions().size();
    // This point is 15 mm from A, so it is the distance from B alone that gets it refused.
    setAt("pbSetThird", Point2(12, 1));
    ASSERT_EQ(script.questions().size(), asked + 1);
    EXPECT_EQ(lastTitle(), QStringLiteral("Unable to Calculate"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Not enough separation between points"));
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(dialog->hasCentre());
    EXPECT_FALSE(child<QPushButton>("pbJogToCenter")->isEnabled());
    // Called directly to show that the computation itself gives no centre here, not only the path
    // through the button.
    dialog->ComputeCenter();
    EXPECT_FALSE(dialog->hasCentre()) << "no centre from points too close";
    // click() does nothing on a disabled button, so no move may be recorded.
    child<QPushButton>("pbJogToCenter")->click();
    EXPECT_TRUE(machine.moves.isEmpty());
    child<QCheckBox>("checkBox")->setChecked(true);
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(doc.shapeCount(), 0) << "no guide circle without a centre";

    // A third point far enough away then gives the centre.
    dialog->show();
    // A and B are still held after OK and the reopening, so the third point alone completes the
    // circle.
    setAt("pbSetThird", Point2(20, 10));
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(child<QPushButton>("pbJogToCenter")->isEnabled());
    child<QPushButton>("pbJogToCenter")->click();
    EXPECT_EQ(machine.moves, QStringList{QStringLiteral("MoveTo 10 10 40 0 1")});
}

TEST_F(CenterFinderDialogTest, APointOnOneLineWithTheOthersGivesNoCentre)
{
    measure(Point2(0, 10), Point2(10, 0), Point2(20, 10));
    ASSERT_NEAR(dialog->centre().x, 10.0f, 1e-3);
    child<QPushButton>("pbReset")->click();
    const int asked = script.questions().size();
    // Neighbouring points are 10 apart and pass the separation check, so the failure comes from
    // the computation: no circle goes through three points on a line.
    measure(Point2(0, 0), Point2(10, 0), Point2(20, 0));
    ASSERT_EQ(script.questions().size(), asked + 1);
    EXPECT_EQ(lastTitle(), QStringLiteral("Center Finder Failed"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Unable to calculate Center"));
    EXPECT_FALSE(dialog->pointA().valid || dialog->pointB().valid || dialog->pointC().valid);
    // The old centre stays, and the page too, but it is no longer one to jog to.
    EXPECT_NEAR(dialog->centre().x, 10.0f, 1e-3);
    EXPECT_NEAR(dialog->centre().y, 10.0f, 1e-3);
    EXPECT_EQ(page(), 3);
    // hasCentre(), not centre(), tells whether there is a result to use; centre() still returns
    // the old (10, 10).
    EXPECT_FALSE(dialog->hasCentre());
    EXPECT_FALSE(child<QPushButton>("pbJogToCenter")->isEnabled());
}

TEST_F(CenterFinderDialogTest, AMachineThatDoesNotAnswerKeepsTheStep)
{
    machine.answers = false;
    child<QPushButton>("pbSetFirst")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(lastTitle(), QStringLiteral("Communication failed"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Unable to query the current position of the laser"));
    EXPECT_EQ(page(), 0);
    machine.answers = true;
    setAt("pbSetFirst", Point2(10, 10));
    machine.answers = false;
    // A failed query on the second step costs only that step: the first point stays valid and the
    // page stays at 1.
    child<QPushButton>("pbSetSecond")->click();
    EXPECT_EQ(script.questions().size(), 2);
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(dialog->pointA().valid);
    EXPECT_FALSE(dialog->pointB().valid);
}

TEST_F(CenterFinderDialogTest, TheProcessOffsetIsTakenOffEachPoint)
{
    DeviceProfile device;
    device.ProcessOffsetX = 15;
    device.ProcessOffsetY = -5;
    CurrentDevice = &device;
    // The offset values are set but not enabled, so the point is taken as it is.
    setAt("pbSetFirst", Point2(100, 50));
    EXPECT_FLOAT_EQ(dialog->pointA().x, 100.0f);
    // Switched on after a point was already taken, so the flag has to be read again at each press.
    device.EnableProcessOffset = true;
    setAt("pbSetFirst", Point2(100, 50));
    // 100 - 15 = 85, and 50 - (-5) = 55.
    EXPECT_FLOAT_EQ(dialog->pointA().x, 85.0f);
    EXPECT_FLOAT_EQ(dialog->pointA().y, 55.0f);
}

// With a process offset the centre is shown in design space but the head goes to the machine
// position it was measured at. Offsets by hand: design + (15, -5) = machine.
TEST_F(CenterFinderDialogTest, JogToCenterSendsTheMachinePositionWithAProcessOffset)
{
    DeviceProfile device;
    device.EnableProcessOffset = true;
    device.ProcessOffsetX = 15;
    device.ProcessOffsetY = -5;
    CurrentDevice = &device;
    // Machine (140, 75) is design (125, 80), which lies 25 to the right of the design centre (100,
    // 80). The jog adds the offset back: 100 + 15 and 80 - 5.
    const struct
    {
        Point2 a, b, c; // machine positions of the head
        const char *shown; // design centre
        const char *move; // machine centre
    } cases[] = {
            // Radius 25 round design (100, 80), machine (115, 75).
            {{140, 75}, {115, 100}, {95, 60}, "X: 100.0, Y: 80.0", "MoveTo 115 75 40 0 1"},
            // Radius 10 round design (5, 20), machine (20, 15): in the bed only as the machine sees it.
            {{30, 15}, {20, 25}, {10, 15}, "X: 5.0, Y: 20.0", "MoveTo 20 15 40 0 1"},
    };
    for (const auto &c : cases) {
        child<QPushButton>("pbReset")->click();
        machine.moves.clear();
        measure(c.a, c.b, c.c);
        ASSERT_EQ(page(), 3) << c.move;
        EXPECT_EQ(child<QLabel>("lblCenter")->text(), QLatin1String(c.shown));
        child<QPushButton>("pbJogToCenter")->click();
        EXPECT_EQ(machine.moves, QStringList{QLatin1String(c.move)});
    }
    // Design (-5, 20) is machine (10, 15), inside the bed: jogged to.
    child<QPushButton>("pbReset")->click();
    machine.moves.clear();
    // The design centre has a negative x and would be refused if the bed check used design
    // coordinates.
    measure(Point2(20, 15), Point2(10, 25), Point2(0, 15));
    EXPECT_EQ(child<QLabel>("lblCenter")->text(), QStringLiteral("X: -5.0, Y: 20.0"));
    child<QPushButton>("pbJogToCenter")->click();
    EXPECT_EQ(machine.moves, QStringList{QStringLiteral("MoveTo 10 15 40 0 1")});
    // Design (295, 100) lies inside the 300 x 200 bed, but machine (310, 95) does not.
    child<QPushButton>("pbReset")->click();
    machine.moves.clear();
    measure(Point2(320, 95), Point2(310, 105), Point2(300, 95));
    child<QPushButton>("pbJogToCenter")->click();
    EXPECT_TRUE(machine.moves.isEmpty());
    EXPECT_EQ(lastTitle(), QStringLiteral("Definition Error"));
}

TEST_F(CenterFinderDialogTest, OkAddsTheGuideCircleOnlyWhenAsked)
{
    measure(Point2(0, 10), Point2(10, 0), Point2(20, 10));
    // With the box unchecked, OK accepts the dialog without touching the document.
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    dialog->show();
    child<QCheckBox>("checkBox")->setChecked(true);
    // The measurement survived the first OK, so the circle needs no new points.
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(doc.shapeCount(), 1);
    Shape *circle = doc.firstShape();
    EXPECT_EQ(circle->type(), Shape::Kind_Ellipse);
    const Rect2 box = circle->boundingBox();
    // Radius 10 round (10, 10) gives a box of 20 x 20 that starts at the origin.
    EXPECT_NEAR(box.width, 20.0f, 1e-3);
    EXPECT_NEAR(box.height, 20.0f, 1e-3);
    EXPECT_NEAR(box.x, 0.0f, 1e-3);
    EXPECT_NEAR(box.y, 0.0f, 1e-3);
    EXPECT_EQ(circle->cutSetting, TestPalette::vector(30));
    // Adding the circle has to be a single undo step.
    GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapeCount(), 0);
}

TEST_F(CenterFinderDialogTest, CancelAddsNothing)
{
    measure(Point2(0, 10), Point2(10, 0), Point2(20, 10));
    child<QCheckBox>("checkBox")->setChecked(true);
    // The box is checked and the centre is known, so it is Cancel alone that keeps the circle out.
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// A device released while the dialog is open is not asked any more.
TEST_F(CenterFinderDialogTest, AReleasedDeviceIsNotAsked)
{
    auto released = std::make_unique<HeadProtocol>();
    dialog->setProtocol(released.get());
    // The test does not tell the dialog of the deletion, so the dialog has to notice it by itself.
    // CurrentProtocol still points at machine, which would answer, so the failed query also shows
    // that the dialog does not fall back on it.
    released.reset();
    child<QPushButton>("pbSetFirst")->click();
    EXPECT_EQ(lastTitle(), QStringLiteral("Communication failed"));
    EXPECT_FALSE(dialog->pointA().valid);
    EXPECT_EQ(page(), 0);
}

} // namespace
