// The text edit dialog: pasting expands tabs, Tab is swallowed, the text follows the editor and
// the embedded bar, the quick layout is put back, and OK or Cancel say how the dialog ended.
#include "EditTextDialog.h"

#include "FontRegistry.h"
#include "ProgramPointers.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "ZTTextEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor's paste, reached through the public drop path the editor takes for mime data.
class PastingEdit : public ZTTextEdit
{
public:
    // Hands the mime data straight to the editor's insertion code, so these tests neither read nor
    // change the system clipboard.
    void paste(const QMimeData &data) { insertFromMimeData(&data); }
};

// Tab stops are counted from the start of the line, including text that was there before the
// paste, so the same pasted tab can become one to four spaces.
TEST(ZTTextEditPaste, ExpandsTabsToTheNextMultipleOfFour)
{
    // Row four shows both rules. After "abc" the cursor is at column 3, so the first tab needs one
    // space to reach column 4. The newline sets the column back to 0, so the second tab becomes
    // four spaces. With "abcd" before it, a tab sits exactly on a stop and still moves on by a
    // full four.
    const struct
    {
        const char *before; // already on the line, the cursor at its end
        const char *pasted;
        const char *expected;
    } cases[] = {
        {"", "a\tb", "a   b"},
        {"abcd", "\tx", "abcd    x"},
        {"ab", "\t", "ab  "},
        {"abc", "\td\n\te", "abc d\n    e"},
        {"", "no tabs", "no tabs"},
    };
    for (const auto &c : cases) {
        PastingEdit edit;
        edit.setPlainText(QString::fromUtf8(c.before));
        // setPlainText leaves the cursor at the start of the document. Without this move the
        // pasted text would land before the existing text and every tab would count from column 0.
        edit.moveCursor(QTextCursor::End);
        QMimeData data;
        data.setText(QString::fromUtf8(c.pasted));
        edit.paste(data);
        EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(c.expected)) << c.pasted;
    }
}

// When HTML and plain text are both offered the plain text wins, and data that holds no text at
// all inserts nothing.
TEST(ZTTextEditPaste, TakesOnlyPlainText)
{
    PastingEdit edit;
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b>"));
    rich.setText(QStringLiteral("bold"));
    edit.paste(rich);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("bold"));
    // The text alone cannot tell the two sources apart, as both read "bold". The character format
    // at the end of the document can: a bold weight there would mean the HTML was inserted.
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    EXPECT_NE(end.charFormat().fontWeight(), int(QFont::Bold));
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    edit.paste(image);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("bold"));
}

class EditTextDialogTest : public ::testing::Test
{
protected:
    // The system fonts have to be filled in before systemFont can look one up, and the shape needs
    // a usable font before its string is set and laid out.
    EditTextDialogTest()
    {
        FontRegistry::instance().fillSystemFonts(QFontDatabase::Any);
        text.font = FontRegistry::instance().systemFont(QStringLiteral("DejaVu Sans"));
        text.height = 10;
        text.setText(QStringLiteral("Old"));
    }
    // Both are program-wide, so anything left in them would reach the next test. This body runs
    // before the text member is destroyed, so the undo steps go while the shape still exists.
    ~EditTextDialogTest() override
    {
        GlobalUndoManager.clear();
        canvasEditActive = false;
    }

    // The dialogs are locals of the test bodies and keep a pointer to this shape. As a fixture
    // member it outlives them.
    TextShape text;
};

TEST_F(EditTextDialogTest, FormAndBinding)
{
    EditTextDialog dialog;
    dialog.setTextShape(&text);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Text Shape"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("EditTextDialog"));
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("Old"));
    EXPECT_EQ(dialog.openingText, QStringLiteral("Old"));
    // The saved copy has to be a separate object, since the bound shape itself changes with each
    // edit. A null pointer ends the test here because the next lines read through it.
    ASSERT_NE(dialog.savedCopy, nullptr);
    EXPECT_NE(dialog.savedCopy, &text);
    EXPECT_EQ(dialog.savedCopy->text, QStringLiteral("Old"));
    EXPECT_TRUE(dialog.txtOptions->isEnabled());
    // The embedded bar has no variable-text controls.
    EXPECT_TRUE(dialog.txtOptions->findChild<QComboBox *>(QStringLiteral("cbEvalType"))->isHidden());
    // isHidden tells whether the control itself was hidden. isVisible would be no use here, as it
    // is false for every child of a dialog that has not been shown.
    EXPECT_TRUE(dialog.txtOptions->findChild<QSpinBox *>(QStringLiteral("sbVariableOffset"))->isHidden());
}

