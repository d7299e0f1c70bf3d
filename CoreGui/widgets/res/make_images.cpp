// Draws the program's raster pictures. Build and run by hand when a picture is to change:
//   g++ -fPIC make_images.cpp $(pkg-config --cflags --libs Qt5Gui Qt5Svg) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images . [theme folder]
// The tool and menu pictures come from the Breeze icon theme (Debian's breeze-icon-theme,
// /usr/share/icons/breeze by default), those no theme has from the SVG files in icons/drawn.
#include <QFile>
#include <QFileInfo>
#include <QSvgRenderer>
#include <QTextStream>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

// Starting point of the pictures with a clear background; the splash and the gradient make their
// own opaque images instead.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A QImage made from a size holds uninitialised pixels, so without this fill whatever the
    // shapes leave uncovered would be random noise instead of transparent.
    img.fill(Qt::transparent);
    return img;
}

// Draws a 64-pixel badge: a filled disc or triangle in the given colour with a white bold glyph on
// it. The coordinates are plain pixels here, not the 128 square that strokes() scales.
void alert(const QString &path, const QColor &colour, const QString &glyph, bool triangle)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shape ends exactly at its coordinates; an outline would add half its width
    // on each side.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (triangle) {
        QPainterPath t;
        // The tip is at x 32, the middle of the canvas, and the base runs from 3 to 61, which
        // leaves the same 3-pixel margin as the disc.
        t.moveTo(32, 4);
        t.lineTo(61, 58);
        t.lineTo(3, 58);
        t.closeSubpath();
        p.drawPath(t);
    } else {
        p.drawEllipse(QRectF(3, 3, 58, 58));
    }
    // Text is drawn with the pen, not the brush, so the NoPen set for the shape has to be replaced
    // or the glyph would not show.
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    // The triangle has less room around its middle than the disc, hence the smaller glyph.
    f.setPixelSize(triangle ? 34 : 40);
    f.setBold(true);
    p.setFont(f);
    // On the triangle the text box runs from y 12 to 60, so the glyph is centred at y 36 instead
    // of 32. There the triangle is about 34 pixels wide.
    p.drawText(QRectF(0, triangle ? 12 : 0, 64, triangle ? 48 : 64), Qt::AlignCenter, glyph);
    // The painter is ended before the image is read for saving. The other functions here that open
    // a painter keep the same order.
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
    // Same disc as in alert(), so that the tick matches the round alert pictures in size and
    // margin.
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An open line of two strokes: down from (18, 33) to the corner at (28, 43), then up to (47,
    // 22). The round join and caps of the pen soften the corner and the ends.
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
    // The 6-wide pen lies half outside the rectangle, so the frame covers 5 to 123 and stays
    // inside the 128 canvas.
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 20, 20);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 12, Qt::SolidLine, Qt::RoundCap));
    // Both arms run from 36 to 92, centred on 64. The round caps of the 12-wide pen add 6 at each
    // end, so the plus reaches from 30 to 98 and keeps clear of the frame.
    p.drawLine(64, 36, 64, 92);
    p.drawLine(36, 64, 92, 64);
    p.end();
    img.save(path);
}

// The vendor area (x 300-1130, y 236-510) is kept plain so a vendor picture can go there.
void splash(const QString &path)
{
    // RGB32 has no alpha channel: the splash is an opaque picture, with white as its ground.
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
    // The text box is the vendor area itself: 300 + 830 = 1130 and 236 + 274 = 510. The bars above
    // end at y 192 and the caption below starts at 760, so a picture laid over this box touches
    // neither. Move the box and the area together.
    p.drawText(QRect(300, 236, 830, 274), Qt::AlignCenter, QStringLiteral("Zentrel"));
    f.setPixelSize(44);
    f.setBold(false);
    // The painter keeps its own copy of the font, so a change to f takes effect only once it is
    // set again.
    p.setFont(f);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRect(0, 760, 1640, 80), Qt::AlignCenter, QStringLiteral("Laser cutting and engraving"));
    p.end();
    img.save(path);
}


