// Draws the program's raster pictures. Build and run by hand when a picture is to change:
//   g++ -fPIC make_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void alert(const QString &path, const QColor &colour, const QString &glyph, bool triangle)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (triangle) {
        QPainterPath t;
        t.moveTo(32, 4);
        t.lineTo(61, 58);
        t.lineTo(3, 58);
        t.closeSubpath();
        p.drawPath(t);
    } else {
        p.drawEllipse(QRectF(3, 3, 58, 58));
    }
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(triangle ? 34 : 40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, triangle ? 12 : 0, 64, triangle ? 48 : 64), Qt::AlignCenter, glyph);
    p.end();
    img.save(path);
}

void tick(const QString &path)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x27, 0xae, 0x60));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(18, 33), QPointF(28, 43), QPointF(47, 22)}));
    p.end();
    img.save(path);
}

void plus(const QString &path)
{
    QImage img = canvas(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 20, 20);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(64, 36, 64, 92);
    p.drawLine(36, 64, 92, 64);
    p.end();
    img.save(path);
}

// The vendor area (x 300-1130, y 236-510) is kept plain so a vendor picture can go there.
void splash(const QString &path)
{
    QImage img(1640, 924, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 1640, 180), QColor(0x1d, 0x2b, 0x3a));
    p.fillRect(QRect(0, 180, 1640, 12), QColor(0xff, 0x5a, 0x1f));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(150);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1d, 0x2b, 0x3a));
    p.drawText(QRect(300, 236, 830, 274), Qt::AlignCenter, QStringLiteral("Zentrel"));
    f.setPixelSize(44);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRect(0, 760, 1640, 80), Qt::AlignCenter, QStringLiteral("Laser cutting and engraving"));
    p.end();
    img.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    alert(dir + QStringLiteral("/icons/icoAlertInformation64.png"), QColor(0x2f, 0x80, 0xed), QStringLiteral("i"), false);
    alert(dir + QStringLiteral("/icons/icoAlertQuestion64.png"), QColor(0x9b, 0x51, 0xe0), QStringLiteral("?"), false);
    alert(dir + QStringLiteral("/icons/icoAlertWarning64.png"), QColor(0xf2, 0x99, 0x4a), QStringLiteral("!"), true);
    alert(dir + QStringLiteral("/icons/icoAlertCritical64.png"), QColor(0xeb, 0x57, 0x57), QStringLiteral("\u00d7"), false);
    tick(dir + QStringLiteral("/icons/icoAlertTick64.png"));
    plus(dir + QStringLiteral("/icons/plus-5-128.png"));
    splash(dir + QStringLiteral("/graphics/ZENTREL_Splash.png"));
    return 0;
}
