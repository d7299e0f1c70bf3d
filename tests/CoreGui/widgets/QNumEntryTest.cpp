/*
 * Checks how typed numbers are read: expressions with units, thousands groups and locale
 * separators, then marking of bad text, unit switching, clamping, stepping, focus movement and
 * change reports. A table of texts drives evaluate(), while other tests type through editor() and
 * read value() or text() back. The separators are one program-wide object, so a test that sets
 * them first creates a SeparatorsGuard. The listener at the end collects the direct calls that a
 * QNumEdit makes when its box finishes editing.
 */
#include "LocaleNumberSeparators.h"
#include "QNumEdit.h"
#include "QNumEditChange.h"
#include "QNumEntry.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the program-wide separators as a test found them.
class SeparatorsGuard
{
public:
    // The copy is taken here, so the guard has to be declared before the test assigns to
    // current(); declared later, it would save the changed separators.
    SeparatorsGuard() : m_saved(LocaleNumberSeparators::current()) {}
    // Runs also when a failed ASSERT leaves the test early, so one test's separators do not reach
    // the next.
    ~SeparatorsGuard() { LocaleNumberSeparators::current() = m_saved; }

private:
    LocaleNumberSeparators m_saved;
};

// One row of the table; expected is in the unit chosen by units, not always in millimetres.
struct EntryCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    // 0 gives results in millimetres ("10cm" is 100), 1 in inches ("25.4mm" is 1), 2 applies no
    // unit.
    int units;
    const char *text;
    float expected;
};

// A unit scales what it belongs to before the sum: "1in+1mm" is 25.4 + 1 = 26.4. The inch mark
// scales the whole fraction: 1/8*25.4 is 3.175, while 1/(8*25.4) would be about 0.005.
const EntryCase EntryCases[] = {
    {"centimetres", 0, "10cm", 100.0f},
    {"inches_word", 0, "2in", 50.8f},
    {"feet_apostrophe", 0, "1'", 304.8f},
    {"feet_word", 0, "2ft", 609.6f},
    {"fraction_of_inch", 0, "1/8\"", 3.175f},
    {"sum", 0, "5+3", 8.0f},
    {"millimetres", 0, "12.5mm", 12.5f},
    {"mixed_units", 0, "1in+1mm", 26.4f},
    {"grouped_thousands", 0, "1,000", 1000.0f},
    {"grouped_millions", 0, "1,000,000", 1000000.0f},
    {"grouped_with_decimals", 0, "1,234.5", 1234.5f},
    {"grouped_with_unit", 0, "1,000mm", 1000.0f},
    {"inch_mode_millimetres", 1, "25.4mm", 1.0f},
    {"inch_mode_feet", 1, "1ft", 12.0f},
    {"inch_mode_plain", 1, "0.5", 0.5f},
    {"unitless_keeps_text", 2, "7*2", 14.0f},
};

class QNumEntryEvaluate : public testing::TestWithParam<EntryCase>
{
};

TEST_P(QNumEntryEvaluate, TypedTextGivesValue)
{
    SeparatorsGuard guard;
    // The rows are written with a point for decimals and a comma for groups, so separators left
    // over from elsewhere would change their meaning.
    LocaleNumberSeparators::current() = LocaleNumberSeparators();
    QNumEntry e;
    e.setUnits(GetParam().units);
    // No row expects -1, so an evaluate() that returned true without writing a result would fail.
    float v = -1.0f;
    ASSERT_TRUE(e.evaluate(QString::fromLatin1(GetParam().text), &v)) << e.expressionText(QString::fromLatin1(GetParam().text)).toStdString();
    // The tolerance absorbs float rounding in small results; near 1000000 neighbouring floats lie
    // 0.0625 apart, so that row has to match exactly.
    EXPECT_NEAR(v, GetParam().expected, 1e-3f);
}

// Rows are listed by their name instead of an index, as in
// Table/QNumEntryEvaluate.TypedTextGivesValue/sum.
INSTANTIATE_TEST_SUITE_P(Table, QNumEntryEvaluate, testing::ValuesIn(EntryCases),
                         [](const testing::TestParamInfo<EntryCase> &i) { return std::string(i.param.name); });

