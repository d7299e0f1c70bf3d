// A 1920 x 1080 JPEG frame of the capture library on its way to the preview label: the hand-over
// from the library thread, the decode and the label, against OpenCV's decode of the same bytes
// alone. The frame path should stay within 1.5 times the bare decode.
#include "CameraCap.h"
#include "CaptureLibrary_Source.h"
#include "LaserEvent.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkInterface>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

QApplication &benchApp()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of the call.
    static int argc = 1;
    static char name[] = "bench_camera_frame";
    static char *argv[] = {name, nullptr};
    // The platform is picked while the application is constructed, so the variable is set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created on the first call and never deleted, so no Qt teardown runs at exit.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// A camera-like picture: gradients and noise, so the JPEG is of a realistic size.
QByteArray benchFrameJpeg()
{
    cv::Mat picture(1080, 1920, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(64));
    // The ramps reach 239, 215 and 249, and the noise adds up to 63; sums above 255 are clamped
    // and do not wrap.
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) += cv::Vec3b(uchar(x / 8), uchar(y / 5), uchar((x + y) / 12));
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 85});
    // The QByteArray takes a copy, so the vector may go.
    return QByteArray(reinterpret_cast<const char *>(jpeg.data()), int(jpeg.size()));
}

void BM_DecodeOnly(benchmark::State &state)
{
    const QByteArray jpeg = benchFrameJpeg();
    // A header over the same bytes without a copy; jpeg has to outlive it.
    const cv::Mat raw(1, jpeg.size(), CV_8UC1, const_cast<char *>(jpeg.constData()));
    for (auto _ : state) {
        cv::Mat decoded = cv::imdecode(raw, cv::IMREAD_COLOR);
        // Keeps the decode from being dropped as unused.
        benchmark::DoNotOptimize(decoded.data);
    }
    state.counters["bytes"] = double(jpeg.size());
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_FrameToLabel(benchmark::State &state)
{
    benchApp();
    const QByteArray jpeg = benchFrameJpeg();
    auto owned = std::make_unique<CaptureLibrary_Source>();
    // Kept because ownership moves to cap below, while the loop still feeds frames through this
    // pointer.
    CaptureLibrary_Source *source = owned.get();
    CaptureLibrary_Source::Device device;
    device.name = QStringLiteral("Bench");
    device.path = QStringLiteral("/dev/video0");
    CaptureType hd;
    hd.width = 1920;
    hd.height = 1080;
    hd.fps = 30;
    device.types = {hd};
    source->devices = {device};
    CameraCap cap;
    CameraCap::NetworkSettings quiet;
    // Turns down every network interface, leaving the one listed device.
    quiet.listensOn = [](const QNetworkInterface &) { return false; };
    quiet.wifiClientAddress.clear();
    cap.setNetworkSettings(quiet);
    cap.setLibrary(std::move(owned));
    cap.init(nullptr);
    QStackedWidget view;
    view.addWidget(new QWidget);
    auto *page = new QWidget;
    auto *label = new QLabel;
    (new QVBoxLayout(page))->addWidget(label);
    view.addWidget(page);
    // Evaluated left to right, stopping at the first step that fails.
    if (cap.refreshCameraList() < 1 || !cap.openCameraAt(0, &view) || !cap.startPreview()) {
        state.SkipWithError("the source camera did not open");
        return;
    }
    for (auto _ : state) {
        source->deliverFrame(jpeg);
        source->sync();
        // Delivers the posted capture events at once, without an event loop, so their handling
        // falls inside the timed iteration.
        QCoreApplication::sendPostedEvents(&cap, LE_CaptureReady);
    }
    // Checked once, outside the timing; an empty label fails too.
    if (label->pixmap(Qt::ReturnByValue).size() != QSize(1920, 1080))
        state.SkipWithError("the frame did not reach the label");
    // Locals are destroyed in reverse order, view before cap, so the camera is closed while the
    // label still exists.
    cap.closeCamera();
    cap.shutdown();
}
BENCHMARK(BM_FrameToLabel)->Unit(benchmark::kMillisecond);

} // namespace
