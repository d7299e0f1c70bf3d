#include "SimulationWidget.h"

#include "CutTimeEstimator.h"
#include "PreviewPlans.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace {

// A 200 x 200 view of a 20 mm square at (10, 10): the fit gives 200 / 20 x 0.92 = 9.2 px/mm,
// so the square's sides lie 92 px either side of the centre, at x and y 8 and 192.
struct SquareView : HandPlan
{
    explicit SquareView(Point2 start = Point2(10, 10), float power = 1.0f)
    {
        add(makeSquare(10, 10, 20), layer(100.0f), power);
        view.resize(200, 200);
        view.setCutPlan(&plan, start, true);
    }
    QImage painted()
    {
        QImage shot = view.grab().toImage();
        // A long job takes several paints; this one is short, but wait for the catch-up anyway.
        for (int k = 0; k < 20 && !view.caughtUp(); ++k)
            shot = view.grab().toImage();
        return shot.convertToFormat(QImage::Format_ARGB32);
    }
    SimulationWidget view;
};

// The darkest (or, for a light line, the lightest) grey on row y between x0 and x1.
int extremeGrey(const QImage &img, int y, int x0, int x1, bool lightest)
{
    int best = lightest ? -1 : 256;
    for (int x = x0; x <= x1; ++x) {
        const int g = qGray(img.pixel(x, y));
        best = lightest ? std::max(best, g) : std::min(best, g);
    }
    return best;
}

