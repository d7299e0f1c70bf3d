/*
 * Checks the lens calibrator from its sample counters up to complete calibrations of rendered
 * cameras. Point sets reach it by two routes: addSet puts exact projections from projectedGrid
 * straight into its public vectors, while rendered pictures go through processImage, which has to
 * find the board first. On the first route a test fills in lastImageSize itself before it calls
 * tryCalibrate. A new set is pending until commitSample keeps it, and revertSample drops what is
 * still pending, so the order of these calls decides which sets the next calibration sees.
 */
#include "LensBoards.h"
#include "LensCalibrator.h"

#include "laser/profile/DeviceProfile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace lensboards;

namespace {

// Points of the circle grid seen through a lens in pose k, by projection (no picture).
std::vector<cv::Point2f> projectedGrid(const Lens &lens, int k, cv::Size size = cv::Size(kW, kH))
{
    cv::Mat rvec, tvec;
    // The distance grows with the picture width just as the focal length does below. At double
    // width both double, so the board keeps roughly its size in pixels and covers half as much of
    // the width.
    pose(k, cv::Point2d(76, 109), 420.0 * size.width / kW, rvec, tvec);
    // A plain cv::Mat copy shares its elements, so without clone the scaling below would change
    // the caller's lens, const or not. Row 0 (focal length, skew and centre in x) follows the
    // width, and row 1 follows the height.
    cv::Mat K = lens.K.clone();
    K.row(0) *= double(size.width) / kW;
    K.row(1) *= double(size.height) / kH;
    std::vector<cv::Point2f> points;
    // cv::projectPoints applies the standard distortion model, so this helper suits standardLens
    // and not the fisheye lens, whose model lives in cv::fisheye.
    cv::projectPoints(LensCalibrator::circleGridPoints(), rvec, tvec, K, lens.D, points);
    return points;
}

// Both vectors must grow together, because calibration pairs image set i with object set i and
// point j with point j. The committed count is left alone, so the added set counts as pending.
void addSet(LensCalibrator &cal, const std::vector<cv::Point2f> &points)
{
    cal.imagePointSets.push_back(points);
    cal.objectPointSets.push_back(LensCalibrator::circleGridPoints());
    ++cal.imageCount;
}

// RMS and worst distance of undistorted points from the plane's best pinhole image.
std::pair<double, double> homographyResidual(const std::vector<cv::Point2f> &undistorted,
                                             const std::vector<cv::Point3f> &board)
{
    // The board is flat, so its z is dropped. A pinhole camera maps a plane by a homography
    // exactly, which means that any distance left after the fit is distortion that was not removed
    // or noise in the points.
    std::vector<cv::Point2f> flat;
    for (const cv::Point3f &p : board)
        flat.emplace_back(p.x, p.y);
    // Method 0 is a least-squares fit over all points. A robust method could set bad points aside
    // and make the fit look better than the set is. At least four points are needed.
    const cv::Mat H = cv::findHomography(flat, undistorted, 0);
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(flat, mapped, H);
    double worst = 0, squares = 0;
    for (size_t i = 0; i < mapped.size(); ++i) {
        const double d = cv::norm(mapped[i] - undistorted[i]);
        worst = std::max(worst, d);
        squares += d * d;
    }
    // Distances of 3 and 4 pixels give sqrt((9 + 16) / 2) = 3.54 as the RMS and 4 as the worst.
    return {std::sqrt(squares / double(mapped.size())), worst};
}

} // namespace

