#include "SVGTranslator.h"

#include "DebugLog.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "SvgTransformList.h"

#include <QBuffer>
#include <QUrl>
#include <QLocale>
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

// A clip path's outlines are geometry only: their paint, none included, does not apply.
bool insideClipPath(const QDomElement &element)
{
    for (QDomNode n = element.parentNode(); n.isElement(); n = n.parentNode())
        if (localName(n.toElement()) == QLatin1String("clipPath"))
            return true;
    return false;
}

// Elements that draw a shape of their own.
bool drawnElement(const QString &name)
{
    static const QSet<QString> drawn{QStringLiteral("path"),    QStringLiteral("polygon"), QStringLiteral("polyline"),
                                     QStringLiteral("circle"),  QStringLiteral("ellipse"), QStringLiteral("rect"),
                                     QStringLiteral("line"),    QStringLiteral("text"),    QStringLiteral("image")};
    return drawn.contains(name);
}

// Elements that display none leaves out with their content. A clip path, a symbol and defs are
// never drawn themselves, and what they hold stays there for what refers to it.
bool displayApplies(const QString &name)
{
    static const QSet<QString> containers{QStringLiteral("svg"), QStringLiteral("g"), QStringLiteral("switch"),
                                          QStringLiteral("a"), QStringLiteral("use")};
    return drawnElement(name) || containers.contains(name);
}

const Transform2 FlipY(1, 0, 0, -1, 0, 0);
const Transform2 FlipX(-1, 0, 0, 1, 0, 0);

