/*
 * Checks the state a text shape keeps around its layout: stored string and line count, defaults,
 * the link to a path, copying, variable text and the numbered properties. Most tests build a text
 * with makeText or directly, change one thing and read the fields back. Two conditions need care:
 * a new text starts with a stale outline, so a test of that flag has to clear it first, and
 * variable text depends on a global switch that must be put back afterwards.
 */
#include "TextShapeFixtures.h"

#include "ShapePropertyInfo.h"
#include "VariableTextFormat.h"

#include <gtest/gtest.h>

namespace {

// Sets the global switch for one scope and restores the former value on leaving it, also when a
// failed assertion returns early, so later tests see the value they expect.
struct VariableTextSwitch
{
    explicit VariableTextSwitch(bool on) : was(ShowEvaluatedVariableText)
    {
        ShowEvaluatedVariableText = on;
    }
    ~VariableTextSwitch() { ShowEvaluatedVariableText = was; }
    bool was;
};

} // namespace

TEST(TextShapeRecord, SetTextTurnsTabsIntoBlanksAndCountsLines)
{
    struct Row
    {
        const char *text;
        const char *stored;
        int lines;
    };
    // The line count is the number of line breaks plus one: "a\nb\n" has two breaks and gives 3,
    // the empty string gives 1.
    const Row rows[] = {
        {"a\tb", "a b", 1},
        {"a\nb\n", "a\nb\n", 3},
        {"", "", 1},
        {"\n\n", "\n\n", 3},
    };
    for (const Row &row : rows) {
        TextShape t;
        // The constructor leaves the flag set, so without clearing it the last check would pass
        // even if setText never touched it.
        t.stateFlags &= quint8(~Shape::outlineStale);
        t.setText(QString::fromUtf8(row.text));
        EXPECT_EQ(t.text, QString::fromUtf8(row.stored)) << row.text;
        EXPECT_EQ(t.lineCount, row.lines) << row.text;
        EXPECT_TRUE(t.testState(Shape::outlineStale));
    }
}

TEST(TextShapeRecord, ConstructorDefaults)
{
    TextShape t;
    EXPECT_EQ(t.type(), Shape::Kind_Text);
    EXPECT_TRUE(t.weld);
    EXPECT_TRUE(t.squeeze);
    EXPECT_EQ(t.bendHandle, Point2(100.0f, 0.0f));
    EXPECT_FLOAT_EQ(t.squeezeFactorCache, 1.0f);
    EXPECT_TRUE(t.testState(Shape::outlineStale));
    EXPECT_EQ(t.outline, nullptr);
    EXPECT_EQ(t.propertyCount(), 6);
}

TEST(TextShapeRecord, FillableOnlyForSystemFonts)
{
    auto shx = makeText(QStringLiteral("X"), 10, basicShxZTFont());
    EXPECT_FALSE(shx->isFillable());
    auto sys = makeText(QStringLiteral("X"), 10, systemZTFont());
    EXPECT_TRUE(sys->isFillable());
}

TEST(TextShapeRecord, OnAPathTheTextCannotMove)
{
    auto path = straightPath({0, 0}, {100, 0});
    auto t = makeText(QStringLiteral("II"), 10, basicShxZTFont());
    t->setTransform(Transform2(1, 0, 0, 1, 5, 6));
    t->setPathLink(path.get());
    EXPECT_TRUE(t->testUser(Shape::hasPartner));
    EXPECT_EQ(path->usedBy, t.get());
    t->translate(Point2(3, 4));
    // Neither the (3, 4) just asked for nor the (5, 6) set before the link is left.
    EXPECT_EQ(t->transform, Transform2());
    t->setTransform(Transform2(0, 1, -1, 0, 7, 8));
    // On a path the rotation is accepted and only the offset (7, 8) is dropped.
    EXPECT_EQ(t->transform, Transform2(0, 1, -1, 0, 0, 0));
    t->setPathLink(nullptr);
    t->translate(Point2(3, 4));
    // After unlinking, moves count from a zero offset: dx is 3, not 7 + 3.
    EXPECT_FLOAT_EQ(t->transform.dx, 3.0f);
    EXPECT_FLOAT_EQ(t->transform.dy, 4.0f);
}

