// Undo steps of texts: one property of many texts with its merging, the string and its
// absorption by a deletion, the bend, a whole edit, a path, the backup outline and baking.
#include "DocumentFixtures.h"
#include "TextShapeFixtures.h"

#include "UndoApplyPathToText.h"
#include "UndoBakeVariableText.h"
#include "UndoChangeTextBend.h"
#include "UndoChangeTextProperty.h"
#include "UndoChangeTextString.h"
#include "UndoDeleteShapes.h"
#include "UndoEditTextShape.h"
#include "UndoManager.h"
#include "UndoRemoveBackupPath.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A document with two texts, where second differs from first in font, height, letter spacing,
// horizontal alignment, bold, evaluation type and variable offset. A step that restored one common
// value to both texts would therefore be caught for those properties.
class TextSteps : public testing::Test
{
protected:
    TextSteps()
    {
        CurrentDocument = &doc;
        first = add(QStringLiteral("First"));
        second = add(QStringLiteral("Second"));
        second->height = 7;
        second->letterSpacing = 3;
        second->hAlign = 2;
        second->bold = true;
        second->evalType = 1;
        second->variableOffset = 9;
        second->font = basicShxZTFont();
    }
    ~TextSteps() override
    {
        // This body runs before the members are destroyed, so the recorded steps, which refer to
        // the texts, go while the document still exists. The global pointer is then reset because
        // it points at a member.
        GlobalUndoManager.clear();
        CurrentDocument = nullptr;
    }

    TextShape *add(const QString &s)
    {
        // The text leaves its unique_ptr here; the fixture keeps plain pointers and never deletes
        // it.
        TextShape *t = makeText(s, 5, systemZTFont()).release();
        t->cutSetting = &layer.setting;
        doc.addShape(t, true);
        return t;
    }
    int undoCount() const
    {
        int n = 0;
        // Walks from the newest step towards the older ones, so merged steps count once.
        for (UndoNode *u = GlobalUndoManager.newestUndo(); u; u = u->nextNode())
            ++n;
        return n;
    }

    EventRecorder window;
    // Members are destroyed in reverse order: the layer outlives the document, whose texts point
    // to its setting.
    TestLayer layer{1};
    ProjectDocument doc;
    TextShape *first = nullptr;
    TextShape *second = nullptr;
};

// The property of a code as a number, for comparing the states of a text.
float valueOf(const TextShape *t, int code)
{
    // The codes are those passed to UndoChangeTextProperty. Flags become 1 or 0, and a font is
    // reduced to whether it is an SHX font, so two system fonts compare equal here.
    switch (code) {
    case 0: return t->font.isShx() ? 1.0f : 0.0f;
    case 1: return t->height;
    case 2: return t->letterSpacing;
    case 3: return t->lineSpacing;
    case 4: return float(t->hAlign);
    case 5: return float(t->vAlign);
    case 6: return t->bold;
    case 7: return t->italic;
    case 8: return t->weld;
    case 9: return t->bendDistort;
    case 10: return t->forceUpperCase;
    case 11: return float(t->evalType);
    case 12: return float(t->variableOffset);
    case 13: return t->rightToLeft;
    default: return -1;
    }
}

} // namespace

TEST_F(TextSteps, EveryPropertyDoUndoRedo)
{
    struct Case { int code; const char *name; std::function<UndoNode *(const QList<TextShape *> &)> make; float value; };
    // The type of the value picks the constructor: 50.0f goes to the float one, 0 to the int one
    // and true to the bool one. A plain 4 for the letter spacing would reach the int constructor
    // and change nothing. The last number is what valueOf returns once the step is done.
    const Case cases[] = {
        {0, "Set text font", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, basicShxZTFont()); }, 1},
        {1, "Set text height", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 12.5f, 1); }, 12.5f},
        {2, "Set text spacing", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 4.0f, 2); }, 4},
        {3, "Set line spacing", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 50.0f, 3); }, 50},
        {4, "Set text H-align", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 1, 4); }, 1},
        {5, "Set text V-align", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 0, 5); }, 0},
        {6, "Set text bold", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, true, 6); }, 1},
        {7, "Set text italic", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, true, 7); }, 1},
        {8, "Set text auto-weld", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, false, 8); }, 0},
        {9, "Set text bend distort", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, true, 9); }, 1},
        {10, "Set text force upper case", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, true, 10); }, 1},
        {11, "Set text evaluation type", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, 3, 11); }, 3},
        {12, "Set text variable offset", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, -4, 12); }, -4},
        {13, "Set text Right-to-Left", [](const QList<TextShape *> &l) { return new UndoChangeTextProperty(l, true, 13); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old values have to be read before the step exists, because its constructor already
        // applies the change.
        const float before[2] = {valueOf(first, c.code), valueOf(second, c.code)};
        std::unique_ptr<UndoNode> step(c.make({first, second}));
        EXPECT_EQ(step->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(step->kind(), UndoNode::Kind_ChangeTextProperty);
        EXPECT_EQ(valueOf(first, c.code), c.value);
        // Second is already bold and in the SHX font, so in those two rows only first shows a
        // change, and undo must leave second at 1.
        EXPECT_EQ(valueOf(second, c.code), c.value);
        EXPECT_TRUE(first->stateFlags & Shape::outlineStale);
        EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionGeometryChanged}));
        step->undo();
        EXPECT_EQ(valueOf(first, c.code), before[0]);
        EXPECT_EQ(valueOf(second, c.code), before[1]);
        step->redo();
        EXPECT_EQ(valueOf(second, c.code), c.value);
        // Each row ends undone, with the events of undo and redo taken out, so that the next one
        // starts from the fixture's values and sees only its own events.
        step->undo();
        window.take();
    }
}