// The y axis of SVG points down, the canvas's up; the device's mirror flags come after.
Transform2 toCanvas(const Transform2 &t, const Prefs *prefs)
{
    Transform2 r = t * FlipY;
    if (prefs && prefs->mirrorX)
        r = r * FlipX;
    if (prefs && prefs->mirrorY)
        r = r * FlipY;
    return r;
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

bool singularTransform(const Transform2 &t)
{
    const double det = double(t.m11) * t.m22 - double(t.m12) * t.m21;
    return det == 0 || !std::isfinite(det);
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

SVGTranslator::SVGTranslator() = default;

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

bool SVGTranslator::enterLevel()
{
    if (++depth <= maxDepth)
        return true;
    fail(Null_Limit, QStringLiteral("the elements are nested more than %1 levels deep").arg(maxDepth));
    --depth;
    return false;
}

QString SVGTranslator::shapeLimitText() const
{
    return QStringLiteral("the drawing has more than %1 shapes").arg(maxShapes);
}

QString SVGTranslator::definitionLimitText() const
{
    return QStringLiteral("the drawing's definitions hold more than %1 shapes").arg(definitionLimit());
}

bool SVGTranslator::countShapes(qint64 n)
{
    // What the drawing shows and what its definitions hold are counted apart, so a refusal says
    // which of the two is too large.
    if (inDefinitions || symbolDepth > 0) {
        definedTotal += n;
        if (definedTotal > definitionLimit())
            fail(Null_Limit, definitionLimitText());
    } else {
        shapeTotal += n;
        if (shapeTotal > maxShapes)
            fail(Null_Limit, shapeLimitText());
    }
    return !stopped;
}

QString SVGTranslator::hiddenNote() const
{
    QString note = hiddenShapes == 1
                       ? QCoreApplication::translate("SVGTranslator", "1 shape that the drawing hides (display: none or "
                                                                      "visibility: hidden) was left out.")
                       : QCoreApplication::translate("SVGTranslator", "%1 shapes that the drawing hides (display: none "
                                                                      "or visibility: hidden) were left out.")
                             .arg(hiddenShapes);
    if (!hiddenLayers.isEmpty())
        note += QLatin1Char(' ')
                + QCoreApplication::translate("SVGTranslator", "Hidden layers: %1.").arg(hiddenLayers.join(QLatin1String(", ")));
    return note;
}

void SVGTranslator::noteLink(const QString &reference, QStringList &names)
{
    if (!drawingPass())
        return;
    // The file's name, without the fragment, query or folders.
    QString path = reference.trimmed().section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
    const QUrl url(path);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        path = url.path();
    QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.isEmpty())
        name = reference.trimmed();
    if (!name.isEmpty() && !names.contains(name))
        names << name;
}

void SVGTranslator::noteLinksOf(const QString &id, const QDomElement &target)
{
    // What the use shows was read as a definition, where links are not noted.
    if (!drawingPass() || linksNoted.contains(id))
        return;
    linksNoted.insert(id);
    QVector<QDomElement> stack{target};
    while (!stack.isEmpty()) {
        const QDomElement e = stack.takeLast();
        const QString name = localName(e);
        if (name == QLatin1String("image") || name == QLatin1String("use")) {
            QString ref = hrefOf(e);
            ref = ref.trimmed();
            if (name == QLatin1String("image") && !ref.isEmpty() && !ref.startsWith(QLatin1String("data:")))
                noteLink(ref, linkedPictures);
            else if (name == QLatin1String("use") && !ref.isEmpty() && !ref.startsWith(QLatin1Char('#')))
                noteLink(ref, linkedFiles);
            else if (name == QLatin1String("use") && ref.startsWith(QLatin1Char('#')))
                noteLinksOf(ref.mid(1), elementsById.value(ref.mid(1)));
        }
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            stack.append(c);
    }
}

QStringList SVGTranslator::linkNotes() const
{
    QStringList notes;
    if (!linkedPictures.isEmpty())
        notes << QCoreApplication::translate("SVGTranslator", "Linked pictures are not loaded and were left out: %1. "
                                                              "Embed them in the drawing to import them.")
                     .arg(linkedPictures.join(QLatin1String(", ")));
    if (!linkedFiles.isEmpty())
        notes << QCoreApplication::translate("SVGTranslator", "Shapes used from other files are not loaded and were "
                                                              "left out: %1.")
                     .arg(linkedFiles.join(QLatin1String(", ")));
    return notes;
}

void SVGTranslator::countPastClip(GroupShape *parent, int from, const Rect2 &box)
{
    int index = 0;
    for (Shape *child = parent->firstChild(); child; child = static_cast<Shape *>(child->next), ++index) {
        if (index < from)
            continue;
        const QVector<Shape *> shapes = child->type() == Shape::Kind_Group
                                            ? static_cast<GroupShape *>(child)->leafShapes()
                                            : QVector<Shape *>{child};
        // Within a thousandth of a millimetre a shape on the viewport's edge lies inside it.
        for (Shape *s : shapes)
            if (!box.contains(s->boundingBox(), 0.001f))
                pastClip.insert(s);
    }
}

bool SVGTranslator::clipPathBox(const QDomElement &element, const Transform2 &t, Rect2 &box)
{
    QString value;
    if (!mentionsClipPath || !specifiedValue(element, QStringLiteral("clip-path"), value))
        return false;
    const QString id = svgUrlId(value);
    const QDomElement clip = elementsById.value(id);
    // A clip in the units of the element's own box is not placed here.
    if (clip.isNull() || localName(clip) != QLatin1String("clipPath")
        || clip.attribute(QStringLiteral("clipPathUnits")).trimmed() == QLatin1String("objectBoundingBox"))
        return false;
    const SvgDefinition *found = definitionOf(id);
    if (!found)
        return false;
    // Its outlines were kept in the user units of the element that names it.
    const Rect2 own = found->shape->boundingBox();
    const Point2 corners[4] = {t.map(Point2(own.x, own.y)), t.map(Point2(own.right(), own.y)),
                               t.map(Point2(own.right(), own.top())), t.map(Point2(own.x, own.top()))};
    box = Rect2(corners[0]);
    for (const Point2 &p : corners)
        box.include(p);
    return true;
}

bool SVGTranslator::drawingPass() const
{
    return !inDefinitions && symbolDepth == 0;
}

bool SVGTranslator::hiddenElement(const QDomElement &element, const QString &name) const
{
    if (displayApplies(name) && displayNone(element))
        return true;
    // Visibility decides for what draws; a text decides for each of its runs.
    return drawnElement(name) && name != QLatin1String("text") && visibilityHidden(element);
}

void SVGTranslator::leaveOutHidden(const QDomElement &element)
{
    if (!drawingPass())
        return;
    // All it holds counts, a hidden part of it too.
    countingHidden = true;
    hiddenShapes += countElement(element, depth);
    countingHidden = false;
    if (element.attribute(QStringLiteral("inkscape:groupmode")) == QLatin1String("layer") && displayNone(element)) {
        QString label = element.attribute(QStringLiteral("inkscape:label")).trimmed();
        if (label.isEmpty())
            label = element.attribute(QStringLiteral("id"));
        if (!label.isEmpty())
            hiddenLayers << label;
    }
}

bool SVGTranslator::showsVisible(const QDomElement &target) const
{
    QVector<QDomElement> stack{target};
    while (!stack.isEmpty()) {
        const QDomElement e = stack.takeLast();
        if (ownVisibility(e) == 1)
            return true;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            stack.append(c);
    }
    return false;
}

Shape *SVGTranslator::importShapes(const char *data, qint64 length)
{
    inDefinitions = false;
    stopped = false;
    nullReason = Null_None;
    nullMessage.clear();
    importNotes.clear();
    hiddenShapes = 0;
    hiddenLayers.clear();
    linkedPictures.clear();
    linkedFiles.clear();
    linksNoted.clear();
    pastClip.clear();
    markersLeftOut.clear();
    markedShapes = 0;
    patternsLeftOut.clear();
    patternShapes = 0;
    unappliedRules.clear();
    // The preferences come after construction, so the pixel size is chosen per import.
    if (prefs() && !prefs()->svg96dpi)
        pixelSize = 25.4f / 72.0f;
    else
        pixelSize = 25.4f / 96.0f;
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
    rootElement = root;
    elementsById.clear();
    definitionViewports.clear();
    resolvingIds.clear();
    drawsNothing.clear();
    {
        // Every element with an id, for uses and paint servers anywhere in the document; and
        // whether anything names display or visibility, which most drawings never do.
        mentionsDisplay = mentionsVisibility = mentionsOpacity = mentionsClipPath = false;
        mentionsMarker = hasPatterns = false;
        QVector<QDomElement> stack{root};
        QVector<QDomElement> sheets;
        while (!stack.isEmpty()) {
            const QDomElement e = stack.takeLast();
            if (localName(e) == QLatin1String("style"))
                sheets << e;
            const QString id = e.attribute(QStringLiteral("id"));
            if (!id.isEmpty() && !elementsById.contains(id))
                elementsById.insert(id, e);
            const QString style = e.attribute(QStringLiteral("style"));
            const QString sheet = localName(e) == QLatin1String("style") ? e.text() : QString();
            mentionsDisplay = mentionsDisplay || e.hasAttribute(QStringLiteral("display"))
                              || style.contains(QLatin1String("display")) || sheet.contains(QLatin1String("display"));
            mentionsVisibility = mentionsVisibility || e.hasAttribute(QStringLiteral("visibility"))
                                 || style.contains(QLatin1String("visibility"))
                                 || sheet.contains(QLatin1String("visibility"));
            mentionsOpacity = mentionsOpacity || e.hasAttribute(QStringLiteral("opacity"))
                              || e.hasAttribute(QStringLiteral("fill-opacity"))
                              || e.hasAttribute(QStringLiteral("stroke-opacity"))
                              || style.contains(QLatin1String("opacity")) || sheet.contains(QLatin1String("opacity"));
            mentionsClipPath = mentionsClipPath || e.hasAttribute(QStringLiteral("clip-path"))
                               || style.contains(QLatin1String("clip-path"))
                               || sheet.contains(QLatin1String("clip-path"));
            mentionsMarker = mentionsMarker || e.hasAttribute(QStringLiteral("marker-start"))
                             || e.hasAttribute(QStringLiteral("marker-mid"))
                             || e.hasAttribute(QStringLiteral("marker-end")) || style.contains(QLatin1String("marker"))
                             || sheet.contains(QLatin1String("marker"));
            hasPatterns = hasPatterns || localName(e) == QLatin1String("pattern");
            for (QDomElement c = e.lastChildElement(); !c.isNull(); c = c.previousSiblingElement())
                stack.append(c);
        }
        // A style sheet applies to the whole document wherever it stands (a later or nested defs,
        // a group, after the shapes), as viewers apply it; in document order, so that a later
        // rule wins. Read before the count, which leaves out what the sheets hide.
        classStyles.clear();
        for (const QDomElement &sheet : qAsConst(sheets))
            readStyleSheet(sheet);
    }
    // What the uses would copy is counted first, so a drawing that repeats a few shapes past the
    // limit is refused before it is made.
    useCounts.clear();
    countedDefinitions = 0;
    shapeTotal = 0;
    definedTotal = 0;
    symbolDepth = 0;
    if (countContent(root, true, 0) > maxShapes) {
        fail(Null_Limit, shapeLimitText());
        return nullptr;
    }
    if (countedDefinitions > definitionLimit()) {
        fail(Null_Limit, definitionLimitText());
        return nullptr;
    }
    auto *result = new GroupShape;
    currentTransform = Transform2();
    viewport = Point2();
    viewportTransform(root, currentTransform, false, &viewport);
    currentTransform = toCanvas(currentTransform, prefs());
    depth = 0;
    readDefs(root, QColor());
    if (!stopped)
        readElements(root, currentTransform, result, QColor());
    if (stopped || result->childCount() == 0) {
        // No partial tree: the shapes go with the group, the colour map forgets them.
        for (Shape *s : result->leafShapes())
            forget(s);
        delete result;
        if (!stopped) {
            // A drawing of links alone says so: it is not empty to the user who drew it.
            QString text = QStringLiteral("the drawing holds nothing that can be imported");
            const QString names = (linkedPictures + linkedFiles).join(QLatin1String(", "));
            if (!linkedPictures.isEmpty() && linkedFiles.isEmpty())
                text = QStringLiteral("The drawing holds only linked pictures, which are not loaded: %1. Embed them "
                                      "in the drawing to import them.")
                           .arg(names);
            else if (linkedPictures.isEmpty() && !linkedFiles.isEmpty())
                text = QStringLiteral("the drawing holds only shapes used from other files, which are not loaded: %1")
                           .arg(names);
            else if (!linkedPictures.isEmpty())
                text = QStringLiteral("the drawing holds only linked pictures and shapes used from other files, "
                                      "which are not loaded: %1")
                           .arg(names);
            const QString stop = text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
            fail(Null_Empty, text + (hiddenShapes > 0 ? stop + hiddenNote() : QString()));
        }
        return nullptr;
    }
    // A user who wanted what the drawing hides or links learns why it is missing.
    if (hiddenShapes > 0)
        importNotes << hiddenNote();
    importNotes << linkNotes();
    if (!pastClip.isEmpty())
        importNotes << pastClipNote(pastClip.size());
    importNotes << undrawnNotes();
    colorMap.assignLayers();
    if (document())
        for (const auto &link : qAsConst(pendingLinks))
            document()->linkShapes(link.first, link.second);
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

void SVGTranslator::viewportTransform(const QDomElement &e, Transform2 &t, bool nested, Point2 *viewportSize,
                                      QRectF *viewportBox) const
{
    const QString xs = e.attribute(QStringLiteral("x")).trimmed();
    const QString ys = e.attribute(QStringLiteral("y")).trimmed();
    const QString ws = e.attribute(QStringLiteral("width")).trimmed();
    const QString hs = e.attribute(QStringLiteral("height")).trimmed();
    const QString vb = e.attribute(QStringLiteral("viewBox")).trimmed();
    float w = 0, h = 0, x = 0, y = 0;
    SvgLengthUnit wu = SvgUnit_None, hu = SvgUnit_None, u = SvgUnit_None;
    // A nested viewport without a width or height fills the viewport around it.
    auto side = [&](const QString &text, float &value, SvgLengthUnit &unit) {
        if (nested && text.isEmpty()) {
            value = 100;
            unit = SvgUnit_Percent;
            return true;
        }
        // The root's percentages have no enclosing viewport here: they count as not given.
        return !text.isEmpty() && parseSvgLength(text, value, unit) && std::isfinite(value) && value > 0
               && (nested || unit != SvgUnit_Percent);
    };
    const bool wOk = side(ws, w, wu);
    const bool hOk = side(hs, h, hu);
    // The root is placed in millimetres, a nested viewport in the enclosing user units.
    auto outer = [&](float value, SvgLengthUnit unit, int axis) {
        return nested ? userLength(value, unit, axis, e) : userLength(value, unit, axis, e) * pixelSize;
    };
    // The outermost svg's x and y have no effect (a viewer places it at the origin); only a
    // nested viewport is moved by them.
    if (nested && !xs.isEmpty() && parseSvgLength(xs, x, u) && std::isfinite(x))
        x = outer(x, u, 0);
    else
        x = 0;
    if (nested && !ys.isEmpty() && parseSvgLength(ys, y, u) && std::isfinite(y))
        y = outer(y, u, 1);
    else
        y = 0;
    // Without a viewBox one user unit is one pixel (one enclosing user unit when nested).
    float sx = nested ? 1.0f : pixelSize, sy = sx;
    float vx = 0, vy = 0;
    float W = wOk ? outer(w, wu, 0) : 0, H = hOk ? outer(h, hu, 1) : 0;
    Point2 size(W / sx, H / sy);
    const float boxX = x, boxY = y;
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
                // A missing side follows the box's aspect; with neither, a box unit is a pixel.
                if (!wOk && !hOk) {
                    W = n[2] * sx;
                    H = n[3] * sy;
                } else if (!wOk) {
                    W = H * n[2] / n[3];
                } else if (!hOk) {
                    H = W * n[3] / n[2];
                }
                sx = W / n[2];
                sy = H / n[3];
                const SvgAspect aspect = parseSvgAspect(e.attribute(QStringLiteral("preserveAspectRatio")));
                float tx = 0, ty = 0;
                if (!aspect.none) {
                    const float scale = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
                    tx = (W - n[2] * scale) * aspect.alignX;
                    ty = (H - n[3] * scale) * aspect.alignY;
                    sx = sy = scale;
                }
                x += tx;
                y += ty;
                vx = n[0];
                vy = n[1];
                size = Point2(n[2], n[3]);
            }
        }
    }
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0) {
        sx = sy = nested ? 1.0f : pixelSize;
        vx = vy = 0;
    }
    if (viewportSize)
        *viewportSize = size;
    if (viewportBox)
        *viewportBox = QRectF(boxX, boxY, W, H);
    // The box's origin lands on (x, y).
    t.m11 = sx;
    t.m22 = sy;
    t.dx = x - sx * vx;
    t.dy = y - sy * vy;
}