TEST(TextShapeRecord, CopyOfATextOnAPathHasNoLink)
{
    auto path = straightPath({0, 0}, {100, 0});
    auto t = makeText(QStringLiteral("II"), 10, basicShxZTFont());
    t->setPathLink(path.get());
    t->bold = true;
    t->maxWidth = 7;
    t->missingFontName = QStringLiteral("Gone");
    // Laying out before cloning fills the ticks and the outline; otherwise the empty ticks of the
    // copy would prove nothing.
    PathShape *laid = t->toPath();
    ASSERT_TRUE(laid && !laid->prims.isEmpty());
    std::unique_ptr<TextShape> copy(static_cast<TextShape *>(t->clone()));
    EXPECT_EQ(copy->pathLink, nullptr);
    EXPECT_FALSE(copy->testUser(Shape::hasPartner));
    EXPECT_TRUE(copy->characterTicks.isEmpty());
    EXPECT_TRUE(copy->bold);
    EXPECT_FLOAT_EQ(copy->maxWidth, 7.0f);
    EXPECT_EQ(copy->missingFontName, QStringLiteral("Gone"));
    EXPECT_EQ(copy->font.name, QStringLiteral("basic"));
    ASSERT_NE(copy->outline, nullptr);
    // The copy has an outline object of its own with the same content, and it is not stale, so no
    // new layout is needed for it.
    EXPECT_NE(copy->outline, t->outline);
    EXPECT_EQ(copy->outline->prims.size(), t->outline->prims.size());
    EXPECT_FALSE(copy->testState(Shape::outlineStale));
}

TEST(TextShapeRecord, EvaluatedText)
{
    auto t = makeText(QStringLiteral("yyyy"), 10, basicShxZTFont());
    t->evalType = 1;
    {
        VariableTextSwitch off(false);
        EXPECT_EQ(t->evaluatedText(), QStringLiteral("yyyy"));
        t->forceUpperCase = true;
        // Upper case applies to the pattern itself too, even while evaluation is switched off.
        EXPECT_EQ(t->evaluatedText(), QStringLiteral("YYYY"));
    }
    VariableTextSwitch on(true);
    EXPECT_EQ(t->evaluatedText(), QString::number(QDate::currentDate().year()));
    t->evalType = 3;
    t->setText(QStringLiteral("000d"));
    t->forceUpperCase = false;
    // Without installed formatters the pattern itself is shown.
    EXPECT_EQ(t->evaluatedText(), QStringLiteral("000d"));
}

TEST(TextShapeRecord, Properties)
{
    TextShape t;
    ShapePropertyInfo info;
    ASSERT_TRUE(t.propertyInfo(3, &info));
    EXPECT_EQ(info.name, QStringLiteral("Max Width"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Length);
    ASSERT_TRUE(t.propertyInfo(4, &info));
    EXPECT_EQ(info.name, QStringLiteral("Squeeze"));
    EXPECT_FALSE(t.propertyInfo(6, &info));

    float f = -1.0f;
    EXPECT_TRUE(t.getFloatProperty(0, &f));
    // Property 0 is accepted but has no float to give: the call returns true and leaves the -1 in
    // place.
    EXPECT_FLOAT_EQ(f, -1.0f);
    // Both stale marks are cleared so that the new maximum width has to raise them again.
    t.stateFlags &= quint8(~Shape::outlineStale);
    t.squeezeStale = false;
    EXPECT_TRUE(t.setFloatProperty(3, 40.0f));
    EXPECT_FLOAT_EQ(t.maxWidth, 40.0f);
    EXPECT_TRUE(t.testState(Shape::outlineStale));
    EXPECT_TRUE(t.squeezeStale);
    EXPECT_TRUE(t.setIntProperty(4, 0));
    int i = -1;
    EXPECT_TRUE(t.getIntProperty(4, &i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(t.setIntProperty(5, 1));
    EXPECT_TRUE(t.ignoreEmptyVars);
    EXPECT_FALSE(t.setIntProperty(6, 1));
    EXPECT_TRUE(t.setFloatProperty(1, 50.0f));
    // Property 1 is set in percent and stored as a factor: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(t.powerScale, 0.5f);
}
