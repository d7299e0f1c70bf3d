// The bitmap tracer against the potrace command on the same 2000 x 2000 logo (text, rings and
// fills), in the same run: ours traces from the picture in memory, the command reads the same
// ink as a PBM in /dev/shm and writes its SVG to /dev/null, with the same options. Read the pair
// side by side: ours should be at least as fast.
#include "ImageTracer.h"
#include "WidgetBenchMain.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace {

constexpr int logoSide = 2000;

const QImage &logo()
{
    static const QImage image = [] {
        QImage img(logoSide, logoSide, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 40));
        for (int r = 200; r <= 800; r += 150)
            p.drawEllipse(QPointF(1000, 1000), r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(1000, 1000), 120, 120);
        p.drawRect(100, 100, 300, 300);
        p.drawPolygon(QPolygonF({QPointF(1600, 100), QPointF(1900, 400), QPointF(1600, 400)}));
        QFont font;
        font.setPixelSize(160);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 1750, logoSide, 220), Qt::AlignCenter, QStringLiteral("ZENTREL LASER"));
        font.setPixelSize(48);
        p.setFont(font);
        for (int i = 0; i < 6; ++i)
            p.drawText(QPointF(80, 600 + 180 * i), QStringLiteral("Cut %1 mm").arg(i + 1));
        return img;
    }();
    return image;
}

// The tracer's ink (grey at most 128) as a PBM in /dev/shm, removed when the program ends.
struct ShmPbm
{
    ShmPbm()
    {
        const QString file = QStringLiteral("/dev/shm/zentrel-trace-bench-%1.pbm").arg(QCoreApplication::applicationPid());
        QImage mono(logoSide, logoSide, QImage::Format_Mono);
        mono.setColorCount(2);
        mono.setColor(0, qRgb(255, 255, 255));
        mono.setColor(1, qRgb(0, 0, 0));
        const QImage grey = logo().convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < logoSide; ++y)
            for (int x = 0; x < logoSide; ++x)
                mono.setPixel(x, y, grey.constScanLine(y)[x] <= 128 ? 1 : 0);
        if (mono.save(file, "PBM"))
            path = file;
    }
    ShmPbm(const ShmPbm &) = delete;
    ~ShmPbm()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
    QString path;
};

QString logoPbm()
{
    static const ShmPbm pbm;
    return pbm.path;
}

void BM_ImageTracerTrace(benchmark::State &state)
{
    ImageTracer tracer;
    tracer.setImage(logo());
    for (auto _ : state) {
        if (!tracer.trace())
            state.SkipWithError("trace failed");
        benchmark::DoNotOptimize(tracer.results.size());
    }
    state.counters["paths"] = double(tracer.results.size());
}
BENCHMARK(BM_ImageTracerTrace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PotraceCommand(benchmark::State &state)
{
    const QString potrace = QStandardPaths::findExecutable(QStringLiteral("potrace"));
    const QString pbm = logoPbm();
    if (potrace.isEmpty() || pbm.isEmpty()) {
        state.SkipWithError("no potrace command or no PBM in /dev/shm");
        return;
    }
    const QStringList args = {QStringLiteral("-b"), QStringLiteral("svg"), QStringLiteral("-t"), QStringLiteral("5"),
                              QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-O"), QStringLiteral("1"),
                              QStringLiteral("-o"), QStringLiteral("/dev/null"), pbm};
    for (auto _ : state) {
        QProcess run;
        run.start(potrace, args);
        if (!run.waitForFinished(60000) || run.exitCode() != 0)
            state.SkipWithError("potrace failed");
    }
}
BENCHMARK(BM_PotraceCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
