/*
 * Turns an HPGL plot into a group of paths, circles and dots. importShapes cuts the text into
 * instructions and passes them in order to pen, arc and circle, which share the pen position, the
 * pen state and the stroke being built. A stroke grows through startPath and lineTo until
 * finishPath hands it to the group. Until then this object owns it through the raw pointer path,
 * while group is borrowed from a local owner in importShapes. Vertices are counted over the whole
 * plot, and passing the limit refuses it all.
 */
#include "HPGLTranslator.h"

#include "CubicBezier.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <cctype>
#include <cmath>
#include <memory>

namespace {

// An unreadable part becomes 0 instead of being dropped, so the coordinates after it stay paired:
// PA1,,3,4 gives 1, 0, 3, 4. An instruction without parameters gives an empty list, which callers
// take as "no coordinates".
QVector<float> parameters(const QByteArray &instruction)
{
    int i = 2;
    while (i < instruction.size() && std::isalpha(static_cast<unsigned char>(instruction[i])))
        ++i;
    const QByteArray text = instruction.mid(i);
    QVector<float> out;
    if (text.trimmed().isEmpty())
        return out;
    const QList<QByteArray> parts = text.split(instruction.contains(',') ? ',' : ' ');
    for (const QByteArray &part : parts) {
        bool ok = false;
        float v = part.trimmed().toFloat(&ok);
        out.append(ok && std::isfinite(v) ? v : 0.0f);
    }
    return out;
}

// The instructions of a plot: a two-letter mnemonic and its parameters. The terminator ';' is
// optional between instructions, as plotters read them; a label (LB) runs to its end-of-text
// character and a polyline encoding (PE) to its ';', since both hold letters of their own.
QVector<QByteArray> instructions(const QByteArray &text)
{
    // For example, IN;SP1PU0,0PD10,0; gives IN, SP1, PU0,0 and PD10,0. LB, DT and PE are listed
    // without their content.
    QVector<QByteArray> out;
    const int n = text.size();
    char labelEnd = '\x03';
    int i = 0;
    auto isLetter = [&](int at) { return at < n && std::isalpha(static_cast<unsigned char>(text[at])); };
    while (i < n) {
        if (!isLetter(i)) {
            ++i;
            continue;
        }
        if (!isLetter(i + 1)) {
            // A lone letter is no mnemonic.
            ++i;
            continue;
        }
        const QByteArray mnemonic = text.mid(i, 2).toUpper();
        int j = i + 2;
        if (mnemonic == "LB") {
            while (j < n && text[j] != labelEnd)
                ++j;
            out.append(mnemonic);
            // For a label without an end j is n, so i steps past the end and the loop stops.
            i = j + 1;
            continue;
        }
        if (mnemonic == "DT") {
            // The next character becomes the label terminator.
            if (j < n && text[j] != ';')
                labelEnd = text[j++];
            out.append(mnemonic);
            i = j;
            continue;
        }
        if (mnemonic == "PE") {
            while (j < n && text[j] != ';')
                ++j;
            out.append(mnemonic);
            i = j + 1;
            continue;
        }
        while (j < n && text[j] != ';' && !isLetter(j))
            ++j;
        out.append((mnemonic + text.mid(i + 2, j - i - 2)).trimmed());
        i = j < n && text[j] == ';' ? j + 1 : j;
    }
    return out;
}

} // namespace

