#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class ArrayShape;
class BarCodeShape;
class GroupShape;
class ModelShape;
class PathShape;
class ProjectDocument;
class QXmlStreamAttributes;
class QXmlStreamReader;
class Shape;
class TextShape;

// Turns the shape elements of one project or shapes file back into shapes of a document. It
// fills the document's tables of the load (ShapeIDs, pending references, virtual-array members,
// path data by id), keeps the older link numbers of its own, and completes the links between
// shapes once the last shape is read. The document's FormatVersion selects the children's form.
class ShapeElementReader
{
public:
    // Groups nested deeper than this are skipped with a message rather than read recursively.
    static constexpr int MaxGroupDepth = 100;

    explicit ShapeElementReader(ProjectDocument &document);

    // Empties the document's ShapeID and virtual-array tables for a new load.
    void startLoad();

    // Reads the element the reader stands on, with everything inside it, and returns the new
    // shape (owned by the caller), or null when the element is rejected. Leaves the reader on
    // the element's end.
    Shape *readShape(QXmlStreamReader &reader, GroupShape *parentGroup);
    bool pathSharing() const;

    // The completion after the last shape: ShapeID references, older link numbers over the
    // document's top-level list, and the sources of virtual arrays.
    void finishLoad();

    // Appends "<error> (line <n>?)" once per load when the XML reader is in error.
    void noteXmlError(QXmlStreamReader &reader);
    void addMessage(const QString &text);

private:
    // The text of the current element, up to its end, in a buffer kept between elements; valid
    // until the next call.
    QStringView elementText(QXmlStreamReader &r);
    void readCommonAttributes(QXmlStreamReader &r, Shape *shape, GroupShape *parent);
    void readKindAttributes(QXmlStreamReader &r, Shape *shape);
    void readArrayAttributes(const QXmlStreamAttributes &a, ArrayShape *array);
    void readOutlineStart(QXmlStreamReader &r, Shape *shape);
    void readChildren(QXmlStreamReader &r, Shape *shape, int depth);
    void readGroupChildren(QXmlStreamReader &r, GroupShape *group, int depth);
    void readLogo(QXmlStreamReader &r, BarCodeShape *barCode, int depth);
    void readModelList(QXmlStreamReader &r, ModelShape *model);
    void finishModel(QXmlStreamReader &r, ModelShape *model);
    void readBackupPath(QXmlStreamReader &r, TextShape *text, int depth);
    void readTransform(QXmlStreamReader &r, Shape *shape);
    void readTabs(QXmlStreamReader &r, Shape *shape);
    void readOldLayerElement(QXmlStreamReader &r, Shape *shape);
    void readVertex(QXmlStreamReader &r, PathShape *path);
    void readPrim(QXmlStreamReader &r, PathShape *path);
    void readVertList(QXmlStreamReader &r, PathShape *path);
    void readPrimList(QXmlStreamReader &r, PathShape *path);
    void finishPath(PathShape *path);
    void takeOldLink(Shape *shape, int number);
    // A shape that is dropped leaves no pointer behind in the tables.
    void forget(Shape *shape);
    Shape *readShapeAt(QXmlStreamReader &reader, GroupShape *parentGroup, int depth);

    void resolveShapeReferences();
    void resolveLegacyLinks(Shape *first);
    void attachArraySources();

    ProjectDocument &m_doc;
    bool m_xmlErrorNoted = false;
    // Older link numbers whose partner has not been read yet.
    QVector<QPair<int, Shape *>> m_pendingLinks;

    // Of the path being read.
    int m_vertId = -1;
    int m_primId = -1;
    QString m_text;
};
