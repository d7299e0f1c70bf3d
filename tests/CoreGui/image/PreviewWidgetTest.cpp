// The preview widget offscreen: the fitted view and the device's mirroring, the steps of the
// progressive drawing and how paints and the timer share them out, the rectangle the left
// button drags, panning and the wheel.
#include "RasterFixture.h"

#include "BitmapShape.h"
#include "PreviewWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// Feeds shapes and synthetic mouse, wheel and paint events to one 400 x 300 widget and compares
// its view, step counts and pixels with values worked out by hand. setShapes comes before the
// conversions and the events, since its fit sets the scale between units and pixels that the
// expected numbers rest on. toWidget and toDesign then convert between the two, and grab paints at
// once without an event loop. The mirror flags and the wheel direction are set through the
// fixture's prefs.
class PreviewWidgetTest : public RasterFixture
{
protected:
    PreviewWidgetTest() { widget.resize(400, 300); }

    // The delta goes in as the vertical angle delta, where 120 is one notch of a common wheel.
    void wheel(int delta, QPointF at = QPointF(200, 150))
    {
        QWheelEvent e(at, widget.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &e);
    }
    // QTest's move only moves the cursor of a shown window; the widget gets the event itself.
    void move(QPoint to, Qt::MouseButtons held)
    {
        // In a move event no button changes, so the button is NoButton and the ones kept down go
        // in held; without them a drag would look like plain hovering.
        QMouseEvent e(QEvent::MouseMove, QPointF(to), widget.mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &e);
    }
    // One path of n line segments zigzagging over 200 x 100 units.
    PathShape *zigzag(int n, TestLayer *on)
    {
        // Vertex i lies at x = 200 * i / n, at y 0 for even i and 100 for odd. Primitive i joins
        // vertices i and i + 1, so n segments need n + 1 vertices and form one chain without
        // jumps: n steps.
        auto *p = new PathShape;
        QVector<PathVertex> v;
        QVector<PathPrim> prims;
        for (int i = 0; i <= n; ++i)
            v.append(PathVertex(Point2(200.0f * i / n, (i % 2) ? 100.0f : 0.0f)));
        for (int i = 0; i < n; ++i)
            prims.append(PathPrim{PathPrim::Line, i, i + 1});
        p->verts = v;
        p->prims = prims;
        p->cutSetting = &on->setting;
        return keep(p);
    }

    // Destroyed before the base class's destructor runs, so the widget is gone before the shapes
    // are deleted and the earlier preferences return.
    PreviewWidget widget;
    QList<Shape *> list;
};

TEST_F(PreviewWidgetTest, FitsTheShapesAndFollowsTheDeviceMirror)
{
    // 200 x 100 units in 400 x 300 pixels: 2 pixels a unit, times the zoom of 0.92 = 1.84;
    // the origin lies 100 and 50 units from the centre (200, 150).
    struct Case
    {
        const char *name;
        bool mirrorX, mirrorY;
        QPointF origin;
    };
    // Unmirrored, the origin is at x = 200 - 100 * 1.84 = 16 and y = 150 + 50 * 1.84 = 242. A
    // mirror flips the sign of its own offset only: 200 + 184 = 384, or 150 - 92 = 58.
    const Case cases[] = {
        {"plain: y up", false, false, {16, 242}},
        {"MirrorX", true, false, {384, 242}},
        {"MirrorY", false, true, {16, 58}},
    };
    list = {polyline({{0, 0}, {200, 0}, {200, 100}}, &line)};
    for (const Case &c : cases) {
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        widget.setShapes(&list, true);
        const QPointF o = widget.toWidget(Point2(0, 0));
        EXPECT_NEAR(o.x(), c.origin.x(), 1e-3) << c.name;
        EXPECT_NEAR(o.y(), c.origin.y(), 1e-3) << c.name;
        EXPECT_NEAR(widget.pixelSize, 1 / 1.84, 1e-5) << c.name;
    }
    // No shapes: a 100 x 100 area round (50, 50), 2.76 pixels a unit.
    QList<Shape *> none;
    // The last case left mirrorY on, which would put the origin at y = 150 - 138 = 12 instead of
    // the 288 expected below.
    prefs.mirrorX = prefs.mirrorY = false;
    widget.setShapes(&none, true);
    EXPECT_NEAR(widget.toWidget(Point2(50, 50)).x(), 200, 1e-3);
    EXPECT_NEAR(widget.toWidget(Point2(0, 0)).y(), 150 + 50 * 2.76, 1e-3);
}

