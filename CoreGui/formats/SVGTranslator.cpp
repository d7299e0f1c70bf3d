#include "SVGTranslator.h"

#include "DebugLog.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDomDocument>
#include <QRegularExpression>
#include <QtDebug>

#include <cmath>

namespace {

QString localName(const QDomElement &e)
{
    const QString n = e.tagName();
    const int colon = n.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? n : n.mid(colon + 1);
}

const Transform2 FlipY(1, 0, 0, -1, 0, 0);
const Transform2 FlipX(-1, 0, 0, 1, 0, 0);

// The y axis of SVG points down, the canvas's up; the device's mirror flags come after.
Transform2 toCanvas(const Transform2 &t)
{
    Transform2 r = t * FlipY;
    if (GlobalPrefs && GlobalPrefs->mirrorX)
        r = r * FlipX;
    if (GlobalPrefs && GlobalPrefs->mirrorY)
        r = r * FlipY;
    return r;
}

float attributeLength(const QDomElement &e, const char *name, float fallback = 0.0f)
{
    float v = 0;
    SvgLengthUnit unit;
    if (!parseSvgLength(e.attribute(QLatin1String(name)).trimmed(), v, unit) || !std::isfinite(v))
        return fallback;
    return v;
}

bool finiteTransform(const Transform2 &t)
{
    return std::isfinite(t.m11) && std::isfinite(t.m12) && std::isfinite(t.m21) && std::isfinite(t.m22)
           && std::isfinite(t.dx) && std::isfinite(t.dy);
}

bool finitePath(const PathShape *p)
{
    for (const PathVertex &v : p->verts)
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.cp1.x)
            || !std::isfinite(v.cp1.y) || !std::isfinite(v.cp2.x) || !std::isfinite(v.cp2.y))
            return false;
    return true;
}

void mapPath(PathShape *p, const Transform2 &t)
{
    QVector<PathVertex> &verts = p->verts.edit();
    for (PathVertex &v : verts) {
        v.pos = t.map(v.pos);
        v.cp1 = t.map(v.cp1);
        v.cp2 = t.map(v.cp2);
    }
}

} // namespace

SVGTranslator::SVGTranslator()
{
    if (GlobalPrefs && !GlobalPrefs->svg96dpi)
        pixelSize = 25.4f / 72.0f;
    else
        pixelSize = 25.4f / 96.0f;
}

SVGTranslator::~SVGTranslator()
{
    for (const SvgDefinition &d : qAsConst(definitions))
        delete d.shape;
}

void SVGTranslator::fail(NullReason reason, const QString &message)
{
    if (!stopped) {
        stopped = true;
        nullReason = reason;
        nullMessage = message;
        if (DebugLogging())
            qDebug().noquote() << "SVG import:" << message;
    }
}

bool SVGTranslator::countShapes(qint64 n)
{
    shapeTotal += n;
    if (shapeTotal > maxShapes)
        fail(Null_Limit, QStringLiteral("the drawing has more than %1 shapes").arg(maxShapes));
    return !stopped;
}

Shape *SVGTranslator::importShapes(const char *data, qint64 length)
{
    inDefinitions = false;
    stopped = false;
    nullReason = Null_None;
    nullMessage.clear();
    if (!data || length <= 0) {
        fail(Null_NotSvg, QStringLiteral("no data"));
        return nullptr;
    }
    if (length > maxBytes) {
        fail(Null_Limit, QStringLiteral("the file is larger than %1 bytes").arg(maxBytes));
        return nullptr;
    }
    const QByteArray bytes = QByteArray::fromRawData(data, int(length));
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!doc.setContent(&buffer, false, &message, &line, &column)) {
            const QString title = QCoreApplication::translate("SVGTranslator", "Error parsing SVG");
            const QString text = QCoreApplication::translate("SVGTranslator",
                                                             "An error occurred while reading:\n%1 - on line %2, column %3")
                                     .arg(message)
                                     .arg(line)
                                     .arg(column);
            fail(Null_Parse, text);
            if (DebugLogging())
                qDebug().noquote() << title << text;
            return nullptr;
        }
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull() || localName(root) != QLatin1String("svg")) {
        fail(Null_NotSvg, QStringLiteral("the document is not an SVG drawing"));
        return nullptr;
    }
    auto *result = new GroupShape;
    currentTransform = Transform2();
    viewportTransform(root, currentTransform, false);
    currentTransform = toCanvas(currentTransform);
    depth = 0;
    readDefs(root, QColor());
    if (!stopped)
        readElements(root, currentTransform, result, QColor());
    if (stopped || result->childCount() == 0) {
        // No partial tree: the shapes go with the group, the colour map forgets them.
        for (Shape *s : result->leafShapes())
            forget(s);
        delete result;
        if (!stopped)
            fail(Null_Empty, QStringLiteral("the drawing holds nothing that can be imported"));
        return nullptr;
    }
    colorMap.assignLayers();
    if (CurrentDocument)
        for (const auto &link : qAsConst(pendingLinks))
            CurrentDocument->linkShapes(link.first, link.second);
    result->invalidate();
    return result;
}