// One table from resource to picture. A theme name is looked up in the Breeze theme; without
// one the picture is icons/drawn/<resource base name>.svg, drawn in the theme's style for what
// only a laser program needs. A PNG resource is rendered, an SVG resource is copied as it is;
// a tool that stays pressed also gets its "-on" form.
struct Picture
{
    // File name written below icons/. Its ending decides the path taken in pictureFiles(): .svg is
    // copied, anything else is rendered.
    const char *resource;
    const char *theme; // null: drawn here
    // Read for rendered pictures only; an SVG entry is finished before this is looked at.
    bool hasCheckedForm;
    // The machine buttons read at a glance in the usual colours: the theme's text colour
    // becomes this one (empty: kept).
    const char *tint = "";
};

// Worked through from top to bottom. A resource name should appear once, as a later entry would
// overwrite the file of an earlier one, while a theme name may serve several: edit-delete feeds
// both act-delete.png and delete-128.png. Entries that give no tint get the empty default.
const Picture pictures[] = {
    {"act-new.png", "document-new", false},
    {"act-open.png", "document-open", false},
    {"act-save.png", "document-save", false},
    {"act-import.png", "document-import", false},
    {"act-undo.png", "edit-undo", false},
    {"act-redo.png", "edit-redo", false},
    {"act-cut.png", "edit-cut", false},
    {"act-copy.png", "edit-copy", false},
    {"act-paste.png", "edit-paste", false},
    {"act-delete.png", "edit-delete", false},
    {"act-pan-drag-view.png", "transform-browse", true},
    {"act-zoom-to-page.png", "zoom-fit-page", false},
    {"act-zoom-in.png", "zoom-in", false},
    {"act-zoom-out.png", "zoom-out", false},
    {"act-frame-selection.png", "zoom-fit-selection", false},
    {"act-capture-camera-image.png", "camera-photo", false},
    {"act-preview.png", "document-preview", false},
    {"act-settings-tool.png", "configure", false},
    {"act-device-settings.png", nullptr, false},
    {"act-group.png", "object-group", false},
    {"act-ungroup.png", "object-ungroup", false},
    {"act-flip-vertical.png", "object-flip-vertical", false},
    {"act-flip-horizontal.png", "object-flip-horizontal", false},
    {"act-mirror-across-line.png", nullptr, false},
    {"act-align-centers.png", nullptr, false},
    {"act-align-vertically.png", "align-vertical-node", false},
    {"act-align-horizontally.png", "align-horizontal-node", false},
    {"act-distribute-vertically.png", "distribute-vertical", false},
    {"act-distribute-horizontally.png", "distribute-horizontal", false},
    {"act-make-same-width.png", "kdenlive-object-width", false},
    {"act-make-same-height.png", "kdenlive-object-height", false},
    {"act-move-selection.png", "transform-move", false},
    {"act-align-left.png", "align-horizontal-left", false},
    {"act-align-vertical-centers.png", "align-vertical-center", false},
    {"act-align-right.png", "align-horizontal-right", false},
    {"act-align-top.png", "align-vertical-top", false},
    {"act-align-horizontal-centers.png", "align-horizontal-center", false},
    {"act-align-bottom.png", "align-vertical-bottom", false},
    {"act-distribute-vertical-centered.png", "distribute-vertical-center", false},
    {"act-distribute-vertical-spaced.png", "distribute-vertical-gaps", false},
    {"act-distribute-horizontal-centered.png", "distribute-horizontal-center", false},
    {"act-distribute-horizontal-spaced.png", "distribute-horizontal-gaps", false},
    {"act-move-to-upper-left.png", nullptr, false},
    {"act-move-to-upper-right.png", nullptr, false},
    {"act-move-to-lower-left.png", nullptr, false},
    {"act-move-to-lower-right.png", nullptr, false},
    {"act-move-to-page-center.png", nullptr, false},
    {"act-move-to-laser-position.png", nullptr, false},
    {"act-lock-aspect.png", "object-locked", false},
    {"act-offset.png", "path-outset", false},
    {"act-weld-shapes.png", "path-combine", false},
    {"act-union.png", "path-union", false},
    {"act-subtract.png", "path-difference", false},
    {"act-intersection.png", "path-intersection", false},
    {"act-grid-array.png", "view-grid", false},
    {"act-circular-array.png", nullptr, false},
    {"act-start-points.png", nullptr, false},
    {"act-round-corners.png", "transform-affect-rounded-corners", false},
    {"act-select.png", "tool-pointer", true},
    {"act-draw-lines.png", "draw-polyline", true},
    {"act-rectangle.png", "draw-rectangle", true},
    {"act-ellipse.png", "draw-ellipse", true},
    {"act-polygon.png", "draw-polygon", true},
    {"act-edit-nodes.png", "tool-node-editor", true},
    {"act-scissors.png", "path-cut", true},
    {"act-add-tabs.png", nullptr, true},
    {"act-edit-text.png", "draw-text", true},
    {"act-position-laser.png", nullptr, true},
    {"act-measure.png", "tool-measure", true},
    {"act-rotary-setup.png", nullptr, false},
    {"act-print-and-cut.png", nullptr, false},
    {"act-cylinder-project.png", nullptr, false},
    {"act-dock-left.png", "go-first", false},
    {"act-dock-right.png", "go-last", false},
    {"act-dock-up.png", "go-top", false},
    {"act-dock-down.png", "go-bottom", false},
    // The laser panel and the layer list.
    {"play-128.png", "media-playback-start", false, "#27ae60"},
    {"pause-128.png", "media-playback-pause", false, "#f67400"},
    {"stop-128.png", "media-playback-stop", false, "#da4453"},
    {"home-3-128.png", "go-home", false},
    {"delete-128.png", "edit-delete", false},
    {"save-128.png", "document-save", false},
    {"export-icon.png", "document-export", false},
    {"square-dashed-rounded-128.png", "select-rectangular", false},
    {"arrow-141-up-128.svg", "go-up", false},
    {"arrow-203-down-128.svg", "go-down", false},
    {"arrow-24-right-128.svg", "go-next", false},
    {"arrow-88-left-128.svg", "go-previous", false},
    {"arrow-up-6-128.svg", "go-top", false},
    {"arrow-down-6-128.svg", "go-bottom", false},
    {"ban-128.svg", "remove-link", false},
    {"frame-all-128.png", nullptr, false},
    {"circle-dashed-6-256.svg", nullptr, false},
    {"laserpos-128.png", nullptr, false},
    {"focus.png", nullptr, false},
    // The output mode buttons swap to these, with a pressed form while the mode is on.
    {"print_and_cut.png", nullptr, true},
    {"rotate-rotary.png", nullptr, true},
    {"cylinder-project.png", nullptr, true},
};

