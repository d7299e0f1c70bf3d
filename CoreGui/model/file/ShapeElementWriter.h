#pragma once

#include <QString>

class PathDataPool;
class PathShape;
class ProjectDocument;
class QByteArray;
class QXmlStreamWriter;
class Shape;

// Writes the shapes of a document as the elements of project and shapes files. The ids that tie
// shapes to each other, to virtual arrays and to shared path data are numbered in the document
// just before the write and are valid within that one file only.
class ShapeElementWriter
{
public:
    ShapeElementWriter(ProjectDocument &document, int formatVersion);

    int formatVersion() const { return m_formatVersion; }

    // Path data interned and numbered, written-id sets emptied, then ShapeIDs and VArrayIDs.
    void prepareIds();
    // ShapeIDs for every shape that uses or is used by another one, groups included.
    void assignShapeIds();
    // VArrayIDs for every virtual array.
    void assignArrayIds();
    void clearShapeIdTables();

    // Whether writeShapeList writes anything of the list; whether it writes the shape (a path
    // with primitives, a group with a written member, an array with a written source).
    static bool writesAnyOf(const Shape *first);
    static bool writesShape(const Shape *shape);

    // Nothing is written for a group without members that would be written.
    void writeShape(Shape *shape, QXmlStreamWriter &writer, const QString &elementName);
    // The same with the geometry written whole, for outlines that are not part of the design.
    void writeUnsharedShape(Shape *shape, QXmlStreamWriter &writer, const QString &elementName);
    // Every shape of the list as a "Shape" element, skipping paths without primitives.
    void writeShapeList(Shape *first, QXmlStreamWriter &writer);

private:
    void writeCommonAttributes(Shape *shape, QXmlStreamWriter &w);
    void writeKindAttributes(Shape *shape, QXmlStreamWriter &w);
    void writeTransform(const Shape *shape, QXmlStreamWriter &w);
    void writeTabs(const Shape *shape, QXmlStreamWriter &w);
    void writePathAttributes(const PathShape *path, QXmlStreamWriter &w);
    void writePathGeometry(const PathShape *path, QXmlStreamWriter &w);
    // The id of an array shared by several holders, or -1 when the array is written in full.
    static int sharedId(const PathDataPool &pool, const QByteArray &key);

    ProjectDocument &m_doc;
    int m_formatVersion;
    // Ids of the path being written, so the geometry can follow the attributes.
    int m_vertId = -1;
    int m_primId = -1;
    bool m_unshared = false;
};
