/*
 * Reads a SignCut Pro XML drawing into a group with one path per Path element. import() checks the
 * input and runs readDocument(), which descends through readImage(), readPaths(), readPath() and
 * readNode() with one shared XML reader. Each level has to consume its element to the end tag, or
 * the level above would lose its place. The levels add to the shared group and set the scale, the
 * point count, stopped and readError, which import() looks at afterwards to choose between a
 * result and a reason for none.
 */
#include "SCProTranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QStringRef>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

// A float attribute; absent, unreadable or non-finite values count as 0.
float floatValue(const QStringRef &text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

// "x;y"; a missing half counts as 0.
Point2 pointValue(const QStringRef &text)
{
    // Splits at the first semicolon: "3;4" is (3, 4), while "1;2;3" is (1, 0), as "2;3" is no
    // number.
    const int semi = text.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return Point2(floatValue(text), 0.0f);
    return Point2(floatValue(text.left(semi)), floatValue(text.mid(semi + 1)));
}

} // namespace

Translator *SCProTranslator::create()
{
    return new SCProTranslator;
}

Shape *SCProTranslator::importShapes(const char *data, qint64 length)
{
    return import(data, length);
}

Shape *SCProTranslator::import(const char *bytes, qint64 size)
{
    // Everything a former run may have left is reset, the scale included, since a file without a
    // Scale element must get 1.
    nullReason = Null_None;
    nullMessage.clear();
    version = 0.0f;
    scaleX = scaleY = 1.0f;
    vertexTotal = 0;
    stopped = false;
    readError.clear();
    if (!bytes || size <= 0) {
        nullReason = Null_Empty;
        return nullptr;
    }
    // The limit also keeps size within the int that the buffer below takes.
    if (size > maxBytes) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("SCProTranslator", "The file is larger than %1 MiB.")
                          .arg(maxBytes >> 20);
        return nullptr;
    }
    std::unique_ptr<GroupShape> result(new GroupShape);
    group = result.get();
    // Wraps the caller's bytes without copying them, so they must stay valid until the reading is
    // done.
    QByteArray content = QByteArray::fromRawData(bytes, int(size));
    QBuffer device(&content);
    device.open(QIODevice::ReadOnly);
    const bool isDocument = readDocument(&device);
    device.close();
    // The group is still owned by result; the member is cleared because the returns below may free
    // it.
    group = nullptr;
    // Comes before the other checks: a stopped read leaves a partial group, and the XML need not
    // have an error to show for it.
    if (stopped) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("SCProTranslator", "The drawing holds more than %1 points.")
                          .arg(maxVertices);
        return nullptr;
    }
    if (!isDocument) {
        nullReason = Null_NotSignCut;
        return nullptr;
    }
    // A drawing cut off in the middle is not imported in part.
    if (!readError.isEmpty()) {
        nullReason = Null_Damaged;
        nullMessage = QCoreApplication::translate("SCProTranslator", "The SignCut Pro file is damaged: %1")
                          .arg(readError);
        return nullptr;
    }
    if (result->childCount() == 0) {
        nullReason = Null_NoPaths;
        return nullptr;
    }
    // The file's scale is applied once, to the group's transform, so the vertices keep the
    // coordinates of the file. The preferences, if there are any, may alter it for mirroring.
    Point2 scale(scaleX, scaleY);
    if (prefs())
        scale = prefs()->applyMirror(scale);
    Transform2 t = result->transform;
    t.scale(scale);
    result->setTransform(t);
    return result.release();
}

