/*
 * Tests the small widgets one by one: the X/Y coordinate fields, the wrapping layout, the shortcut
 * field, the origin selector, combo lookup and the hover button. Most tests act as the user would,
 * by typing, clicking or sending events, and then compare the widget's stored state with what it
 * shows and what it reported. Reports reach the tests by listener calls or by signals, and several
 * checks are that nothing was reported. Tests that depend on focus activate their window first.
 */
#include "ClickableLabel.h"
#include "ComboHelpers.h"
#include "FlowLayout.h"
#include "HoverPushButton.h"
#include "OriginWidget.h"
#include "QKeySequenceEditCustom.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "QXYControlChange.h"
#include "WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt gives keyboard focus only inside the active window, so callers must come through here before
// setting or checking focus.
void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Records each report in order, so tests can check both the number of calls and their content.
class XYListener : public QXYControlChange
{
public:
    // isX tells which of the two fields changed; the value is in millimetres whatever unit the
    // fields show.
    void xyControlChanged(QXYControl *, bool isX, float valueMm) override
    {
        calls.push_back({isX, valueMm});
    }
    std::vector<std::pair<bool, float>> calls;
};

TEST(QXYControl, InchEntryReportsMillimetres)
{
    XYListener listener;
    QXYControl xy(nullptr, &listener);
    xy.setUnits(QNumEntry::Units_Inches);
    xy.xEntry()->editor()->setText(QStringLiteral("1"));
    // Sent by hand in place of pressing Enter or leaving the field.
    emit xy.xEntry()->editingFinished();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_TRUE(listener.calls[0].first);
    // 1 in is reported as 25.4 mm, and xValue() also answers in millimetres while the field shows
    // inches.
    EXPECT_FLOAT_EQ(listener.calls[0].second, 25.4f);
    EXPECT_FLOAT_EQ(xy.xValue(), 25.4f);

    // The same value again is no change.
    emit xy.xEntry()->editingFinished();
    EXPECT_EQ(listener.calls.size(), 1u);
}

// The stored value is exact and the field shows it rounded: what the field shows, or the same
// value typed anew, is no change; one step of the last decimal is.
TEST(QXYControl, EnterOnTheShownValueIsNoChange)
{
    // At three decimals 12.34567 shows as 12.346, so typing "12.3460" is the same value and
    // "12.347" is one step away. -0.0004 rounds to zero on screen and must not be taken for a
    // change to 0.
    const struct
    {
        int units;
        float stored; // millimetres
        // Null means that the field is left as setValues() filled it.
        const char *typed;
        bool reported;
    } rows[] = {
        {QNumEntry::Units_Millimetres, 12.34567f, nullptr, false},
        {QNumEntry::Units_Millimetres, 12.34567f, "12.3460", false},
        {QNumEntry::Units_Millimetres, 12.34567f, "12.347", true},
        {QNumEntry::Units_Millimetres, -0.0004f, nullptr, false},
        // 25.4127 mm shows as 1.0005 in.
        {QNumEntry::Units_Inches, 25.4127f, nullptr, false},
        {QNumEntry::Units_Inches, 25.4127f, "1.0006", true},
    };
    for (const auto &r : rows) {
        XYListener listener;
        QXYControl xy(nullptr, &listener);
        // The rows rely on these decimals, three for millimetres and four for inches. Each unit
        // has its own range, so both are set before the unit is chosen.
        xy.setRange(-9000.0f, 9000.0f, 1.0f, 3, QNumEntry::Units_Millimetres);
        xy.setRange(-354.0f, 354.0f, 0.0625f, 4, QNumEntry::Units_Inches);
        xy.setUnits(r.units);
        // Always given in millimetres, also in the inch rows; the field converts for display.
        xy.setValues(r.stored, r.stored, QNumEntry::Units_Millimetres);
        if (r.typed)
            xy.xEntry()->editor()->setText(QLatin1String(r.typed));
        emit xy.xEntry()->editingFinished();
        EXPECT_EQ(listener.calls.size(), r.reported ? 1u : 0u) << r.stored << " " << (r.typed ? r.typed : "-");
        // Without a report the exact number must survive: 12.34567, not the 12.346 on screen.
        if (!r.reported)
            EXPECT_FLOAT_EQ(xy.xValue(), r.stored);
    }
}