// Each text must make evaluate() return false; "1/0" in particular must not come through as
// infinity.
const char *const RefusedTexts[] = {
    "",            // nothing typed
    "2+",          // unfinished
    "1,5",         // a comma that is not a thousands group must not act as a list operator
    "1,0000",      // not a group of three
    "min",         // "in" after a letter stays a word
    "in",          // "in" at the very start is left alone
    "5 apples",
    "1/0",
};

TEST(QNumEntry, BadTextIsRefusedAndKeepsLastValue)
{
    SeparatorsGuard guard;
    LocaleNumberSeparators::current() = LocaleNumberSeparators();
    for (const char *text : RefusedTexts) {
        // A new entry for each text, so that 12 is the last good value every time.
        QNumEntry e;
        e.setValue(12.0f);
        e.editor()->setText(QString::fromLatin1(text));
        float v;
        EXPECT_FALSE(e.evaluate(e.text(), &v)) << text;
        EXPECT_FALSE(e.isInputValid()) << text;
        // value(true) may rewrite the field with the stored number; with bad text it still returns
        // the last good value but must leave the text alone, which the next check confirms.
        EXPECT_FLOAT_EQ(e.value(true), 12.0f) << text;
        EXPECT_EQ(e.text(), QString::fromLatin1(text)) << "bad text must stay for the user to fix";
    }
}

TEST(QNumEntry, BadTextMarksFieldAndGoodTextClearsMark)
{
    QNumEntry e;
    // Read before any text is typed, as the later comparisons need the unmarked colour.
    const QColor normal = e.editor()->palette().color(QPalette::Base);
    e.editor()->setText(QStringLiteral("2+"));
    EXPECT_NE(e.editor()->palette().color(QPalette::Base), normal);
    EXPECT_FALSE(e.editor()->toolTip().isEmpty());
    // No Enter or focus change comes between: the mark follows the text itself.
    e.editor()->setText(QStringLiteral("2+1"));
    EXPECT_EQ(e.editor()->palette().color(QPalette::Base), normal);
    EXPECT_TRUE(e.editor()->toolTip().isEmpty());
}

TEST(QNumEntry, SwitchingUnitsConvertsShownValue)
{
    QNumEntry e;
    e.setValue(25.4f);
    // Millimetres show two decimals here and inches four, so the same length reads 25.40 or
    // 25.4/25.4 = 1.0000.
    EXPECT_EQ(e.text(), QStringLiteral("25.40"));
    e.setUnits(QNumEntry::Units_Inches);
    EXPECT_EQ(e.text(), QStringLiteral("1.0000"));
    e.setUnits(QNumEntry::Units_Millimetres);
    EXPECT_EQ(e.text(), QStringLiteral("25.40"));
    // Unitless keeps the number as it is.
    e.setUnits(QNumEntry::Units_Unitless);
    EXPECT_EQ(e.text(), QStringLiteral("25.40"));
}

TEST(QNumEntry, ValueInUnitsConverts)
{
    QNumEntry e;
    e.setUnits(QNumEntry::Units_Inches);
    // The unit passed belongs to the number, not to the field: 50.8 mm is stored as 50.8/25.4 = 2
    // in.
    e.setValueInUnits(50.8f, QNumEntry::Units_Millimetres);
    EXPECT_FLOAT_EQ(e.value(), 2.0f);
    EXPECT_NEAR(e.valueInUnits(QNumEntry::Units_Millimetres), 50.8f, 1e-4f);
}

TEST(QNumEntry, ValueAboveMaximumIsClampedAndRewritten)
{
    QNumEntry e;
    e.setRange(0.0f, 100.0f, 1.0f, 2, 0);
    e.editor()->setText(QStringLiteral("150"));
    // value(false) limits the result and leaves the typed 150 in place; value(true) also writes
    // the limited number back. The order matters, since after value(true) the typed text is gone.
    EXPECT_FLOAT_EQ(e.value(false), 100.0f);
    EXPECT_EQ(e.text(), QStringLiteral("150"));
    EXPECT_FLOAT_EQ(e.value(true), 100.0f);
    EXPECT_EQ(e.text(), QStringLiteral("100.00"));
}