SvgAspect parseSvgAspect(const QString &text)
{
    SvgAspect aspect;
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int k = !words.isEmpty() && words.first() == QLatin1String("defer") ? 1 : 0;
    if (k >= words.size())
        return aspect;
    const QString a = words.at(k);
    if (a == QLatin1String("none")) {
        aspect.none = true;
    } else if (a.size() == 8 && a.startsWith(QLatin1Char('x')) && a.at(4) == QLatin1Char('Y')) {
        auto fraction = [](const QString &part) {
            return part == QLatin1String("Min") ? 0.0f : part == QLatin1String("Max") ? 1.0f : 0.5f;
        };
        aspect.alignX = fraction(a.mid(1, 3));
        aspect.alignY = fraction(a.mid(5, 3));
    }
    aspect.slice = k + 1 < words.size() && words.at(k + 1) == QLatin1String("slice");
    return aspect;
}

float SVGTranslator::userLength(float value, SvgLengthUnit unit, int axis, const QDomElement &element) const
{
    switch (unit) {
    case SvgUnit_mm: return value / pixelSize;
    case SvgUnit_cm: return value * 10.0f / pixelSize;
    case SvgUnit_in: return value * 25.4f / pixelSize;
    case SvgUnit_pt: return value * pointSize / pixelSize;
    case SvgUnit_pc: return value * 12.0f * pointSize / pixelSize;
    case SvgUnit_em:
    case SvgUnit_ex: {
        // The font size of the element or its nearest ancestor, 16 pixels by default.
        float size = 16.0f;
        for (QDomElement e = element.parentNode().toElement(); !e.isNull(); e = e.parentNode().toElement()) {
            QString text = e.attribute(QStringLiteral("font-size"));
            QString styled;
            if (findDeclaration(e.attribute(QStringLiteral("style")), QStringLiteral("font-size"), styled))
                text = styled;
            float v = 0;
            SvgLengthUnit fu = SvgUnit_None;
            if (!text.trimmed().isEmpty() && parseSvgLength(text.trimmed(), v, fu) && std::isfinite(v) && v > 0
                && fu != SvgUnit_em && fu != SvgUnit_ex && fu != SvgUnit_Percent) {
                size = userLength(v, fu, 2, e);
                break;
            }
        }
        return value * size * (unit == SvgUnit_ex ? 0.5f : 1.0f);
    }
    case SvgUnit_Percent: {
        const float reference = axis == 0 ? viewport.x
                                : axis == 1 ? viewport.y
                                            : std::sqrt((viewport.x * viewport.x + viewport.y * viewport.y) / 2.0f);
        return value / 100.0f * reference;
    }
    default: return value;
    }
}

