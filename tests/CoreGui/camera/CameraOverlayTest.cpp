// The overhead camera overlay: its geometry by hand, the picture it lays under the design
// measured on the painted canvas, and the alignments it refuses.
#include "CameraDockRig.h"

#include "BitmapShape.h"
#include "CameraOverlayGeometry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<cv::Point2f> pts(std::initializer_list<cv::Point2f> p)
{
    return std::vector<cv::Point2f>(p);
}

// The order of the points counts, including which one comes first. The size check comes before the
// loop because it leaves this helper on a mismatch, so want[i] is not read past its end; the
// calling test goes on.
void expectPoints(const std::vector<cv::Point2f> &got, const std::vector<cv::Point2f> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << "point " << i;
    }
}

// Flattens a 3 x 3 matrix column by column, the layout in which these tests store
// "inversePerspective". Index 1 is row 1 of column 0 and index 3 is row 0 of column 1; going row
// by row would store the transpose.
QJsonArray columns(const cv::Mat &m)
{
    // at<double> reads the raw elements without converting them, so the matrix has to be CV_64F
    // first.
    cv::Mat d;
    m.convertTo(d, CV_64F);
    QJsonArray a;
    for (int i = 0; i < 9; ++i)
        a.append(d.at<double>(i % 3, i / 3));
    return a;
}

// Needs exactly four point pairs, matched by position, with no three points of a set on one line.
cv::Mat homographyOf(std::vector<cv::Point2f> from, std::vector<cv::Point2f> to)
{
    return cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
}

// perspectiveTransform also divides by the third homogeneous coordinate, which a plain matrix
// product would leave out.
cv::Point2f through(const cv::Mat &h, cv::Point2f p)
{
    std::vector<cv::Point2f> in{p}, out;
    cv::perspectiveTransform(in, out, h);
    return out[0];
}

} // namespace

TEST(CameraOverlayGeometry, PolygonClipping)
{
    const auto square = pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case
    {
        const char *name;
        std::vector<cv::Point2f> got;
        std::vector<cv::Point2f> want;
    };
    // The polygons are clipped while this table is built, before the loop sets its trace. In the
    // diagonal cut, the edge from (0, 0) to (10, 10) meets x = 5 at (5, 5) and the top edge meets
    // it at (5, 10). Keeping y above 6 drops the first corner, so that result starts at the
    // crossing (10, 6).
    const Case cases[] = {
        {"keep left of x = 4", ClipPolygonX(square, 4, true), pts({{0, 0}, {4, 0}, {4, 10}, {0, 10}})},
        {"keep right of x = 4", ClipPolygonX(square, 4, false), pts({{4, 0}, {10, 0}, {10, 10}, {4, 10}})},
        {"keep below y = 6", ClipPolygonY(square, 6, true), pts({{0, 0}, {10, 0}, {10, 6}, {0, 6}})},
        {"keep above y = 6", ClipPolygonY(square, 6, false), pts({{10, 6}, {10, 10}, {0, 10}, {0, 6}})},
        {"a diagonal cut", ClipPolygonX(pts({{0, 0}, {10, 10}, {0, 10}}), 5, true), pts({{0, 0}, {5, 5}, {5, 10}, {0, 10}})},
        {"nothing inside", ClipPolygonX(square, -1, true), {}},
        {"everything inside", ClipPolygonX(square, 20, true), square},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectPoints(c.got, c.want);
    }
}

