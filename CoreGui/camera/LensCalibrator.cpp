/*
 * Estimates a lens model from pictures of a printed pattern and uses it to straighten later
 * pictures. processImage turns a capture into matching lists of image and object points, then
 * solves over all sets collected so far; a newest set that fits badly is dropped again. A commit
 * counter with a stack of earlier counts lets a caller retry or step back. The undistort calls
 * record the picture size, build the remap tables when mapsStale asks for it, and fall back to the
 * source picture on failure. The matrices travel to and from the device profile as column-major
 * lists.
 */
#include "LensCalibrator.h"

#include "CameraCalibrationFile.h"
#include "laser/profile/DeviceProfile.h"

#include <QDebug>

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace {

// The circle grid has 4 x 11 = 44 points with odd rows shifted sideways by one pitch, so
// neighbours within a row are two pitches, 43.5, apart.
const int kLensCircleCols = 4;
const int kLensCircleRows = 11;
const float kLensCirclePitch = 21.75f;
// The tag board holds 6 x 9 = 54 markers, numbered row by row from 42 to 95.
const int kLensTagCols = 6;
const int kLensTagRows = 9;
const int kLensTagFirstId = 42;
const float kLensTagPitch = 30.0f;
// Average errors from wider pictures are scaled down to this width, so that one limit suits
// different cameras.
const int kLensReferenceWidth = 2592;

// Column-major: list element i is matrix element (i mod 3, i div 3).
cv::Mat lensMatFromColumns(const QVector<double> &list)
{
    // The list must hold nine values; callers check that first. Element 6 lands in row 0, column
    // 2, which is the horizontal centre in a camera matrix.
    cv::Mat m = cv::Mat::eye(3, 3, CV_64F);
    for (int i = 0; i < 9; ++i)
        m.at<double>(i % 3, i / 3) = list[i];
    return m;
}

QVector<double> lensColumnsFromMat(const cv::Mat &matrix)
{
    // Reading through at<double> needs 64-bit elements, so a matrix of another depth is converted
    // first.
    cv::Mat m;
    matrix.convertTo(m, CV_64F);
    QVector<double> list;
    for (int i = 0; i < 9; ++i)
        list.append(m.at<double>(i % 3, i / 3));
    return list;
}

cv::Mat lensGrey(const QImage &picture)
{
    cv::Mat grey;
    cv::Size size;
    QImageToMat(picture, grey, size, false, false);
    return grey;
}

} // namespace

// Copies the pixels, so the matrix does not depend on the image's lifetime. Turning comes first,
// and size reports the turned width and height.
void QImageToMat(const QImage &image, cv::Mat &out, cv::Size &size, bool colour, bool rotate90)
{
    QImage turned = rotate90 ? image.transformed(QTransform().rotate(90.0), Qt::FastTransformation) : image;
    size = cv::Size(turned.width(), turned.height());
    if (colour) {
        // On little-endian machines this format lies in memory as blue, green, red, alpha, which
        // is the channel order OpenCV works with.
        const QImage argb = turned.convertToFormat(QImage::Format_ARGB32);
        out.create(argb.height(), argb.width(), CV_8UC4);
        for (int y = 0; y < argb.height(); ++y) {
            memcpy(out.ptr(y), argb.constScanLine(y), size_t(argb.width()) * 4);
            // The fourth byte of each pixel is alpha; it is made opaque whatever the source held.
            uchar *row = out.ptr(y);
            for (int x = 0; x < argb.width(); ++x)
                row[4 * x + 3] = 255;
        }
        return;
    }
    const QImage grey = turned.format() == QImage::Format_Grayscale8 ? turned
                                                                      : turned.convertToFormat(QImage::Format_Grayscale8);
    out.create(grey.height(), grey.width(), CV_8UC1);
    for (int y = 0; y < grey.height(); ++y)
        memcpy(out.ptr(y), grey.constScanLine(y), size_t(grey.width()));
}

LensCalibrator::LensCalibrator() = default;

