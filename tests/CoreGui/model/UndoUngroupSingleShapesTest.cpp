// Taking single members out of their groups: each freed shape stays where it is on the canvas,
// emptied groups leave with them, and undo puts every shape and group back in its place.
#include "ArrayShape.h"
#include "GroupShape.h"
#include "ShapeStepFixture.h"
#include "UndoUngroupSingleShapes.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The case builders are plain lambdas outside the class and cannot reach protected members, so the
// fixture publishes the few helpers they need.
class UndoUngroupSingleShapesTest : public ShapeStepFixture
{
public:
    // The table rows build their documents through these.
    using ShapeStepFixture::make;
    using ShapeStepFixture::place;
    ProjectDocument &document() { return doc; }
    std::vector<std::unique_ptr<Shape>> &outsiders() { return outside; }

    // Registers the name as well, because the order and state texts identify shapes by their
    // registered names.
    GroupShape *group(const QString &name, std::initializer_list<Shape *> members)
    {
        GroupShape *g = groupOf(members);
        names.insert(g, name);
        return g;
    }

protected:
    // The world boxes of the shapes that are not groups, by name.
    QMap<QString, Rect2> leafBoxes()
    {
        QMap<QString, Rect2> out;
        // Passing true makes the walk enter groups, so a shape is found both while it is a member
        // and after it was freed. That keeps the keys equal before and after the step.
        for (ShapeIterator it(doc.firstShape()); it.current(); it.next(true)) {
            if (it.current()->type() != Shape::Kind_Group)
                out.insert(nameOf(it.current()), it.current()->boundingBox());
        }
        return out;
    }

    // These shapes have no document to own them, so the fixture deletes them at its end.
    std::vector<std::unique_ptr<Shape>> outside;   // shapes of no document
};

void expectSameBoxes(const QMap<QString, Rect2> &a, const QMap<QString, Rect2> &b)
{
    // Stops here when the names differ; otherwise the lookups below would compare against default
    // boxes for missing names.
    ASSERT_EQ(a.keys(), b.keys());
    for (const QString &k : a.keys()) {
        SCOPED_TRACE(k.toStdString());
        // A freed shape takes over the transforms of its former groups, and that float arithmetic
        // may differ slightly from the original, hence the tolerance.
        EXPECT_NEAR(a[k].x, b[k].x, 1e-4);
        EXPECT_NEAR(a[k].y, b[k].y, 1e-4);
        EXPECT_NEAR(a[k].width, b[k].width, 1e-4);
        EXPECT_NEAR(a[k].height, b[k].height, 1e-4);
    }
}

struct UngroupCase
{
    // Also becomes the name of the generated test, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    // Builds the document and gives the shapes to take out.
    std::function<QVector<Shape *>(UndoUngroupSingleShapesTest &)> build;
    // Names of the top-level shapes in document order, separated by spaces. Members of a group are
    // not listed, only the group itself.
    const char *orderAfter;
};

// The test framework finds this overload by argument type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const UngroupCase &c, std::ostream *os)
{
    *os << c.name;
}

class UngroupCases : public UndoUngroupSingleShapesTest,
                     public testing::WithParamInterface<UngroupCase> {};

TEST_P(UngroupCases, ShapesKeepTheirPlaceAndUndoRestoresTheGroups)
{
    const UngroupCase &c = GetParam();
    // The build has to come before the snapshots, as it fills the document they describe.
    const QVector<Shape *> given = c.build(*this);
    const std::string before = state();
    const QMap<QString, Rect2> boxes = leafBoxes();
    // Drops whatever the build sent, so that the next take shows the step's own message.
    window.take();

    auto step = std::make_unique<UndoUngroupSingleShapes>(given);
    EXPECT_EQ(order(), QLatin1String(c.orderAfter));
    expectSameBoxes(leafBoxes(), boxes);
    EXPECT_EQ(window.take(), QVector<int>{LE_ShapesModified});
    EXPECT_EQ(step->name(), QStringLiteral("Ungroup shapes"));
    const std::string after = state();
    // The second round undoes a state reached by redo and not by the constructor. It fails if redo
    // does not save again what undo needs.
    for (int round = 0; round < 2; ++round) {
        step->undo();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(window.take(), QVector<int>{LE_ShapesModified});
        step->redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(window.take(), QVector<int>{LE_ShapesModified});
    }
}