TEST(QXYControl, BadEntryReportsNothingNew)
{
    XYListener listener;
    QXYControl xy(nullptr, &listener);
    xy.setValues(10.0f, 20.0f, QNumEntry::Units_Millimetres);
    // Unfinished text has no value, so finishing the edit reports nothing and yValue() stays at
    // 20.
    xy.yEntry()->editor()->setText(QStringLiteral("20+"));
    emit xy.yEntry()->editingFinished();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FLOAT_EQ(xy.yValue(), 20.0f);
}

TEST(QXYControl, SetValuesConvertsToEntryUnits)
{
    QXYControl xy;
    xy.setUnits(QNumEntry::Units_Inches);
    // The fields show inches, so 25.4 and 50.8 mm appear as 1.0000 and 2.0000, while xValue()
    // still gives millimetres.
    xy.setValues(25.4f, 50.8f, QNumEntry::Units_Millimetres);
    EXPECT_EQ(xy.xEntry()->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(xy.yEntry()->text(), QStringLiteral("2.0000"));
    EXPECT_FLOAT_EQ(xy.xValue(), 25.4f);
    auto *postfix = xy.findChild<QLabel *>(QStringLiteral("lblXPostfix"));
    ASSERT_NE(postfix, nullptr);
    // The unit caption has to follow setUnits(), or the number beside it would be misread.
    EXPECT_EQ(postfix->text(), QStringLiteral("in"));
}

TEST(QXYControl, ClickingCaptionFocusesEntryWithTextSelected)
{
    QXYControl xy;
    xy.setValues(12.0f, 3.0f, QNumEntry::Units_Millimetres);
    showActive(xy);
    auto *caption = xy.findChild<ClickableLabel *>(QStringLiteral("lblY"));
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(xy.yEntry()->hasFocus());
    // The whole text is selected, so the next key typed replaces the old number.
    EXPECT_EQ(xy.yEntry()->editor()->selectedText(), xy.yEntry()->text());
}

TEST(FlowLayout, WrapsRowsAndPlacesOversizedItemAlone)
{
    QWidget host;
    // No margin and 5 pixels between items in both directions; the heights below depend on these
    // numbers.
    auto *flow = new FlowLayout(&host, 0, 5, 5);
    std::vector<QPushButton *> buttons;
    for (int k = 0; k < 4; ++k) {
        auto *b = new QPushButton(&host);
        // Fixed sizes keep the sums independent of the platform's style and font.
        b->setFixedSize(100, 30);
        flow->addWidget(b);
        buttons.push_back(b);
    }
    // Width 1000 holds all four (4*100 + 3*5 = 415), so one row of 30. Width 220 holds two (205, a
    // third needs 310), so 30 + 5 + 30 = 65. Width 150 holds one, so 4*30 + 3*5 = 135.
    const int wide = flow->heightForWidth(1000);
    const int twoPerRow = flow->heightForWidth(220);
    const int onePerRow = flow->heightForWidth(150);
    EXPECT_EQ(wide, 30);
    EXPECT_EQ(twoPerRow, 65);
    EXPECT_EQ(onePerRow, 135);

    // Narrower than one item: each still gets its own row at the left edge.
    flow->setGeometry(QRect(0, 0, 50, 200));
    // Rows are 35 apart, 30 for the button and 5 for the gap. The first starts at 0, so an item
    // that is too wide must not leave an empty row above it, and it keeps its width of 100 in an
    // area of 50.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(buttons[k]->geometry(), QRect(0, k * 35, 100, 30)) << k;
}

TEST(FlowLayout, TakeAtAndItemAtOutsideListGiveNull)
{
    FlowLayout flow;
    // Qt walks a layout by raising the index until itemAt() gives null, so an index outside the
    // list must return null and not read past the end.
    EXPECT_EQ(flow.itemAt(0), nullptr);
    EXPECT_EQ(flow.takeAt(-1), nullptr);
    EXPECT_EQ(flow.count(), 0);
}

TEST(QKeySequenceEditCustom, FocusTurnsFieldGreenAndLeavingRestoresPalette)
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new QKeySequenceEditCustom(&window);
    other->move(0, 50);
    ASSERT_NE(edit->innerEdit(), nullptr);
    // Copied before the field is focused, as the last checks compare with the unfocused colours.
    const QPalette before = edit->innerEdit()->palette();
    showActive(window);
    edit->setFocus();
    // 192, 255, 192 is the same green as #c0ffc0: the colour is set in the inner edit's palette
    // and also in the outer widget's style sheet, and both have to be undone.
    EXPECT_EQ(edit->innerEdit()->palette().color(QPalette::Active, QPalette::Window), QColor(192, 255, 192));
    EXPECT_TRUE(edit->styleSheet().contains(QLatin1String("#c0ffc0")));
    // Another field must take the focus, so that the edit really loses it.
    other->setFocus();
    EXPECT_EQ(edit->innerEdit()->palette().color(QPalette::Active, QPalette::Window),
              before.color(QPalette::Active, QPalette::Window));
    EXPECT_FALSE(edit->styleSheet().contains(QLatin1String("#c0ffc0")));
}