LensCalibrator::~LensCalibrator() = default;

// Forgets the collected points and the counters together, so the commit count never points past
// the lists. The matrices, isCalibrated, lens model and pattern type stay as they are.
void LensCalibrator::reset()
{
    imagePointSets.clear();
    objectPointSets.clear();
    commitStack.clear();
    committedCount = 0;
    imageCount = 0;
    captureIndex = 0;
    totalAvgError = 0.0f;
    lastSetError = 0.0f;
    mapsStale = true;
}

void LensCalibrator::loadCalibration(DeviceProfile *profile)
{
    if (!profile)
        return;
    const QJsonObject &s = profile->Settings;
    // A key that fails the checks counts as missing, so a bad value never sizes a map.
    auto ok = [&s](const char *key) { return CameraCalibrationFile::keyValid(s, QLatin1String(key)); };
    // The two sizes are taken as a pair. If either one is invalid both stay 0, which the scaling
    // functions read as "size unknown, do not scale".
    cameraSizeX = 0;
    cameraSizeY = 0;
    if (ok("cameraSizeX") && ok("cameraSizeY")) {
        profile->GetInt("cameraSizeX", cameraSizeX);
        profile->GetInt("cameraSizeY", cameraSizeY);
    }
    // Has to be read before the distortion list, whose length depends on it.
    isFisheye = false;
    profile->GetBool("cameraIsFisheye", isFisheye);

    bool haveMatrix = false;
    bool haveDistortion = false;
    QVector<double> list;
    if (ok("cameraMatrix") && profile->GetFloatList("cameraMatrix", list) && list.size() == 9) {
        cameraMatrix = lensMatFromColumns(list);
        haveMatrix = true;
    }
    list.clear();
    // Four coefficients are the least either model accepts. Fisheye takes exactly four; the other
    // model takes up to five, so a list of eight is cut to five.
    if (ok("distortionMatrix") && profile->GetFloatList("distortionMatrix", list) && list.size() > 3) {
        const int n = isFisheye ? 4 : std::min(int(list.size()), 5);
        distCoeffs = cv::Mat(n, 1, CV_64F);
        for (int i = 0; i < n; ++i)
            distCoeffs.at<double>(i) = list[i];
        haveDistortion = true;
    }
    // A matrix without coefficients, or the reverse, does not count as a calibration, and pictures
    // then pass through uncorrected.
    isCalibrated = haveMatrix && haveDistortion;

    hasInversePerspective = false;
    list.clear();
    if (ok("inversePerspective") && profile->GetFloatList("inversePerspective", list) && list.size() == 9) {
        inversePerspective = lensMatFromColumns(list);
        hasInversePerspective = true;
    }
    mapScale = 1.0f;
    if (ok("mapScale"))
        profile->GetFloat("mapScale", mapScale);
    mapsStale = true;
}

void LensCalibrator::saveCalibration(DeviceProfile *profile)
{
    if (!profile)
        return;
    // An unknown size is not written, so the one already in the profile survives.
    if (cameraSizeX != 0 && cameraSizeY != 0) {
        profile->SetInt("cameraSizeX", cameraSizeX);
        profile->SetInt("cameraSizeY", cameraSizeY);
    }
    profile->SetBool("cameraIsFisheye", isFisheye);
    if (!cameraMatrix.empty())
        profile->SetFloatList("cameraMatrix", lensColumnsFromMat(cameraMatrix));
    QVector<double> distortion;
    cv::Mat d;
    if (!distCoeffs.empty())
        distCoeffs.convertTo(d, CV_64F);
    // total() is 0 for an empty matrix, so without coefficients an empty list is stored.
    for (int i = 0; i < int(d.total()); ++i)
        distortion.append(d.at<double>(i));
    profile->SetFloatList("distortionMatrix", distortion);
}

