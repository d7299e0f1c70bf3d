// Draws the program's raster pictures. Build and run by hand when a picture is to change:
//   g++ -fPIC make_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images .
#include <QFile>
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


// A tool tile: a rounded square in the tool bar's colour with a short label. The checked form
// of a tool is drawn light with a coloured rim, so a pressed tool stands out.
void tile(const QString &path, const QString &label, const QColor &colour, bool checked)
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(checked ? QPen(colour.darker(130), 4) : Qt::NoPen);
    p.setBrush(checked ? colour.lighter(185) : colour);
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    p.setPen(checked ? colour.darker(160) : Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(label.size() > 2 ? 15 : 20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, label);
    p.end();
    img.save(path);
}

struct Tile
{
    const char *file;
    const char *label;
    QColor colour;
    bool hasCheckedForm;
};

// The actions of the main window's tool bars.
const Tile tiles[] = {
    {"act-new", "Ne", QColor(0x2f,0x6f,0xb5), false},
    {"act-open", "Op", QColor(0x2f,0x6f,0xb5), false},
    {"act-save", "Sa", QColor(0x2f,0x6f,0xb5), false},
    {"act-import", "Im", QColor(0x2f,0x6f,0xb5), false},
    {"act-undo", "Un", QColor(0x2f,0x6f,0xb5), false},
    {"act-redo", "Re", QColor(0x2f,0x6f,0xb5), false},
    {"act-cut", "Cu", QColor(0x2f,0x6f,0xb5), false},
    {"act-copy", "Co", QColor(0x2f,0x6f,0xb5), false},
    {"act-paste", "Pa", QColor(0x2f,0x6f,0xb5), false},
    {"act-delete", "De", QColor(0x2f,0x6f,0xb5), false},
    {"act-pan-drag-view", "PDV", QColor(0x2f,0x6f,0xb5), true},
    {"act-zoom-to-page", "ZTP", QColor(0x2f,0x6f,0xb5), false},
    {"act-zoom-in", "ZI", QColor(0x2f,0x6f,0xb5), false},
    {"act-zoom-out", "ZO", QColor(0x2f,0x6f,0xb5), false},
    {"act-frame-selection", "FS", QColor(0x2f,0x6f,0xb5), false},
    {"act-capture-camera-image", "CCI", QColor(0x2f,0x6f,0xb5), false},
    {"act-preview", "Pr", QColor(0x2f,0x6f,0xb5), false},
    {"act-settings-tool", "Se", QColor(0x2f,0x6f,0xb5), false},
    {"act-device-settings", "DS", QColor(0x2f,0x6f,0xb5), false},
    {"act-group", "Gr", QColor(0x3a,0x8f,0x5c), false},
    {"act-ungroup", "Un", QColor(0x3a,0x8f,0x5c), false},
    {"act-flip-vertical", "FV", QColor(0x3a,0x8f,0x5c), false},
    {"act-flip-horizontal", "FH", QColor(0x3a,0x8f,0x5c), false},
    {"act-mirror-across-line", "MAL", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-centers", "AC", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-vertically", "AV", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-horizontally", "AH", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-vertically", "Ac", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-horizontally", "Ac", QColor(0x3a,0x8f,0x5c), false},
    {"act-make-same-width", "MSW", QColor(0x3a,0x8f,0x5c), false},
    {"act-make-same-height", "MSH", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-selection", "MS", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-left", "AL", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-vertical-centers", "AVC", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-right", "AR", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-top", "AT", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-horizontal-centers", "AHC", QColor(0x3a,0x8f,0x5c), false},
    {"act-align-bottom", "AB", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-vertical-centered", "DVC", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-vertical-spaced", "DVS", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-horizontal-centered", "DHC", QColor(0x3a,0x8f,0x5c), false},
    {"act-distribute-horizontal-spaced", "DHS", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-upper-left", "MTU", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-upper-right", "MTU", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-lower-left", "MTL", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-lower-right", "MTL", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-page-center", "MTP", QColor(0x3a,0x8f,0x5c), false},
    {"act-move-to-laser-position", "MTL", QColor(0x3a,0x8f,0x5c), false},
    {"act-lock-aspect", "LA", QColor(0x6d,0x6d,0x6d), false},
    {"act-offset", "OS", QColor(0x8e,0x44,0xad), false},
    {"act-weld-shapes", "WS", QColor(0x8e,0x44,0xad), false},
    {"act-union", "BU", QColor(0x8e,0x44,0xad), false},
    {"act-subtract", "BS", QColor(0x8e,0x44,0xad), false},
    {"act-intersection", "BI", QColor(0x8e,0x44,0xad), false},
    {"act-grid-array", "GA", QColor(0x8e,0x44,0xad), false},
    {"act-circular-array", "CA", QColor(0x8e,0x44,0xad), false},
    {"act-start-points", "SP", QColor(0x8e,0x44,0xad), false},
    {"act-round-corners", "RC", QColor(0x8e,0x44,0xad), false},
    {"act-select", "Se", QColor(0xc0,0x5a,0x1c), true},
    {"act-draw-lines", "DL", QColor(0xc0,0x5a,0x1c), true},
    {"act-rectangle", "Re", QColor(0xc0,0x5a,0x1c), true},
    {"act-ellipse", "El", QColor(0xc0,0x5a,0x1c), true},
    {"act-polygon", "Po", QColor(0xc0,0x5a,0x1c), true},
    {"act-edit-nodes", "EN", QColor(0xc0,0x5a,0x1c), true},
    {"act-scissors", "TS", QColor(0xc0,0x5a,0x1c), true},
    {"act-add-tabs", "AT", QColor(0xc0,0x5a,0x1c), true},
    {"act-edit-text", "ET", QColor(0xc0,0x5a,0x1c), true},
    {"act-position-laser", "PL", QColor(0xc0,0x5a,0x1c), true},
    {"act-measure", "Me", QColor(0xc0,0x5a,0x1c), true},
    {"act-rotary-setup", "RS", QColor(0x1f,0x8a,0x8a), false},
    {"act-print-and-cut", "PAC", QColor(0x1f,0x8a,0x8a), false},
    {"act-cylinder-project", "CCS", QColor(0x1f,0x8a,0x8a), false},
    {"act-dock-left", "DL", QColor(0x7a,0x5c,0x3a), false},
    {"act-dock-right", "DR", QColor(0x7a,0x5c,0x3a), false},
    {"act-dock-up", "DU", QColor(0x7a,0x5c,0x3a), false},
    {"act-dock-down", "DD", QColor(0x7a,0x5c,0x3a), false},
};

void blank(const QString &path)
{
    canvas(16, 16).save(path);
}

// A slide switch: the knob right and green when on, left and red when off, grey when disabled.
void toggle(const QString &path, bool on, bool enabled)
{
    QImage img = canvas(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor track = !enabled ? QColor(0xb0, 0xb0, 0xb0) : on ? QColor(0x27, 0xae, 0x60) : QColor(0xd6, 0x45, 0x45);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(4, 34, 120, 60), 30, 30);
    p.setBrush(enabled ? Qt::white : QColor(0xe8, 0xe8, 0xe8));
    p.drawEllipse(QRectF(on ? 70 : 10, 40, 48, 48));
    p.end();
    img.save(path);
}

// Black on the left to white on the right: the tonal range a dithered interval test engraves.
void horizontalGradient(const QString &path)
{
    QImage img(256, 64, QImage::Format_RGB32);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            img.setPixel(x, y, qRgb(x, x, x));
    img.save(path);
}

// A picture made of a few strokes on a 128 square, drawn by `paint`.
template <typename F>
void strokes(const QString &path, int size, F paint)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    paint(p);
    p.end();
    img.save(path);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QByteArray svg(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
        + body + "\n</svg>\n";
}

const QByteArray arrowUp = "<path d=\"M64 14 L112 70 L82 70 L82 114 L46 114 L46 70 L16 70 Z\" fill=\"#404040\"/>";

void mainWindowPictures(const QString &dir)
{
    const QString icons = dir + QStringLiteral("/icons/");
    for (const Tile &t : tiles) {
        tile(icons + QLatin1String(t.file) + QStringLiteral(".png"), QLatin1String(t.label), t.colour, false);
        if (t.hasCheckedForm)
            tile(icons + QLatin1String(t.file) + QStringLiteral("-on.png"), QLatin1String(t.label), t.colour, true);
    }
    blank(icons + QStringLiteral("blank.png"));
    toggle(icons + QStringLiteral("switch-on-128-g.png"), true, true);
    toggle(icons + QStringLiteral("switch-off-128-r.png"), false, true);
    toggle(icons + QStringLiteral("switch-on-128-disabled.png"), true, false);
    toggle(icons + QStringLiteral("switch-off-128-disabled.png"), false, false);
    horizontalGradient(icons + QStringLiteral("HorizontalGradient.png"));

    const QColor ink(0x40, 0x40, 0x40);
    strokes(icons + QStringLiteral("pause-128.png"), 128, [&](QPainter &p) {
        p.fillRect(QRectF(32, 24, 22, 80), QColor(0xe0, 0xa0, 0x20));
        p.fillRect(QRectF(74, 24, 22, 80), QColor(0xe0, 0xa0, 0x20));
    });
    strokes(icons + QStringLiteral("stop-128.png"), 128, [&](QPainter &p) {
        p.fillRect(QRectF(28, 28, 72, 72), QColor(0xd6, 0x45, 0x45));
    });
    strokes(icons + QStringLiteral("play-128.png"), 128, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x27, 0xae, 0x60));
        p.drawPolygon(QPolygonF({QPointF(36, 20), QPointF(108, 64), QPointF(36, 108)}));
    });
    strokes(icons + QStringLiteral("home-3-128.png"), 128, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(64, 14), QPointF(118, 62), QPointF(10, 62)}));
        p.drawRect(QRectF(26, 62, 76, 50));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(54, 80, 20, 32));
    });
    strokes(icons + QStringLiteral("frame-all-128.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(ink, 8, Qt::DashLine));
        p.drawRect(QRectF(16, 16, 96, 96));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd6, 0x45, 0x45));
        p.drawEllipse(QRectF(6, 6, 20, 20));
    });
    strokes(icons + QStringLiteral("delete-128.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(QColor(0xd6, 0x45, 0x45), 16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(28, 28, 100, 100);
        p.drawLine(100, 28, 28, 100);
    });
    strokes(icons + QStringLiteral("focus.png"), 64, [&](QPainter &p) {
        p.setPen(QPen(ink, 8));
        p.drawEllipse(QRectF(24, 24, 80, 80));
        p.drawLine(64, 4, 64, 44);
        p.drawLine(64, 84, 64, 124);
        p.drawLine(4, 64, 44, 64);
        p.drawLine(84, 64, 124, 64);
    });
    strokes(icons + QStringLiteral("laserpos-128.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(QColor(0xd6, 0x45, 0x45), 8));
        p.drawLine(64, 8, 64, 120);
        p.drawLine(8, 64, 120, 64);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd6, 0x45, 0x45));
        p.drawEllipse(QRectF(48, 48, 32, 32));
    });
    strokes(icons + QStringLiteral("print_and_cut.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(ink, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(20, 12, 88, 104));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (const QPointF &c : {QPointF(34, 26), QPointF(94, 102)})
            p.drawEllipse(c, 8, 8);
        p.setPen(QPen(QColor(0xd6, 0x45, 0x45), 6, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(44, 44, 40, 40));
    });

    // Print-and-cut wizard: the two registration marks and the scaled alignment.
    const QColor mark(0xd6, 0x45, 0x45);
    for (int n = 1; n <= 2; ++n) {
        strokes(icons + QStringLiteral("pnc-target-%1.png").arg(n), 128, [&](QPainter &p) {
            p.setPen(QPen(mark, 8));
            p.drawEllipse(QRectF(24, 24, 80, 80));
            p.drawLine(64, 8, 64, 120);
            p.drawLine(8, 64, 120, 64);
            p.setPen(ink);
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(34);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(70, 70, 56, 56), Qt::AlignCenter, QString::number(n));
        });
    }
    strokes(icons + QStringLiteral("pnc_scaled.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(ink, 6, Qt::DashLine));
        p.drawRect(QRectF(14, 14, 60, 60));
        p.setPen(QPen(ink, 6));
        p.drawRect(QRectF(14, 14, 100, 100));
        p.setPen(QPen(mark, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(60, 60, 104, 104);
        p.drawLine(104, 104, 80, 104);
        p.drawLine(104, 104, 104, 80);
    });
    writeText(icons + QStringLiteral("center-both-icon-128.svg"),
              svg("<rect x=\"14\" y=\"14\" width=\"100\" height=\"100\" fill=\"none\" stroke=\"#404040\" stroke-width=\"6\"/>\n"
                  "<line x1=\"64\" y1=\"30\" x2=\"64\" y2=\"98\" stroke=\"#d64545\" stroke-width=\"8\"/>\n"
                  "<line x1=\"30\" y1=\"64\" x2=\"98\" y2=\"64\" stroke=\"#d64545\" stroke-width=\"8\"/>"));

    writeText(icons + QStringLiteral("arrow-141-up-128.svg"), svg(arrowUp));
    writeText(icons + QStringLiteral("arrow-203-down-128.svg"), svg("<g transform=\"rotate(180 64 64)\">" + arrowUp + "</g>"));
    writeText(icons + QStringLiteral("arrow-24-right-128.svg"), svg("<g transform=\"rotate(90 64 64)\">" + arrowUp + "</g>"));
    writeText(icons + QStringLiteral("arrow-88-left-128.svg"), svg("<g transform=\"rotate(270 64 64)\">" + arrowUp + "</g>"));
    writeText(icons + QStringLiteral("arrow-up-6-128.svg"),
              svg("<path d=\"M64 10 L104 56 L76 56 L76 96 L52 96 L52 56 L24 56 Z\" fill=\"#2f6fb5\"/>\n"
                  "<rect x=\"20\" y=\"106\" width=\"88\" height=\"12\" fill=\"#2f6fb5\"/>"));
    writeText(icons + QStringLiteral("ban-128.svg"),
              svg("<circle cx=\"64\" cy=\"64\" r=\"50\" fill=\"none\" stroke=\"#d64545\" stroke-width=\"14\"/>\n"
                  "<line x1=\"29\" y1=\"99\" x2=\"99\" y2=\"29\" stroke=\"#d64545\" stroke-width=\"14\"/>"));
    writeText(icons + QStringLiteral("circle-dashed-6-256.svg"),
              svg("<circle cx=\"64\" cy=\"64\" r=\"50\" fill=\"none\" stroke=\"#404040\" stroke-width=\"8\" "
                  "stroke-dasharray=\"14 10\"/>"));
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
    // Centre finder: the circle with the points recorded so far, the newest one in red.
    for (int n = 1; n <= 3; ++n) {
        strokes(dir + QStringLiteral("/graphics/point%1.png").arg(n), 96, [&](QPainter &p) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 5));
            p.drawEllipse(QRectF(14, 14, 100, 100));
            const QPointF at[] = {QPointF(64, 14), QPointF(114, 64), QPointF(29, 99)};
            p.setPen(Qt::NoPen);
            for (int k = 0; k < n; ++k) {
                p.setBrush(k == n - 1 ? QColor(0xd6, 0x45, 0x45) : QColor(0x80, 0x80, 0x80));
                p.drawEllipse(at[k], 10, 10);
            }
        });
    }
    mainWindowPictures(dir);
    return 0;
}