// Commit, revert and rollback as the wizard's Next and Back drive them: a table of steps over
// a calibrator whose sets are added by hand (no calibration runs here).
TEST(LensCalibrator, SampleBookkeeping)
{
    enum Op { Add, Commit, Revert, Rollback, RollbackDrop };
    struct Step { Op op; int committed; size_t sets; int stack; };
    // The numbers in a row are the committed count, the number of sets and the stack depth
    // expected after its step. The rows run on one calibrator, so a row added or moved changes
    // what the later ones must expect. For example, the commit at three sets raises the committed
    // count from 2 to 3, and the rollback after it returns to 2 with the third set still there.
    const Step steps[] = {
        {Rollback, 0, 0, 0},     // empty stack: nothing moves
        {Add, 0, 1, 0},          {Add, 0, 2, 0},
        {Commit, 2, 2, 1},       {Add, 2, 3, 1},
        {Revert, 2, 2, 1},       // the pending set goes
        {Add, 2, 3, 1},          {Commit, 3, 3, 2},
        {Rollback, 2, 3, 1},     // Back keeping the sets: they are pending again
        {Revert, 2, 2, 1},
        {Commit, 2, 2, 2},       // a commit of nothing new still stacks
        {RollbackDrop, 2, 2, 1}, {RollbackDrop, 0, 0, 0},
        {RollbackDrop, 0, 0, 0},
    };
    LensCalibrator cal;
    // The same set is added every time, which is enough because the steps compare counts and no
    // points.
    const std::vector<cv::Point2f> set = projectedGrid(standardLens(), 0);
    int step = 0;
    for (const Step &s : steps) {
        switch (s.op) {
        case Add: addSet(cal, set); break;
        case Commit: cal.commitSample(); break;
        case Revert: cal.revertSample(); break;
        case Rollback: cal.rollbackSample(false); break;
        case RollbackDrop: cal.rollbackSample(true); break;
        }
        // A failure names its row by index, starting at 0. The index advances once per step,
        // whichever operation ran.
        SCOPED_TRACE(step++);
        EXPECT_EQ(cal.committedCount, s.committed);
        EXPECT_EQ(cal.imagePointSets.size(), s.sets);
        EXPECT_EQ(cal.objectPointSets.size(), s.sets);
        EXPECT_EQ(cal.commitStack.size(), s.stack);
    }
    EXPECT_EQ(cal.imageCount, 4); // bookkeeping never touches the picture count
    cal.reset();
    EXPECT_EQ(cal.imageCount, 0);
    EXPECT_TRUE(cal.commitStack.isEmpty());
}

TEST(LensCalibrator, PatternGeometry)
{
    // Four circles in each of 11 rows give 44 points, with index = row * 4 + column. Neighbours in
    // a row lie two pitches apart, so index 3 is at 6 pitches. Index 43 is row 10, column 3: an
    // even row without the shift, again at x = 6 pitches and at y = 10 pitches.
    const std::vector<cv::Point3f> circles = LensCalibrator::circleGridPoints();
    ASSERT_EQ(circles.size(), 44u);
    EXPECT_EQ(circles[0], cv::Point3f(0, 0, 0));
    EXPECT_EQ(circles[3], cv::Point3f(6 * 21.75f, 0, 0));
    EXPECT_EQ(circles[4], cv::Point3f(21.75f, 21.75f, 0)); // odd rows shift by one pitch
    EXPECT_EQ(circles[43], cv::Point3f(6 * 21.75f, 10 * 21.75f, 0));
    // Six columns by nine rows at a spacing of 30: index 53 is row 8, column 5, hence (150, 240).
    const std::vector<cv::Point3f> tags = LensCalibrator::aprilTagGridPoints();
    ASSERT_EQ(tags.size(), 54u);
    EXPECT_EQ(tags[7], cv::Point3f(30, 30, 0)); // id 49: row 1, column 1
    EXPECT_EQ(tags[53], cv::Point3f(150, 240, 0));
}

TEST(LensCalibrator, OutlierRejection)
{
    const Lens lens = standardLens();
    LensCalibrator cal;
    // tryCalibrate takes no size, and no picture has been through processImage to leave one.
    cal.lastImageSize = cv::Size(kW, kH);
    for (int k = 0; k < 4; ++k)
        addSet(cal, projectedGrid(lens, k));
    cal.tryCalibrate();
    ASSERT_TRUE(cal.isCalibrated);
    EXPECT_LT(cal.totalAvgError, 0.01f);

    // Every point is still a true circle place, but from index 10 on it is paired with the wrong
    // circle: index 10 now holds point 43, and index 43 holds point 10. The fault lies in the
    // pairing alone, so it shows up as a large error of this set.
    std::vector<cv::Point2f> shuffled = projectedGrid(lens, 4);
    std::reverse(shuffled.begin() + 10, shuffled.end());
    addSet(cal, shuffled);
    cal.tryCalibrate();
    // Throwing out the set undoes its addition in both vectors and in the picture count. The
    // calibrator then reports itself uncalibrated, although the four good sets are still there.
    EXPECT_FALSE(cal.isCalibrated);
    EXPECT_EQ(cal.lastSetError, 8888.0f);
    EXPECT_EQ(cal.imagePointSets.size(), 4u);
    EXPECT_EQ(cal.objectPointSets.size(), 4u);
    EXPECT_EQ(cal.imageCount, 4);
}

