/*
 * Works out where the bed lies in an overhead camera picture and how large the straightened
 * picture becomes. PlanOverheadOverlay drives most of the code: it scales the bed to pixels,
 * checks the homography, maps the picture's corners, clips them to the centred work area and sizes
 * the output from what remains. HomographyUsable has to run before PictureInFront, which reads the
 * matrix as 3 x 3 without checking. MatToQImage and OverlayBedCrop stand apart from that path, and
 * no state is kept between calls.
 */
#include "CameraOverlayGeometry.h"

#include <QCoreApplication>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString overlayText(const char *text)
{
    return QCoreApplication::translate("CameraControlWidget", text);
}

bool finiteRect(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

std::vector<cv::Point2f> MapImageCorners(const cv::Mat &homography, cv::Size size)
{
    std::vector<cv::Point2f> corners = {
        {0.0f, 0.0f}, {float(size.width), 0.0f}, {float(size.width), float(size.height)}, {0.0f, float(size.height)}};
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(corners, mapped, homography);
    return mapped;
}

namespace {

// One Sutherland-Hodgman pass against the line where the coordinate (x for axis 0, y for 1)
// equals value; inside is the side at or below it with keepLow, else above it.
std::vector<cv::Point2f> clipPolygon(const std::vector<cv::Point2f> &points, float value, bool keepLow, int axis)
{
    std::vector<cv::Point2f> out;
    if (points.empty())
        return out;
    auto along = [axis](const cv::Point2f &p) { return axis == 0 ? p.x : p.y; };
    auto across = [axis](const cv::Point2f &p) { return axis == 0 ? p.y : p.x; };
    // A point exactly on the line is inside with keepLow and outside without it. In the second
    // case an edge leaving the line still adds its crossing there, so the bounds do not shrink.
    auto inside = [&](const cv::Point2f &p) { return keepLow ? along(p) <= value : along(p) > value; };
    cv::Point2f prev = points.front();
    for (size_t i = 1; i <= points.size(); ++i) {
        // The modulo closes the polygon: the last round tests the edge from the last point back to
        // the first.
        const cv::Point2f next = points[i % points.size()];
        if (inside(prev))
            out.push_back(prev);
        if (inside(prev) != inside(next)) {
            // Linear interpolation along the edge. The divisor cannot be zero, because the two
            // ends lie on different sides and so differ in this coordinate.
            const float t = across(prev) + (value - along(prev)) / (along(next) - along(prev)) * (across(next) - across(prev));
            out.push_back(axis == 0 ? cv::Point2f(value, t) : cv::Point2f(t, value));
        }
        prev = next;
    }
    return out;
}

} // namespace

std::vector<cv::Point2f> ClipPolygonX(const std::vector<cv::Point2f> &points, float x, bool keepLeft)
{
    return clipPolygon(points, x, keepLeft, 0);
}

std::vector<cv::Point2f> ClipPolygonY(const std::vector<cv::Point2f> &points, float y, bool keepAbove)
{
    return clipPolygon(points, y, keepAbove, 1);
}

Rect2 VisibleViewBounds(const cv::Mat &homography, cv::Size size, const Rect2 &view)
{
    std::vector<cv::Point2f> p = MapImageCorners(homography, size);
    // A NaN fails the comparisons in the clipping and would pass for a point outside, so
    // non-finite corners are reported as NaN bounds instead.
    for (const cv::Point2f &c : p)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return Rect2(NAN, NAN, NAN, NAN);
    p = ClipPolygonX(p, view.x, false);
    p = ClipPolygonX(p, view.x + view.width, true);
    p = ClipPolygonY(p, view.y, false);
    p = ClipPolygonY(p, view.y + view.height, true);
    if (p.empty())
        return Rect2();
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const cv::Point2f &c : p) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect2(minX, minY, maxX - minX, maxY - minY);
}

cv::Mat TranslateHomography(const cv::Mat &homography, float dx, float dy)
{
    // Four point pairs, no three on a line, fix a homography, so moving the mapped corners of a
    // square and solving again gives the translated matrix.
    const std::vector<cv::Point2f> from = {{0.0f, 0.0f}, {0.0f, 100.0f}, {100.0f, 100.0f}, {100.0f, 0.0f}};
    std::vector<cv::Point2f> to;
    cv::perspectiveTransform(from, to, homography);
    for (cv::Point2f &p : to)
        p += cv::Point2f(dx, dy);
    return cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
}

