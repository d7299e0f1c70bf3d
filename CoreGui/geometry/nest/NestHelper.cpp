/*
 * Hands outlines to a nesting tool through an SVG file, reads the arranged file back and moves the
 * shapes to match in one undo step. nestSelected runs exchange, which converts the shapes to
 * temporary paths, picks the outermost with a PathTree and writes them with ids. readPlacements
 * then gathers a transform per id, and collectPlacement carries it to the original shapes. paths
 * owns the temporary outlines that exported, shapeOfPath and the tree refer to. exchange adds to
 * these lists without clearing them, so one object serves one run.
 */
#include "NestHelper.h"

#include "GroupShape.h"
#include "NestHost.h"
#include "OffsetBuilder.h"
#include "PathShape.h"
#include "PathTree.h"
#include "SaveFileWriter.h"
#include "SvgTransformList.h"
#include "UndoManager.h"
#include "UndoSetShapeTransforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Nesting", text); }

// Nine significant digits carry a float through text and back unchanged.
QString number(float v) { return QString::number(double(v), 'g', 9); }

QString localName(QStringView qualified)
{
    const int colon = qualified.lastIndexOf(QLatin1Char(':'));
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// Path data of an outline in file coordinates.
QString pathData(PathShape *p, const Transform2 &flip)
{
    QString d;
    auto point = [&](Point2 q) {
        const Point2 m = flip.map(q);
        return number(m.x) + QLatin1Char(' ') + number(m.y);
    };
    // No vertex has index -1, so the first primitive opens with M. One that does not start where
    // the last ended opens a new subpath, and returning to chainStart closes it: primitives 0-1,
    // 1-2, 2-0 give M 0, L 1, L 2, L 0, Z.
    int chainStart = -1, last = -1;
    for (int i = 0; i < p->prims.size(); ++i) {
        const PathPrim &prim = p->prims.at(i);
        if (!p->primIsValid(prim))
            continue;
        if (prim.start != last) {
            d += QStringLiteral("M ") + point(p->verts.at(prim.start).pos) + QLatin1Char(' ');
            chainStart = prim.start;
        }
        if (prim.kind == PathPrim::Cubic)
            d += QStringLiteral("C ") + point(p->verts.at(prim.start).cp1) + QLatin1Char(' ') +
                 point(p->verts.at(prim.end).cp2) + QLatin1Char(' ');
        else
            d += QStringLiteral("L ");
        d += point(p->verts.at(prim.end).pos) + QLatin1Char(' ');
        if (prim.end == chainStart)
            d += QStringLiteral("Z ");
        last = prim.end;
    }
    return d.trimmed();
}

} // namespace

NestHelper::NestHelper() = default;

NestHelper::~NestHelper()
{
    qDeleteAll(paths);
}

// SVG's y axis runs downwards, so y is turned over unless my is set. Both factors are 1 or -1,
// which makes the transform its own inverse.
Transform2 NestHelper::flipFor(bool mx, bool my)
{
    Transform2 t;
    t.scale(mx ? -1.0f : 1.0f, my ? 1.0f : -1.0f);
    return t;
}

// The converted shape is either deleted here or kept in paths. Pieces of a path broken apart map
// back to the same shape, so an outline with one hole yields two entries.
void NestHelper::addShapePaths(Shape *shape)
{
    Shape *converted = shape->convertToPath(curveTolerance);
    if (!converted)
        return;
    if (converted->type() != Shape::Kind_Path) {
        delete converted;
        return;
    }
    auto *path = static_cast<PathShape *>(converted);
    if (!path->hasSeparateSubpaths()) {
        path->closeGaps(0.0001f, false);
        paths.append(path);
        shapeOfPath.insert(path, shape);
        return;
    }
    QVector<Shape *> pieces;
    path->breakApart(pieces);
    for (Shape *piece : qAsConst(pieces)) {
        auto *p = static_cast<PathShape *>(piece);
        p->closeGaps(0.0001f, false);
        paths.append(p);
        shapeOfPath.insert(p, shape);
    }
    delete path;
}