// Lets a test read the protected step state.
class StepProbe : public QNumEntry
{
public:
    using QNumEntry::stepEnabled;
};

TEST(QNumEntry, ArrowsFollowLimitsOfShownUnit)
{
    StepProbe e;
    e.setRange(0.0f, 1000.0f, 1.0f, 2, 0);
    // Each unit keeps its own limits: this call sets those for inches and leaves the millimetre
    // ones. With inches shown, 2 is the top although 1000 is allowed in millimetres.
    e.setRange(0.0f, 2.0f, 0.5f, 3, 1);
    e.setUnits(QNumEntry::Units_Inches);
    e.setValue(2.0f);
    EXPECT_EQ(e.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    e.setValue(0.0f);
    EXPECT_EQ(e.stepEnabled(), QAbstractSpinBox::StepUpEnabled);
    // An unfinished expression has no value to step from, so both arrows are off.
    e.editor()->setText(QStringLiteral("1+"));
    EXPECT_EQ(e.stepEnabled(), QAbstractSpinBox::StepNone);
}

TEST(QNumEntry, StepByMovesWithinLimitsAndReportsFinished)
{
    QNumEntry e;
    e.setRange(0.0f, 10.0f, 4.0f, 1, 0);
    e.setValue(8.0f);
    QSignalSpy finished(&e, &QAbstractSpinBox::editingFinished);
    // 8 + 4 would be 12, so the step ends at the limit of 10 and still counts as a finished edit.
    e.stepBy(1);
    EXPECT_FLOAT_EQ(e.value(), 10.0f);
    EXPECT_EQ(finished.count(), 1);
    e.editor()->setText(QStringLiteral("oops"));
    // With unreadable text a step does nothing: no signal, and the text stays.
    e.stepBy(1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("oops"));
}

TEST(QNumEntry, CommaDecimalLocaleDropsGroupsAndMapsPoint)
{
    SeparatorsGuard guard;
    LocaleNumberSeparators::current().decimalPoint = QLatin1Char(',');
    LocaleNumberSeparators::current().groupSeparator = QLatin1Char('.');
    QNumEntry e;
    float v = 0;
    // The group points are dropped first and the comma then becomes the decimal point: "1.000,5"
    // turns into 1000.5. In the other order both marks would be points.
    ASSERT_TRUE(e.evaluate(QStringLiteral("1.000,5"), &v));
    EXPECT_FLOAT_EQ(v, 1000.5f);
    ASSERT_TRUE(e.evaluate(QStringLiteral("2,5cm"), &v));
    EXPECT_FLOAT_EQ(v, 25.0f);
}

TEST(QNumEntry, BacktabMovesFocusToTarget)
{
    QWidget window;
    auto *target = new QNumEntry(&window);
    auto *entry = new QNumEntry(&window);
    entry->setBacktabTarget(target);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus takes effect only in the active window, so the key press has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(target->hasFocus());
}

class EditListener : public QNumEditChange
{
public:
    void numEditChanged(QNumEdit *edit, float value) override
    {
        lastEdit = edit;
        values.push_back(value);
    }
    QNumEdit *lastEdit = nullptr;
    std::vector<float> values;
};

TEST(QNumEdit, ReportsOnlyEditsThatChangedTheText)
{
    EditListener listener;
    QNumEdit edit(nullptr, &listener);
    edit.setRange(0.0, 50.0);
    edit.setValue(5.0);
    auto *box = edit.findChild<QDoubleSpinBox *>(QStringLiteral("sbValue"));
    // The box is found by its object name and used below, so a missing one must stop the test
    // here.
    ASSERT_NE(box, nullptr);
    // Emitted by hand in place of Enter or leaving the field; the 5.0 set by code is not an edit
    // and must not be reported.
    emit box->editingFinished();
    EXPECT_TRUE(listener.values.empty());
    // Set on the inner box, not through QNumEdit, so it counts as the user's change and is
    // reported at the next editingFinished.
    box->setValue(7.5);
    emit box->editingFinished();
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_FLOAT_EQ(listener.values[0], 7.5f);
    EXPECT_EQ(listener.lastEdit, &edit);
}

} // namespace