float SVGTranslator::toMillimetres(float value, SvgLengthUnit unit) const
{
    switch (unit) {
    case SvgUnit_cm: return value * 10.0f;
    case SvgUnit_in: return value * 25.4f;
    case SvgUnit_px: return value * pixelSize;
    case SvgUnit_pt: return value * pointSize;
    case SvgUnit_pc: return value * 12.0f * pointSize;
    default: return value;
    }
}

void SVGTranslator::viewportTransform(const QDomElement &e, Transform2 &t, bool nested) const
{
    const QString xs = e.attribute(QStringLiteral("x")).trimmed();
    const QString ys = e.attribute(QStringLiteral("y")).trimmed();
    const QString ws = e.attribute(QStringLiteral("width")).trimmed();
    const QString hs = e.attribute(QStringLiteral("height")).trimmed();
    const QString vb = e.attribute(QStringLiteral("viewBox")).trimmed();
    float w = 0, h = 0, x = 0, y = 0;
    SvgLengthUnit wu = SvgUnit_None, hu = SvgUnit_None, u = SvgUnit_None;
    bool wOk = !ws.isEmpty() && parseSvgLength(ws, w, wu) && std::isfinite(w);
    bool hOk = !hs.isEmpty() && parseSvgLength(hs, h, hu) && std::isfinite(h);
    // A nested viewport is placed in the enclosing user units.
    if (!xs.isEmpty() && parseSvgLength(xs, x, u) && std::isfinite(x))
        x = nested ? x : toMillimetres(x, u);
    else
        x = 0;
    if (!ys.isEmpty() && parseSvgLength(ys, y, u) && std::isfinite(y))
        y = nested ? y : toMillimetres(y, u);
    else
        y = 0;
    auto factor = [&](SvgLengthUnit unit, float value) -> float {
        if (nested)
            return 1.0f;
        switch (unit) {
        case SvgUnit_mm: return 1.0f;
        case SvgUnit_cm: return 10.0f;
        case SvgUnit_in: return 25.4f;
        case SvgUnit_pt: return pointSize;
        case SvgUnit_pc: return 12.0f * pointSize;
        case SvgUnit_Percent: return value / 100.0f * pixelSize;
        default: return pixelSize;
        }
    };
    float sx = 1, sy = 1, widthMm = 0;
    if (wOk && hOk) {
        sx = factor(wu, w);
        sy = factor(hu, h);
        widthMm = w * sx;
    }
    float vx = 0, vy = 0;
    if (!vb.isEmpty()) {
        const QStringList parts = vb.split(QRegularExpression(QStringLiteral("[\\s,]+")));
        float n[4] = {0, 0, -1, -1};
        if (parts.size() >= 4) {
            for (int i = 0; i < 4; ++i)
                parseSvgLength(parts[i], n[i], u);
            // A box without area or with a non-finite number gives no scale; it is ignored.
            const bool usable = n[2] > 0 && n[3] > 0 && std::isfinite(n[0]) && std::isfinite(n[1])
                                && std::isfinite(n[2]) && std::isfinite(n[3]);
            if (usable) {
                if (!(wOk && hOk)) {
                    widthMm = nested ? n[2] : n[2] * pixelSize;
                    wOk = hOk = true;
                }
                if (wu == SvgUnit_Percent && !nested)
                    widthMm = n[2] * sx;
                sx = sy = widthMm / n[2];
                vx = n[0];
                vy = n[1];
            }
        }
    }
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
        sx = sy = 1;
    // The box's origin lands on (x, y).
    t.m11 = sx;
    t.m22 = sy;
    t.dx = x - sx * vx;
    t.dy = y - sy * vy;
}

