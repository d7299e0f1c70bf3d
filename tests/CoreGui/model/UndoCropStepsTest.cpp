// Clipping a bitmap with a shape and releasing the clip.
#include "DesignFixture.h"
#include "UndoApplyCropToImage.h"
#include "UndoRemoveCropFromImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CropSteps : public DesignFixture
{
};

TEST_F(CropSteps, RemovingAndApplyingACropRoundTrip)
{
    bitmap->transform.translate(Point2(3, 4));
    bitmap->invalidate();
    const std::string moved = designState();

    auto remove = std::make_unique<UndoRemoveCropFromImage>(bitmap, mask);
    EXPECT_EQ(remove->name(), QStringLiteral("Remove Crop from Image"));
    EXPECT_EQ(bitmap->mask, nullptr);
    EXPECT_EQ(mask->usedBy, nullptr);
    EXPECT_FALSE(mask->testUser(Shape::linkedPartner));
    EXPECT_EQ(doc.linkedShape(bitmap), nullptr);
    EXPECT_EQ(window.take(), (QVector<int>{LE_SelectionGeometryChanged, LE_ShapesModified}));
    const std::string unlinked = designState();
    remove->undo();
    EXPECT_EQ(designState(), moved);
    EXPECT_EQ(doc.linkedShape(bitmap), mask);
    remove->redo();
    EXPECT_EQ(designState(), unlinked);

    // Clip again after moving the bitmap: undo gives back the transform of that moment.
    const Transform2 before = bitmap->transform;
    bitmap->transform.translate(Point2(1, 0));
    const Transform2 atApply = bitmap->transform;
    UndoApplyCropToImage apply(bitmap, mask);
    EXPECT_EQ(apply.name(), QStringLiteral("Apply Crop to Image"));
    EXPECT_EQ(bitmap->mask, mask);
    EXPECT_EQ(mask->usedBy, bitmap);
    EXPECT_EQ(doc.linkedShape(bitmap), mask);
    bitmap->transform.translate(Point2(5, 5));
    apply.undo();
    EXPECT_EQ(bitmap->transform.dx, atApply.dx);
    EXPECT_EQ(bitmap->mask, nullptr);
    EXPECT_EQ(mask->usedBy, nullptr);
    apply.redo();
    EXPECT_EQ(doc.linkedShape(bitmap), mask);
    apply.undo();
    bitmap->setTransform(before);
    remove->undo();
    EXPECT_EQ(designState(), moved);
}

} // namespace
