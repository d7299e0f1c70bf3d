// Undo steps of bar codes: the settings of the bar-code dialog, and baking variable content.
#include "DocumentFixtures.h"

#include "BarCodeShape.h"
#include "UndoBakeVariableText.h"
#include "UndoChangeBarCodeSettings.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds by value what the settings step changes, so a state taken before the step stays as it was
// while the shape is altered.
struct State
{
    QByteArray content;
    int mode, offset;
    BarCodeSettings settings;
};

State stateOf(const BarCodeShape &b)
{
    return {b.content, b.contentMode, b.variableOffset, b.settings()};
}

void expectState(const BarCodeShape &b, const State &s)
{
    EXPECT_EQ(b.content, s.content);
    EXPECT_EQ(b.contentMode, s.mode);
    EXPECT_EQ(b.variableOffset, s.offset);
    EXPECT_TRUE(b.settings() == s.settings);
}

} // namespace

TEST(BarCodeSteps, SettingsDoUndoRedo)
{
    // The recorder has to exist before the step, whose constructor already sends the event checked
    // below.
    EventRecorder window;
    BarCodeShape b;
    b.halfWidth = 5;
    b.content = "old";
    const State before = stateOf(b);
    BarCodeSettings s;
    s.symbology = 20;
    s.option1 = 2;
    s.option2 = 3;
    s.option3 = 4;
    s.showText = false;
    s.processControlChars = true;
    const State after{"new", 3, 6, s};
    // The outline is built beforehand so that the stale flag seen later comes from the step and
    // not from a shape that was never outlined.
    b.toPath();
    // Constructing the step applies the new settings at once; redo() is needed only after an
    // undo().
    UndoChangeBarCodeSettings step(&b, "new", 3, 6, s);
    EXPECT_EQ(step.name(), QStringLiteral("Edit BarCode Settings"));
    expectState(b, after);
    // Rebuilt on the next use.
    EXPECT_TRUE(b.stateFlags & Shape::outlineStale);
    EXPECT_EQ(window.take().last(), LE_ShapesModified);
    step.undo();
    expectState(b, before);
    step.redo();
    expectState(b, after);
}

TEST(BarCodeSteps, BakingFreezesVariableContent)
{
    BarCodeShape variable;
    variable.content = "yyyy";
    variable.contentMode = 1;
    BarCodeShape fixed;
    fixed.content = "yyyy";
    UndoBakeVariableText step({&variable, &fixed});
    // The step keeps only the variable code. The fixed one has the same text, but its content mode
    // is 0, so "yyyy" is literal there and must survive.
    EXPECT_EQ(step.barCodes.size(), 1);
    EXPECT_EQ(variable.content, QString::number(QDate::currentDate().year()).toUtf8());
    EXPECT_EQ(variable.contentMode, 0);
    EXPECT_EQ(fixed.content, QByteArray("yyyy"));
    step.undo();
    EXPECT_EQ(variable.content, QByteArray("yyyy"));
    EXPECT_EQ(variable.contentMode, 1);
    step.redo();
    EXPECT_EQ(variable.contentMode, 0);
}
