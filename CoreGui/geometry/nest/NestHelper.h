#pragma once

#include "Transform2.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class NestHost;
class PathShape;
class PathTree;
struct PathTreeNode;
class Shape;

// One exchange with the external web nesting tool: the outer outlines of the shapes go out
// as an SVG file in the download folder, the file the user saved from the tool comes back and
// the shapes move to its placements in one "Nest Shapes" undo step.
class NestHelper
{
public:
    // The nested file is outside input: larger files and deeper groups are refused.
    static constexpr qint64 MaxNestedFileBytes = 32 * 1024 * 1024;
    static constexpr int MaxGroupDepth = 64;

    // Writes the exported outlines, numbered 1, 2, 3, ... as their ids, to the file; the
    // outlines are in document coordinates and flip maps them into the file's.
    using Writer = std::function<bool(const QVector<PathShape *> &paths, const Transform2 &flip,
                                      const QString &fileName)>;

    NestHelper();
    ~NestHelper();
    NestHelper(const NestHelper &) = delete;
    NestHelper &operator=(const NestHelper &) = delete;

    void nestSelected(const QVector<Shape *> &shapes);

    // Fills placements from a nested SVG; false when it does not parse, is too large or
    // nests its groups too deeply (placements are then empty).
    bool readPlacements(const QByteArray &svg);
    bool readPlacementsFile(const QString &fileName);
    // The least SVG the tool needs: one path element per outline with its number as id.
    static bool writeExchangeSvg(const QVector<PathShape *> &paths, const Transform2 &flip,
                                 const QString &fileName);
    // The axis flip between document and file: (1, -1) on a device without mirrored axes.
    static Transform2 flipFor(bool mirrorX, bool mirrorY);

    float curveTolerance = 0.2f;
    float spacing = 1.0f;
    QHash<PathShape *, Shape *> shapeOfPath;
    QVector<PathShape *> paths;      // owned
    QVector<PathShape *> exported;   // borrowed from paths
    QMap<int, Transform2> placements;
    Transform2 flip;
    Transform2 unflip;

    // Set by the caller: the desktop seams, the tool's address (Prefs::nestToolUrl) and the
    // device's mirrored axes.
    NestHost *host = nullptr;
    QString toolUrl;
    bool mirrorX = false;
    bool mirrorY = false;
    Writer writer;
    // The exchange file of the last run, removed when the run ended.
    QString exchangeFile;

private:
    void addShapePaths(Shape *shape);
    void collectPlacement(PathTreeNode *node, const Transform2 &p, QVector<Shape *> &shapes,
                          QVector<Transform2> &transforms);
    bool exchange(const QVector<Shape *> &shapes);

    std::unique_ptr<PathTree> tree;
};
