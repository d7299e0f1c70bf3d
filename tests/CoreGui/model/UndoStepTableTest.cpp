// Every shape step over one design with groups, links, an array and a selection: undo gives the
// design before the step back in full, redo the design after it, any number of times.
#include "DesignFixture.h"
#include "UndoChangeDrawOrder.h"
#include "UndoChangeShapeLocks.h"
#include "UndoDeleteListOfShapes.h"
#include "UndoDeleteShapes.h"
#include "UndoGroupShapes.h"
#include "UndoUngroupShapes.h"
#include "UndoDuplicateShapes.h"
#include "UndoImportShape.h"
#include "UndoPasteShapes.h"
#include "UndoReplaceShapes.h"
#include "UndoMirrorShapes.h"
#include "UndoMoveShapes.h"
#include "UndoRotateShapes.h"
#include "UndoScaleShapes.h"
#include "UndoSetShapePositions.h"
#include "UndoSetShapeTransforms.h"
#include "UndoShearShapes.h"

#include <ostream>

namespace {

// A row holds a function that builds one step on a given design and, where needed, a check of its
// outcome. The table exists before any fixture does, so both functions receive the design as an
// argument instead of capturing it. The parameterised test below passes the first to the fixture's
// exercise, which runs the undo and redo comparison, and then calls the second.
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

// googletest makes a new fixture for each row, so a design that a step has left changed cannot
// reach the next row.
class UndoStepRows : public DesignFixture, public testing::WithParamInterface<StepRow> {};

TEST_P(UndoStepRows, UndoAndRedoRestoreTheWholeDesign)
{
    const StepRow &row = GetParam();
    // Passes a function, not a finished step: steps such as the scale act in their constructors,
    // so the design before the change can be recorded only while the step is not yet built.
    exercise([&] { return row.make(*this); });
    // A row with nullptr has an empty function here, and calling that would throw.
    if (row.after)
        row.after(*this);
}

const StepRow rows[] = {
    {"MoveSelection",
     [](DesignFixture &d) {
         return new UndoMoveShapes({d.r1, d.locked, d.group, d.text}, Point2(3, -4));
     },
     [](DesignFixture &d) {
         // Both shapes are in the list, yet neither moves: the locked one keeps its x of 45, and
         // the text on a path keeps its identity transform.
         EXPECT_EQ(d.locked->transform.dx, 45.0f);
         EXPECT_EQ(d.text->transform, Transform2());
     }},
    {"RotateSelection",
     [](DesignFixture &d) {
         // The turn is about (50, 5), not about the locked shape's own place at (45, 5), so its
         // offset would change if the lock were ignored.
         return new UndoRotateShapes({d.r1, d.locked, d.group, d.bitmap, d.text}, 0.3f,
                                     Point2(50, 5));
     },
     [](DesignFixture &d) {
         EXPECT_EQ(d.text->transform, Transform2());
         EXPECT_EQ(d.locked->transform, Transform2(1, 0, 0, 1, 45, 5));
     }},
    {"ShearSelection",
     [](DesignFixture &d) {
         // The list mixes a group, a source of the array and a text on a path. Of these the text
         // has to stay unsheared, which the check after the step confirms.
         return new UndoShearShapes({d.r2, d.group, d.source, d.text}, Point2(0, 0.25f),
                                    Point2(10, 0));
     },
     [](DesignFixture &d) { EXPECT_EQ(d.text->transform, Transform2()); }},
    {"SetPositions",
     [](DesignFixture &d) {
         // The two lists run in parallel, one position for each shape. The first shape is a member
         // of a group, so undo has to restore a place inside a parent as well.
         return new UndoSetShapePositions({d.g1, d.locked}, {Point2(1, 1), Point2(0, 2)});
     },
     nullptr},
    {"SetTransformsOfGroupMembers",
     [](DesignFixture &d) {
         // The shapes get three different matrices in one step: a quarter turn, the identity and a
         // plain shift by 7. Undo therefore cannot work by reversing one common change.
         return new UndoSetShapeTransforms({d.g1, d.g2, d.mask},
                                           {Transform2(0, 1, -1, 0, 0, 0), Transform2(),
                                            Transform2(1, 0, 0, 1, 7, 7)},
                                           QStringLiteral("Nest Shapes"));
     },
     nullptr},
    // Undo selects the duplicated shapes, which in practice are the selection.
    {"DuplicateSelectionWithMaskedBitmap",
     [](DesignFixture &d) { return new UndoDuplicateShapes(d.selection.shapes); },
     [](DesignFixture &d) { EXPECT_EQ(d.selection.count(), 4); }},
    {"PasteIntoTheDesign",
     [](DesignFixture &d) { return new UndoPasteShapes({d.r1, d.group}, Point2(10, 10)); },
     nullptr},
    {"ReplaceSelectedShape",
     [](DesignFixture &d) {
         // The new rectangle needs the fixture's layer, so it can be made only here, once the
         // design exists.
         return new UndoReplaceShapes({d.r1}, {rectOn(&d.layer, 1, 1)}, QStringLiteral("x"));
     },
     nullptr},
    {"ImportAGroup",
     [](DesignFixture &d) {
         return new UndoImportShape(groupOf({rectOn(&d.layer, 0, 0)}), QStringLiteral("Import"));
     },
     nullptr},
    {"DeleteListWithMembersAndLinks",
     [](DesignFixture &d) { return new UndoDeleteListOfShapes({d.g1, d.locked, d.mask, d.path}); },
     [](DesignFixture &d) { EXPECT_EQ(d.bitmap->mask, nullptr); }},
    {"DeleteListEmptyingAGroup",
     [](DesignFixture &d) { return new UndoDeleteListOfShapes({d.g2, d.g1, d.source}); },
     [](DesignFixture &d) { EXPECT_FALSE(d.doc.indexOfShape(d.group)); }},
    {"GroupTheSelection",
     [](DesignFixture &d) { return new UndoGroupShapes(d.selection.shapes); },
     [](DesignFixture &d) { EXPECT_EQ(d.bitmap->parent, d.selection.shapes.value(0)); }},
    {"UngroupTheGroup",
     [](DesignFixture &d) { return new UndoUngroupShapes({d.group}, false); },
     nullptr},
    {"DrawOrderForward",
     [](DesignFixture &d) { return new UndoChangeDrawOrder({d.r1, d.r2, d.mask}, true, false); },
     nullptr},
    {"DrawOrderToTheBack",
     [](DesignFixture &d) { return new UndoChangeDrawOrder({d.text, d.group}, false, true); },
     nullptr},
    {"LockShapes",
     [](DesignFixture &d) { return new UndoChangeShapeLocks({d.r1, d.locked, d.group}, true); },
     nullptr},
    {"MirrorMaskedBitmapAndGroup",
     [](DesignFixture &d) {
         // The matrix keeps x and negates y, so a point at (3, 4) lands on (3, -4).
         return new UndoMirrorShapes({d.r2, d.group}, Transform2(1, 0, 0, -1, 0, 0));
     },
     nullptr},
    {"ScaleSelection",
     [](DesignFixture &d) {
         // Without its lock the shape at (45, 5) would go to (90, 15) under these factors about
         // the origin, so the check below would notice.
         return new UndoScaleShapes({d.r1, d.group, d.bitmap, d.locked}, Point2(2, 3),
                                    Point2(0, 0));
     },
     [](DesignFixture &d) { EXPECT_EQ(d.locked->transform, Transform2(1, 0, 0, 1, 45, 5)); }},
    {"FlipArraySource",
     [](DesignFixture &d) {
         // This is the array's only source, so flipping it alone counts as flipping the whole set,
         // and the layout is mirrored: the columns run the other way and the row shift goes from 2
         // to -2.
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
         // The locked shape survives the deletion but is not among the selected ones afterwards.
         // It also keeps a proper place in the order, with r2 directly before it.
         EXPECT_EQ(d.selected(), QStringLiteral("b"));
         EXPECT_EQ(d.locked->prevShape(), d.r2);
     }},
    {"DeleteMask",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.mask); },
     [](DesignFixture &d) {
         // The link leaves three traces on the bitmap: a pointer, a flag and an entry in the link
         // map. All three have to go, as a pointer left behind would lead to a shape that is no
         // longer in the design.
         EXPECT_EQ(d.bitmap->mask, nullptr);
         EXPECT_FALSE(d.bitmap->testUser(Shape::hasPartner));
         EXPECT_FALSE(d.doc.linkMap.contains(d.bitmap));
     }},
    {"DeleteMaskedBitmap",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.bitmap); },
     [](DesignFixture &d) {
         // The same link cut from its other end: the mask stays in the design, so its flag and its
         // pointer back to the deleted bitmap have to be cleared.
         EXPECT_FALSE(d.mask->testUser(Shape::linkedPartner));
         EXPECT_EQ(d.mask->usedBy, nullptr);
         EXPECT_TRUE(d.doc.linkMap.isEmpty() || !d.doc.linkMap.contains(d.mask));
     }},
    {"DeletePathOfText",
     [](DesignFixture &d) { return new UndoDeleteShapes(d.path); },
     [](DesignFixture &d) {
         // The text outlives its path and has to become an ordinary text, with neither the partner
         // flag nor an entry in the link map.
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