void sendWheel(SimulationWidget &view, int delta)
{
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(SimulationWidget, EmptyPlanIsOneTickOnTheDefaultSquareAndStaysUnfitted)
{
    HandPlan fixture;
    SimulationWidget view;
    view.setCutPlan(&fixture.plan, Point2(), false);
    EXPECT_EQ(view.jobTicks(), 1);
    EXPECT_EQ(view.progress(), 1);
    EXPECT_EQ(view.fitExtent(), Point2(100, 100));
    EXPECT_EQ(view.centre(), Point2(50, 50));
    EXPECT_FALSE(view.fitted());

    // A later plan with real bounds is fitted without asking for a refit.
    fixture.add(makeSquare(10, 10, 20), fixture.layer(100.0f));
    view.setCutPlan(&fixture.plan, Point2(10, 10), false);
    EXPECT_TRUE(view.fitted());
    EXPECT_EQ(view.fitExtent(), Point2(20, 20));
    EXPECT_EQ(view.centre(), Point2(20, 20));
    EXPECT_FLOAT_EQ(view.zoom(), 0.92f);
}

TEST(SimulationWidget, JobTicksAndStatisticsOfTheEstimate)
{
    // The estimator's hand-checked square: 10 mm sides at 100 mm/s take 0.517037 s, so
    // trunc(0.517037 x 200 + 0.5) + 1 = 104 ticks.
    HandPlan fixture;
    fixture.add(makeSquare(0, 0, 10), fixture.layer(100.0f));
    SimulationWidget view;
    view.setCutPlan(&fixture.plan, Point2(), true);
    EXPECT_EQ(view.jobTicks(), 104);
    EXPECT_EQ(view.progress(), 104);
    EXPECT_FLOAT_EQ(view.cutDistance, 40.0f);
    EXPECT_FLOAT_EQ(view.rapidDistance, 0.0f);
    EXPECT_NEAR(view.totalTime, 0.517037f, 1e-4f);
}

TEST(SimulationWidget, ZoomByWheelAndKeysStaysWithinItsLimits)
{
    struct Row
    {
        const char *name;
        QVector<int> deltas;
        bool invert;
        double factor;
    } rows[] = {
        {"one notch in", {120}, false, 1.1764705},
        {"three notches in", {120, 120, 120}, false, std::pow(1.1764705, 3)},
        {"one notch out", {-120}, false, 0.85},
        {"20 alone does nothing", {20}, false, 1.0},
        {"20 and 20 make one step", {20, 20}, false, std::pow(1.1764705, 1.0 / 3.0)},
        {"inverted notch zooms out", {120}, true, 0.85},
    };
    for (const Row &row : rows) {
        SquareView fixture;
        fixture.prefs.invertMouseZoom = row.invert;
        fixture.view.updateViewTransform();
        for (int d : row.deltas)
            sendWheel(fixture.view, d);
        EXPECT_NEAR(fixture.view.zoom(), 0.92 * row.factor, 1e-5) << row.name;
    }
    SquareView fixture;
    fixture.view.zoomBy(1e-9f);
    EXPECT_FLOAT_EQ(fixture.view.zoom(), 0.001f);
    fixture.view.zoomBy(1e12f);
    EXPECT_FLOAT_EQ(fixture.view.zoom(), 5000.0f);
}

TEST(SimulationWidget, WheelZoomKeepsThePointUnderTheCursor)
{
    SquareView fixture;
    fixture.view.updateViewTransform();
    QWheelEvent event(QPointF(150, 60), QPointF(150, 60), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    const QPointF before = fixture.view.viewTransform().inverted().map(QPointF(150, 60));
    QCoreApplication::sendEvent(&fixture.view, &event);
    const QPointF after = fixture.view.viewTransform().inverted().map(QPointF(150, 60));
    EXPECT_NEAR(after.x(), before.x(), 1e-3);
    EXPECT_NEAR(after.y(), before.y(), 1e-3);
}

TEST(SimulationWidget, PaintedCutsWorkAreaAndInversion)
{
    SquareView fixture;
    const QImage shot = fixture.painted();
    EXPECT_TRUE(fixture.view.caughtUp());
    // The left side of the square at x 8, black on white; inside stays white.
    EXPECT_EQ(extremeGrey(shot, 100, 6, 10, false), 0);
    EXPECT_EQ(qGray(shot.pixel(100, 60)), 255);
    // y grows upwards: the bottom side (y 10 mm) is drawn at pixel row 192.
    EXPECT_EQ(qGray(shot.pixel(60, 192)) == 0 || qGray(shot.pixel(60, 191)) == 0 || qGray(shot.pixel(60, 193)) == 0,
              true);

    // Inverted: white lines on black.
    fixture.view.setInverted(true);
    const QImage dark = fixture.painted();
    EXPECT_EQ(extremeGrey(dark, 100, 6, 10, true), 255);
    EXPECT_EQ(qGray(dark.pixel(100, 60)), 0);
}

TEST(SimulationWidget, WorkAreaIsAPaleGreenFrame)
{
    // The bed of 100 x 100 mm around a 100 x 100 mm plan: the frame lies on the plan's edges,
    // so look at a plan in the bed's middle with the view fitted to the bed.
    HandPlan fixture;
    fixture.add(makePolyline({{0, 0}, {100, 100}}), fixture.layer(100.0f));
    SimulationWidget view;
    view.resize(200, 200);
    view.setCutPlan(&fixture.plan, Point2(), true);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The frame at 100 -/+ 92 px: green 255 at alpha 48 over white is (207, 255, 207).
    const QRgb frame = shot.pixel(192, 60);
    const QRgb left = shot.pixel(8, 60);
    auto greenish = [](QRgb c) { return qGreen(c) == 255 && qRed(c) < 230 && qRed(c) > 180; };
    EXPECT_TRUE(greenish(frame) || greenish(shot.pixel(193, 60)) || greenish(shot.pixel(191, 60)))
        << std::hex << frame;
    EXPECT_TRUE(greenish(left) || greenish(shot.pixel(7, 60)) || greenish(shot.pixel(9, 60))) << std::hex << left;
}

TEST(SimulationWidget, ShadeByPowerGreysAndTheirInversion)
{
    struct Row
    {
        const char *name;
        float power;
        bool inverted;
        int grey;
    } rows[] = {
        {"full power is black", 1.0f, false, 0},
        {"half power is grey 128", 0.5f, false, 128},
        {"inverted full power is white", 1.0f, true, 255},
        {"inverted half power is grey 127", 0.5f, true, 127},
        {"inverted zero power is black", 0.0f, true, 0},
    };
    QTemporaryDir dir;
    for (const Row &row : rows) {
        SquareView fixture(Point2(10, 10), row.power);
        fixture.view.setShadeByPower(true);
        fixture.view.setInverted(row.inverted);
        fixture.painted();
        const QString path = dir.filePath(QStringLiteral("shade.png"));
        ASSERT_TRUE(fixture.view.saveImage(path, false)) << row.name;
        const QImage img = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // The line is the only pixel in the row range that differs from the background.
        const int background = row.inverted ? 0 : 255;
        int found = -1;
        for (int x = 5; x <= 11; ++x)
            if (qGray(img.pixel(x, 100)) != background)
                found = qGray(img.pixel(x, 100));
        if (row.grey == background)
            EXPECT_EQ(found, -1) << row.name;
        else
            EXPECT_EQ(found, row.grey) << row.name;
        // The line itself for a black-on-black row: the pixel colour is exact, opaque.
        EXPECT_EQ(qAlpha(img.pixel(8, 100)), 255) << row.name;
    }
}

// Shaded by power, a cut shows the power it burns at: a Grayscale picture's shades run from its
// Min to its Max Power, so with Min equal to Max every shade burns at Max and looks the same.
// The grey is 255 - int(share x 255) of the layer's Max Power.
TEST(SimulationWidget, ShadeByPowerFollowsTheBurntPowerOfGrayscalePictures)
{
    struct Row
    {
        const char *name;
        int type;
        int ditherMode;
        float minPower, maxPower;
        float fraction;
        int grey;
    } rows[] = {
        {"a line at half its power", 0, 4, 20.0f, 20.0f, 0.5f, 128},
        {"Grayscale 20 = 20, a light shade burns at Max", 4, 9, 20.0f, 20.0f, 0.25f, 0},
        {"Grayscale 20 to 80, white burns at Min (a quarter)", 4, 9, 20.0f, 80.0f, 0.0f, 192},
        {"Grayscale 20 to 80, black burns at Max", 4, 9, 20.0f, 80.0f, 1.0f, 0},
        {"dithered 20 = 20 keeps its fraction", 4, 3, 20.0f, 20.0f, 0.5f, 128},
    };
    QTemporaryDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HandPlan plan;
        CutSetting *s = plan.layer(100.0f);
        s->subLayers[0].type = row.type;
        s->ditherMode = row.ditherMode;
        s->subLayers[0].minPower = row.minPower;
        s->subLayers[0].maxPower = row.maxPower;
        plan.add(makeSquare(10, 10, 20), s, row.fraction);
        SimulationWidget view;
        view.resize(200, 200);
        view.setCutPlan(&plan.plan, Point2(10, 10), true);
        view.setShadeByPower(true);
        const QString path = dir.filePath(QStringLiteral("shade.png"));
        ASSERT_TRUE(view.saveImage(path, false));
        const QImage img = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // The left side of the square, at x 8 (see SquareView).
        int found = 255;
        for (int x = 5; x <= 11; ++x)
            found = std::min(found, qGray(img.pixel(x, 100)));
        EXPECT_EQ(found, row.grey);
    }
}

TEST(SimulationWidget, SavedImageIsTransparentWhenAskedAndAFailedWriteAnswersFalse)
{
    QTemporaryDir dir;
    SquareView fixture(Point2(0, 0));
    fixture.painted();
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    const QString clear = dir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(fixture.view.saveImage(plain, false));
    ASSERT_TRUE(fixture.view.saveImage(clear, true));
    const QImage a = QImage(plain).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(clear).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(a.size(), QSize(200, 200));
    EXPECT_EQ(a.pixel(100, 100), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(b.pixel(100, 100)), 0);
    // The square's side is there in both.
    EXPECT_EQ(extremeGrey(a, 100, 6, 10, false), 0);
    EXPECT_EQ(qAlpha(b.pixel(8, 100)) == 255 || qAlpha(b.pixel(7, 100)) == 255 || qAlpha(b.pixel(9, 100)) == 255, true);
    // Saving rewinds the view, so the next paint draws from the start again.
    EXPECT_FALSE(fixture.view.caughtUp());
    EXPECT_FALSE(fixture.view.saveImage(dir.filePath(QStringLiteral("missing/folder/x.png")), false));
}

TEST(SimulationWidget, TraversalsCanBeHidden)
{
    // From (0, 0) the head travels to the square's corner (10, 10) first: the rapid enters the
    // view at pixel (8, 192) and runs down to the left, through (4, 196).
    for (bool show : {true, false}) {
        SquareView fixture(Point2(0, 0));
        fixture.view.setShowTraversals(show);
        const QImage shot = fixture.painted();
        bool tinted = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QRgb c = shot.pixel(4 + dx, 196 + dy);
                // Red at alpha 64 over white: (255, 191, 191).
                tinted = tinted || (qRed(c) == 255 && qGreen(c) < 230 && qGreen(c) == qBlue(c));
            }
        EXPECT_EQ(tinted, show) << (show ? "shown" : "hidden");
    }
}

TEST(SimulationWidget, ResizingRedrawsFromTheStart)
{
    SquareView fixture;
    fixture.painted();
    ASSERT_TRUE(fixture.view.caughtUp());
    fixture.view.resize(300, 300);
    const QImage shot = fixture.painted();
    ASSERT_EQ(shot.size(), QSize(300, 300));
    // 300 / 20 x 0.92 = 13.8 px/mm: the left side at 150 - 138 = 12.
    EXPECT_EQ(extremeGrey(shot, 150, 10, 14, false), 0);
}