// Adapts the stored homography, which belongs to the calibrated size, to a picture of another
// size; the result is empty when none is stored. At half size a shift of 200 becomes 100 and the
// two perspective terms double. With equal factors for both sides the upper left 2 x 2 block needs
// no change.
cv::Mat LensCalibrator::scaledInversePerspective(QSize size) const
{
    cv::Mat h;
    if (inversePerspective.empty())
        return h;
    inversePerspective.convertTo(h, CV_64F);
    if (size != QSize(cameraSizeX, cameraSizeY) && cameraSizeX != 0 && cameraSizeY != 0) {
        const double sx = double(size.width()) / cameraSizeX;
        const double sy = double(size.height()) / cameraSizeY;
        h.at<double>(0, 2) *= sx;
        h.at<double>(1, 2) *= sy;
        h.at<double>(2, 0) /= sx;
        h.at<double>(2, 1) /= sy;
    }
    return h;
}

// The exact reverse of scaledInversePerspective: the homography found at the given size is brought
// back to the calibrated size, so reading it at that same size returns the original. Without a
// profile it is kept in the member alone.
void LensCalibrator::storeInversePerspective(DeviceProfile *profile, const cv::Mat &homography, QSize size)
{
    cv::Mat h;
    homography.convertTo(h, CV_64F);
    h = h.clone();
    if (size != QSize(cameraSizeX, cameraSizeY) && cameraSizeX != 0 && cameraSizeY != 0) {
        const double sx = double(size.width()) / cameraSizeX;
        const double sy = double(size.height()) / cameraSizeY;
        h.at<double>(0, 2) /= sx;
        h.at<double>(1, 2) /= sy;
        h.at<double>(2, 0) *= sx;
        h.at<double>(2, 1) *= sy;
    }
    inversePerspective = h;
    hasInversePerspective = true;
    if (profile)
        profile->SetFloatList("inversePerspective", lensColumnsFromMat(h));
}

// The order must match that of the detected centres, because the two lists are paired by index.
// Row 0 starts at (0, 0) and (43.5, 0), row 1 at (21.75, 21.75).
std::vector<cv::Point3f> LensCalibrator::circleGridPoints()
{
    std::vector<cv::Point3f> points;
    for (int i = 0; i < kLensCircleRows; ++i)
        for (int j = 0; j < kLensCircleCols; ++j)
            points.emplace_back(float(2 * j + i % 2) * kLensCirclePitch, float(i) * kLensCirclePitch, 0.0f);
    return points;
}

// Filled row by row so that marker id minus 42 is the index. Marker 49 gives index 7, which is row
// 1, column 1, at (30, 30).
std::vector<cv::Point3f> LensCalibrator::aprilTagGridPoints()
{
    std::vector<cv::Point3f> points;
    for (int row = 0; row < kLensTagRows; ++row)
        for (int col = 0; col < kLensTagCols; ++col)
            points.emplace_back(kLensTagPitch * float(col), kLensTagPitch * float(row), 0.0f);
    return points;
}

// Rates how rough a picture is from the brightness steps between neighbouring pixels, counted in
// two histograms. An evenly grey picture scores just under 2, one for each direction; an empty
// picture scores 0.
double LensCalibrator::imageNoiseLevel(const cv::Mat &grey)
{
    const int w = grey.cols;
    const int h = grey.rows;
    if (w <= 0 || h <= 0)
        return 0.0;
    double horizontal[256] = {};
    double vertical[256] = {};
    // Starting at 1 in both directions keeps the neighbours above and to the left inside the
    // picture.
    for (int r = 1; r < h; ++r) {
        const uchar *above = grey.ptr(r - 1);
        const uchar *row = grey.ptr(r);
        for (int c = 1; c < w; ++c) {
            horizontal[std::abs(int(above[c]) - int(above[c - 1]))] += 1;
            vertical[std::abs(int(above[c]) - int(row[c]))] += 1;
        }
    }
    double sum = 0.0;
    for (int d = 0; d < 256; ++d) {
        // Steps up to 9 count once, larger ones by the square of the excess: a step of 10 weighs
        // 1, a step of 19 weighs 100.
        const double weight = d <= 9 ? 1.0 : double(d - 9) * double(d - 9);
        sum += weight * (horizontal[d] + vertical[d]);
    }
    return sum / (double(w) * double(h));
}