TEST_F(TextSteps, AConstructorOnlyServesItsOwnCodes)
{
    // A bool for the height: no text is recorded, nothing changes, the name follows the code.
    UndoChangeTextProperty wrong({first}, true, 1);
    EXPECT_TRUE(wrong.texts.isEmpty());
    EXPECT_FLOAT_EQ(first->height, 5);
    EXPECT_EQ(wrong.name(), QStringLiteral("Set text height"));
    // The events are sent even though no text was changed.
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_SelectionGeometryChanged}));
    // An int constructor with a code nobody knows gives an unnamed step without texts.
    UndoChangeTextProperty unknown({first}, 3, 99);
    EXPECT_TRUE(unknown.name().isEmpty());
    EXPECT_TRUE(unknown.texts.isEmpty());
}

TEST_F(TextSteps, HeightAndFontChangesOfTheSameTextsMerge)
{
    // Each constructor sets its height at once, and addUndo then folds the step into the previous
    // one. The merged step must keep the heights from before the first change, 5 and 7, not 9.
    for (float h : {8.0f, 9.0f, 10.0f})
        GlobalUndoManager.addUndo(new UndoChangeTextProperty({first, second}, h, 1));
    EXPECT_EQ(undoCount(), 1);
    // Bold does not merge with them, nor heights of another set of texts.
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first, second}, true, 6));
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first}, 11.0f, 1));
    // The step before this one changed the height of first alone, so two texts do not merge into
    // it. The merged heights, bold, 11 and 12 make four steps.
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({second, first}, 12.0f, 1));
    EXPECT_EQ(undoCount(), 4);
    // Going back, first passes through 11 and 10 and second through 10, until the merged step
    // restores both original heights.
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    // Each text its own former height.
    EXPECT_FLOAT_EQ(first->height, 5);
    EXPECT_FLOAT_EQ(second->height, 7);

    GlobalUndoManager.clear();
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first, second}, systemZTFont(QStringLiteral("Liberation Serif"))));
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first, second}, basicShxZTFont()));
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    // Undo skips the font in between: first returns to its system font and second to its SHX font,
    // neither to Liberation Serif.
    EXPECT_EQ(first->font.family, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(second->font.isShx());

    // Alignments never merge.
    GlobalUndoManager.clear();
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first}, 1, 4));
    GlobalUndoManager.addUndo(new UndoChangeTextProperty({first}, 2, 4));
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(TextSteps, EmptyingThenDeletingIsOneStep)
{
    // Two blanks count as empty: what matters for the merging is that nothing visible is left.
    GlobalUndoManager.addUndo(new UndoChangeTextString(first, QStringLiteral("  ")));
    EXPECT_EQ(first->text, QStringLiteral("  "));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(first));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.newestUndo()->name(), QStringLiteral("Delete selection"));
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(first));
    // The deletion has absorbed the string step, so a single undo brings back the original string
    // along with the shape, not the blanks.
    EXPECT_EQ(first->text, QStringLiteral("First"));

    // A string that is not empty stays a step of its own.
    GlobalUndoManager.clear();
    auto *edit = new UndoChangeTextString(first, QStringLiteral("Other"));
    EXPECT_EQ(edit->name(), QStringLiteral("Edit Text"));
    EXPECT_EQ(edit->kind(), UndoNode::Kind_ChangeTextString);
    GlobalUndoManager.addUndo(edit);
    GlobalUndoManager.addUndo(new UndoDeleteShapes(first));
    EXPECT_EQ(undoCount(), 2);
    // The deletion is undone first, then the string. Redo runs the other way round, so one redo
    // brings back "Other" while the shape is still there.
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_EQ(first->text, QStringLiteral("First"));
    GlobalUndoManager.redo();
    EXPECT_EQ(first->text, QStringLiteral("Other"));
}

