// One 2592 x 1944 colour camera picture through the whole overhead overlay (undistortion,
// straightening, the picture handed to the canvas's background bitmap), against a bare cv::remap
// and cv::warpPerspective of the same sizes. The overlay should stay within 1.5 times the two.
#include "CameraControlWidget.h"
#include "CameraOverlayGeometry.h"
#include "EditWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "WidgetBenchMain.h"
#include "WorkArea.h"
#include "laser/profile/DeviceProfile.h"

#include <QImage>
#include <QJsonArray>

#include <opencv2/imgproc.hpp>

namespace {

// Times two routes over the same noise picture and reports each in wall-clock milliseconds. Both
// build an OverlayScene, which points the global preferences and device at its own members, loads
// the camera settings into the dock and fills the picture. One route then sends that picture
// through the dock to the canvas; the other borrows the dock's lens maps and a planned homography
// and calls OpenCV directly, so both work from one calibration.
const int kW = 2592;
const int kH = 1944;

// Flattens a 3 x 3 matrix column by column: i = 1 reads row 1, column 0, so the 1296 at row 0,
// column 2 of the camera matrix lands at index 6.
QJsonArray benchColumns(const cv::Mat &m)
{
    QJsonArray a;
    for (int i = 0; i < 9; ++i)
        a.append(m.at<double>(i % 3, i / 3));
    return a;
}

// A camera over a 600 x 400 mm bed: calibrated with some barrel distortion, aligned with a mild
// perspective that keeps the whole work area in view.
struct OverlayScene
{
    OverlayScene()
    {
        // The globals must point at this scene's members before the dock is built and loads its
        // settings.
        GlobalPrefs = &prefs;
        CurrentDevice = &device;
        device.Width = 600;
        device.Height = 400;
        WorkArea::instance().setBedSize(Point2(600, 400));
        prefs.colorCameraView = true;
        const cv::Mat k = (cv::Mat_<double>(3, 3) << 2200, 0, 1296, 0, 2180, 972, 0, 0, 1);
        homography = (cv::Mat_<double>(3, 3) << 1.02, 0.01, -20, -0.005, 1.03, -15, 0.000004, 0.000003, 1);
        device.Settings.insert("cameraIsFisheye", false);
        device.Settings.insert("cameraMatrix", benchColumns(k));
        device.Settings.insert("distortionMatrix", QJsonArray{-0.18, 0.04, 0.0, 0.0, 0.0});
        device.Settings.insert("cameraSizeX", kW);
        device.Settings.insert("cameraSizeY", kH);
        device.Settings.insert("inversePerspective", benchColumns(homography));
        device.Settings.insert("mapScale", 1.0);
        canvas.setPrefs(&prefs);
        CameraDockContext c;
        c.canvas = &canvas;
        dock = std::make_unique<CameraControlWidget>(nullptr, c);
        dock->loadCameraSettings();
        picture = QImage(kW, kH, QImage::Format_RGB32);
        // The matrix wraps the image's own memory, four bytes a pixel with the image's stride, so
        // randu fills the picture in place without a copy.
        cv::Mat noise(kH, kW, CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
        cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    }
    ~OverlayScene()
    {
        // The dock was given a pointer to the canvas, so it goes first; the globals are cleared
        // last, before the members they point at are destroyed.
        dock.reset();
        canvas.clearBackgroundCapture();
        canvas.setPrefs(nullptr);
        CurrentDevice = nullptr;
        GlobalPrefs = nullptr;
    }
    Prefs prefs;
    DeviceProfile device;
    EditWindow canvas;
    std::unique_ptr<CameraControlWidget> dock;
    cv::Mat homography;
    QImage picture;
};

void BM_CameraOverlay(benchmark::State &state)
{
    OverlayScene scene;
    int id = 0;
    for (auto _ : state) {
        scene.dock->processCapturedImage(++id, scene.picture);
        benchmark::DoNotOptimize(scene.canvas.backgroundCapture());
    }
}
// Wall-clock time counts work that OpenCV hands to other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BM_CameraOverlay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRemapAndWarp(benchmark::State &state)
{
    OverlayScene scene;
    LensCalibrator &lens = scene.dock->lens;
    // The maps are computed from the lens's fields, so the picture size has to be set before the
    // call.
    lens.lastImageSize = cv::Size(kW, kH);
    lens.mapsStale = true;
    lens.ComputeUndistortMaps();
    cv::Mat picture(kH, kW, CV_8UC4, scene.picture.bits(), size_t(scene.picture.bytesPerLine()));
    OverheadInputs in;
    in.homography = lens.scaledInversePerspective(QSize(kW, kH));
    in.picture = cv::Size(kW, kH);
    // These repeat the bed size set in OverlayScene and have to change together with it.
    in.bedWidthMm = 600;
    in.bedHeightMm = 400;
    OverheadPlan plan;
    PlanOverheadOverlay(in, plan, nullptr);
    // Declared outside the loop, so OpenCV allocates them on the first pass and reuses them while
    // size and type stay the same.
    cv::Mat undistorted, warped;
    for (auto _ : state) {
        cv::remap(picture, undistorted, lens.map1, lens.map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        cv::warpPerspective(undistorted, warped, plan.homography, cv::Size(plan.outWidth, plan.outHeight),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(248, 248, 248, 255));
        benchmark::DoNotOptimize(warped.data);
    }
    state.counters["outW"] = plan.outWidth;
    state.counters["outH"] = plan.outHeight;
}
BENCHMARK(BM_BareRemapAndWarp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