// Adds one capture to the collected sets, solves again and returns the error of the newest set as
// the score. High constants stand for failures: 9990 for a noisy picture, 9999 for no pattern or
// no calibration, 8888 for a circle capture rejected as an outlier.
float LensCalibrator::processImage(const QImage &captured, QImage &shown, bool &found, int &pointsFound,
                                   bool rotate90, bool honeycombCheck)
{
    found = false;
    pointsFound = 0;
    if (patternType == Pattern_Circles && honeycombCheck) {
        const double level = imageNoiseLevel(lensGrey(captured));
        qDebug() << "image noise level" << level;
        // If all steps were 14 the level would be close to 50 and pass; at 15 it would be close to
        // 72 and the picture is turned away before any search.
        if (level > 60.0)
            return 9990.0f;
    }
    cv::Mat work;
    cv::Size size;
    QImageToMat(captured, work, size, false, rotate90);
    // tryCalibrate and the undistortion below both work with this size, so it has to be set before
    // them. It is the size after turning.
    lastImageSize = size;
    cameraSizeX = size.width;
    cameraSizeY = size.height;

    if (patternType == Pattern_Circles) {
        std::vector<cv::Point2f> centres;
        const cv::Ptr<cv::FeatureDetector> blobs = cv::SimpleBlobDetector::create();
        found = cv::findCirclesGrid(work, cv::Size(kLensCircleCols, kLensCircleRows), centres,
                                    cv::CALIB_CB_ASYMMETRIC_GRID, blobs);
        // The circle grid counts as found with all 44 centres or not at all, since the object
        // points cover the complete grid.
        if (!found || centres.size() != size_t(kLensCircleCols * kLensCircleRows)) {
            found = false;
            return 9999.0f;
        }
        pointsFound = int(centres.size());
        // Image and object points are pushed as a pair; the solver and the rejection of outliers
        // rely on equal positions in both lists.
        imagePointSets.push_back(centres);
        objectPointSets.push_back(circleGridPoints());
        ++imageCount;
        tryCalibrate();
        // After a rejection isCalibrated is false, and shown stays as the caller passed it.
        if (isCalibrated)
            UndistortImage(work, shown, false);
        return lastSetError;
    }
    if (patternType != Pattern_AprilTag)
        return 9999.0f;

    const cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    const cv::Ptr<cv::aruco::DetectorParameters> params = cv::aruco::DetectorParameters::create();
    // Fits lines to the marker outlines, which places the corners more finely than whole pixels.
    params->cornerRefinementMethod = cv::aruco::CORNER_REFINE_CONTOUR;
    std::vector<std::vector<cv::Point2f>> corners, rejected;
    std::vector<int> ids;
    cv::aruco::detectMarkers(work, dictionary, corners, ids, params, rejected);
    const int boardMarkers = kLensTagCols * kLensTagRows;
    std::vector<size_t> onBoard;
    // Markers that are not part of the board are skipped; their ids would index outside the grid.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] >= kLensTagFirstId && ids[i] < kLensTagFirstId + boardMarkers && corners[i].size() == 4)
            onBoard.push_back(i);
    pointsFound = int(onBoard.size());
    qDebug() << "found" << pointsFound << "markers" << (100.0 * pointsFound / boardMarkers) << "%";
    // More than 40 percent of 54 means that at least 22 markers must be visible.
    if (double(pointsFound) / boardMarkers > 0.4) {
        found = true;
        ++imageCount;
        const std::vector<cv::Point3f> grid = aprilTagGridPoints();
        // One capture yields four sets, one for each corner of the tags. The same corner taken
        // from all tags forms a regular grid with the tag pitch, so the printed size of a tag does
        // not matter; the offset between corners goes into the pose of each set.
        for (int k = 0; k < 4; ++k) {
            std::vector<cv::Point2f> image;
            std::vector<cv::Point3f> object;
            for (size_t i : onBoard) {
                image.push_back(corners[i][size_t(k)]);
                object.push_back(grid[size_t(ids[i] - kLensTagFirstId)]);
            }
            imagePointSets.push_back(image);
            objectPointSets.push_back(object);
        }
    }
    qDebug() << "Compute Calibration for" << imagePointSets.size();
    // With too few markers this solves the earlier sets once more, so the score then describes
    // those; found stays false to tell the caller.
    tryCalibrate();
    qDebug() << (isCalibrated ? "Undistorting image" : "Still distorted image");
    UndistortImage(work, shown, false);
    // Tag errors are scaled down before they count as a score: a set error of 0.88 is reported as
    // 0.4.
    return isCalibrated ? lastSetError / 2.2f : 9999.0f;
}