TEST(OriginWidget, CompactModeDropsTitleAndFrameAndKeepsThemOff)
{
    OriginWidget origin;
    EXPECT_FALSE(origin.groupBox()->title().isEmpty());
    origin.setCompactMode();
    EXPECT_TRUE(origin.isCompact());
    EXPECT_TRUE(origin.hidesTitle());
    EXPECT_TRUE(origin.groupBox()->title().isEmpty());
    EXPECT_TRUE(origin.groupBox()->isFlat());
    // Setting the texts anew, as after a language change, must not bring the title back in compact
    // mode.
    origin.retranslate();
    EXPECT_TRUE(origin.groupBox()->title().isEmpty());
}

TEST(OriginWidget, CompactStaysWithoutFrameAfterALanguageChange)
{
    OriginWidget origin;
    EXPECT_EQ(origin.frameShape(), QFrame::StyledPanel);
    origin.setCompactMode();
    origin.retranslate();
    EXPECT_TRUE(origin.groupBox()->title().isEmpty());
    EXPECT_EQ(origin.frameShape(), QFrame::NoFrame);
    // A widget that was never made compact does get its title from retranslate() and keeps its
    // frame, so the rule holds for compact mode alone.
    OriginWidget full;
    full.retranslate();
    EXPECT_EQ(full.groupBox()->title(), QStringLiteral("Origin"));
    EXPECT_EQ(full.frameShape(), QFrame::StyledPanel);
}