TEST_F(TextSteps, BendsOfOneTextMerge)
{
    GlobalUndoManager.addUndo(new UndoChangeTextBend(first, true, Point2(10, 20)));
    GlobalUndoManager.addUndo(new UndoChangeTextBend(first, true, Point2(30, 40)));
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.newestUndo()->name(), QStringLiteral("Set text bend"));
    EXPECT_TRUE(first->bendEnabled);
    // No layout is requested here: the step alone already leaves the bend in effect.
    EXPECT_TRUE(first->bendInEffect);
    EXPECT_EQ(first->bendHandle, Point2(30, 40));
    // With a bend of another text in between, the next one of first becomes a step of its own,
    // which gives three in all.
    GlobalUndoManager.addUndo(new UndoChangeTextBend(second, true, Point2(1, 1)));
    GlobalUndoManager.addUndo(new UndoChangeTextBend(first, false, Point2(5, 5)));
    EXPECT_EQ(undoCount(), 3);
    // The name follows the flag: a step that switches the bend off is called a clearing.
    EXPECT_EQ(GlobalUndoManager.newestUndo()->name(), QStringLiteral("Clear text bend"));
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_FALSE(first->bendEnabled);
    // The last undo takes back both merged bends at once, so the handle returns to the default
    // (100, 0) and not to (10, 20).
    EXPECT_EQ(first->bendHandle, Point2(100, 0));
}

TEST_F(TextSteps, EditingTheWholeText)
{
    auto edited = makeText(QStringLiteral("Two\nlines"), 9, systemZTFont(), 1, 0);
    UndoEditTextShape step(first, edited.get());
    EXPECT_EQ(step.name(), QStringLiteral("Edit Text Shape"));
    EXPECT_EQ(first->text, QStringLiteral("Two\nlines"));
    EXPECT_EQ(first->lineCount, 2);
    EXPECT_FLOAT_EQ(first->height, 9);
    // A whole edit reports a changed selection, a modified document and a repaint, unlike the
    // property steps.
    EXPECT_EQ(window.take(), (QVector<int>{LE_SelectionChanged, LE_DocumentModified, LE_Repaint}));
    // The edited text is destroyed before undo and redo, so the step must hold its own copy of the
    // content.
    edited.reset();
    step.undo();
    EXPECT_EQ(first->text, QStringLiteral("First"));
    EXPECT_FLOAT_EQ(first->height, 5);
    EXPECT_TRUE(doc.indexOfShape(first));
    step.redo();
    EXPECT_EQ(first->hAlign, 1);
}

TEST_F(TextSteps, APathTakesTheRotationWhileTheTextFollowsIt)
{
    PathShape *path = straightPath(Point2(0, 0), Point2(50, 0)).release();
    doc.addShape(path, true);
    Transform2 turned;
    // The turn makes m11 about 0.88 and m12 non-zero, so the checks for 1 and 0 below show that
    // the step removed it.
    turned.setRotation(0.5f);
    turned.dx = 3;
    turned.dy = 4;
    first->setTransform(turned);
    UndoApplyPathToText step(first, path);
    EXPECT_EQ(step.name(), QStringLiteral("Apply Path to Text"));
    EXPECT_FLOAT_EQ(first->transform.m11, 1);
    EXPECT_FLOAT_EQ(first->transform.m12, 0);
    EXPECT_EQ(first->pathLink, path);
    EXPECT_TRUE(first->testUser(Shape::hasPartner));
    EXPECT_EQ(path->usedBy, first);
    // The link is kept in several places that must agree: the text's pathLink and flag, the path's
    // usedBy and flag, and the pair in the document. Undo has to clear them together.
    EXPECT_EQ(doc.linkedShape(first), path);
    step.undo();
    // Undo restores the whole transform, including the offset (3, 4), which a text on a path
    // cannot keep.
    EXPECT_EQ(first->transform, turned);
    EXPECT_EQ(first->pathLink, nullptr);
    EXPECT_FALSE(first->testUser(Shape::hasPartner));
    EXPECT_FALSE(path->testUser(Shape::linkedPartner));
    EXPECT_EQ(doc.linkedShape(first), nullptr);
    step.redo();
    EXPECT_EQ(first->pathLink, path);
}

