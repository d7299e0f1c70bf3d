// The project document: ownership and counting of its shapes, reference counts, links and the
// job options it carries.
#include "DocumentFixtures.h"
#include "Prefs.h"
#include "Version.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Members are destroyed in reverse order, so doc goes first and deletes its shapes while the
// layers they point to still exist; keep it declared last. A shape belongs to doc from addShape()
// until removeShape() hands it back, so tests that remove one for good put it in a unique_ptr.
class ProjectDocumentTest : public testing::Test
{
protected:
    TestLayer cut{1};
    TestLayer fill{2, 1};
    ProjectDocument doc;
};

TEST_F(ProjectDocumentTest, NewDocumentIsEmptyUntilItHasAFilePath)
{
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(doc.firstShape(), nullptr);
    EXPECT_EQ(doc.appVersion, QLatin1String(AppVersion));
    EXPECT_FALSE(doc.pathSharing);
    // A path alone ends emptiness: a document with a file but no shapes does not count as empty.
    doc.filePath = QStringLiteral("/tmp/a.ztrl2");
    EXPECT_FALSE(doc.isEmpty());
}

TEST_F(ProjectDocumentTest, AddingOrRemovingMarksTheDocumentAndTheLayerModified)
{
    Shape *r = rectOn(&cut, 0, 0);
    // Cleared here so that the check below sees the effect of addShape() and nothing that creating
    // the shape may have left.
    cut.setting.modified = false;
    doc.addShape(r, true);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(cut.setting.modified);
    EXPECT_FALSE(doc.isEmpty());

    doc.modified = false;
    cut.setting.modified = false;
    doc.removeShape(r, true);
    // removeShape() unhooks the shape without deleting it, so the caller has to take ownership.
    std::unique_ptr<Shape> owned(r);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(cut.setting.modified);
    EXPECT_EQ(doc.shapeCount(), 0);
}

// The count walks into nested groups. The first group gives 1 + 3 = 4; the second adds itself, a
// rectangle, the inner group and its rectangle, making 8; an empty group still adds 1.
TEST_F(ProjectDocumentTest, GroupsCountThemselvesAndEveryMember)
{
    doc.addShape(groupOf({rectOn(&cut, 0, 0), rectOn(&cut, 20, 0), rectOn(&cut, 40, 0)}), true);
    EXPECT_EQ(doc.shapeCount(), 4);
    doc.addShape(groupOf({rectOn(&cut, 0, 20), groupOf({rectOn(&cut, 20, 20)})}), true);
    EXPECT_EQ(doc.shapeCount(), 8);
    doc.addShape(new GroupShape(), true);
    EXPECT_EQ(doc.shapeCount(), 9);
}

// References are counted for each rectangle, through groups, in both the setting and the record:
// one in the group and the single one give cut a count of 2. Inserting has to undo removal
// exactly, or repeated undo and redo would make the counts drift.
TEST_F(ProjectDocumentTest, RemovingAndAddingAgainKeepsTheReferenceCounts)
{
    Shape *group = groupOf({rectOn(&cut, 0, 0), rectOn(&fill, 20, 0)});
    Shape *single = rectOn(&cut, 40, 0);
    doc.addShape(group, true);
    doc.addShape(single, true);
    EXPECT_EQ(cut.setting.refCount, 2);
    EXPECT_EQ(cut.record.refCount, 2);
    EXPECT_EQ(fill.setting.refCount, 1);

    doc.removeShape(group, true);
    EXPECT_EQ(cut.setting.refCount, 1);
    EXPECT_EQ(fill.setting.refCount, 0);
    doc.modified = false;
    // A null predecessor means the bottom of the list, so the group comes before the single shape
    // again. Ownership returns to the document, so no unique_ptr is needed.
    doc.insertShapeAfter(group, true, nullptr);
    EXPECT_EQ(cut.setting.refCount, 2);
    EXPECT_EQ(cut.record.refCount, 2);
    EXPECT_EQ(fill.setting.refCount, 1);
    EXPECT_EQ(fill.record.refCount, 1);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.firstShape(), group);
    EXPECT_EQ(doc.lastShape(), single);
}

