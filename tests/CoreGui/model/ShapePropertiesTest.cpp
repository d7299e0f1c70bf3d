// The numbered properties every shape offers and their comparison across a selection.
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathFixtures.h"
#include "PolygonShape.h"
#include "PropertyValue.h"
#include "RectShape.h"
#include "ShapePropertyInfo.h"

#include <gtest/gtest.h>

namespace {

// Uses a path because it adds no properties of its own, which leaves the three shared ones at 0 to
// 2. The kind tells which member of minimum and maximum to read: i for integers, f for decimals.
TEST(ShapeProperties, BaseTableDescribesOrderPowerAndLock)
{
    PathShape p;
    EXPECT_EQ(p.propertyCount(), 3);
    ShapePropertyInfo info;
    ASSERT_TRUE(p.propertyInfo(0, &info));
    EXPECT_EQ(info.name, QStringLiteral("Cut Order Priority"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Int);
    EXPECT_EQ(info.minimum.i, -2000000001);
    EXPECT_EQ(info.maximum.i, 2000000000);
    ASSERT_TRUE(p.propertyInfo(1, &info));
    EXPECT_EQ(info.name, QStringLiteral("Power Scale"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Decimal);
    EXPECT_FLOAT_EQ(info.minimum.f, -1.0f);
    EXPECT_FLOAT_EQ(info.maximum.f, 100.0f);
    ASSERT_TRUE(p.propertyInfo(2, &info));
    EXPECT_EQ(info.name, QStringLiteral("Locked"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Bool);
    // Indices on either side of the table are refused by the return value.
    EXPECT_FALSE(p.propertyInfo(3, &info));
    EXPECT_FALSE(p.propertyInfo(-1, &info));
}

TEST(ShapeProperties, ToolLayerOffersOnlyTheLock)
{
    CutSetting tool;
    tool.subLayers.first().type = 5;
    PathShape p;
    p.cutSetting = &tool;
    ShapePropertyInfo info;
    EXPECT_FALSE(p.propertyInfo(0, &info));
    EXPECT_FALSE(p.propertyInfo(1, &info));
    // The lock keeps index 2 although the two before it are refused, so an index means the same on
    // all layers.
    EXPECT_TRUE(p.propertyInfo(2, &info));
}

TEST(ShapeProperties, PowerScaleIsShownInPercent)
{
    PathShape p;
    // 50 percent is stored as the factor 0.5 and read back as 50.
    EXPECT_TRUE(p.setFloatProperty(1, 50));
    EXPECT_FLOAT_EQ(p.powerScale, 0.5f);
    float v = 0;
    EXPECT_TRUE(p.getFloatProperty(1, &v));
    EXPECT_FLOAT_EQ(v, 50);
}

TEST(ShapeProperties, AcceptedIndicesNotifyEvenWhenNothingChanges)
{
    CutSetting layer;
    PathShape p;
    p.cutSetting = &layer;
    p.cutOrder = 3;
    // Clears every trace of earlier changes, so the flags checked below come from the setter.
    p.clearChanged();
    p.stateFlags = 0;
    // True means that the index is known, not that a value was stored. The shape and its layer are
    // marked as changed all the same.
    EXPECT_TRUE(p.setFloatProperty(0, 99));   // the order is an integer: nothing stored
    EXPECT_EQ(p.cutOrder, 3);
    EXPECT_TRUE(p.testUser(Shape::changed));
    EXPECT_TRUE(layer.modified);
    EXPECT_TRUE(p.testState(Shape::outlineStale | Shape::boundsStale));
    EXPECT_FALSE(p.testState(Shape::inverseStale));

    EXPECT_TRUE(p.setIntProperty(0, 8));
    EXPECT_EQ(p.cutOrder, 8);
    // Any value other than zero locks the shape; the 5 is read back as 1.
    EXPECT_TRUE(p.setIntProperty(2, 5));
    EXPECT_TRUE(p.testUser(Shape::locked));
    // Starts at a value the getter would not return, so it has to be written.
    int locked = -1;
    EXPECT_TRUE(p.getIntProperty(2, &locked));
    EXPECT_EQ(locked, 1);
    // A path has nothing beyond index 2, so both setters refuse 3.
    EXPECT_FALSE(p.setIntProperty(3, 1));
    EXPECT_FALSE(p.setFloatProperty(3, 1));
}

TEST(ShapeProperties, ShareOverPlainShapes)
{
    PathShape a;
    PathShape b;
    a.cutOrder = 2;
    b.cutOrder = 2;
    const QVector<Shape *> both{&a, &b};
    EXPECT_TRUE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 2), both));
    b.cutOrder = 3;
    EXPECT_FALSE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 2), both));
    // Both shapes still have the default factor of 1, which is compared as 100 percent.
    EXPECT_TRUE(Shape::shapesShareProperty(1, PropertyValue::fromFloat(2, 100), both));
    a.setUser(Shape::locked, true);
    // One locked shape among two is enough to break the agreement, while the locked one alone
    // agrees.
    EXPECT_FALSE(Shape::shapesShareProperty(2, PropertyValue::fromInt(0, 1), both));
    EXPECT_TRUE(Shape::shapesShareProperty(2, PropertyValue::fromInt(0, 1), {&a}));
    // With no shapes there is nothing to disagree, so any value matches, even 77.
    EXPECT_TRUE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 77), {}));
}

