/*
 * Runs ShapeCutter over small scenes and checks into which result list a shape or piece falls. The
 * fixture swaps the global vectorLayers for 32 settings of its own and puts the old content back
 * at the end. A scene goes through cut(), which appends the cutting path to the targets before
 * setCutter and run. The tests then read the lists, and the destructor frees the shapes in them.
 */
#include "BitmapShape.h"
#include "GeometryFixtures.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "ShapeCutter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CutterFixture : testing::Test
{
    CutterFixture()
    {
        saved = vectorLayers;
        vectorLayers.clear();
        // vectorLayers keeps the addresses of elements of palette, so palette must not grow from
        // here on, or the global list would point at freed memory.
        for (TestLayer &l : palette)
            vectorLayers.append(&l.setting);
        fill.setting.subLayers[0].type = 1;
    }
    ~CutterFixture() override
    {
        vectorLayers = saved;
        for (auto *list : {&cutter.insideWhole, &cutter.outsideWhole, &cutter.insidePieces,
                           &cutter.outsidePieces})
            qDeleteAll(*list);
        // Both halves of a pair are deleted, so no shape may stand in two pairs; it would be freed
        // twice.
        for (auto *list : {&cutter.insideMasked, &cutter.outsideMasked})
            for (const auto &pair : *list) {
                delete pair.first;
                delete pair.second;
            }
    }
    PathShape *path(PathShape *p, CutSetting *s = nullptr)
    {
        p->cutSetting = s ? s : &line.setting;
        return shapes.add(p);
    }
    void cut(QVector<Shape *> targets, PathShape *by)
    {
        targets.append(by);
        cutter.setCutter(targets);
        cutter.run();
    }

    std::vector<TestLayer> palette = [] {
        std::vector<TestLayer> l;
        for (int i = 0; i < 32; ++i)
            l.emplace_back(i);
        return l;
    }();
    TestLayer line{1};
    TestLayer fill{2};
    QVector<CutSetting *> saved;
    OwnedShapes shapes;
    ShapeCutter cutter;
};

TEST_F(CutterFixture, ShapesGoToTheListOfTheirSide)
{
    // The line runs from x = -5 to 15 at half the square's height and is cut at x = 0 and x = 10:
    // 10 mm inside and 5 mm outside at either end.
    PathShape *crossing = path(newLine({-5, 5}, {15, 5}));
    PathShape *inner = path(newSquare(2, 2, 2));
    PathShape *far = path(newSquare(50, 50, 2));
    cut({crossing, inner, far}, path(newSquare(0, 0, 10)));
    EXPECT_TRUE(cutter.cutterIsSimple);
    ASSERT_EQ(cutter.insidePieces.size(), 1) << "the middle of the line";
    EXPECT_EQ(cutter.outsidePieces.size(), 2) << "both ends, apart";
    EXPECT_EQ(cutter.insideWhole.size(), 1);
    EXPECT_EQ(cutter.outsideWhole.size(), 1);
    for (Shape *s : cutter.insideWhole + cutter.outsideWhole)
        EXPECT_TRUE(s != inner && s != far) << "copies, not the shapes";
    const Rect2 middle = cutter.insidePieces.at(0)->boundingBox();
    EXPECT_NEAR(middle.x, 0, 1e-4f);
    EXPECT_NEAR(middle.right(), 10, 1e-4f);
}

TEST_F(CutterFixture, FilledShapesOfOneSettingGiveOneResultOnEachSide)
{
    // Each square straddles one side of the cutter: a covers x from -5 to 3, b from 6 to 14. Cut
    // one by one they would leave two pieces on each side, so a size of 1 shows that they were
    // merged.
    PathShape *a = path(newSquare(-5, 2, 8), &fill.setting);
    PathShape *b = path(newSquare(6, 2, 8), &fill.setting);
    cut({a, b}, path(newSquare(0, 0, 10)));
    ASSERT_EQ(cutter.insidePieces.size(), 1);
    ASSERT_EQ(cutter.outsidePieces.size(), 1);
    EXPECT_EQ(cutter.insidePieces.at(0)->cutSetting, &fill.setting);
    EXPECT_EQ(cutter.outsidePieces.at(0)->cutSetting, &fill.setting);
    EXPECT_TRUE(cutter.filled.isEmpty());
}

TEST_F(CutterFixture, BitmapAcrossTheCutterLiesOnBothSidesWithItsMask)
{
    auto *bitmap = new BitmapShape;
    QImage image(10, 10, QImage::Format_Grayscale8);
    image.fill(128);
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    shapes.add(bitmap);
    const Rect2 box = bitmap->boundingBox();
    // Puts the cutter's left side on the bitmap's vertical centre line and its other sides beyond
    // the bitmap, so one half lies inside.
    PathShape *by = path(newSquare(box.x + box.width / 2, box.y - 1, box.width + 2));
    cut({bitmap}, by);
    ASSERT_EQ(cutter.insideMasked.size(), 1);
    ASSERT_EQ(cutter.outsideMasked.size(), 1);
    EXPECT_EQ(cutter.insideMasked.at(0).second->cutSetting, &palette[30].setting);
    EXPECT_EQ(cutter.outsideMasked.at(0).second->type(), Shape::Kind_Group);
    EXPECT_NE(cutter.insideMasked.at(0).first, cutter.outsideMasked.at(0).first);

    // cropped already: left alone
    ShapeCutter again;
    bitmap->mask = by;
    again.setCutter({bitmap, by});
    again.run();
    bitmap->mask = nullptr;
    EXPECT_TRUE(again.insideMasked.isEmpty() && again.outsideWhole.isEmpty()
                && again.insideWhole.isEmpty());
}

} // namespace