TEST(LensCalibrator, LoneSetFailsOnlyWhenNotFinite)
{
    {
        LensCalibrator cal;
        cal.lastImageSize = cv::Size(kW, kH);
        std::vector<cv::Point2f> rough = projectedGrid(standardLens(), 5);
        rough[7].x += 3.0f; // a poor set, but with nothing to compare it stays
        addSet(cal, rough);
        cal.tryCalibrate();
        EXPECT_EQ(cal.imagePointSets.size(), 1u);
        EXPECT_NE(cal.lastSetError, 8888.0f);
        EXPECT_EQ(cal.imageCount, 1);
    }
    {
        LensCalibrator cal;
        cal.lastImageSize = cv::Size(kW, kH);
        std::vector<cv::Point2f> broken = projectedGrid(standardLens(), 5);
        // One NaN spreads through the sums of the fit, so no finite error comes out. That removes
        // even a lone set, where the three-pixel error above does not.
        broken[3].y = std::numeric_limits<float>::quiet_NaN();
        addSet(cal, broken);
        cal.tryCalibrate();
        EXPECT_FALSE(cal.isCalibrated);
        EXPECT_EQ(cal.lastSetError, 8888.0f);
        EXPECT_TRUE(cal.imagePointSets.empty());
        EXPECT_EQ(cal.imageCount, 0);
    }
}

TEST(LensCalibrator, WidePicturesNormaliseTotalErrorOnly)
{
    const Lens lens = standardLens();
    const cv::Size wide(5184, 3888);
    LensCalibrator cal;
    std::vector<std::vector<cv::Point2f>> images;
    std::vector<std::vector<cv::Point3f>> objects;
    for (int k = 0; k < 4; ++k) {
        std::vector<cv::Point2f> p = projectedGrid(lens, k, wide);
        // Picture k has its point k moved by 0.7 pixel. Exact projections would leave an error
        // near zero, and a halved zero could not be told from a zero that was not halved.
        p[static_cast<size_t>(k)].x += 0.7f; // some error to measure
        images.push_back(p);
        objects.push_back(LensCalibrator::circleGridPoints());
    }
    cv::Mat K, D;
    std::vector<cv::Mat> rvecs, tvecs;
    std::vector<float> errors;
    double rms = 0;
    ASSERT_TRUE(cal.computeCalibration(wide, K, D, images, objects, rvecs, tvecs, errors, rms));
    std::vector<float> raw;
    // The error is measured again from the calibration's own results, without the division by
    // picture width, to serve as the reference for both checks.
    const double rawRms = cal.computeReprojectionErrors(objects, images, rvecs, tvecs, K, D, raw);
    ASSERT_GT(rawRms, 0.0);
    EXPECT_NEAR(rms, rawRms / 2.0, 1e-9); // 5184 / 2592

    cal.imagePointSets = images;
    cal.objectPointSets = objects;
    cal.lastImageSize = wide;
    cal.tryCalibrate();
    EXPECT_NEAR(cal.totalAvgError, rawRms / 2.0, 1e-5);
    // The error of the last set stays in pixels of the wide picture, while the total above is
    // halved. Scaling both alike would break this line.
    EXPECT_NEAR(cal.lastSetError, raw.back(), 1e-5);
}

TEST(LensCalibrator, InversePerspectiveRoundTrip)
{
    LensCalibrator cal;
    cal.cameraSizeX = 1296;
    cal.cameraSizeY = 972;
    // The scaled matrix is S * M * inverse(S) with S = diag(2, 1.5, 1). An entry is multiplied by
    // the factor of its row and divided by that of its column: 35 * 2 = 70, -12 * 1.5 = -18 and
    // 1e-4 / 2 = 5e-5, while on the diagonal the factors cancel. The two factors differ so that a
    // mix-up of x and y shows.
    cal.inversePerspective = (cv::Mat_<double>(3, 3) << 1.1, 0.02, 35, -0.01, 0.95, -12, 1e-4, -2e-4, 1);
    const QSize other(2592, 1458);
    const cv::Mat scaled = cal.scaledInversePerspective(other);
    // sx = 2, sy = 1.5 by hand.
    EXPECT_DOUBLE_EQ(scaled.at<double>(0, 2), 70);
    EXPECT_DOUBLE_EQ(scaled.at<double>(1, 2), -18);
    EXPECT_DOUBLE_EQ(scaled.at<double>(2, 0), 5e-5);
    EXPECT_DOUBLE_EQ(scaled.at<double>(0, 0), 1.1);
    // Storing writes to the calibrator's matrix, so the comparison needs its own copy of the
    // elements. A plain assignment would share them.
    const cv::Mat original = cal.inversePerspective.clone();
    DeviceProfile profile;
    cal.storeInversePerspective(&profile, scaled, other);
    EXPECT_LT(cv::norm(cal.inversePerspective, original, cv::NORM_INF), 1e-12);
    QVector<double> stored;
    // The profile holds the matrix at the calibrator's own size, with index = column * 3 + row.
    // Row-major order would put 35 at index 2 and 1e-4 at index 6.
    ASSERT_TRUE(profile.GetFloatList("inversePerspective", stored));
    ASSERT_EQ(stored.size(), 9);
    EXPECT_DOUBLE_EQ(stored[2], 1e-4);  // (2, 0): column-major
    EXPECT_DOUBLE_EQ(stored[6], 35);    // (0, 2)
}