Shape *HPGLTranslator::importShapes(const char *data, qint64 length)
{
    nullReason = Null_None;
    nullMessage.clear();
    if (!data || length <= 0) {
        nullReason = Null_Empty;
        return nullptr;
    }
    if (length > maxBytes) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("HPGLTranslator", "The file is larger than %1 MiB.")
                          .arg(maxBytes >> 20);
        return nullptr;
    }
    std::unique_ptr<GroupShape> result(new GroupShape);
    group = result.get();
    path = nullptr;
    penDown = false;
    relative = false;
    penPosition = Point2(0, 0);
    lastVertex = -1;
    vertexTotal = 0;
    stopped = false;
    layer = currentLayerCutSetting(false);
    // 1016 units to the inch make a unit 0.025 mm, so 40 units are 1 mm; the preference for 1000
    // makes it 0.0254 mm.
    unit = (prefs() && prefs()->hpgl1000) ? 25.4f / 1000.0f : 25.4f / 1016.0f;

    // The cast to int holds as long as maxBytes stays below 2 GiB. Line breaks turn into
    // terminators, so an instruction also ends at the end of its line.
    QByteArray text(data, int(length));
    text.replace('\n', ';').replace('\r', ';');
    for (const QByteArray &instruction : instructions(text)) {
        if (stopped)
            break;
        if (instruction.startsWith("SP")) {
            bool ok = false;
            const int slot = instruction.mid(2).trimmed().toInt(&ok);
            // A missing or unreadable pen number selects layer 0, while one outside 0 to 23 keeps
            // the present layer. A stroke already begun keeps the layer it started with.
            const int n = ok ? slot : 0;
            if (n >= 0 && n <= 23)
                layer = layerCutSetting(n, false);
        } else if (instruction.startsWith("PU") || instruction.startsWith("PD") || instruction.startsWith("PA")
                   || instruction.startsWith("PR")) {
            // PA and PR set how the coordinates of this and later pen instructions count.
            if (instruction.startsWith("PA"))
                relative = false;
            else if (instruction.startsWith("PR"))
                relative = true;
            // PA and PR go to pen as well, since they may carry coordinates: PA40,0 moves the pen,
            // and draws if it is down.
            pen(instruction);
        } else if (instruction.startsWith("AA")) {
            arc(instruction);
        } else if (instruction.startsWith("CI")) {
            circle(instruction);
        }
    }
    if (stopped) {
        // The open stroke is not in the group yet, so it has to be deleted here; result frees the
        // group and its children.
        delete path;
        path = nullptr;
        group = nullptr;
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("HPGLTranslator", "The plot holds more than %1 points.")
                          .arg(maxVertices);
        return nullptr;
    }
    // The last stroke is finished like any other: a pen-up position alone draws nothing.
    finishPath();
    // Cleared after finishPath, which still adds to the group.
    group = nullptr;
    Transform2 t;
    if (prefs() && prefs()->mirrorX)
        t.m11 = -1;
    if (prefs() && prefs()->mirrorY)
        t.m22 = -1;
    result->setTransform(t);
    // A plot that draws nothing, such as pen-up moves alone, counts as empty.
    if (result->leafShapes().isEmpty()) {
        nullReason = Null_Empty;
        return nullptr;
    }
    return result.release();
}

// Called before the vertices are made, so a refused stroke takes no memory. Once the limit is
// passed stopped stays set, and the callers must check the result.
bool HPGLTranslator::countVertices(qint64 n)
{
    vertexTotal += n;
    if (vertexTotal > maxVertices)
        stopped = true;
    return !stopped;
}

// Expects no stroke in progress, since path is overwritten without being freed. path stays null if
// the limit is reached. From here on lastVertex is the index of the stroke's last vertex.
void HPGLTranslator::startPath(Point2 at)
{
    if (!countVertices(1))
        return;
    path = new PathShape;
    path->cutSetting = layer;
    path->verts = QVector<PathVertex>{PathVertex(at)};
    lastVertex = 0;
}

void HPGLTranslator::lineTo(Point2 to)
{
    // A stroke drawn before any pen-up position begins where the pen stands.
    if (!path)
        startPath(penPosition);
    // Checked again because startPath makes no path once the limit is reached.
    if (!path || !countVertices(1))
        return;
    path->verts.edit().append(PathVertex(to));
    path->prims.edit().append(PathPrim{PathPrim::Line, lastVertex, lastVertex + 1});
    ++lastVertex;
}

void HPGLTranslator::finishPath()
{
    std::unique_ptr<PathShape> done(path);
    path = nullptr;
    if (!done || done->verts.size() < 2)
        return;
    if (done->verts.size() == 2 && done->verts[0] == done->verts[1]) {
        auto *dot = new EllipseShape(0.025f, 0.025f);
        dot->cutSetting = done->cutSetting;
        dot->setTransform(Transform2(1, 0, 0, 1, done->verts[0].pos.x, done->verts[0].pos.y));
        group->addChild(dot, false);
        return;
    }
    done->closeGaps(0.001f, false);
    group->addChild(done.release(), false);
}