INSTANTIATE_TEST_SUITE_P(
        Layouts, UngroupCases,
        testing::Values(
                UngroupCase{"MemberOfMovedGroup",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *a = t.make("a", 0);
                                GroupShape *g = t.group("g", {a, t.make("b", 20)});
                                t.document().addShape(g, true);
                                // Moving the group gives it a transform of its own. Without this,
                                // a would keep its box even if the step ignored the group's
                                // transform.
                                g->translate(Point2(10, 5));
                                t.place("c", 50);
                                return QVector<Shape *>{a};
                            },
                            "g c a"},
                UngroupCase{"OnlyMemberOfTopLevelGroup",
                            [](UndoUngroupSingleShapesTest &t) {
                                t.place("x", 0);
                                Shape *a = t.make("a", 20);
                                // The group loses its last member and goes, while the freed shape
                                // is appended at the end and not put into the gap, giving "x y a".
                                t.document().addShape(t.group("g", {a}), true);
                                t.place("y", 40);
                                return QVector<Shape *>{a};
                            },
                            "x y a"},
                UngroupCase{"OnlyMemberOfNestedGroup",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *a = t.make("a", 0);
                                GroupShape *inner = t.group("inner", {a});
                                GroupShape *outer =
                                        t.group("outer", {t.make("b", 20), inner, t.make("d", 40)});
                                t.document().addShape(outer, true);
                                // Both levels are moved, so a must collect (0, 7) from inner and
                                // (3, 0) from outer, (3, 7) together. Undo has to put inner back
                                // between b and d.
                                inner->translate(Point2(0, 7));
                                outer->translate(Point2(3, 0));
                                return QVector<Shape *>{a};
                            },
                            "outer a"},
                UngroupCase{"SeveralMembersInTheGivenOrder",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *a = t.make("a", 0);
                                Shape *c = t.make("c", 40);
                                t.document().addShape(t.group("g", {a, t.make("b", 20), c}), true);
                                // Given against the document order: the freed shapes follow the
                                // order of the list, so c lands before a.
                                return QVector<Shape *>{c, a};
                            },
                            "g c a"},
                UngroupCase{"MembersOfTwoGroupsBothEmptied",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *a = t.make("a", 0);
                                Shape *b = t.make("b", 20);
                                t.document().addShape(t.group("g", {a}), true);
                                t.document().addShape(t.group("h", {b}), true);
                                t.document().addShape(t.make("z", 60), true);
                                // Each group loses its only member, so both leave and just z stays
                                // ahead of the freed shapes.
                                return QVector<Shape *>{b, a};
                            },
                            "z b a"},
                // The group of a given member is itself given: it is taken from the top level,
                // where it has gone, not from the group it was found in.
                UngroupCase{"MemberTogetherWithItsOwnGroup",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *a = t.make("a", 0);
                                GroupShape *inner = t.group("inner", {a});
                                t.document().addShape(t.group("outer", {inner, t.make("b", 20)}),
                                                      true);
                                inner->translate(Point2(5, 5));
                                // Freeing a empties inner, which therefore leaves although it was
                                // itself asked for. outer still has b and stays.
                                return QVector<Shape *>{a, inner};
                            },
                            "outer a"},
                UngroupCase{"LockedRepeatedTopLevelAndOutsideShapesStay",
                            [](UndoUngroupSingleShapesTest &t) {
                                Shape *locked = t.make("locked", 0);
                                locked->setUser(Shape::locked, true);
                                Shape *b = t.make("b", 20);
                                t.document().addShape(t.group("g", {locked, b}), true);
                                Shape *top = t.place("top", 40);
                                Shape *stranger = t.make("stranger", 60);
                                t.outsiders().emplace_back(t.group("elsewhere", {stranger}));
                                // Only b is freed, and once although it is listed twice. The
                                // locked shape stays in g and so keeps g alive, the null is
                                // skipped, top has no group to leave, and the stranger's group is
                                // in no document.
                                return QVector<Shape *>{locked, b, nullptr, b, top, stranger};
                            },
                            "g top b"}),
        [](const testing::TestParamInfo<UngroupCase> &info) { return info.param.name; });