bool SCProTranslator::readDocument(QIODevice *device)
{
    QXmlStreamReader reader(device);
    // Input that is no XML at all fails here too, and so counts as a foreign file and not as a
    // damaged one.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("SignCut"))
        return false;
    const QStringRef v = reader.attributes().value(QLatin1String("Version"));
    if (!v.isEmpty())
        version = floatValue(v);
    // readNextStartElement() turns false at the parent's end tag, so an element that is not wanted
    // must be skipped whole before the next call.
    while (!stopped && reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Image"))
            readImage(reader);
        else
            reader.skipCurrentElement();
    }
    // The loops end in the same way at an end tag and at an XML error, so the error has to be
    // asked for separately.
    if (reader.hasError())
        readError = QCoreApplication::translate("SCProTranslator", "%1 (line %2)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber());
    return true;
}

void SCProTranslator::readImage(QXmlStreamReader &reader)
{
    // Every Image element adds to the same group, and the last usable Scale value counts for the
    // whole drawing.
    while (!stopped && reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Scale")) {
            const QXmlStreamAttributes a = reader.attributes();
            // A scale that would collapse the drawing, or is no number, is left at 1.
            const float x = floatValue(a.value(QLatin1String("x")));
            const float y = floatValue(a.value(QLatin1String("y")));
            // Each axis is judged alone: x="2" y="0" sets scaleX to 2 and leaves scaleY as it was.
            if (x != 0.0f)
                scaleX = x;
            if (y != 0.0f)
                scaleY = y;
            reader.skipCurrentElement();
        } else if (reader.name() == QLatin1String("Paths")) {
            readPaths(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
}

bool SCProTranslator::readPaths(QXmlStreamReader &reader)
{
    while (!stopped && reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Path"))
            readPath(reader);
        else
            reader.skipCurrentElement();
    }
    return true;
}

void SCProTranslator::readPath(QXmlStreamReader &reader)
{
    auto *path = new PathShape;
    // Added before its nodes are read, so the group owns the path if the point limit stops the
    // reading halfway.
    group->addChild(path, true);
    path->cutSetting = layerCutSetting(0, false);
    while (!stopped && reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Nodes")) {
            while (!stopped && reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Node"))
                    readNode(reader, path);
                else
                    reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // Fewer than two nodes make no segment. The path is taken out of the group before it is
    // deleted, so the group keeps no pointer to it.
    if (path->prims.size() == 0) {
        group->removeChild(path, false);
        delete path;
        return;
    }
    QVector<PathVertex> &verts = path->verts.edit();
    // A last node on top of the first closes the path. For nodes A B C D A the last primitive runs
    // from 3 to 4; it is turned to end at 0 and vertex 4 goes. The handle that leads into the
    // closing point moves to vertex 0 first, or the last curve would lose its shape.
    if (verts.size() > 1 && verts.first().pos == verts.last().pos) {
        verts.first().cp2 = verts.last().cp2;
        verts.removeLast();
        path->prims.edit().last().end = 0;
    }
}

bool SCProTranslator::readNode(QXmlStreamReader &reader, PathShape *path)
{
    // Returns with the element unread, which is harmless because every enclosing loop tests
    // stopped before it reads on.
    if (++vertexTotal > maxVertices) {
        stopped = true;
        return true;
    }
    const QXmlStreamAttributes a = reader.attributes();
    int status = 0;
    if (a.hasAttribute(QLatin1String("status"))) {
        bool ok = false;
        // Read as decimal; a status that is no number counts as 0, which means the handles are
        // used.
        status = a.value(QLatin1String("status")).trimmed().toInt(&ok, 10);
        if (!ok)
            status = 0;
    }
    const Point2 point = pointValue(a.value(QLatin1String("point")));
    const Point2 bez1 = pointValue(a.value(QLatin1String("bez1")));
    const Point2 bez2 = pointValue(a.value(QLatin1String("bez2")));

    QVector<PathVertex> &verts = path->verts.edit();
    const int m = verts.size();
    PathVertex v(point);
    v.cp1 = Point2(0, 0);
    v.cp2 = Point2(0, 0);
    // A node describes the segment that leads to it: bez1 is the handle leaving the previous
    // vertex and bez2 the one arriving at this node. The previous vertex's cp1 can therefore be
    // set only now.
    if (!(status & 0x4000)) {
        if (m >= 1)
            verts[m - 1].cp1 = bez1;
        v.cp2 = bez2;
    } else {
        // Without handles the segment is straight; handles left at the origin would bend it
        // towards (0, 0).
        if (m >= 1)
            verts[m - 1].cp1 = verts[m - 1].pos;
        v.cp2 = point;
    }
    verts.append(v);
    // The first node has nothing before it and starts no segment.
    if (m >= 1) {
        // Taken after the append, which may move the vertices in memory.
        const PathVertex &prev = verts[m - 1];
        // Handles lying on their own end points bend nothing, so such a segment becomes a line
        // even when the file gave handles: from (0, 0) to "5;0" with bez1 "0;0" and bez2 "5;0".
        const bool line = prev.cp1 == prev.pos && v.cp2 == v.pos;
        path->prims.edit().append(PathPrim{line ? PathPrim::Line : PathPrim::Cubic, m - 1, m});
    }
    // Moves past the node's end tag, so that the loop in readPath() finds the next node.
    reader.skipCurrentElement();
    return true;
}
