#include "SelectionToolFixture.h"

#include "ProjectFile.h"

// As a new user: open a project of two rectangles, click one, band both, drag them 10 mm to
// the right by a corner, then undo and redo the drag.
TEST_F(SelectionToolTest, OpenSelectDragUndoRedo)
{
    ASSERT_TRUE(ProjectFile::readProjectFile(
            doc, QStringLiteral(ZT_CANVAS_TEST_DATA "/two-rects.ztrl2")))
            << doc.loadMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(doc.shapes.count, 2);
    Shape *a = doc.firstShape();
    Shape *b = a->nextShape();
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
    expectBox(b, Rect2(130, 95, 20, 10), 1e-4f);

    click(Point2(90, 100));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a}));

    dragAlong(Point2(85, 125), Point2(155, 80));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a, b}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select objects"));

    press(Point2(90, 90));
    for (float x = 91; x <= 100; x += 1)
        drag(Point2(x, 90));
    release(Point2(100, 90));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Move selection"));
    expectBox(a, Rect2(100, 90, 20, 20), 1e-4f);
    expectBox(b, Rect2(140, 95, 20, 10), 1e-4f);

    GlobalUndoManager.undo();
    expectBox(a, Rect2(90, 90, 20, 20), 1e-4f);
    expectBox(b, Rect2(130, 95, 20, 10), 1e-4f);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({a, b}));

    GlobalUndoManager.redo();
    expectBox(a, Rect2(100, 90, 20, 20), 1e-4f);
    expectBox(b, Rect2(140, 95, 20, 10), 1e-4f);
}
