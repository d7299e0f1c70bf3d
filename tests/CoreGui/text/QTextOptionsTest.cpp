// The text options bar: values for new texts, changes applied to the bound texts as undo steps
// or directly, the font popup's preview and the controls a binding disables.
#include "QTextOptions.h"

#include "DisplayUnits.h"
#include "FontRegistry.h"
#include "ProgramPointers.h"
#include "QNumEntry.h"
#include "QZTFontComboBox.h"
#include "PathShape.h"
#include "RectShape.h"
#include "TextShape.h"
#include "UndoChangeTextProperty.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both families must be installed on the machine, as the tests look them up by these exact names.
const QString BarSans = QStringLiteral("DejaVu Sans");
const QString BarSerif = QStringLiteral("DejaVu Serif");

// The bar under test is a member, while the texts it is bound to are made in each test.
class TextOptionsBar : public ::testing::Test
{
protected:
    // The registry has to be filled first, or setFontByName would have no DejaVu Sans to find.
    TextOptionsBar()
    {
        FontRegistry::instance().fillSystemFonts(QFontDatabase::Any);
        bar.setFontByName(BarSans);
    }
    // Undo steps, display units and the quick layout flag are shared by the whole program, so each
    // test gives them back in their plain state.
    ~TextOptionsBar() override
    {
        GlobalUndoManager.clear();
        SetDisplayUnits(0);
        canvasEditActive = false;
    }

    // Starts from the bar's present values and then replaces the font and the string, so bar
    // changes made earlier in a test also show in the new text. The caller owns the result.
    std::unique_ptr<TextShape> newText(const QString &font = BarSans)
    {
        std::unique_ptr<TextShape> t(bar.createTextShape());
        t->font = FontRegistry::instance().systemFont(font);
        t->setText(QStringLiteral("Ab"));
        return t;
    }
    // The cast gives null when the newest step is of another type, so the tests assert on the
    // result before they read its code or its texts.
    UndoChangeTextProperty *newestStep() const
    {
        return dynamic_cast<UndoChangeTextProperty *>(GlobalUndoManager.newestUndo());
    }
    // Counts by undoing, so the stack is empty afterwards and the texts hold their old values
    // again. Check the changed state before calling it and the restored state after.
    int stepCount()
    {
        int n = 0;
        while (GlobalUndoManager.canUndo()) {
            GlobalUndoManager.undo();
            ++n;
        }
        return n;
    }
    // Setting the editor's text from code does not count as finished editing. The signal is
    // emitted by hand to confirm the number, as Enter or leaving the field would.
    void type(QNumEntry *box, const QString &text)
    {
        box->editor()->setText(text);
        emit box->editingFinished();
    }

    QTextOptions bar;
};

TEST_F(TextOptionsBar, FormAndRanges)
{
    EXPECT_EQ(bar.objectName(), QStringLiteral("QTextOptions"));
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(bar.cbHAlign->currentIndex(), 1);
    EXPECT_EQ(bar.cbVAlign->currentIndex(), 1);
    EXPECT_TRUE(bar.cbWeld->isChecked());
    EXPECT_EQ(bar.sbVariableOffset->maximum(), 200000000);

    // Each box gets one value below its range and one above. The ranges seen here are 0.01 to 2000
    // for height, -50 to 150 for letter spacing and -100 to 300 for line spacing.
    const struct
    {
        QNumEntry *box;
        float typed, kept;
    } clamps[] = {
        {bar.sbHeight, 0.001f, 0.01f},  {bar.sbHeight, 5000, 2000},     {bar.sbLetterSpacing, -80, -50},
        {bar.sbLetterSpacing, 200, 150}, {bar.sbLineSpacing, -150, -100}, {bar.sbLineSpacing, 400, 300},
    };
    for (const auto &c : clamps) {
        c.box->setValue(c.typed);
        EXPECT_FLOAT_EQ(c.box->value(), c.kept) << c.typed;
    }

    // Inch display: 25.4 mm shows as 1, and the box's range is 0.001 to 75 inches.
    auto text = newText();
    text->height = 25.4f;
    // The unit is switched before binding, so the text's 25.4 mm has to be converted on its way
    // into the box. The inch limits are a range of their own and not the converted metric one: 75
    // inches are 1905 mm, not 2000.
    SetDisplayUnits(2);
    bar.setTextShape(text.get(), true);
    bar.updateUnits();
    EXPECT_FLOAT_EQ(bar.sbHeight->value(), 1.0f);
    bar.sbHeight->setValue(100);
    EXPECT_FLOAT_EQ(bar.sbHeight->value(), 75.0f);
    bar.sbHeight->setValue(0.0001f);
    EXPECT_FLOAT_EQ(bar.sbHeight->value(), 0.001f);
    EXPECT_FLOAT_EQ(bar.height, 25.4f); // the bar keeps millimetres
}

