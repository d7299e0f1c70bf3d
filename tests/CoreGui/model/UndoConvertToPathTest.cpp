// Converting a shape into plain paths: the pieces take its place, selection, links, array
// membership and tabs, and undo puts the shape back exactly.
#include "DesignFixture.h"
#include "EllipseShape.h"
#include "PathShape.h"
#include "TextShapeFixtures.h"
#include "UndoConvertToPath.h"
#include "VariableTextFormat.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

namespace {

// Adds a round trip to the design fixture: convert() runs the step, undo and redo with full
// comparisons, so each test only has to check what is special about its shape.
class ConvertToPath : public DesignFixture
{
protected:
    // The design state without the named pieces that are out of it (the array line lists
    // every named shape).
    std::string designOnly()
    {
        // After undo the pieces still have names but no array, so they appear as " P0>-", which
        // the earlier string could not contain. A piece that wrongly kept its array would read
        // P0>A, stay in the string and fail the comparison.
        return QString::fromStdString(designState())
                .remove(QRegularExpression(QStringLiteral(" P\\d+>-")))
                .toStdString();
    }
    // Converts s, names the pieces P0, P1, …, and checks undo and redo against the states
    // before and after.
    std::unique_ptr<UndoConvertToPath> convert(Shape *s)
    {
        const std::string before = designState();
        const QString selectedBefore = selected();
        window.take();
        auto step = std::make_unique<UndoConvertToPath>(s);
        EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionChanged}));
        // The pieces exist only once the step has run. They are named before the after state is
        // taken, so that it and the state after redo show the same names.
        for (int i = 0; i < step->pieces().size(); ++i)
            names.insert(step->pieces().at(i), QStringLiteral("P%1").arg(i));
        const std::string after = designState();
        const QString selectedAfter = selected();
        step->undo();
        // Uses the filtered string, because the names given above remain while the pieces are out
        // of the design.
        EXPECT_EQ(designOnly(), before);
        EXPECT_EQ(selected(), selectedBefore);
        step->redo();
        EXPECT_EQ(designState(), after);
        EXPECT_EQ(selected(), selectedAfter);
        // The step is handed back in the performed state and belongs to the caller. It has to stay
        // alive while the test uses the replaced shape, which it holds for undo.
        return step;
    }
};

TEST_F(ConvertToPath, ARectangleBecomesOneClosedPathInItsPlace)
{
    const Rect2 box = r1->boundingBox();
    auto step = convert(r1);
    EXPECT_EQ(step->name(), QStringLiteral("Convert to Path"));
    ASSERT_EQ(step->pieces().size(), 1);
    Shape *piece = step->pieces().first();
    ASSERT_EQ(piece->type(), Shape::Kind_Path);
    EXPECT_TRUE(piece->isClosed());
    // One primitive for each side of the rectangle.
    EXPECT_EQ(static_cast<PathShape *>(piece)->prims.size(), 4);
    EXPECT_EQ(piece->cutSetting, &layer.setting);
    const Rect2 now = piece->boundingBox();
    // Compared with a small tolerance, since the outline is computed in floating point.
    EXPECT_NEAR(now.x, box.x, 1e-4);
    EXPECT_NEAR(now.y, box.y, 1e-4);
    EXPECT_NEAR(now.width, box.width, 1e-4);
    EXPECT_NEAR(now.height, box.height, 1e-4);
    EXPECT_EQ(doc.firstShape(), piece);
    // P0 takes the place of r1 at the front of the selection and is not added at its end.
    EXPECT_EQ(selected(), QStringLiteral("P0 g b"));
    step->undo();
    EXPECT_EQ(doc.firstShape(), r1);
    EXPECT_EQ(selected(), QStringLiteral("r1 g b"));
}

TEST_F(ConvertToPath, AnUnselectedShapeGivesUnselectedPiecesAfterTheSamePredecessor)
{
    auto step = convert(r2);
    ASSERT_EQ(step->pieces().size(), 1);
    // The new piece must follow r1 directly, as r2 did.
    EXPECT_EQ(r1->nextShape(), step->pieces().first());
    EXPECT_FALSE(step->pieces().first()->testUser(Shape::selected));
    EXPECT_EQ(selected(), QStringLiteral("r1 g b"));
}

// The link between mask and bitmap is not passed on to the piece. The bitmap loses its mask, its
// partner flag and its entry in the document's links, and undo has to restore the mask and the
// link.
TEST_F(ConvertToPath, AConvertedMaskLeavesItsBitmap)
{
    auto step = convert(mask);
    EXPECT_EQ(bitmap->mask, nullptr);
    EXPECT_FALSE(bitmap->testUser(Shape::hasPartner));
    EXPECT_EQ(doc.linkedShape(bitmap), nullptr);
    EXPECT_EQ(step->pieces().first()->usedBy, nullptr);
    step->undo();
    EXPECT_EQ(bitmap->mask, mask);
    EXPECT_EQ(doc.linkedShape(bitmap), mask);
}