TEST(CameraOverlayGeometry, VisibleBoundsAndMovedHomography)
{
    // Doubling: the 100 x 50 picture covers (0, 0)-(200, 100).
    const cv::Mat twice = (cv::Mat_<double>(3, 3) << 2, 0, 0, 0, 2, 0, 0, 0, 1);
    struct Case
    {
        const char *name;
        Rect2 view;
        Rect2 want;
    };
    // In the second case the view runs to (250, 180) but the picture ends at (200, 100), which
    // leaves 50 x 20. The third view starts at x = 300, past the picture, and gives an empty
    // rectangle.
    const Case cases[] = {
        {"the view inside the picture", Rect2(20, 10, 100, 50), Rect2(20, 10, 100, 50)},
        {"the view past the picture's corner", Rect2(150, 80, 100, 100), Rect2(150, 80, 50, 20)},
        {"the view beside the picture", Rect2(300, 0, 10, 10), Rect2()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Rect2 b = VisibleViewBounds(twice, cv::Size(100, 50), c.view);
        EXPECT_NEAR(b.x, c.want.x, 1e-4);
        EXPECT_NEAR(b.y, c.want.y, 1e-4);
        EXPECT_NEAR(b.width, c.want.width, 1e-4);
        EXPECT_NEAR(b.height, c.want.height, 1e-4);
    }
    // The move applies after the doubling, in output units. Moving first would send (30, 40) to
    // (20, 60) instead of (40, 70).
    const cv::Mat moved = TranslateHomography(twice, -20, -10);
    const cv::Point2f p = through(moved, cv::Point2f(30, 40));
    EXPECT_NEAR(p.x, 40.0, 1e-3) << "2 x 30 - 20";
    EXPECT_NEAR(p.y, 70.0, 1e-3) << "2 x 40 - 10";
}

TEST(CameraOverlayGeometry, ResolutionAndWorkAreaInPixels)
{
    struct Case
    {
        int cols, rows;
        float mapScale;
        double dpm;
        int workW, workH;
    };
    // 5800 dots per metre at 2592 pixels: 600 x 5.8 = 3480, 400 x 5.8 = 2320; half as many at half the width.
    const Case cases[] = {
        {2592, 1944, 1.0f, 5800.0, 3480, 2320},
        {1296, 972, 1.0f, 2900.0, 1740, 1160},
        {2592, 1944, 0.5f, 2900.0, 1740, 1160},
    };
    // Picture width and map scale both multiply the resolution: 1296 / 2592 x 5800 and 0.5 x 5800
    // are each 2900, so the last two rows agree on the work area while their pictures differ in
    // size.
    for (const Case &c : cases) {
        OverheadInputs in;
        in.picture = cv::Size(c.cols, c.rows);
        in.bedWidthMm = 600;
        in.bedHeightMm = 400;
        in.mapScale = c.mapScale;
        OverheadPlan plan;
        ASSERT_TRUE(PlanOverheadOverlay(in, plan, nullptr));
        EXPECT_DOUBLE_EQ(plan.dotsPerMetre, c.dpm);
        EXPECT_EQ(plan.workWidthPx, c.workW);
        EXPECT_EQ(plan.workHeightPx, c.workH);
        EXPECT_FALSE(plan.warp);
        EXPECT_EQ(plan.outWidth, c.cols) << "unaligned: the picture as it is";
    }
}

// The margins are half of what is left over: (2592 - 1740) / 2 = 426 and (1944 - 1160) / 2 = 392.
// The second picture, 1000 x 800, is below 1740 x 1160 both ways, so nothing is cut.
TEST(CameraOverlayGeometry, UnwarpedPictureIsCroppedToTheBedByEqualEvenMargins)
{
    // 2592 x 1944 at 5800 dpm is 446.9 x 335.2 mm; a 300 x 200 bed keeps 1740 x 1160 pixels.
    EXPECT_EQ(OverlayBedCrop(QSize(2592, 1944), 5800, 5800, 300, 200), QRect(426, 392, 1740, 1160));
    EXPECT_EQ(OverlayBedCrop(QSize(1000, 800), 5800, 5800, 300, 200), QRect(0, 0, 1000, 800))
        << "a picture smaller than the bed stays whole";
}

namespace {

// A camera over a 600 x 400 mm bed, 1296 x 972 pixels, looking at it at a slant.
struct SlantedCamera
{
    // Builds two mappings: toCamera takes bed millimetres to camera pixels and serves to draw the
    // dots, while alignment takes camera pixels to the straightened picture and is what the dock
    // gets. Mirroring changes toCamera, but it cancels out in alignment, because the straightening
    // matrix is mirrored as well.
    explicit SlantedCamera(bool mirrorX = false) : mirrorX(mirrorX)
    {
        // Bed corners (y up) to where the camera sees them.
        toCamera = homographyOf(pts({{0, 0}, {600, 0}, {600, 400}, {0, 400}}),
                                pts({{150, 900}, {1150, 880}, {1080, 120}, {200, 90}}));
        // Multiplied on the right, x -> 600 - x acts on the bed point before the camera mapping
        // does.
        if (mirrorX) // the machine's x runs the other way under the same camera
            toCamera = toCamera * (cv::Mat_<double>(3, 3) << -1, 0, 600, 0, 1, 0, 0, 0, 1);
        // The straightened picture: the bed's centre at the picture's, 2 pixels per mm, rows down.
        const double sx = mirrorX ? -k : k;
        // The offsets pin the bed centre: (300, 200) lands on (648, 486) for either sign of sx.
        // Unmirrored, the bed corners (0, 0) and (600, 400) go to (48, 886) and (1248, 86), inside
        // the 1296 x 972 picture.
        const cv::Mat straight = (cv::Mat_<double>(3, 3) << sx, 0, 648 - sx * 300, 0, -k, 486 + k * 200, 0, 0, 1);
        // Read from right to left: the inverse takes a camera pixel back to the bed, then the
        // straightening scales and places it.
        alignment = straight * toCamera.inv();
    }
    // Only the centres go through the perspective; each dot is a plain circle of 5 camera pixels.
    QImage picture(const std::vector<cv::Point2f> &dotsMm) const
    {
        QImage img(1296, 972, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const cv::Point2f &d : dotsMm) {
            const cv::Point2f c = through(toCamera, d);
            p.drawEllipse(QPointF(c.x, c.y), 5.0, 5.0);
        }
        return img;
    }
    void storeAlignment(DeviceProfile &d) const
    {
        d.Settings.insert("inversePerspective", columns(alignment));
        // The scale that makes the resolution come out at k pixels per mm: 2000 dots per metre
        // over 1296 / 2592 x 5800 = 2900, about 0.69.
        d.Settings.insert("mapScale", k * 1000.0 / (1296.0 / 2592.0 * 5800.0));
    }
    const double k = 2.0;
    bool mirrorX;
    cv::Mat toCamera;
    cv::Mat alignment;
};

// The centre of the dark spot near a world point on the painted canvas, in world mm.
bool spotNear(EditWindow &canvas, const QImage &shot, Point2 world, Point2 &found)
{
    const Point2 s = canvas.worldToScreen(world);
    // The search covers 29 x 29 pixels around the expected place, so neighbouring dots must lie
    // farther apart than that on the canvas.
    const int r = 14;
    double sx = 0, sy = 0, n = 0;
    for (int y = int(s.y) - r; y <= int(s.y) + r; ++y)
        for (int x = int(s.x) - r; x <= int(s.x) + r; ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height())
                continue;
            if (qGray(shot.pixel(x, y)) < 110) {
                // Half a pixel is added because a pixel's centre lies there; without it the mean
                // would be off by half a pixel in both directions.
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
            }
        }
    // Too few dark pixels do not count as a dot. This also keeps the mean from dividing by zero,
    // and found stays untouched.
    if (n < 4)
        return false;
    found = canvas.screenToWorld(Point2(float(sx / n), float(sy / n)));
    return true;
}

} // namespace