TEST_F(UndoUngroupSingleShapesTest, PerformedStepDeletesTheGroupsItTookOutAndNothingElse)
{
    Shape *a = make("a", 0);
    doc.addShape(group("g", {a}), true);
    // Counts the group as well as its member, so deleting the emptied group lowers it by exactly
    // one.
    const int alive = liveShapeCount;
    {
        // The inner block ends the step while the document lives on. A step destroyed in its
        // performed state owns the groups it took out and deletes them with itself.
        UndoUngroupSingleShapes step({a});
        EXPECT_EQ(order(), QStringLiteral("a"));
    }
    EXPECT_EQ(liveShapeCount, alive - 1);
    EXPECT_EQ(doc.firstShape(), a);
    EXPECT_EQ(a->parent, nullptr);

    Shape *b = make("b", 20);
    doc.addShape(group("h", {b}), true);
    const int withGroup = liveShapeCount;
    {
        // Once undone, the group is back in the document and the step must no longer delete it.
        UndoUngroupSingleShapes step({b});
        step.undo();
    }
    EXPECT_EQ(liveShapeCount, withGroup);
    EXPECT_EQ(order(), QStringLiteral("a h"));
}

TEST_F(UndoUngroupSingleShapesTest, SelectionIsKeptButAnEmptiedGroupLeavesIt)
{
    Shape *a = make("a", 0);
    Shape *b = make("b", 20);
    GroupShape *g = group("g", {a});
    doc.addShape(g, true);
    doc.addShape(group("h", {b, make("c", 40)}), true);
    // g will be emptied and b will be freed from a group that stays, so one selected shape leaves
    // the document and the other just moves.
    selection.assign({g, b});

    UndoUngroupSingleShapes step({a, b});
    EXPECT_EQ(selected(), QStringLiteral("b"));
    // The flag on the shape has to agree with the selection list, so it is cleared on leaving and
    // set again by undo.
    EXPECT_FALSE(g->testUser(Shape::selected));
    step.undo();
    EXPECT_EQ(selected(), QStringLiteral("b g"));
    EXPECT_TRUE(g->testUser(Shape::selected));
}

TEST_F(UndoUngroupSingleShapesTest, MembersOfAnArraySourceGroupBecomeSourcesInItsPlace)
{
    Shape *a = make("a", 0);
    Shape *b = make("b", 20);
    GroupShape *g = group("g", {a});
    GroupShape *h = group("h", {b, make("c", 40)});
    doc.addShape(g, true);
    doc.addShape(h, true);
    auto *array = new ArrayShape();
    names.insert(array, QStringLiteral("array"));
    doc.addShape(array, true);
    // The array gets both groups as sources; g will lose its only member, and h will keep c.
    array->addSources({g, h});

    UndoUngroupSingleShapes step({a, b});
    // The emptied group is no source any more; the group that keeps a member still is.
    EXPECT_EQ(array->sources(), (QVector<Shape *>{h, a, b}));
    // A freed member has to point back at the array it now feeds. Within a group this pointer is
    // null, since there the group is the source; undo therefore clears it again.
    EXPECT_EQ(a->ownerArray, array);
    EXPECT_EQ(b->ownerArray, array);
    step.undo();
    // g comes back as a source behind h.
    EXPECT_EQ(array->sources(), (QVector<Shape *>{h, g}));
    EXPECT_EQ(a->ownerArray, nullptr);
    EXPECT_EQ(b->ownerArray, nullptr);
    EXPECT_EQ(g->ownerArray, array);
    EXPECT_EQ(a->parent, g);
    EXPECT_EQ(b->parent, h);
}

TEST_F(UndoUngroupSingleShapesTest, WithoutADocumentNothingHappens)
{
    Shape *a = make("a", 0);
    outside.emplace_back(group("g", {a}));
    // The step looks for its document here. With none it records no members, which leaves undo and
    // redo with nothing to do.
    CurrentDocument = nullptr;
    UndoUngroupSingleShapes step({a});
    EXPECT_TRUE(step.members.isEmpty());
    EXPECT_EQ(a->parent, outside.back().get());
    step.undo();
    step.redo();
    EXPECT_EQ(a->parent, outside.back().get());
}

} // namespace