TEST_F(EditTextDialogTest, TypingAndOptionsChangeTheTextDirectlyWithoutSteps)
{
    EditTextDialog dialog;
    dialog.setTextShape(&text);
    // Replacing the text from code emits the same change signal as typing does, so it runs the
    // dialog's whole path: shape text, quick layout flag and timer.
    dialog.textEdit->setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(text.text, QStringLiteral("one\ntwo"));
    EXPECT_TRUE(canvasEditActive); // quick layout while keys come
    EXPECT_TRUE(dialog.renderTimer->isActive());
    EXPECT_EQ(dialog.renderTimer->interval(), 400);
    // The wait returns as soon as the timer fires, normally after about 400 ms; 30000 ms is only
    // the upper bound. It also runs the event loop, without which the timer could not fire.
    QSignalSpy rendered(dialog.renderTimer, &QTimer::timeout);
    ASSERT_TRUE(rendered.wait(30000));
    EXPECT_FALSE(canvasEditActive);
    EXPECT_FALSE(dialog.renderTimer->isActive());

    // The embedded bar must be bound without undo. The bold click reaches the shape, yet the undo
    // manager stays empty.
    dialog.txtOptions->cbBold->click();
    EXPECT_TRUE(text.bold);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// No event loop runs inside the inner block, so the render timer cannot fire there. Destroying the
// dialog is then what has to clear the flag, or the canvas would stay in quick layout.
TEST_F(EditTextDialogTest, ClosingBeforeTheRenderPutsTheQuickLayoutBack)
{
    {
        EditTextDialog dialog;
        dialog.setTextShape(&text);
        dialog.textEdit->setPlainText(QStringLiteral("fast"));
        EXPECT_TRUE(canvasEditActive);
    }
    EXPECT_FALSE(canvasEditActive);
}

TEST_F(EditTextDialogTest, TabIsSwallowedAndShiftTabMovesTheFocus)
{
    EditTextDialog dialog;
    dialog.setTextShape(&text);
    // Focus can only be checked in a shown, active window. The dialog is therefore shown and made
    // active before the editor takes the focus.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.textEdit->setFocus();
    // With the cursor at the end, an inserted tab or its spaces would show up after "Old" in the
    // comparison below.
    dialog.textEdit->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.textEdit, Qt::Key_Tab);
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("Old"));
    EXPECT_TRUE(dialog.textEdit->hasFocus());
    // Qt delivers Shift+Tab as its own key, Key_Backtab, so the editor can swallow Tab and still
    // let this one through to move the focus.
    QTest::keyClick(dialog.textEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(dialog.textEdit->hasFocus());
}

// The result travels as the argument of QDialog::finished: 1 for accepted, 0 for rejected. Each
// half has its own block, so the first dialog is gone before the second one binds the same shape.
TEST_F(EditTextDialogTest, OkAndCancelFinishTheDialog)
{
    {
        EditTextDialog dialog;
        dialog.setTextShape(&text);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.textEdit->setPlainText(QStringLiteral("New"));
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), 1);
        EXPECT_EQ(text.text, QStringLiteral("New"));
    }
    {
        EditTextDialog dialog;
        dialog.setTextShape(&text);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), 0);
    }
}

// An emptied editor on OK leaves the text its old string.
TEST_F(EditTextDialogTest, OkWithAnEmptyEditorKeepsTheOpeningText)
{
    EditTextDialog dialog;
    dialog.setTextShape(&text);
    dialog.textEdit->clear();
    // The cleared editor has already emptied the shape before OK is pressed. The old string
    // therefore has to come back from the opening text kept at binding time, not from the shape.
    EXPECT_TRUE(text.text.isEmpty());
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(text.text, QStringLiteral("Old"));
}

} // namespace