TEST_F(PreviewWidgetTest, OnlyTheFirstListOrAFitMovesTheView)
{
    list = {square(0, 0, 100, &line)};
    // No fit is asked for, yet the first list gets one, as there is no earlier view to keep.
    widget.setShapes(&list, false);
    EXPECT_TRUE(widget.fitted);
    const Point2 centre = widget.viewCenter;
    QList<Shape *> other = {square(500, 500, 10, &line)};
    widget.setShapes(&other, false);
    EXPECT_EQ(widget.viewCenter, centre);
    // The same list again, now with a fit: the centre moves to that of the square from 500 to 510.
    widget.setShapes(&other, true);
    EXPECT_EQ(widget.viewCenter, Point2(505, 505));
}

TEST_F(PreviewWidgetTest, StepsCountJumpsAndDrawnPrimitivesOfShownPaths)
{
    TestLayer hidden(5);
    hidden.setting.subLayers.first().numPasses = 0;
    // The first square starts at the origin: no jump, four lines. The second is one jump
    // and four lines; the one on a layer of no passes counts nothing.
    list = {square(0, 0, 10, &line), square(50, 0, 10, &line), square(90, 0, 10, &hidden)};
    widget.setShapes(&list, true);
    EXPECT_EQ(widget.totalSteps, 9);
    // Nine steps are few enough for a single paint, so none are left over for the timer.
    widget.grab();
    EXPECT_EQ(widget.stepsDrawn, 9);
}

TEST_F(PreviewWidgetTest, ManySegmentsAppearOverSeveralPaintsKeepingWhatWasDrawn)
{
    list = {zigzag(50000, &line)};
    widget.sliceMs = 1;   // short slices, so the count of paints does not hang on the machine's speed
    widget.pathColor = QColor(255, 0, 255);
    widget.setShapes(&list, true);
    ASSERT_EQ(widget.totalSteps, 50000);
    // One grab is one paint and so one slice. No event loop runs in this test, so the timer cannot
    // add steps between the counts.
    widget.grab();
    int previous = widget.stepsDrawn;
    EXPECT_GT(previous, 0);
    EXPECT_LT(previous, widget.totalSteps);
    // The first segment, from (0, 0) to (0.004, 100), drawn in the first slice, stays.
    const QPoint first = widget.toWidget(Point2(0, 50)).toPoint();
    int paints = 1;
    QImage last;
    while (widget.stepsDrawn < widget.totalSteps) {
        last = widget.grab().toImage();
        // Every paint has to make progress. The assertion also ends the test if one does not,
        // where the loop would otherwise run for ever.
        ASSERT_GT(widget.stepsDrawn, previous) << "paint " << paints;
        previous = widget.stepsDrawn;
        ++paints;
    }
    EXPECT_GT(paints, 2);
    EXPECT_EQ(widget.stepsDrawn, widget.totalSteps);
    // The path is magenta: much red tells it from a dark background and little green from a light
    // one. The pixel comes from the last paint, so it also shows that later slices did not wipe
    // the first.
    const QColor c = last.pixelColor(first);
    EXPECT_GT(c.red(), 128);
    EXPECT_LT(c.green(), 128);
}

