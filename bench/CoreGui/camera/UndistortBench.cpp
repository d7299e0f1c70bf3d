// A 2592 x 1944 colour picture through the calibrator's undistortion into a picture, against a
// bare cv::remap with the same CV_16SC2 maps. The calibrator should stay within 1.3 times it.
#include "LensCalibrator.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

namespace {

// Gives two calibrators the same settings and times the same kind of noise picture through
// UndistortImage and through a plain cv::remap that reads the calibrator's own maps, so the
// difference is what the calibrator adds around the remap.
const int kBenchW = 2592;
const int kBenchH = 1944;

// Fills in the calibration by hand, then computes the maps last because they depend on these
// fields. The optical centre 1296, 972 is half of 2592 x 1944, and the negative first coefficient
// gives barrel distortion.
void benchCalibrator(LensCalibrator &cal)
{
    cal.isCalibrated = true;
    cal.cameraMatrix = (cv::Mat_<double>(3, 3) << 2200, 0, 1296, 0, 2180, 972, 0, 0, 1);
    cal.distCoeffs = (cv::Mat_<double>(5, 1) << -0.18, 0.04, 0.0, 0.0, 0.0);
    cal.lastImageSize = cv::Size(kBenchW, kBenchH);
    cal.ComputeUndistortMaps();
}

cv::Mat benchPicture()
{
    cv::Mat m(kBenchH, kBenchW, CV_8UC4);
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(255));
    return m;
}

void BM_UndistortImage(benchmark::State &state)
{
    LensCalibrator cal;
    benchCalibrator(cal);
    const cv::Mat picture = benchPicture();
    QImage out;
    for (auto _ : state) {
        cal.UndistortImage(picture, out, true);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_UndistortImage)->Unit(benchmark::kMillisecond);

void BM_BareRemap(benchmark::State &state)
{
    LensCalibrator cal;
    benchCalibrator(cal);
    const cv::Mat picture = benchPicture();
    cv::Mat out;
    for (auto _ : state) {
        cv::remap(picture, out, cal.map1, cal.map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_BareRemap)->Unit(benchmark::kMillisecond);

} // namespace
