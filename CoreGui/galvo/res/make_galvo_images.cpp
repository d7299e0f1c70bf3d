// Draws the pictures of the galvo settings and the lens calibration. Build and run by hand when a
// picture is to change:
//   g++ -fPIC make_galvo_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_galvo_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_galvo_images .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// A glyph without any symmetry, so that its eight mirror and swap transforms all differ: a tall
// stroke with a hook at the top right, a short bar at the lower left and a dot.
void drawGlyph(QPainter &p, const QRectF &box, QColor colour)
{
    const double s = box.width() / 100.0;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    QPainterPath path;
    path.moveTo(at(30, 90));
    path.lineTo(at(30, 15));
    path.quadTo(at(30, 8), at(45, 8));
    path.lineTo(at(80, 8));
    path.lineTo(at(80, 30));
    p.setPen(QPen(colour, 10 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawLine(at(30, 60), at(60, 60));
    p.drawLine(at(10, 90), at(30, 90));
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(at(72, 75), 7 * s, 7 * s);
}

void orientation(const QString &dir)
{
    QImage img = canvas(128, 128, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRectF(6, 6, 116, 116));
    p.drawLine(QPointF(64, 6), QPointF(64, 122));
    p.drawLine(QPointF(6, 64), QPointF(122, 64));
    drawGlyph(p, QRectF(74, 14, 40, 40), Qt::black);
    p.end();
    img.save(dir + "/graphics/OrientationDragon.png");
}

// 479 x 479: the square from 35 to 444, the centre lines at 239, the glyph in the top right quarter.
void guide(const QString &dir)
{
    QImage img = canvas(479, 479, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRectF(35, 35, 409, 409));
    p.drawLine(QPointF(239, 20), QPointF(239, 459));
    p.drawLine(QPointF(20, 239), QPointF(459, 239));
    drawGlyph(p, QRectF(330, 70, 80, 80), QColor(60, 60, 60));
    p.end();
    img.save(dir + "/graphics/CalibrationGuide.png");
}

void signal(const QString &dir, bool high)
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = high ? QColor(0, 150, 0) : QColor(180, 0, 0);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    QPainterPath wave;
    const double top = 6, bottom = 26;
    wave.moveTo(2, high ? bottom : top);
    wave.lineTo(10, high ? bottom : top);
    wave.lineTo(10, high ? top : bottom);
    wave.lineTo(22, high ? top : bottom);
    wave.lineTo(22, high ? bottom : top);
    wave.lineTo(30, high ? bottom : top);
    p.drawPath(wave);
    p.end();
    img.save(dir + (high ? "/icons/Signal_High.png" : "/icons/Signal_Low.png"));
}

// A faint, soft mark for the wizard's side panel.
void logo(const QString &dir)
{
    QImage img = canvas(160, 480);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 60; r > 0; r -= 4) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 160, 6));
        p.drawEllipse(QPointF(80, 380), r, r);
    }
    p.setPen(QPen(QColor(40, 90, 160, 70), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(55, 355), QPointF(105, 355));
    p.drawLine(QPointF(105, 355), QPointF(55, 405));
    p.drawLine(QPointF(55, 405), QPointF(105, 405));
    p.end();
    img.save(dir + "/icons/logo-blur.png");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_galvo_images <res folder>\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    orientation(dir);
    guide(dir);
    signal(dir, true);
    signal(dir, false);
    logo(dir);
    return 0;
}