void NestHelper::nestSelected(const QVector<Shape *> &shapes)
{
    exchange(shapes);
    // Whatever happened, the exchange file does not stay behind.
    if (!exchangeFile.isEmpty())
        QFile::remove(exchangeFile);
}

bool NestHelper::exchange(const QVector<Shape *> &shapes)
{
    std::function<void(GroupShape *)> walk = [&](GroupShape *g) {
        for (Shape *m = g->firstChild(); m; m = m->nextShape()) {
            if (m->type() == Shape::Kind_Group)
                walk(static_cast<GroupShape *>(m));
            else if (m->type() != Shape::Kind_Bitmap)
                addShapePaths(m);
        }
    };
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->type() == Shape::Kind_Group)
            walk(static_cast<GroupShape *>(s));
        else
            addShapePaths(s);
    }

    tree = std::make_unique<PathTree>();
    tree->logTiming = false;
    QVector<Shape *> list;
    for (PathShape *p : qAsConst(paths))
        list.append(p);
    tree->build(list, false, false, true);
    // Only the outermost paths are exported. What lies inside them stays in the tree and later
    // receives the placement of its container.
    for (PathTreeNode *node : tree->nodes) {
        if (node && node->depth == 0 && node->shape && node->shape->type() == Shape::Kind_Path)
            exported.append(static_cast<PathShape *>(node->shape));
    }

    // Half the spacing on each outline adds up: with 4, two neighbours grow by 2 each. The tree
    // has been built from the ungrown outlines by now, and only temporary paths change. When the
    // offset does not give a single path, the outline keeps its size.
    if (spacing > 0.0f) {
        for (PathShape *p : qAsConst(exported)) {
            OffsetBuilder offset;
            offset.inputs = {p};
            offset.distance = spacing / 2.0f;
            offset.cornerStyle = OffsetBuilder::Corner_Round;
            offset.run(false, 0);
            std::unique_ptr<Shape> result(offset.result);
            offset.result = nullptr;
            if (result && result->type() == Shape::Kind_Path) {
                auto *grown = static_cast<PathShape *>(result.get());
                p->prims = grown->prims;
                p->verts = grown->verts;
                p->invalidate();
            }
        }
    }

    if (!host)
        return false;
    const QString folder = host->downloadFolder();
    if (folder.isEmpty())
        return false;
    // Set before writing, so that nestSelected also removes what a failed write may leave.
    exchangeFile = folder + QStringLiteral("/ZentrelNest.svg");
    flip = flipFor(mirrorX, mirrorY);
    unflip = flip.inverted();
    const Writer write = writer ? writer : Writer(&NestHelper::writeExchangeSvg);
    if (!write(exported, flip, exchangeFile))
        return false;

    host->setClipboardText(QDir::toNativeSeparators(exchangeFile));
    host->openUrl(toolUrl);
    host->showInformation(tr("Waiting for nesting..."),
                          tr("The filename to import has been copied to the Clipboard.  "
                             "Click OK when nesting is complete."));
    const QString chosen = host->chooseFile(tr("Import Nested SVG"), folder,
                                            tr("SVG files (*.svg)"));
    if (chosen.isEmpty())
        return false;
    if (!readPlacementsFile(chosen))
        return false;

    QVector<Shape *> moved;
    QVector<Transform2> transforms;
    // Ids count from 1 in the order of exported, just as writeExchangeSvg numbers them. An outline
    // whose id is missing from the file stays where it is.
    for (int i = 0; i < exported.size(); ++i) {
        const int id = i + 1;
        const auto found = placements.constFind(id);
        if (found == placements.constEnd())
            continue;
        const auto node = tree->nodeOfShape.find(exported.at(i));
        if (node == tree->nodeOfShape.end())
            continue;
        // A placement acts in file coordinates, so it is framed by the flip and its inverse. With
        // y flipped, a translation of (10,5) in the file takes (1,2) to (1,-2), then (11,3) and
        // finally (11,-3).
        collectPlacement(node->second, unflip * found.value(), moved, transforms);
    }
    GlobalUndoManager.addUndo(new UndoSetShapeTransforms(moved, transforms, tr("Nest Shapes")));
    return true;
}