// Shortens both lists to the same length, so the pairs stay intact. It does not lengthen them, and
// a negative index clears them.
void LensCalibrator::dropSetsFrom(int index)
{
    const size_t keep = size_t(std::max(0, index));
    if (imagePointSets.size() > keep)
        imagePointSets.resize(keep);
    if (objectPointSets.size() > keep)
        objectPointSets.resize(keep);
}

// Counts sets, not captures. Two tag captures of four sets each leave 0 and 4 on the stack and 8
// as the count, so one rollback returns to 4.
void LensCalibrator::commitSample()
{
    commitStack.append(committedCount);
    committedCount = int(imagePointSets.size());
    qDebug() << "samples committed, index:" << committedCount;
}

// Removes what was captured since the last commit; with nothing pending it changes nothing.
void LensCalibrator::revertSample()
{
    dropSetsFrom(committedCount);
    qDebug() << "samples reverted, index:" << committedCount;
}

// Returns to the count before the last commit. Without dropSets the sets stay in the lists as
// pending, and the next revertSample removes them. On an empty stack nothing changes.
void LensCalibrator::rollbackSample(bool dropSets)
{
    if (!commitStack.isEmpty()) {
        committedCount = commitStack.takeLast();
        if (dropSets)
            dropSetsFrom(committedCount);
    }
    qDebug() << "samples rollback, index:" << committedCount;
}

void LensCalibrator::tryCalibrate()
{
    // Leaving before the flag is cleared keeps a loaded calibration valid while there are no
    // points yet.
    if (imagePointSets.empty())
        return;
    // Cleared first because the solver writes straight into the member matrices; after a failure
    // they can no longer be taken as valid.
    isCalibrated = false;
    if (calibrate(lastImageSize, cameraMatrix, distCoeffs)) {
        isCalibrated = true;
        mapsStale = true;
    }
}

