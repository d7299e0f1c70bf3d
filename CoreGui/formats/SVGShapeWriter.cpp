/*
 * Turns shapes into SVG elements on a QXmlStreamWriter supplied by the caller. writeShape picks
 * the method for a shape's kind, and writeGroup calls back into it for its children, so nested
 * groups recurse. The drawing methods open an element, add its placement, style and optional id
 * through the shared helpers, then add the geometry in the shape's own coordinates. Those helpers
 * write attributes only, so they have to run after the start element and before any content.
 * mergeContainedPaths stands apart: it writes no XML and only joins paths along a tree.
 */
#include "SVGShapeWriter.h"

#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTreeNode.h"
#include "Prefs.h"
#include "RectShape.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

QByteArray formatSvgNumber(float value)
{
    QByteArray s = QByteArray::number(double(value), 'f', 6);
    if (s.contains('.')) {
        // For 100 the text "100.000000" loses zeros until the point stops the loop, and the next
        // loop drops the point, leaving "100". Text without a point, such as "inf" or "nan", skips
        // both loops.
        while (s.size() > 1 && s.endsWith('0'))
            s.chop(1);
        while (s.size() > 1 && s.endsWith('.'))
            s.chop(1);
    }
    return s;
}

namespace {

QString num(float v)
{
    return QString::fromLatin1(formatSvgNumber(v));
}

} // namespace

void writeSvgTransform(QXmlStreamWriter &writer, const Shape *shape, const Prefs *prefs)
{
    const bool mx = prefs && prefs->mirrorX;
    const bool my = prefs && prefs->mirrorY;
    // SVG's y axis points down, so y is negated by default and mirrorY cancels that. Without
    // preferences neither mirror applies.
    const Transform2 flip(mx ? -1.0f : 1.0f, 0, 0, my ? 1.0f : -1.0f, 0, 0);
    // The flip is the right-hand factor, so it acts after the world transform: an unrotated shape
    // at (10,20) gives matrix(1,0,0,-1,10,-20), and with mirrorY set translate(10,20).
    const Transform2 t = shape->worldTransform() * flip;
    if (t.isIdentity())
        return;
    QString value;
    if (t.m11 == 1.0f && t.m12 == 0.0f && t.m21 == 0.0f && t.m22 == 1.0f)
        value = QStringLiteral("translate(%1,%2)").arg(num(t.dx), num(t.dy));
    else
        value = QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
                    .arg(num(t.m11), num(t.m12), num(t.m21), num(t.m22), num(t.dx), num(t.dy));
    writer.writeAttribute(QStringLiteral("transform"), value);
}

void writeSvgStyle(QXmlStreamWriter &writer, const Shape *shape)
{
    const CutSetting *setting = shape->cutSetting;
    if (!setting)
        return;
    const CutLayer *layer = shape->cutLayer();
    const QColor c = layer ? layer->colour : QColor(Qt::black);
    QString value;
    // Fill wins over line: a setting with both gets no stroke.
    if (setting->hasFill()) {
        value = QString::asprintf("stroke:none;fill:#%02x%02x%02x;fill-rule:evenodd", c.red(), c.green(),
                                  c.blue());
    } else if (setting->hasLine() || setting->isTool()) {
        float angle = 0, skew = 0;
        Point2 move, scale;
        shape->worldTransform().decompose(angle, move, scale, skew);
        // The element's transform also scales its stroke, so the width is divided by the smaller
        // scale: scales 2 and 4 give 0.025mm, drawn as 0.05mm along the smaller one. The floor of
        // 0.0001 prevents a division by zero and caps the width at 500mm.
        const float width
            = 0.05f / std::max(0.0001f, std::min(std::fabs(scale.x), std::fabs(scale.y)));
        value = QString::asprintf("stroke:#%02x%02x%02x;stroke-width:%fmm;fill:none", c.red(), c.green(),
                                  c.blue(), double(width));
    } else {
        value = QStringLiteral("stroke:none;fill:none");
    }
    writer.writeAttribute(QStringLiteral("style"), value);
}

void SVGShapeWriter::writeId(QXmlStreamWriter &writer, const Shape *shape) const
{
    if (writeIds)
        writer.writeAttribute(QStringLiteral("id"), QString::asprintf("%d", shape->exportId));
}

void SVGShapeWriter::writeShape(QXmlStreamWriter &writer, Shape *shape)
{
    switch (shape->type()) {
    case Shape::Kind_Ellipse:
        writeEllipse(writer, shape);
        break;
    case Shape::Kind_Rect:
        writeRect(writer, shape);
        break;
    case Shape::Kind_Bitmap:
        writeImage(writer, shape);
        break;
    case Shape::Kind_Group:
        writeGroup(writer, shape);
        break;
    case Shape::Kind_Path:
    case Shape::Kind_Text:
    case Shape::Kind_Polygon:
    case Shape::Kind_BarCode:
        writePath(writer, shape);
        break;
    default:
        break;
    }
}

void SVGShapeWriter::writeGroup(QXmlStreamWriter &writer, Shape *shape)
{
    // The group element has no transform, because the children write their full world transform
    // and one here would be applied twice.
    writer.writeStartElement(QStringLiteral("g"));
    for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape()) {
        // This compares the numeric order of the kinds, so a kind's position in the enum decides
        // whether it is written inside a group.
        if (c->type() <= Shape::Kind_Group)
            writeShape(writer, c);
    }
    writer.writeEndElement();
}