// Drawn pictures whose file is named for what they show rather than for the resource.
const char *drawnFile(const QString &resource)
{
    // Matched by its beginning, so the size in the name does not matter: frame-all-128.png leads
    // to drawn/frame-all.svg.
    if (resource.startsWith(QLatin1String("frame-all")))
        return "frame-all";
    if (resource.startsWith(QLatin1String("circle-dashed")))
        return "rubber-band-frame";
    if (resource.startsWith(QLatin1String("laserpos")))
        return "laserpos";
    // The three output mode pictures share their drawing with the tool of the same purpose. A
    // change to act-print-and-cut.svg therefore shows in both act-print-and-cut.png and
    // print_and_cut.png.
    if (resource == QLatin1String("print_and_cut.png"))
        return "act-print-and-cut";
    if (resource == QLatin1String("rotate-rotary.png"))
        return "act-rotary-setup";
    if (resource == QLatin1String("cylinder-project.png"))
        return "act-cylinder-project";
    // Null tells pictureFiles() to use the resource's own base name, as for focus.png, which comes
    // from drawn/focus.svg.
    return nullptr;
}

// Ends the whole run with exit code 1, so callers need no error path of their own after it.
// Pictures written before the failure stay on disk.
[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "make_images: %s\n", qPrintable(text));
    std::exit(1);
}