// Solves over all sets, then judges the newest one by its error against the average of the others.
// Returns false if the solution is not finite or that set was thrown out.
bool LensCalibrator::calibrate(cv::Size size, cv::Mat &matrix, cv::Mat &distortion)
{
    const std::vector<std::vector<cv::Point2f>> images = imagePointSets;
    const std::vector<std::vector<cv::Point3f>> objects = objectPointSets;
    std::vector<cv::Mat> rvecs, tvecs;
    std::vector<float> setErrors;
    double rms = 0.0;
    bool ok = false;
    try {
        ok = computeCalibration(size, matrix, distortion, images, objects, rvecs, tvecs, setErrors, rms);
    } catch (const cv::Exception &e) {
        // Degenerate point sets make the solvers throw; that is a failed calibration, not a crash.
        qDebug() << "calibration exception" << e.what();
        ok = false;
        // Marking the errors as not-a-number makes the check below drop the newest set, the one
        // whose arrival made the solver fail.
        rms = std::numeric_limits<double>::quiet_NaN();
        setErrors.assign(images.size(), std::numeric_limits<float>::quiet_NaN());
    }
    qDebug().noquote() << QString::asprintf("%s. avg reprojection error = %.2f",
                                            ok ? "Calibration succeeded" : "Calibration failed", rms);
    // After a failure this can be not-a-number; comparing it with a limit is then false, so the
    // wizard does not offer to skip positions.
    totalAvgError = float(rms);
    if (!imagePointSets.empty() && !setErrors.empty()) {
        const float e = setErrors.back();
        lastSetError = e;
        // With a single set there is no average. Comparing with not-a-number is false, so the
        // first set is dropped just for an error that is itself not finite.
        double m = std::numeric_limits<double>::quiet_NaN();
        if (setErrors.size() > 1) {
            double sum = 0.0;
            for (size_t i = 0; i + 1 < setErrors.size(); ++i)
                sum += setErrors[i];
            m = sum / double(setErrors.size() - 1);
        }
        // With earlier sets averaging 0.4 the limit is 1.2, so a newest set at 1.3 is dropped.
        if (double(e) > 3.0 * m || std::isnan(e) || std::isinf(e)) {
            imagePointSets.pop_back();
            objectPointSets.pop_back();
            // Solving again after a commit can remove a committed set, and the count must not
            // reach past the end of the lists.
            if (committedCount > int(imagePointSets.size()))
                committedCount = int(imagePointSets.size());
            --imageCount;
            lastSetError = 8888.0f;
            qDebug() << "image rejected as outlier";
            return false;
        }
    }
    return ok;
}

bool LensCalibrator::computeCalibration(cv::Size size, cv::Mat &matrix, cv::Mat &distortion,
                                        const std::vector<std::vector<cv::Point2f>> &images,
                                        const std::vector<std::vector<cv::Point3f>> &objects,
                                        std::vector<cv::Mat> &rvecs, std::vector<cv::Mat> &tvecs,
                                        std::vector<float> &setErrors, double &rms)
{
    matrix = cv::Mat::eye(3, 3, CV_64F);
    const double eps = std::numeric_limits<double>::epsilon();
    if (isFisheye) {
        // The fisheye solver is handed starting values: half the longer side as focal length and
        // the middle of the picture as centre. For 2592 x 1944 that is 1296 and (1295.5, 971.5).
        matrix.at<double>(0, 0) = matrix.at<double>(1, 1) = std::max(size.width, size.height) / 2.0;
        matrix.at<double>(0, 2) = size.width / 2.0 - 0.5;
        matrix.at<double>(1, 2) = size.height / 2.0 - 0.5;
        distortion = cv::Mat::zeros(4, 1, CV_64F);
        std::vector<std::vector<cv::Point3d>> objectsD;
        std::vector<std::vector<cv::Point2d>> imagesD;
        for (const auto &set : objects)
            objectsD.emplace_back(set.begin(), set.end());
        for (const auto &set : images)
            imagesD.emplace_back(set.begin(), set.end());
        const double reported = cv::fisheye::calibrate(
            objectsD, imagesD, size, matrix, distortion, rvecs, tvecs, 11,
            cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, eps));
        qDebug() << "RMS error reported by fisheye::calibrateCamera:" << reported;
    } else {
        distortion = cv::Mat::zeros(8, 1, CV_64F);
        const double reported =
            cv::calibrateCamera(objects, images, size, matrix, distortion, rvecs, tvecs, 0,
                                cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, eps));
        qDebug() << "RMS error reported by calibrateCamera:" << reported;
    }
    // Catches solutions with infinite or not-a-number entries, which the solver can return without
    // throwing.
    const bool ok = cv::checkRange(matrix) && cv::checkRange(distortion);
    // Computed here as well because the outlier check needs an error for each set, not just the
    // solver's total.
    rms = computeReprojectionErrors(objects, images, rvecs, tvecs, matrix, distortion, setErrors);
    qDebug() << "Reproj error: " << rms;
    // An average of 0.40 at a width of 3840 becomes 0.27. Narrower pictures are not scaled up, and
    // the errors of the single sets stay in plain pixels.
    if (size.width > kLensReferenceWidth)
        rms /= double(float(size.width) / float(kLensReferenceWidth));
    return ok;
}

