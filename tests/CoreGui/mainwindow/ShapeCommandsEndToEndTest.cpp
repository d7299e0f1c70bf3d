// As a new user would: two rectangles dragged out on the canvas, selected, converted to
// paths, aligned and grouped from the menu actions, then undone step by step to the drawing.
#include "EditWindow.h"
#include "LayerWindowFixture.h"

#include "DocumentFixtures.h"

#include <QAction>
#include <QMouseEvent>
#include <QTest>

namespace {

void drag(EditWindow *canvas, Point2 from, Point2 to)
{
    const Point2 a = canvas->worldToScreen(from);
    const Point2 b = canvas->worldToScreen(to);
    const QPoint pa(qRound(a.x), qRound(a.y)), pb(qRound(b.x), qRound(b.y));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pa);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = pa + (pb - pa) * k / 4;
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, pb);
}

} // namespace

TEST_F(LayerWindowTest, DrawConvertAlignGroupAndUndoToTheDrawing)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    auto trigger = [&](const char *name) {
        QAction *action = child<QAction>(name);
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    };
    trigger("actionRectangle");
    drag(canvas, Point2(20, 20), Point2(40, 30));
    trigger("actionRectangle");
    drag(canvas, Point2(60, 50), Point2(90, 80));
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    trigger("actionSelect");
    trigger("actionSelect_All");
    ASSERT_EQ(CurrentSelection->count(), 2);
    const QStringList drawn = documentState(*CurrentDocument);

    trigger("actionConvert_to_Path");
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        EXPECT_EQ(s->type(), Shape::Kind_Path);
    trigger("actionAlign_Left");
    float left = -1;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
        if (left < 0)
            left = s->boundingBox().x;
        EXPECT_NEAR(s->boundingBox().x, left, 0.01);
    }
    trigger("actionGroup");
    ASSERT_EQ(CurrentDocument->firstShape()->type(), Shape::Kind_Group);
    EXPECT_EQ(CurrentDocument->firstShape()->nextShape(), nullptr);

    for (int k = 0; k < 3; ++k)
        trigger("actionUndo");
    EXPECT_EQ(documentState(*CurrentDocument), drawn);
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        EXPECT_EQ(s->type(), Shape::Kind_Rect);
}
