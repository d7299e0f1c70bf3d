#include "BitmapInteractionWidget.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

class BitmapViewTest : public ::testing::Test
{
protected:
    BitmapViewTest() : m_previous(GlobalPrefs) { GlobalPrefs = &prefs; }
    ~BitmapViewTest() override { GlobalPrefs = m_previous; }

    static QImage picture(int w, int h, QColor c = Qt::white)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    static void wheel(QWidget &w, int delta, QPointF at = QPointF(200, 150))
    {
        QWheelEvent e(at, w.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    }
    static void mouse(QWidget &w, QEvent::Type type, QPointF at, Qt::MouseButton button)
    {
        QMouseEvent e(type, at, w.mapToGlobal(at.toPoint()), button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }

    Prefs prefs;
    Prefs *m_previous;
};

TEST_F(BitmapViewTest, NewPictureFitsWithMarginAndSitsInTheMiddle)
{
    BitmapInteractionWidget view;
    ASSERT_EQ(view.size(), QSize(400, 300));
    view.setImage(picture(640, 480));
    // min(400 / 640, 300 / 480) x 0.92
    EXPECT_NEAR(view.viewScale, 0.575, 1e-6);
    const QPointF middle = (view.imageTransformValue() * view.viewToScreenValue()).map(QPointF(320, 240));
    EXPECT_NEAR(middle.x(), 200, 1e-3);
    EXPECT_NEAR(middle.y(), 150, 1e-3);
    EXPECT_TRUE(view.hasImage());
}

TEST_F(BitmapViewTest, WheelNotchesZoomWithinTheLimits)
{
    struct Row
    {
        const char *name;
        float startZoom;
        int delta;
        bool invert;
        float expected;
    };
    const Row rows[] = {
        {"out from the initial zoom clamps to the minimum", 0.92f, -120, false, 1.0f},
        {"in from the initial zoom", 0.92f, 120, false, 1.0823529f},
        {"out from 2", 2.0f, -120, false, 1.7f},
        {"inverted: forward zooms out", 2.0f, 120, true, 1.7f},
        {"inverted: back zooms in", 2.0f, -120, true, 2.3529410f},
        {"in past the maximum clamps", 19.0f, 120, false, 20.0f},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prefs.invertMouseZoom = r.invert;
        BitmapInteractionWidget view;
        view.setImage(picture(640, 480));
        view.zoomLevel = r.startZoom;
        view.updateTransform();
        QSignalSpy spy(&view, &BitmapInteractionWidget::viewCenterAndScaleChanged);
        wheel(view, r.delta);
        EXPECT_NEAR(view.zoomLevel, r.expected, 1e-5);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_NEAR(spy.first().at(1).toFloat(), r.expected, 1e-5);
    }
}

TEST_F(BitmapViewTest, WheelAtALimitDoesNothing)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    view.zoomLevel = view.minZoom;
    view.updateTransform();
    const Point2 before = view.centre;
    QSignalSpy spy(&view, &BitmapInteractionWidget::viewCenterAndScaleChanged);
    wheel(view, -120, QPointF(10, 10));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(view.centre, before);
}

TEST_F(BitmapViewTest, SmallWheelDeltasAddUpToSteps)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    view.zoomLevel = 2.0f;
    view.updateTransform();
    wheel(view, 30);
    EXPECT_EQ(view.wheelRemainder, 30);
    EXPECT_FLOAT_EQ(view.zoomLevel, 2.0f);
    wheel(view, 30);
    EXPECT_EQ(view.wheelRemainder, 20);
    const float oneStep = 2.0f * std::pow(1.1764705f, 1.0f / 3.0f);
    EXPECT_NEAR(view.zoomLevel, oneStep, 1e-5);
    wheel(view, 30);
    EXPECT_EQ(view.wheelRemainder, 10);
    EXPECT_NEAR(view.zoomLevel, oneStep * std::pow(1.1764705f, 1.0f / 3.0f), 1e-5);
}

TEST_F(BitmapViewTest, WheelKeepsThePointUnderThePointer)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    const QPointF at(300, 60);
    const QPointF before = view.screenToViewValue().map(at);
    wheel(view, 120, at);
    const QPointF after = view.screenToViewValue().map(at);
    EXPECT_NEAR(after.x(), before.x(), 1e-2);
    EXPECT_NEAR(after.y(), before.y(), 1e-2);
}