bool SVGTranslator::lengthAttribute(const QDomElement &element, const char *name, int axis, float &out) const
{
    float v = 0;
    SvgLengthUnit unit;
    const QString text = element.attribute(QLatin1String(name)).trimmed();
    if (text.isEmpty() || !parseSvgLength(text, v, unit) || !std::isfinite(v))
        return false;
    out = userLength(v, unit, axis, element);
    return std::isfinite(out);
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
    if (!enterLevel())
        return;
    for (QDomElement c = element.firstChildElement(); !c.isNull() && !stopped; c = c.nextSiblingElement())
        readElement(c, t, parent, colour);
    leaveLevel();
}

void SVGTranslator::readElement(const QDomElement &c, const Transform2 &t, GroupShape *parent, QColor colour)
{
    const QString name = localName(c);
    // A transform that flattens the element onto a line or a point hides it with its content
    // (viewers draw nothing of it), rather than piling it up there. A clip path keeps its
    // outlines for the mask of its image.
    const QString own = c.attribute(QStringLiteral("transform"));
    if (name != QLatin1String("clipPath") && !own.trimmed().isEmpty() && singularTransform(parseSvgTransform(own)))
        return;
    // What the drawing hides is not cut.
    if (hiddenElement(c, name)) {
        leaveOutHidden(c);
        return;
    }
    // A clip path on what draws is not applied (a picture's becomes its mask): what reaches past
    // it is counted for the note.
    Rect2 clipBox;
    const bool clipped = mentionsClipPath && parent && drawingPass() && name != QLatin1String("image")
                         && name != QLatin1String("svg") && name != QLatin1String("clipPath")
                         && clipPathBox(c, parseSvgTransform(own) * t, clipBox);
    const int before = clipped ? parent->childCount() : 0;
    const int drawnBefore = parent ? parent->childCount() : 0;
    if (name == QLatin1String("svg")) {
        const Transform2 saved = currentTransform;
        const Point2 savedViewport = viewport;
        Transform2 inner;
        Point2 size;
        QRectF box;
        viewportTransform(c, inner, true, &size, &box);
        // t may be the member itself, which the next line changes.
        const Transform2 outer = t;
        currentTransform = inner * t;
        viewport = size;
        readDefs(c, QColor());
        if (!parent && inDefinitions) {
            // A viewport read as a definition (in defs, or named by a use) is kept whole, like
            // a symbol, so that a use of it draws its content.
            auto *group = new GroupShape;
            readElements(c, currentTransform, group, QColor());
            if (Shape *result = dissolvedGroup(group)) {
                storeDefinition(c, result, Transform2());
                definitionViewports.insert(c.attribute(QStringLiteral("id")), inner);
            }
        } else {
            const int before = parent ? parent->childCount() : 0;
            readElements(c, currentTransform, parent, QColor());
            // A nested viewport clips what it holds to its box, unless its overflow shows it;
            // clips are not applied, so what reaches past it is counted for the note.
            QString overflow;
            specifiedValue(c, QStringLiteral("overflow"), overflow);
            overflow = overflow.trimmed().toLower();
            if (parent && drawingPass() && overflow != QLatin1String("visible") && overflow != QLatin1String("auto")
                && box.width() > 0 && box.height() > 0) {
                const Point2 corners[4] = {outer.map(Point2(float(box.left()), float(box.top()))),
                                           outer.map(Point2(float(box.right()), float(box.top()))),
                                           outer.map(Point2(float(box.right()), float(box.bottom()))),
                                           outer.map(Point2(float(box.left()), float(box.bottom())))};
                Rect2 clip(corners[0]);
                for (const Point2 &p : corners)
                    clip.include(p);
                countPastClip(parent, before, clip);
            }
        }
        currentTransform = saved;
        viewport = savedViewport;
    } else if (name == QLatin1String("path")) {
        readPath(c, t, parent, colour);
    } else if (name == QLatin1String("g") || name == QLatin1String("switch") || name == QLatin1String("a")) {
        // A link is read as the group it is; the link itself is not kept.
        readGroup(c, t, parent, colour);
    } else if (name == QLatin1String("clipPath")) {
        // Clip outlines are never drawn; kept by id for the images that they clip.
        const bool was = inDefinitions;
        inDefinitions = true;
        readGroup(c, Transform2(), nullptr, colour);
        inDefinitions = was;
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
    } else if (name == QLatin1String("use")) {
        readUse(c, t, parent, colour);
    }
    if (clipped)
        countPastClip(parent, before, clipBox);
    if ((mentionsMarker || hasPatterns) && parent && drawingPass() && drawnElement(name)
        && parent->childCount() > drawnBefore)
        noteUndrawnPaints(c, name);
}

