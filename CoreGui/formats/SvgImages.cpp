// Embedded SVG images: Base64 data URIs become bitmaps, a clip path their mask.
#include "SVGTranslator.h"

#include "BitmapShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "Prefs.h"
#include "SvgTransformList.h"

#include <QBuffer>
#include <QDomElement>
#include <QImageReader>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

// Pictures beyond this many pixels are dropped rather than decoded.
constexpr qint64 MaxImagePixels = qint64(1) << 28;

} // namespace

// The tests go from cheap to costly: opacity and reference first, then the size in the picture's
// header, then the full decoding and the fit. The shape is allocated only after these pass. Until
// placeImage takes it over, this method owns it and must delete it on failure.
void SVGTranslator::readImage(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour)
{
    QString ref = hrefOf(element);
    // A wholly transparent picture shows nothing.
    if (opacityZero(element))
        return;
    // Only embedded pictures: linked files are not loaded, and are named for the user.
    ref = ref.trimmed();
    // An empty reference passes by here without a note, since it names no file, and is dropped by
    // the next test.
    if (!ref.isEmpty() && !ref.startsWith(QLatin1String("data:"))) {
        noteLink(ref, linkedPictures);
        return;
    }
    // Base64 has no comma in its alphabet, so the first comma ends the header and the rest is
    // payload.
    const int comma = ref.indexOf(QLatin1Char(','));
    if (!ref.startsWith(QLatin1String("data:")) || comma < 0 || !ref.left(comma).contains(QLatin1String(";base64")))
        return;
    // fromBase64 skips characters outside its alphabet, so line breaks within the payload do no
    // harm.
    const QByteArray bytes = QByteArray::fromBase64(ref.mid(comma + 1).toLatin1());
    if (bytes.isEmpty())
        return;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The product is taken in 64 bits because 65536 x 65536 already overflows an int. The
        // limit itself still passes: 16384 x 16384 is exactly 2^28.
        if (size.isValid() && qint64(size.width()) * size.height() > MaxImagePixels)
            return;
    }
    QImage image;
    if (!BitmapShape::decodeImageData(bytes, &image) || image.isNull())
        return; // an undecodable picture is dropped
    // The box is in user units, the shown part in pixels of the decoded image; both are set only
    // when imageFit returns true.
    QRectF box;
    QRect shown;
    if (!imageFit(element, image.size(), box, shown))
        return;
    // A picture cut to its box keeps only the pixels the box shows.
    if (shown != image.rect())
        image = image.copy(shown);
    auto *bitmap = new BitmapShape;
    // The bytes are still the whole embedded file, even when the image was cut above. placeImage
    // dereferences sourceImage unchecked, so it has to be tested here.
    if (!bitmap->loadDecodedImage(image, bytes, true) || !bitmap->sourceImage || bitmap->sourceImage->isNull()) {
        delete bitmap;
        return;
    }
    placeImage(element, t, parent, colour, bitmap, box);
}

bool SVGTranslator::imageFit(const QDomElement &element, QSize pixels, QRectF &box, QRect &shown) const
{
    float width = 0, height = 0, x = 0, y = 0;
    lengthAttribute(element, "width", 0, width);
    lengthAttribute(element, "height", 1, height);
    lengthAttribute(element, "x", 0, x);
    lengthAttribute(element, "y", 1, y);
    // The division by the pixel counts below relies on the isEmpty test.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || pixels.isEmpty())
        return false;
    box = QRectF(x, y, width, height);
    shown = QRect(QPoint(0, 0), pixels);
    const SvgAspect aspect = parseSvgAspect(element.attribute(QStringLiteral("preserveAspectRatio")));
    // The picture is stretched over the whole box, so the box and the full pixel rectangle set
    // above stand.
    if (aspect.none)
        return true;
    // User units per pixel: the whole picture inside the box (meet) or the box inside it (slice).
    const double kx = double(width) / pixels.width(), ky = double(height) / pixels.height();
    // For 200 x 100 pixels in a 100 x 100 box, kx is 0.5 and ky is 1. Meet takes 0.5 and draws 100
    // x 50; slice takes 1 and draws 200 x 100, of which the box shows half.
    const double k = aspect.slice ? std::max(kx, ky) : std::min(kx, ky);
    const double left = x + (width - pixels.width() * k) * aspect.alignX;
    const double top = y + (height - pixels.height() * k) * aspect.alignY;
    if (aspect.slice) {
        // The columns and rows the box shows, to the nearest whole pixel.
        auto range = [k](double from, double to, int count, int &first, int &last) {
            // The bounds keep at least one pixel, even where the box is narrower than a pixel:
            // first stops at count - 1 and last is at least first + 1.
            first = qBound(0, int(std::lround(from / k)), count - 1);
            last = qBound(first + 1, int(std::lround(to / k)), count);
        };
        int c0, c1, r0, r1;
        // In the slice example with alignX 0.5, left is x - 50, so the offsets 50 and 150 give
        // columns 50 up to, but not including, 150.
        range(x - left, x + width - left, pixels.width(), c0, c1);
        range(y - top, y + height - top, pixels.height(), r0, r1);
        shown = QRect(c0, r0, c1 - c0, r1 - r0);
    }
    // The box is worked out again from the whole pixels kept, so that rounding the cut moves the
    // edges slightly instead of stretching the picture.
    box = QRectF(left + shown.x() * k, top + shown.y() * k, shown.width() * k, shown.height() * k);
    return true;
}