void SVGShapeWriter::writeEllipse(QXmlStreamWriter &writer, Shape *shape)
{
    auto *e = static_cast<EllipseShape *>(shape);
    // Radii closer than 0.00001 count as equal, so rounding noise does not turn a circle into an
    // ellipse.
    if (std::fabs(e->radiusX - e->radiusY) < 0.00001f) {
        writer.writeStartElement(QStringLiteral("circle"));
        writeSvgTransform(writer, shape, prefs);
        writeSvgStyle(writer, shape);
        writer.writeAttribute(QStringLiteral("r"), num(e->radiusX));
    } else {
        writer.writeStartElement(QStringLiteral("ellipse"));
        writeSvgTransform(writer, shape, prefs);
        writeSvgStyle(writer, shape);
        writer.writeAttribute(QStringLiteral("rx"), num(e->radiusX));
        writer.writeAttribute(QStringLiteral("ry"), num(e->radiusY));
    }
    writer.writeAttribute(QStringLiteral("cx"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("cy"), QStringLiteral("0"));
    writeId(writer, shape);
    writer.writeEndElement();
}

void SVGShapeWriter::writeRect(QXmlStreamWriter &writer, Shape *shape)
{
    auto *r = static_cast<RectShape *>(shape);
    // SVG does not allow a negative radius, so such a rectangle is written as its outline path
    // instead.
    if (r->cornerRadius < 0.0f) {
        writePath(writer, shape);
        return;
    }
    writer.writeStartElement(QStringLiteral("rect"));
    writeSvgTransform(writer, shape, prefs);
    writeSvgStyle(writer, shape);
    writeId(writer, shape);
    // The rectangle is centred on its origin: a half width of 10 gives x -10 and width 20.
    writer.writeAttribute(QStringLiteral("x"), num(-r->halfWidth));
    writer.writeAttribute(QStringLiteral("y"), num(-r->halfHeight));
    writer.writeAttribute(QStringLiteral("width"), num(2.0f * r->halfWidth));
    writer.writeAttribute(QStringLiteral("height"), num(2.0f * r->halfHeight));
    // With rx alone, SVG uses the same value for ry.
    if (r->cornerRadius != 0.0f)
        writer.writeAttribute(QStringLiteral("rx"), num(r->cornerRadius));
    writer.writeEndElement();
}

void SVGShapeWriter::writeImage(QXmlStreamWriter &writer, Shape *shape)
{
    auto *b = static_cast<BitmapShape *>(shape);
    writer.writeStartElement(QStringLiteral("image"));
    writeSvgTransform(writer, shape, prefs);
    writer.writeAttribute(QStringLiteral("x"), num(-b->halfWidth));
    writer.writeAttribute(QStringLiteral("y"), num(-b->halfHeight));
    writer.writeAttribute(QStringLiteral("width"), num(2.0f * b->halfWidth));
    writer.writeAttribute(QStringLiteral("height"), num(2.0f * b->halfHeight));
    writeId(writer, shape);
    // Without a source image the null QImage skips the mask and encodes to nothing, leaving only
    // the data prefix in the link.
    QImage image = b->sourceImage ? *b->sourceImage : QImage();
    if (b->mask && !image.isNull())
        image = b->renderMasked(image, false);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The xlink prefix is written literally, so an enclosing element has to declare that
    // namespace.
    writer.writeAttribute(QStringLiteral("xlink:href"),
                          QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    writer.writeEndElement();
}

void SVGShapeWriter::writePath(QXmlStreamWriter &writer, Shape *shape)
{
    writer.writeStartElement(QStringLiteral("path"));
    writeSvgTransform(writer, shape, prefs);
    writeSvgStyle(writer, shape);
    writeId(writer, shape);
    QByteArray d;
    // If there is no path, the element is still written, with an empty d.
    if (PathShape *path = shape->toPath()) {
        const QVector<PathVertex> &v = path->verts.items();
        const int count = v.size();
        auto point = [&](Point2 p) {
            d += formatSvgNumber(p.x);
            d += ',';
            d += formatSvgNumber(p.y);
        };
        int prev = -1, start = -1;
        for (const PathPrim &p : path->prims) {
            // A segment with an index outside the vertex list is skipped, and prev keeps the last
            // good end.
            if (p.start < 0 || p.start >= count || p.end < 0 || p.end >= count)
                continue;
            // A new subpath starts only where a segment does not continue from the previous end.
            // Segments 0-1, 1-2, 2-0 over (0,0), (10,0), (10,5) give "M0,0L10,0L10,5L0,0z".
            if (prev != p.start) {
                d += 'M';
                point(v[p.start].pos);
                start = p.start;
            }
            if (p.kind == PathPrim::Cubic) {
                d += 'C';
                // A curve takes cp1 from its start vertex and cp2 from its end vertex.
                point(v[p.start].cp1);
            } else if (p.start == p.end) {
                // A line from a vertex to itself adds no L, but prev moves there so the next
                // segment can continue without another M. A cubic of that form is a loop and is
                // kept.
                prev = p.start;
                continue;
            }
            if (p.kind == PathPrim::Cubic) {
                d += ',';
                point(v[p.end].cp2);
                d += ',';
            } else {
                d += 'L';
            }
            point(v[p.end].pos);
            // After z the SVG current point is the subpath's start, which equals prev, so a
            // further segment from that vertex needs no M.
            if (p.end == start)
                d += 'z';
            prev = p.end;
        }
    }
    writer.writeAttribute(QStringLiteral("d"), QString::fromLatin1(d));
    writer.writeEndElement();
}

void mergeContainedPaths(PathShape *target, const PathTreeNode *node,
                         const QHash<const Shape *, PathShape *> &map)
{
    for (const PathTreeNode *child : node->children) {
        // A child without a shape or a mapped path adds nothing itself, but its descendants are
        // still visited. The starting node's own path is not appended.
        if (child->shape) {
            if (PathShape *out = map.value(child->shape))
                target->appendPath(*out);
        }
        mergeContainedPaths(target, child, map);
    }
}