// With no text to write to, each control still stores its value in the bar, and createTextShape
// copies those values into the next text. No undo step is made, as no shape has changed.
TEST_F(TextOptionsBar, WithNothingBoundOnlyTheBarChangesAndANewTextTakesIt)
{
    bar.setEnabled(true); // as the text tool leaves it before its first text
    type(bar.sbHeight, QStringLiteral("12"));
    bar.cbBold->click();
    bar.cbEvalType->setCurrentIndex(3);
    bar.sbVariableOffset->setValue(7);
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    // The bar's evaluation type is 3 at this point, set through cbEvalType above. The new text
    // must still start with 0, while the offset of 7 is carried over.
    std::unique_ptr<TextShape> t(bar.createTextShape());
    EXPECT_FLOAT_EQ(t->height, 12);
    EXPECT_TRUE(t->bold);
    EXPECT_EQ(t->variableOffset, 7);
    EXPECT_EQ(t->evalType, 0); // a new text is always normal text
    EXPECT_EQ(t->font.name, BarSans);
}

// Every control, in an undoable binding, makes one step of its property code.
TEST_F(TextOptionsBar, EachControlMakesOneStepOfItsCode)
{
    auto text = newText();
    bar.setTextShape(text.get(), true);
    ASSERT_TRUE(bar.isEnabled());
    // Each row holds an action, the property code expected on its step and a test of the shape.
    // That test must be true after the action and false after the undo, so the value set must
    // differ from the text's own: the alignment goes to 2 from 1, and the weld click turns off
    // what starts on. The right-to-left row calls its slot directly.
    const struct
    {
        const char *name;
        std::function<void()> act;
        int code;
        std::function<bool()> applied;
    } cases[] = {
        {"height", [&] { type(bar.sbHeight, QStringLiteral("40")); }, 1, [&] { return text->height == 40; }},
        {"hspace", [&] { type(bar.sbLetterSpacing, QStringLiteral("3")); }, 2, [&] { return text->letterSpacing == 3; }},
        {"vspace", [&] { type(bar.sbLineSpacing, QStringLiteral("5")); }, 3, [&] { return text->lineSpacing == 5; }},
        {"halign", [&] { bar.cbHAlign->setCurrentIndex(2); }, 4, [&] { return text->hAlign == 2; }},
        {"valign", [&] { bar.cbVAlign->setCurrentIndex(0); }, 5, [&] { return text->vAlign == 0; }},
        {"bold", [&] { bar.cbBold->click(); }, 6, [&] { return text->bold; }},
        {"italic", [&] { bar.cbItalic->click(); }, 7, [&] { return text->italic; }},
        {"weld", [&] { bar.cbWeld->click(); }, 8, [&] { return !text->weld; }},
        {"distort", [&] { bar.cbDistort->click(); }, 9, [&] { return text->bendDistort; }},
        {"upper", [&] { bar.cbForceUpperCase->click(); }, 10, [&] { return text->forceUpperCase; }},
        {"evaltype", [&] { bar.cbEvalType->setCurrentIndex(3); }, 11, [&] { return text->evalType == 3; }},
        {"offset", [&] { bar.sbVariableOffset->setValue(9); }, 12, [&] { return text->variableOffset == 9; }},
        {"rtl", [&] { bar.on_cbRTL_clicked(true); }, 13, [&] { return text->rightToLeft; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The undo in the previous round changed the text without going through the controls.
        // Binding again brings the bar back in line with it before the next action.
        bar.setTextShape(text.get(), true);
        c.act();
        ASSERT_NE(newestStep(), nullptr);
        EXPECT_EQ(newestStep()->code, c.code);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(stepCount(), 1);
        EXPECT_FALSE(c.applied()); // undone
    }
}

// The second argument of setTextShape chooses the way changes are made: false writes them into the
// shape at once and leaves the undo manager empty.
TEST_F(TextOptionsBar, WithoutUndoTheTextIsWrittenDirectly)
{
    auto text = newText();
    bar.setTextShape(text.get(), false);
    bar.cbItalic->click();
    type(bar.sbHeight, QStringLiteral("33"));
    EXPECT_TRUE(text->italic);
    EXPECT_FLOAT_EQ(text->height, 33);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(TextOptionsBar, ANumberConfirmedUnchangedAppliesNothing)
{
    auto a = newText();
    bar.setTextShape(a.get(), true);
    // Confirming the number already shown sends the same signal as a real edit, so the bar itself
    // has to notice that the value is equal. Otherwise merely leaving the field would add an empty
    // step.
    type(bar.sbHeight, QString::number(a->height));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(TextOptionsBar, AFontForMixedTextsIsOneStepOverThoseThatDiffer)
{
    auto a = newText(BarSans);
    auto b = newText(BarSerif);
    auto c = newText(BarSans);
    bar.setTextShapes(QVector<TextShape *>{a.get(), b.get(), c.get()});
    bar.fcFont->setCurrentFont(BarSerif);
    ASSERT_NE(newestStep(), nullptr);
    EXPECT_EQ(newestStep()->code, 0);
    // The second text already has the serif font and is left out of the step, and the other two
    // keep their binding order. Undoing therefore puts the sans font back on the first and third
    // and does not touch the second.
    EXPECT_EQ(newestStep()->texts, (QList<TextShape *>{a.get(), c.get()}));
    EXPECT_EQ(a->font.name, BarSerif);
    EXPECT_EQ(c->font.name, BarSerif);
    EXPECT_EQ(stepCount(), 1);
    EXPECT_EQ(a->font.name, BarSans);
    EXPECT_EQ(b->font.name, BarSerif);
}

TEST_F(TextOptionsBar, BrowsingThePopupPreviewsWithoutStepsAndClosingRestores)
{
    auto a = newText(BarSans);
    auto b = newText(BarSerif);
    bar.setTextShapes(QVector<TextShape *>{a.get(), b.get()});
    // The popup slots are called directly, so the test sets the order itself: open, highlight,
    // close. The fonts to restore have to be known before the first preview overwrites them.
    bar.on_fcFont_popupStateChanged(true);
    EXPECT_TRUE(canvasEditActive); // previews skip welding
    const QString mono = QStringLiteral("DejaVu Sans Mono");
    // No real list is open to track the mouse, so the font under it is set by hand before the slot
    // is told about the highlight.
    bar.fcFont->highlightedFont = FontRegistry::instance().systemFont(mono);
    bar.on_fcFont_highlighted(mono);
    EXPECT_EQ(a->font.name, mono);
    EXPECT_EQ(b->font.name, mono);
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    // During the preview both texts had the same font, yet each must get its own one back: sans
    // for the first and serif for the second. One remembered font for the whole selection would
    // not be enough.
    bar.on_fcFont_popupStateChanged(false);
    EXPECT_FALSE(canvasEditActive);
    EXPECT_EQ(a->font.name, BarSans);
    EXPECT_EQ(b->font.name, BarSerif);
    EXPECT_EQ(bar.font.name, BarSans);
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    // With the popup closed a highlight in an undoable binding is a step.
    bar.on_fcFont_highlighted(mono);
    ASSERT_NE(newestStep(), nullptr);
    EXPECT_EQ(a->font.name, mono);
}

// Closing the popup with no text bound has nothing to put back: the bar keeps its font.
TEST_F(TextOptionsBar, ThePopupClosedWithNothingBoundKeepsTheBarsFont)
{
    bar.on_fcFont_popupStateChanged(true);
    bar.on_fcFont_popupStateChanged(false);
    EXPECT_EQ(bar.font.name, BarSans);
    // createTextShape takes its font from the bar, so a font lost when the popup closed would
    // reach each text made afterwards.
    std::unique_ptr<TextShape> t(bar.createTextShape());
    EXPECT_EQ(t->font.name, BarSans);
}

TEST_F(TextOptionsBar, BindingsDecideWhichControlsWork)
{
    auto text = newText();
    RectShape rect(10, 10);
    // This overload takes any shapes and keeps the texts among them. The rectangle is dropped and
    // does not stop the bar from working on the text.
    bar.setTextShapes(QVector<Shape *>{&rect, text.get()});
    EXPECT_EQ(bar.selectedTexts(), QVector<TextShape *>{text.get()});
    EXPECT_TRUE(bar.textShapeExists());

    auto locked = newText();
    locked->setUser(Shape::locked, true);
    // One locked text is enough to disable these controls for the whole selection, even though the
    // other text could be edited.
    bar.setTextShapes(QVector<TextShape *>{text.get(), locked.get()});
    for (QWidget *w : QList<QWidget *>{bar.fcFont, bar.sbHeight, bar.cbBold, bar.sbLineSpacing, bar.cbHAlign, bar.cbEvalType})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());

    PathShape path;
    // A text linked to a path loses its line spacing control but keeps letter spacing. The
    // controls are set when the text is bound, so the link has to be in place before the call.
    text->pathLink = &path;
    bar.setTextShape(text.get(), true);
    EXPECT_FALSE(bar.sbLineSpacing->isEnabled());
    EXPECT_TRUE(bar.sbLetterSpacing->isEnabled());
    // The path was declared after the text and is destroyed before it, so the link is removed
    // while both still exist.
    text->pathLink = nullptr;

    ZTFont shx;
    shx.kind = ZTFont::Kind_Shx;
    shx.name = QStringLiteral("romans");
    text->font = shx;
    // The font kind is read at binding time too. An SHX font turns bold off and leaves italic
    // available.
    bar.setTextShape(text.get(), true);
    EXPECT_FALSE(bar.cbBold->isEnabled());
    EXPECT_TRUE(bar.cbItalic->isEnabled());

    // Binding null is the way to unbind: the whole bar is disabled, not just single controls.
    bar.setTextShape(nullptr, true);
    EXPECT_FALSE(bar.isEnabled());
}

} // namespace
