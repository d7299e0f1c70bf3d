// The window's cylinder-correction check and the valid area it shows as one undo step.
#include "CylinderCorrectionCheck.h"

#include "DeviceProfile.h"
#include "Protocol_Dummy.h"
#include "RectShape.h"
#include "ShapeStepFixture.h"

#include <gtest/gtest.h>

namespace {

// Calls CylinderCorrectionCheck::check on a dummy protocol whose support for the correction can be
// switched per case, and then showValidArea on the document of ShapeStepFixture. The first two
// tests hand check a profile, a correction setting and a 400 x 300 bed, and read the return value
// together with the rectangle it fills in. The last test skips the check: it passes a known
// rectangle to the global undo manager and compares the document's state before the step and after
// its undo.
class CylinderDummy : public Protocol_Dummy
{
public:
    bool SupportsCylinderCorrection() override { return supported; }
    bool supported = true;
};

using CylinderValidArea = ShapeStepFixture;

} // namespace

TEST(CylinderCorrectionCheck, NothingToCheckWithoutAnActiveCorrection)
{
    DeviceProfile profile;
    const struct
    {
        const char *name;
        bool protocol, supported, enabled;
    } cases[] = {{"no machine", false, true, true}, {"not offered", true, false, true}, {"switched off", true, true, false}};
    // Each row turns off just one of the three conditions, so a result of 0 can be put down to
    // that one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CylinderDummy p;
        p.SetDeviceProfile(&profile);
        p.supported = c.supported;
        p.SetCylinderCorrection(c.enabled, 0, 50.0f, 100.0f, true);
        // A filled rectangle to start with tells an untouched result from one that was reset: the
        // width of 3 must survive the call.
        Rect2 valid(1, 2, 3, 4);
        EXPECT_EQ(CylinderCorrectionCheck::check(c.protocol ? &p : nullptr, {}, valid, true, 400, 300), 0);
        EXPECT_EQ(valid.width, 3.0f) << "left alone";
    }
}

TEST(CylinderCorrectionCheck, AForcedCheckGivesTheReachableAreaOnTheBed)
{
    DeviceProfile profile;
    CylinderDummy p;
    p.SetDeviceProfile(&profile);
    p.SetCylinderCorrection(true, 0, 50.0f, 100.0f, true);
    RectShape design(20, 10);
    Rect2 valid;
    ASSERT_EQ(CylinderCorrectionCheck::check(&p, {&design}, valid, true, 400, 300), 1);
    // Curving along X: a span of X over the bed's whole height.
    EXPECT_GT(valid.width, 0.0f);
    EXPECT_EQ(valid.y, 0.0f);
    EXPECT_EQ(valid.height, 300.0f);
}

TEST_F(CylinderValidArea, TheAreaIsOneSelectedRectangleThatUndoesAway)
{
    place(QStringLiteral("a"), 0);
    // Taken after shape "a" is placed, so the undo has to remove the rectangle and keep "a".
    const std::string before = state();
    UndoNode *step = CylinderCorrectionCheck::showValidArea(GlobalUndoManager, Rect2(10, 20, 40, 30));
    ASSERT_TRUE(step);
    EXPECT_EQ(GlobalUndoManager.newestUndo(), step);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Show Valid Correction Area"));
    Shape *area = doc.lastShape();
    // Comparing the whole selection also proves that "a" is not selected along with the new area.
    ASSERT_EQ(selection.shapes, QVector<Shape *>{area});
    const Rect2 b = area->boundingBox();
    EXPECT_NEAR(b.x, 10.0f, 1e-3f);
    EXPECT_NEAR(b.y, 20.0f, 1e-3f);
    EXPECT_NEAR(b.width, 40.0f, 1e-3f);
    EXPECT_NEAR(b.height, 30.0f, 1e-3f);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}