TEST(OriginWidget, ButtonsStandForTheirAnchorAndOnlyClicksEmit)
{
    OriginWidget origin;
    qRegisterMetaType<ALIGN_H>();
    qRegisterMetaType<ALIGN_V>();
    QVector<QPair<int, int>> emitted;
    // The enums are turned into ints so that the pairs compare directly with the table below.
    QObject::connect(&origin, &OriginWidget::originChanged,
                     [&](ALIGN_H h, ALIGN_V v) { emitted.append({int(h), int(v)}); });
    const auto checked = [&](const char *name) {
        return origin.findChild<QRadioButton *>(QLatin1String(name))->isChecked();
    };
    int h = -1, v = -1;
    origin.origin(h, v);
    EXPECT_EQ((QPair<int, int>(h, v)), (QPair<int, int>(0, 2))) << "left, bottom when new";
    EXPECT_TRUE(checked("rb_BL"));

    // Moves from the initial (0, 2) to the middle, so the check mark has to change, yet no signal
    // may follow: only clicks emit.
    origin.setOrigin(1, 1);
    EXPECT_TRUE(checked("rb_MM"));
    EXPECT_TRUE(emitted.isEmpty()) << "setting the origin is silent";

    // In the button names the row comes first and the column second, while the numbers are column,
    // then row: rb_UM is column 1, row 0.
    const struct
    {
        const char *button;
        int h, v;
    } buttons[] = {{"rb_UL", 0, 0}, {"rb_UM", 1, 0}, {"rb_UR", 2, 0}, {"rb_ML", 0, 1}, {"rb_MM", 1, 1},
                   {"rb_MR", 2, 1}, {"rb_BL", 0, 2}, {"rb_BM", 1, 2}, {"rb_BR", 2, 2}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        // Emptied for each button, so the size check counts just this click.
        emitted.clear();
        origin.findChild<QRadioButton *>(QLatin1String(b.button))->click();
        ASSERT_EQ(emitted.size(), 1);
        EXPECT_EQ(emitted.first(), (QPair<int, int>(b.h, b.v)));
        origin.origin(h, v);
        EXPECT_EQ((QPair<int, int>(h, v)), (QPair<int, int>(b.h, b.v)));
    }
    // The checked button again emits again.
    emitted.clear();
    origin.findChild<QRadioButton *>(QStringLiteral("rb_BR"))->click();
    EXPECT_EQ(emitted, (QVector<QPair<int, int>>{{2, 2}}));

    // A pair off the grid is stored and moves no button.
    origin.setOrigin(5, -1);
    origin.origin(h, v);
    // Even with a pair that fits no button the getter returns what was set, and the last button
    // clicked stays checked.
    EXPECT_EQ((QPair<int, int>(h, v)), (QPair<int, int>(5, -1)));
    EXPECT_TRUE(checked("rb_BR"));
}

// Despite its name the lookup goes by the shown text. Case counts, so "alpha" skips "Alpha" at 0
// and gives 1; a mere beginning such as "Bet" gives -1.
TEST(FindComboData, MatchesDisplayTextExactly)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("Beta")});
    EXPECT_EQ(FindComboData(&combo, QStringLiteral("alpha")), 1);
    EXPECT_EQ(FindComboData(&combo, QStringLiteral("Beta")), 2);
    EXPECT_EQ(FindComboData(&combo, QStringLiteral("Bet")), -1);
}

// Resting on the button fires once after 200 ms; leaving earlier cancels it. No step relies on
// how fast the machine runs: the early leave comes before the event loop could run the rest
// timer, and the rest is measured, not assumed.
TEST(HoverPushButton, FiresOnceAfterTheMouseRestsAndNotWhenItLeavesEarly)
{
    HoverPushButton button;
    QSignalSpy entered(&button, &HoverPushButton::HoverEnter);
    QSignalSpy left(&button, &HoverPushButton::HoverLeave);
    QSignalSpy fired(&button, &HoverPushButton::HoverTrigger);
    // sendEvent() does not take ownership, so these two events can live on the stack and be sent
    // again.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(entered.count(), 1);
    // sendEvent() calls the handler at once, without running the event loop, so the rest timer
    // cannot fire between entering and leaving.
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(left.count(), 1);
    // 400 ms is twice the rest, enough for a timer that was not cancelled to show itself.
    ASSERT_TRUE(runEventsPast(400));
    EXPECT_EQ(fired.count(), 0) << "left before the rest";

    QElapsedTimer rest;
    // Started before the mouse enters, so the measured time cannot come out shorter than the rest
    // itself.
    rest.start();
    QCoreApplication::sendEvent(&button, &enter);
    // The wait ends at the signal; 10 seconds is only the bound for a slow machine.
    ASSERT_TRUE(fired.wait(10000));
    // A coarse timer may come up to 5 % early, and it counts whole milliseconds: 189 ms was seen.
    EXPECT_GE(rest.elapsed(), HoverPushButton::RestMs * 95 / 100 - 1) << "fired before the mouse rested";
    ASSERT_TRUE(runEventsPast(400)); // a second rest would have ended by then
    EXPECT_EQ(fired.count(), 1) << "once per visit";
    // Leaving ends the visit and entering starts a new rest, so the count rises to 2.
    QCoreApplication::sendEvent(&button, &leave);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(fired.wait(10000));
    EXPECT_EQ(fired.count(), 2) << "each visit fires again";
}

} // namespace
