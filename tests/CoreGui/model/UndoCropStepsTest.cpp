// Clipping a bitmap with a shape and releasing the clip.
#include "BitmapFixtures.h"
#include "DesignFixture.h"
#include "UndoApplyCropToImage.h"
#include "UndoFlattenImageCrop.h"
#include "UndoRemoveCropFromImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes a mask off a bitmap, puts it back and bakes it into the pixels, checking each result and
// the way back from it. Every step here performs its change in its constructor, so the checks
// right after construction see the finished edit, and undo() and redo() are then called on the
// step itself. Whole designs are compared as designState() strings taken at known moments. The
// clip is checked from both ends, in bitmap->mask and mask->usedBy, and as a pair in the document
// through linkedShape().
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
    // This later move must be thrown away by undo: dx returns to atApply.dx, not to that value
    // plus 5.
    bitmap->transform.translate(Point2(5, 5));
    apply.undo();
    EXPECT_EQ(bitmap->transform.dx, atApply.dx);
    EXPECT_EQ(bitmap->mask, nullptr);
    EXPECT_EQ(mask->usedBy, nullptr);
    apply.redo();
    EXPECT_EQ(doc.linkedShape(bitmap), mask);
    apply.undo();
    // apply.undo() leaves the bitmap where it was when the crop was applied, 1 to the side of
    // where remove left it. The older transform is put back by hand, or the state after
    // remove->undo() could not equal moved.
    bitmap->setTransform(before);
    remove->undo();
    EXPECT_EQ(designState(), moved);
}

TEST_F(CropSteps, FlatteningBakesTheCropAndUndoBringsItAllBack)
{
    // 80 x 40 pixels at 2000 dots per metre: 40 x 20 mm, centred on the origin; the mask is
    // a 10 x 10 mm square whose centre lies at (5, 2).
    auto *image = new BitmapShape();
    image->cutSetting = &layer.setting;
    ASSERT_TRUE(image->setImage(rampImage(80, 40, 2000), false, false, false));
    names.insert(image, QStringLiteral("img"));
    doc.addShape(image, true);
    Shape *square = rectOn(&layer, 0, -3);
    names.insert(square, QStringLiteral("sq"));
    doc.addShape(square, true);
    // Declared before step, so it is destroyed after it, when the flattening has already been
    // undone and the mask is linked again.
    UndoApplyCropToImage crop(image, square);
    selection.assign({r1});
    const std::string before = designState();
    const Transform2 placed = image->transform;
    const Rect2 maskBox = square->boundingBox();

    auto step = std::make_unique<UndoFlattenImageCrop>(image);
    EXPECT_EQ(step->name(), QStringLiteral("Flatten Image Mask"));
    EXPECT_EQ(image->sourceImage->dotsPerMeterX(), 2000);
    // 10 mm at 2 dots per mm, give or take the pixel an outline edge falls on.
    EXPECT_NEAR(image->sourceImage->width(), 20, 1);
    EXPECT_NEAR(image->sourceImage->height(), 20, 1);
    const Rect2 now = image->boundingBox();
    EXPECT_NEAR(now.x + now.width / 2, maskBox.x + maskBox.width / 2, 0.5);
    EXPECT_NEAR(now.y + now.height / 2, maskBox.y + maskBox.height / 2, 0.5);
    EXPECT_EQ(image->mask, nullptr);
    // Flattening takes the mask out of the document as well as off the bitmap, so the top-level
    // chain is searched for its address.
    bool maskInDesign = false;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        maskInDesign |= s == square;
    EXPECT_FALSE(maskInDesign);

    step->undo();
    EXPECT_EQ(image->sourceImage->width(), 80);
    EXPECT_EQ(image->sourceImage->height(), 40);
    EXPECT_EQ(image->transform.dx, placed.dx);
    EXPECT_EQ(image->mask, square);
    EXPECT_EQ(doc.linkedShape(image), square);
    // Undo leaves the bitmap selected beside r1, though r1 alone was selected before. The
    // selection is therefore set back by hand before the whole state is compared.
    EXPECT_EQ(selected(), QStringLiteral("r1 img"));
    selection.assign({r1});
    EXPECT_EQ(designState(), before);

    step->redo();
    EXPECT_NEAR(image->sourceImage->width(), 20, 1);
    EXPECT_EQ(image->mask, nullptr);
    step->undo();
    EXPECT_EQ(image->sourceImage->width(), 80);
}

} // namespace
