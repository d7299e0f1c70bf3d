// The small rules of small widgets and dialogs: which button clicks a caption, how many
// decimals the number dialog keeps, and which corners the corner selector shows.
#include "ChecklistEditDialog.h"
#include "ClickableLabel.h"
#include "CornerWidget.h"
#include "EditGenericNumberDialog.h"
#include "QNumEntry.h"
#include "QXYControl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Focus checks need an active window, and activation arrives through the event loop, hence the
// wait. A failed ASSERT returns only from this function, not from the test that called it.
void showActiveWidget(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

// Only a press is sent and no release, so clicked() has to be emitted on the press.
TEST(ClickableLabelButtons, OnlyTheLeftButtonClicks)
{
    const struct
    {
        Qt::MouseButton button;
        int clicks;
    } cases[] = {{Qt::LeftButton, 1}, {Qt::RightButton, 0}, {Qt::MiddleButton, 0}};
    for (const auto &c : cases) {
        // A new label and spy for each button, so counts do not add up across cases.
        ClickableLabel label(QStringLiteral("X:"));
        QSignalSpy clicked(&label, &ClickableLabel::clicked);
        QTest::mousePress(&label, c.button);
        EXPECT_EQ(clicked.count(), c.clicks) << int(c.button);
    }
}

// A right click on a caption used to focus its field as a left click does.
TEST(ClickableLabelButtons, ARightClickOnACoordinateCaptionLeavesTheFocus)
{
    QXYControl xy;
    xy.setValues(12.0f, 3.0f, QNumEntry::Units_Millimetres);
    showActiveWidget(xy);
    // Focus starts on X, so Y can gain it only through its caption.
    xy.xEntry()->setFocus();
    auto *caption = xy.findChild<ClickableLabel *>(QStringLiteral("lblY"));
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::RightButton);
    EXPECT_FALSE(xy.yEntry()->hasFocus());
    // The same caption with the left button does move the focus, which shows that the check above
    // did not pass merely for lack of a connection.
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(xy.yEntry()->hasFocus());
}

// Checks the form's initial texts and limits first, then that value() returns the number as the
// box rounded and limited it, not as it was passed in.
TEST(EditGenericNumber, TheBoxKeepsOneDecimal)
{
    EditGenericNumberDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(dialog.size(), QSize(328, 84));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblNumberLabel"));
    auto *box = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sbValue"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Label"));
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(box->decimals(), 1);
    EXPECT_DOUBLE_EQ(box->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(box->maximum(), 100.0); // 99.99, rounded by the box to its one decimal
    ASSERT_NE(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")), nullptr);

    // Replaces the initial 0 to 100, so negative numbers become possible.
    dialog.setRange(-10.0, 15.0);
    const struct
    {
        double set;
        const char *shown;
        float value;
    } cases[] = {{2.34, "2.3", 2.3f}, {2.36, "2.4", 2.4f}, {-9.96, "-10.0", -10.0f}, {20.0, "15.0", 15.0f}};
    for (const auto &c : cases) {
        dialog.setValue(c.set);
        EXPECT_EQ(box->text(), QLatin1String(c.shown)) << c.set;
        EXPECT_FLOAT_EQ(dialog.value(), c.value) << c.set;
    }
}

// setCorner() stores any pair and corner() returns it unchanged, but a pair that fits no corner
// leaves the check mark where it was.
TEST(CornerSelector, AValueOffTheCornersChangesNoButton)
{
    CornerWidget w;
    auto *bottomRight = w.findChild<QRadioButton *>(QStringLiteral("rb_BR"));
    // Gives a known checked button to compare with; a new widget would have bottom left checked.
    w.setCorner(2, 2);
    ASSERT_TRUE(bottomRight->isChecked());
    // A middle column, a middle row, one past the right edge, and both negative.
    const struct
    {
        int h, v;
    } cases[] = {{1, 0}, {0, 1}, {3, 2}, {-1, -1}};
    for (const auto &c : cases) {
        w.setCorner(c.h, c.v);
        int h = 0, v = 0;
        w.corner(h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        EXPECT_TRUE(bottomRight->isChecked()) << c.h << "," << c.v;
    }
    // A click on the button already checked stores its corner again.
    bottomRight->click();
    // The stored pair was still (-1, -1) from the last case and the button stayed checked
    // throughout, so the click itself, not a change of its checked state, must store (2, 2).
    int h = 0, v = 0;
    w.corner(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2);
}

// Children are looked up by object name, so renaming one in the form breaks this test.
TEST(ChecklistEditor, TheFormHoldsTheHintAndTheEditorInAGroupBox)
{
    ChecklistEditDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Job Checklist"));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->title().isEmpty());
    // Expanding both ways lets the group, and the editor in it, take up the space when the dialog
    // grows.
    EXPECT_EQ(group->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(group->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Enter reminders to yourself below (water, air, etc.)"));
    EXPECT_EQ(label->parentWidget(), group);
    auto *editor = dialog.findChild<QPlainTextEdit *>(QStringLiteral("teChecklist"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), group);
    // QDialog can carry this flag by default, which adds a help button to the title bar; the form
    // has to clear it.
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}
