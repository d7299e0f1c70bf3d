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

#include <cmath>

namespace {

// Pictures beyond this many pixels are dropped rather than decoded.
constexpr qint64 MaxImagePixels = qint64(1) << 28;

} // namespace

void SVGTranslator::readImage(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour)
{
    QString ref = element.attribute(QStringLiteral("href"));
    if (ref.isEmpty())
        ref = element.attribute(QStringLiteral("xlink:href"));
    if (ref.isEmpty())
        ref = element.attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
    // Only embedded pictures: linked files are not loaded.
    const int comma = ref.indexOf(QLatin1Char(','));
    if (!ref.startsWith(QLatin1String("data:")) || comma < 0 || !ref.left(comma).contains(QLatin1String(";base64")))
        return;
    const QByteArray bytes = QByteArray::fromBase64(ref.mid(comma + 1).toLatin1());
    if (bytes.isEmpty())
        return;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > MaxImagePixels)
            return;
    }
    auto *bitmap = new BitmapShape;
    if (!bitmap->loadImageData(bytes, true) || !bitmap->sourceImage || bitmap->sourceImage->isNull()) {
        // An undecodable picture is dropped.
        delete bitmap;
        return;
    }
    placeImage(element, t, parent, colour, bitmap);
}

void SVGTranslator::placeImage(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                               QColor colour, BitmapShape *bitmap)
{
    const Transform2 e = parseSvgTransform(element.attribute(QStringLiteral("transform")));
    float width = 0, height = 0, x = 0, y = 0;
    lengthAttribute(element, "width", 0, width);
    lengthAttribute(element, "height", 1, height);
    lengthAttribute(element, "x", 0, x);
    lengthAttribute(element, "y", 1, y);
    const Point2 natural = BitmapShape::imageSizeMm(*bitmap->sourceImage);
    const float sx = width / natural.x, sy = -(height / natural.y);
    if (!(width > 0) || !(height > 0) || !std::isfinite(sx) || !std::isfinite(sy) || !countShapes(1)) {
        delete bitmap;
        return;
    }
    Transform2 m;
    if (prefs() && prefs()->mirrorX)
        m.m11 = -1;
    if (prefs() && prefs()->mirrorY)
        m.m22 = -1;
    m.setTranslation(Point2(bitmap->halfWidth, -bitmap->halfHeight));
    m.scale(Point2(sx, sy));
    m.translate(Point2(x, y));
    bitmap->setTransform(m * e * parentT);
    bitmap->invalidate();
    colorMap.addShape(colour, bitmap);
    shapeColours.insert(bitmap, colour);

    const QString clip = element.attribute(QStringLiteral("clip-path")).trimmed();
    if (parent && clip.startsWith(QLatin1String("url(#")) && clip.size() > 6) {
        auto it = definitions.constFind(clip.mid(5, clip.size() - 6));
        if (it != definitions.constEnd() && it->shape) {
            // The clip copy lies in the image's user space and goes on the first tool layer.
            Shape *copy = it->shape->clone();
            const Transform2 place = it->transform * e * parentT;
            const QVector<Shape *> leaves = copy->type() == Shape::Kind_Group
                                                ? static_cast<GroupShape *>(copy)->leafShapes()
                                                : QVector<Shape *>{copy};
            for (Shape *s : leaves) {
                if (s->type() == Shape::Kind_Path) {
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
