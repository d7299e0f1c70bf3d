// The two small notifications of a changed shape: an outline change that keeps the bounds, and
// centring a shape on a point unless Shift is held.
#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the given modifier keys for as long as the object lives. The release sits in the
// destructor, so a test that stops early does not leave Shift held for the next one.
struct HeldKeys
{
    explicit HeldKeys(Qt::KeyboardModifiers keys) { KeyboardModifiers::hold(keys); }
    ~HeldKeys() { KeyboardModifiers::release(); }
};

TEST(ShapeModified, MarksTheOutlineStaleAndLeavesTheBoundsAlone)
{
    std::unique_ptr<RectShape> rect(rectOn(nullptr, 0, 0));
    // Makes the bounds once, so that clearing the flags on the next line describes a shape that
    // really is up to date.
    rect->boundingBox();
    rect->stateFlags = 0;
    rect->clearChanged();
    rect->markModified();
    // Comparing with the mask itself demands every one of its bits, not just some of them. The
    // next check demands that none of the other mask's bits is set.
    EXPECT_EQ(rect->stateFlags & 0x1a, 0x1a);
    EXPECT_EQ(rect->stateFlags & 0x60, 0);
    EXPECT_TRUE(rect->testUser(Shape::changed));

    // Bounds that were stale stay stale and are made again on demand.
    rect->halfWidth = 10;
    rect->stateFlags = Shape::boundsStale;
    rect->markModified();
    EXPECT_TRUE(rect->testState(Shape::boundsStale));
    // Twice the half width of 10 written above, so the box was made anew.
    EXPECT_FLOAT_EQ(rect->boundingBox().width, 20);
}

TEST(ShapeModified, AnArraySourceTellsItsArray)
{
    TestLayer layer(1);
    std::unique_ptr<RectShape> rect(rectOn(&layer, 0, 0));
    std::unique_ptr<RectShape> owner(rectOn(nullptr, 0, 0));
    rect->ownerArray = owner.get();
    // Brings the owner's bounds up to date first, so the stale flag found afterwards comes from
    // the notification. A plain rectangle serves as the array here.
    owner->boundingBox();
    rect->markModified();
    EXPECT_TRUE(owner->testState(Shape::boundsStale));
    EXPECT_TRUE(layer.setting.modified);
    // The owner is destroyed before the rectangle, being declared later, so the pointer must not
    // remain.
    rect->ownerArray = nullptr;
}

struct CentreCase
{
    const char *name;
    Qt::KeyboardModifiers held;
    Point2 point;
    Point2 expectedCentre;
};

// The case with Ctrl shows that Shift alone holds the shape back, not just any key.
class ShapeCentreOn : public testing::TestWithParam<CentreCase> {};

TEST_P(ShapeCentreOn, MovesTheBoxCentreOntoThePoint)
{
    const CentreCase &c = GetParam();
    HeldKeys keys(c.held);
    // A 10 x 10 box centred at (10, 10).
    std::unique_ptr<RectShape> rect(rectOn(nullptr, 5, 5));
    rect->centreOn(c.point);
    const Rect2 b = rect->boundingBox();
    // The box gives a corner and a size, so its centre is the corner plus half the size.
    EXPECT_FLOAT_EQ(b.x + b.width / 2, c.expectedCentre.x);
    EXPECT_FLOAT_EQ(b.y + b.height / 2, c.expectedCentre.y);
}

const CentreCase centreCases[] = {
    {"OnTheOrigin", Qt::NoModifier, {0, 0}, {0, 0}},
    {"OnAnyPoint", Qt::ControlModifier, {-3, 40}, {-3, 40}},
    {"ShiftHeldLeavesItWhereItIs", Qt::ShiftModifier, {0, 0}, {10, 10}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShapeCentreOn, testing::ValuesIn(centreCases),
                         [](const testing::TestParamInfo<CentreCase> &info) {
                             // Becomes part of the test's name, so the case names have to be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