TEST(ShapeProperties, ShareLooksIntoGroupsForTheBaseProperties)
{
    auto *inner = new GroupShape();
    // Kept as a plain pointer to change it later; the inner group owns it from the next line on.
    PathShape *deep = makeSquare().release();
    inner->addChild(deep, false);
    GroupShape group;
    group.addChild(makeSquare().release(), false);
    group.addChild(inner, false);
    PathShape loose;
    const QVector<Shape *> list{&group, &loose};
    EXPECT_TRUE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 0), list));
    // Changing one path two levels down spoils the agreement of the whole list.
    deep->cutOrder = 1;
    EXPECT_FALSE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 0), list));
    deep->cutOrder = 0;
    inner->cutOrder = 1;   // a nested group itself counts too
    EXPECT_FALSE(Shape::shapesShareProperty(0, PropertyValue::fromInt(1, 0), list));

    RectShape rect(10, 10);
    // Index 3 lies beyond the shared properties, and a group of plain paths has no length of 10 to
    // offer there. The rectangle does.
    EXPECT_FALSE(Shape::shapesShareProperty(3, PropertyValue::fromFloat(3, 10), {&group}));
    EXPECT_TRUE(Shape::shapesShareProperty(3, PropertyValue::fromFloat(3, 10), {&rect}));
}

TEST(ShapeProperties, ShareOfKindPropertiesComparesKindAndValue)
{
    RectShape r1(10, 10);
    RectShape r2(10, 20);
    PolygonShape poly(5, 5, 6);
    // The rectangles agree at index 3, where both have 10, but not at index 4, where it is 10
    // against 20.
    EXPECT_TRUE(Shape::shapesShareProperty(3, PropertyValue::fromFloat(3, 10), {&r1, &r2}));
    EXPECT_FALSE(Shape::shapesShareProperty(4, PropertyValue::fromFloat(3, 10), {&r1, &r2}));
    EXPECT_TRUE(Shape::shapesShareProperty(5, PropertyValue::fromInt(1, 6), {&poly}));
    // The rectangle's index 5 is a length, not an integer.
    EXPECT_FALSE(Shape::shapesShareProperty(5, PropertyValue::fromInt(1, 6), {&poly, &r1}));
    PathShape p;
    // The path has no index 3 at all, and a shape without the property counts as a mismatch
    // instead of being skipped.
    EXPECT_FALSE(Shape::shapesShareProperty(3, PropertyValue::fromFloat(3, 10), {&r1, &p}));
}

} // namespace
