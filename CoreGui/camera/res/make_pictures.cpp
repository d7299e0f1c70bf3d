// Draws the lens calibration wizard's pictures. Build and run by hand when a picture is to change:
//   g++ -fPIC make_pictures.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/make_pictures .
// tictac_N: the bed seen from the camera, a 3 x 3 grid with the pattern's place for capture N
// (the middle first, then the edges, then the corners). capture_angle*: the camera above the bed
// and the pattern held flat or tilted to face it. The Kivlaser set draws the machine's own bed.
// Cam-OverheadMount and Cam-HeadMount: the camera type chooser's two mounts.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

const QColor ink(60, 60, 70);
const QColor paper(246, 246, 248);
const QColor pattern(40, 110, 200);

// Capture N's cell (column, row) of the 3 x 3 grid.
const int cells[9][2] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}, {0, 0}, {2, 0}, {0, 2}, {2, 2}};

void tictac(const QString &path, int n, bool kivlaser)
{
    const int w = 160, h = 120;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(paper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bed(8, 8, w - 16, h - 16);
    p.setPen(QPen(ink, 2));
    p.setBrush(kivlaser ? QColor(225, 225, 230) : paper);
    p.drawRoundedRect(bed, kivlaser ? 8 : 2, kivlaser ? 8 : 2);
    p.setPen(QPen(ink, 1, Qt::DashLine));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(bed.left() + bed.width() * i / 3, bed.top()), QPointF(bed.left() + bed.width() * i / 3, bed.bottom()));
        p.drawLine(QPointF(bed.left(), bed.top() + bed.height() * i / 3), QPointF(bed.right(), bed.top() + bed.height() * i / 3));
    }
    const QRectF cell(bed.left() + bed.width() * cells[n][0] / 3, bed.top() + bed.height() * cells[n][1] / 3,
                      bed.width() / 3, bed.height() / 3);
    p.setPen(Qt::NoPen);
    p.setBrush(pattern);
    p.drawRect(cell.adjusted(5, 5, -5, -5));
    p.setBrush(Qt::white);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.drawEllipse(QPointF(cell.left() + 10 + x * (cell.width() - 20) / 3, cell.top() + 10 + y * (cell.height() - 20) / 2), 1.8, 1.8);
    p.setPen(ink);
    p.drawText(QRectF(bed.right() - 24, bed.bottom() - 18, 20, 16), Qt::AlignRight, QString::number(n + 1));
    p.end();
    img.save(path, "JPG", 92);
}

// Camera at the top, bed at the bottom; the pattern flat on the bed or tilted towards the camera.
void angle(const QString &path, int kind)
{
    const int w = 240, h = 180;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(paper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.setBrush(ink);
    p.drawRect(QRectF(105, 10, 30, 18));
    p.drawPolygon(QPolygonF({QPointF(112, 28), QPointF(128, 28), QPointF(120, 36)}));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(20, 160), QPointF(220, 160));
    p.setPen(QPen(ink, 1, Qt::DashLine));
    p.drawLine(QPointF(120, 36), QPointF(40, 155));
    p.drawLine(QPointF(120, 36), QPointF(200, 155));
    p.setPen(QPen(pattern, 5));
    if (kind == 0) {
        p.drawLine(QPointF(90, 154), QPointF(150, 154));
    } else if (kind == 1) {
        // Off to one side and turned to face the lens.
        p.drawLine(QPointF(150, 156), QPointF(196, 128));
    } else {
        p.drawLine(QPointF(140, 154), QPointF(196, 154));
    }
    p.end();
    img.save(path, "PNG");
}

// A camera in the lid above the whole bed, or riding on the laser head over a small part of it.
void mount(const QString &path, bool head)
{
    const int w = 192, h = 192;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(paper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The machine: its bed and side walls.
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(16, 170), QPointF(176, 170));
    p.drawLine(QPointF(16, 170), QPointF(16, 40));
    p.drawLine(QPointF(176, 170), QPointF(176, 40));
    p.setPen(QPen(pattern, 6));
    p.drawLine(QPointF(40, 164), QPointF(152, 164));
    p.setPen(QPen(ink, 2));
    p.setBrush(ink);
    QPointF lens;
    if (head) {
        // The gantry, the laser head and the small camera beside it.
        p.drawLine(QPointF(16, 70), QPointF(176, 70));
        p.drawRect(QRectF(84, 62, 24, 40));
        p.drawPolygon(QPolygonF({QPointF(90, 102), QPointF(102, 102), QPointF(96, 112)}));
        p.drawRect(QRectF(110, 80, 16, 12));
        lens = QPointF(118, 92);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawLine(lens, QPointF(92, 160));
        p.drawLine(lens, QPointF(144, 160));
    } else {
        // The lid and the camera at its middle, seeing the whole bed.
        p.drawLine(QPointF(16, 40), QPointF(176, 40));
        p.drawRect(QRectF(82, 40, 28, 16));
        p.drawPolygon(QPolygonF({QPointF(88, 56), QPointF(104, 56), QPointF(96, 64)}));
        lens = QPointF(96, 64);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawLine(lens, QPointF(24, 160));
        p.drawLine(lens, QPointF(168, 160));
    }
    p.end();
    img.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int n = 0; n < 9; ++n) {
        tictac(dir + QStringLiteral("/graphics/tictac_%1.jpg").arg(n + 1), n, false);
        tictac(dir + QStringLiteral("/kivlaser/K2_tictac_%1.jpg").arg(n + 1), n, true);
    }
    angle(dir + QStringLiteral("/graphics/capture_angle.png"), 0);
    angle(dir + QStringLiteral("/graphics/capture_angle_overhead.png"), 0);
    angle(dir + QStringLiteral("/graphics/capture_angle_overhead_facing.png"), 1);
    angle(dir + QStringLiteral("/graphics/capture_angle_overhead_flat.png"), 2);
    mount(dir + QStringLiteral("/graphics/Cam-OverheadMount.png"), false);
    mount(dir + QStringLiteral("/graphics/Cam-HeadMount.png"), true);
    std::printf("pictures written under %s\n", qPrintable(dir));
    return 0;
}