TEST_F(BitmapViewTest, PixelSnapSnapsOnlyNearOneToOne)
{
    struct Row
    {
        float scale;
        float expectedScale;
    };
    for (const Row &r : {Row{0.95f, 1.0f}, Row{1.05f, 1.0f}, Row{0.9f, 0.9f}, Row{1.1f, 1.1f}}) {
        SCOPED_TRACE(r.scale);
        BitmapInteractionWidget view;
        view.pixelSnap = true;
        view.setImage(picture(100, 100));
        // The fitted scale at zoom 1 is min(400, 300) / 100 = 3.
        view.zoomLevel = r.scale / 3.0f;
        view.updateTransform();
        EXPECT_NEAR(view.viewScale, r.expectedScale, 1e-5);
        EXPECT_NEAR(view.zoomLevel, r.scale / 3.0f * r.expectedScale / r.scale, 1e-6);
    }
}

TEST_F(BitmapViewTest, ZoomStopsAtTheLimitsAndReportsTheScale)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    QSignalSpy spy(&view, &BitmapInteractionWidget::viewScaleChanged);
    view.zoom(1.0f);    // lifts the initial margin to the minimum
    EXPECT_FLOAT_EQ(view.zoomLevel, 1.0f);
    ASSERT_EQ(spy.count(), 1);
    view.zoom(0.5f);
    EXPECT_EQ(spy.count(), 1);
    view.zoom(100.0f);
    EXPECT_FLOAT_EQ(view.zoomLevel, 20.0f);
    view.zoom(2.0f);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(BitmapViewTest, DragPansAndStopsAtTheEdgeOfTheArea)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    QSignalSpy spy(&view, &BitmapInteractionWidget::viewCenterChanged);
    mouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    // 10 widget pixels right at 0.575 pixels per unit: the picture follows, the centre goes left.
    mouse(view, QEvent::MouseMove, QPointF(210, 150), Qt::NoButton);
    EXPECT_NEAR(view.centre.x, 320 - 10 / 0.575, 1e-3);
    ASSERT_EQ(spy.count(), 1);
    const Point2 relative = spy.last().at(0).value<Point2>();
    EXPECT_NEAR(relative.x, (320 - 10 / 0.575) / 640, 1e-5);
    // Far beyond the left and lower edges.
    mouse(view, QEvent::MouseMove, QPointF(5000, -5000), Qt::NoButton);
    EXPECT_FLOAT_EQ(view.centre.x, 0.0f);
    EXPECT_FLOAT_EQ(view.centre.y, -480.0f);
    mouse(view, QEvent::MouseButtonRelease, QPointF(5000, -5000), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(0, 0), Qt::NoButton);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(BitmapViewTest, PanFollowsAMirroredAxis)
{
    BitmapInteractionWidget view;
    view.xSign = -1.0f;
    view.setImage(picture(640, 480));
    mouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::MiddleButton);
    mouse(view, QEvent::MouseMove, QPointF(210, 150), Qt::NoButton);
    EXPECT_NEAR(view.centre.x, 320 + 10 / 0.575, 1e-3);
}

TEST_F(BitmapViewTest, DoubleClicksPickAPointOrResetTheView)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    view.zoomLevel = 3.0f;
    view.centre = Point2(100, -100);
    view.updateTransform();
    QPointF picked(-1, -1);
    QObject::connect(&view, &BitmapInteractionWidget::imageDoubleClicked, &view,
                     [&picked](QPointF &pt) { picked = pt; });
    mouse(view, QEvent::MouseButtonDblClick, QPointF(200, 150), Qt::LeftButton);
    EXPECT_NEAR(picked.x(), 100, 1e-3);
    EXPECT_NEAR(picked.y(), -100, 1e-3);

    QSignalSpy spy(&view, &BitmapInteractionWidget::viewCenterAndScaleChanged);
    mouse(view, QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::MiddleButton);
    EXPECT_FLOAT_EQ(view.zoomLevel, 0.92f);
    EXPECT_EQ(view.centre, Point2(320, -240));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).value<Point2>(), Point2(0.5f, 0.5f));

    view.panZoomEnabled = false;
    view.zoomLevel = 3.0f;
    mouse(view, QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::MiddleButton);
    EXPECT_FLOAT_EQ(view.zoomLevel, 3.0f);
}