QString SVGTranslator::inheritedValue(const QDomElement &element, const QString &name) const
{
    for (QDomElement e = element; !e.isNull();) {
        QString value;
        if (specifiedValue(e, name, value) && !value.trimmed().isEmpty()
            && value.trimmed().compare(QLatin1String("inherit"), Qt::CaseInsensitive) != 0)
            return value.trimmed();
        const QDomNode up = e.parentNode();
        e = up.isElement() ? up.toElement() : QDomElement();
    }
    return QString();
}

void SVGTranslator::noteUndrawnPaints(const QDomElement &element, const QString &name)
{
    auto remember = [](QStringList &names, const QString &id) {
        if (!names.contains(id))
            names << id;
    };
    // Markers go on the vertices of paths, lines, polylines and polygons, as librsvg draws them;
    // one that names no marker with content draws nothing. A line has no middle vertex.
    static const QSet<QString> markable{QStringLiteral("path"), QStringLiteral("line"), QStringLiteral("polyline"),
                                        QStringLiteral("polygon")};
    if (mentionsMarker && markable.contains(name)) {
        bool marked = false;
        const QString shorthand = inheritedValue(element, QStringLiteral("marker"));
        for (const char *property : {"marker-start", "marker-mid", "marker-end"}) {
            if (name == QLatin1String("line") && qstrcmp(property, "marker-mid") == 0)
                continue;
            QString value = inheritedValue(element, QLatin1String(property));
            if (value.isEmpty())
                value = shorthand;
            const QString id = svgUrlId(value);
            const QDomElement marker = elementsById.value(id);
            if (!marker.isNull() && localName(marker) == QLatin1String("marker") && !marker.firstChildElement().isNull()) {
                remember(markersLeftOut, id);
                marked = true;
            }
        }
        markedShapes += marked ? 1 : 0;
    }
    if (!hasPatterns || name == QLatin1String("line") || name == QLatin1String("image"))
        return;
    // A pattern is read as the first colour of its tile: the shape comes in as its outline.
    bool patterned = false;
    for (const char *property : {"fill", "stroke"}) {
        QDomElement server = elementsById.value(svgUrlId(inheritedValue(element, QLatin1String(property))));
        QString named;
        for (int hops = 0; !server.isNull() && hops < 16; ++hops) {
            if (localName(server) == QLatin1String("pattern")) {
                // Named by the pattern that holds the tile, where one refers to another.
                named = server.attribute(QStringLiteral("id"));
                if (!server.firstChildElement().isNull())
                    break;
            }
            server = hrefTarget(server);
        }
        if (!named.isEmpty()) {
            remember(patternsLeftOut, named);
            patterned = true;
        }
    }
    patternShapes += patterned ? 1 : 0;
}