// The theme's file for a name: the tool-bar size first, then the others, over the folders
// where Breeze keeps action, device and place pictures.
QString themeFile(const QString &themeDir, const QString &name)
{
    // The folder kind is the outer loop, so it counts for more than the size: a 32-pixel file in
    // actions is taken before a 22-pixel one in devices.
    for (const char *kind : {"actions", "devices", "places", "status", "categories"})
        for (const char *size : {"22", "24", "16", "32"}) {
            // Gives for example <theme>/actions/22/document-new.svg. All four parts go in with one
            // arg() call, so a percent sign in the folder name is not taken for a placeholder.
            const QString path = QStringLiteral("%1/%2/%3/%4.svg").arg(themeDir, QLatin1String(kind), QLatin1String(size), name);
            // The canonical path follows symbolic links, so an icon that is only an alias leads to
            // the real file.
            if (QFileInfo::exists(path))
                return QFileInfo(path).canonicalFilePath();
        }
    // An empty path means that no folder has the name; the caller turns it into an error that
    // names the icon.
    return QString();
}

// A 64-pixel picture, sharp when shown at 16 and 32; the pressed form sits on the theme's
// selection colour so that a pressed tool stands out.
void render(const QString &svgPath, const QString &out, bool checked, const QString &tint)
{
    // The file is read into memory instead of being loaded by the renderer directly, because the
    // tint is applied to the SVG text before it is parsed.
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(svgPath));
    QByteArray text = file.readAll();
    // A plain text replacement of each occurrence with this exact spelling: with the tint #27ae60
    // the play symbol turns green. A drawing that does not contain the string keeps its colours,
    // without an error.
    if (!tint.isEmpty())
        text.replace("#232629", tint.toLatin1());
    QSvgRenderer renderer(text);
    // A file can be readable and still not parse as SVG; stopping here keeps an empty picture from
    // being written.
    if (!renderer.isValid())
        fail(QStringLiteral("cannot read %1").arg(svgPath));
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The plate goes down before the icon, so the icon lies on top of it. Its fill has alpha 90 of
    // 255, about a third, and the 3-wide border spans 0.5 to 63.5, just inside the canvas.
    if (checked) {
        p.setPen(QPen(QColor(0x3d, 0xae, 0xe9), 3));
        p.setBrush(QColor(0x3d, 0xae, 0xe9, 90));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    }
    // The drawing is fitted to the whole 64 square whatever its own size, so a 22-pixel and a
    // 32-pixel theme file give pictures of the same extent.
    renderer.render(&p, QRectF(0, 0, 64, 64));
    p.end();
    if (!img.save(out))
        fail(QStringLiteral("cannot write %1").arg(out));
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite an existing file, so the old one goes first. The result is
    // not checked, as on a first run there is nothing to remove.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    // QFile::copy also carries over the permissions of the source. Setting them here gives the
    // result owner read and write and read for the others, whatever the theme file had.
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther);
}

// Makes one file per table entry, or two when there is a pressed form: finds the SVG source in the
// theme or among the drawings, then copies or renders it. The first source that is missing ends
// the run through fail().
void pictureFiles(const QString &dir, const QString &themeDir)
{
    const QString icons = dir + QStringLiteral("/icons/");
    for (const Picture &pic : pictures) {
        const QString resource = QLatin1String(pic.resource);
        // The name without its ending: act-select.png gives act-select, used both to find a
        // drawing and to build the name of the pressed form.
        const QString base = resource.left(resource.lastIndexOf(QLatin1Char('.')));
        QString source;
        if (pic.theme) {
            source = themeFile(themeDir, QLatin1String(pic.theme));
            if (source.isEmpty())
                fail(QStringLiteral("the theme in %1 has no %2").arg(themeDir, QLatin1String(pic.theme)));
        } else {
            const char *named = drawnFile(resource);
            // drawnFile() goes first and the base name is the fallback, so a new drawing named
            // after its resource needs only a table entry.
            source = icons + QStringLiteral("drawn/") + (named ? QLatin1String(named) : base) + QStringLiteral(".svg");
            if (!QFileInfo::exists(source))
                fail(QStringLiteral("no drawing %1").arg(source));
        }
        // The copy is byte for byte, so neither a tint nor a pressed form applies to an SVG entry.
        if (resource.endsWith(QLatin1String(".svg"))) {
            copyFile(source, icons + resource);
            continue;
        }
        render(source, icons + resource, false, QLatin1String(pic.tint));
        // The pressed form comes from the same source and tint as the normal one: act-select.png
        // gets act-select-on.png beside it.
        if (pic.hasCheckedForm)
            render(source, icons + base + QStringLiteral("-on.png"), true, QLatin1String(pic.tint));
    }
}

