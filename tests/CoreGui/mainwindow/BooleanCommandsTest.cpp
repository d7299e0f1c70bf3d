// The boolean commands of the Tools menu on the real window: a hole cut out of an outer shape,
// overlapping shapes, and the notice when the two shapes give nothing (no change, no undo step).
#include "LayerWindowFixture.h"

#include "GroupShape.h"
#include "PathShape.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

class BooleanCommandsTest : public LayerWindowTest
{
protected:
    // A fresh preferences folder: a device an earlier window stored brings the simple mode,
    // which hides these commands in favour of the boolean assistant.
    void SetUp() override
    {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        LayerWindowTest::SetUp();
    }
    // A w x h rectangle centred on (x, y).
    Shape *rect(float x, float y, float w, float h)
    {
        auto *r = new RectShape(w, h);
        r->cutSetting = layerCutSetting(0, false);
        r->translate(Point2(x, y));
        CurrentDocument->addShape(r, true);
        return r;
    }
    // Both shapes selected as the user does it, in the order they were drawn.
    void run(const char *action, Shape *first, Shape *second, int *stepsBefore = nullptr)
    {
        child<QAction>("actionSelect")->trigger();
        child<QAction>("actionSelect_All")->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentSelection->shapes, (QVector<Shape *>{first, second}));
        if (stepsBefore)
            *stepsBefore = GlobalUndoManager.undoList.count;
        QAction *a = child<QAction>(action);
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    void emptyDocument()
    {
        CurrentSelection->clear();
        GlobalUndoManager.clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
    }
    // The absolute areas of the result's closed outlines, largest first.
    static std::vector<float> areas(Shape *result)
    {
        std::vector<float> out;
        auto add = [&out](Shape *s) {
            PathShape *p = s->type() == Shape::Kind_Path ? static_cast<PathShape *>(s) : nullptr;
            if (p)
                out.push_back(std::fabs(p->signedArea()));
        };
        if (result->type() == Shape::Kind_Group)
            for (Shape *c = static_cast<GroupShape *>(result)->firstChild(); c; c = c->nextShape())
                add(c);
        else
            add(result);
        std::sort(out.begin(), out.end(), std::greater<float>());
        return out;
    }
};

} // namespace

TEST_F(BooleanCommandsTest, SubtractingAnInnerShapeLeavesTheOutlineWithItsHole)
{
    Shape *outer = rect(50, 50, 20, 20);
    Shape *inner = rect(50, 50, 10, 10);
    run("actionSubtract", outer, inner);
    ASSERT_EQ(CurrentSelection->count(), 1);
    Shape *result = CurrentSelection->shapes.first();
    // The result replaces both operands on the top level.
    EXPECT_EQ(CurrentDocument->firstShape(), result);
    EXPECT_EQ(result->nextShape(), nullptr);
    const std::vector<float> got = areas(result);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], 400.0f, 0.5f);
    EXPECT_NEAR(got[1], 100.0f, 0.5f);
    EXPECT_TRUE(script.questions().isEmpty());
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
}

TEST_F(BooleanCommandsTest, OverlappingShapesCombineByTheirCommand)
{
    const struct
    {
        const char *action;
        float area; // mm²: two 20 x 20 squares 10 mm apart overlap in 10 x 20
    } cases[] = {
        {"actionSubtract", 200.0f},
        {"actionIntersection", 200.0f},
        {"actionUnion", 600.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Shape *a = rect(50, 50, 20, 20);
        Shape *b = rect(60, 50, 20, 20);
        run(c.action, a, b);
        ASSERT_EQ(CurrentSelection->count(), 1);
        const std::vector<float> got = areas(CurrentSelection->shapes.first());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0], c.area, 0.5f);
        GlobalUndoManager.undo();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
        emptyDocument();
    }
    EXPECT_TRUE(script.questions().isEmpty());
}

// Without a result the command used to do nothing at all: now a notice says why, and the
// document, the selection and the undo history stay as they were.
TEST_F(BooleanCommandsTest, ABooleanWithoutResultSaysWhy)
{
    const struct
    {
        const char *action;
        float secondX;
        float secondSize;
        const char *title;
    } cases[] = {
        // A rectangle minus its outward offset: nothing is left.
        {"actionSubtract", 50.0f, 24.0f, "Boolean Subtract"},
        {"actionIntersection", 100.0f, 10.0f, "Boolean Intersection"},
    };
    int notices = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Shape *a = rect(50, 50, 20, 20);
        Shape *b = rect(c.secondX, 50, c.secondSize, c.secondSize);
        int steps = 0;
        run(c.action, a, b, &steps);
        ASSERT_EQ(script.questions().size(), ++notices);
        EXPECT_EQ(script.questions().last().title, QLatin1String(c.title));
        EXPECT_FALSE(script.questions().last().text.isEmpty());
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
        EXPECT_EQ(CurrentSelection->shapes, (QVector<Shape *>{a, b}));
        EXPECT_EQ(GlobalUndoManager.undoList.count, steps);
        emptyDocument();
    }
}