void MatToQImage(const cv::Mat &mat, QImage &out, bool colour)
{
    if (mat.empty() || mat.depth() != CV_8U) {
        out = QImage();
        return;
    }
    // Shares the caller's data at first. The conversions below change the channel count, so OpenCV
    // allocates a new buffer and the source stays untouched.
    cv::Mat pixels = mat;
    if (colour && mat.channels() == 1)
        cv::cvtColor(mat, pixels, cv::COLOR_GRAY2BGRA);
    else if (!colour && mat.channels() == 4)
        cv::cvtColor(mat, pixels, cv::COLOR_BGRA2GRAY);
    else if (mat.channels() == 3)
        cv::cvtColor(mat, pixels, colour ? cv::COLOR_BGR2BGRA : cv::COLOR_BGR2GRAY);
    const QImage::Format format = colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8;
    // A matching buffer that nobody else shares is reused. Writing to a shared one would first
    // copy pixels that are about to be overwritten.
    if (out.size() != QSize(pixels.cols, pixels.rows) || out.format() != format || !out.isDetached())
        out = QImage(pixels.cols, pixels.rows, format);
    const size_t bytes = size_t(pixels.cols) * (colour ? 4 : 1);
    // Copied row by row because QImage pads its rows to four bytes and a matrix may have gaps
    // between rows.
    for (int y = 0; y < pixels.rows; ++y)
        memcpy(out.scanLine(y), pixels.ptr(y), bytes);
}

bool HomographyUsable(const cv::Mat &homography)
{
    if (homography.rows != 3 || homography.cols != 3 || homography.channels() != 1)
        return false;
    cv::Mat h;
    homography.convertTo(h, CV_64F);
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(h.at<double>(i / 3, i % 3)))
            return false;
    // Measured against Hadamard's bound, so the test does not depend on the matrix's scale.
    double bound = 1.0;
    for (int r = 0; r < 3; ++r)
        bound *= cv::norm(h.row(r));
    // The determinant never exceeds the product of the row lengths. Rows that nearly depend on
    // each other make it tiny beside that product; a zero row makes the bound 0, which is refused
    // as well.
    const double det = cv::determinant(h);
    return std::isfinite(det) && bound > 0.0 && std::abs(det) > 1e-12 * bound;
}