// Removal takes the layer's count from 1 to 0, and that resets the priority from 3 to -1.
TEST_F(ProjectDocumentTest, ReleasingTheLastShapeOfALayerClearsItsPriority)
{
    fill.setting.priority = 3;
    Shape *r = rectOn(&fill, 0, 0);
    doc.addShape(r, true);
    doc.removeShape(r, true);
    std::unique_ptr<Shape> owned(r);
    EXPECT_EQ(fill.setting.priority, -1);
}

// The second argument decides whether the layer counts are touched. Adding and removing must pass
// the same value, or the counts stop matching the shapes in the document.
TEST_F(ProjectDocumentTest, WithoutReferencesTheCountsStayAlone)
{
    Shape *r = rectOn(&cut, 0, 0);
    doc.addShape(r, false);
    EXPECT_EQ(cut.setting.refCount, 0);
    doc.removeShape(r, false);
    std::unique_ptr<Shape> owned(r);
    EXPECT_EQ(cut.setting.refCount, 0);
}

// The list runs from bottom to top, so firstShape() is the lowest shape and inserting after a puts
// b between a and c.
TEST_F(ProjectDocumentTest, InsertPlacesAfterTheGivenShapeOrAtTheBottom)
{
    Shape *a = rectOn(&cut, 0, 0);
    Shape *c = rectOn(&cut, 2, 0);
    doc.addShape(a, true);
    doc.addShape(c, true);
    Shape *b = rectOn(&cut, 1, 0);
    doc.insertShapeAfter(b, true, a);
    EXPECT_EQ(doc.allShapes(false), (QVector<Shape *>{a, b, c}));
    Shape *bottom = rectOn(&cut, -1, 0);
    doc.insertShapeAfter(bottom, true, nullptr);
    EXPECT_EQ(doc.firstShape(), bottom);
    EXPECT_TRUE(doc.indexOfShape(b));
    // Null is a permitted question and is answered with false.
    EXPECT_FALSE(doc.indexOfShape(nullptr));
}

// Only top-level shapes can be removed; for others the call does nothing. The count stays at 3
// (group, member, top) and both references remain. loose lives on the stack, so the document must
// not take it over.
TEST_F(ProjectDocumentTest, RemovingAShapeThatIsNotTopLevelLeavesTheListIntact)
{
    Shape *member = rectOn(&cut, 0, 0);
    Shape *top = rectOn(&cut, 20, 0);
    doc.addShape(groupOf({member}), true);
    doc.addShape(top, true);
    RectShape loose(1, 1);
    doc.removeShape(member, true);
    doc.removeShape(&loose, true);
    EXPECT_EQ(doc.shapeCount(), 3);
    EXPECT_EQ(cut.setting.refCount, 2);
    EXPECT_FALSE(doc.indexOfShape(member));
    EXPECT_EQ(member->parent, doc.firstShape());
}

TEST_F(ProjectDocumentTest, DestroyingTheDocumentDeletesItsShapes)
{
    // The check compares with the count before, not with zero, because other shapes may be alive.
    // The block creates four: a group, its two members and a single rectangle.
    const int before = liveShapeCount;
    {
        ProjectDocument local;
        local.addShape(groupOf({rectOn(&cut, 0, 0), rectOn(&cut, 20, 0)}), true);
        local.addShape(rectOn(&cut, 40, 0), true);
    }
    EXPECT_EQ(liveShapeCount, before);
}

// One link is two map entries, one for each direction, so unlinking from either end has to erase
// both. The map does not own the shapes, which live on the stack here.
TEST_F(ProjectDocumentTest, LinksAreTwoWayAndGoTogether)
{
    RectShape a(1, 1), b(1, 1), c(1, 1);
    doc.unlinkShape(&a);   // no entries: nothing
    EXPECT_TRUE(doc.linkMap.isEmpty());
    doc.linkShapes(&a, &b);
    EXPECT_EQ(doc.linkedShape(&a), &b);
    EXPECT_EQ(doc.linkedShape(&b), &a);
    doc.unlinkShape(&b);
    EXPECT_TRUE(doc.linkMap.isEmpty());

    doc.linkShapes(&a, &b);
    doc.linkShapes(&a, &c);   // replaces a's entry; b still names a
    EXPECT_EQ(doc.linkedShape(&a), &c);
    EXPECT_EQ(doc.linkedShape(&c), &a);
}