TEST_F(BitmapViewTest, ViewAreaKeepsTheRelativeCentreUnlessReset)
{
    BitmapInteractionWidget view;
    view.setImage(picture(640, 480));
    view.centre = Point2(160, -120);   // a quarter in from the left, a quarter down from the top
    view.setViewArea(100, 50, false);
    EXPECT_NEAR(view.centre.x, 25, 1e-4);
    EXPECT_NEAR(view.centre.y, -12.5, 1e-4);
    EXPECT_EQ(view.viewRect, QRectF(0, -50, 100, 50));
    // A new picture no longer moves the view.
    view.zoomLevel = 2.0f;
    view.setImage(picture(10, 10));
    EXPECT_FLOAT_EQ(view.zoomLevel, 2.0f);
    EXPECT_EQ(view.viewRect, QRectF(0, -50, 100, 50));
    view.setViewArea(80, 60, true);
    EXPECT_FLOAT_EQ(view.zoomLevel, 0.92f);
    EXPECT_EQ(view.centre, Point2(40, -30));
}

TEST_F(BitmapViewTest, PaintsTheInvertedPictureAndRedMarks)
{
    BitmapInteractionWidget view;
    view.invertPixels = true;
    view.setImage(picture(640, 480, Qt::black));
    view.marks = {QPointF(64, -432)};   // picture pixel (64, 432): y is minus the row
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(200, 150)), QColor(Qt::white));
    const QPointF mark = (view.imageTransformValue() * view.viewToScreenValue()).map(QPointF(64, 432));
    const QPoint arm = mark.toPoint() + QPoint(6, 0);
    EXPECT_EQ(QColor(shot.pixel(arm)).red(), 255);
    EXPECT_LT(QColor(shot.pixel(arm)).green(), 64);
}

TEST_F(BitmapViewTest, OneBitAndGreyPicturesShowAsTheyAreOrInverted)
{
    QImage mono(640, 480, QImage::Format_MonoLSB);
    mono.setColorCount(2);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(0);
    for (int x = 320; x < 640; ++x)
        for (int y = 0; y < 480; ++y)
            mono.setPixel(x, y, 1);
    QImage grey(640, 480, QImage::Format_Grayscale8);
    grey.fill(200);
    struct Row
    {
        const char *name;
        QImage picture;
        bool invert;
        int left, right;    // grey shown at a quarter and at three quarters of the width
    };
    const Row rows[] = {
        {"one bit", mono, false, 0, 255},
        {"one bit inverted", mono, true, 255, 0},
        {"grey", grey, false, 200, 200},
        {"grey inverted", grey, true, 55, 55},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        BitmapInteractionWidget view;
        view.invertPixels = r.invert;
        // A first picture of the same size, so that the second one reuses its buffer.
        view.setImage(QImage(r.picture).convertToFormat(QImage::Format_Grayscale8));
        view.setPixmap(r.picture);
        const QImage shot = view.grab().toImage();
        const QPointF left = (view.imageTransformValue() * view.viewToScreenValue()).map(QPointF(160, 240));
        const QPointF right = (view.imageTransformValue() * view.viewToScreenValue()).map(QPointF(480, 240));
        EXPECT_EQ(qGray(shot.pixel(left.toPoint())), r.left);
        EXPECT_EQ(qGray(shot.pixel(right.toPoint())), r.right);
    }
}

TEST_F(BitmapViewTest, AtSmallScalesTheSnappedViewDrawsTheAveragedHalfCopy)
{
    // Alternate black and white columns: averaged, they are mid grey.
    QImage stripes(640, 480, QImage::Format_Grayscale8);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            stripes.scanLine(y)[x] = x % 2 ? 255 : 0;
    BitmapInteractionWidget view;
    view.pixelSnap = true;
    view.setImage(stripes);
    ASSERT_LT(view.viewScale, 0.75f);
    const QImage shot = view.grab().toImage();
    EXPECT_NEAR(qGray(shot.pixel(200, 150)), 128, 8);
}

} // namespace
