// The text tool: a click starts a text, keys type and move the caret, the next click or Escape
// turns it into one undo entry, or into nothing when nothing was typed.
#include "CanvasFixture.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "TextTool.h"
#include "ToolFactory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The window's options bar.
class TextHost : public RecordingHost
{
public:
    // The canvas reaches the options bar through its host, so the tool and the tests read and
    // change one and the same bar object.
    QTextOptions *textOptions() override { return &bar; }
    QTextOptions bar;
};

// Runs the text tool on a canvas whose host owns a real options bar. The bar gets the same font
// and height as the preferences before the tool is switched on, so new texts have known properties
// (height 10) whichever of the two the tool reads.
class TextToolTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        prefs.defaultFontName = QStringLiteral("DejaVu Sans");
        prefs.defaultFontHeight = 10;
        textHost.bar.setFontByName(prefs.defaultFontName);
        textHost.bar.height = prefs.defaultFontHeight;
        textHost.canvas = canvas.get();
        canvas->setHost(&textHost);
        canvas->setTool(ToolId_Text);
        // Several tests use tool() without a check. A fatal failure in SetUp makes googletest skip
        // the test body, so a canvas with the wrong tool is reported here rather than through a
        // null pointer.
        ASSERT_NE(tool(), nullptr);
    }
    void TearDown() override
    {
        // Leaving the text tool ends an edit that is still open while the document and the host
        // exist. The base class is torn down last for the same reason.
        canvas->setTool(ToolId_Selection);
        canvasEditActive = false;
        CanvasTest::TearDown();
    }
    // Null as soon as another tool is active, for example after setTool(ToolId_Rectangle).
    TextTool *tool() const { return dynamic_cast<TextTool *>(canvas->tool()); }
    // Goes through the widget as a full press and release, so it also covers the way from the
    // canvas to the tool, but it can't tell whether the tool took the key.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(canvas.get(), k, m);
    }
    // Hands a press straight to the tool and returns its answer: true when the tool used the key,
    // false when it leaves the key to the window.
    bool sendKey(Qt::Key k, Qt::KeyboardModifiers m, const QString &text = QString())
    {
        QKeyEvent e(QEvent::KeyPress, k, m, text);
        return tool()->keyPress(&e);
    }

    TextHost textHost;
};

// The new shape is in the document from the first click on, but the history stays empty until the
// edit ends. Everything typed in between is covered by the one entry.
TEST_F(TextToolTest, ATypedTextBecomesOneCreateTextEntryWithItsSelection)
{
    click(Point2(100, 100));
    ASSERT_NE(tool()->edited, nullptr);
    TextShape *text = tool()->edited;
    EXPECT_EQ(doc.firstShape(), text);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(textHost.bar.textShape(), text);
    // The bar is bound to the text and yet reports it as not existing, which sets a text being
    // created apart from an older one that was clicked.
    EXPECT_FALSE(textHost.bar.textShapeExists());
    EXPECT_TRUE(canvasEditActive);
    EXPECT_TRUE(textHost.take().contains(QStringLiteral("textEntry 1")));
    EXPECT_FLOAT_EQ(text->height, 10);

    QTest::keyClicks(canvas.get(), QStringLiteral("Hi"));
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    EXPECT_EQ(tool()->caret, 2);
    key(Qt::Key_Escape);
    EXPECT_EQ(tool()->edited, nullptr);
    EXPECT_FALSE(canvasEditActive);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Text"));
    EXPECT_EQ(selection.shapes, QVector<Shape *>{text});
    EXPECT_EQ(doc.shapeCount(), 1);
    // Finishing the text also puts its font on the list of recent fonts.
    ASSERT_EQ(prefs.fontRecents.size(), 1);
    EXPECT_EQ(prefs.fontRecents.first().name, text->font.name);

    GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_TRUE(selection.shapes.isEmpty());
    GlobalUndoManager.redo();
    // Compares pointers: redo must bring back the very same object, so undoing the creation has to
    // keep the shape alive.
    EXPECT_EQ(doc.firstShape(), text);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{text});
}

