#pragma once

#include "Rect2.h"

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

#include <vector>

// The geometry of the overhead camera overlay: where the work area lies in a camera picture and
// how large the straightened picture is. Pure functions, so the numbers are tested without a dock.

// The picture's corners (0, 0), (w, 0), (w, h), (0, h) through the homography.
std::vector<cv::Point2f> MapImageCorners(const cv::Mat &homography, cv::Size size);
// One Sutherland-Hodgman pass against x = X: inside is x <= X with keepLeft, else x > X.
std::vector<cv::Point2f> ClipPolygonX(const std::vector<cv::Point2f> &points, float x, bool keepLeft);
// The same against y = Y: inside is y <= Y with keepAbove, else y > Y.
std::vector<cv::Point2f> ClipPolygonY(const std::vector<cv::Point2f> &points, float y, bool keepAbove);
// The bounds of the mapped picture inside the view; a zero rectangle when nothing of it is
// inside, and non-finite numbers when the homography sends a corner to infinity.
Rect2 VisibleViewBounds(const cv::Mat &homography, cv::Size size, const Rect2 &view);
// The homography followed by a move of (dx, dy).
cv::Mat TranslateHomography(const cv::Mat &homography, float dx, float dy);
// An 8-bit matrix as a picture: 32-bit ARGB from four channels with colour, else 8-bit grey.
void MatToQImage(const cv::Mat &mat, QImage &out, bool colour);

// A homography that can straighten a picture: 3 x 3, finite and invertible.
bool HomographyUsable(const cv::Mat &homography);
// Every corner of the picture maps to a finite point on one side of the horizon.
bool PictureInFront(const cv::Mat &homography, cv::Size size);

// The largest straightened picture the overlay makes; the head camera's composite has the same bound.
constexpr int OverlayMaxWidth = 12000;
constexpr int OverlayMaxHeight = 8000;

// Sizes and placement of one overhead overlay.
struct OverheadPlan
{
    double dotsPerMetre = 0.0;  // resolution of the picture on the bed
    int workWidthPx = 0;        // the work area in pixels, even
    int workHeightPx = 0;
    bool warp = false;          // aligned: the picture is straightened with homography
    cv::Mat homography;         // picture pixels to output pixels
    int outWidth = 0;           // the straightened picture, even
    int outHeight = 0;
    float offsetXMm = 0.0f;     // the output's centre from the work area's centre
    float offsetYMm = 0.0f;
};

struct OverheadInputs
{
    cv::Mat homography;         // empty: not aligned
    cv::Size picture;           // the undistorted picture (cols, rows)
    float bedWidthMm = 0.0f;
    float bedHeightMm = 0.0f;
    float mapScale = 1.0f;
    bool mirrorX = false;
    bool mirrorY = false;
};

// False, with the reason for the user, when no picture can be placed: an unusable alignment,
// a camera that does not see the work area, or an output past the size bound.
bool PlanOverheadOverlay(const OverheadInputs &in, OverheadPlan &plan, QString *why);

// The crop of an unwarped picture to the bed: equal even margins; a zero size keeps it whole.
QRect OverlayBedCrop(QSize picture, int dotsPerMetreX, int dotsPerMetreY, float bedWidthMm, float bedHeightMm);