TEST(LensCalibrator, ScaledCameraMatrix)
{
    LensCalibrator cal;
    cal.cameraMatrix = (cv::Mat_<double>(3, 3) << 1000, 2, 640, 0, 990, 480, 0, 0, 1);
    cal.cameraSizeX = 1280;
    cal.cameraSizeY = 960;
    // Both factors are 0.5. Rows alone are scaled here, because the matrix turns ray directions
    // into pixels and just its output has a picture size. That is why the skew of 2 becomes 1 and
    // the last row stays as it is.
    cv::Mat half = cal.scaledCameraMatrix(QSize(640, 480));
    EXPECT_DOUBLE_EQ(half.at<double>(0, 0), 500);
    EXPECT_DOUBLE_EQ(half.at<double>(0, 1), 1);
    EXPECT_DOUBLE_EQ(half.at<double>(1, 2), 240);
    EXPECT_DOUBLE_EQ(half.at<double>(2, 2), 1);
    // With a width of 0 there is no size to scale from, so the matrix must come back unchanged
    // instead of being divided by zero.
    cal.cameraSizeX = 0;
    EXPECT_EQ(cv::norm(cal.scaledCameraMatrix(QSize(640, 480)), cal.cameraMatrix, cv::NORM_INF), 0.0);
}

TEST(LensCalibrator, UncalibratedPassesPicturesThrough)
{
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(qRgb(10, 200, 30));
    // One odd corner in an otherwise even picture lets the comparison notice a mirrored or
    // half-turned copy, which would have the same size.
    source.setPixel(0, 0, qRgb(255, 0, 0));
    LensCalibrator cal;
    QImage out;
    cal.UndistortImage(source, out, true, true);
    EXPECT_EQ(out, source); // not even turned
    cv::Mat m;
    cal.UndistortImage(source, m, false, true);
    EXPECT_EQ(m.cols, 20); // the matrix form converts, turning included
    EXPECT_EQ(m.rows, 40);
    EXPECT_EQ(m.channels(), 1);
}

// A grey matrix asked for in colour used to be copied four bytes a pixel out of one-byte rows.
TEST(LensCalibrator, MatrixToPictureFollowsChannels)
{
    struct Case { int type; bool colour; };
    const Case cases[] = {{CV_8UC1, true}, {CV_8UC1, false}, {CV_8UC4, true}, {CV_8UC4, false}};
    for (const Case &c : cases) {
        // CV_8UC1 is 0 and CV_8UC4 is 24, so the grey rows trace as 1 and 0 and the four-channel
        // rows as 49 and 48.
        SCOPED_TRACE(c.type * 2 + c.colour);
        // Thirteen columns make a grey QImage row 16 bytes long, since its rows are padded to four
        // bytes, so the copy has to go row by row. The pixel tested below is the last of the last
        // row, where a wrong row length would show most.
        cv::Mat m(7, 13, c.type, cv::Scalar(90, 90, 90, 255));
        LensCalibrator cal;
        QImage out;
        cal.UndistortImage(m, out, c.colour);
        ASSERT_EQ(out.size(), QSize(13, 7));
        EXPECT_EQ(out.format(), c.colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
        EXPECT_EQ(qGray(out.pixel(12, 6)), 90);
        if (c.colour)
            EXPECT_EQ(qAlpha(out.pixel(12, 6)), 255);
    }
}

TEST(LensCalibrator, QImageToMatTurnsAndForcesAlpha)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 0, 0));
    source.setPixel(0, 0, qRgba(200, 100, 50, 20));
    cv::Mat m;
    cv::Size size;
    // A source pixel (x, y) lands in row x and column height - 1 - y. The last check below, row 2
    // and column 0, is therefore the source's bottom-right pixel, whose alpha was 0.
    QImageToMat(source, m, size, true, true);
    EXPECT_EQ(size, cv::Size(2, 3));
    ASSERT_EQ(m.type(), CV_8UC4);
    // +90 degrees: the top-left pixel goes to the top-right.
    const cv::Vec4b p = m.at<cv::Vec4b>(0, 1);
    EXPECT_EQ(p[2], 200); // ARGB32 rows are B, G, R, A in memory
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(m.at<cv::Vec4b>(2, 0)[3], 255);
}