bool PictureInFront(const cv::Mat &homography, cv::Size size)
{
    cv::Mat h;
    homography.convertTo(h, CV_64F);
    const double corners[4][2] = {{0, 0}, {double(size.width), 0}, {double(size.width), double(size.height)},
                                  {0, double(size.height)}};
    int sign = 0;
    for (const auto &c : corners) {
        // The divisor of the projective mapping. It is linear over the picture, so one sign at all
        // four corners means one sign everywhere between them. Which sign does not matter, as a
        // homography may be scaled by -1.
        const double w = h.at<double>(2, 0) * c[0] + h.at<double>(2, 1) * c[1] + h.at<double>(2, 2);
        // A corner on or past the horizon has no place on the bed.
        if (!std::isfinite(w) || std::abs(w) < 1e-9)
            return false;
        const int s = w > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

bool PlanOverheadOverlay(const OverheadInputs &in, OverheadPlan &plan, QString *why)
{
    plan = OverheadPlan();
    const int cols = in.picture.width;
    const int rows = in.picture.height;
    // Example: 2592 columns at mapScale 1 give 5800 dots per metre, so a 400 mm bed is 2320 pixels
    // wide.
    const double d = double(cols) / 2592.0 * 5800.0 * double(in.mapScale);
    if (cols <= 0 || rows <= 0 || !std::isfinite(d) || d <= 0.0) {
        if (why)
            *why = overlayText("The camera picture or its scale is not usable");
        return false;
    }
    plan.dotsPerMetre = d;
    // Clearing the lowest bit rounds down to even, so the halves used for centring below are
    // exact.
    plan.workWidthPx = int(std::ceil(double(in.bedWidthMm) * d / 1000.0)) & ~1;
    plan.workHeightPx = int(std::ceil(double(in.bedHeightMm) * d / 1000.0)) & ~1;
    // Without an alignment the picture is used as it is: no warp and zero offsets.
    if (in.homography.empty()) {
        plan.outWidth = cols;
        plan.outHeight = rows;
        return true;
    }
    if (!HomographyUsable(in.homography)) {
        if (why)
            *why = overlayText("The camera alignment is not usable; run the Camera Alignment Wizard again");
        return false;
    }
    if (!PictureInFront(in.homography, in.picture)) {
        if (why)
            *why = overlayText("The aligned camera does not see the work area; run the Camera Alignment Wizard again");
        return false;
    }
    // The work area is centred on the picture. With 2592 columns and 2320 work pixels x0 is 136;
    // it turns negative when the bed is wider than the picture.
    const int x0 = (cols - plan.workWidthPx) / 2;
    const int y0 = (rows - plan.workHeightPx) / 2;
    const Rect2 view(float(x0), float(y0), float(plan.workWidthPx), float(plan.workHeightPx));
    const Rect2 b = VisibleViewBounds(in.homography, in.picture, view);
    if (!finiteRect(b) || !(b.width > 0.0f) || !(b.height > 0.0f)) {
        if (why)
            *why = overlayText("The aligned camera does not see the work area; run the Camera Alignment Wizard again");
        return false;
    }
    const double left = std::floor(b.x);
    const double top = std::floor(b.y);
    const double right = std::ceil(double(b.x) + b.width);
    const double bottom = std::ceil(double(b.y) + b.height);
    // Compared as doubles, before the casts to int could overflow. The extra pixel admits 12001,
    // which rounds down to the permitted 12000.
    if (right - left > OverlayMaxWidth + 1 || bottom - top > OverlayMaxHeight + 1) {
        if (why)
            *why = overlayText("The aligned picture would be larger than %1 x %2 pixels; run the Camera Alignment Wizard again")
                       .arg(OverlayMaxWidth)
                       .arg(OverlayMaxHeight);
        return false;
    }
    plan.outWidth = int(right - left) & ~1;
    plan.outHeight = int(bottom - top) & ~1;
    // Rounding down to even turns a strip one pixel wide into 0, which is refused here.
    if (plan.outWidth <= 0 || plan.outHeight <= 0 || plan.outWidth > OverlayMaxWidth || plan.outHeight > OverlayMaxHeight) {
        if (why)
            *why = overlayText("The aligned camera does not see the work area; run the Camera Alignment Wizard again");
        return false;
    }
    plan.warp = true;
    // Moves the visible part's top left corner to pixel (0, 0) of the output.
    plan.homography = TranslateHomography(in.homography, float(-left), float(-top));
    const int l = int(left);
    const int t = int(top);
    // Centre of the output minus centre of the work area, in millimetres. If the visible part runs
    // from 336 to 2456 in the example above, the centres are 1396 and 1296; 100 pixels at 5800 per
    // metre are about 17.2 mm.
    plan.offsetXMm = float(double((l + plan.outWidth / 2) - (x0 + plan.workWidthPx / 2)) * 1000.0 / d);
    plan.offsetYMm = float(double((t + plan.outHeight / 2) - (y0 + plan.workHeightPx / 2)) * 1000.0 / d);
    if (in.mirrorX)
        plan.offsetXMm = -plan.offsetXMm;
    // Picture rows count downwards, so the vertical offset changes sign unless mirrorY is set.
    if (!in.mirrorY)
        plan.offsetYMm = -plan.offsetYMm;
    return true;
}

QRect OverlayBedCrop(QSize picture, int dotsPerMetreX, int dotsPerMetreY, float bedWidthMm, float bedHeightMm)
{
    const int cols = picture.width();
    const int rows = picture.height();
    if (cols <= 0 || rows <= 0 || dotsPerMetreX <= 0 || dotsPerMetreY <= 0)
        return QRect(0, 0, std::max(cols, 0), std::max(rows, 0));
    const double wImg = double(cols) / dotsPerMetreX * 1000.0;
    const double hImg = double(rows) / dotsPerMetreY * 1000.0;
    // Total margin, both sides together. 1000 columns at 2000 dots per metre show 500 mm; a 400 mm
    // bed takes 800 of them, leaving 200, so the crop starts at 100.
    int cx = (cols - int(bedWidthMm / wImg * cols)) & ~1;
    int cy = (rows - int(bedHeightMm / hImg * rows)) & ~1;
    // A bed larger than the picture gives a negative margin; that axis then stays uncropped.
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (cx == 0 && cy == 0)
        return QRect(0, 0, cols, rows);
    return QRect(cx / 2, cy / 2, cols - cx, rows - cy);
}