// A fully transparent 16-pixel picture: the canvas is saved as it was filled, with nothing drawn
// on it.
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
    // Disabled is tested first, so a disabled switch is grey in both positions and only the place
    // of the knob still tells on from off.
    const QColor track = !enabled ? QColor(0xb0, 0xb0, 0xb0) : on ? QColor(0x27, 0xae, 0x60) : QColor(0xd6, 0x45, 0x45);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    // The radius is half the track's height of 60, which makes both ends half circles.
    p.drawRoundedRect(QRectF(4, 34, 120, 60), 30, 30);
    p.setBrush(enabled ? Qt::white : QColor(0xe8, 0xe8, 0xe8));
    // The 48-wide knob spans x 70 to 118 when on and 10 to 58 when off. In a track from 4 to 124
    // that leaves a gap of 6 at the near end, the same as above and below it.
    p.drawEllipse(QRectF(on ? 70 : 10, 40, 48, 48));
    p.end();
    img.save(path);
}

// Black on the left to white on the right: the tonal range a dithered interval test engraves.
void horizontalGradient(const QString &path)
{
    // The width is what makes the range complete: with 256 columns, column x has grey level x,
    // from 0 to 255 in single steps. In a wider image the values would start again at 0, since
    // qRgb keeps eight bits per channel.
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
    // The paint function draws in 128-square coordinates whatever the size of the file. It is
    // called once before this returns, so the lambdas passed in may capture local variables by
    // reference.
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at size 16 the factor is 0.125 and a 14-wide pen becomes 1.75 pixels;
    // at size 192 the factor is 1.5.
    p.scale(size / 128.0, size / 128.0);
    paint(p);
    p.end();
    img.save(path);
}

