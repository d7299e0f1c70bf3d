/*
 * Replays the commands of a Ruida job over a tracked position and collects the cut strokes as
 * paths in a group. import() descrambles a copy of the data, then takes one command at a time
 * through RDByteReader. A move goes to startLayerPath(), which files the finished path and opens
 * another, and a cut adds a vertex and a line through appendVertex(). The current path is a raw
 * pointer owned by the translator until it goes into the group or is deleted, so import() must
 * take charge of the last one at its end.
 */
#include "RDTranslator.h"

#include "CutSetting.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "RuidaScramble.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>

#include <memory>

quint8 RDByteReader::next()
{
    if (!data || position < 0 || position >= length)
        return 0;
    return data[position++];
}

quint8 RDByteReader::peek(int offset) const
{
    // Added in 64 bits, so that a large offset cannot overflow the sum and slip under length.
    if (!data || offset < 0 || position < 0 || qint64(position) + offset >= length)
        return 0;
    return data[position + offset];
}

qint16 RDByteReader::read14()
{
    const int b0 = next() & 0x7F;
    const int b1 = next() & 0x7F;
    const int v = (b0 << 7) | b1;
    // Bit 13 is the sign: 0x7F 0x7F reads as 16383, less 16384 gives -1.
    return qint16((v & 0x2000) ? v - 0x4000 : v);
}

qint32 RDByteReader::read5x7()
{
    // Unsigned, so that the groups above bit 31 fall away without a signed overflow.
    quint32 v = 0;
    // The bytes 0, 0, 0, 7, 0x68 give 7 * 128 + 104 = 1000, which import() scales to a coordinate
    // of 1.
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | (next() & 0x7F);
    return qint32(v);
}

namespace {

// The tracked position wraps at 32 bits as the controller's does.
qint32 addWrapped(qint32 a, qint32 b)
{
    return qint32(quint32(a) + quint32(b));
}

void skipToCommand(RDByteReader &reader)
{
    // Passes over parameters that the command's case did not read, including all those of commands
    // without a case, so the next pass starts on a command byte.
    while (reader.position < reader.length && !(reader.data[reader.position] & 0x80))
        ++reader.position;
}

} // namespace

Translator *RDTranslator::create()
{
    return new RDTranslator;
}

Shape *RDTranslator::importShapes(const char *data, qint64 length)
{
    return import(data, length);
}

CutSetting *RDTranslator::startLayerPath(quint8 layer)
{
    // A path with only its starting vertex has no primitive and is dropped, so a series of moves
    // leaves no empty shapes.
    if (path) {
        if (path->prims.size() > 0 && group)
            group->addChild(path, true);
        else
            delete path;
        path = nullptr;
    }
    path = new PathShape;
    int slot = 0;
    // A layer for which no colour has been read goes to slot 0, as does a colour without a palette
    // match.
    const auto it = layerColours.constFind(layer);
    if (it != layerColours.constEnd()) {
        slot = nearestPaletteIndex(QColor(it.value()), true);
        if (slot < 0)
            slot = 0;
    }
    path->cutSetting = layerCutSetting(slot, false);
    return path->cutSetting;
}

void RDTranslator::appendVertex(float x, float y, bool cut)
{
    // Counted over the whole job, before the vertex is added. Setting stopped ends the command
    // loop, and import() then discards everything.
    if (++vertexTotal > maxVertices) {
        stopped = true;
        return;
    }
    QVector<PathVertex> &verts = path->verts.edit();
    verts.append(PathVertex(Point2(x, y)));
    // The line joins the new vertex to the one before it, so a cut needs at least one vertex in
    // the path already.
    if (cut) {
        const int last = verts.size() - 1;
        path->prims.edit().append(PathPrim{PathPrim::Line, last - 1, last});
    }
}

Shape *RDTranslator::import(const char *bytes, qint64 size)
{
    // Results of an earlier run are cleared, so the same translator can import again.
    nullReason = Null_None;
    nullMessage.clear();
    layerColours.clear();
    vertexTotal = 0;
    stopped = false;
    if (!bytes || size <= 0) {
        nullReason = Null_Empty;
        return nullptr;
    }
    if (size > maxBytes) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("RDTranslator", "The file is larger than %1 MiB.")
                          .arg(maxBytes >> 20);
        return nullptr;
    }

    // The magic is the one that makes the first byte the job's start command.
    QByteArray plain(bytes, int(size));
    // Works on the copy, leaving the caller's bytes unchanged. Reading byte 0 is possible because
    // empty input has already returned.
    ruidaDescrambleBytes(plain, ruidaFindMagic(quint8(plain.at(0)), 0xD8));

    RDByteReader reader;
    reader.data = reinterpret_cast<const quint8 *>(plain.constData());
    reader.length = plain.size();

    std::unique_ptr<GroupShape> result(new GroupShape);
    group = result.get();
    path = new PathShape;
    path->cutSetting = layerCutSetting(0, false);
    // Positions stay whole thousandths, so relative steps add up without rounding; the division
    // comes only when a vertex is made.
    qint32 x = 0, y = 0;
    quint8 layer = 255;

    while (reader.position < reader.length && !stopped) {
        const quint8 command = reader.next();
        switch (command) {
        // The move (0x88 to 0x8B) and cut (0xA8 to 0xAB) forms take the same parameters, so they
        // share a case here and part again below.
        case 0x88: case 0xA8:
            x = reader.read5x7();
            y = reader.read5x7();
            break;
        case 0x89: case 0xA9:
            x = addWrapped(x, reader.read14());
            y = addWrapped(y, reader.read14());
            break;
        case 0x8A: case 0xAA:
            x = addWrapped(x, reader.read14());
            break;
        case 0x8B: case 0xAB:
            y = addWrapped(y, reader.read14());
            break;
        case 0xCA:
            // Peeks first, so that an unknown subcommand is left for skipToCommand() to pass over.
            if (reader.peek(0) == 0x06) {
                reader.next();
                const quint8 number = reader.next();
                const quint32 c = quint32(reader.read5x7());
                // Red is the lowest byte: 0x0000FF is pure red.
                layerColours[number] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
            } else if (reader.peek(0) == 0x02) {
                reader.next();
                layer = reader.next();
            }
            break;
        default:
            break;
        }
        const float px = float(x) / 1000.0f, py = float(y) / 1000.0f;
        if (command >= 0x88 && command <= 0x8B) {
            startLayerPath(layer);
            appendVertex(px, py, false);
        } else if (command >= 0xA8 && command <= 0xAB) {
            // A cut before any move draws from the origin.
            if (path->verts.size() == 0)
                appendVertex(0.0f, 0.0f, false);
            appendVertex(px, py, true);
        }
        skipToCommand(reader);
    }

    // Takes ownership before any of the returns below, so an unused path is freed, and the members
    // are cleared so that none points to a shape that may be gone.
    std::unique_ptr<PathShape> last(path);
    path = nullptr;
    group = nullptr;
    if (stopped) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("RDTranslator", "The job holds more than %1 points.")
                          .arg(maxVertices);
        return nullptr;
    }
    // No move follows the last run of cuts, so it has to be added here.
    if (last->prims.size() > 0)
        result->addChild(last.release(), true);
    if (result->childCount() == 0) {
        nullReason = Null_NoCuts;
        return nullptr;
    }
    result->markChanged();
    return result.release();
}
