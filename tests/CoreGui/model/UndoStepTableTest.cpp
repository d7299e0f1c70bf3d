// Every shape step over one design with groups, links, an array and a selection: undo gives the
// design before the step back in full, redo the design after it, any number of times.
#include "DesignFixture.h"
#include "UndoDeleteShapes.h"
#include "UndoScaleShapes.h"

#include <ostream>

namespace {

struct StepRow
{
    const char *name;
    std::function<UndoNode *(DesignFixture &)> make;
    // Checks of the state after the step beyond "it changed"; may be empty.
    std::function<void(DesignFixture &)> after;
};

void PrintTo(const StepRow &row, std::ostream *os)
{
    *os << row.name;
}

class UndoStepRows : public DesignFixture, public testing::WithParamInterface<StepRow> {};

TEST_P(UndoStepRows, UndoAndRedoRestoreTheWholeDesign)
{
    const StepRow &row = GetParam();
    exercise([&] { return row.make(*this); });
    if (row.after)
        row.after(*this);
}

const StepRow rows[] = {
    {"ScaleSelection",
     [](DesignFixture &d) {
         return new UndoScaleShapes({d.r1, d.group, d.bitmap, d.locked}, Point2(2, 3),
                                    Point2(0, 0));
     },
     [](DesignFixture &d) { EXPECT_EQ(d.locked->transform, Transform2(1, 0, 0, 1, 45, 5)); }},
    {"FlipArraySource",
     [](DesignFixture &d) {
         return new UndoScaleShapes({d.source}, Point2(-1, 1), Point2(145, 5));
     },
     [](DesignFixture &d) {
         EXPECT_TRUE(d.array->params.colReverseDir);
         EXPECT_EQ(d.array->params.rowShift, -2.0f);
     }},
    {"ScaleTextOnPathUniformly",
     [](DesignFixture &d) { return new UndoScaleShapes({d.text, d.path}, Point2(2, 2), Point2()); },
     nullptr},
    {"DeleteSelectionWithLockedShape",
     [](DesignFixture &d) {
         return new UndoDeleteShapes({d.r1, d.locked, d.group}, false);
     },
     [](DesignFixture &d) {
         EXPECT_EQ(d.selected(), QStringLiteral("b"));
         EXPECT_EQ(d.locked->prevShape(), d.r2);
     }},
    {"DeleteMask",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.mask); },
     [](DesignFixture &d) {
         EXPECT_EQ(d.bitmap->mask, nullptr);
         EXPECT_FALSE(d.bitmap->testUser(Shape::hasPartner));
         EXPECT_FALSE(d.doc.linkMap.contains(d.bitmap));
     }},
    {"DeleteMaskedBitmap",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.bitmap); },
     [](DesignFixture &d) {
         EXPECT_FALSE(d.mask->testUser(Shape::linkedPartner));
         EXPECT_EQ(d.mask->usedBy, nullptr);
         EXPECT_TRUE(d.doc.linkMap.isEmpty() || !d.doc.linkMap.contains(d.mask));
     }},
    {"DeletePathOfText",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.path); },
     [](DesignFixture &d) {
         EXPECT_FALSE(d.text->testUser(Shape::hasPartner));
         EXPECT_FALSE(d.doc.linkMap.contains(d.text));
     }},
    {"DeleteTextAndPathTogether",
     [](DesignFixture &d) { return new UndoDeleteShapes({d.text, d.path}, true); },
     [](DesignFixture &d) { EXPECT_FALSE(d.doc.linkMap.contains(d.path)); }},
    {"DeleteLastArraySource",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.source); },
     [](DesignFixture &d) { EXPECT_FALSE(d.doc.indexOfShape(d.array)); }},
};

INSTANTIATE_TEST_SUITE_P(Steps, UndoStepRows, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<StepRow> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
