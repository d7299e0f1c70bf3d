#pragma once
// Synthetic calibration pictures: a flat board drawn at 8 pixels a unit, seen by a known camera
// in a known pose and distorted by a known lens. Each output pixel is taken back through the
// lens (undistortPoints), then through the inverse pose homography onto the flat board.

#include "LensCalibrator.h"

#include <QImage>

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace lensboards {

const int kW = 1296;
const int kH = 972;
const double kPxPerUnit = 8.0;
const double kMargin = 30.0;

struct Lens
{
    bool fisheye = false;
    cv::Mat K;
    cv::Mat D;
};

inline Lens standardLens()
{
    Lens l;
    l.K = (cv::Mat_<double>(3, 3) << 1100, 0, 650, 0, 1090, 480, 0, 0, 1);
    l.D = (cv::Mat_<double>(5, 1) << -0.18, 0.04, 0.0, 0.0, 0.0);
    return l;
}

inline Lens fisheyeLens()
{
    Lens l;
    l.fisheye = true;
    l.K = (cv::Mat_<double>(3, 3) << 700, 0, 645, 0, 700, 487, 0, 0, 1);
    l.D = (cv::Mat_<double>(4, 1) << 0.05, 0.01, 0.0, 0.0);
    return l;
}

// Flat picture of the circle grid: board unit (x, y) at pixel ((x + margin) * 8, (y + margin) * 8).
inline cv::Mat flatCircles()
{
    const double pitch = 21.75;
    cv::Mat flat(int((10 * pitch + 2 * kMargin) * kPxPerUnit), int((7 * pitch + 2 * kMargin) * kPxPerUnit), CV_8UC1,
                 cv::Scalar(255));
    for (const cv::Point3f &p : LensCalibrator::circleGridPoints())
        cv::circle(flat, cv::Point(int((p.x + kMargin) * kPxPerUnit), int((p.y + kMargin) * kPxPerUnit)),
                   int(7.0 * kPxPerUnit), cv::Scalar(0), cv::FILLED, cv::LINE_AA);
    return flat;
}

// Flat AprilTag board: marker (row, column) has its top-left corner at (30 column, 30 row), side 24.
inline cv::Mat flatTags(int markers = 54)
{
    cv::Mat flat(int((8 * 30 + 24 + 2 * kMargin) * kPxPerUnit), int((5 * 30 + 24 + 2 * kMargin) * kPxPerUnit), CV_8UC1,
                 cv::Scalar(255));
    const cv::Ptr<cv::aruco::Dictionary> dict = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    for (int i = 0; i < markers; ++i) {
        const int row = i / 6, col = i % 6;
        cv::Mat tag;
        cv::aruco::drawMarker(dict, 42 + i, int(24 * kPxPerUnit), tag, 1);
        tag.copyTo(flat(cv::Rect(int((30 * col + kMargin) * kPxPerUnit), int((30 * row + kMargin) * kPxPerUnit),
                                 tag.cols, tag.rows)));
    }
    return flat;
}

// Pose k of nine: tilts of up to 25 degrees around both axes, the board near the middle.
inline void pose(int k, cv::Point2d centre, double distance, cv::Mat &rvec, cv::Mat &tvec)
{
    const double ax[9] = {0, 0.35, -0.35, 0, 0, 0.3, -0.3, 0.25, -0.25};
    const double ay[9] = {0, 0, 0, 0.4, -0.4, 0.3, 0.3, -0.3, -0.3};
    const double sx[9] = {0, 10, -10, 15, -15, 5, -5, 10, -10};
    const double sy[9] = {0, -10, 10, 5, -5, 10, -10, -5, 5};
    rvec = (cv::Mat_<double>(3, 1) << ax[k], ay[k], 0.05 * (k % 3 - 1));
    cv::Mat R;
    cv::Rodrigues(rvec, R);
    cv::Mat c = (cv::Mat_<double>(3, 1) << centre.x, centre.y, 0);
    tvec = (cv::Mat_<double>(3, 1) << sx[k], sy[k], distance) - R * c;
}

// The ideal pinhole place of every pixel of the distorted picture, under the lens.
inline cv::Mat idealPlaces(const Lens &lens)
{
    std::vector<cv::Point2f> pixels;
    pixels.reserve(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels.emplace_back(float(x), float(y));
    std::vector<cv::Point2f> ideal;
    if (lens.fisheye)
        cv::fisheye::undistortPoints(pixels, ideal, lens.K, lens.D, cv::noArray(), lens.K);
    else
        cv::undistortPoints(pixels, ideal, lens.K, lens.D, cv::noArray(), lens.K);
    return cv::Mat(ideal, true).reshape(2, kH);
}

// Homography from board units to ideal pixels for a pose.
inline cv::Mat boardToPixels(const Lens &lens, const cv::Mat &rvec, const cv::Mat &tvec)
{
    cv::Mat R;
    cv::Rodrigues(rvec, R);
    cv::Mat Rt(3, 3, CV_64F);
    R.col(0).copyTo(Rt.col(0));
    R.col(1).copyTo(Rt.col(1));
    tvec.copyTo(Rt.col(2));
    return lens.K * Rt;
}

inline QImage render(const cv::Mat &flat, const cv::Mat &ideal, const Lens &lens, const cv::Mat &rvec,
                     const cv::Mat &tvec)
{
    // Ideal pixel -> board units -> flat-picture pixel.
    cv::Mat toFlat = (cv::Mat_<double>(3, 3) << kPxPerUnit, 0, kMargin * kPxPerUnit, 0, kPxPerUnit,
                      kMargin * kPxPerUnit, 0, 0, 1);
    cv::Mat H = toFlat * boardToPixels(lens, rvec, tvec).inv();
    cv::Mat where;
    cv::perspectiveTransform(ideal, where, H);
    cv::Mat out;
    // The flat board is three times finer than the picture: soften it first so sampling does not alias.
    cv::Mat soft;
    cv::GaussianBlur(flat, soft, cv::Size(0, 0), 1.5);
    cv::remap(soft, out, where, cv::Mat(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    QImage picture(kW, kH, QImage::Format_Grayscale8);
    for (int y = 0; y < kH; ++y)
        memcpy(picture.scanLine(y), out.ptr(y), size_t(kW));
    return picture;
}

} // namespace lensboards