TEST(LensCalibrator, NoisyCirclePictureAddsNothing)
{
    // Alternating 0 / 255 columns: every horizontal step is 255, weight 246^2, far above 60.
    QImage stripes(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            stripes.scanLine(y)[x] = (x % 2) ? 255 : 0;
    LensCalibrator cal;
    cal.patternType = LensCalibrator::Pattern_Circles;
    QImage shown;
    // Both outputs start with values the call must not leave behind, which proves that the early
    // exit writes them too.
    bool found = true;
    int points = -1;
    EXPECT_EQ(cal.processImage(stripes, shown, found, points, false, true), 9990.0f);
    EXPECT_FALSE(found);
    EXPECT_EQ(points, 0);
    EXPECT_TRUE(cal.imagePointSets.empty());
    // A picture refused for noise leaves no trace, not even its size. The second call gets as far
    // as recording the width before its search fails.
    EXPECT_EQ(cal.cameraSizeX, 0);
    // Without the check the same picture is searched and simply not found.
    EXPECT_EQ(cal.processImage(stripes, shown, found, points, false, false), 9999.0f);
    EXPECT_EQ(cal.cameraSizeX, 64);

    QImage flat(64, 48, QImage::Format_Grayscale8);
    flat.fill(128);
    cv::Mat grey;
    cv::Size size;
    QImageToMat(flat, grey, size, false, false);
    // Every difference is 0 (weight 1): 2 * 63 * 47 counts over 64 * 48 pixels.
    EXPECT_DOUBLE_EQ(LensCalibrator::imageNoiseLevel(grey), 2.0 * 63 * 47 / (64 * 48));
}

// Nine rendered pictures through processImage as the wizard feeds them, for both lens models
// and both boards: the camera comes back within 1 %, and undistorted points lie on a plane's
// pinhole image.
TEST(LensCalibrator, RecoversSyntheticCameras)
{
    struct Case { const char *name; bool fisheye; int pattern; };
    const Case cases[] = {{"standard circles", false, 0},
                          {"standard tags", false, 1},
                          {"fisheye circles", true, 0},
                          {"fisheye tags", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lens lens = c.fisheye ? fisheyeLens() : standardLens();
        const cv::Mat ideal = idealPlaces(lens);
        const cv::Mat flat = c.pattern == 0 ? flatCircles() : flatTags();
        const cv::Point2d centre = c.pattern == 0 ? cv::Point2d(76, 109) : cv::Point2d(87, 132);
        // The tag board is viewed from 10 % further away: 330 for the fisheye lens and 462 for the
        // standard one.
        const double distance = (c.fisheye ? 300.0 : 420.0) * (c.pattern == 0 ? 1.0 : 1.1);
        LensCalibrator cal;
        cal.patternType = c.pattern;
        cal.isFisheye = c.fisheye;
        for (int k = 0; k < 9; ++k) {
            cv::Mat rvec, tvec;
            pose(k, centre, distance, rvec, tvec);
            const QImage picture = render(flat, ideal, lens, rvec, tvec);
            // Revert, process, commit: a set that was not committed would be dropped by the next
            // round's revert, and the later calibrations would miss it.
            cal.revertSample();
            QImage shown;
            bool found = false;
            int points = 0;
            const float score = cal.processImage(picture, shown, found, points, false, false);
            EXPECT_TRUE(found) << "pose " << k;
            // The codes for a refused and for an unfound picture, 9990 and 9999, lie above this
            // bound.
            EXPECT_LT(score, 9000.0f) << "pose " << k;
            cal.commitSample();
        }
        EXPECT_EQ(cal.imageCount, 9);
        ASSERT_TRUE(cal.isCalibrated);
        EXPECT_LT(cal.totalAvgError, 0.5f);
        EXPECT_NEAR(cal.cameraMatrix.at<double>(0, 0), lens.K.at<double>(0, 0), 0.01 * lens.K.at<double>(0, 0));
        EXPECT_NEAR(cal.cameraMatrix.at<double>(1, 1), lens.K.at<double>(1, 1), 0.01 * lens.K.at<double>(1, 1));
        EXPECT_NEAR(cal.cameraMatrix.at<double>(0, 2), lens.K.at<double>(0, 2), 0.01 * lens.K.at<double>(0, 2));
        EXPECT_NEAR(cal.cameraMatrix.at<double>(1, 2), lens.K.at<double>(1, 2), 0.01 * lens.K.at<double>(1, 2));

        // An accepted tag picture adds four sets, so a step of 4 looks at the first set of each
        // picture. Circles add one, and each is looked at.
        for (size_t s = 0; s < cal.imagePointSets.size(); s += (c.pattern == 0 ? 1 : 4)) {
            std::vector<cv::Point2f> undistorted;
            // Passing the camera matrix again as the last argument puts the points back into
            // pixels. Without it they would be normalised coordinates, and the bounds in pixels
            // below would mean nothing.
            if (c.fisheye)
                cv::fisheye::undistortPoints(cal.imagePointSets[s], undistorted, cal.cameraMatrix, cal.distCoeffs,
                                             cv::noArray(), cal.cameraMatrix);
            else
                cv::undistortPoints(cal.imagePointSets[s], undistorted, cal.cameraMatrix, cal.distCoeffs,
                                    cv::noArray(), cal.cameraMatrix);
            // Marker corners carry detection noise of a few tenths of a pixel, so single
            // corners get a wider bound than the set as a whole.
            const std::pair<double, double> residual = homographyResidual(undistorted, cal.objectPointSets[s]);
            EXPECT_LT(residual.first, 0.5) << "set " << s;
            EXPECT_LT(residual.second, 1.0) << "set " << s;
        }
    }
}

// 21 of 54 markers (21 / 54 <= 0.4) is not a board, yet the older sets are calibrated again;
// 22 markers are accepted.
TEST(LensCalibrator, AprilTagAcceptanceThreshold)
{
    const Lens lens = standardLens();
    const cv::Mat ideal = idealPlaces(lens);
    const cv::Mat full = flatTags();
    LensCalibrator cal;
    cal.patternType = LensCalibrator::Pattern_AprilTag;
    QImage shown;
    bool found = false;
    int points = 0;
    for (int k = 0; k < 3; ++k) {
        cv::Mat rvec, tvec;
        pose(k, cv::Point2d(87, 132), 462, rvec, tvec);
        cal.processImage(render(full, ideal, lens, rvec, tvec), shown, found, points, false, false);
        ASSERT_TRUE(found);
        cal.commitSample();
    }
    ASSERT_TRUE(cal.isCalibrated);
    const size_t sets = cal.imagePointSets.size();

    struct Case { int markers; bool accepted; };
    for (const Case c : {Case{21, false}, Case{22, true}}) {
        SCOPED_TRACE(c.markers);
        // Each row has to start from the committed sets, or the expected counts would depend on
        // the order of the rows.
        cal.revertSample();
        // Clearing the flag and setting an impossible error means that the last two checks pass
        // only if this very call calibrated again.
        cal.isCalibrated = false;
        cal.totalAvgError = -1.0f;
        cv::Mat rvec, tvec;
        pose(3, cv::Point2d(87, 132), 462, rvec, tvec);
        const int before = cal.imageCount;
        cal.processImage(render(flatTags(c.markers), ideal, lens, rvec, tvec), shown, found, points, false, false);
        // The count is in markers, not corners, and is reported for a refused board too. The limit
        // falls between 21 / 54 = 0.389 and 22 / 54 = 0.407.
        EXPECT_EQ(points, c.markers);
        EXPECT_EQ(found, c.accepted);
        EXPECT_EQ(cal.imageCount, before + (c.accepted ? 1 : 0));
        EXPECT_EQ(cal.imagePointSets.size(), sets + (c.accepted ? 4u : 0u));
        EXPECT_TRUE(cal.isCalibrated); // calibrated again either way
        EXPECT_GE(cal.totalAvgError, 0.0f);
    }
}