void SVGTranslator::readDefs(const QDomElement &element, const QColor &colour)
{
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (localName(c) != QLatin1String("defs"))
            continue;
        const bool was = inDefinitions;
        inDefinitions = true;
        readElements(c, Transform2(), nullptr, colour);
        inDefinitions = was;
        return;
    }
}

void SVGTranslator::readElements(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour)
{
    if (stopped)
        return;
    if (++depth > maxDepth) {
        fail(Null_Limit, QStringLiteral("the elements are nested more than %1 levels deep").arg(maxDepth));
        --depth;
        return;
    }
    for (QDomElement c = element.firstChildElement(); !c.isNull() && !stopped; c = c.nextSiblingElement()) {
        const QString name = localName(c);
        if (name == QLatin1String("svg")) {
            const Transform2 saved = currentTransform;
            Transform2 inner;
            viewportTransform(c, inner, true);
            currentTransform = inner * t;
            readDefs(c, QColor());
            readElements(c, currentTransform, parent, QColor());
            currentTransform = saved;
        } else if (name == QLatin1String("path")) {
            readPath(c, t, parent, colour);
        } else if (name == QLatin1String("g") || name == QLatin1String("switch") || name == QLatin1String("clipPath")) {
            readGroup(c, t, parent, colour);
        } else if (name == QLatin1String("polygon")) {
            readPoly(c, t, parent, colour, true);
        } else if (name == QLatin1String("polyline")) {
            readPoly(c, t, parent, colour, false);
        } else if (name == QLatin1String("circle")) {
            readEllipse(c, t, parent, colour, true);
        } else if (name == QLatin1String("ellipse")) {
            readEllipse(c, t, parent, colour, false);
        } else if (name == QLatin1String("rect")) {
            readRect(c, t, parent, colour);
        } else if (name == QLatin1String("line")) {
            readLine(c, t, parent, colour);
        } else if (name == QLatin1String("text")) {
            readText(c, t, parent, colour);
        } else if (name == QLatin1String("image")) {
            readImage(c, t, parent, colour);
        } else if (name == QLatin1String("symbol")) {
            readSymbol(c, colour);
        } else if (name == QLatin1String("style")) {
            readStyleSheet(c);
        } else if (name == QLatin1String("use")) {
            readUse(c, t, parent, colour);
        }
    }
    --depth;
}

void SVGTranslator::readGroup(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                              QColor colour)
{
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    bool unpainted = false;
    resolveColor(element, colour, unpainted);
    if (element.firstChildElement().isNull())
        return;
    auto *group = new GroupShape;
    readElements(element, t, group, colour);
    Shape *result = group;
    if (group->childCount() == 0) {
        delete group;
        return;
    }
    if (group->childCount() == 1) {
        result = group->firstChild();
        group->removeChild(result, false);
        delete group;
    }
    if (!parent) {
        if (inDefinitions)
            storeDefinition(element, result, parentT);
        else {
            for (Shape *s : result->type() == Shape::Kind_Group ? static_cast<GroupShape *>(result)->leafShapes()
                                                                : QVector<Shape *>{result})
                forget(s);
            delete result;
        }
        return;
    }
    parent->addChild(result, false);
}

void SVGTranslator::readSymbol(const QDomElement &element, QColor colour)
{
    const Transform2 saved = currentTransform;
    currentTransform = Transform2();
    viewportTransform(element, currentTransform, true);
    auto *group = new GroupShape;
    const bool was = inDefinitions;
    readDefs(element, colour);
    readElements(element, currentTransform, group, colour);
    inDefinitions = was;
    if (group->shapeCount() != 0)
        storeDefinition(element, group, Transform2());
    else
        delete group;
    currentTransform = saved;
}

void SVGTranslator::forget(Shape *shape)
{
    auto it = shapeColours.find(shape);
    if (it == shapeColours.end())
        return;
    colorMap.removeShape(it.value(), shape);
    shapeColours.erase(it);
}

void SVGTranslator::storeDefinition(const QDomElement &element, Shape *shape, const Transform2 &t)
{
    const QString id = element.attribute(QStringLiteral("id"));
    const QVector<Shape *> leaves = shape->type() == Shape::Kind_Group
                                        ? static_cast<GroupShape *>(shape)->leafShapes()
                                        : QVector<Shape *>{shape};
    if (id.isEmpty()) {
        for (Shape *s : leaves)
            forget(s);
        delete shape;
        return;
    }
    // A definition is not part of the drawing: its shapes leave the colour map, which only its
    // copies join. Their colours stay known for that.
    for (Shape *s : leaves) {
        auto it = shapeColours.constFind(s);
        if (it != shapeColours.constEnd())
            colorMap.removeShape(it.value(), s);
    }
    SvgDefinition d;
    d.transform = t;
    d.shape = shape;
    QColor c;
    bool unpainted = false;
    resolveColor(element, c, unpainted);
    d.hasColor = !unpainted;
    d.color = c;
    auto old = definitions.find(id);
    if (old != definitions.end()) {
        delete old.value().shape;
        old.value() = d;
    } else {
        definitions.insert(id, d);
    }
}