QStringList SVGTranslator::undrawnNotes() const
{
    QStringList notes;
    if (markedShapes > 0)
        notes << (markedShapes == 1 ? QCoreApplication::translate("SVGTranslator", "Markers (such as arrowheads) are not "
                                                                                  "drawn and were left out of 1 shape: %1.")
                                          .arg(markersLeftOut.join(QLatin1String(", ")))
                                    : QCoreApplication::translate("SVGTranslator", "Markers (such as arrowheads) are not "
                                                                                  "drawn and were left out of %1 shapes: %2.")
                                          .arg(markedShapes)
                                          .arg(markersLeftOut.join(QLatin1String(", "))));
    if (patternShapes > 0)
        notes << (patternShapes == 1
                      ? QCoreApplication::translate("SVGTranslator", "Pattern fills are not drawn: 1 shape painted with a "
                                                                     "pattern (%1) came in as its outline alone.")
                            .arg(patternsLeftOut.join(QLatin1String(", ")))
                      : QCoreApplication::translate("SVGTranslator", "Pattern fills are not drawn: %1 shapes painted with "
                                                                     "a pattern (%2) came in as their outlines alone.")
                            .arg(patternShapes)
                            .arg(patternsLeftOut.join(QLatin1String(", "))));
    const QStringList rules = unappliedSheetRules();
    if (!rules.isEmpty())
        notes << QCoreApplication::translate("SVGTranslator", "Style-sheet rules that are not applied were left out: %1. "
                                                              "Only class rules (.name) are applied, so the shapes these "
                                                              "rules style came in without them.")
                     .arg(rules.join(QLatin1String(", ")));
    return notes;
}

// A group without children is deleted (null); one of a single child gives way to that child.
Shape *SVGTranslator::dissolvedGroup(GroupShape *group)
{
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    if (group->childCount() > 1)
        return group;
    Shape *only = group->firstChild();
    group->removeChild(only, false);
    delete group;
    return only;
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
    if (localName(element) == QLatin1String("switch")) {
        // A switch shows only its first child whose conditions hold; the rest are fallbacks.
        const QDomElement chosen = switchChoice(element);
        if (!chosen.isNull() && enterLevel()) {
            readElement(chosen, t, group, colour);
            leaveLevel();
        }
    } else {
        readElements(element, t, group, colour);
    }
    Shape *result = dissolvedGroup(group);
    if (!result)
        return;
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

bool svgConditionsHold(const QDomElement &element, const QString &language)
{
    // No extension is supported, so any list of them fails; an attribute given empty fails too.
    if (element.hasAttribute(QStringLiteral("requiredExtensions")))
        return false;
    // Viewers no longer test features: every list of them holds unless it is empty.
    if (element.hasAttribute(QStringLiteral("requiredFeatures"))
        && element.attribute(QStringLiteral("requiredFeatures")).trimmed().isEmpty())
        return false;
    if (!element.hasAttribute(QStringLiteral("systemLanguage")))
        return true;
    for (QString tag : element.attribute(QStringLiteral("systemLanguage")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        tag = tag.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        // "en" matches "en-GB" and the other way round.
        if (!tag.isEmpty() && (tag == language || language.startsWith(tag + QLatin1Char('-'))
                               || tag.startsWith(language + QLatin1Char('-'))))
            return true;
    }
    return false;
}

QDomElement SVGTranslator::switchChoice(const QDomElement &element) const
{
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0).toLower();
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (svgConditionsHold(c, language))
            return c;
    }
    return QDomElement();
}