TEST_F(ProjectDocumentTest, RemoveLinkedShapeUnlinksUsedShapesInsideGroups)
{
    RectShape *mask = rectOn(&cut, 0, 0);
    RectShape user(1, 1);
    // The flag marks a shape as used by another. removeLinkedShape() walks into the group and
    // unlinks the shapes that carry it.
    mask->setUser(Shape::linkedPartner, true);
    std::unique_ptr<GroupShape> g(groupOf({mask}));
    doc.linkShapes(mask, &user);
    doc.removeLinkedShape(g.get());
    EXPECT_TRUE(doc.linkMap.isEmpty());

    // A shape that is not used by another keeps its entry.
    RectShape other(1, 1);
    doc.linkShapes(&other, &user);
    doc.removeLinkedShape(&other);
    // One surviving link counts as two entries, one for each direction.
    EXPECT_EQ(doc.linkMap.size(), 2);
}

// Neither setter touches the modified flag, unlike adding or removing a shape.
TEST_F(ProjectDocumentTest, NotesDoNotModifyTheDocument)
{
    doc.setNotes(QStringLiteral("cut slowly"));
    doc.setShowNotesOnLoad(1);
    EXPECT_EQ(doc.notes, QStringLiteral("cut slowly"));
    EXPECT_EQ(doc.showNotesOnLoad, 1);
    EXPECT_FALSE(doc.modified);
}

// The history of the program refers into the current document; deleting that document
// forgets it first, so no step touches a freed shape or pool.
TEST(ProjectDocumentLifetime, DeletingTheCurrentDocumentClearsTheHistoryFirst)
{
    TestLayer cut(1);
    auto *doc = new ProjectDocument();
    CurrentDocument = doc;
    doc->setPathSharing(true);
    Shape *r = rectOn(&cut, 0, 0);
    doc->addShape(r, true);
    Shape *other = rectOn(&cut, 20, 0);
    doc->addShape(other, true);
    GlobalUndoManager.addUndo(new UndoMoveShapes(r, Point2(1, 0)));
    GlobalUndoManager.addUndo(new UndoMoveShapes(other, Point2(0, 1)));   // other shapes: no merge
    // The two moves stay separate steps, so one undo leaves one step on each side. Both the undo
    // and the redo list then hold something that deletion has to clear.
    GlobalUndoManager.undo();
    ASSERT_TRUE(GlobalUndoManager.canUndo());
    ASSERT_TRUE(GlobalUndoManager.canRedo());

    delete doc;
    EXPECT_EQ(CurrentDocument, nullptr);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_FALSE(GlobalUndoManager.canRedo());
    GlobalUndoManager.undo();   // nothing left that points at the freed shapes
}

TEST(ProjectDocumentLifetime, AReplacedDocumentClearsItsHistoryWhenDeletedLater)
{
    TestLayer cut(1);
    auto *old = new ProjectDocument();
    CurrentDocument = old;
    Shape *r = rectOn(&cut, 0, 0);
    old->addShape(r, true);
    GlobalUndoManager.addUndo(new UndoMoveShapes(r, Point2(1, 0)));

    ProjectDocument fresh;   // New: the fresh document becomes current before the old goes
    CurrentDocument = &fresh;
    // The old document is no longer current, but the recorded move still points at its shape r.
    // Clearing only when the deleted document is the current one would leave that step dangling.
    delete old;
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(CurrentDocument, &fresh);
    // fresh lives on the stack, so the global pointer is reset before it goes.
    CurrentDocument = nullptr;
}

// The history holds nothing of art, which was never current, so its destruction must leave both
// the recorded steps and CurrentDocument alone. In the test above, the deleted document had been
// current.
TEST(ProjectDocumentLifetime, DeletingAPrivateDocumentKeepsTheHistory)
{
    TestLayer cut(1);
    ProjectDocument current;
    CurrentDocument = &current;
    Shape *r = rectOn(&cut, 0, 0);
    current.addShape(r, true);
    GlobalUndoManager.addUndo(new UndoMoveShapes(r, Point2(1, 0)));
    {
        ProjectDocument art;
        art.addShape(rectOn(&cut, 5, 5), true);
    }
    EXPECT_TRUE(GlobalUndoManager.canUndo());
    EXPECT_EQ(CurrentDocument, &current);
    // The recorded step points at r, which current deletes at the end of the scope, so the history
    // is emptied while the shape still exists.
    GlobalUndoManager.clear();
    CurrentDocument = nullptr;
}