TEST(CameraOverlay, DotsOnTheBedLandWhereTheyAre)
{
    // Mirroring one axis alone would move (100, 100) to (500, 100) or (100, 300), where there is
    // no dot, so a wrong direction in x or y shows up.
    const std::vector<cv::Point2f> dots = {{100, 100}, {300, 200}, {500, 300}, {150, 320}, {450, 80}};
    struct Case
    {
        const char *name;
        bool mirrorX;
        bool colour;
        double widthPct;
        double xShift;
    };
    const Case cases[] = {
        {"plain, colour", false, true, 0, 0},
        {"plain, grey", false, false, 0, 0},
        {"mirrored X", true, true, 0, 0},
        {"Width 10 %, X Shift 5", false, true, 10, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CameraDockRig r;
        r.prefs.mirrorX = c.mirrorX;
        r.device.MirrorX = c.mirrorX;
        r.prefs.colorCameraView = c.colour;
        r.canvas.resize(1240, 840);
        r.canvas.zoomToRect(Point2(0, 0), Point2(600, 400));
        const SlantedCamera camera(c.mirrorX);
        // The alignment has to be in the profile before loadCameraSettings, which brings it into
        // the lens; the assertion after it makes sure that it arrived.
        camera.storeAlignment(r.device);
        r.dock->loadCameraSettings();
        ASSERT_TRUE(r.dock->lens.hasInversePerspective);
        r.dock->cbFade->setChecked(false);
        // Both adjustments are set before the picture is processed, so they are part of the
        // overlay that the canvas shows.
        r.dock->sbWidth->setValue(c.widthPct);
        r.dock->sbXShift->setValue(c.xShift);
        r.dock->processCapturedImage(7, camera.picture(dots));
        ASSERT_NE(r.canvas.backgroundCapture(), nullptr) << r.dock->lblStatus->text().toStdString();
        const QImage shot = r.canvas.grab().toImage();
        // The centre about which Width scales. With a centre of 300, a Width of 10 % and an X
        // Shift of 5, a dot at x = 100 is expected at 300 - 200 x 1.1 + 5 = 85; y does not change.
        const float tx = r.dock->backgroundTransform.dx;
        for (const cv::Point2f &d : dots) {
            // The adjustment scales about the picture's own centre, then shifts, in mm.
            const Point2 want(float(tx + (d.x - tx) * (1.0 + c.widthPct / 100.0) + c.xShift), d.y);
            Point2 got;
            ASSERT_TRUE(spotNear(r.canvas, shot, want, got)) << "no dot near " << want.x << ", " << want.y;
            EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 1.0)
                << "dot " << d.x << ", " << d.y << " shown at " << got.x << ", " << got.y;
        }
    }
}