void SVGTranslator::readUse(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                            QColor colour)
{
    QString ref = element.attribute(QStringLiteral("href"));
    if (ref.isEmpty())
        ref = element.attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
    if (ref.isEmpty())
        ref = element.attribute(QStringLiteral("xlink:href"));
    if (!ref.startsWith(QLatin1Char('#')))
        return;
    auto it = definitions.constFind(ref.mid(1));
    if (it == definitions.constEnd() || !it->shape)
        return;
    const SvgDefinition &d = it.value();
    const Transform2 place = d.transform
                             * Transform2::fromTranslation(Point2(attributeLength(element, "x"),
                                                                  attributeLength(element, "y")))
                             * parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    const QVector<Shape *> sourceLeaves = d.shape->type() == Shape::Kind_Group
                                              ? static_cast<GroupShape *>(d.shape)->leafShapes()
                                              : QVector<Shape *>{d.shape};
    if (!countShapes(sourceLeaves.size()))
        return;
    Shape *copy = d.shape->clone();
    const QVector<Shape *> leaves = copy->type() == Shape::Kind_Group ? static_cast<GroupShape *>(copy)->leafShapes()
                                                                      : QVector<Shape *>{copy};
    bool unpainted = false;
    QColor own = colour;
    resolveColor(element, own, unpainted);
    for (int i = 0; i < leaves.size(); ++i) {
        if (leaves[i]->type() == Shape::Kind_Path)
            mapPath(static_cast<PathShape *>(leaves[i]), place);
        else
            leaves[i]->setTransform(leaves[i]->transform * place);
        const QColor c = i < sourceLeaves.size() ? shapeColours.value(sourceLeaves[i], own) : own;
        if (parent) {
            colorMap.addShape(c, leaves[i]);
            shapeColours.insert(leaves[i], c);
        } else {
            shapeColours.insert(leaves[i], c);
        }
    }
    if (parent)
        parent->addChild(copy, false);
    else if (inDefinitions)
        storeDefinition(element, copy, Transform2());
    else
        delete copy;
}

void SVGTranslator::place(const QDomElement &element, Shape *shape, GroupShape *parent)
{
    if (parent) {
        parent->addChild(shape, false);
    } else if (inDefinitions) {
        storeDefinition(element, shape, Transform2());
    } else {
        forget(shape);
        delete shape;
    }
}

void SVGTranslator::placeShape(const QDomElement &element, Shape *shape, GroupShape *parent, QColor colour)
{
    bool unpainted = false;
    resolveColor(element, colour, unpainted);
    bool usable = finiteTransform(shape->transform);
    if (PathShape *p = shape->type() == Shape::Kind_Path ? static_cast<PathShape *>(shape) : nullptr)
        usable = usable && !p->prims.isEmpty() && finitePath(p);
    if (unpainted || !usable || !countShapes(1)) {
        delete shape;
        return;
    }
    shape->updateBounds();
    colorMap.addShape(colour, shape);
    shapeColours.insert(shape, colour);
    place(element, shape, parent);
}

void SVGTranslator::readPath(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                             QColor colour)
{
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    auto *path = new PathShape;
    readSvgPathData(element.attribute(QStringLiteral("d")), t, path);
    placeShape(element, path, parent, colour);
}