// Takes ownership of the bitmap: it is deleted when refused here, otherwise handed to place at the
// end.
void SVGTranslator::placeImage(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                               QColor colour, BitmapShape *bitmap, const QRectF &box)
{
    const Transform2 e = parseSvgTransform(element.attribute(QStringLiteral("transform")));
    const Point2 natural = BitmapShape::imageSizeMm(*bitmap->sourceImage);
    const float sx = float(box.width()) / natural.x, sy = -(float(box.height()) / natural.y);
    // A natural size of zero shows up here as a scale that is not finite. countShapes comes last,
    // so a picture without a usable scale never reaches it.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0 || !countShapes(1)) {
        delete bitmap;
        return;
    }
    Transform2 m;
    // The mirroring goes in before the translation, so it turns the picture about its own centre
    // and leaves its place alone.
    if (prefs() && prefs()->mirrorX)
        m.m11 = -1;
    if (prefs() && prefs()->mirrorY)
        m.m22 = -1;
    // The bitmap is centred on its origin with y upwards. This shift brings its top left corner to
    // the origin, and the negative sy then turns y downwards as in SVG.
    m.setTranslation(Point2(bitmap->halfWidth, -bitmap->halfHeight));
    m.scale(Point2(sx, sy));
    m.translate(Point2(float(box.x()), float(box.y())));
    bitmap->setTransform(m * e * parentT);
    bitmap->invalidate();
    colorMap.addShape(colour, bitmap);
    shapeColours.insert(bitmap, colour);

    const QString clip = element.attribute(QStringLiteral("clip-path")).trimmed();
    // The prefix has five characters and the bracket is the sixth, so more than six means an id is
    // present: "url(#a)" has seven, and mid(5, 1) gives "a". Without a parent there is no group to
    // hold the copy.
    if (parent && clip.startsWith(QLatin1String("url(#")) && clip.size() > 6) {
        const SvgDefinition *it = definitionOf(clip.mid(5, clip.size() - 6));
        if (it) {
            // The clip copy lies in the image's user space and goes on the first tool layer.
            Shape *copy = it->shape->clone();
            // The same chain as for the bitmap, with the definition's own transform applied first.
            const Transform2 place = it->transform * e * parentT;
            const QVector<Shape *> leaves = copy->type() == Shape::Kind_Group
                                                ? static_cast<GroupShape *>(copy)->leafShapes()
                                                : QVector<Shape *>{copy};
            for (Shape *s : leaves) {
                if (s->type() == Shape::Kind_Path) {
                    // A path takes the mapping into its points, control points included so that
                    // curves follow; other shapes take it into their transform.
                    QVector<PathVertex> &verts = static_cast<PathShape *>(s)->verts.edit();
                    for (PathVertex &v : verts) {
                        v.pos = place.map(v.pos);
                        v.cp1 = place.map(v.cp1);
                        v.cp2 = place.map(v.cp2);
                    }
                } else {
                    s->setTransform(s->transform * place);
                }
                s->cutSetting = layerCutSetting(30, false);
                s->importColorMark = 0;
            }
            parent->addChild(copy, false);
            bitmap->setMask(copy);
            pendingLinks.append(qMakePair(static_cast<Shape *>(bitmap), copy));
            copy->invalidate();
            bitmap->updatePreview();
        }
    }
    place(element, bitmap, parent);
}