void HPGLTranslator::pen(const QByteArray &instruction)
{
    const QVector<float> p = parameters(instruction);
    if (instruction == "PU") {
        if (penDown && path)
            finishPath();
        penDown = false;
    } else if (instruction == "PD") {
        penDown = true;
    }
    // A bare PU or PD ends here, having changed just the pen state. Below, a last coordinate
    // without a partner is ignored.
    if (p.size() < 2)
        return;
    const bool up = instruction.startsWith("PU");
    const bool down = instruction.startsWith("PD");
    for (int i = 0; i + 1 < p.size() && !stopped; i += 2) {
        const Point2 given(p[i] * unit, p[i + 1] * unit);
        // penPosition moves on with each pair, so PR40,0,40,0 ends 80 units from the start, not
        // 40.
        const Point2 at = relative ? penPosition + given : given;
        if (up) {
            // With the pen up, a further move shifts the waiting start vertex instead of beginning
            // another stroke: PU0,0;PU40,0;PD80,0; gives one line from 1 mm to 2 mm.
            if (!penDown && path) {
                path->verts.edit()[0].pos = at;
            } else {
                if (penDown && path)
                    finishPath();
                startPath(at);
                penDown = false;
            }
        } else if (down || penDown) {
            lineTo(at);
            penDown = true;
        } else if (!path) {
            startPath(at);
        } else {
            path->verts.edit()[0].pos = at;
        }
        penPosition = at;
    }
}

void HPGLTranslator::circle(const QByteArray &instruction)
{
    // A circle of the radius around the pen, drawn whatever the pen state; the pen stays at
    // the centre. The chord tolerance only matters to a plotter.
    const QVector<float> p = parameters(instruction);
    if (p.isEmpty() || !group)
        return;
    const float radius = std::fabs(p[0] * unit);
    // The negated test also refuses a radius that is not a number. A circle counts as one vertex
    // towards the limit.
    if (!(radius > 0) || !std::isfinite(radius) || !countVertices(1))
        return;
    auto *c = new EllipseShape(radius, radius);
    c->cutSetting = layer;
    c->setTransform(Transform2(1, 0, 0, 1, penPosition.x, penPosition.y));
    group->addChild(c, false);
}

// The pen lies on the arc, so radius and start angle follow from its distance and direction to the
// centre; the sweep is in degrees and its sign gives the direction. With the pen at 40,0, AA0,0,90
// has a radius of 1 mm and ends at 0,40.
void HPGLTranslator::arc(const QByteArray &instruction)
{
    const QVector<float> p = parameters(instruction);
    if (p.size() < 3)
        return;
    // The centre is in the same plotter units as the pen.
    const Point2 centre(p[0] * unit, p[1] * unit);
    const float sweep = p[2];
    const float radius = std::hypot(penPosition.x - centre.x, penPosition.y - centre.y);
    const float start = std::atan2(penPosition.y - centre.y, penPosition.x - centre.x);
    const float end = start + sweep * float(M_PI) / 180.0f;
    const Point2 endPoint(centre.x + radius * std::cos(end), centre.y + radius * std::sin(end));
    QVector<Point2> points;
    const int segments = (radius > 0 && sweep != 0) ? AppendArcBeziers(centre, radius, start, end, points) : 0;
    // Without a radius or a sweep there is no curve to build, so the move is made as a line to the
    // computed end.
    if (segments <= 0) {
        lineTo(endPoint);
        penDown = true;
        penPosition = endPoint;
        return;
    }
    points.first() = penPosition;
    points.last() = endPoint;
    if (!path)
        startPath(penPosition);
    if (!path || !countVertices(segments))
        return;
    QVector<PathVertex> &verts = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    for (int s = 0; s < segments; ++s) {
        // Four points belong to a piece: start, two handles, end. The first handle goes into the
        // vertex already there, the second into the new one.
        verts[lastVertex].cp1 = points[4 * s + 1];
        PathVertex v(points[4 * s + 3]);
        v.cp2 = points[4 * s + 2];
        verts.append(v);
        prims.append(PathPrim{PathPrim::Cubic, lastVertex, lastVertex + 1});
        ++lastVertex;
    }
    penPosition = endPoint;
}
