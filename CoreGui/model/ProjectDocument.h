#pragma once

#include "FeederSettings.h"
#include "ImageCache.h"
#include "MinList.h"
#include "OptimizeSettings.h"
#include "PathDataPool.h"
#include "PathPrim.h"
#include "PathVertex.h"
#include "Point2.h"
#include "Rect2.h"
#include "Shape.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class CutLayer;
class CutSetting;
class QImage;
class PathShape;
class ShapeBoundsIndex;

// The open project: its top-level shapes, the stores that let shapes share data, the links
// between shapes and everything saved with them. The document records no undo itself.
class ProjectDocument
{
public:
    ProjectDocument();
    ProjectDocument(const ProjectDocument &) = delete;
    ProjectDocument &operator=(const ProjectDocument &) = delete;
    // Forgets an undo history that refers to this document before the shapes go.
    ~ProjectDocument();

    // The top-level list, first = bottom of the draw order. takeReferences / releaseReferences
    // add or drop the shape's use of its cut setting and layer.
    void addShape(Shape *shape, bool takeReferences);
    void insertShapeAfter(Shape *shape, bool takeReferences, Shape *after);
    // Unlinks without deleting; the caller owns the shape from then on.
    void removeShape(Shape *shape, bool releaseReferences);
    bool indexOfShape(const Shape *shape) const;
    Shape *firstShape() const { return static_cast<Shape *>(shapes.head); }
    Shape *lastShape() const { return static_cast<Shape *>(shapes.tail); }
    // Top-level shapes plus every member of a group at any depth.
    int shapeCount() const;
    // The shapes with an outline on layer, at any depth; a group whose outlined members all
    // use it (one at least) counts as a whole. Those inside groups are also listed in inGroups.
    void layerShapes(const CutSetting *layer, QVector<Shape *> &shapes, QVector<Shape *> &inGroups) const;
    bool isEmpty() const;

    // Two-way links: a text and its path, a bitmap and its mask.
    void linkShapes(Shape *a, Shape *b);
    void unlinkShape(Shape *shape);
    void removeLinkedShape(Shape *shape);
    Shape *linkedShape(Shape *shape) const { return linkMap.value(shape, nullptr); }

    void setNotes(const QString &text) { notes = text; }
    void setShowNotesOnLoad(int value) { showNotesOnLoad = value; }

    // Shared path data.
    void setPathSharing(bool on);
    void internAllPathData();
    void internPathData(PathShape *path);

    // Queries. The collecting ones append to out and answer whether out holds anything.
    bool shapesInRect(const Rect2 &rect, QVector<Shape *> &out, bool includeHidden);
    bool shapesInsideRect(const Rect2 &rect, QVector<Shape *> &out, bool includeHidden);
    bool shapesTouchingRect(const Rect2 &rect, QVector<Shape *> &out, bool includeHidden);
    // Topmost first; only the shapes of the bounds index near the point are hit-tested.
    bool shapesNear(Point2 point, float distance, QVector<Shape *> &out, bool includeHidden,
                    bool firstOnly);
    // The same answer by hit-testing every top-level shape: the reference for the index.
    bool shapesNearByWalk(Point2 point, float distance, QVector<Shape *> &out,
                          bool includeHidden, bool firstOnly);
    // The index of the top-level shapes' bounds, rebuilt first when anything changed.
    const ShapeBoundsIndex &boundsIndex();
    // The top-level shape whose filled area holds the point and whose layer priority beats
    // bestPriority, which it raises; a group answers for its members.
    Shape *shapeAtPoint(Point2 point, int &bestPriority, bool includeHidden);
    QVector<Shape *> shapesOnLayer(const CutLayer *layer);
    QVector<Shape *> allShapes(bool includeGroups) const;
    // The shapes to select or delete for one layer, whole groups where possible; groupedOut
    // receives those that lie inside a group.
    QVector<Shape *> topShapesOnLayer(const CutLayer *layer, QVector<Shape *> *groupedOut);
    QVector<Shape *> topShapesWithCutSetting(const CutSetting *setting,
                                             QVector<Shape *> *groupedOut);
    void markLayerShapesChanged(const CutLayer *layer);
    // Deletes every shape of the layer, whole groups where possible, as one undo group
    // "Delete Layer" of the program's history.
    void deleteLayerShapes(const CutLayer *layer);

    // Document-wide operations.
    // Renders shapes into a width x height picture for the thumbnail; set at start-up, since
    // the renderer lives above the model.
    using ThumbnailFunction = QImage (*)(const QVector<Shape *> &shapes, int width, int height);
    static void setThumbnailFunction(ThumbnailFunction fn);
    // Mirrors a design read for other axis directions than the current device's into them.
    void adaptAxisDirections();
    // Replaces thumbnail by a 256 x 256 PNG picture of the design.
    void renderThumbnail();
    // Whether a shape on an output layer has content computed at output time.
    bool hasVariableContent() const;
    // Makes every variable text and bar code compute its content again, whatever its layer.
    void updateVariableContent();

    int formatVersion = 0;
    QStringList loadMessages;
    bool modified = false;
    QString filePath;
    QByteArray jobFileName;
    bool axisDirectionsKnown = false;
    bool mirrorX = false;
    bool mirrorY = false;
    float materialHeight = 0.0f;
    OptimizeSettings options;
    FeederSettings feeder;
    PathDataPool primPool;
    PathDataPool vertPool;
    QMap<int, QVector<PathPrim>> primsById;
    QMap<int, QVector<PathVertex>> vertsById;
    bool pathSharing = false;
    // The images of the document's bitmaps, shared by identical pixels.
    ImageCache imageCache;
    MinList shapes{true};
    QHash<Shape *, Shape *> linkMap;
    QHash<Shape *, int> shapeIds;
    QMap<int, Shape *> shapesById;
    QHash<Shape *, int> pendingRefs;
    QHash<Shape *, int> arrayIds;
    QMap<int, QVector<Shape *>> arrayMembers;
    QByteArray thumbnail;
    QString notes;
    QString appVersion;
    QString deviceName;
    int showNotesOnLoad = 0;
    bool imagesPrivateDuringLoad = false;
    int loadSequence = 0;

private:
    std::unique_ptr<ShapeBoundsIndex> m_boundsIndex;

    template<typename Test>
    QVector<Shape *> topShapesPassing(Test test, QVector<Shape *> *groupedOut);
    template<typename Test>
    bool collectTopLevel(QVector<Shape *> &out, bool includeHidden, Test test);
};

// Interns the path's arrays into the current document's pools, when there is a document.
void internPathDataInCurrentDocument(PathShape *path);