void NestHelper::collectPlacement(PathTreeNode *node, const Transform2 &p,
                                  QVector<Shape *> &shapes, QVector<Transform2> &transforms)
{
    Shape *s = shapeOfPath.value(static_cast<PathShape *>(node->shape));
    if (s) {
        const Transform2 world = s->worldTransform();
        const Transform2 parentWorld = s->parent ? s->parent->worldTransform() : Transform2();
        shapes.append(s);
        // Read from left to right: out to world, through the placement, back from file
        // coordinates, then into the parent's space. Without the last factor a shape in a moved
        // group would get the group's transform twice.
        transforms.append(world * p * flip * parentWorld.inverted());
    }
    // Everything inside an outline moves with it. A shape with a hole is listed once per piece
    // with the same transform, as nothing is moved while collecting.
    for (PathTreeNode *child : node->children)
        collectPlacement(child, p, shapes, transforms);
}

bool NestHelper::readPlacementsFile(const QString &fileName)
{
    placements.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxNestedFileBytes)
        return false;
    // Reads one byte past the limit, so a file that has grown since the size check is still
    // refused by readPlacements.
    return readPlacements(file.read(MaxNestedFileBytes + 1));
}

bool NestHelper::readPlacements(const QByteArray &svg)
{
    placements.clear();
    if (svg.size() > MaxNestedFileBytes)
        return false;
    QXmlStreamReader xml(svg);
    // Prefixes are dropped by hand, so a file with undeclared ones still reads.
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(1024);
    // Holds the combined transforms of the root and the open groups. skipCurrentElement consumes
    // other elements whole, end tag included, so an end element seen by this loop belongs to the
    // root or a group and pops exactly its own entry.
    std::vector<Transform2> stack;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const Transform2 own = parseSvgTransform(attrs.value(QStringLiteral("transform")).toString());
        if (!rootSeen) {
            rootSeen = true;
            stack.push_back(own);
            continue;
        }
        const QString name = localName(xml.qualifiedName());
        if (name == QLatin1String("g")) {
            // The root takes one entry, so MaxGroupDepth nested groups pass and one more fails.
            if (int(stack.size()) > MaxGroupDepth) {
                placements.clear();
                return false;
            }
            // The element's own transform acts before those around it: scale(2) inside a group
            // with translate(10) takes x = 1 to 12.
            stack.push_back(own * stack.back());
        } else if (name == QLatin1String("path")) {
            // An id that is not a number becomes 0, which no exported outline has. Of a repeated
            // id the last one counts.
            if (attrs.hasAttribute(QStringLiteral("id")))
                placements[attrs.value(QStringLiteral("id")).toInt()] = own * stack.back();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Placements read before an error are dropped, so a damaged file does not move some of the
    // shapes.
    if (xml.hasError() || !rootSeen) {
        placements.clear();
        return false;
    }
    return true;
}

bool NestHelper::writeExchangeSvg(const QVector<PathShape *> &list, const Transform2 &flip,
                                  const QString &fileName)
{
    Rect2 box;
    bool started = false;
    for (PathShape *p : list) {
        for (const PathVertex &v : p->verts) {
            const Point2 m = flip.map(v.pos);
            if (started)
                box.include(m);
            else
                box = Rect2(m);
            started = true;
        }
    }
    QByteArray svg;
    QXmlStreamWriter xml(&svg);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    // Width and height in mm repeat the numbers of the viewBox, so one file unit is one
    // millimetre.
    xml.writeAttribute(QStringLiteral("width"), number(box.width) + QStringLiteral("mm"));
    xml.writeAttribute(QStringLiteral("height"), number(box.height) + QStringLiteral("mm"));
    xml.writeAttribute(QStringLiteral("viewBox"), number(box.x) + QLatin1Char(' ') + number(box.y) +
                                                      QLatin1Char(' ') + number(box.width) +
                                                      QLatin1Char(' ') + number(box.height));
    int id = 0;
    for (PathShape *p : list) {
        xml.writeStartElement(QStringLiteral("path"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(++id));
        xml.writeAttribute(QStringLiteral("d"), pathData(p, flip));
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("black"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return SaveFileWriter::write(fileName, svg);
}
