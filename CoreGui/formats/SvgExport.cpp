// The SVG writer: document frame, fill treatment and element order.
#include "SVGTranslator.h"

#include "ArrayShape.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "Prefs.h"
#include "SVGShapeWriter.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>

// Turns a list of shapes into an SVG document, with filled shapes handled apart from the others.
// Collecting flattens groups and arrays into two lists: shapes written as they are, and
// world-space path copies of those on a fill layer. The copies are broken into pieces and arranged
// in a nesting tree, so that an outline and those inside it go out as one path. Direct shapes are
// written first, then the merged fills in layer order. The pieces and copies live only for one
// export, while direct shapes are borrowed from the caller.
void SVGTranslator::collectForExport(Shape *shape, QVector<PathShape *> &fillList, QVector<Shape *> &directList)
{
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            collectForExport(c, fillList, directList);
        return;
    }
    if (shape->type() == Shape::Kind_VirtualArray) {
        // The generated instances belong to the array; copies are not kept past the call.
        for (Shape *instance : static_cast<ArrayShape *>(shape)->instances())
            collectForExport(instance, fillList, directList);
        return;
    }
    // Only a direct shape takes a number here; it is stored on the shape itself, not on a copy.
    if (directShapesOnly || !shape->cutSetting || !shape->cutSetting->hasFill()) {
        shape->exportId = nextExportId++;
        directList.append(shape);
        return;
    }
    PathShape *outline = shape->toPath();
    if (!outline)
        return;
    auto *copy = static_cast<PathShape *>(outline->clone());
    copy->cutSetting = shape->cutSetting;
    // Flattening drops the parent groups, so their transforms must be baked into the points before
    // outlines of different shapes can be compared.
    copy->setTransform(shape->worldTransform());
    copy->bakeTransform();
    QVector<Shape *> parts;
    copy->breakApart(parts);
    // With at most one part the whole copy is kept and the part deleted; otherwise the parts
    // replace the copy. Either way each outline has one owner.
    if (parts.size() <= 1) {
        qDeleteAll(parts);
        fillList.append(copy);
        return;
    }
    delete copy;
    for (Shape *part : parts)
        fillList.append(static_cast<PathShape *>(part));
}

void SVGTranslator::writeElement(QXmlStreamWriter &writer, Shape *shape)
{
    SVGShapeWriter shapeWriter;
    shapeWriter.writeIds = writeIds;
    shapeWriter.prefs = prefs();
    shapeWriter.writeShape(writer, shape);
}

void SVGTranslator::mergeNestedPaths(const PathTreeNode *node, const QHash<const Shape *, PathShape *> &pieceToFill)
{
    // A node whose shape has no entry in the map yields null, and nothing is merged for it.
    PathShape *target = pieceToFill.value(node->shape);
    if (target)
        mergeContainedPaths(target, node, pieceToFill);
}

bool SVGTranslator::exportShapes(const QVector<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty() || !device)
        return false;
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"), false);
    writer.writeStartElement(QStringLiteral("svg"));
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    writer.writeAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));

    Rect2 box = Shape::unionOfBounds(shapes);
    // Restarting at 1 gives the same shapes the same numbers on each export.
    nextExportId = 1;

    QVector<Shape *> directList;
    QVector<PathShape *> fillList;
    for (Shape *s : shapes)
        collectForExport(s, fillList, directList);

    const float tolerance = prefs() ? prefs()->outputTolerance : 0.05f;
    QVector<Shape *> pieces;
    QHash<const Shape *, PathShape *> pieceToFill;
    // The converted pieces serve only to work out nesting; what gets written is the fill path each
    // one maps back to.
    for (PathShape *fill : qAsConst(fillList)) {
        Shape *converted = fill->convertToPath(tolerance);
        if (!converted)
            continue;
        if (converted->type() != Shape::Kind_Path) {
            delete converted;
            continue;
        }
        QVector<Shape *> parts;
        static_cast<PathShape *>(converted)->breakApart(parts);
        // An outline that does not split is used whole, so the list holds each piece once and can
        // delete them all at the end.
        if (parts.size() > 1) {
            delete converted;
        } else {
            qDeleteAll(parts);
            parts = {converted};
        }
        for (Shape *part : qAsConst(parts)) {
            static_cast<PathShape *>(part)->closeGaps(0.0001f, false);
            pieces.append(part);
            pieceToFill.insert(part, fill);
        }
    }
    PathTree tree;
    tree.logTiming = false;
    tree.build(pieces, true, false, false);

    const bool mirrorX = prefs() && prefs()->mirrorX;
    const bool mirrorY = prefs() && prefs()->mirrorY;
    // Y is negated unless mirrorY is set, and the negated far edge becomes the new minimum: y 5
    // with height 20 gives -25.
    float vx = box.x, vy = box.y;
    if (mirrorX)
        vx = -vx - box.width;
    if (!mirrorY)
        vy = -vy - box.height;
    // Size in mm and viewBox share the same numbers, making one user unit one millimetre.
    // Attributes must precede the first child element.
    writer.writeAttribute(QStringLiteral("width"), QString::asprintf("%.3fmm", double(box.width)));
    writer.writeAttribute(QStringLiteral("height"), QString::asprintf("%.3fmm", double(box.height)));
    writer.writeAttribute(QStringLiteral("viewBox"), QString::asprintf("%f %f %f %f", double(vx), double(vy),
                                                                       double(box.width), double(box.height)));

    for (Shape *s : qAsConst(directList))
        writeElement(writer, s);

    QVector<PathShape *> filled;
    // Nested nodes are skipped because their outlines go out within their root's path, as with a
    // hole inside a ring.
    for (const PathTreeNode *node : tree.nodes) {
        if (node->parent || !node->shape)
            continue;
        mergeNestedPaths(node, pieceToFill);
        if (PathShape *fill = pieceToFill.value(node->shape))
            filled.append(fill);
    }
    // Lower priority is written first, then lower sublayer type; ties keep tree order. Each path
    // needs a cut setting here.
    std::stable_sort(filled.begin(), filled.end(), [](const PathShape *a, const PathShape *b) {
        const CutSetting *sa = a->cutSetting, *sb = b->cutSetting;
        if (sa->priority != sb->priority)
            return sa->priority < sb->priority;
        return sa->mainSubLayer().type < sb->mainSubLayer().type;
    });
    for (PathShape *p : qAsConst(filled))
        writeElement(writer, p);

    writer.writeEndElement();
    writer.writeEndDocument();
    tree.clear();
    qDeleteAll(pieces);
    qDeleteAll(fillList);
    return !writer.hasError();
}
