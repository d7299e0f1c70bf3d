// The content interpreter: PDF page content and Illustrator drawing lines into paths, groups
// and bitmaps, one colour per painted path.
#include "AITranslator.h"

#include "PDFObject.h"
#include "PdfFilters.h"
#include "PostScriptLine.h"

#include "BitmapShape.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

// In millimetres on the bed, after mapPoint: points no further apart than this count as one, so
// lineTo and curveTo leave out segments too short to matter.
constexpr float SamePoint = 0.0025f;
// Upper bound of the operand stack; runLine drops the oldest entry when it is reached.
constexpr int MaxOperands = 65536;

// An index outside the stack, a word that is no number, and an infinity or NaN give 0, so the
// handlers can read operands without checks of their own.
float operand(const QList<QByteArray> &stack, int i)
{
    if (i < 0 || i >= stack.size())
        return 0.0f;
    bool ok = false;
    const float v = stack.at(i).toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

// An operand read as a whole number (a flag or a kind), held in range of int: a file may give
// any float, and only the small values mean anything.
int intOperand(const QList<QByteArray> &stack, int i)
{
    return int(std::clamp(operand(stack, i), -1.0e9f, 1.0e9f));
}

// Clamped before scaling so that the result stays in 0 to 255: 0.5 gives 127.5, which rounds to
// 128, and 1.7 gives 255.
int component(float v)
{
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

QColor grayColor(float v)
{
    const int g = component(v);
    return QColor(g, g, g);
}

QColor rgbColor(float r, float g, float b)
{
    return QColor(component(r), component(g), component(b));
}

QColor cmykColor(float c, float m, float y, float k)
{
    // Black covers part of what the ink left free: an ink of 0.5 with black 0.5 gives a coverage
    // of 0.5 * 0.5 + 0.5 = 0.75, so 0.25 of the light remains and the channel is 64.
    auto one = [k](float v) { return component(1.0f - (v * (1.0f - k) + k)); };
    return QColor(one(c), one(m), one(y));
}

bool transformIsFinite(const Transform2 &t)
{
    return std::isfinite(t.m11) && std::isfinite(t.m12) && std::isfinite(t.m21) && std::isfinite(t.m22)
           && std::isfinite(t.dx) && std::isfinite(t.dy);
}

} // namespace

Point2 AITranslator::mapPoint(float x, float y) const
{
    const Point2 sign = mirrorSign();
    // The point is a row vector times ctm, which is why concatMatrix and runForm put a new matrix
    // on the left. Mirroring, the step from points to millimetres and the import scale come after
    // it, and the bed origin last.
    const float X = x * ctm.m11 + y * ctm.m21 + ctm.dx;
    const float Y = x * ctm.m12 + y * ctm.m22 + ctm.dy;
    const Point2 p(X * sign.x * PointMm * scale + origin.x, Y * sign.y * PointMm * scale + origin.y);
    // A matrix of hostile size must not put infinities into the shapes.
    return Point2(std::isfinite(p.x) ? p.x : 0.0f, std::isfinite(p.y) ? p.y : 0.0f);
}

void AITranslator::setColor(bool fill, const QColor &colour)
{
    (fill ? fillColor : strokeColor) = colour;
}

void AITranslator::runContentStream(const PDFObject_Dictionary *resources, const QByteArray &content, qint64 offset)
{
    ContentCursor cursor;
    const qint64 n = content.size();
    const char *c = content.constData();
    // The content is run line by line, with CR, LF and CR LF each ending a line. A negative start
    // reads nothing, and a last line without an ending is still run.
    while (offset >= 0 && offset < n) {
        const qint64 lineStart = offset;
        qint64 end = offset;
        while (end < n && c[end] != '\n' && c[end] != '\r')
            ++end;
        QByteArray line(c + offset, int(end - offset));
        offset = end;
        if (offset < n)
            offset += (c[offset] == '\r' && offset + 1 < n && c[offset + 1] == '\n') ? 2 : 1;
        // An inline picture may begin anywhere in a line: what comes before it is run, the picture
        // read, and the content goes on right after its "EI".
        const int picture = line.contains("BI") ? findPostScriptWord(line, "BI") : -1;
        if (picture >= 0) {
            if (picture > 0)
                runLine(line.left(picture), cursor, resources);
            operandStack.clear();
            // offset already points to the next line, so the place after the two letters is
            // counted from lineStart: with the line at 100 and "BI" at column 3, reading starts at
            // 105.
            offset = lineStart + picture + 2;
            readInlineImage(resources, content, offset);
            continue;
        }
        // The result is not looked at: a line that fails is given up there, and the next one runs
        // with the cursor as it was left.
        runLine(line, cursor, resources);
    }
}

// What a content operator leaves on the operand stack, or that the line cannot go on.
enum class ContentStep { Clear, Keep, Fail };

// One operator of a content line as its handler sees it.
struct ContentCall
{
    // References let a handler change the interpreter, the stack and the cursor in place. n is the
    // count before the handler runs and does not follow a change to ops.
    AITranslator &ai;
    const QByteArray &op;
    char first;   // the operator's letter after a leading '*'
    bool fill;    // a lower-case operator sets or paints the fill, an upper-case one the stroke
    int n;        // operands on the stack
    QList<QByteArray> &ops;
    ContentCursor &cursor;
    const PDFObject_Dictionary *resources;
};

// The content operators' handlers, one per kind of operator, with the interpreter's state.
struct AIContentOperators
{
    static ContentStep discardPaths(ContentCall &c)
    {
        // The clip is taken first because it copies the outlines from openPaths, which the next
        // line deletes. This is the way of "W n", which clips and paints nothing.
        c.ai.takeClip();
        qDeleteAll(c.ai.openPaths);
        c.ai.openPaths.clear();
        c.cursor.currentPath = nullptr;
        return ContentStep::Clear;
    }

    // A new path unless the current one has no primitives yet, which starts over instead.
    static QVector<PathVertex> &startSubpath(ContentCall &c)
    {
        // A path that already has primitives stays open beside the new one, so that one painting
        // operator later handles them together. Two moves in a row leave one vertex, that of the
        // second.
        if (!c.cursor.currentPath || c.cursor.currentPath->prims.size() > 0) {
            c.cursor.currentPath = new PathShape;
            c.ai.openPaths.append(c.cursor.currentPath);
        } else {
            c.cursor.currentPath->verts.edit().clear();
        }
        return c.cursor.currentPath->verts.edit();
    }

    static ContentStep moveTo(ContentCall &c)
    {
        QVector<PathVertex> &verts = startSubpath(c);
        c.cursor.currentPoint = c.ai.mapPoint(operand(c.ops, 0), operand(c.ops, 1));
        // Read before the append, so it is the index the new vertex will have; startSubpath hands
        // out an empty list, which makes it 0.
        c.cursor.currentVertex = verts.size();
        verts.append(PathVertex(c.cursor.currentPoint));
        return ContentStep::Clear;
    }

    static ContentStep rectangle(ContentCall &c)
    {
        QVector<PathVertex> &verts = startSubpath(c);
        const float x = operand(c.ops, 0), y = operand(c.ops, 1), w = operand(c.ops, 2), h = operand(c.ops, 3);
        // The corners are mapped one by one, so a turned or skewed matrix gives the right
        // parallelogram. The fifth repeats the first, and paint later merges it with vertex 0,
        // leaving four vertices and the last line from 3 to 0.
        const Point2 corners[5] = {c.ai.mapPoint(x, y), c.ai.mapPoint(x + w, y), c.ai.mapPoint(x + w, y + h),
                                   c.ai.mapPoint(x, y + h), c.ai.mapPoint(x, y)};
        // The vertices of a path without primitives were removed above.
        for (const Point2 &p : corners)
            verts.append(PathVertex(p));
        QVector<PathPrim> &prims = c.cursor.currentPath->prims.edit();
        for (int i = 0; i < 4; ++i)
            prims.append(PathPrim{PathPrim::Line, i, i + 1});
        c.cursor.currentPoint = corners[4];
        c.cursor.currentVertex = 4;
        return ContentStep::Clear;
    }

    static ContentStep concatMatrix(ContentCall &c)
    {
        const int n = c.n;
        // Counted from the end, so stray numbers in front of the matrix are passed over.
        const Transform2 m(operand(c.ops, n - 6), operand(c.ops, n - 5), operand(c.ops, n - 4),
                           operand(c.ops, n - 3), operand(c.ops, n - 2), operand(c.ops, n - 1));
        // The new matrix goes on the left: a point passes through it first and then through the
        // matrix in force.
        c.ai.ctm = m * c.ai.ctm;
        return ContentStep::Clear;
    }

    static ContentStep colorSpace(ContentCall &c)
    {
        c.ai.setColorSpace(c.ops.at(0).mid(1), c.resources);
        return ContentStep::Clear;
    }

    // A colour in the current colour space; too few operands for it give black.
    static ContentStep spaceColor(ContentCall &c)
    {
        // setColorSpace sets the kind: 0 is gray, 1 RGB, 2 CMYK. One operand in RGB is read as
        // gray. The name of a pattern is no number, so operand makes it 0 and the colour comes out
        // black.
        const int kind = c.ai.colorSpaceKind, n = c.n;
        QColor colour(0, 0, 0);
        if (kind == 1 && n >= 3)
            colour = rgbColor(operand(c.ops, 0), operand(c.ops, 1), operand(c.ops, 2));
        else if (kind == 1 && n >= 1)
            colour = grayColor(operand(c.ops, 0));
        else if (kind == 2 && n >= 4)
            colour = cmykColor(operand(c.ops, 0), operand(c.ops, 1), operand(c.ops, 2), operand(c.ops, 3));
        else if (kind == 0 && n >= 1)
            colour = grayColor(operand(c.ops, 0));
        c.ai.setColor(c.fill, colour);
        return ContentStep::Clear;
    }

    static ContentStep rgb(ContentCall &c)
    {
        c.ai.setColor(c.fill, rgbColor(operand(c.ops, c.n - 3), operand(c.ops, c.n - 2), operand(c.ops, c.n - 1)));
        return ContentStep::Clear;
    }

    static ContentStep cmyk(ContentCall &c)
    {
        c.ai.setColor(c.fill, cmykColor(operand(c.ops, 0), operand(c.ops, 1), operand(c.ops, 2), operand(c.ops, 3)));
        return ContentStep::Clear;
    }

    static ContentStep gray(ContentCall &c)
    {
        c.ai.setColor(c.fill, grayColor(operand(c.ops, c.n - 1)));
        return ContentStep::Clear;
    }

    // Illustrator's custom colours start with an upper-case X: the second letter tells fill
    // from stroke.
    static bool customFill(const ContentCall &c) { return std::islower(static_cast<unsigned char>(c.op.at(1))) != 0; }

    static ContentStep customRgb(ContentCall &c)
    {
        // customFill can look at the second letter because the table rows that lead to these
        // handlers have names of two letters.
        c.ai.setColor(customFill(c), rgbColor(operand(c.ops, c.n - 3), operand(c.ops, c.n - 2), operand(c.ops, c.n - 1)));
        return ContentStep::Clear;
    }

    static ContentStep customCmyk(ContentCall &c)
    {
        c.ai.setColor(customFill(c),
                      cmykColor(operand(c.ops, 0), operand(c.ops, 1), operand(c.ops, 2), operand(c.ops, 3)));
        return ContentStep::Clear;
    }

    // The last operand says whether the colour is given as RGB (1) or as CMYK (0).
    static ContentStep customColor(ContentCall &c)
    {
        const int n = c.n;
        // With seven operands and type 1 the colour is in operands 1 to 3 and the type in 6; 4 and
        // 5 are not read. Another type, or too few operands, gives black.
        const int type = intOperand(c.ops, n - 1);
        QColor colour(0, 0, 0);
        if (type == 1 && n >= 7)
            colour = rgbColor(operand(c.ops, n - 6), operand(c.ops, n - 5), operand(c.ops, n - 4));
        else if (type == 0 && n >= 4)
            colour = cmykColor(operand(c.ops, 0), operand(c.ops, 1), operand(c.ops, 2), operand(c.ops, 3));
        c.ai.setColor(customFill(c), colour);
        return ContentStep::Clear;
    }

    static ContentStep rasterImage(ContentCall &c)
    {
        // The header is read from the operand stack itself, so this has to run before the stack is
        // cleared.
        c.ai.readRasterImage();
        return ContentStep::Clear;
    }

    static ContentStep ignore(ContentCall &) { return ContentStep::Clear; }

    static ContentStep keepOperands(ContentCall &) { return ContentStep::Keep; }

    static ContentStep placeXObject(ContentCall &c)
    {
        const QByteArray name = c.ops.at(0).mid(c.ops.at(0).indexOf('/') + 1);
        c.ops.removeFirst();
        c.ai.paintXObject(name, c.resources);
        // The form may have painted or dropped the path this line was building.
        if (c.cursor.currentPath && !c.ai.openPaths.contains(c.cursor.currentPath))
            c.cursor.currentPath = nullptr;
        return ContentStep::Clear;
    }

    static ContentStep beginLayer(ContentCall &c)
    {
        c.ai.inLayer = true;
        // With operand 2 at 0 the layer is not imported, whatever the rest says. With operand 0 at
        // 0 it counts as hidden and comes in only when the preference asks for it; without
        // preferences it is left out.
        c.ai.layerImported = intOperand(c.ops, 2) != 0;
        if (intOperand(c.ops, 0) == 0 && !(c.ai.prefs() && c.ai.prefs()->importHiddenAILayers))
            c.ai.layerImported = false;
        return ContentStep::Clear;
    }

    static ContentStep endLayer(ContentCall &c)
    {
        // layerImported keeps its value; paint, paintShading and readRasterImage ask inLayer
        // before it.
        c.ai.inLayer = false;
        return ContentStep::Clear;
    }

    // "BT" begins a text block, "ET" ends it; the operands stay for what follows.
    static ContentStep textBlock(ContentCall &c)
    {
        // The rest of this line still goes through the operator table. runLine looks at the flag
        // when the next line starts and then skips to "ET".
        c.ai.inTextBlock = c.op == "BT";
        return ContentStep::Keep;
    }

    // "To" begins an Illustrator text object, "TO" ends it.
    static ContentStep textObject(ContentCall &c)
    {
        c.ai.skipTextObject = c.op == "To";
        return ContentStep::Clear;
    }

    static ContentStep saveState(ContentCall &c)
    {
        // The clip is a list of shared, constant outlines, so saving it copies pointers and no
        // geometry.
        c.ai.stateStack.append(
            ContentState{c.ai.ctm, c.ai.clip, c.ai.textRender, c.ai.type3Font, c.ai.clipped, c.ai.clipBox});
        return ContentStep::Clear;
    }

    static ContentStep restoreState(ContentCall &c)
    {
        // An unbalanced "Q" keeps the page's own turn.
        const ContentState state = c.ai.stateStack.isEmpty()
                                       ? ContentState{c.ai.pageCtm, {}, 0, false, false, Rect2()}
                                       : c.ai.stateStack.takeLast();
        // Inside a form the stack starts empty and pageCtm is the form's own start matrix, so a
        // "Q" too many returns there and cannot take the painter's state.
        c.ai.ctm = state.ctm;
        c.ai.clip = state.clip;
        c.ai.textRender = state.textRender;
        c.ai.type3Font = state.type3Font;
        c.ai.clipped = state.clipped;
        c.ai.clipBox = state.clipBox;
        return ContentStep::Clear;
    }

    // "W" and "W*" make the path that the next painting operator ends the clip.
    static ContentStep clipPath(ContentCall &c)
    {
        // Just a flag, as the outlines are still in openPaths: takeClip acts on it when a painting
        // or discarding operator comes, and the close operator "h" leaves it waiting.
        c.ai.clipPending = true;
        return ContentStep::Clear;
    }

    static ContentStep shading(ContentCall &c)
    {
        const QByteArray name = c.ops.at(0).mid(c.ops.at(0).indexOf('/') + 1);
        // paintShading answers false when it has no clip to fill or no group to draw into; for
        // content on a hidden layer that is not reported.
        if (!c.ai.paintShading(name, c.resources) && !c.ai.contentHidden())
            c.ai.noteOperatorLeftOut(c.op);
        return ContentStep::Clear;
    }

    // Text is not imported: what shows is said.
    static ContentStep showText(ContentCall &c)
    {
        if (c.ai.isPdf && c.ai.textShows() && !c.ai.contentHidden())
            c.ai.noteOperatorLeftOut(c.op);
        return ContentStep::Clear;
    }

    static ContentStep font(ContentCall &c)
    {
        c.ai.selectFont(c.ops.at(c.n - 2), c.resources);
        return ContentStep::Clear;
    }

    static ContentStep beginMarkedContent(ContentCall &c)
    {
        c.ai.beginMarkedContent(c.ops, c.resources);
        return ContentStep::Clear;
    }

    static ContentStep endMarkedContent(ContentCall &c)
    {
        c.ai.endMarkedContent();
        return ContentStep::Clear;
    }

    static ContentStep textRenderMode(ContentCall &c)
    {
        c.ai.textRender = intOperand(c.ops, c.n - 1);
        return ContentStep::Clear;
    }

    // "u" opens a group in the current one; "U" closes it, dropping it when it stayed empty.
    static ContentStep group(ContentCall &c)
    {
        AITranslator &ai = c.ai;
        if (c.first == 'u') {
            if (!ai.currentGroup) {
                if (DebugLogging())
                    qDebug() << "no group to add to";
                return ContentStep::Fail;
            }
            auto *g = new GroupShape;
            ai.currentGroup->addChild(g, true);
            ai.currentGroup = g;
            return ContentStep::Keep;
        }
        GroupShape *g = ai.currentGroup;
        if (!g)
            return ContentStep::Fail;
        GroupShape *parent = static_cast<GroupShape *>(g->parent);
        // An empty group is taken from its parent before it is deleted. The outermost one has no
        // parent to take it from and makes the line fail.
        if (g->childCount() == 0) {
            if (!parent) {
                if (DebugLogging())
                    qDebug() << "no group to remove from";
                return ContentStep::Fail;
            }
            parent->removeChild(g, true);
            delete g;
        }
        // Shapes painted after the outermost group has ended go to the root.
        ai.currentGroup = parent ? parent : ai.rootGroup;
        return ContentStep::Keep;
    }

    static ContentStep paintPath(ContentCall &c)
    {
        c.ai.paint(c.op, c.cursor);
        return ContentStep::Clear;
    }

    // The path that a segment extends: one with a current vertex.
    static PathShape *pathInProgress(const ContentCursor &cursor)
    {
        PathShape *path = cursor.currentPath;
        // Without such a vertex a segment has nowhere to start, and the segment handlers do
        // nothing. That is so when a file draws before its first move, or straight after painting,
        // which clears currentPath.
        return path && cursor.currentVertex >= 0 && cursor.currentVertex < path->verts.size() ? path : nullptr;
    }

    static ContentStep lineTo(ContentCall &c)
    {
        PathShape *path = pathInProgress(c.cursor);
        if (!path)
            return ContentStep::Clear;
        const Point2 p = c.ai.mapPoint(operand(c.ops, 0), operand(c.ops, 1));
        const Point2 at = path->verts[c.cursor.currentVertex].pos;
        // The distance is taken from the last kept vertex, not from the last point read, so that
        // tiny steps add up: with steps of 0.002 mm the first is dropped and the second, 0.004
        // away, makes a line.
        if (p.distanceTo(at) > SamePoint) {
            QVector<PathVertex> &verts = path->verts.edit();
            verts.append(PathVertex(p));
            path->prims.edit().append(PathPrim{PathPrim::Line, c.cursor.currentVertex, verts.size() - 1});
            c.cursor.currentVertex = verts.size() - 1;
            c.cursor.currentPoint = p;
        } else {
            c.cursor.currentPoint = at;
        }
        return ContentStep::Clear;
    }

    // A curve whose handles lie on its chord is kept as a line.
    static ContentStep curveTo(ContentCall &c)
    {
        PathShape *path = pathInProgress(c.cursor);
        if (!path)
            return ContentStep::Clear;
        const Point2 p1 = c.ai.mapPoint(operand(c.ops, 0), operand(c.ops, 1));
        const Point2 p2 = c.ai.mapPoint(operand(c.ops, 2), operand(c.ops, 3));
        const Point2 p3 = c.ai.mapPoint(operand(c.ops, 4), operand(c.ops, 5));
        const Point2 from = c.cursor.currentPoint;
        // The three points all have to be near the start: a loop that returns to it with its
        // handles further out is still drawn.
        if (p1.distanceTo(from) <= SamePoint && p2.distanceTo(from) <= SamePoint && p3.distanceTo(from) <= SamePoint)
            return ContentStep::Clear;
        QVector<PathVertex> &verts = path->verts.edit();
        const int k = verts.size();
        if (PointSegmentDistance(p1, from, p3) <= SamePoint && PointSegmentDistance(p2, from, p3) <= SamePoint) {
            verts.append(PathVertex(p3));
            path->prims.edit().append(PathPrim{PathPrim::Line, c.cursor.currentVertex, k});
        } else {
            // A vertex holds two handles: cp1 for the curve that leaves it and cp2 for the one
            // that arrives. So the first handle goes to the start vertex and the second to the new
            // one.
            verts[c.cursor.currentVertex].cp1 = p1;
            PathVertex v(p3);
            v.cp2 = p2;
            verts.append(v);
            path->prims.edit().append(PathPrim{PathPrim::Cubic, c.cursor.currentVertex, k});
        }
        c.cursor.currentVertex = k;
        c.cursor.currentPoint = p3;
        return ContentStep::Clear;
    }

    // "v" takes the current point as its first handle, "y" its end as the second.
    static ContentStep curveWithOneHandle(ContentCall &c)
    {
        PathShape *path = pathInProgress(c.cursor);
        if (!path)
            return ContentStep::Clear;
        QVector<PathVertex> &verts = path->verts.edit();
        const Point2 handle = c.ai.mapPoint(operand(c.ops, 0), operand(c.ops, 1));
        const Point2 end = c.ai.mapPoint(operand(c.ops, 2), operand(c.ops, 3));
        PathVertex v(end);
        if (c.first == 'v' || c.first == 'V') {
            verts[c.cursor.currentVertex].cp1 = verts[c.cursor.currentVertex].pos;
            v.cp2 = handle;
        } else {
            verts[c.cursor.currentVertex].cp1 = handle;
            v.cp2 = end;
        }
        verts.append(v);
        path->prims.edit().append(PathPrim{PathPrim::Cubic, c.cursor.currentVertex, verts.size() - 1});
        c.cursor.currentVertex = verts.size() - 1;
        c.cursor.currentPoint = end;
        return ContentStep::Clear;
    }
};

namespace {

using ContentHandler = ContentStep (*)(ContentCall &);

// How many operands an operator needs; with fewer (or, for an exact count, other) it does
// nothing.
struct ContentOperands
{
    int count = 0;
    bool exact = false;
    // exactly(2) turns away three operands as well as one, while atLeast(3) takes five. Handlers
    // that count from index 0 or back from n rely on this check, which runLine makes before the
    // call.
    constexpr bool met(int n) const { return exact ? n == count : n >= count; }
};

constexpr ContentOperands AnyOperands{0, false};
constexpr ContentOperands exactly(int count) { return {count, true}; }
constexpr ContentOperands atLeast(int count) { return {count, false}; }

struct ContentOperator
{
    std::string_view name;
    ContentOperands operands;
    ContentHandler handler;
    // What is left on the stack when the operands do not fit.
    ContentStep whenUnmet = ContentStep::Clear;
};

using Ops = AIContentOperators;

// The PDF and Illustrator operators by name, in byte order for the search.
constexpr ContentOperator ContentOperators[] = {
    {"*", AnyOperands, &Ops::discardPaths},
    // Marked content tags what it holds; content on a layer that is off is left out.
    {"BDC", AnyOperands, &Ops::beginMarkedContent},
    {"BMC", AnyOperands, &Ops::beginMarkedContent},
    {"BT", AnyOperands, &Ops::textBlock},
    // A compatibility section only asks to pass over operators not known: what it holds is read.
    {"BX", AnyOperands, &Ops::ignore},
    {"C", exactly(6), &Ops::curveTo},
    {"CS", exactly(1), &Ops::colorSpace},
    {"Do", atLeast(1), &Ops::placeXObject},
    {"EMC", AnyOperands, &Ops::endMarkedContent},
    {"ET", AnyOperands, &Ops::textBlock},
    {"EX", AnyOperands, &Ops::ignore},
    {"G", atLeast(1), &Ops::gray},
    {"K", exactly(4), &Ops::cmyk, ContentStep::Keep},
    {"L", exactly(2), &Ops::lineTo},
    {"LB", AnyOperands, &Ops::endLayer},
    {"Lb", atLeast(3), &Ops::beginLayer},
    {"Q", AnyOperands, &Ops::restoreState},
    {"RG", atLeast(3), &Ops::rgb},
    {"SC", AnyOperands, &Ops::spaceColor},
    {"SCN", AnyOperands, &Ops::spaceColor},
    {"TJ", AnyOperands, &Ops::showText},
    {"TO", AnyOperands, &Ops::textObject},
    {"Tf", atLeast(2), &Ops::font},
    {"Tj", AnyOperands, &Ops::showText},
    {"To", AnyOperands, &Ops::textObject},
    {"Tr", atLeast(1), &Ops::textRenderMode},
    {"V", exactly(4), &Ops::curveWithOneHandle},
    {"W", AnyOperands, &Ops::clipPath},
    {"W*", AnyOperands, &Ops::clipPath},
    {"XA", atLeast(3), &Ops::customRgb},
    {"XI", atLeast(17), &Ops::rasterImage},
    {"XK", atLeast(4), &Ops::customCmyk},
    // The fill rule of Illustrator 5; nothing to keep.
    {"XR", AnyOperands, &Ops::ignore},
    {"XX", atLeast(1), &Ops::customColor},
    {"Xa", atLeast(3), &Ops::customRgb},
    {"Xk", atLeast(4), &Ops::customCmyk},
    {"Xx", atLeast(1), &Ops::customColor},
    {"Y", exactly(4), &Ops::curveWithOneHandle},
    {"c", exactly(6), &Ops::curveTo},
    {"cm", atLeast(6), &Ops::concatMatrix},
    {"cs", exactly(1), &Ops::colorSpace},
    {"curveto", exactly(6), &Ops::curveTo},
    {"g", atLeast(1), &Ops::gray},
    {"h", AnyOperands, &Ops::paintPath},
    {"k", exactly(4), &Ops::cmyk, ContentStep::Keep},
    {"l", exactly(2), &Ops::lineTo},
    {"m", exactly(2), &Ops::moveTo},
    {"q", AnyOperands, &Ops::saveState},
    {"re", atLeast(4), &Ops::rectangle},
    {"rg", atLeast(3), &Ops::rgb},
    {"sc", AnyOperands, &Ops::spaceColor},
    {"scn", AnyOperands, &Ops::spaceColor},
    {"sh", exactly(1), &Ops::shading},
    {"v", exactly(4), &Ops::curveWithOneHandle},
    {"y", exactly(4), &Ops::curveWithOneHandle},
};

// Checked at compile time. Strictly rising names also rule out doubles, and upper-case letters
// come before lower-case ones: "TO", "Tf", "Tj", "To".
constexpr bool contentOperatorsAscend()
{
    for (size_t i = 1; i < std::size(ContentOperators); ++i)
        if (!(ContentOperators[i - 1].name < ContentOperators[i].name))
            return false;
    return true;
}
static_assert(contentOperatorsAscend(), "the operator table is searched by halving: keep it in byte order");

// Operators not named above, by their letter after a leading '*': the groups, the paint and
// close operators, the end of a compound ("E…"), and the path discards.
constexpr struct { char first; ContentHandler handler; } ContentFamilies[] = {
    {'B', &Ops::paintPath}, {'E', &Ops::keepOperands}, {'F', &Ops::paintPath}, {'N', &Ops::discardPaths},
    {'S', &Ops::paintPath}, {'U', &Ops::group},        {'b', &Ops::paintPath}, {'f', &Ops::paintPath},
    {'n', &Ops::discardPaths}, {'s', &Ops::paintPath}, {'u', &Ops::group},
};

const ContentOperator *findContentOperator(const QByteArray &op)
{
    const std::string_view name(op.constData(), size_t(op.size()));
    const auto *end = std::end(ContentOperators);
    const auto *it = std::lower_bound(std::begin(ContentOperators), end, name,
                                      [](const ContentOperator &row, std::string_view key) { return row.name < key; });
    // lower_bound gives the first name not below the key, which may be another name or the end, so
    // it still has to be compared.
    return it != end && it->name == name ? it : nullptr;
}

// The table is searched first, so this sees words that have no row of their own. A letter without
// a family gives null, and runLine then drops the operands and does nothing else.
ContentHandler contentFamily(char first)
{
    for (const auto &family : ContentFamilies)
        if (family.first == first)
            return family.handler;
    return nullptr;
}

} // namespace

bool AITranslator::runLine(const QByteArray &line, ContentCursor &cursor, const PDFObject_Dictionary *resources)
{
    QList<QByteArray> tokens;
    splitPostScriptLine(line, tokens);
    int t = 0;
    // Inside a text block nothing is run up to "ET"; scanSkippedText just follows the font and the
    // render mode and notes text left out. Without an "ET" on this line the block goes on into the
    // next.
    if (inTextBlock) {
        const int et = tokens.indexOf("ET");
        scanSkippedText(tokens, 0, et < 0 ? tokens.size() : et, resources);
        if (et < 0)
            return true;
        inTextBlock = false;
        t = et + 1;
    }
    QList<QByteArray> &ops = operandStack;
    for (; t < tokens.size(); ++t) {
        QByteArray tok = tokens.at(t);
        if (tok.isEmpty())
            continue;
        const char head = tok.at(0);
        // A word that starts with a letter or an asterisk is an operator; numbers, names, strings
        // and brackets are operands.
        if (!(std::isalpha(static_cast<unsigned char>(head)) || head == '*')) {
            if (tok == ";") {
                ops.clear();
                continue;
            }
            // PDF's two text operators that are no words: they show a string as "Tj" does.
            if (isPdf && (tok == "'" || tok == "\"")) {
                if (textShows() && !contentHidden())
                    noteOperatorLeftOut(tok);
                ops.clear();
                continue;
            }
            if (tok.startsWith('(')) {
                // A string that came in several tokens is put together again with single spaces,
                // so "(a" and "b)" become one operand. Without a closing bracket it runs to the
                // end of the line.
                while (!tok.endsWith(')') && t + 1 < tokens.size())
                    tok += ' ' + tokens.at(++t);
            } else if (tok.startsWith('[')) {
                // Brackets are taken off so that an array's items stand on the stack one by one:
                // "[3 2]" leaves 3 and 2. A bracket alone becomes empty and is skipped below.
                tok.remove(0, 1);
            } else if (tok.endsWith(']')) {
                tok.chop(1);
            }
            if (tok.isEmpty())
                continue;
            // No operator takes more than a few operands; numbers without one must not pile up.
            if (ops.size() >= MaxOperands)
                ops.removeFirst();
            ops.append(tok);
            continue;
        }
        // For "*u" this is 'u', which finds the group family; the table is still searched with the
        // whole token.
        const char first = (head == '*' && tok.size() > 1) ? tok.at(1) : head;
        ContentCall call{*this, tok, first, !std::isupper(static_cast<unsigned char>(head)), int(ops.size()),
                         ops, cursor, resources};
        ContentStep step = ContentStep::Clear;
        // Full names come before first letters: "scn" starts with 's' and would otherwise paint a
        // path. A listed operator whose operands do not fit does not fall through to the family
        // either.
        if (const ContentOperator *row = findContentOperator(tok))
            step = row->operands.met(call.n) ? row->handler(call) : row->whenUnmet;
        else if (ContentHandler handler = contentFamily(first))
            step = handler(call);
        if (step == ContentStep::Fail)
            return false;
        if (step == ContentStep::Clear)
            ops.clear();
    }
    return true;
}

void AITranslator::scanSkippedText(const QList<QByteArray> &tokens, int from, int to,
                                   const PDFObject_Dictionary *resources)
{
    if (!isPdf)
        return;
    for (int i = from; i < to; ++i) {
        const QByteArray &tok = tokens.at(i);
        // The mode and the font are followed even in skipped text, since they bear on how a later
        // "Tj" is noted, in this block or after it. An operand is taken only from inside the
        // scanned range.
        if (tok == "Tr" && i > from)
            textRender = intOperand(tokens, i - 1);
        else if (tok == "Tf" && i - 2 >= from)
            selectFont(tokens.at(i - 2), resources);
        else if ((tok == "Tj" || tok == "TJ" || tok == "'" || tok == "\"") && textShows() && !contentHidden())
            noteOperatorLeftOut(tok);
    }
}

void AITranslator::noteOperatorLeftOut(const QByteArray &op)
{
    const bool text = op == "Tj" || op == "TJ" || op == "'" || op == "\"";
    // Three lists, because their notes are worded differently: ordinary text, Type 3 text and
    // other operators. An operator is listed once however often it occurs.
    QList<QByteArray> &list = !text ? operatorsLeftOut : type3Font ? type3TextLeftOut : textLeftOut;
    if (!list.contains(op))
        list << op;
}

void AITranslator::noteResourceMissing(const QByteArray &name)
{
    if (!contentHidden() && !resourcesMissing.contains(name))
        resourcesMissing << name;
}

void AITranslator::readOptionalContent(const PDFObject_Dictionary *catalog)
{
    layersOff.clear();
    const PDFObject_Dictionary *properties = pdfDictionary(dictEntry(catalog, "OCProperties", PDFKind_Dictionary));
    const PDFObject_Array *groups = pdfArray(dictEntry(properties, "OCGs", PDFKind_Array));
    const PDFObject_Dictionary *view = pdfDictionary(dictEntry(properties, "D", PDFKind_Dictionary));
    if (!groups || !view)
        return;
    // Only the groups the document lists have a state; the others show.
    QSet<const PDFObject *> listed;
    for (PDFObject *item : groups->items)
        if (const PDFObject *group = resolved(item))
            listed.insert(group);
    // Groups are told apart by the address of the resolved object, so layersOff holds pointers
    // into the document and is good for as long as those objects live.
    if (view->hasName("BaseState", "OFF"))
        layersOff = listed;
    auto apply = [&](const char *key, bool off) {
        if (const PDFObject_Array *states = pdfArray(dictEntry(view, key, PDFKind_Array)))
            for (PDFObject *item : states->items)
                if (const PDFObject *group = resolved(item); group && listed.contains(group)) {
                    if (off)
                        layersOff.insert(group);
                    else
                        layersOff.remove(group);
                }
    };
    // The order decides when a group stands in both lists: "ON" takes it out of the set, then
    // "OFF" puts it back, and it ends switched off.
    apply("ON", false);
    apply("OFF", true);
}

bool AITranslator::optionalContentShows(PDFObject *oc) const
{
    if (layersOff.isEmpty())
        return true;
    const PDFObject_Dictionary *dictionary = pdfDictionary(resolved(oc));
    if (!dictionary)
        return true;
    if (!dictionary->hasName("Type", "OCMD"))
        return !layersOff.contains(dictionary);
    // A membership dictionary: its groups under its policy, any one on by default.
    QVector<bool> on;
    PDFObject *members = resolved(dictionary->value("OCGs"));
    // "OCGs" may be a list or a single group. Items that do not resolve to a dictionary are passed
    // over, and if none is left the content shows.
    if (const PDFObject_Array *list = pdfArray(members)) {
        for (PDFObject *item : list->items)
            if (PDFObject *group = pdfDictionary(resolved(item)))
                on << !layersOff.contains(group);
    } else if (pdfDictionary(members)) {
        on << !layersOff.contains(members);
    }
    if (on.isEmpty())
        return true;
    // With one group on and one off both flags are true: "AllOn" gives false, "AnyOff" true,
    // "AllOff" false, and the default true.
    const bool anyOn = on.contains(true), anyOff = on.contains(false);
    if (dictionary->hasName("P", "AllOn"))
        return !anyOff;
    if (dictionary->hasName("P", "AnyOff"))
        return anyOff;
    if (dictionary->hasName("P", "AllOff"))
        return !anyOn;
    return anyOn;
}

void AITranslator::beginMarkedContent(const QList<QByteArray> &ops, const PDFObject_Dictionary *resources)
{
    bool hides = false;
    // Only the form "/OC /Name" concerns layers; other tags leave hides false.
    if (ops.size() == 2 && ops.at(0) == "/OC" && ops.at(1).startsWith('/'))
        hides = !optionalContentShows(resourceEntry(resources, "Properties", ops.at(1).mid(1)));
    // Pushed for content that hides nothing too, so that an "EMC" takes off the entry of its own
    // start. hiddenMarks counts the entries that hide, and nested ones add up.
    markedContent.append(hides);
    hiddenMarks += hides ? 1 : 0;
}

void AITranslator::endMarkedContent()
{
    // An "EMC" without its "BDC" ends nothing, nor one of the content that painted this form.
    if (markedContent.size() <= markedContentFloor)
        return;
    hiddenMarks -= markedContent.takeLast() ? 1 : 0;
}

void AITranslator::selectFont(const QByteArray &name, const PDFObject_Dictionary *resources)
{
    const PDFObject_Dictionary *font = pdfDictionary(resourceEntry(resources, "Font", name.mid(name.indexOf('/') + 1)));
    type3Font = font && font->hasName("Subtype", "Type3");
}

void AITranslator::addOperatorNotes()
{
    auto names = [](const QList<QByteArray> &ops) {
        QStringList out;
        for (const QByteArray &op : ops)
            out << QString::fromLatin1(op);
        return out.join(QLatin1String(", "));
    };
    QStringList notes;
    if (!textLeftOut.isEmpty())
        notes << QCoreApplication::translate("File_Import", "Text shown with %1 was left out: text is not imported "
                                                            "from PDF files. Convert the text to outlines in the "
                                                            "program that made the file to import it.")
                     .arg(names(textLeftOut));
    // Its glyphs are outlines already: there is nothing to convert.
    if (!type3TextLeftOut.isEmpty())
        notes << QCoreApplication::translate("File_Import", "Text drawn with a Type 3 font and shown with %1 was "
                                                            "left out: text is not imported from PDF files.")
                     .arg(names(type3TextLeftOut));
    // A note in its words for one or for several, naming what it is about.
    auto naming = [&](const QList<QByteArray> &items, const char *one, const char *several) {
        if (!items.isEmpty())
            notes << QCoreApplication::translate("File_Import", items.size() == 1 ? one : several).arg(names(items));
    };
    naming(operatorsLeftOut,
           QT_TRANSLATE_NOOP("File_Import", "What the operator %1 draws could not be imported and was left out."),
           QT_TRANSLATE_NOOP("File_Import", "What the operators %1 draw could not be imported and was left out."));
    naming(resourcesMissing,
           QT_TRANSLATE_NOOP("File_Import", "The file names %1 but does not hold it; what it would draw was left "
                                            "out."),
           QT_TRANSLATE_NOOP("File_Import", "The file names %1 but does not hold them; what they would draw was "
                                            "left out."));
    if (clippedPast > 0)
        notes << Translator::pastClipNote(clippedPast);
    if (hiddenLeftOut == 1)
        notes << QCoreApplication::translate("File_Import", "One shape on a layer that the file switches off was "
                                                            "left out.");
    else if (hiddenLeftOut > 1)
        notes << QCoreApplication::translate("File_Import", "%1 shapes on layers that the file switches off were "
                                                            "left out.")
                     .arg(hiddenLeftOut);
    // The lists are emptied below, but importNotes is not, so a note that an earlier call left
    // there is not added twice.
    for (const QString &note : qAsConst(notes))
        if (!importNotes.contains(note))
            importNotes << note;
    textLeftOut.clear();
    type3TextLeftOut.clear();
    operatorsLeftOut.clear();
    resourcesMissing.clear();
    hiddenLeftOut = 0;
    clippedPast = 0;
}

void AITranslator::takeClip()
{
    if (!clipPending)
        return;
    // Cleared at once: one "W" makes one clip. The outlines of the former clip are replaced, while
    // its box lives on in what narrowClip leaves.
    clipPending = false;
    clip.clear();
    QVector<PathShape *> outlines;
    for (PathShape *path : qAsConst(openPaths)) {
        if (path->prims.size() == 0)
            continue;
        // A clip is a closed area, as a fill is.
        auto *outline = static_cast<PathShape *>(path->clone());
        const int end = outline->prims.items().last().end;
        // A triangle given by a move and two lines ends at vertex 2, so a line from 2 to 0 is
        // added. The clone is changed, so the path itself can still be painted open.
        if (end >= 0 && end < outline->verts.size() && outline->verts[end].pos != outline->verts[0].pos)
            outline->prims.edit().append(PathPrim{PathPrim::Line, outline->verts.size() - 1, 0});
        outlines << outline;
        // The shared pointer owns the clone from here on; outlines just borrows it to measure the
        // bounds.
        clip << std::shared_ptr<const PathShape>(outline);
    }
    bool any = false;
    const Rect2 box = Shape::unionOfBounds(outlines, &any);
    // Without an outline to measure, the clip still narrows, to the default box, rather than
    // staying as wide as before.
    narrowClip(any ? box : Rect2());
}

void AITranslator::narrowClip(const Rect2 &box)
{
    // What is visible is what every clip in force leaves: the boxes intersect.
    if (!clipped) {
        clipBox = box;
    } else {
        // Spans of 0 to 10 and 6 to 20 leave 6 to 10, a width of 4. With 0 to 10 and 15 to 20 the
        // width would be -5 and is held at 0.
        const float left = std::max(clipBox.x, box.x), bottom = std::max(clipBox.y, box.y);
        const float right = std::min(clipBox.right(), box.right()), top = std::min(clipBox.top(), box.top());
        clipBox = Rect2(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
    }
    clipped = true;
}

// The shape is kept whole; the count feeds the note that addOperatorNotes writes. A null shape is
// not counted.
void AITranslator::noteClipped(Shape *shape)
{
    // Within a thousandth of a millimetre a shape on the clip's edge lies inside it.
    if (clipped && shape && !clipBox.contains(shape->boundingBox(), 0.001f))
        ++clippedPast;
}

void AITranslator::paint(const QByteArray &op, ContentCursor &cursor)
{
    const char first = (op.at(0) == '*' && op.size() > 1) ? op.at(1) : op.at(0);
    QColor colour = fillColor;
    // A path takes one colour, so an operator that fills and strokes has to choose: the fill
    // colour, unless that is white, when the stroke colour is taken.
    if (first == 'B' || first == 'b')
        colour = fillColor == QColor(255, 255, 255) ? strokeColor : fillColor;
    else if (first == 'S' || first == 's')
        colour = strokeColor;
    // "h" goes through the same loop but neither paints nor uses up the paths: they stay in
    // openPaths for the operator that follows.
    const bool closeOp = op == "h";
    const bool lower = std::islower(static_cast<unsigned char>(first)) != 0;
    const float autoClose = prefs() ? prefs()->dxfAutoClose : 0.01f;
    // Before the paths are closed, handed over or deleted below, since the clip is cloned from
    // them.
    if (!closeOp)
        takeClip();
    if (openPaths.isEmpty())
        return;
    // From here this copy stands for the paths: in the loop they are deleted or go to the current
    // group, except under "h".
    const QList<PathShape *> paths = openPaths;
    if (!closeOp)
        openPaths.clear();
    for (PathShape *path : paths) {
        if (path->prims.size() == 0) {
            if (!closeOp) {
                delete path;
                if (cursor.currentPath == path)
                    cursor.currentPath = nullptr;
            }
            continue;
        }
        QVector<PathVertex> &verts = path->verts.edit();
        QVector<PathPrim> &prims = path->prims.edit();
        const int e = prims.last().end;
        // An end that lies on the start is merged with it: vertex 0 takes over the arriving handle
        // and the last primitive ends at 0. A rectangle shrinks from vertices 0 to 4 to vertices 0
        // to 3. The merged vertex is removed only when it is the last one, as removing another
        // would shift the indexes that prims holds.
        if (e > 0 && e < verts.size() && verts[e].pos.distanceTo(verts[0].pos) <= autoClose) {
            verts[0].cp2 = verts[e].cp2;
            if (e == verts.size() - 1) {
                verts.removeLast();
                // After "h" drawing may go on from the closing point, which is now vertex 0.
                if (cursor.currentPath == path)
                    cursor.currentVertex = 0;
            }
            prims.last().end = 0;
        }
        const int end = prims.last().end;
        // Lower-case operators close the area with a straight line: "s" does, "S" leaves the path
        // open. A path merged above already ends at 0 and gets none.
        if (lower && end >= 0 && end < verts.size() && verts[end].pos != verts[0].pos)
            prims.append(PathPrim{PathPrim::Line, verts.size() - 1, 0});
        if (closeOp)
            continue;
        if ((inLayer && !layerImported) || !currentGroup) {
            delete path;
        } else if (contentHidden()) {
            ++hiddenLeftOut;
            delete path;
        } else {
            currentGroup->addChild(path, false);
            colorMap.addShape(colour, path);
            noteClipped(path);
        }
    }
    // The paths now belong to the group or are gone, so a segment without a new move must find no
    // path.
    if (!closeOp)
        cursor.currentPath = nullptr;
}

void AITranslator::setColorSpace(const QByteArray &name, const PDFObject_Dictionary *resources)
{
    // keepName is what colorSpaceName will hold: the device name itself, or the name of the
    // resource that stands for it. A space not known here changes nothing and gives false.
    auto device = [this](const QByteArray &space, const QByteArray &keepName) {
        if (space == "DeviceRGB") {
            colorComponents = 3;
            colorSpaceKind = 1;
        } else if (space == "DeviceGray") {
            colorComponents = 1;
            colorSpaceKind = 0;
        } else if (space == "DeviceCMYK") {
            colorComponents = 4;
            colorSpaceKind = 2;
        } else {
            return false;
        }
        colorSpaceName = keepName;
        return true;
    };
    if (device(name, name))
        return;
    PDFObject *entry = resourceEntry(resources, "ColorSpace", name);
    if (PDFObject_Array *array = pdfArray(entry)) {
        PDFObject_Name *kind = nullptr;
        PDFObject_Reference *ref = nullptr;
        for (PDFObject *item : array->items) {
            if (!kind)
                kind = pdfName(item);
            if (!ref)
                ref = pdfReference(item);
        }
        if (kind && kind->bytes == "ICCBased" && ref) {
            PDFObject_Stream *profile = pdfStream(object(ref->number));
            if (profile && profile->data.size() >= 20) {
                // Bytes 16 to 19 of an ICC profile header name its colour space, filled up with a
                // blank to four letters, hence "RGB " below. A shorter profile leaves the colour
                // space as it was.
                const QByteArray signature = profile->data.mid(16, 4);
                if (signature == "CMYK") {
                    colorComponents = 4;
                    colorSpaceKind = 2;
                    colorSpaceName = "CMYK";
                } else if (signature == "RGB ") {
                    colorComponents = 3;
                    colorSpaceKind = 1;
                    colorSpaceName = "RGB";
                } else if (signature == "GRAY") {
                    colorComponents = 1;
                    colorSpaceKind = 0;
                    colorSpaceName = "GRAY";
                }
            }
        }
    } else if (PDFObject_Name *plain = pdfName(entry)) {
        device(plain->bytes, name);
    }
}

PDFObject *AITranslator::resourceEntry(const PDFObject_Dictionary *resources, const QByteArray &category,
                                       const QByteArray &name)
{
    // resources is the page's or form's dictionary, which holds "Resources", whereas
    // outerResources holds the inner dictionaries themselves; both end in this search.
    auto find = [&](const PDFObject_Dictionary *res) -> PDFObject * {
        const PDFObject_Dictionary *names = pdfDictionary(dictEntry(res, category, PDFKind_Dictionary));
        return names ? resolved(names->value(name)) : nullptr;
    };
    if (PDFObject *entry = find(pdfDictionary(dictEntry(resources, "Resources", PDFKind_Dictionary))))
        return entry;
    // Files of PDF 1.1 keep a form's names in the page's resources.
    for (int i = outerResources.size() - 1; i >= 0; --i)
        if (PDFObject *entry = find(outerResources.at(i)))
            return entry;
    return nullptr;
}

void AITranslator::paintXObject(const QByteArray &name, const PDFObject_Dictionary *resources)
{
    PDFObject_Stream *stream = pdfStream(resourceEntry(resources, "XObject", name));
    if (!stream || !stream->dictionary) {
        noteResourceMissing(name);
        return;
    }
    if (!currentGroup)
        return;
    // A form or picture of a layer that is off is left out with what it holds.
    const bool shows = optionalContentShows(stream->dictionary->value("OC"));
    if (stream->dictionary->hasName("Subtype", "Form")) {
        // Counted rather than flagged, because a hidden form may paint further hidden forms; the
        // same test lowers the count again afterwards.
        hiddenForms += shows ? 0 : 1;
        runForm(stream, resources);
        hiddenForms -= shows ? 0 : 1;
    } else if (stream->dictionary->hasName("Subtype", "Image") && (!shows || contentHidden())) {
        ++hiddenLeftOut;
    } else if (stream->dictionary->hasName("Subtype", "Image")) {
        // Data a filter could not undo is no picture; that, and JPEG or fax data the image
        // readers refused, are said.
        const QList<QByteArray> filters = stream->filterNames();
        // Data that was not decoded is not handed on; the null shape then leads to one of the
        // notes below.
        Shape *shape = stream->decoded ? importImageXObject(stream->dictionary, stream->data) : nullptr;
        if (shape) {
            currentGroup->addChild(shape, false);
            noteClipped(shape);
        } else if (!stream->decoded || filters.contains("DCTDecode") || filters.contains("CCITTFaxDecode")) {
            notePictureLeftOut(filters);
        } else {
            noteRawPictureLeftOut(stream->dictionary);
        }
    }
}

void AITranslator::runForm(PDFObject_Stream *stream, const PDFObject_Dictionary *painter)
{
    // A form that paints itself, or forms nested without end, stop here.
    if (formDepth >= MaxFormDepth || formsRunning.contains(stream))
        return;
    // Forms painting forms several times over could multiply without end.
    formBytesRun += stream->data.size();
    // Each painting adds the form's full size: a form of 1 MB painted 20 times counts as 20 MB.
    // Both totals run on through nested forms and are not lowered when a form ends.
    if (formBytesRun > pdfLimits().maxInflatedBytes || ++formRuns > MaxFormRuns)
        return;
    auto *g = new GroupShape;
    currentGroup->addChild(g, true);
    currentGroup = g;
    ++formDepth;
    formsRunning.insert(stream);
    // The form must not take operands that belong to its painter; the copy is put back at the end.
    const QList<QByteArray> saved = operandStack;
    operandStack.clear();
    // The form draws in its own state: its matrix first, then the page's; what it changes of
    // the state, and a "Q" it has no "q" for, end with it.
    const Transform2 savedCtm = ctm, savedPageCtm = pageCtm;
    const ClipOutlines savedClip = clip;
    const bool savedClipped = clipped;
    const Rect2 savedClipBox = clipBox;
    const int savedTextRender = textRender;
    const bool savedType3Font = type3Font;
    const int savedFloor = markedContentFloor;
    // Marks open at this point belong to the painter, and with the floor raised endMarkedContent
    // does not close them.
    markedContentFloor = markedContent.size();
    // Names the form's resources lack are looked up in the painter's.
    const PDFObject_Dictionary *painterResources = pdfDictionary(dictEntry(painter, "Resources", PDFKind_Dictionary));
    if (painterResources)
        outerResources.append(painterResources);
    QVector<ContentState> savedStack;
    // The form starts with an empty stack while the painter's states wait in savedStack.
    std::swap(savedStack, stateStack);
    float m[6];
    // Without six readable numbers, or with one that is not finite, the form is drawn with the
    // painter's matrix alone.
    if (pdfNumbers(pdfArray(dictEntry(stream->dictionary, "Matrix", PDFKind_Array)), 6, m)) {
        const Transform2 matrix(m[0], m[1], m[2], m[3], m[4], m[5]);
        if (transformIsFinite(matrix))
            ctm = matrix * ctm;
    }
    // Set after the form's matrix went in, because restoreState falls back to it.
    pageCtm = ctm;
    clipPending = false;
    // The form's box clips what it draws, as any clip does: not applied, only counted.
    if (pdfNumbers(pdfArray(dictEntry(stream->dictionary, "BBox", PDFKind_Array)), 4, m)) {
        // Four corners are needed, since under a turned matrix two opposite ones need not span the
        // area: a unit square turned by 45 degrees is 1.41 wide, but the ends of one diagonal have
        // the same x.
        const Point2 corners[4] = {mapPoint(m[0], m[1]), mapPoint(m[2], m[1]), mapPoint(m[2], m[3]),
                                   mapPoint(m[0], m[3])};
        Rect2 box(corners[0]);
        for (const Point2 &p : corners)
            box.include(p);
        narrowClip(box);
    }
    runContentStream(stream->dictionary, stream->data, 0);
    ctm = savedCtm;
    pageCtm = savedPageCtm;
    clip = savedClip;
    clipped = savedClipped;
    clipBox = savedClipBox;
    clipPending = false;
    textRender = savedTextRender;
    type3Font = savedType3Font;
    // Marks the form left open are ended here, so that hiddenMarks returns to its old value. The
    // loop needs the form's floor, which is therefore restored after it.
    while (markedContent.size() > markedContentFloor)
        endMarkedContent();
    markedContentFloor = savedFloor;
    if (painterResources)
        outerResources.removeLast();
    stateStack = savedStack;
    operandStack = saved;
    formsRunning.remove(stream);
    --formDepth;
    GroupShape *parent = currentGroup ? static_cast<GroupShape *>(currentGroup->parent) : nullptr;
    // A form that painted nothing leaves no empty group, whose box would reach the origin.
    if (currentGroup == g && g->childCount() == 0 && parent) {
        parent->removeChild(g, true);
        delete g;
    }
    currentGroup = parent ? parent : rootGroup;
}

bool AITranslator::paintShading(const QByteArray &name, const PDFObject_Dictionary *resources)
{
    // A shading fills the clip; with none it would fill the whole page, which is no shape.
    if (clip.isEmpty() || !currentGroup)
        return false;
    PDFObject *entry = resourceEntry(resources, "Shading", name);
    // Mesh shadings are streams; the others dictionaries.
    const PDFObject_Dictionary *shading = pdfDictionary(entry);
    if (PDFObject_Stream *s = pdfStream(entry))
        shading = s->dictionary;
    // A shading that is not there paints nothing, as in other readers, and is said.
    if (!shading) {
        noteResourceMissing(name);
        return true;
    }
    if (inLayer && !layerImported)
        return true;
    if (contentHidden()) {
        // The count goes by outlines, as each would have become a shape.
        hiddenLeftOut += clip.size();
        return true;
    }
    const QColor colour = shadingColor(shading);
    // Each outline of the clip becomes a shape of its own, charged by its size: four vertices and
    // four primitives cost eight times the size of a PathVertex.
    for (const std::shared_ptr<const PathShape> &outline : qAsConst(clip)) {
        // A clip of many outlines filled over and over must stay within the import's budget.
        if (!budget->take(qint64(outline->verts.size() + outline->prims.size()) * qint64(sizeof(PathVertex)))) {
            budget->refuse();
            return true;
        }
        // The outlines are shared and constant, so the group gets a copy that it can own.
        auto *path = static_cast<PathShape *>(outline->clone());
        currentGroup->addChild(path, false);
        colorMap.addShape(colour, path);
    }
    return true;
}

namespace {

// The first value a shading function gives (its colour at the start of the shading), one
// number per output, or none when the function is of a kind not read here.
QVector<float> shadingFunctionStart(const AITranslator &ai, PDFObject *function, int depth = 0)
{
    if (PDFObject_Reference *ref = pdfReference(function))
        function = ai.object(ref->number);
    const PDFObject_Stream *stream = pdfStream(function);
    const PDFObject_Dictionary *d = stream ? stream->dictionary : pdfDictionary(function);
    // A stitching function may name itself as its first part; the depth limit ends that.
    if (!d || depth > 8)
        return {};
    bool ok = false;
    const float type = pdfNumber(d->value("FunctionType"), &ok);
    if (!ok)
        return {};
    if (type == 2) {
        // Exponential interpolation: C0 at the start, [0] when the key is missing.
        const PDFObject_Array *c0 = pdfArray(ai.dictEntry(d, "C0", PDFKind_Array));
        if (!c0)
            return {0.0f};
        QVector<float> out(c0->items.size());
        // One entry that is no number makes the whole colour unreadable, and shadingColor falls
        // back to black.
        return pdfNumbers(c0, out.size(), out.data()) ? out : QVector<float>();
    }
    if (type == 3) {
        // Stitching: the first of the functions it stitches.
        const PDFObject_Array *parts = pdfArray(ai.dictEntry(d, "Functions", PDFKind_Array));
        return parts && !parts->items.isEmpty() ? shadingFunctionStart(ai, parts->items.first(), depth + 1)
                                                : QVector<float>();
    }
    if (type == 0 && stream) {
        // Sampled, eight bits a sample: the first sample scaled to the output range.
        const PDFObject_Array *range = pdfArray(ai.dictEntry(d, "Range", PDFKind_Array));
        const int outputs = range ? range->items.size() / 2 : 0;
        if (pdfNumber(d->value("BitsPerSample"), &ok) != 8.0f || !ok || outputs <= 0
            || stream->data.size() < outputs)
            return {};
        QVector<float> r(outputs * 2);
        if (!pdfNumbers(range, r.size(), r.data()))
            return {};
        QVector<float> out(outputs);
        // The byte runs from the low to the high end of the range: 51 is 0.2 of 255, which in a
        // range of -1 to 1 gives -0.6.
        for (int i = 0; i < outputs; ++i)
            out[i] = r[2 * i] + quint8(stream->data.at(i)) / 255.0f * (r[2 * i + 1] - r[2 * i]);
        return out;
    }
    return {};
}

} // namespace

QColor AITranslator::shadingColor(const PDFObject_Dictionary *shading)
{
    // The colour space family, and for an ICC profile its component count.
    QByteArray family;
    int components = 0;
    PDFObject *space = shading->value("ColorSpace");
    if (PDFObject_Reference *ref = pdfReference(space))
        space = object(ref->number);
    if (const PDFObject_Name *n = pdfName(space)) {
        family = n->bytes;
    } else if (const PDFObject_Array *a = pdfArray(space)) {
        if (const PDFObject_Name *n = pdfName(a->items.value(0)))
            family = n->bytes;
        if (family == "ICCBased") {
            PDFObject *profile = a->items.value(1);
            if (PDFObject_Reference *ref = pdfReference(profile))
                profile = object(ref->number);
            const PDFObject_Stream *s = pdfStream(profile);
            bool ok = false;
            const float n = s && s->dictionary ? pdfNumber(s->dictionary->value("N"), &ok) : 0.0f;
            // Another count is not accepted and leaves 0, which ends in black below.
            components = n == 1.0f || n == 3.0f || n == 4.0f ? int(n) : 0;
        }
    }
    // A family such as Separation keeps 0 components and so comes out black.
    if (family == "DeviceGray" || family == "CalGray")
        components = 1;
    else if (family == "DeviceRGB" || family == "CalRGB")
        components = 3;
    else if (family == "DeviceCMYK")
        components = 4;
    // One function for all components, or one for each.
    QVector<float> start;
    PDFObject *function = shading->value("Function");
    if (PDFObject_Reference *ref = pdfReference(function))
        function = object(ref->number);
    if (const PDFObject_Array *each = pdfArray(function)) {
        for (PDFObject *f : each->items) {
            // One value is taken from each function. An unreadable one ends the loop, so start
            // stays too short: RGB with a bad second function has one value of three and gives
            // black.
            const QVector<float> v = shadingFunctionStart(*this, f);
            if (v.isEmpty())
                break;
            start << v.first();
        }
    } else {
        start = shadingFunctionStart(*this, function);
    }
    // What cannot be read is black.
    if (components <= 0 || start.size() < components)
        return QColor(0, 0, 0);
    // std::clamp passes a NaN on, and rounding that gives no defined number, so it is made 0 here.
    for (float &v : start)
        v = std::isfinite(v) ? v : 0.0f;
    if (components == 1)
        return grayColor(start[0]);
    if (components == 3)
        return rgbColor(start[0], start[1], start[2]);
    return cmykColor(start[0], start[1], start[2], start[3]);
}

void AITranslator::readRasterImage()
{
    const QList<QByteArray> &ops = operandStack;
    // runLine has taken the brackets off the matrix, so its six numbers are operands 0 to 5, and
    // the table's demand for 17 operands covers index 16.
    const Transform2 matrix(operand(ops, 0), operand(ops, 1), operand(ops, 2), operand(ops, 3), operand(ops, 4),
                            operand(ops, 5));
    const qint64 width = intOperand(ops, 10);
    const qint64 height = intOperand(ops, 11);
    const qint64 bits = intOperand(ops, 12);
    const int type = intOperand(ops, 13);
    const int alpha = intOperand(ops, 14);
    const int encoding = intOperand(ops, 16);
    const qint64 channels = type == 3 ? 3 : type == 4 ? 4 : 1;

    QByteArray bytes;
    if (encoding == 0) {
        QByteArray line;
        qint64 start = 0;
        while (pos < size) {
            readLineAt(line, start);
            if (line.startsWith("%%EndData"))
                break;
            // A hex line gives at most half its length in bytes; checked before it is added.
            if (qint64(bytes.size()) + line.size() / 2 + 1 > budget->streamLimit()) {
                budget->refuse();
                return;
            }
            // mid(1) leaves out the character in front of the line's hex digits, and fromHex
            // passes over what is no hex digit.
            bytes.append(QByteArray::fromHex(line.mid(1)));
        }
    } else if (encoding == 1 && pos < endDataAbsentFrom) {
        // A search that found no end marker is remembered in endDataAbsentFrom, and pictures from
        // there on are not searched for. Otherwise a file with many pictures and no marker would
        // be scanned to its end for each one.
        const std::string_view view(data, size_t(size));
        const size_t found = size - pos > 9 ? view.find("%%EndData", size_t(pos)) : std::string_view::npos;
        if (found == std::string_view::npos)
            endDataAbsentFrom = pos;
        if (found != std::string_view::npos && qint64(found) <= size - 9) {
            if (!budget->take(qint64(found) - pos))
                return;
            bytes = QByteArray(data + pos, int(qint64(found) - pos));
            // The marker is nine characters long; reading goes on right behind it.
            pos = qint64(found) + 9;
            inRasterData = false;
        }
    }
    // Sizes in 64 bits: a hostile header must neither overflow the check nor allocate an image
    // larger than the pixel limit.
    if (type != 1 && type != 3 && type != 4)
        return;
    // intOperand holds both sides to 1e9, so their product of at most 1e18 fits 64 bits. The check
    // below multiplies by up to 64 more and therefore comes after the pixel limit.
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 16 || width * height > pdfLimits().maxImagePixels)
        return;
    // A picture of 100 by 50 pixels with three channels of 8 bits needs 15000 bytes.
    if (qint64(bytes.size()) < channels * bits * height * width / 8)
        return;
    if (DebugLogging()) {
        qDebug() << "valid format: ct" << type;
        qDebug() << "w" << width << "h" << height << "ch" << channels << "bpp" << bits << "al" << alpha;
    }
    if (!budget->take(width * height))
        return;
    QImage image(int(width), int(height), QImage::Format_Grayscale8);
    if (image.isNull())
        return;
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    const quint8 *p = reinterpret_cast<const quint8 *>(bytes.constData());
    const qint64 total = bytes.size();
    qint64 at = 0;
    // The size check counts bits without row padding: 10 by 3 pixels of one bit pass with 3 bytes,
    // while the rows take 6. Reads past the data give 0.
    auto byte = [&](qint64 i) -> quint8 { return i < total ? p[i] : 0; };
    for (int row = 0; row < int(height); ++row) {
        uchar *out = image.scanLine(row);
        if (type == 1 && bits == 1) {
            // The highest bit is the leftmost pixel: pixel 10 is in byte 1 under the mask 0x20. A
            // set bit is white. Rows start on a whole byte, so a width of 10 moves on by 2.
            for (int x = 0; x < int(width); ++x)
                out[x] = (byte(at + x / 8) & (0x80 >> (x % 8))) ? 255 : 0;
            at += (width + 7) / 8;
        } else if (type == 1) {
            for (int x = 0; x < int(width); ++x)
                out[x] = byte(at++);
        } else if (type == 3) {
            for (int x = 0; x < int(width); ++x, at += 3)
                out[x] = quint8(rgbToGray(byte(at), byte(at + 1), byte(at + 2)));
        } else {
            for (int x = 0; x < int(width); ++x, at += 4)
                out[x] = quint8(cmykToGray(byte(at), byte(at + 1), byte(at + 2), byte(at + 3)));
        }
    }
    // Tested after the data was read, so that pos stands behind the picture even when it is not
    // wanted.
    if ((inLayer && !layerImported) || !currentGroup)
        return;
    auto shape = std::make_unique<BitmapShape>();
    shape->cutSetting = layerCutSetting(0, true);
    if (!shape->setImage(image, false, false, false))
        return;
    // The shape's centred frame to the image's pixel rows from the top, then the image matrix
    // in points, then millimetres on the bed.
    const Point2 sign = mirrorSign();
    // With halfHeight 5 the top edge at y 5 goes to 0 and the bottom edge at -5 to 10; for 20 rows
    // the scale of 2 makes that 0 to 20.
    Transform2 t(1, 0, 0, -1, 0, 0);
    t.translate(Point2(shape->halfWidth, shape->halfHeight));
    if (shape->halfWidth > 0 && shape->halfHeight > 0)
        t.scale(float(width) / (2 * shape->halfWidth), float(height) / (2 * shape->halfHeight));
    t = t * matrix;
    t.scale(sign.x * PointMm, sign.y * PointMm);
    t.translate(origin);
    if (!transformIsFinite(t))
        return;
    shape->setTransform(t);
    noteClipped(shape.get());
    // The group takes ownership here; on the earlier returns the unique_ptr deletes the shape.
    currentGroup->addChild(shape.release(), true);
}
