// The dither engine against an established image library on the same 4000 x 3000 seeded grey
// photo, one thread each, in the same run: threshold, the two ordered matrices and the error
// diffusions (against a two-grey Floyd-Steinberg quantize). The sketch is measured against
// the bare adaptive threshold it is built on, and the three-band halftone against one band.
// Read the pairs side by side: ours should be at least as fast, the sketch within 1.2 x of
// the bare threshold, the three bands at least twice as fast as one on three cores.
#include "DitherEngine.h"
#include "Transform2.h"

#include <benchmark/benchmark.h>

#include <Magick++.h>
#include <opencv2/imgproc.hpp>

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;

// Smooth gradients and blobs with fine noise, as a scanned photo has.
const QImage &seededPhoto()
{
    static const QImage photo = [] {
        QImage image(photoWidth, photoHeight, QImage::Format_Grayscale8);
        QRandomGenerator random(20261218);
        for (int y = 0; y < photoHeight; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < photoWidth; ++x) {
                const double g = 127.5 + 60.0 * std::sin(x * 0.004) * std::cos(y * 0.006)
                        + 50.0 * std::sin((x + y) * 0.0011) + double(random.bounded(31)) - 15.0;
                row[x] = uchar(std::clamp(int(g), 0, 255));
            }
        }
        return image;
    }();
    return photo;
}

const Magick::Image &magickPhoto()
{
    static const Magick::Image image = [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::thread(1);
        const QImage &photo = seededPhoto();
        std::vector<uchar> packed(size_t(photoWidth) * photoHeight);
        for (int y = 0; y < photoHeight; ++y)
            std::copy_n(photo.constScanLine(y), photoWidth, packed.data() + size_t(y) * photoWidth);
        Magick::Image m(photoWidth, photoHeight, "I", Magick::CharPixel, packed.data());
        m.type(Magick::GrayscaleType);
        return m;
    }();
    return image;
}

DitherEngine &engine()
{
    static DitherEngine e = [] {
        DitherEngine d;
        d.init(1.0f);
        return d;
    }();
    return e;
}

void BM_Ours(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const QImage &photo = seededPhoto();
    for (auto _ : state) {
        QImage out = engine().ditherImage(photo, mode, 128);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(QStringLiteral("mode %1").arg(mode).toStdString());
}
BENCHMARK(BM_Ours)->DenseRange(0, 6)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

// The library's pixels are shared on copy; the copy is made outside the timing so the
// conversion alone is measured.
template<typename Convert>
void runMagick(benchmark::State &state, Convert convert)
{
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image image(magickPhoto());
        image.modifyImage();
        state.ResumeTiming();
        convert(image);
        benchmark::DoNotOptimize(image.getConstPixels(0, 0, 1, 1));
    }
}

void BM_MagickThreshold(benchmark::State &state)
{
    using MagickCore::Quantum;   // the range macro names the type unqualified
    runMagick(state, [](Magick::Image &i) { i.threshold(128.0 * double(QuantumRange) / 255.0); });
}
BENCHMARK(BM_MagickThreshold)->Unit(benchmark::kMillisecond);

void BM_MagickOrdered(benchmark::State &state)
{
    runMagick(state, [](Magick::Image &i) { i.orderedDither("o8x8"); });
}
BENCHMARK(BM_MagickOrdered)->Unit(benchmark::kMillisecond);

void BM_MagickFloydSteinbergTwoGreys(benchmark::State &state)
{
    runMagick(state, [](Magick::Image &i) {
        i.quantizeColorSpace(Magick::GRAYColorspace);
        i.quantizeColors(2);
        i.quantizeDither(true);
        i.quantizeDitherMethod(Magick::FloydSteinbergDitherMethod);
        i.quantize();
    });
}
BENCHMARK(BM_MagickFloydSteinbergTwoGreys)->Unit(benchmark::kMillisecond);

void BM_BareAdaptiveThreshold(benchmark::State &state)
{
    const QImage &photo = seededPhoto();
    const int block = (std::min(photoWidth, photoHeight) / 32) | 1;
    for (auto _ : state) {
        state.PauseTiming();
        QImage grey = photo.copy();
        cv::Mat mat(photoHeight, photoWidth, CV_8UC1, grey.bits(), size_t(grey.bytesPerLine()));
        state.ResumeTiming();
        cv::adaptiveThreshold(mat, mat, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, block, 16.0);
        benchmark::DoNotOptimize(grey.constBits());
    }
}
BENCHMARK(BM_BareAdaptiveThreshold)->Unit(benchmark::kMillisecond);

void BM_HalftoneThreeBands(benchmark::State &state)
{
    const QImage &photo = seededPhoto();
    for (auto _ : state) {
        QImage out = engine().halftone(photo, 11.3f, 22.5f);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_HalftoneThreeBands)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalftoneOneBand(benchmark::State &state)
{
    const QImage &photo = seededPhoto();
    Transform2 m;
    m.rotate(22.5f * 0.017453292f);
    m.scale(1.0f / 11.3f);
    const float screen[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    for (auto _ : state) {
        QImage out = DitherEngine::newMono(photoWidth, photoHeight);
        HT_Worker(&photo, &out, screen, 0, 1).run();
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_HalftoneOneBand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
