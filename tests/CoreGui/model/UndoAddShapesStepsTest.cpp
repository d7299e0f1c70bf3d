// Steps that put new shapes into the design: created primitives, imports that keep their links,
// duplicates and pastes that copy links onto the copies, and replacements in place.
#include "DesignFixture.h"
#include "EllipseShape.h"
#include "LayerLists.h"
#include "PolygonShape.h"
#include "UndoCreateEllipse.h"
#include "UndoCreatePolygon.h"
#include "UndoCreateRect.h"
#include "UndoDuplicateShapes.h"
#include "UndoImportShape.h"
#include "UndoPasteShapes.h"
#include "UndoReplaceShapes.h"

#include <memory>

namespace {

// Puts the fixture's layer setting into the vectorLayers list for the length of each test, for
// steps that work with the application's layers.
class UndoAddShapesSteps : public DesignFixture
{
protected:
    UndoAddShapesSteps() { vectorLayers = {&layer.setting}; }
    // The list holds a bare pointer to the layer setting, so it is emptied before the fixture goes
    // away.
    ~UndoAddShapesSteps() override { vectorLayers.clear(); }
};

// One row of the creation table: name labels a failure, make builds the step, and stepName is the
// undo name expected from it.
struct CreateCase
{
    const char *name;
    // Returns a new step that has already created its shape; the caller has to delete it.
    std::function<UndoCreateShape *(const CutLayer *)> make;
    const char *stepName;
};

TEST_F(UndoAddShapesSteps, CreatedShapesHaveTheirSizePlaceAndLayer)
{
    const CreateCase cases[] = {
        {"rect", [](const CutLayer *l) { return new UndoCreateRect({100, 50}, {40, 20}, l, 2); },
         "Create Rect"},
        {"ellipse", [](const CutLayer *l) { return new UndoCreateEllipse({100, 50}, {40, 20}, l); },
         "Create Ellipse"},
        {"polygon",
         [](const CutLayer *l) { return new UndoCreatePolygon({100, 50}, {40, 20}, l, 5); },
         "Create Polygon"},
    };
    // The rows share one document. Each ends with an undo that must restore the state it found, so
    // no row depends on the shapes of another.
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = designState();
        // Read afresh for each row, because the fixture's own design already uses the layer and
        // only the increase by one matters.
        const int refs = layer.setting.refCount;
        std::unique_ptr<UndoCreateShape> step(c.make(&layer.record));
        Shape *s = step->shape();
        EXPECT_EQ(doc.lastShape(), s);
        // The step was given the layer record, yet the shape must point at the setting that
        // belongs to it.
        EXPECT_EQ(s->cutSetting, &layer.setting);
        // The first four numbers are the identity and the last two the position, so the shape is
        // moved to 100, 50 without scaling or turning.
        EXPECT_EQ(s->transform, Transform2(1, 0, 0, 1, 100, 50));
        EXPECT_EQ(layer.setting.refCount, refs + 1);
        EXPECT_EQ(step->name(), QLatin1String(c.stepName));
        if (s->type() == Shape::Kind_Rect) {
            // The size passed in is the full one while the shape keeps halves: 40 by 20 becomes 20
            // and 10, and the bounding box gives 40 by 20 again.
            EXPECT_EQ(static_cast<RectShape *>(s)->halfWidth, 20.0f);
            EXPECT_EQ(static_cast<RectShape *>(s)->halfHeight, 10.0f);
            const Rect2 b = s->boundingBox();
            EXPECT_FLOAT_EQ(b.width, 40);
            EXPECT_FLOAT_EQ(b.height, 20);
        } else if (s->type() == Shape::Kind_Polygon) {
            EXPECT_EQ(static_cast<PolygonShape *>(s)->sides, 5);
        } else {
            EXPECT_EQ(static_cast<EllipseShape *>(s)->radiusX, 20.0f);
        }
        step->undo();
        EXPECT_EQ(designState(), before);
        // Back in the step's hands, the shape is deleted when the unique_ptr ends with this round.
        EXPECT_TRUE(step->ownsShape);
    }
}

// One side is raised to 3, and the width of -8 gives a radius of 4, half its absolute value.
TEST_F(UndoAddShapesSteps, APolygonGetsAtLeastThreeSidesAndAPositiveSize)
{
    UndoCreatePolygon step({0, 0}, {-8, 6}, &layer.record, 1);
    auto *polygon = static_cast<PolygonShape *>(step.shape());
    EXPECT_EQ(polygon->sides, 3);
    EXPECT_EQ(polygon->radiusX, 4.0f);
    // The temporary step lives to the end of the full expression, so its shape can still be asked
    // for its type. Only the creation is checked for 400 sides, not the number of sides kept.
    EXPECT_EQ(UndoCreatePolygon({0, 0}, {8, 6}, &layer.record, 400).shape()->type(),
              Shape::Kind_Polygon);
}