TEST_F(TextSteps, UndoGivesBackThePathTheTextFollowedBefore)
{
    PathShape *a = straightPath(Point2(0, 0), Point2(50, 0)).release();
    PathShape *b = straightPath(Point2(0, 10), Point2(50, 10)).release();
    doc.addShape(a, true);
    doc.addShape(b, true);
    // setPathLink joins the two shapes and linkShapes records the pair in the document; both are
    // called to set up a complete link for the step to replace.
    first->setPathLink(a);
    doc.linkShapes(first, a);
    UndoApplyPathToText step(first, b);
    EXPECT_EQ(first->pathLink, b);
    // A path the text no longer follows must lose its flag and its entry in the document, or it
    // would still count as taken.
    EXPECT_FALSE(a->testUser(Shape::linkedPartner));
    EXPECT_EQ(doc.linkedShape(a), nullptr);
    step.undo();
    EXPECT_EQ(first->pathLink, a);
    EXPECT_EQ(a->usedBy, first);
    EXPECT_TRUE(a->testUser(Shape::linkedPartner));
    EXPECT_FALSE(b->testUser(Shape::linkedPartner));
    EXPECT_EQ(doc.linkedShape(first), a);
    // After undo the pair a and first is back, and b is as free as it was before the step.
    EXPECT_EQ(doc.linkedShape(b), nullptr);
}

TEST_F(TextSteps, TheBackupOutlineBelongsToTheStepWhileDone)
{
    // One round destroys the step while it is done, the other after it was undone, because
    // ownership of the outline changes hands between the two.
    for (bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone" : "done");
        first->backupOutline = straightPath(Point2(0, 0), Point2(1, 1)).release();
        first->fontMissing = true;
        first->missingFontName = QStringLiteral("Gone Sans");
        first->missingFontFlags = 2;
        PathShape *backup = first->backupOutline;
        // Counted after the outline was made, so the number includes it.
        const int live = liveShapeCount;
        {
            // The inner block ends the life of the step before the shapes are counted again.
            UndoRemoveBackupPath step(first);
            EXPECT_EQ(step.name(), QStringLiteral("Convert to Text"));
            EXPECT_EQ(first->backupOutline, nullptr);
            EXPECT_FALSE(first->fontMissing);
            EXPECT_TRUE(first->missingFontName.isEmpty());
            EXPECT_EQ(first->missingFontFlags, 0);
            if (undone) {
                step.undo();
                EXPECT_EQ(first->backupOutline, backup);
                EXPECT_TRUE(first->fontMissing);
                EXPECT_EQ(first->missingFontName, QStringLiteral("Gone Sans"));
                EXPECT_EQ(first->missingFontFlags, 2);
            }
        }
        // A step destroyed while done deletes the outline it took, one shape fewer. Once undone,
        // the text holds the outline again and the step must leave it alone.
        EXPECT_EQ(liveShapeCount, undone ? live : live - 1);
        // After the done round the pointer is null and the delete does nothing. Resetting it keeps
        // first from holding a deleted outline.
        delete first->backupOutline;
        first->backupOutline = nullptr;
    }
}

TEST_F(TextSteps, BakingVariableTextTopLevelOnly)
{
    first->text = QStringLiteral("yyyy");
    first->evalType = 1;
    auto grouped = makeText(QStringLiteral("yyyy"), 5, systemZTFont());
    grouped->evalType = 1;
    std::unique_ptr<GroupShape> group(groupOf({grouped.release()}));
    // The group holds the released text, so this pointer is good only as long as the group lives.
    auto *inGroup = static_cast<TextShape *>(group->firstChild());
    // The list mixes a text, a group and a null entry: the text is baked, the text inside the
    // group keeps its pattern, and the null is passed over.
    UndoBakeVariableText step({first, group.get(), nullptr});
    EXPECT_EQ(step.name(), QStringLiteral("Bake Variable Text"));
    EXPECT_EQ(first->text, QString::number(QDate::currentDate().year()));
    EXPECT_EQ(first->evalType, 0);
    EXPECT_EQ(inGroup->text, QStringLiteral("yyyy"));
    EXPECT_EQ(inGroup->evalType, 1);
    step.undo();
    // The pattern and its evaluation type have to come back together; either one alone would no
    // longer give the year.
    EXPECT_EQ(first->text, QStringLiteral("yyyy"));
    EXPECT_EQ(first->evalType, 1);
    step.redo();
    EXPECT_EQ(first->evalType, 0);
}