TEST(OptimizeSettings, StartFromThePreferences)
{
    Prefs prefs;
    prefs.optimizeByLayer = 2;
    prefs.optimizeOverlapDist = 0.5f;
    prefs.optimizeCutSelected = true;
    prefs.cutOriginValue = 4;
    // The global is a plain pointer to a local here, so each test that sets it puts it back to
    // null before the local goes.
    GlobalPrefs = &prefs;
    const OptimizeSettings o = OptimizeSettings::fromPrefs();
    EXPECT_EQ(o.byLayer, 2);
    EXPECT_FLOAT_EQ(o.overlapDist, 0.5f);
    EXPECT_TRUE(o.cutSelected());
    EXPECT_EQ(o.cutOrigin(), 4);
    GlobalPrefs = nullptr;
    // Without preferences the settings fall back to the values of a default-constructed Prefs.
    const OptimizeSettings plain = OptimizeSettings::fromPrefs();
    EXPECT_EQ(plain.byLayer, Prefs().optimizeByLayer);
}

// A selection option is on when its own field or the global preference is on, so cutSelected() can
// be true while cutSelectedValue is false.
TEST(OptimizeSettings, SelectionOptionsFollowEitherSide)
{
    Prefs prefs;
    GlobalPrefs = &prefs;
    OptimizeSettings a;
    OptimizeSettings b;
    b.byGroup = 5;
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.cutSelected());

    prefs.optimizeCutSelected = true;
    EXPECT_TRUE(a.cutSelected());
    // Both stored fields are false and both effective values true, yet the result is unequal: a's
    // stored field is compared with the value b would hand over. After the assignment a stores
    // true and the two compare equal, without b's field having changed.
    EXPECT_FALSE(a == b);   // assigning would raise the field
    a = b;
    EXPECT_TRUE(a.cutSelectedValue);
    EXPECT_TRUE(a == b);

    // The setters write through to the preferences as well.
    a.setUseSelectedOrigin(true);
    EXPECT_TRUE(prefs.optimizeUseSelectedOrigin);
    a.setCutOrigin(3);
    EXPECT_EQ(prefs.cutOrigin(), 3);
    GlobalPrefs = nullptr;
}

// Every field, each set away from its default: an assignment or a comparison that leaves one
// out loses that option when the dialog's record is taken over, or hides its change.
struct OptimizeField
{
    const char *name;
    void (*change)(OptimizeSettings &);
    // Widening to double lets one table hold bool, int and float fields. The conversion is exact,
    // so plain equality is enough.
    double (*read)(const OptimizeSettings &);
};