// Projects the known points through the solved model and measures the distance to the detected
// ones in pixels, as a root mean square for each set and over all points. Larger sets weigh more
// in the total, and a set without a pose keeps 0.
double LensCalibrator::computeReprojectionErrors(const std::vector<std::vector<cv::Point3f>> &objects,
                                                 const std::vector<std::vector<cv::Point2f>> &images,
                                                 const std::vector<cv::Mat> &rvecs, const std::vector<cv::Mat> &tvecs,
                                                 const cv::Mat &matrix, const cv::Mat &distortion,
                                                 std::vector<float> &setErrors) const
{
    setErrors.assign(objects.size(), 0.0f);
    double totalSquares = 0.0;
    size_t totalPoints = 0;
    for (size_t i = 0; i < objects.size() && i < rvecs.size() && i < tvecs.size(); ++i) {
        std::vector<cv::Point2f> projected;
        if (isFisheye)
            cv::fisheye::projectPoints(objects[i], projected, rvecs[i], tvecs[i], matrix, distortion);
        else
            cv::projectPoints(objects[i], rvecs[i], tvecs[i], matrix, distortion, projected);
        // This is the root of the summed squares over all points, so it is squared again below
        // before it is averaged.
        const double e = cv::norm(cv::Mat(images[i]), cv::Mat(projected), cv::NORM_L2);
        const size_t n = objects[i].size();
        setErrors[i] = float(std::sqrt(e * e / double(n)));
        totalSquares += e * e;
        totalPoints += n;
    }
    return totalPoints ? std::sqrt(totalSquares / double(totalPoints)) : 0.0;
}

cv::Mat LensCalibrator::scaledCameraMatrix(QSize size)
{
    cv::Mat k;
    cameraMatrix.convertTo(k, CV_64F);
    k = k.clone();
    mapSize = lastImageSize;
    if (size == QSize(cameraSizeX, cameraSizeY) || cameraSizeX == 0 || cameraSizeY == 0)
        return k;
    const double sx = double(size.width()) / cameraSizeX;
    const double sy = double(size.height()) / cameraSizeY;
    // The first row holds the horizontal focal length and centre, the second the vertical ones;
    // the third row has no unit and stays.
    for (int c = 0; c < 3; ++c) {
        qDebug() << "scale matrix col:" << c << k.at<double>(0, c) << k.at<double>(1, c);
        k.at<double>(0, c) *= sx;
        k.at<double>(1, c) *= sy;
    }
    return k;
}

// The maps are expensive, so they are kept until mapsStale is set. Code that changes the matrix,
// the coefficients or the lens model has to set that flag.
void LensCalibrator::ComputeUndistortMaps()
{
    if (!mapsStale)
        return;
    try {
        const cv::Mat k = scaledCameraMatrix(QSize(lastImageSize.width, lastImageSize.height));
        const cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
        if (isFisheye) {
            cv::Mat p;
            // A balance of 1.0 picks a new matrix that keeps the full fisheye view, at the price
            // of empty areas at the edges. The other branch keeps the camera's own matrix for the
            // output.
            cv::fisheye::estimateNewCameraMatrixForUndistortRectify(k, distCoeffs, mapSize, r, p, 1.0, cv::Size(), 1.0);
            cv::fisheye::initUndistortRectifyMap(k, distCoeffs, r, p, mapSize, CV_16SC2, map1, map2);
        } else {
            cv::initUndistortRectifyMap(k, distCoeffs, r, k, mapSize, CV_16SC2, map1, map2);
        }
    } catch (const cv::Exception &e) {
        qDebug() << "ComputeUndistortMaps exception" << e.what();
        // With the maps released, the remap that follows fails as well and remapInto hands back
        // the source picture.
        map1.release();
        map2.release();
    }
    // Cleared after a failure too, otherwise each preview frame would repeat the failing
    // computation.
    mapsStale = false;
}

