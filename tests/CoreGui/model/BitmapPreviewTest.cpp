/*
 * Checks which of three stored sizes, full, quarter or eighth, a bitmap's preview uses at a given
 * zoom, and that changing a property renews it.
 */
#include "BitmapFixtures.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <limits>

TEST(BitmapPreview, ZoomPicksThePreviewSize)
{
    BitmapShape b;
    ASSERT_TRUE(b.setImage(rampImage(80, 40, 2000), false, false, false));
    struct Row { double zoom; QSize size; };
    // The limits belong to the larger size: 0.125 already takes the quarter preview and 0.25 the
    // full one. NaN compares false with everything and ends at full size.
    const Row rows[] = {
        {0.05, QSize(10, 5)},
        {0.125, QSize(20, 10)},
        {0.2, QSize(20, 10)},
        {0.25, QSize(80, 40)},
        {3.0, QSize(80, 40)},
        {std::numeric_limits<double>::quiet_NaN(), QSize(80, 40)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.zoom);
        EXPECT_EQ(b.previewPixmap(r.zoom).size(), r.size);
    }
}

TEST(BitmapPreview, TinyImagesFallBackToTheLargerPreview)
{
    BitmapShape b;
    ASSERT_TRUE(b.setImage(rampImage(6, 3, 2000), false, false, false));
    // An eighth of 3 rows rounds to none: the eighth preview is the quarter one.
    EXPECT_EQ(b.previewPixmap(0.01).size(), QSize(2, 1));
    EXPECT_EQ(b.previewPixmap(0.2).size(), QSize(2, 1));
}

TEST(BitmapPreview, APropertyChangeShowsInTheNextPreview)
{
    BitmapShape b;
    ASSERT_TRUE(b.setImage(rampImage(16, 16, 2000), false, false, false));
    // Taking a preview first makes sure that one exists which the change has to replace.
    const QImage before = b.previewPixmap(1.0).toImage();
    ASSERT_TRUE(b.setFloatProperty(5, 60.0f));
    const QImage after = b.previewPixmap(1.0).toImage();
    EXPECT_NE(before, after);
}