void writeText(const QString &path, const QByteArray &text)
{
    // Opened without the Text flag, so the line ends are written as they stand on every platform.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

// Wraps the shapes in a 128 by 128 view box, the same grid that strokes() uses, so coordinates can
// be carried from one to the other.
QByteArray svg(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
        + body + "\n</svg>\n";
}

void mainWindowPictures(const QString &dir)
{
    const QString icons = dir + QStringLiteral("/icons/");
    blank(icons + QStringLiteral("blank.png"));
    // The two flags are on and enabled, in that order.
    toggle(icons + QStringLiteral("switch-on-128-g.png"), true, true);
    toggle(icons + QStringLiteral("switch-off-128-r.png"), false, true);
    toggle(icons + QStringLiteral("switch-on-128-disabled.png"), true, false);
    toggle(icons + QStringLiteral("switch-off-128-disabled.png"), false, false);
    horizontalGradient(icons + QStringLiteral("HorizontalGradient.png"));

    const QColor ink(0x40, 0x40, 0x40);

    // Print-and-cut wizard: the two registration marks and the scaled alignment.
    const QColor mark(0xd6, 0x45, 0x45);
    // n gives both the number in the file name and the digit drawn in the picture, so the two
    // cannot drift apart.
    for (int n = 1; n <= 2; ++n) {
        strokes(icons + QStringLiteral("pnc-target-%1.png").arg(n), 128, [&](QPainter &p) {
            p.setPen(QPen(mark, 8));
            p.drawEllipse(QRectF(24, 24, 80, 80));
            p.drawLine(64, 8, 64, 120);
            p.drawLine(8, 64, 120, 64);
            // The digit's box starts at 70 in both directions. The cross lines are 8 wide around
            // 64 and end at 68, so the box lies wholly in the lower right quarter.
            p.setPen(ink);
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(34);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(70, 70, 56, 56), Qt::AlignCenter, QString::number(n));
        });
    }
    strokes(icons + QStringLiteral("pnc_scaled.png"), 128, [&](QPainter &p) {
        // The dashed 60 square and the solid 100 square share the corner (14, 14), so the second
        // reads as the first one enlarged, and the arrow points along the growth.
        p.setPen(QPen(ink, 6, Qt::DashLine));
        p.drawRect(QRectF(14, 14, 60, 60));
        p.setPen(QPen(ink, 6));
        p.drawRect(QRectF(14, 14, 100, 100));
        p.setPen(QPen(mark, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(60, 60, 104, 104);
        p.drawLine(104, 104, 80, 104);
        p.drawLine(104, 104, 104, 80);
    });
    // The colours repeat ink (#404040) and mark (#d64545) as text, so a change to either constant
    // has to be made here as well.
    writeText(icons + QStringLiteral("center-both-icon-128.svg"),
              svg("<rect x=\"14\" y=\"14\" width=\"100\" height=\"100\" fill=\"none\" stroke=\"#404040\" stroke-width=\"6\"/>\n"
                  "<line x1=\"64\" y1=\"30\" x2=\"64\" y2=\"98\" stroke=\"#d64545\" stroke-width=\"8\"/>\n"
                  "<line x1=\"30\" y1=\"64\" x2=\"98\" y2=\"64\" stroke=\"#d64545\" stroke-width=\"8\"/>"));

    // Font chooser rows: an SHX shape font is drawn of strokes, a header marks a section.
    strokes(icons + QStringLiteral("shx-16.png"), 16, [&](QPainter &p) {
        // The pen looks heavy on the 128 grid because the file is only 16 pixels wide, where it
        // comes out under 2 pixels.
        p.setPen(QPen(QColor(0x2f, 0x80, 0xed), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath a;
        a.moveTo(20, 112);
        a.lineTo(64, 16);
        a.lineTo(108, 112);
        // moveTo starts a second, separate stroke for the crossbar. At y 74 the legs are at about
        // x 37 and 91, so a bar from 38 to 90 just meets them.
        a.moveTo(38, 74);
        a.lineTo(90, 74);
        p.drawPath(a);
    });
    // Variable text dock: Test shows the design on a screen, Bake turns it into plain letters.
    strokes(icons + QStringLiteral("desktop-2-128.png"), 128, [&](QPainter &p) {
        p.setPen(QPen(ink, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(12, 18, 104, 70), 6, 6);
        // The stand ends at 106, and the round cap of the 8-wide pen carries it on to the foot at
        // 110.
        p.drawLine(64, 88, 64, 106);
        p.drawLine(40, 110, 88, 110);
    });
    strokes(icons + QStringLiteral("letter-a-128.png"), 128, [&](QPainter &p) {
        // No brush is set: a new painter has none, so the path is stroked and not filled.
        p.setPen(QPen(ink, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath a;
        a.moveTo(24, 112);
        a.lineTo(64, 16);
        a.lineTo(104, 112);
        a.moveTo(40, 76);
        a.lineTo(88, 76);
        p.drawPath(a);
    });
    strokes(icons + QStringLiteral("menu-header-16.png"), 16, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        QPainterPath t;
        // At 16 pixels the arrow head spans x 3 to 13 and y 3.5 to 12.5, pointing right.
        t.moveTo(24, 28);
        t.lineTo(104, 64);
        t.lineTo(24, 100);
        t.closeSubpath();
        p.drawPath(t);
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the first picture, since drawing text needs the font system that the
    // application object sets up.
    QGuiApplication app(argc, argv);
    // The folder must already hold icons and graphics, as neither QImage::save nor QFile::copy
    // creates folders.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    alert(dir + QStringLiteral("/icons/icoAlertInformation64.png"), QColor(0x2f, 0x80, 0xed), QStringLiteral("i"), false);
    alert(dir + QStringLiteral("/icons/icoAlertQuestion64.png"), QColor(0x9b, 0x51, 0xe0), QStringLiteral("?"), false);
    alert(dir + QStringLiteral("/icons/icoAlertWarning64.png"), QColor(0xf2, 0x99, 0x4a), QStringLiteral("!"), true);
    // The glyph is the multiplication sign, which serves as the cross.
    alert(dir + QStringLiteral("/icons/icoAlertCritical64.png"), QColor(0xeb, 0x57, 0x57), QStringLiteral("\u00d7"), false);
    tick(dir + QStringLiteral("/icons/icoAlertTick64.png"));
    plus(dir + QStringLiteral("/icons/plus-5-128.png"));
    splash(dir + QStringLiteral("/graphics/ZENTREL_Splash.png"));
    // Centre finder: the circle with the points recorded so far, the newest one in red.
    for (int n = 1; n <= 3; ++n) {
        strokes(dir + QStringLiteral("/graphics/point%1.png").arg(n), 96, [&](QPainter &p) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 5));
            p.drawEllipse(QRectF(14, 14, 100, 100));
            // Three places on the circle of radius 50 around (64, 64): top, right and lower left,
            // where 64 - 35 = 29 and 64 + 35 = 99. The loop reads at[0] to at[n - 1], so n may not
            // go above 3 without more points.
            const QPointF at[] = {QPointF(64, 14), QPointF(114, 64), QPointF(29, 99)};
            p.setPen(Qt::NoPen);
            for (int k = 0; k < n; ++k) {
                // For n = 3 the first two points are grey and the third is red.
                p.setBrush(k == n - 1 ? QColor(0xd6, 0x45, 0x45) : QColor(0x80, 0x80, 0x80));
                p.drawEllipse(at[k], 10, 10);
            }
        });
    }
    // Rotary set-up: a work piece held in a chuck, and one resting on two rollers.
    strokes(dir + QStringLiteral("/graphics/ChuckRotary.png"), 192, [&](QPainter &p) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
        p.setBrush(QColor(0x9a, 0x9a, 0x9a));
        p.drawRect(QRectF(8, 34, 26, 60));
        p.drawRect(QRectF(34, 40, 10, 12));
        p.drawRect(QRectF(34, 76, 10, 12));
        p.setBrush(QColor(0xd8, 0xc0, 0x90));
        p.drawRect(QRectF(44, 50, 72, 28));
        // The ellipse is centred on x 116, where the rectangle ends (44 + 72), and so rounds the
        // work piece off into a cylinder.
        p.drawEllipse(QRectF(110, 50, 12, 28));
        p.setPen(QPen(QColor(0xd6, 0x45, 0x45), 4));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this arc runs from 20 to 160 degrees. It ends near (64, 31), where the next two lines
        // form the arrow head.
        p.drawArc(QRectF(62, 24, 36, 20), 20 * 16, 140 * 16);
        p.drawLine(QPointF(64, 31), QPointF(60, 24));
        p.drawLine(QPointF(64, 31), QPointF(71, 30));
    });
    strokes(dir + QStringLiteral("/graphics/RollerRotary.png"), 192, [&](QPainter &p) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
        p.setBrush(QColor(0x9a, 0x9a, 0x9a));
        p.drawRect(QRectF(10, 104, 108, 12));
        p.drawEllipse(QRectF(22, 80, 24, 24));
        p.drawEllipse(QRectF(82, 80, 24, 24));
        p.setBrush(QColor(0xd8, 0xc0, 0x90));
        // Drawn after the rollers so that it covers the slight overlap: the centres are about 42
        // apart while the radii add up to 32 + 12 = 44, which makes the piece look seated on them.
        p.drawEllipse(QRectF(32, 30, 64, 64));
        p.setPen(QPen(QColor(0xd6, 0x45, 0x45), 4));
        p.setBrush(Qt::NoBrush);
        // From 30 to 150 degrees on a circle of radius 20 around (64, 62), which ends at about
        // (47, 52), the tip of the arrow head.
        p.drawArc(QRectF(44, 42, 40, 40), 30 * 16, 120 * 16);
        p.drawLine(QPointF(47, 52), QPointF(45, 44));
        p.drawLine(QPointF(47, 52), QPointF(55, 50));
    });
    mainWindowPictures(dir);
    // Runs last, as a missing theme ends the program here; the pictures that need no SVG source
    // are drawn by then.
    pictureFiles(dir, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/icons/breeze"));
    return 0;
}
