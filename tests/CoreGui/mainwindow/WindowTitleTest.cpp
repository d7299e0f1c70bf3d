// The window title's parts and their order, the forced rebuild, and the unit rules of the
// window's labels and boxes.
#include "UnitLabels.h"
#include "WindowTitle.h"

#include <gtest/gtest.h>

// Checks title and label rules as plain calls on values, with no window or device set up. The
// first two tests go through WindowTitle, whose object remembers between updates whether the
// modified mark is shown. The last two call UnitLabels functions, whose results are checked from
// their arguments alone.
TEST(WindowTitle, PartsInTheirOrder)
{
    // Only the last suffix goes: "/jobs/sign.v2.ztproj" gives "sign.v2". Without a document the
    // name and the mark both drop out, though modified is set, and the separator stays in front: "
    // - Lab".
    const struct { const char *what; WindowTitle::Inputs in; const char *title; } rows[] = {
        {"modified untitled with device and beginner mode",
         {true, QString(), true, QStringLiteral("Shop K40"), QString(), true},
         "<untitled> * - Shop K40 (Beginner Mode)"},
        {"named file with device and profile",
         {true, QStringLiteral("/jobs/sign.v2.ztproj"), false, QStringLiteral("GRBL"), QStringLiteral("Lab"), false},
         "sign.v2 - GRBL - Lab"},
        {"no document", {false, QString(), true, QString(), QStringLiteral("Lab"), false}, " - Lab"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(WindowTitle::build(r.in), QString::fromLatin1(r.title)) << r.what;
}

TEST(WindowTitle, RebuildsOnlyWhenTheMarkChangesOrForced)
{
    WindowTitle title;
    WindowTitle::Inputs in{true, QString(), true, QString(), QString(), false};
    QString text = QStringLiteral("old");
    // A new title shows no mark yet, so a modified project counts as a change without force.
    EXPECT_TRUE(title.update(false, in, text));
    EXPECT_EQ(text, QStringLiteral("<untitled> *"));
    in.deviceName = QStringLiteral("GRBL");
    text = QStringLiteral("kept");
    // The device name alone changed, so the call returns false and leaves the caller's text
    // untouched.
    EXPECT_FALSE(title.update(false, in, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    // A forced rebuild of a modified project keeps its mark.
    EXPECT_TRUE(title.update(true, in, text));
    EXPECT_EQ(text, QStringLiteral("<untitled> * - GRBL"));
    EXPECT_TRUE(title.showsModified());
}

TEST(UnitLabels, IntervalAndDistanceUnits)
{
    const struct { int units; bool inch, intervalInch; const char *label; } rows[] = {
        {0, false, false, "Interval (mm)"}, {1, false, false, "Interval (mm)"},
        {2, true, true, "Interval (in)"},   {3, true, true, "Interval (in)"},
        {4, true, false, "Interval (mm)"},  {5, true, false, "Interval (mm)"},
    };
    for (const auto &r : rows) {
        // Units 4 and 5 pass "in" but still expect "(mm)", so the label cannot simply repeat the
        // name.
        const QString name = r.inch ? QStringLiteral("in") : QStringLiteral("mm");
        EXPECT_EQ(UnitLabels::inchBased(r.units), r.inch) << r.units;
        EXPECT_EQ(UnitLabels::intervalInInches(r.units), r.intervalInch) << r.units;
        EXPECT_EQ(UnitLabels::intervalLabel(r.units, name), QString::fromLatin1(r.label)) << r.units;
    }
}

TEST(UnitLabels, UndoRedoTextsAndHeightSync)
{
    EXPECT_EQ(UnitLabels::undoText(false, QString()), QStringLiteral("Undo"));
    EXPECT_EQ(UnitLabels::redoText(false, QStringLiteral("Move")), QStringLiteral("Redo"));
    EXPECT_EQ(UnitLabels::undoText(true, QStringLiteral("Move")), QStringLiteral("Undo Move"));
    EXPECT_EQ(UnitLabels::redoText(true, QStringLiteral("Move")), QStringLiteral("Redo Move"));
    // A difference of 0.00004 is tolerated, one of 0.0002 is not.
    EXPECT_FALSE(UnitLabels::heightNeedsSync(1.00004, 1.0));
    EXPECT_TRUE(UnitLabels::heightNeedsSync(1.0002, 1.0));
}