// A new field in OptimizeSettings needs a row here, since the test below only walks this table and
// cannot notice a field without one. Each value must differ from the default, so fields that start
// as true are set to false.
const OptimizeField optimizeFields[] = {
    {"byLayer", [](OptimizeSettings &o) { o.byLayer = 2; }, [](const OptimizeSettings &o) { return double(o.byLayer); }},
    {"byGroup", [](OptimizeSettings &o) { o.byGroup = 1; }, [](const OptimizeSettings &o) { return double(o.byGroup); }},
    {"byPriority", [](OptimizeSettings &o) { o.byPriority = 0; },
     [](const OptimizeSettings &o) { return double(o.byPriority); }},
    {"whichDirection", [](OptimizeSettings &o) { o.whichDirection = 3; },
     [](const OptimizeSettings &o) { return double(o.whichDirection); }},
    {"innerToOuter", [](OptimizeSettings &o) { o.innerToOuter = false; },
     [](const OptimizeSettings &o) { return double(o.innerToOuter); }},
    {"byDirection", [](OptimizeSettings &o) { o.byDirection = true; },
     [](const OptimizeSettings &o) { return double(o.byDirection); }},
    {"reduceTravel", [](OptimizeSettings &o) { o.reduceTravel = false; },
     [](const OptimizeSettings &o) { return double(o.reduceTravel); }},
    {"hideBacklash", [](OptimizeSettings &o) { o.hideBacklash = true; },
     [](const OptimizeSettings &o) { return double(o.hideBacklash); }},
    {"reduceDirChanges", [](OptimizeSettings &o) { o.reduceDirChanges = true; },
     [](const OptimizeSettings &o) { return double(o.reduceDirChanges); }},
    {"chooseCorners", [](OptimizeSettings &o) { o.chooseCorners = true; },
     [](const OptimizeSettings &o) { return double(o.chooseCorners); }},
    {"allowReverse", [](OptimizeSettings &o) { o.allowReverse = false; },
     [](const OptimizeSettings &o) { return double(o.allowReverse); }},
    {"removeOverlaps", [](OptimizeSettings &o) { o.removeOverlaps = true; },
     [](const OptimizeSettings &o) { return double(o.removeOverlaps); }},
    {"optimalEntryPoint", [](OptimizeSettings &o) { o.optimalEntryPoint = true; },
     [](const OptimizeSettings &o) { return double(o.optimalEntryPoint); }},
    {"overlapDist", [](OptimizeSettings &o) { o.overlapDist = 0.4f; },
     [](const OptimizeSettings &o) { return double(o.overlapDist); }},
    {"cutSelected", [](OptimizeSettings &o) { o.cutSelectedValue = true; },
     [](const OptimizeSettings &o) { return double(o.cutSelectedValue); }},
    {"useSelectedOrigin", [](OptimizeSettings &o) { o.useSelectedOriginValue = true; },
     [](const OptimizeSettings &o) { return double(o.useSelectedOriginValue); }},
    {"cutOrigin", [](OptimizeSettings &o) { o.cutOriginValue = 4; },
     [](const OptimizeSettings &o) { return double(o.cutOriginValue); }},
    {"alignH", [](OptimizeSettings &o) { o.alignHValue = 0; },
     [](const OptimizeSettings &o) { return double(o.alignHValue); }},
    {"alignV", [](OptimizeSettings &o) { o.alignVValue = 1; },
     [](const OptimizeSettings &o) { return double(o.alignVValue); }},
};

TEST(OptimizeSettings, AssignmentAndComparisonCoverEveryField)
{
    Prefs prefs;   // both selection options off: the assignment copies them too
    GlobalPrefs = &prefs;
    const OptimizeSettings defaults;
    OptimizeSettings other;
    for (const OptimizeField &f : optimizeFields)
        f.change(other);
    // A row that sets the default value would pass the assignment check even if the field were
    // never copied, so such a row stops the test at once.
    for (const OptimizeField &f : optimizeFields)
        ASSERT_NE(f.read(other), f.read(defaults)) << f.name << " must differ for the table to see it";

    OptimizeSettings taken;
    EXPECT_FALSE(taken == other);
    taken = other;
    for (const OptimizeField &f : optimizeFields)
        EXPECT_EQ(f.read(taken), f.read(other)) << f.name;
    EXPECT_TRUE(taken == other);

    // One field apart, either way round, is a change.
    for (const OptimizeField &f : optimizeFields) {
        // With a single field changed, a comparison that leaves it out returns true and the row's
        // name is printed. When all fields differ, as above, one noticed difference hides the
        // others.
        OptimizeSettings one;
        f.change(one);
        EXPECT_FALSE(one == defaults) << f.name;
        EXPECT_FALSE(defaults == one) << f.name;
    }
    GlobalPrefs = nullptr;
}

// NaN is unequal even to itself, so a field-by-field comparison finds a difference in a plain
// copy. Code that uses == to detect a change sees one for as long as the distance is NaN.
TEST(OptimizeSettings, NaNDistanceNeverEquals)
{
    OptimizeSettings a;
    a.overlapDist = std::nanf("");
    OptimizeSettings b = a;
    EXPECT_FALSE(a == b);
}

TEST(FeederSettings, DefaultsAndComparison)
{
    FeederSettings f;
    EXPECT_TRUE(f.isDefault());
    EXPECT_EQ(f.repeatCount, 1);
    f.repeatCount = 2;
    EXPECT_FALSE(f.isDefault());
    FeederSettings n;
    n.manualDistance = std::nanf("");
    // Comparing an object with itself takes no shortcut through its address, so a NaN field makes
    // it unequal to itself.
    EXPECT_FALSE(n == n);
}

} // namespace
