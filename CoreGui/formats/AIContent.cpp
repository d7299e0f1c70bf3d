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

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

constexpr float SamePoint = 0.0025f;
constexpr int MaxOperands = 65536;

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
    auto one = [k](float v) { return component(1.0f - (v * (1.0f - k) + k)); };
    return QColor(one(c), one(m), one(y));
}

bool transformIsFinite(const Transform2 &t)
{
    return std::isfinite(t.m11) && std::isfinite(t.m12) && std::isfinite(t.m21) && std::isfinite(t.m22)
           && std::isfinite(t.dx) && std::isfinite(t.dy);
}

bool isPaintOperator(const QByteArray &op, char first)
{
    switch (first) {
    case 'F': case 'b': case 'f': case 'S': case 's':
        return true;
    case 'B':
        return op != "BT";
    default:
        return false;
    }
}

} // namespace

Point2 AITranslator::mapPoint(float x, float y) const
{
    const Point2 sign = mirrorSign();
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
    while (offset >= 0 && offset < n) {
        qint64 end = offset;
        while (end < n && c[end] != '\n' && c[end] != '\r')
            ++end;
        QByteArray line(c + offset, int(end - offset));
        offset = end;
        if (offset < n)
            offset += (c[offset] == '\r' && offset + 1 < n && c[offset + 1] == '\n') ? 2 : 1;
        while (!line.isEmpty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.chop(1);
        const int blank = line.lastIndexOf(' ');
        const QByteArray last = blank < 0 ? line : line.mid(blank + 1);
        if (last == "BDC" || last == "EMC")
            continue;
        if (last == "BI") {
            readInlineImage(resources, content, offset);
            continue;
        }
        runLine(line, cursor, resources);
    }
}

bool AITranslator::runLine(const QByteArray &line, ContentCursor &cursor, const PDFObject_Dictionary *resources)
{
    QList<QByteArray> tokens;
    splitPostScriptLine(line, tokens);
    int t = 0;
    if (!tokens.isEmpty() && tokens.first() == "BX") {
        const int ex = tokens.indexOf("EX");
        t = ex < 0 ? tokens.size() : ex + 1;
    } else if (inTextBlock) {
        const int et = tokens.indexOf("ET");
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
        if (!(std::isalpha(static_cast<unsigned char>(head)) || head == '*')) {
            if (tok == ";") {
                ops.clear();
                continue;
            }
            if (tok.startsWith('(')) {
                while (!tok.endsWith(')') && t + 1 < tokens.size())
                    tok += ' ' + tokens.at(++t);
            } else if (tok.startsWith('[')) {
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
        const QByteArray op = tok;
        const char first = (head == '*' && op.size() > 1) ? op.at(1) : head;
        const bool fill = !std::isupper(static_cast<unsigned char>(head));
        const int n = ops.size();
        bool keep = false;

        if (op == "*") {
            qDeleteAll(openPaths);
            openPaths.clear();
            cursor.currentPath = nullptr;
        } else if (op == "m" || op == "re") {
            const bool rect = op == "re";
            if ((!rect && n == 2) || (rect && n >= 4)) {
                if (!cursor.currentPath || cursor.currentPath->prims.size() > 0) {
                    cursor.currentPath = new PathShape;
                    openPaths.append(cursor.currentPath);
                } else {
                    cursor.currentPath->verts.edit().clear();
                }
                QVector<PathVertex> &verts = cursor.currentPath->verts.edit();
                if (!rect) {
                    cursor.currentPoint = mapPoint(operand(ops, 0), operand(ops, 1));
                    cursor.currentVertex = verts.size();
                    verts.append(PathVertex(cursor.currentPoint));
                } else {
                    const float x = operand(ops, 0), y = operand(ops, 1), w = operand(ops, 2), h = operand(ops, 3);
                    const Point2 corners[5] = {mapPoint(x, y), mapPoint(x + w, y), mapPoint(x + w, y + h),
                                               mapPoint(x, y + h), mapPoint(x, y)};
                    // The vertices of a path without primitives were removed above.
                    for (const Point2 &p : corners)
                        verts.append(PathVertex(p));
                    QVector<PathPrim> &prims = cursor.currentPath->prims.edit();
                    for (int i = 0; i < 4; ++i)
                        prims.append(PathPrim{PathPrim::Line, i, i + 1});
                    cursor.currentPoint = corners[4];
                    cursor.currentVertex = 4;
                }
            }
        } else if (op == "cm") {
            if (n >= 6) {
                const Transform2 m(operand(ops, n - 6), operand(ops, n - 5), operand(ops, n - 4), operand(ops, n - 3),
                                   operand(ops, n - 2), operand(ops, n - 1));
                ctm = m * ctm;
            }
        } else if (op == "cs" || op == "CS") {
            if (n == 1)
                setColorSpace(ops.at(0).mid(1), resources);
        } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
            QColor colour(0, 0, 0);
            if (colorSpaceKind == 1 && n >= 3)
                colour = rgbColor(operand(ops, 0), operand(ops, 1), operand(ops, 2));
            else if (colorSpaceKind == 1 && n >= 1)
                colour = grayColor(operand(ops, 0));
            else if (colorSpaceKind == 2 && n >= 4)
                colour = cmykColor(operand(ops, 0), operand(ops, 1), operand(ops, 2), operand(ops, 3));
            else if (colorSpaceKind == 0 && n >= 1)
                colour = grayColor(operand(ops, 0));
            setColor(fill, colour);
        } else if (op == "rg" || op == "RG") {
            if (n >= 3)
                setColor(fill, rgbColor(operand(ops, n - 3), operand(ops, n - 2), operand(ops, n - 1)));
        } else if (op == "Xa" || op == "XA") {
            if (n >= 3)
                setColor(op == "Xa", rgbColor(operand(ops, n - 3), operand(ops, n - 2), operand(ops, n - 1)));
        } else if (op == "Xk" || op == "XK") {
            if (n >= 4)
                setColor(op == "Xk", cmykColor(operand(ops, 0), operand(ops, 1), operand(ops, 2), operand(ops, 3)));
        } else if (op == "Xx" || op == "XX") {
            if (n >= 1) {
                const int type = intOperand(ops, n - 1);
                QColor colour(0, 0, 0);
                if (type == 1 && n >= 7)
                    colour = rgbColor(operand(ops, n - 6), operand(ops, n - 5), operand(ops, n - 4));
                else if (type == 0 && n >= 4)
                    colour = cmykColor(operand(ops, 0), operand(ops, 1), operand(ops, 2), operand(ops, 3));
                setColor(op == "Xx", colour);
            }
        } else if (op == "XI") {
            if (n >= 17)
                readRasterImage();
        } else if (op == "XR") {
            // The fill rule of Illustrator 5; nothing to keep.
        } else if (op == "Do") {
            if (n >= 1) {
                const QByteArray name = ops.at(0).mid(ops.at(0).indexOf('/') + 1);
                ops.removeFirst();
                paintXObject(name, resources);
                // The form may have painted or dropped the path this line was building.
                if (cursor.currentPath && !openPaths.contains(cursor.currentPath))
                    cursor.currentPath = nullptr;
            }
        } else if (op == "Lb") {
            if (n >= 3) {
                inLayer = true;
                layerImported = intOperand(ops, 2) != 0;
                if (intOperand(ops, 0) == 0 && !(prefs() && prefs()->importHiddenAILayers))
                    layerImported = false;
            }
        } else if (op == "LB") {
            inLayer = false;
        } else if (op == "BT") {
            inTextBlock = true;
            keep = true;
        } else if (op == "ET") {
            inTextBlock = false;
            keep = true;
        } else if (op == "To") {
            skipTextObject = true;
        } else if (op == "TO") {
            skipTextObject = false;
        } else if (op == "q") {
            stateStack.append(ctm);
        } else if (op == "Q") {
            ctm = stateStack.isEmpty() ? Transform2() : stateStack.takeLast();
        } else if (first == 'u' || first == 'U') {
            keep = true;
            if (first == 'u') {
                if (!currentGroup) {
                    if (DebugLogging())
                        qDebug() << "no group to add to";
                    return false;
                }
                auto *g = new GroupShape;
                currentGroup->addChild(g, true);
                currentGroup = g;
            } else {
                GroupShape *g = currentGroup;
                if (!g)
                    return false;
                GroupShape *parent = static_cast<GroupShape *>(g->parent);
                if (g->childCount() == 0) {
                    if (!parent) {
                        if (DebugLogging())
                            qDebug() << "no group to remove from";
                        return false;
                    }
                    parent->removeChild(g, true);
                    delete g;
                }
                // Shapes painted after the outermost group has ended go to the root.
                currentGroup = parent ? parent : rootGroup;
            }
        } else if (op == "k" || op == "K") {
            if (n == 4)
                setColor(fill, cmykColor(operand(ops, 0), operand(ops, 1), operand(ops, 2), operand(ops, 3)));
            else
                keep = true;
        } else if (op == "g" || op == "G") {
            if (n >= 1)
                setColor(fill, grayColor(operand(ops, n - 1)));
        } else if (first == 'E') {
            keep = true;
        } else if (first == 'n' || first == 'N') {
            qDeleteAll(openPaths);
            openPaths.clear();
            cursor.currentPath = nullptr;
        } else if (op == "h" || op == "BX" || isPaintOperator(op, first)) {
            paint(op, cursor);
        } else if (cursor.currentPath && cursor.currentVertex >= 0
                   && cursor.currentVertex < cursor.currentPath->verts.size()) {
            PathShape *path = cursor.currentPath;
            if ((first == 'l' || first == 'L') && op.size() == 1 && n == 2) {
                const Point2 p = mapPoint(operand(ops, 0), operand(ops, 1));
                const Point2 at = path->verts[cursor.currentVertex].pos;
                if (p.distanceTo(at) > SamePoint) {
                    QVector<PathVertex> &verts = path->verts.edit();
                    verts.append(PathVertex(p));
                    path->prims.edit().append(PathPrim{PathPrim::Line, cursor.currentVertex, verts.size() - 1});
                    cursor.currentVertex = verts.size() - 1;
                    cursor.currentPoint = p;
                } else {
                    cursor.currentPoint = at;
                }
            } else if (((op == "c" || op == "C") || op == "curveto") && n == 6) {
                const Point2 p1 = mapPoint(operand(ops, 0), operand(ops, 1));
                const Point2 p2 = mapPoint(operand(ops, 2), operand(ops, 3));
                const Point2 p3 = mapPoint(operand(ops, 4), operand(ops, 5));
                const Point2 from = cursor.currentPoint;
                if (!(p1.distanceTo(from) <= SamePoint && p2.distanceTo(from) <= SamePoint
                      && p3.distanceTo(from) <= SamePoint)) {
                    QVector<PathVertex> &verts = path->verts.edit();
                    const int k = verts.size();
                    if (PointSegmentDistance(p1, from, p3) <= SamePoint && PointSegmentDistance(p2, from, p3) <= SamePoint) {
                        verts.append(PathVertex(p3));
                        path->prims.edit().append(PathPrim{PathPrim::Line, cursor.currentVertex, k});
                    } else {
                        verts[cursor.currentVertex].cp1 = p1;
                        PathVertex v(p3);
                        v.cp2 = p2;
                        verts.append(v);
                        path->prims.edit().append(PathPrim{PathPrim::Cubic, cursor.currentVertex, k});
                    }
                    cursor.currentVertex = k;
                    cursor.currentPoint = p3;
                }
            } else if ((op == "v" || op == "V" || op == "y" || op == "Y") && n == 4) {
                QVector<PathVertex> &verts = path->verts.edit();
                const Point2 c = mapPoint(operand(ops, 0), operand(ops, 1));
                const Point2 end = mapPoint(operand(ops, 2), operand(ops, 3));
                PathVertex v(end);
                if (first == 'v' || first == 'V') {
                    verts[cursor.currentVertex].cp1 = verts[cursor.currentVertex].pos;
                    v.cp2 = c;
                } else {
                    verts[cursor.currentVertex].cp1 = c;
                    v.cp2 = end;
                }
                verts.append(v);
                path->prims.edit().append(PathPrim{PathPrim::Cubic, cursor.currentVertex, verts.size() - 1});
                cursor.currentVertex = verts.size() - 1;
                cursor.currentPoint = end;
            }
        }
        if (!keep)
            ops.clear();
    }
    return true;
}

void AITranslator::paint(const QByteArray &op, ContentCursor &cursor)
{
    const char first = (op.at(0) == '*' && op.size() > 1) ? op.at(1) : op.at(0);
    QColor colour = fillColor;
    if (first == 'B' || first == 'b')
        colour = fillColor == QColor(255, 255, 255) ? strokeColor : fillColor;
    else if (first == 'S' || first == 's')
        colour = strokeColor;
    const bool closeOp = op == "h";
    const bool lower = std::islower(static_cast<unsigned char>(first)) != 0;
    const float autoClose = prefs() ? prefs()->dxfAutoClose : 0.01f;
    if (openPaths.isEmpty())
        return;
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
        if (e > 0 && e < verts.size() && verts[e].pos.distanceTo(verts[0].pos) <= autoClose) {
            verts[0].cp2 = verts[e].cp2;
            if (e == verts.size() - 1) {
                verts.removeLast();
                if (cursor.currentPath == path)
                    cursor.currentVertex = 0;
            }
            prims.last().end = 0;
        }
        const int end = prims.last().end;
        if (lower && end >= 0 && end < verts.size() && verts[end].pos != verts[0].pos)
            prims.append(PathPrim{PathPrim::Line, verts.size() - 1, 0});
        if (closeOp)
            continue;
        if ((inLayer && !layerImported) || !currentGroup) {
            delete path;
        } else {
            currentGroup->addChild(path, false);
            colorMap.addShape(colour, path);
        }
    }
    if (!closeOp)
        cursor.currentPath = nullptr;
}

void AITranslator::setColorSpace(const QByteArray &name, const PDFObject_Dictionary *resources)
{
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
    PDFObject_Dictionary *res = pdfDictionary(dictEntry(resources, "Resources", PDFKind_Dictionary));
    PDFObject_Dictionary *spaces = pdfDictionary(dictEntry(res, "ColorSpace", PDFKind_Dictionary));
    if (!spaces)
        return;
    PDFObject *entry = spaces->value(name);
    if (PDFObject_Reference *ref = pdfReference(entry))
        entry = object(ref->number);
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

void AITranslator::paintXObject(const QByteArray &name, const PDFObject_Dictionary *resources)
{
    PDFObject_Dictionary *res = pdfDictionary(dictEntry(resources, "Resources", PDFKind_Dictionary));
    if (!res) {
        PDFObject_Dictionary *catalog = findDictionary("Type", "Catalog");
        PDFObject_Dictionary *pages = pdfDictionary(dictEntry(catalog, "Pages", PDFKind_Dictionary));
        res = pdfDictionary(dictEntry(pages, "Resources", PDFKind_Dictionary));
    }
    PDFObject_Dictionary *xobjects = pdfDictionary(dictEntry(res, "XObject", PDFKind_Dictionary));
    PDFObject_Reference *ref = xobjects ? pdfReference(xobjects->value(name)) : nullptr;
    PDFObject_Stream *stream = ref ? pdfStream(object(ref->number)) : nullptr;
    if (!stream || !stream->dictionary || !currentGroup)
        return;
    if (stream->dictionary->hasName("Subtype", "Form")) {
        // A form that paints itself, or forms nested without end, stop here.
        if (formDepth >= MaxFormDepth || formsRunning.contains(stream))
            return;
        // Forms painting forms several times over could multiply without end.
        formBytesRun += stream->data.size();
        if (formBytesRun > pdfLimits().maxInflatedBytes || ++formRuns > MaxFormRuns)
            return;
        auto *g = new GroupShape;
        currentGroup->addChild(g, true);
        currentGroup = g;
        ++formDepth;
        formsRunning.insert(stream);
        const QList<QByteArray> saved = operandStack;
        operandStack.clear();
        runContentStream(stream->dictionary, stream->data, 0);
        operandStack = saved;
        formsRunning.remove(stream);
        --formDepth;
        GroupShape *parent = currentGroup ? static_cast<GroupShape *>(currentGroup->parent) : nullptr;
        currentGroup = parent ? parent : rootGroup;
    } else if (stream->dictionary->hasName("Subtype", "Image")) {
        if (Shape *shape = importImageXObject(stream->dictionary, stream->data))
            currentGroup->addChild(shape, false);
    }
}

void AITranslator::readRasterImage()
{
    const QList<QByteArray> &ops = operandStack;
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
            bytes.append(QByteArray::fromHex(line.mid(1)));
        }
    } else if (encoding == 1 && pos < endDataAbsentFrom) {
        const std::string_view view(data, size_t(size));
        const size_t found = size - pos > 9 ? view.find("%%EndData", size_t(pos)) : std::string_view::npos;
        if (found == std::string_view::npos)
            endDataAbsentFrom = pos;
        if (found != std::string_view::npos && qint64(found) <= size - 9) {
            if (!budget->take(qint64(found) - pos))
                return;
            bytes = QByteArray(data + pos, int(qint64(found) - pos));
            pos = qint64(found) + 9;
            inRasterData = false;
        }
    }
    // Sizes in 64 bits: a hostile header must neither overflow the check nor allocate an image
    // larger than the pixel limit.
    if (type != 1 && type != 3 && type != 4)
        return;
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 16 || width * height > pdfLimits().maxImagePixels)
        return;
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
    auto byte = [&](qint64 i) -> quint8 { return i < total ? p[i] : 0; };
    for (int row = 0; row < int(height); ++row) {
        uchar *out = image.scanLine(row);
        if (type == 1 && bits == 1) {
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
    if ((inLayer && !layerImported) || !currentGroup)
        return;
    auto shape = std::make_unique<BitmapShape>();
    shape->cutSetting = layerCutSetting(0, true);
    if (!shape->setImage(image, false, false, false))
        return;
    // The shape's centred frame to the image's pixel rows from the top, then the image matrix
    // in points, then millimetres on the bed.
    const Point2 sign = mirrorSign();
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
    currentGroup->addChild(shape.release(), true);
}
