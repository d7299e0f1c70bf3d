// Print-and-cut registration: the two targets from one selected shape and the head position,
// the separation check, the explanations of a failed target and reset.
#include "PrintCutCommands.h"

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "OutputModes.h"
#include "PrintCutTarget.h"
#include "ShapeStepFixture.h"

#include <QAction>

namespace {

class PrintCutCommandsTest : public ShapeStepFixture
{
protected:
    PrintCutCommandsTest()
    {
        for (QAction *a : {&first, &second, &align})
            a->setCheckable(true);
        PrintCutCommands::Context c;
        c.selection = &selection;
        c.targets = targets;
        c.readPosition = [this](float &x, float &y) {
            x = head.x;
            y = head.y;
            return answers;
        };
        c.device = [this] { return &device; };
        c.firstAction = &first;
        c.secondAction = &second;
        c.alignAction = &align;
        c.updateTransform = [this] { modes->updatePrintAndCutTransform(); };
        c.updateIcons = [this] { ++iconRefreshes; };
        c.repaint = [this] { ++repaints; };
        // The window's output modes, aligning with scaling through the same action.
        OutputModes::Context m;
        m.targets = targets;
        m.alignScaled = &align;
        m.device = [this] { return &device; };
        modes = std::make_unique<OutputModes>(std::move(m));
        commands = std::make_unique<PrintCutCommands>(std::move(c));
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    ~PrintCutCommandsTest() override { commands->reset(); }

    void select(Shape *s)
    {
        selection.clear();
        selection.add(s);
    }
    QString lastText() const { return script.questions().isEmpty() ? QString() : script.questions().last().text; }

    // The window's two targets.
    PrintCutTarget targets[2];
    QAction first, second, align;
    DeviceProfile device;
    Point2 head{100, 50};
    bool answers = true;
    int repaints = 0;
    int iconRefreshes = 0;
    DialogScript script;
    std::unique_ptr<OutputModes> modes;
    std::unique_ptr<PrintCutCommands> commands;
};

TEST_F(PrintCutCommandsTest, TheFirstTargetIsTheShapesCentreAndTheHeadPosition)
{
    select(place(QStringLiteral("a"), 20));
    commands->setFirstTarget();
    const PrintCutTarget &t = targets[0];
    EXPECT_TRUE(t.valid);
    EXPECT_TRUE(first.isChecked());
    EXPECT_FLOAT_EQ(t.design.x, 25.0f);
    EXPECT_FLOAT_EQ(t.design.y, 5.0f);
    EXPECT_FLOAT_EQ(t.size, 10.0f);
    EXPECT_FLOAT_EQ(t.laser.x, 100.0f);
    EXPECT_FLOAT_EQ(t.laser.y, 50.0f);
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(PrintCutCommandsTest, AMachineThatDoesNotAnswerLeavesTheTargetUnset)
{
    select(place(QStringLiteral("a")));
    first.setChecked(true);
    answers = false;
    commands->setFirstTarget();
    EXPECT_FALSE(targets[0].valid);
    EXPECT_FALSE(first.isChecked());
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Communication failed"));
}

TEST_F(PrintCutCommandsTest, NoneOrSeveralSelectedSetNothing)
{
    commands->setFirstTarget();
    commands->setSecondTarget();
    EXPECT_TRUE(script.questions().isEmpty());
    selection.add(place(QStringLiteral("a")));
    selection.add(place(QStringLiteral("b"), 20));
    commands->setFirstTarget();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Print and Cut"));
    EXPECT_FALSE(targets[0].valid);
    EXPECT_EQ(commands->firstShape(), nullptr);
}

TEST_F(PrintCutCommandsTest, AFailedSecondTargetIsExplained)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"), 50);
    Shape *near = place(QStringLiteral("near"), 0.5f);
    select(a);
    commands->setFirstTarget();
    const struct
    {
        Shape *shape;
        Point2 head;
        QString text;
    } cases[] = {
            {a, {200, 50}, QStringLiteral("You need to select a different target for the second position")},
            {b, {100, 50}, QStringLiteral("You must move the laser to the location of the second target")},
            {b, {100.5f, 50}, QStringLiteral("Insufficient separation between targets")},
            {near, {200, 50}, QStringLiteral("Insufficient separation between targets")},
    };
    for (const auto &c : cases) {
        select(c.shape);
        head = c.head;
        commands->setSecondTarget();
        EXPECT_FALSE(targets[1].valid) << c.text.toStdString();
        EXPECT_FALSE(second.isChecked());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Target Set Failed"));
        EXPECT_EQ(lastText(), c.text);
    }
    // The alignment the failed target turned on is taken back at once: the targets are not
    // both set, so the output stays as designed.
    EXPECT_FALSE(align.isChecked());
    EXPECT_NEAR(modes->transform().map(Point2(25, 5)).x, 25.0f, 1e-3);

    select(b);
    head = Point2(150, 50);
    const int asked = script.questions().size();
    commands->setSecondTarget();
    EXPECT_TRUE(targets[1].valid);
    EXPECT_EQ(commands->secondShape(), b);
    EXPECT_TRUE(second.isChecked());
    EXPECT_EQ(script.questions().size(), asked);
}

TEST_F(PrintCutCommandsTest, ResetForgetsBothTargets)
{
    select(place(QStringLiteral("a")));
    commands->setFirstTarget();
    select(place(QStringLiteral("b"), 50));
    head = Point2(200, 50);
    commands->setSecondTarget();
    ASSERT_TRUE(second.isChecked());
    commands->reset();
    EXPECT_FALSE(targets[0].valid);
    EXPECT_FALSE(targets[1].valid);
    EXPECT_EQ(commands->firstShape(), nullptr);
    EXPECT_FALSE(first.isChecked());
    EXPECT_FALSE(second.isChecked());
    EXPECT_GE(repaints, 1);
}

void expectMaps(const Transform2 &t, Point2 in, Point2 out)
{
    const Point2 p = t.map(in);
    EXPECT_NEAR(p.x, out.x, 1e-3) << in.x << "," << in.y;
    EXPECT_NEAR(p.y, out.y, 1e-3) << in.x << "," << in.y;
}

// The output alignment follows every change of the targets without the align action being
// triggered again, and reset leaves the output as designed.
TEST_F(PrintCutCommandsTest, TheOutputTransformFollowsTheTargets)
{
    Shape *a = place(QStringLiteral("a"), 20); // centre (25, 5)
    Shape *b = place(QStringLiteral("b"), 50); // centre (55, 5)
    select(a);
    commands->setFirstTarget(); // head (100, 50)
    select(b);
    head = Point2(130, 50);
    commands->setSecondTarget();
    ASSERT_TRUE(targets[1].valid);
    align.setChecked(true);
    modes->updatePrintAndCutTransform();
    // Same distance, same direction: a shift by (75, 45).
    expectMaps(modes->transform(), Point2(25, 5), Point2(100, 50));
    expectMaps(modes->transform(), Point2(55, 5), Point2(130, 50));
    expectMaps(modes->transform(), Point2(25, 20), Point2(100, 65));

    // The second target found 60 mm above the first: a quarter turn anticlockwise, twice the
    // size. (25, 20) is 15 above the first target, so it lands 30 left of the first head.
    head = Point2(100, 110);
    commands->setSecondTarget();
    ASSERT_TRUE(align.isChecked());
    expectMaps(modes->transform(), Point2(25, 5), Point2(100, 50));
    expectMaps(modes->transform(), Point2(55, 5), Point2(100, 110));
    expectMaps(modes->transform(), Point2(25, 20), Point2(70, 50));

    // A new first target moves the whole alignment: (25, 5) now lies under (90, 40).
    select(a);
    head = Point2(90, 40);
    commands->setFirstTarget();
    expectMaps(modes->transform(), Point2(25, 5), Point2(90, 40));

    const int icons = iconRefreshes;
    const int painted = repaints;
    commands->reset();
    expectMaps(modes->transform(), Point2(25, 5), Point2(25, 5));
    expectMaps(modes->transform(), Point2(55, 20), Point2(55, 20));
    EXPECT_FALSE(align.isChecked());
    EXPECT_EQ(iconRefreshes, icons + 1);
    EXPECT_EQ(repaints, painted + 1);
}

// A second target that fails takes the alignment back to none instead of keeping the old one.
TEST_F(PrintCutCommandsTest, AFailedSecondTargetDropsTheAlignment)
{
    select(place(QStringLiteral("a"), 20));
    commands->setFirstTarget();
    select(place(QStringLiteral("b"), 50));
    head = Point2(130, 50);
    commands->setSecondTarget();
    align.setChecked(true);
    modes->updatePrintAndCutTransform();
    ASSERT_NEAR(modes->transform().map(Point2(25, 5)).x, 100.0f, 1e-3);
    head = Point2(100, 50); // the head was not moved
    commands->setSecondTarget();
    ASSERT_EQ(script.questions().size(), 1);
    expectMaps(modes->transform(), Point2(25, 5), Point2(25, 5));
}

// With the process offset on, the measured positions are the head's less the offset and the
// alignment adds it back, so each target's design point lands where the head was.
TEST_F(PrintCutCommandsTest, TheProcessOffsetComesOffTheMeasuredPositions)
{
    device.ProcessOffsetX = 5;
    device.ProcessOffsetY = -2;
    Shape *a = place(QStringLiteral("a"), 20); // centre (25, 5)
    Shape *b = place(QStringLiteral("b"), 50); // centre (55, 5)
    const struct
    {
        bool on;
        Point2 firstMeasured;
    } cases[] = {{false, {105, 50}}, {true, {100, 52}}};
    for (const auto &c : cases) {
        device.EnableProcessOffset = c.on;
        select(a);
        head = Point2(105, 50);
        commands->setFirstTarget();
        EXPECT_FLOAT_EQ(targets[0].laser.x, c.firstMeasured.x) << c.on;
        EXPECT_FLOAT_EQ(targets[0].laser.y, c.firstMeasured.y) << c.on;
        select(b);
        head = Point2(135, 50);
        commands->setSecondTarget();
        ASSERT_TRUE(targets[1].valid);
        align.setChecked(true);
        modes->updatePrintAndCutTransform();
        expectMaps(modes->transform(), Point2(25, 5), Point2(105, 50));
        expectMaps(modes->transform(), Point2(55, 5), Point2(135, 50));
        commands->reset();
    }
}

} // namespace