void LensCalibrator::remapInto(const cv::Mat &source, const char *where)
{
    ComputeUndistortMaps();
    try {
        cv::remap(source, undistorted, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    } catch (const cv::Exception &e) {
        qDebug() << where << e.what();
        // The fallback shares the source's pixels, and mapSize has to follow it because the copy
        // into a QImage is limited by that size.
        undistorted = source;
        mapSize = source.size();
    }
}

void LensCalibrator::UndistortImage(const cv::Mat &source, QImage &out, bool colour)
{
    if (lastImageSize.empty())
        lastImageSize = source.size();
    if (isCalibrated) {
        remapInto(source, "UndistortImage.2 cv::remap Exception ");
    } else {
        undistorted = source;
        mapSize = source.size();
    }
    // The rows are copied by what the matrix holds, so a grey matrix asked for in colour is
    // widened rather than read past its end.
    cv::Mat pixels = undistorted;
    if (colour && undistorted.channels() == 1)
        cv::cvtColor(undistorted, pixels, cv::COLOR_GRAY2BGRA);
    else if (!colour && undistorted.channels() == 4)
        cv::cvtColor(undistorted, pixels, cv::COLOR_BGRA2GRAY);
    else if (!colour && undistorted.channels() == 3)
        cv::cvtColor(undistorted, pixels, cv::COLOR_BGR2GRAY);
    else if (colour && undistorted.channels() == 3)
        cv::cvtColor(undistorted, pixels, cv::COLOR_BGR2BGRA);
    // The byte copy below is right for 8-bit pixels only; anything else gives a null image.
    if (pixels.depth() != CV_8U || pixels.empty()) {
        out = QImage();
        return;
    }
    // The smaller of the two sizes is used, so the copy stays inside the matrix even if the map
    // size differs.
    const int width = std::min(mapSize.width, pixels.cols);
    const int height = std::min(mapSize.height, pixels.rows);
    const QImage::Format format = colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8;
    // Live previews call this per frame: keep the picture's buffer when it already fits.
    if (out.size() != QSize(width, height) || out.format() != format || !out.isDetached())
        out = QImage(width, height, format);
    const size_t bytes = size_t(width) * (colour ? 4 : 1);
    // Fetched once before the workers start, because bits() may detach the image; after that each
    // worker writes its own rows.
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // The copy runs on the same workers as the remap, so a preview frame costs little more than it.
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y)
            memcpy(bits + y * stride, pixels.ptr(y), bytes);
    });
}

void LensCalibrator::UndistortImage(const QImage &source, QImage &out, bool colour, bool rotate90)
{
    // Without a calibration the source is handed on as it is, neither turned nor converted.
    if (!isCalibrated) {
        out = source;
        return;
    }
    cv::Mat work;
    cv::Size size;
    QImageToMat(source, work, size, colour, rotate90);
    lastImageSize = size;
    UndistortImage(work, out, colour);
}

// The clone keeps an uncalibrated result apart from the caller's source matrix.
void LensCalibrator::UndistortMat(const cv::Mat &source, cv::Mat &out)
{
    lastImageSize = source.size();
    if (isCalibrated)
        remapInto(source, "UndistortImage.1 cv::remap Exception ");
    else
        undistorted = source.clone();
    // The result shares its pixels with the member, and a later call may write into the same
    // buffer; clone it to keep it.
    out = undistorted;
}

// Unlike the version that returns a QImage, this one turns and converts even without a
// calibration. The work matrix is freshly filled here, so it can be passed on without a clone.
void LensCalibrator::UndistortImage(const QImage &source, cv::Mat &out, bool colour, bool rotate90)
{
    cv::Mat work;
    cv::Size size;
    QImageToMat(source, work, size, colour, rotate90);
    lastImageSize = size;
    if (isCalibrated)
        remapInto(work, "UndistortImage.1 cv::remap Exception ");
    else
        undistorted = work;
    out = undistorted;
}