void SVGTranslator::readSymbol(const QDomElement &element, QColor colour)
{
    ++symbolDepth;
    const Transform2 saved = currentTransform;
    const Point2 savedViewport = viewport;
    currentTransform = Transform2();
    viewportTransform(element, currentTransform, true, &viewport);
    auto *group = new GroupShape;
    const bool was = inDefinitions;
    readDefs(element, colour);
    readElements(element, currentTransform, group, colour);
    inDefinitions = was;
    if (group->shapeCount() != 0) {
        storeDefinition(element, group, Transform2());
        definitionViewports.insert(element.attribute(QStringLiteral("id")), currentTransform);
    } else {
        delete group;
    }
    currentTransform = saved;
    viewport = savedViewport;
    --symbolDepth;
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

// The id a use refers to; empty when it names no element of this document.
QString SVGTranslator::hrefOf(const QDomElement &element)
{
    QString ref = element.attribute(QStringLiteral("href"));
    if (ref.isEmpty())
        ref = element.attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
    if (ref.isEmpty())
        ref = element.attribute(QStringLiteral("xlink:href"));
    return ref;
}

QDomElement SVGTranslator::hrefTarget(const QDomElement &server) const
{
    const QString next = hrefOf(server);
    return next.startsWith(QLatin1Char('#')) ? elementsById.value(next.mid(1)) : QDomElement();
}

QString SVGTranslator::useTarget(const QDomElement &element) const
{
    const QString ref = hrefOf(element);
    if (!ref.startsWith(QLatin1Char('#')))
        return QString();
    return ref.mid(1);
}

// A use inside what it refers to would contain itself: SVG draws nothing for it.
bool SVGTranslator::useInsideTarget(const QDomElement &element, const QDomElement &target)
{
    for (QDomNode n = element.parentNode(); !target.isNull() && !n.isNull(); n = n.parentNode())
        if (n == target)
            return true;
    return false;
}

qint64 SVGTranslator::countContent(const QDomElement &element, bool viewport, int level)
{
    if (level > maxDepth)
        return 0;
    qint64 n = 0;
    bool defsRead = false;
    for (QDomElement c = element.firstChildElement(); !c.isNull() && n <= maxShapes; c = c.nextSiblingElement()) {
        // Only a viewport's first defs is read; what it holds is drawn only through uses.
        if (localName(c) == QLatin1String("defs")) {
            if (viewport && !defsRead)
                addDefinitions(countContent(c, false, level + 1));
            defsRead = true;
            continue;
        }
        n += countElement(c, level + 1);
    }
    return std::min(n, maxShapes + 1);
}

qint64 SVGTranslator::countElement(const QDomElement &c, int level)
{
    const QString name = localName(c);
    const QString own = c.attribute(QStringLiteral("transform"));
    if (name != QLatin1String("clipPath") && !own.trimmed().isEmpty() && singularTransform(parseSvgTransform(own)))
        return 0;
    // What the drawing hides is not drawn.
    if (!countingHidden && hiddenElement(c, name))
        return 0;
    if (drawnElement(name))
        return 1;
    if (name == QLatin1String("svg"))
        return countContent(c, true, level);
    if (name == QLatin1String("symbol")) {
        // A symbol is never drawn itself, only kept for its uses.
        addDefinitions(countContent(c, true, level));
        return 0;
    }
    if (name == QLatin1String("g") || name == QLatin1String("a") || name == QLatin1String("clipPath"))
        return countContent(c, false, level);
    if (name == QLatin1String("switch")) {
        const QDomElement chosen = switchChoice(c);
        return chosen.isNull() || level > maxDepth ? 0 : countElement(chosen, level + 1);
    }
    if (name != QLatin1String("use"))
        return 0;
    const QString id = useTarget(c);
    const QDomElement target = elementsById.value(id);
    if (target.isNull() || useInsideTarget(c, target) || level > maxDepth)
        return 0;
    if (!countingHidden && visibilityHidden(c) && !showsVisible(target))
        return 0;
    auto known = useCounts.constFind(id);
    if (known != useCounts.constEnd())
        return known.value();
    // A use that leads back to itself is not followed again.
    useCounts.insert(id, 0);
    const qint64 n = countElement(target, level + 1);
    useCounts.insert(id, n);
    // An element outside defs and symbols is read once more as a definition for its uses.
    if (!insideDefinitions(target))
        addDefinitions(n);
    return n;
}

bool SVGTranslator::insideDefinitions(const QDomElement &element)
{
    for (QDomNode n = element.parentNode(); n.isElement(); n = n.parentNode()) {
        const QString name = localName(n.toElement());
        if (name == QLatin1String("defs") || name == QLatin1String("symbol"))
            return true;
    }
    return false;
}

const SvgDefinition *SVGTranslator::definitionOf(const QString &id)
{
    auto it = definitions.constFind(id);
    if (it == definitions.constEnd() && !resolvingIds.contains(id) && !drawsNothing.contains(id)) {
        // Any element with an id can be referred to wherever it stands (in a later or nested
        // defs, further on, outside defs, a drawn shape): it is read once more as a definition.
        // What refers to itself through it is not followed again.
        const QDomElement target = elementsById.value(id);
        if (!target.isNull() && !stopped) {
            // A chain of references each naming the next nests as deep as elements do.
            if (!enterLevel())
                return nullptr;
            resolvingIds.insert(id);
            const bool was = inDefinitions;
            inDefinitions = true;
            readElement(target, Transform2(), nullptr, QColor());
            inDefinitions = was;
            resolvingIds.remove(id);
            leaveLevel();
            it = definitions.constFind(id);
            // Read once: levels of uses of what draws nothing would read it again at each use.
            if (it == definitions.constEnd() && !stopped)
                drawsNothing.insert(id);
        }
    }
    return it == definitions.constEnd() || !it->shape ? nullptr : &it.value();
}

void SVGTranslator::readUse(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                            QColor colour)
{
    const QString id = useTarget(element);
    if (id.isEmpty()) {
        // A use of another file's element: that file is not loaded.
        const QString ref = hrefOf(element);
        if (!ref.trimmed().isEmpty() && !ref.trimmed().startsWith(QLatin1Char('#')) && !opacityZero(element))
            noteLink(ref, linkedFiles);
        return;
    }
    const QDomElement target = elementsById.value(id);
    if (useInsideTarget(element, target))
        return;
    // What is wholly transparent shows nothing of what it refers to.
    if (opacityZero(element))
        return;
    if (!target.isNull() && !(visibilityHidden(element) && !showsVisible(target)))
        noteLinksOf(id, target);
    const SvgDefinition *found = definitionOf(id);
    if (!found)
        return;
    // A use that is hidden hides what it shows, unless that says visible of its own.
    if (visibilityHidden(element) && !target.isNull() && !showsVisible(target)) {
        leaveOutHidden(element);
        return;
    }
    const SvgDefinition &d = *found;
    float useX = 0, useY = 0;
    lengthAttribute(element, "x", 0, useX);
    lengthAttribute(element, "y", 1, useY);
    // The width and height of a use give the viewport of the symbol it shows, which otherwise
    // fills the viewport around the use: its content is placed again from the viewport it was
    // read in into that one.
    Transform2 resized;
    const QString targetName = target.isNull() ? QString() : localName(target);
    if (targetName == QLatin1String("symbol") || targetName == QLatin1String("svg")) {
        QDomElement sized = target.cloneNode(false).toElement();
        for (const QString &name : {QStringLiteral("width"), QStringLiteral("height")})
            if (!element.attribute(name).trimmed().isEmpty())
                sized.setAttribute(name, element.attribute(name));
        Transform2 own, asked;
        auto read = definitionViewports.constFind(id);
        if (read != definitionViewports.constEnd())
            own = read.value();
        else
            viewportTransform(target, own, true);
        viewportTransform(sized, asked, true);
        if (finiteTransform(asked) && finiteTransform(own) && own.determinant() != 0)
            resized = own.inverted() * asked;
    }
    const Transform2 place = resized * d.transform
                             * Transform2::fromTranslation(Point2(useX, useY))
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
    if ((unpainted && !insideClipPath(element)) || !usable || !countShapes(1)) {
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
    QVector<PathShape *> shapes;
    readSvgPathData(element.attribute(QStringLiteral("d")), t, shapes);
    if (!parent && inDefinitions) {
        // A definition is the whole path: its subpaths go into one group (or stand alone).
        auto *group = new GroupShape;
        for (PathShape *path : qAsConst(shapes))
            placeShape(element, path, group, colour);
        if (Shape *result = dissolvedGroup(group))
            storeDefinition(element, result, Transform2());
        return;
    }
    for (PathShape *path : qAsConst(shapes))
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
    for (int i = 0; i < 4; ++i)
        if (!lengthAttribute(element, names[i], i % 2, c[i]))
            return;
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
    float x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1;
    lengthAttribute(element, "x", 0, x);
    lengthAttribute(element, "y", 1, y);
    lengthAttribute(element, "width", 0, w);
    lengthAttribute(element, "height", 1, h);
    // A side of zero or less disables the rectangle: a viewer draws nothing, so nothing is cut.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return;
    lengthAttribute(element, "rx", 0, rx);
    lengthAttribute(element, "ry", 1, ry);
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
        if (!text.isEmpty() && !lengthAttribute(element, names[i], i, centre[i]))
            return;
    }
    float rx = 0, ry = 0;
    if (circle) {
        if (!lengthAttribute(element, "r", 2, rx) || !(rx > 0))
            return;
        ry = rx;
    } else {
        lengthAttribute(element, "rx", 0, rx);
        lengthAttribute(element, "ry", 1, ry);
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
    static const char *const names[] = {"", "mm", "cm", "in", "px", "pt", "pc", "%", "em", "ex"};
    unit = SvgUnit_None;
    for (int i = 1; i < 10; ++i)
        if (tail == QLatin1String(names[i]))
            unit = SvgLengthUnit(i);
    value = text.left(end).toFloat();
    return true;
}
