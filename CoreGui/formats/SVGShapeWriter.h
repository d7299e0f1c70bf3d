#pragma once

#include <QByteArray>

class PathShape;
class Prefs;
class QXmlStreamWriter;
class Shape;
struct PathTreeNode;

#include <QHash>

// Writes one SVG element per shape, placed by its world transform and the device's mirror
// flags, styled by its cut layer.
class SVGShapeWriter
{
public:
    // Dispatches on the shape kind; models and arrays write nothing.
    void writeShape(QXmlStreamWriter &writer, Shape *shape);
    void writeGroup(QXmlStreamWriter &writer, Shape *shape);
    void writeEllipse(QXmlStreamWriter &writer, Shape *shape);
    void writeRect(QXmlStreamWriter &writer, Shape *shape);
    void writePath(QXmlStreamWriter &writer, Shape *shape);
    void writeImage(QXmlStreamWriter &writer, Shape *shape);

    // The attribute "id" holds the shape's export id.
    bool writeIds = false;
    // Whose mirror flags place the shapes; null: unmirrored.
    const Prefs *prefs = nullptr;

private:
    void writeId(QXmlStreamWriter &writer, const Shape *shape) const;
};

// Six decimals with the trailing zeros and point removed: 1.5, 2, 0, -0.
QByteArray formatSvgNumber(float value);
void writeSvgTransform(QXmlStreamWriter &writer, const Shape *shape, const Prefs *prefs);
void writeSvgStyle(QXmlStreamWriter &writer, const Shape *shape);
// Appends to target, depth first, the output path of every node below node that has one.
void mergeContainedPaths(PathShape *target, const PathTreeNode *node,
                         const QHash<const Shape *, PathShape *> &map);