TEST_F(ConvertToPath, ThePiecesOfAnArraySourceBecomeItsSources)
{
    auto step = convert(source);
    // Takes the part before the first bar, which lists the sources, so "P0 | ..." gives P0.
    EXPECT_EQ(membership(array).section(QLatin1Char('|'), 0, 0).trimmed(), QStringLiteral("P0"));
    EXPECT_EQ(step->pieces().first()->ownerArray, array);
    // The membership moves as a whole: the piece names the array now and the replaced shape no
    // longer does, until undo swaps them back.
    EXPECT_EQ(source->ownerArray, nullptr);
    step->undo();
    EXPECT_EQ(membership(array).section(QLatin1Char('|'), 0, 0).trimmed(), QStringLiteral("s"));
    EXPECT_EQ(source->ownerArray, array);
}

// For a shape inside a group the step makes no pieces. Undo and redo must then do nothing, and the
// design state has to be the same as before.
TEST_F(ConvertToPath, AGroupMemberIsLeftAlone)
{
    const std::string before = designState();
    UndoConvertToPath step(g1);
    EXPECT_TRUE(step.pieces().isEmpty());
    step.undo();
    step.redo();
    EXPECT_EQ(designState(), before);
}

// Real texts in the hand-made SHX font, whose strokes are separate pieces.
class ConvertTextToPath : public ShapeStepFixture
{
protected:
    // Makes a named text on the test layer but does not add it to the document; the caller does
    // that with the pointer returned.
    TextShape *placeText(const QString &s)
    {
        auto t = makeText(s, 21, basicShxZTFont());
        t->cutSetting = &layer.setting;
        TextShape *text = t.release();
        names.insert(text, QStringLiteral("T"));
        return text;
    }
    // The text laid along path, in the shapes and in the document.
    void lay(TextShape *text, PathShape *path)
    {
        text->setPathLink(path);
        doc.linkShapes(text, path);
    }
    // Lists each entry of the link map as key>value, so a sound pair shows up twice, once from
    // each end.
    std::string links() const
    {
        QStringList out;
        for (auto it = doc.linkMap.cbegin(); it != doc.linkMap.cend(); ++it)
            out << nameOf(it.key()) + QLatin1Char('>') + nameOf(it.value());
        // The map is keyed by pointers, whose order says nothing about the names. Sorting makes
        // the string the same on every run.
        out.sort();
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(ConvertTextToPath, ThreeLettersStandReversedInTheDocumentAndInOrderInTheSelection)
{
    // A and B stand on either side of the text, so pieces put anywhere but in its place would show
    // in the order.
    place(QStringLiteral("A"));
    TextShape *text = placeText(QStringLiteral("III"));
    doc.addShape(text, true);
    place(QStringLiteral("B"));
    selection.assign({text});
    const std::string before = state();

    UndoConvertToPath step(text);
    const QVector<Shape *> pieces = step.pieces();
    ASSERT_EQ(pieces.size(), 3);
    for (int i = 0; i < 3; ++i)
        names.insert(pieces.at(i), QStringLiteral("P%1").arg(i));
    // The strokes left to right are the pieces in the order made.
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_LT(pieces.at(i)->boundingBox().x, pieces.at(i + 1)->boundingBox().x);
    // P0, P1 and P2 stand in reverse, as they do when each piece in turn is put directly after A.
    // The selection below keeps the order in which they were made.
    EXPECT_EQ(order(), QStringLiteral("A P2* P1* P0* B"));
    EXPECT_EQ(selected(), QStringLiteral("P0 P1 P2"));
    const std::string after = state();

    // The whole state must match, so the three pieces have to go and the text has to return
    // between A and B, selected again.
    step.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(selected(), QStringLiteral("T"));
    step.redo();
    EXPECT_EQ(state(), after);
    EXPECT_EQ(selected(), QStringLiteral("P0 P1 P2"));
}

// An ellipse gives exactly one piece, so there is a clear successor for the text to follow, unlike
// a path that breaks into several.
TEST_F(ConvertTextToPath, ATextOnAConvertedEllipseFollowsTheSinglePiece)
{
    auto *ellipse = new EllipseShape(30, 20);
    ellipse->cutSetting = &layer.setting;
    names.insert(ellipse, QStringLiteral("E"));
    doc.addShape(ellipse, true);
    // A path of the text kind only links to a path: the ellipse's user is set by hand.
    TextShape *text = placeText(QStringLiteral("II"));
    doc.addShape(text, true);
    text->setUser(Shape::hasPartner, true);
    ellipse->usedBy = text;
    ellipse->setUser(Shape::linkedPartner, true);
    doc.linkShapes(text, ellipse);

    UndoConvertToPath step(ellipse);
    ASSERT_EQ(step.pieces().size(), 1);
    auto *piece = static_cast<PathShape *>(step.pieces().first());
    names.insert(piece, QStringLiteral("P"));
    // The piece is a real path, so the text can now hold it as its pathLink, which was not
    // possible with the ellipse.
    EXPECT_EQ(text->pathLink, piece);
    EXPECT_EQ(piece->usedBy, text);
    EXPECT_TRUE(piece->testUser(Shape::linkedPartner));
    EXPECT_EQ(links(), "P>T T>P");

    step.undo();
    // Undo moves the link back to the ellipse and clears the piece's flag, so that the piece no
    // longer counts as used while it is out of the document.
    EXPECT_EQ(ellipse->usedBy, text);
    EXPECT_TRUE(text->testUser(Shape::hasPartner));
    EXPECT_FALSE(piece->testUser(Shape::linkedPartner));
    // The piece leaves the design: no entry may name it.
    EXPECT_EQ(links(), "E>T T>E");
    step.redo();
    EXPECT_EQ(links(), "P>T T>P");
    EXPECT_EQ(text->pathLink, piece);
}

TEST_F(ConvertTextToPath, ATextLosesAPathThatBreaksIntoPiecesAndTheTabsGoWithThem)
{
    // Tabs are switched to manual and enabled on the layer before the path gets its own.
    layer.setting.layerTabs.manualTabs = true;
    layer.setting.setTabsEnabled(true);
    auto *path = new PathShape;
    // The two lines do not touch, so the conversion yields two pieces.
    path->addLine(Point2(0, 0), Point2(40, 0));
    path->addLine(Point2(0, 10), Point2(40, 10));
    path->cutSetting = &layer.setting;
    // One tab lies on each line, so each piece should receive exactly one of them.
    path->setTabs({Point2(10, 0), Point2(30, 10)}, true);
    names.insert(path, QStringLiteral("L"));
    doc.addShape(path, true);
    TextShape *text = placeText(QStringLiteral("I"));
    doc.addShape(text, true);
    lay(text, path);

    UndoConvertToPath step(path);
    ASSERT_EQ(step.pieces().size(), 2);
    names.insert(step.pieces().at(0), QStringLiteral("P0"));
    names.insert(step.pieces().at(1), QStringLiteral("P1"));
    // With two pieces there is no single one to follow. The text therefore loses its path, its
    // flag and both map entries.
    EXPECT_EQ(text->pathLink, nullptr);
    EXPECT_FALSE(text->testUser(Shape::hasPartner));
    EXPECT_EQ(links(), "");
    // Gathers the tabs of both pieces, so that the check does not depend on which piece comes
    // first. One tab on each and both points present means none was lost or doubled.
    QVector<Point2> handed;
    for (Shape *piece : step.pieces()) {
        EXPECT_TRUE(piece->testUser(Shape::manualTabs));
        EXPECT_EQ(piece->tabs[0].size(), 1);
        handed += piece->tabs[0];
    }
    EXPECT_TRUE(handed.contains(Point2(10, 0)));
    EXPECT_TRUE(handed.contains(Point2(30, 10)));

    // Undo restores the link from both sides, on the text and in the map, and redo must break it
    // again.
    step.undo();
    EXPECT_EQ(text->pathLink, path);
    EXPECT_EQ(links(), "L>T T>L");
    step.redo();
    EXPECT_EQ(text->pathLink, nullptr);
    EXPECT_EQ(links(), "");
}

TEST_F(ConvertTextToPath, VariableContentIsOutlinedEvaluatedAndTheSwitchGoesOffAgain)
{
    TextShape *text = placeText(QStringLiteral("I"));
    text->evalType = 1;
    doc.addShape(text, true);
    // The switch is global and has to be off at the start, otherwise finding it off after the step
    // would prove nothing.
    ASSERT_FALSE(ShowEvaluatedVariableText);
    UndoConvertToPath step(text);
    // Left on, the switch would affect other texts long after this conversion, so the constructor
    // must return with it off.
    EXPECT_FALSE(ShowEvaluatedVariableText);
    EXPECT_EQ(step.pieces().size(), 1);
}

} // namespace