TEST_F(PreviewWidgetTest, TheTimerCarriesTheDrawingOnAndAResizeRestartsIt)
{
    list = {zigzag(5000, &line)};
    widget.sliceMs = 1;
    widget.setShapes(&list, true);
    int paints = 0;
    struct PaintCounter : QObject
    {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Only counts; returning false lets the paint event go on to the widget, which could
            // not draw otherwise.
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    widget.installEventFilter(&counter);
    widget.show();
    // The waiting macro runs the event loop, so here the timer's paints, not calls to grab, have
    // to finish the drawing.
    QTRY_VERIFY_WITH_TIMEOUT(widget.stepsDrawn == widget.totalSteps, 60000);
    EXPECT_GT(paints, 1);
    widget.resize(300, 200);
    widget.grab();
    EXPECT_EQ(widget.backBuffer.size(), QSize(300, 200));
    // One slice of 1 ms does not get through 5000 segments, so a full count here would mean that
    // the finished drawing was not restarted for the new size.
    EXPECT_LT(widget.stepsDrawn, widget.totalSteps);
    QTRY_VERIFY_WITH_TIMEOUT(widget.stepsDrawn == widget.totalSteps, 60000);
    widget.hide();
}

TEST_F(PreviewWidgetTest, ALoneBitmapIsDrawnAfreshOnEveryPaint)
{
    auto *b = keep(new BitmapShape);
    QImage picture(20, 10, QImage::Format_Grayscale8);
    picture.fill(0);
    ASSERT_TRUE(b->setImage(picture, false, false, false));
    b->width = 20;
    b->height = 10;
    b->halfWidth = 10;
    b->halfHeight = 5;
    b->cutSetting = &image.setting;
    // Placed over the picture's pixels, as the trace dialog places its copy.
    b->setTransform(Transform2(1, 0, 0, 1, 10, 5));
    b->invalidate();
    list = {b};
    widget.drawBitmapsUntransformed = true;
    widget.setShapes(&list, true);
    // Bitmaps add no steps, so there is no progressive drawing to resume and each paint has to
    // start from a clean background.
    EXPECT_EQ(widget.totalSteps, 0);
    widget.setBitmapAlpha(96);
    const QPoint centre = widget.toWidget(Point2(10, 5)).toPoint();
    const QColor once = widget.grab().toImage().pixelColor(centre);
    const QColor twice = widget.grab().toImage().pixelColor(centre);
    // Faded black over the window colour, not darkened by drawing over the last paint.
    EXPECT_EQ(once, twice);
    const QColor window = widget.palette().color(QPalette::Window);
    // Black at alpha 96 leaves 1 - 96 / 255 = 0.624 of the window colour: a red of 240 becomes
    // about 150. Drawn over the previous paint it would fall to about 93.
    EXPECT_NEAR(once.red(), window.red() * (1 - 96 / 255.0), 3);
}

TEST_F(PreviewWidgetTest, DraggingMakesARectangleAndAPlainClickClearsIt)
{
    list = {square(0, 0, 100, &line)};
    widget.setShapes(&list, true);
    widget.dragEnabled = true;
    QSignalSpy changed(&widget, &PreviewWidget::dragRectChanged);
    const QPoint a(100, 200), b(250, 80);
    QTest::mousePress(&widget, Qt::LeftButton, {}, a);
    move(b, Qt::LeftButton);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, b);
    // The whole gesture of press, move and release gives one signal, not one for each event.
    ASSERT_EQ(changed.count(), 1);
    ASSERT_TRUE(widget.hasDragRect);
    // The drag runs up and to the right on the screen, and y points up in the design, so a is the
    // lower left corner. At 2.76 pixels a unit the 150 x 120 pixels make about 54.3 x 43.5 units.
    const Point2 da = widget.toDesign(a), db = widget.toDesign(b);
    EXPECT_NEAR(widget.dragRect.x, std::min(da.x, db.x), 1e-3);
    EXPECT_NEAR(widget.dragRect.y, std::min(da.y, db.y), 1e-3);
    EXPECT_NEAR(widget.dragRect.width, std::fabs(db.x - da.x), 1e-3);
    EXPECT_NEAR(widget.dragRect.height, std::fabs(db.y - da.y), 1e-3);

    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(widget.hasDragRect);
}

TEST_F(PreviewWidgetTest, ACornerWithinFivePixelDiagonalsIsGrabbed)
{
    list = {square(0, 0, 100, &line)};
    widget.setShapes(&list, true);
    widget.dragEnabled = true;
    struct Case
    {
        const char *name;
        QPoint offset;   // of the press from the right, top corner, pixels
        bool grabbed;
    };
    // The radius is 5 pixel diagonals, 7.07 pixels.
    const Case cases[] = {
        {"4.2 pixels away", {3, 3}, true},
        {"5.4 pixels away", {-5, 2}, true},
        {"8.5 pixels away", {6, -6}, false},
    };
    for (const Case &c : cases) {
        // Set anew for each case, because the drag before it has replaced the rectangle.
        widget.dragRect = Rect2(20, 20, 40, 30);
        widget.hasDragRect = true;
        const QPoint corner = widget.toWidget(Point2(60, 50)).toPoint();
        const QPoint press = corner + c.offset;
        const QPoint to = widget.toWidget(Point2(80, 70)).toPoint();
        QTest::mousePress(&widget, Qt::LeftButton, {}, press);
        move(to, Qt::LeftButton);
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, to);
        ASSERT_TRUE(widget.hasDragRect) << c.name;
        const Point2 end = widget.toDesign(to);
        // A grabbed corner leaves the opposite one, (20, 20), in place and goes to the cursor
        // itself, without keeping the offset of the press. A miss starts a new rectangle at the
        // press, for the third case at about (62.3, 52.2).
        const Point2 anchor = c.grabbed ? Point2(20, 20) : widget.toDesign(press);
        EXPECT_NEAR(widget.dragRect.x, std::min(anchor.x, end.x), 1e-3) << c.name;
        EXPECT_NEAR(widget.dragRect.y, std::min(anchor.y, end.y), 1e-3) << c.name;
        EXPECT_NEAR(widget.dragRect.right(), std::max(anchor.x, end.x), 1e-3) << c.name;
        EXPECT_NEAR(widget.dragRect.top(), std::max(anchor.y, end.y), 1e-3) << c.name;
    }
}