void SVGTranslator::readPoly(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                             QColor colour, bool closed)
{
    const QStringList parts = element.attribute(QStringLiteral("points"))
                                  .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return;
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    auto *path = new PathShape;
    QVector<PathVertex> &verts = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    Point2 first, last;
    // A last coordinate without a partner is ignored; a point on the previous one adds nothing.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const Point2 user(parts[i].toFloat(), parts[i + 1].toFloat());
        const Point2 p = t.map(user);
        if (i == 0)
            first = user;
        last = user;
        if (!verts.isEmpty() && verts.last().pos == p)
            continue;
        verts.append(PathVertex(p));
        if (verts.size() > 1) {
            PathPrim line;
            line.start = verts.size() - 2;
            line.end = verts.size() - 1;
            prims.append(line);
        }
    }
    if (!prims.isEmpty()) {
        if (last == first && prims.last().end != 0) {
            // Ends where it began: the outline is closed on its first vertex.
            prims.last().end = 0;
            verts.removeLast();
        } else if (closed && !(last == first)) {
            PathPrim line;
            line.start = verts.size() - 1;
            line.end = 0;
            prims.append(line);
        }
    }
    placeShape(element, path, parent, colour);
}

void SVGTranslator::readLine(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                             QColor colour)
{
    // Every end coordinate must be given.
    float c[4];
    const char *const names[] = {"x1", "y1", "x2", "y2"};
    for (int i = 0; i < 4; ++i) {
        SvgLengthUnit unit;
        if (!parseSvgLength(element.attribute(QLatin1String(names[i])).trimmed(), c[i], unit) || !std::isfinite(c[i]))
            return;
    }
    const Point2 a(c[0], c[1]);
    const Point2 b(c[2], c[3]);
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    auto *path = new PathShape;
    // Two vertices and one line, also when the points coincide.
    path->verts.edit() << PathVertex(t.map(a)) << PathVertex(t.map(b));
    PathPrim line;
    line.end = 1;
    path->prims.edit() << line;
    placeShape(element, path, parent, colour);
}

void SVGTranslator::readRect(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                             QColor colour)
{
    const float x = attributeLength(element, "x"), y = attributeLength(element, "y");
    const float w = attributeLength(element, "width"), h = attributeLength(element, "height");
    // With one side positive a degenerate rectangle is still made.
    if (!(w > 0) && !(h > 0))
        return;
    float rx = attributeLength(element, "rx", -1), ry = attributeLength(element, "ry", -1);
    if (rx < 0)
        rx = ry;
    if (ry < 0)
        ry = rx;
    // One corner radius, the mean of the two (the rectangle keeps it within its half sides).
    const float r = rx < 0 ? 0.0f : (rx + ry) / 2;
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    auto *rect = new RectShape(w, h, r);
    rect->setTransform(Transform2::fromTranslation(Point2(x + w / 2, y + h / 2)) * t);
    placeShape(element, rect, parent, colour);
}

void SVGTranslator::readEllipse(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                                QColor colour, bool circle)
{
    // A centre coordinate that is given must read; a missing one is 0.
    float centre[2] = {0, 0};
    const char *const names[] = {"cx", "cy"};
    for (int i = 0; i < 2; ++i) {
        const QString text = element.attribute(QLatin1String(names[i])).trimmed();
        SvgLengthUnit unit;
        if (!text.isEmpty() && (!parseSvgLength(text, centre[i], unit) || !std::isfinite(centre[i])))
            return;
    }
    float rx, ry;
    if (circle) {
        SvgLengthUnit unit;
        if (!parseSvgLength(element.attribute(QStringLiteral("r")).trimmed(), rx, unit) || rx == 0)
            return;
        ry = rx;
    } else {
        rx = element.attribute(QStringLiteral("rx")).toFloat();
        ry = element.attribute(QStringLiteral("ry")).toFloat();
        if (!(rx > 0) || !(ry > 0))
            return;
    }
    if (!std::isfinite(rx) || !std::isfinite(ry))
        return;
    const Transform2 t = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    auto *ellipse = new EllipseShape(rx, ry);
    ellipse->setTransform(Transform2::fromTranslation(Point2(centre[0], centre[1])) * t);
    placeShape(element, ellipse, parent, colour);
}

bool parseSvgLength(const QString &text, float &value, SvgLengthUnit &unit)
{
    if (text.isEmpty()) {
        value = 0;
        unit = SvgUnit_None;
        return false;
    }
    if (text.startsWith(QLatin1String("NaN")))
        return false;
    int end = text.size();
    while (end > 0 && !text[end - 1].isNumber() && text[end - 1] != QLatin1Char('.'))
        --end;
    const QString tail = text.mid(end);
    static const char *const names[] = {"", "mm", "cm", "in", "px", "pt", "pc", "%"};
    unit = SvgUnit_None;
    for (int i = 1; i < 8; ++i)
        if (tail == QLatin1String(names[i]))
            unit = SvgLengthUnit(i);
    value = text.left(end).toFloat();
    return true;
}