TEST_F(UndoAddShapesSteps, ADuplicateOfALockedShapeIsUnlockedSelectedAndExactlyOverIt)
{
    const std::string before = designState();
    UndoDuplicateShapes step({locked});
    ASSERT_EQ(step.cloneMap.copies.size(), 1);
    Shape *copy = step.cloneMap.copies.at(0);
    EXPECT_FALSE(copy->testUser(Shape::locked));
    // The copy gets no offset and lies exactly on the original, which stays locked underneath.
    EXPECT_EQ(copy->transform, locked->transform);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{copy});
    EXPECT_EQ(window.take().last(), LE_ShapesModified);
    step.undo();
    // Undo leaves the duplicated original as the only selected shape.
    EXPECT_EQ(selection.shapes, QVector<Shape *>{locked});
    EXPECT_EQ(step.name(), QStringLiteral("Duplicate selection"));
}

// Copies come in the order of the input, so index 0 is the text and index 1 the path. The text is
// passed first, which means its link can only be settled once the path has been copied as well.
TEST_F(UndoAddShapesSteps, ADuplicatedTextFollowsTheCopiedPath)
{
    UndoDuplicateShapes step({text, path});
    ASSERT_EQ(step.cloneMap.copies.size(), 2);
    Shape *textCopy = step.cloneMap.copies.at(0);
    Shape *pathCopy = step.cloneMap.copies.at(1);
    EXPECT_EQ(doc.linkedShape(textCopy), pathCopy);
    EXPECT_EQ(pathCopy->usedBy, textCopy);
    // The original pair keeps its own link; the copied text must not take over the original path.
    EXPECT_EQ(path->usedBy, text);
    step.undo();
    // The copies are out of the document now, so the link map may no longer name them.
    EXPECT_FALSE(doc.linkMap.contains(textCopy));
    step.redo();
    EXPECT_EQ(doc.linkedShape(textCopy), pathCopy);
}

TEST_F(UndoAddShapesSteps, PasteMovesTheCopiesAndUndoGivesThePreviousSelectionBack)
{
    // This shape is on the stack and never enters the document. The step works on copies and takes
    // no ownership of it.
    RectShape original(10, 10);
    original.translate(Point2(5, 5));
    const QVector<Shape *> previous = selection.shapes;
    window.take();
    UndoPasteShapes step({&original}, Point2(10, 10));
    ASSERT_EQ(step.cloneMap.copies.size(), 1);
    // The original's 5, 5 plus the paste offset of 10, 10 gives 15, 15.
    EXPECT_EQ(step.cloneMap.copies.at(0)->transform, Transform2(1, 0, 0, 1, 15, 15));
    EXPECT_EQ(selection.shapes, step.cloneMap.copies);
    EXPECT_EQ(window.take(),
              (QVector<int>{LE_SelectionChanged, LE_LayersChanged, LE_DocumentModified}));
    step.undo();
    EXPECT_EQ(selection.shapes, previous);
    // The offset went to the copy alone; the original is still where it was.
    EXPECT_EQ(original.transform, Transform2(1, 0, 0, 1, 5, 5));
    EXPECT_EQ(step.name(), QStringLiteral("Paste selection"));
}

TEST_F(UndoAddShapesSteps, AReplacementTakesThePlaceInOrderAndSelection)
{
    // The selection starts with r2 although r1 is the first shape in the document, so the two
    // orders differ and each has to be kept by itself.
    selection.assign({r2, r1, group});
    Shape *replacement = make(QStringLiteral("n"), 0);
    const int refs = layer.setting.refCount;
    UndoReplaceShapes step({r1}, {replacement}, QStringLiteral("Close path"));
    EXPECT_EQ(doc.firstShape(), replacement);
    EXPECT_EQ(selected(), QStringLiteral("r2 n g"));
    EXPECT_FALSE(r1->testUser(Shape::selected));
    // The replacement adds one use of the layer and r1 gives one back, so the count does not
    // change.
    EXPECT_EQ(layer.setting.refCount, refs);
    step.undo();
    EXPECT_EQ(doc.firstShape(), r1);
    EXPECT_EQ(selected(), QStringLiteral("r2 r1 g"));
    EXPECT_EQ(step.name(), QStringLiteral("Close path"));
}

// The import arrives with its link already set on the shapes. The step has to carry it into the
// document's link map and take it out again on undo.
TEST_F(UndoAddShapesSteps, AnImportedTextOnItsPathIsUnlinkedOnUndoAndLinkedOnRedo)
{
    auto *importedPath = make(QStringLiteral("ip"), 0);
    auto *importedText = new LinkedText();
    importedText->setUser(Shape::hasPartner, true);
    importedPath->setUser(Shape::linkedPartner, true);
    // The two flags and usedBy are set by hand to give the pair the state of an already linked
    // text and path.
    importedPath->usedBy = importedText;
    // Both shapes sit inside a group, so the step must look through the members and not only at
    // the shape it is given.
    GroupShape *imported = groupOf({importedPath, importedText});
    UndoImportShape step(imported, QStringLiteral("Import"));
    EXPECT_EQ(doc.lastShape(), imported);
    EXPECT_EQ(doc.linkedShape(importedText), importedPath);
    step.undo();
    EXPECT_FALSE(doc.linkMap.contains(importedText));
    EXPECT_FALSE(doc.indexOfShape(imported));
    step.redo();
    // Asked from the path this time, as the map holds the link in both directions.
    EXPECT_EQ(doc.linkedShape(importedPath), importedText);
    EXPECT_EQ(step.name(), QStringLiteral("Import"));
}

} // namespace