TEST(CameraOverlay, UnalignedTraceCropsTheBedAndTracesOnce)
{
    CameraDockRig r(300, 200);
    r.prefs.colorCameraView = false;
    // Updating the overlay without an alignment ends in a message and no picture. Tracing, further
    // down, works without one.
    r.dock->on_pbUpdateOverlay_clicked();
    EXPECT_EQ(r.dock->lblStatus->text(), QStringLiteral("Use the 'Camera Alignment Wizard' to compute the projection first"));
    EXPECT_EQ(r.canvas.backgroundCapture(), nullptr);

    // The start mode is reported on the click itself, before any picture has come in.
    r.dock->on_pbTrace_clicked();
    EXPECT_EQ(r.startFrom, QVector<int>{2}) << "the job then starts from absolute coordinates";
    QImage picture(2592, 1944, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    r.dock->processCapturedImage(3, picture);
    BitmapShape *shown = r.canvas.backgroundCapture();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->sourceImage, nullptr);
    EXPECT_EQ(shown->sourceImage->size(), QSize(1740, 1160));
    EXPECT_NEAR(shown->width, 300.0f, 0.01f);
    EXPECT_NEAR(shown->transform.dx, 150.0f, 1e-4) << "centred on the bed";
    EXPECT_EQ(r.traced, QVector<BitmapShape *>{shown});
    EXPECT_FALSE(r.dock->traceAfterCapture);

    // From here to the end of the test. Capture number 3 comes in a second time, with the flags
    // set by hand as if a trace were still pending.
    SCOPED_TRACE("the same request again");
    r.dock->waitingForCapture = true;
    r.dock->traceAfterCapture = true;
    // Smaller than the bed's 1740 x 1160 pixels, so it would be kept whole at 1000 x 800 if it
    // were processed; the size check below tells the two pictures apart.
    QImage other(1000, 800, QImage::Format_RGB32);
    other.fill(Qt::black);
    r.dock->processCapturedImage(3, other);
    EXPECT_FALSE(r.dock->waitingForCapture) << "the wait still ends";
    EXPECT_EQ(r.canvas.backgroundCapture()->sourceImage->size(), QSize(1740, 1160)) << "processed once";
    EXPECT_EQ(r.traced.size(), 1);
}

TEST(CameraOverlay, AnAlignmentThatCannotPlaceAPictureIsRefused)
{
    struct Case
    {
        const char *name;
        cv::Mat alignment;
        double mapScale;
        const char *says;
    };
    // The last row of the matrix gives the divisor for a pixel. With -1 / 1296 it is 1 - x / 1296,
    // which is zero at the right edge; with -1 / 648 it is zero in mid-picture and -1 at the right
    // edge. The shift of 1e6 moves the whole picture far off the bed.
    const Case cases[] = {
        {"singular", cv::Mat::zeros(3, 3, CV_64F), 1.0, "not usable"},
        {"not finite", (cv::Mat_<double>(3, 3) << NAN, 0, 0, 0, 1, 0, 0, 0, 1), 1.0, "not usable"},
        {"looking away", (cv::Mat_<double>(3, 3) << 1, 0, 1e6, 0, 1, 0, 0, 0, 1), 1.0, "does not see"},
        {"a corner at infinity", (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, -1.0 / 1296, 0, 1), 1.0, "does not see"},
        {"past the horizon", (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, -1.0 / 648, 0, 1), 1.0, "does not see"},
        {"larger than 12000 x 8000", (cv::Mat_<double>(3, 3) << 20, 0, 0, 0, 20, 0, 0, 0, 1), 20.0, "larger than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CameraDockRig r;
        r.device.Settings.insert("inversePerspective", columns(c.alignment));
        r.device.Settings.insert("mapScale", c.mapScale);
        r.dock->loadCameraSettings();
        // Set directly after loading, so that the matrix reaches processCapturedImage whatever
        // loadCameraSettings made of it. The refusal tested is the one made when a picture
        // arrives.
        r.dock->lens.hasInversePerspective = true;
        c.alignment.convertTo(r.dock->lens.inversePerspective, CV_64F);
        QImage picture(1296, 972, QImage::Format_RGB32);
        picture.fill(Qt::white);
        r.dock->processCapturedImage(1, picture);
        EXPECT_EQ(r.canvas.backgroundCapture(), nullptr);
        EXPECT_TRUE(r.dock->lblStatus->text().contains(QLatin1String(c.says))) << r.dock->lblStatus->text().toStdString();
    }
}
