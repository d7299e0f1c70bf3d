// Print-and-cut registration: the two targets from one selected shape and the head position,
// the separation check, the explanations of a failed target and reset.
#include "PrintCutCommands.h"

#include "DialogScript.h"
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
        c.readPosition = [this](float &x, float &y) {
            x = head.x;
            y = head.y;
            return answers;
        };
        c.firstAction = &first;
        c.secondAction = &second;
        c.alignAction = &align;
        c.repaint = [this] { ++repaints; };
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

    QAction first, second, align;
    Point2 head{100, 50};
    bool answers = true;
    int repaints = 0;
    DialogScript script;
    std::unique_ptr<PrintCutCommands> commands;
};

TEST_F(PrintCutCommandsTest, TheFirstTargetIsTheShapesCentreAndTheHeadPosition)
{
    select(place(QStringLiteral("a"), 20));
    commands->setFirstTarget();
    const PrintCutTarget &t = PrintCutTargets[0];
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
    EXPECT_FALSE(PrintCutTargets[0].valid);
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
    EXPECT_FALSE(PrintCutTargets[0].valid);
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
        EXPECT_FALSE(PrintCutTargets[1].valid) << c.text.toStdString();
        EXPECT_FALSE(second.isChecked());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Target Set Failed"));
        EXPECT_EQ(lastText(), c.text);
    }
    EXPECT_TRUE(align.isChecked());

    select(b);
    head = Point2(150, 50);
    const int asked = script.questions().size();
    commands->setSecondTarget();
    EXPECT_TRUE(PrintCutTargets[1].valid);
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
    EXPECT_FALSE(PrintCutTargets[0].valid);
    EXPECT_FALSE(PrintCutTargets[1].valid);
    EXPECT_EQ(commands->firstShape(), nullptr);
    EXPECT_FALSE(first.isChecked());
    EXPECT_FALSE(second.isChecked());
    EXPECT_GE(repaints, 1);
}

} // namespace