TEST_F(PreviewWidgetTest, PanningMovesThePictureWithTheCursorUnderEveryMirror)
{
    list = {square(0, 0, 100, &line)};
    for (bool mirrorX : {false, true}) {
        for (bool mirrorY : {false, true}) {
            prefs.mirrorX = mirrorX;
            prefs.mirrorY = mirrorY;
            // The fit undoes the pan of the round before and takes up the new mirror flags.
            widget.setShapes(&list, true);
            const QPointF before = widget.toWidget(Point2(10, 10));
            QTest::mousePress(&widget, Qt::RightButton, {}, QPoint(100, 100));
            move(QPoint(110, 93), Qt::RightButton);
            QTest::mouseRelease(&widget, Qt::RightButton, {}, QPoint(110, 93));
            const QPointF after = widget.toWidget(Point2(10, 10));
            // Ten pixels are 10 / 2.76 = 3.62 units, and a mirror reverses the way the view centre
            // has to go. A pan that ignored it would give -10 here.
            EXPECT_NEAR(after.x() - before.x(), 10, 1e-3) << mirrorX << mirrorY;
            EXPECT_NEAR(after.y() - before.y(), -7, 1e-3) << mirrorX << mirrorY;
            EXPECT_FALSE(widget.panning);
        }
    }
}

TEST_F(PreviewWidgetTest, WheelZoomsAboutTheCursorInStepsOfForty)
{
    list = {square(0, 0, 100, &line)};
    widget.setShapes(&list, true);
    const QPointF at(300, 80);
    const Point2 under = widget.toDesign(at);
    wheel(120, at);
    // 120 is three steps of 40, each a factor of the cube root of 1.1764705, about 1.0557.
    EXPECT_NEAR(widget.zoom, 0.92 * 1.1764705, 1e-5);
    // Holding the point under the cursor still means moving the view centre, here from (50, 50) to
    // about (55.4, 53.8).
    const QPointF still = widget.toWidget(under);
    EXPECT_NEAR(still.x(), at.x(), 1e-2);
    EXPECT_NEAR(still.y(), at.y(), 1e-2);

    widget.zoom = 0.92f;
    // 30 is short of a step and is only carried over. The next 30 makes 60: one step of 40, with
    // 20 left in wheelRemainder.
    wheel(30);
    EXPECT_FLOAT_EQ(widget.zoom, 0.92f);
    wheel(30);
    EXPECT_NEAR(widget.zoom, 0.92 * std::pow(1.1764705, 1 / 3.0), 1e-5);
    EXPECT_EQ(widget.wheelRemainder, 20);

    widget.zoom = 0.92f;
    widget.wheelRemainder = 0;
    // Inverted, the same notch multiplies by 0.85, which is 1 / 1.1764705, so a notch each way
    // cancels out.
    prefs.invertMouseZoom = true;
    wheel(120);
    EXPECT_NEAR(widget.zoom, 0.92 * 0.85, 1e-5);
    prefs.invertMouseZoom = false;
}

TEST_F(PreviewWidgetTest, AtMostZoomTheWheelStillMovesTowardTheCursor)
{
    list = {square(0, 0, 100, &line)};
    widget.setShapes(&list, true);
    widget.zoom = PreviewWidget::maxZoom;
    // Writing zoom directly leaves the transform as it was; without this call toDesign would still
    // convert at the fitted scale.
    widget.updateViewTransform();
    const Point2 before = widget.viewCenter;
    const Point2 cursor = widget.toDesign(QPointF(300, 150));
    wheel(120, QPointF(300, 150));
    EXPECT_FLOAT_EQ(widget.zoom, PreviewWidget::maxZoom);
    // The zoom cannot grow, but the centre still goes part of the way to the cursor without
    // reaching it.
    EXPECT_GT(widget.viewCenter.x, before.x);
    EXPECT_LT(widget.viewCenter.x, cursor.x);

    // A right double click brings back the fit, zoom and centre both, and does not centre on the
    // clicked point.
    QTest::mouseDClick(&widget, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FLOAT_EQ(widget.zoom, 0.92f);
    EXPECT_EQ(widget.viewCenter, Point2(50, 50));
}

} // namespace