TEST_F(TextToolTest, ClickingAgainWithoutTypingLeavesNoTextAndNoEntry)
{
    click(Point2(100, 100));
    click(Point2(200, 150));
    // One shape, not two: the second click dropped the empty first text before it started its own.
    EXPECT_EQ(doc.shapeCount(), 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(textHost.bar.textShape(), nullptr);
    // Blanks only count as nothing typed.
    click(Point2(100, 100));
    QTest::keyClicks(canvas.get(), QStringLiteral("  "));
    key(Qt::Key_Escape);
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// Of the Ctrl combinations tried, the text tool takes only paste. For the others keyPress returns
// false and leaves the string alone, so the window's own shortcuts can still act on them.
TEST_F(TextToolTest, CtrlVPastesAndOtherCtrlKeysAreLeftToTheWindow)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText(QStringLiteral("pasted"));
    click(Point2(100, 100));
    QTest::keyClicks(canvas.get(), QStringLiteral("ab"));
    // Moves the caret from 2 to 1, so the paste has to land between the letters: "a" + "pasted" +
    // "b". With the caret at the end, a paste that merely appends would pass as well.
    sendKey(Qt::Key_Left, Qt::NoModifier);
    // With Ctrl held, a key event carries a control character as its text; V is the 22nd letter,
    // hence 0x16. That character must not be typed into the string.
    EXPECT_TRUE(sendKey(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
    EXPECT_EQ(tool()->edited->text, QStringLiteral("apastedb"));
    EXPECT_FALSE(sendKey(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03")));
    EXPECT_FALSE(sendKey(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")));
    EXPECT_EQ(tool()->edited->text, QStringLiteral("apastedb"));
}

// One row of the editing table: the key is sent to the text "abc" with the caret at caretBefore.
// Caret positions count the gaps between characters, so 0 is before the "a" and 3 is after the
// "c".
struct CaretCase
{
    const char *name;
    bool rightToLeft;
    int caretBefore;
    Qt::Key key;
    const char *textAfter;
    int caretAfter;
};

TEST_F(TextToolTest, EditingKeysChangeTheStringAndMoveTheCaret)
{
    // Backspace at 2 and Delete at 1 both remove the "b", but only Backspace moves the caret, from
    // 2 to 1. In a right-to-left text the arrows swap: Left raises the position and Right lowers
    // it. Return inserts a line break and steps past it, from 1 to 2.
    const CaretCase cases[] = {
        {"left", false, 2, Qt::Key_Left, "abc", 1},
        {"left at the start", false, 0, Qt::Key_Left, "abc", 0},
        {"left on a right-to-left text goes towards the end", true, 1, Qt::Key_Left, "abc", 2},
        {"right on a right-to-left text", true, 1, Qt::Key_Right, "abc", 0},
        {"right at the end", false, 3, Qt::Key_Right, "abc", 3},
        {"home", false, 2, Qt::Key_Home, "abc", 0},
        {"end", false, 1, Qt::Key_End, "abc", 3},
        {"backspace", false, 2, Qt::Key_Backspace, "ac", 1},
        {"backspace at the start", false, 0, Qt::Key_Backspace, "abc", 0},
        {"delete", false, 1, Qt::Key_Delete, "ac", 1},
        {"delete at the end", false, 3, Qt::Key_Delete, "abc", 3},
        {"return", false, 1, Qt::Key_Return, "a\nbc", 2},
    };
    click(Point2(100, 100));
    TextShape *text = tool()->edited;
    ASSERT_NE(text, nullptr);
    for (const CaretCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one open edit, so text, direction and caret are set afresh for each and
        // no row depends on the one before. The string comes first because the caret is a position
        // in it.
        text->setText(QStringLiteral("abc"));
        text->rightToLeft = c.rightToLeft;
        tool()->caret = c.caretBefore;
        // The tool takes the key even where it has no effect, such as Left at position 0, so the
        // key doesn't go on to the window.
        EXPECT_TRUE(sendKey(c.key, Qt::NoModifier));
        EXPECT_EQ(text->text.toStdString(), c.textAfter);
        EXPECT_EQ(tool()->caret, c.caretAfter);
    }
    // The text is still being created, so none of these changes has reached the history.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(TextToolTest, ALockedTextOrOneInAMissingFontIsNotEdited)
{
    // Each pass sets exactly one obstacle: the first a lock with the font present, the second a
    // missing font without a lock. Either must be enough by itself.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "font missing");
        TextShape *other = textHost.bar.createTextShape();
        other->setText(QStringLiteral("Existing"));
        other->translate(Point2(100, 100));
        other->setUser(Shape::locked, locked);
        other->fontMissing = !locked;
        doc.addShape(other, true);
        const Rect2 box = other->boundingBox();
        click(Point2(box.x + box.width / 2, box.y + box.height / 2));
        EXPECT_EQ(tool()->edited, nullptr);
        EXPECT_FALSE(canvasEditActive);
        QTest::keyClicks(canvas.get(), QStringLiteral("x"));
        // The count also shows that the click didn't start a new text on top of the one it refused
        // to edit.
        EXPECT_EQ(doc.shapeCount(), 1);
        EXPECT_EQ(other->text, QStringLiteral("Existing"));
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        // The document has to let go of the shape before it is deleted. The next pass then starts
        // with an empty document and a shape of its own.
        doc.removeShape(other, true);
        delete other;
    }
}

// Starts with the text "abc" already in the document and nothing in the history, so the undo
// counts in these tests come from the edits alone.
class ExistingTextTest : public TextToolTest
{
protected:
    void SetUp() override
    {
        TextToolTest::SetUp();
        text = textHost.bar.createTextShape();
        text->setText(QStringLiteral("abc"));
        text->translate(Point2(100, 100));
        doc.addShape(text, true);
        // Measured once, after the move to (100, 100). clickEnd keeps using the extent of "abc"
        // even when a test has changed the text since.
        box = text->boundingBox();
    }
    // A click just inside the text's right or left end.
    void clickEnd(bool right)
    {
        // Two percent inside the box is near enough to the end for the caret to go to 0 or 3, and
        // still hits the text.
        const float x = right ? box.x + box.width * 0.98f : box.x + box.width * 0.02f;
        click(Point2(x, box.y + box.height / 2));
    }

    TextShape *text = nullptr;
    Rect2 box;
};

TEST_F(ExistingTextTest, AClickPutsTheCaretWhereItFallsAndBindsTheBar)
{
    clickEnd(true);
    ASSERT_EQ(tool()->edited, text);
    EXPECT_TRUE(tool()->existing);
    EXPECT_EQ(tool()->caret, 3);
    EXPECT_EQ(textHost.bar.textShape(), text);
    EXPECT_TRUE(textHost.bar.textShapeExists());
    EXPECT_TRUE(canvasEditActive);
    EXPECT_TRUE(textHost.take().contains(QStringLiteral("textEntry 1")));
    EXPECT_EQ(doc.shapeCount(), 1);
    // Ends the first edit, so that the next click opens the text anew and places the caret from
    // its own position.
    key(Qt::Key_Escape);
    clickEnd(false);
    EXPECT_EQ(tool()->caret, 0);
}

// Unlike a text being created, an existing one gets an entry for each key: "abcd", "abcde" and
// "abcd" again make three. Escape has nothing left to record.
TEST_F(ExistingTextTest, EachChangeIsOneEditTextStepAndFinishingAddsNothing)
{
    clickEnd(true);
    QTest::keyClicks(canvas.get(), QStringLiteral("de"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(text->text, QStringLiteral("abcd"));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 3);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Text"));
    key(Qt::Key_Escape);
    EXPECT_EQ(tool()->edited, nullptr);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 3);
    EXPECT_EQ(doc.shapeCount(), 1);

    GlobalUndoManager.undo();
    EXPECT_EQ(text->text, QStringLiteral("abcde"));
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_EQ(text->text, QStringLiteral("abc"));
    GlobalUndoManager.redo();
    GlobalUndoManager.redo();
    GlobalUndoManager.redo();
    EXPECT_EQ(text->text, QStringLiteral("abcd"));
}

TEST_F(ExistingTextTest, EmptyingTheTextDeletesItAsOneEntry)
{
    // Backspace removes the letter before the caret, so the caret must start at 3 for three
    // presses to empty the text.
    clickEnd(true);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    EXPECT_TRUE(text->text.isEmpty());
    key(Qt::Key_Escape);
    EXPECT_EQ(doc.shapeCount(), 0);
    EXPECT_EQ(textHost.bar.textShape(), nullptr);
    // The deletion absorbed the step that emptied the text.
    EXPECT_EQ(GlobalUndoManager.undoList.count, 3);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Delete selection"));
    // One undo restores the shape together with its last letter. If the third Backspace had kept
    // an entry of its own, an empty text would come back here.
    GlobalUndoManager.undo();
    EXPECT_EQ(doc.firstShape(), text);
    EXPECT_EQ(text->text, QStringLiteral("a"));
    GlobalUndoManager.redo();
    EXPECT_EQ(doc.shapeCount(), 0);
}

TEST_F(TextToolTest, ChangingTheToolEndsTheEdit)
{
    click(Point2(100, 100));
    QTest::keyClicks(canvas.get(), QStringLiteral("Kept"));
    // Switching tools finishes the text as Escape does: what was typed is kept and becomes one
    // entry. From here on tool() returns null.
    canvas->setTool(ToolId_Rectangle);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Text"));
    EXPECT_EQ(doc.shapeCount(), 1);
    EXPECT_FALSE(canvasEditActive);
}

} // namespace
