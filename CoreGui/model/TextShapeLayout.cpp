/*
 * Lays text out into the outline path and finds characters and caret positions in the result.
 * buildPath() goes line by line: lineOrigin() places the baseline, and the glyphs, made at 100
 * pixels and scaled by layoutScale(), are appended straight or bent around a circle; linked text
 * goes through layoutOnPath() instead. runWeld() may then replace the outline, and finishOutline()
 * gives the final one its attributes, transform and bounds. The caret methods repeat the same line
 * arithmetic, so a change to pitch, alignment, mirroring or bend radius has to be made in both
 * places.
 */
#include "TextShape.h"

#include "DebugLog.h"
#include "GroupShape.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "PathWalker.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "TextFontMetrics.h"
#include "TextFontMetricsF.h"

#include <QDebug>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A line too close to the bend centre has no radius to bend around: it stays straight.
constexpr float MinBendRadius = 1e-4f;

bool mirrorX()
{
    return GlobalPrefs && GlobalPrefs->mirrorX;
}

bool mirrorY()
{
    return GlobalPrefs && GlobalPrefs->mirrorY;
}

Transform2 rotation(float a)
{
    Transform2 t;
    t.setRotation(a);
    return t;
}

Transform2 scaling(float sx, float sy)
{
    return Transform2(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
}

Transform2 translation(Point2 p)
{
    return Transform2::fromTranslation(p);
}

// Appends vertices and primitives to an outline, one subpath at a time.
class OutlineBuilder
{
public:
    explicit OutlineBuilder(PathShape *path) : m_path(path) {}
    ~OutlineBuilder() { close(); }

    void moveTo(Point2 p)
    {
        // The old subpath must end first, because close() can drop its duplicate end vertex just
        // while that is the last in the list.
        close();
        m_path->verts.edit().append(PathVertex(p));
        m_start = m_current = m_path->verts.size() - 1;
    }
    // lineTo(), cubicTo() and current() index with m_current, so callers ask this first; it is
    // false before the first moveTo().
    bool open() const { return m_current >= 0; }
    Point2 current() const { return m_path->verts.at(m_current).pos; }
    void lineTo(Point2 q)
    {
        QVector<PathVertex> &v = m_path->verts.edit();
        v.append(PathVertex(q));
        m_path->prims.edit().append({PathPrim::Line, m_current, v.size() - 1});
        m_current = v.size() - 1;
    }
    void cubicTo(Point2 c1, Point2 c2, Point2 q)
    {
        QVector<PathVertex> &v = m_path->verts.edit();
        // A curve keeps its first control point in its start vertex and its second in its end
        // vertex. A vertex added by lineTo() or cubicTo() holds (1, 0) in cp1 until a curve starts
        // there, which a line reads as power 1.
        v[m_current].cp1 = c1;
        v.append(PathVertex(q, Point2(1.0f, 0.0f), c2));
        m_path->prims.edit().append({PathPrim::Cubic, m_current, v.size() - 1});
        m_current = v.size() - 1;
    }
    void close()
    {
        if (m_current >= 0 && m_current != m_start && !m_path->prims.isEmpty()) {
            QVector<PathVertex> &v = m_path->verts.edit();
            // A square arrives as vertices 0 to 4 with 4 on top of 0: its last line becomes 3 to 0
            // and vertex 4 goes. cp2 is carried over first, or a closing curve would lose its
            // second control point. A subpath ending elsewhere stays open.
            if (v.at(m_current).pos == v.at(m_start).pos && m_current == v.size() - 1) {
                v[m_start].cp2 = v.at(m_current).cp2;
                v.removeLast();
                m_path->prims.edit().last().end = m_start;
            }
        }
        m_start = m_current = -1;
    }

private:
    PathShape *m_path;
    int m_start = -1;
    int m_current = -1;
};

// One element of glyph geometry in the unbent layout plane.
struct Element
{
    enum Kind { Move, Line, Cubic } kind;
    Point2 k1, k2, q;
};

QVector<Element> elementsOf(const QPainterPath &path, Point2 scale, const Transform2 &t)
{
    QVector<Element> out;
    auto map = [&](const QPainterPath::Element &e) {
        return t.map(Point2(float(e.x) * scale.x, float(e.y) * scale.y));
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            out.append({Element::Move, {}, {}, map(e)});
        } else if (e.type == QPainterPath::LineToElement) {
            out.append({Element::Line, {}, {}, map(e)});
        } else if (e.type == QPainterPath::CurveToElement) {
            if (i + 2 < n && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement
                && path.elementAt(i + 2).type == QPainterPath::CurveToDataElement
                && (i + 3 >= n || path.elementAt(i + 3).type != QPainterPath::CurveToDataElement)) {
                out.append({Element::Cubic, map(e), map(path.elementAt(i + 1)),
                            map(path.elementAt(i + 2))});
                i += 2;
            }
        }
    }
    return out;
}

QVector<Element> elementsOf(PathShape *glyphs, Point2 scale, const Transform2 &t)
{
    QVector<Element> out;
    auto map = [&](Point2 p) { return t.map(Point2(p.x * scale.x, p.y * scale.y)); };
    int lastEnd = -1;
    for (const PathPrim &p : glyphs->prims) {
        if (!glyphs->primIsValid(p) || (p.kind != PathPrim::Line && p.kind != PathPrim::Cubic))
            continue;
        const PathVertex &a = glyphs->verts.at(p.start);
        const PathVertex &b = glyphs->verts.at(p.end);
        if (p.start != lastEnd)
            out.append({Element::Move, {}, {}, map(a.pos)});
        if (p.kind == PathPrim::Line)
            out.append({Element::Line, {}, {}, map(b.pos)});
        else
            out.append({Element::Cubic, map(a.cp1), map(b.cp2), map(b.pos)});
        lastEnd = p.end;
    }
    return out;
}

// The bend of one line around the centre.
struct Bend
{
    Point2 c;
    float radius;

    // The sign follows the side of the line on which the centre lies, because the curve turns the
    // other way there.
    float angle(Point2 p) const { return c.y < 0.0f ? p.x / radius : -p.x / radius; }
    Point2 map(Point2 p) const
    {
        // x is read as arc length on the baseline and y as distance from the centre. With c = (0,
        // -100) and radius 100, the point (0, 0) stays put and (157.08, 0), a quarter circle, goes
        // to (100, -100).
        const float theta = p.x / radius;
        const float rho = std::fabs(p.y - c.y);
        if (c.y < 0.0f)
            return {c.x + rho * std::sin(theta), c.y + rho * std::cos(theta)};
        return {c.x + rho * std::sin(theta), c.y - rho * std::cos(theta)};
    }
    // Horizontal distances at the height of k stretch by its distance from the centre.
    float stretch(Point2 p, Point2 k) const
    {
        if (!(std::fabs(k.x - p.x) > 0.000001f))
            return 1.0f;
        const float rho = std::fabs(k.y - c.y);
        // Comes to rho / radius: on a baseline of radius 100, a control point 120 from the centre
        // gets 1.2.
        return std::fabs((angle(p) - angle(k)) * rho / (k.x - p.x));
    }
    Point2 handle(Point2 p, Point2 toward, float d) const
    {
        // Rotates the distance to the control point by the bend at the curve's end, so the tangent
        // turns with the glyph.
        return map(p) + rotation(angle(p)).mapVector((toward - p) * d);
    }
};

void appendBent(PathShape *outline, const QVector<Element> &elements, const Bend &bend)
{
    OutlineBuilder b(outline);
    Point2 at;
    for (const Element &e : elements) {
        if (e.kind == Element::Move) {
            b.moveTo(bend.map(e.q));
        } else if (!b.open()) {
            continue;
        } else if (e.kind == Element::Line) {
            // A straight line has to become a curve to follow the circle. The control points sit
            // at 5/12 and 7/12 of it: 5 and 7 on a line from 0 to 12.
            const Point2 k1 = (at * 7.0f + e.q * 5.0f) * (1.0f / 12.0f);
            const Point2 k2 = (at * 5.0f + e.q * 7.0f) * (1.0f / 12.0f);
            b.cubicTo(bend.handle(at, k1, bend.stretch(at, k1)),
                      bend.handle(e.q, k2, bend.stretch(e.q, k2)), bend.map(e.q));
        } else {
            b.cubicTo(bend.handle(at, e.k1, 1.0f), bend.handle(e.q, e.k2, 1.0f), bend.map(e.q));
        }
        at = e.q;
    }
}

} // namespace

float bendPoint(Point2 source, Point2 centre, float radius, Point2 *out)
{
    const float theta = source.x / std::fabs(radius);
    const float a = std::fabs(source.y - centre.y);
    out->x = centre.x + a * std::sin(theta);
    if (centre.y < 0.0f) {
        out->y = centre.y + a * std::cos(theta);
        return theta;
    }
    out->y = centre.y - a * std::cos(theta);
    return -theta;
}

void TextShape::prepareFont()
{
    // A fixed size keeps the glyph shapes independent of height; layoutScale() divides by the same
    // 100, so without squeezing a height of 25 gives a scale of 0.25. Letter spacing is set in
    // these units too and so grows with the height.
    font.setPixelSize(100);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setWeight(bold);
    font.setStyle(italic ? 1 : 0);
}

float TextShape::lineWidth(const QString &t, int count)
{
    const TextFontMetricsF m(font);
    if (oldWidth || font.isShx())
        return float(m.width(t, count));
    const int n = count < 0 ? t.size() : qMin(count, t.size());
    // n characters have n - 1 gaps between them: three characters add the letter spacing twice.
    return float(m.horizontalAdvance(t, count)) + float(n - 1) * letterSpacing;
}

float TextShape::layoutScale()
{
    return squeezeFactor() * height / 100.0f;
}

float TextShape::squeezeFactor()
{
    if (!squeezeStale)
        return squeezeFactorCache;
    float factor = 1.0f;
    // This factor scales in both directions, so it applies when squeeze is off; otherwise
    // lineOrigin() narrows lines one by one. The widest line decides for the whole text: with a
    // maxWidth of 100, lines of 80 and 200 give 1 and 0.5, hence 0.5.
    if (maxWidth != 0.0f && !squeeze) {
        prepareFont();
        const TextFontMetricsF m(font);
        for (const QString &line : evaluatedText().split(QLatin1Char('\n'))) {
            const float w = height / 100.0f * float(m.horizontalAdvance(line));
            const float ratio = (maxWidth > 0.0f && maxWidth < w) ? maxWidth / w : 1.0f;
            factor = qMin(factor, ratio);
        }
    }
    squeezeFactorCache = factor;
    squeezeStale = false;
    return factor;
}

Point2 TextShape::lineOrigin(const QString &line, int index, int count, float *squeezeOut)
{
    prepareFont();
    const float s = layoutScale();
    const TextFontMetricsF m(font);
    const float g = float(m.lineSpacing());
    float l = lineWidth(line, count);
    float q = 1.0f;
    // A line of 125 with a maxWidth of 100 gets q = 0.8. l shrinks along with it, so that centring
    // and right alignment use the narrowed width.
    if (maxWidth > 0.0f && maxWidth < l * s) {
        q = maxWidth / (l * s);
        l *= q;
    }
    float x = hAlign == 1 ? -l / 2.0f : hAlign == 2 ? -l : 0.0f;
    x *= s;
    if (mirrorX())
        x = -x;
    const float p = (lineSpacing / 100.0f + 1.0f) * g;
    // lineCount has to match the text being laid out, which is why buildPath() sets it from the
    // evaluated text before the first call.
    const int n = lineCount;
    // For three lines of pitch p and vAlign 0 the baselines fall at p, 2p and 3p from the origin;
    // with vAlign 2 they fall at -2p, -p and 0, the last one on the origin.
    float y = vAlign == 0 ? n * p : vAlign == 1 ? n * p / 2.0f : 0.0f;
    y = (y - float(n - index - 1) * p) * s;
    if (!mirrorY())
        y = -y;
    if (squeezeOut)
        *squeezeOut = q;
    return {x, y};
}

void TextShape::appendPainterPath(const QPainterPath &path, Point2 scale, const Transform2 &t)
{
    OutlineBuilder b(outline);
    for (const Element &e : elementsOf(path, scale, t)) {
        if (e.kind == Element::Move)
            b.moveTo(e.q);
        else if (!b.open())
            continue;
        else if (e.kind == Element::Line)
            b.lineTo(e.q);
        else
            b.cubicTo(e.k1, e.k2, e.q);
    }
}

void TextShape::bendPainterPath(const QPainterPath &path, Point2 scale, const Transform2 &t,
                                float lineY, Point2 centre)
{
    const float r = std::fabs(centre.y - lineY);
    if (DebugLogging())
        qDebug() << "lineRad" << centre.y - lineY;
    if (!(r > MinBendRadius)) {
        appendPainterPath(path, scale, t);
        return;
    }
    appendBent(outline, elementsOf(path, scale, t), Bend{centre, r});
}

void TextShape::bendPathShape(PathShape *glyphs, Point2 scale, const Transform2 &t, float lineY,
                              Point2 centre)
{
    const float r = std::fabs(centre.y - lineY);
    if (DebugLogging())
        qDebug() << "lineRad" << centre.y - lineY;
    if (!(r > MinBendRadius)) {
        auto copy = std::unique_ptr<PathShape>(static_cast<PathShape *>(glyphs->clone()));
        // The matrix is the scale followed by t, as elementsOf() applies them. A clone is baked
        // because the glyphs still belong to the caller.
        copy->setTransform(Transform2(scale.x * t.m11, scale.x * t.m12, scale.y * t.m21,
                                      scale.y * t.m22, t.dx, t.dy));
        copy->bakeTransform();
        outline->appendPath(*copy);
        return;
    }
    appendBent(outline, elementsOf(glyphs, scale, t), Bend{centre, r});
}

void TextShape::appendShxGlyphs(PathShape *glyphs, const Transform2 &t)
{
    glyphs->setTransform(t);
    glyphs->bakeTransform();
    outline->appendPath(*glyphs);
}

void TextShape::layoutBentLine(const QString &line, Point2 centre, Point2 origin, float q)
{
    const float s = layoutScale();
    const TextFontMetricsF m(font);
    const float w = lineWidth(line, -1) * s;
    // b narrows the positions along the arc; on the circle the glyphs keep their own shape.
    const float b = (maxWidth > 0.0f && w > maxWidth) ? maxWidth / w : q;
    const float a0 = hAlign == 1 ? -w * b / 2.0f : hAlign == 2 ? -w * b : 0.0f;
    // The height within the glyph that rests on the circle. d moves the circle by it and g moves
    // the glyph back, so the baseline stays at the distance r.
    const float shift = vAlign == 0 ? -s * float(m.capHeight())
                        : vAlign == 1 ? -s * float(FontStrikeOutPosF(m)) : 0.0f;
    const float sigma = mirrorX() ? -1.0f : 1.0f;
    const float r = std::fabs(centre.y - origin.y);
    if (!(r > MinBendRadius)) {
        // No circle to stand the characters on: the line is laid straight.
        if (font.isShx()) {
            PathShape *glyphs = font.shx.textToPath(line);
            appendShxGlyphs(glyphs, Transform2(q * s * sigma, 0, 0, mirrorY() ? -s : s, origin.x, origin.y));
            delete glyphs;
        } else {
            QPainterPath path;
            path.addText(0, 0, font.font, line);
            appendPainterPath(path, Point2(s * sigma, mirrorY() ? s : -s),
                              Transform2(q, 0, 0, 1, origin.x, origin.y));
        }
        return;
    }
    const float d = std::fabs(origin.y - shift - centre.y);
    for (int j = 0; j < line.size(); ++j) {
        const float e = float(m.width(line, j + 1)) * s * b;
        const float a = (float(m.charWidth(line.at(j))) + letterSpacing) * s * b;
        // e is the end of the character and e - a / 2 its middle. With advances of 10 in a centred
        // line of 40, the second character has its middle at 15 - 20 = -5, which is -0.05 radians
        // at r = 100.
        float theta = sigma * (e - a / 2.0f + a0) / r;
        Point2 p;
        if (centre.y < 0.0f) {
            p = {centre.x + d * std::sin(theta), centre.y + d * std::cos(theta)};
        } else {
            p = {centre.x + d * std::sin(theta), centre.y - d * std::cos(theta)};
            // Comes after the position, which needs the original sign; from here theta is just the
            // turn of the glyph.
            theta = -theta;
        }
        // The left factor acts first: the glyph is centred on its advance, turned, flipped, and
        // then moved to its place.
        const Transform2 g = translation(Point2(-a / 2.0f, -shift)) * rotation(-sigma * theta)
                             * scaling(sigma, -1.0f) * translation(p);
        const QString ch(line.at(j));
        if (font.isShx()) {
            PathShape *glyphs = font.shx.textToPath(ch);
            appendShxGlyphs(glyphs, scaling(s, mirrorY() ? s : -s) * g);
            delete glyphs;
        } else {
            QPainterPath path;
            path.addText(0, 0, font.font, ch);
            appendPainterPath(path, Point2(s, mirrorY() ? -s : s), g);
        }
    }
}

void TextShape::layoutOnPath()
{
    const float s = layoutScale();
    Point2 mirror(1.0f, -1.0f);
    if (mirrorX())
        mirror.x = -mirror.x;
    if (mirrorY())
        mirror.y = -mirror.y;
    float sx = mirrorX() ? -1.0f : 1.0f;
    float ey = mirrorY() ? -1.0f : 1.0f;
    const float kappa = mirrorY() ? 1.0f : -1.0f;
    float alpha = 0.0f;
    // With one axis mirrored the placement gets half a turn, and three signs change to match: for
    // a mirrored x alone, mirror goes from (-1, -1) to (-1, 1), sx from -1 to 1 and ey from 1 to
    // -1.
    if (mirrorX() != mirrorY()) {
        mirror.y = -mirror.y;
        sx = -sx;
        ey = -ey;
        alpha = 3.1415927f;
    }
    PathWalker walker;
    walker.start(pathLink);
    QString t = evaluatedText();
    // Characters are placed from the start of the path, so the order is turned round here;
    // characterIndexAt() turns its result back.
    if (rightToLeft)
        std::reverse(t.begin(), t.end());
    const TextFontMetrics m(font);
    const float w = float(m.width(t)) * s;
    const float h = (maxWidth > 0.0f && w > maxWidth) ? maxWidth / w : 1.0f;
    PathShape *linked = pathLink->toPath();
    // In the path's own placement, the coordinates the walker measures in.
    const float length = linked ? float(linked->length(&linked->transform)) : 0.0f;
    const float o = hAlign == 2 ? length - w : hAlign == 1 ? (length - w) / 2.0f : 0.0f;
    const float u = vAlign == 0 ? -s * float(m.capHeight())
                    : vAlign == 1 ? -s * float(FontStrikeOutPos(m)) : 0.0f;
    auto placeAt = [&](Point2 p, Point2 v) {
        return rotation(std::atan2(v.y, v.x) + alpha) * scaling(mirror.x, mirror.y) * translation(p);
    };
    if (t.isEmpty()) {
        walker.advance(o, true);
        Point2 p, v;
        walker.tangent(p, v);
        const Transform2 mt = placeAt(p, v);
        characterTicks.append({mt.map(Point2(0, u * mirror.y)), mt.map(Point2(0, (u + height) * mirror.y))});
        return;
    }
    float prev = 0.0f;
    for (int j = 0; j < t.size(); ++j) {
        const float e = float(m.width(t, j + 1)) * s * h + o;
        const float half = (float(m.charWidth(t.at(j))) + letterSpacing) * s * h / 2.0f;
        // The walker goes to the middle of the character for its tangent and then on to its end.
        // With an offset of 40 and advances of 10 it moves 45 and 5, then 5 and 5. If the path
        // runs out here, the remaining characters get neither glyph nor tick.
        if (!walker.advance(e - half - prev, true))
            break;
        Point2 p, v;
        walker.tangent(p, v);
        const bool last = !walker.advance(half, false);
        prev = e;
        Transform2 mt = placeAt(p, v);
        // Taken before mt loses the transform's offset, because characterIndexAt() compares the
        // ticks with world points.
        characterTicks.append({mt.map(Point2(0, u * mirror.y)), mt.map(Point2(0, (u + height) * mirror.y))});
        mt.setTranslation(p - Point2(transform.dx, transform.dy));
        const Transform2 g = translation(Point2(half * kappa, u * mirror.y)) * mt;
        const QString ch(t.at(j));
        if (font.isShx()) {
            PathShape *glyphs = font.shx.textToPath(ch);
            appendShxGlyphs(glyphs, scaling(sx * s, -ey * s) * g);
            delete glyphs;
        } else {
            QPainterPath path;
            path.addText(0, 0, font.font, ch);
            appendPainterPath(path, Point2(sx * s, ey * s), g);
        }
        if (last)
            break;
    }
}

void TextShape::buildPath()
{
    delete outline;
    outline = nullptr;
    if (fontMissing && backupOutline) {
        outline = static_cast<PathShape *>(backupOutline->clone());
        finishOutline();
        return;
    }
    prepareFont();
    characterTicks.clear();
    outline = new PathShape;
    outline->cutSetting = cutSetting;
    if (pathLink) {
        layoutOnPath();
    } else {
        bendInEffect = false;
        bendHandleShown = true;
        Point2 centre;
        if (bendEnabled && bendHandle.y != 0.0f) {
            // The radius of the circle through the origin and the handle, with its centre at (0,
            // r): a handle at (30, 10) gives 1000 / 20 = 50, and (0, 50) is 50 away from both.
            const float r = (bendHandle.x * bendHandle.x + bendHandle.y * bendHandle.y)
                            / (2.0f * bendHandle.y);
            if (std::fabs(r) > 0.001f && std::fabs(r) < 10000000.0f) {
                bendInEffect = true;
                centre = Point2(0.0f, r);
            }
        }
        if (!bendEnabled && bounds.width > 0.0f)
            bendHandle = Point2(0.45f * bounds.width, 0.0f);
        const float s = layoutScale();
        const float sx = mirrorX() ? -s : s;
        const float sy = mirrorY() ? s : -s;
        const QStringList lines = evaluatedText().split(QLatin1Char('\n'));
        lineCount = lines.size();
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            float q = 1.0f;
            const Point2 o = lineOrigin(line, i, -1, &q);
            // Without distortion whole characters are set on the circle; with it the line is laid
            // flat and its points are bent.
            if (bendInEffect && !bendDistort) {
                layoutBentLine(line, centre, o, q);
            } else if (font.isShx()) {
                PathShape *glyphs = font.shx.textToPath(line);
                glyphs->setTransform(Transform2(q * sx, 0, 0, -sy, o.x, o.y));
                glyphs->bakeTransform();
                if (bendInEffect)
                    bendPathShape(glyphs, Point2(1, 1), Transform2(), o.y, centre);
                else
                    outline->appendPath(*glyphs);
                delete glyphs;
            } else {
                QPainterPath path;
                path.addText(0, 0, font.font, line);
                const Transform2 t(q, 0, 0, 1, o.x, o.y);
                if (bendInEffect)
                    bendPainterPath(path, Point2(sx, sy), t, o.y, centre);
                else
                    appendPainterPath(path, Point2(sx, sy), t);
            }
        }
    }
    // Welding works in layout coordinates, before finishOutline() sets the transform, and may
    // exchange the outline that has to receive it.
    runWeld();
    finishOutline();
}

void TextShape::runWeld()
{
    WeldFunction fn = weldFunction();
    if (!weld || font.isShx() || canvasEditActive || !fn)
        return;
    outline->invalidate();
    if (!(std::fabs(outline->signedArea()) > 0.01f))
        return;
    Shape *result = fn(outline);
    if (!result)
        return;
    const Rect2 before = outline->boundingBox();
    const Rect2 after = result->boundingBox();
    // A result that lost over a quarter of its width or height is refused and the outline stays
    // unwelded: 100 may shrink to 75 but not to 70.
    if (!(after.width >= 0.75f * before.width && after.height >= 0.75f * before.height)) {
        delete result;
        return;
    }
    PathShape *welded = nullptr;
    if (result->type() == Kind_Group) {
        auto *group = static_cast<GroupShape *>(result);
        Shape *first = group->firstChild();
        if (first && first->type() == Kind_Path) {
            welded = static_cast<PathShape *>(first);
            // Detached before the group is deleted, because it becomes the outline; the other
            // paths are appended to it and then deleted.
            group->removeChild(first, false);
            while (Shape *child = group->firstChild()) {
                group->removeChild(child, false);
                if (child->type() == Kind_Path)
                    welded->appendPath(*static_cast<PathShape *>(child));
                delete child;
            }
        }
        delete group;
    } else if (result->type() == Kind_Path) {
        welded = static_cast<PathShape *>(result);
    } else {
        delete result;
    }
    if (!welded)
        return;
    delete outline;
    outline = welded;
    outline->cutSetting = cutSetting;
}

void TextShape::finishOutline()
{
    outline->cutOrder = cutOrder;
    outline->powerScale = powerScale;
    outline->stateFlags &= quint8(~outlineStale);
    outline->transform = transform;
    outline->stateFlags |= boundsStale | controlBoundsStale;
    outline->invalidate();
    bounds = outline->boundingBox();
    if (!pathLink && bounds.width > 0.0f) {
        bendHandleShown = true;
        // The idle handle rests at 0.45 of the width, 90 for a width of 200, with a y of 0, which
        // stands for no bend.
        if (!bendEnabled)
            bendHandle = Point2(0.45f * bounds.width, 0.0f);
    } else {
        bendHandleShown = false;
    }
}

float TextShape::characterAdvance(const QString &t, int index)
{
    if (index < 0 || index >= t.size())
        return 0.0f;
    const TextFontMetrics m(font);
    return layoutScale() * (float(m.charWidth(t.at(index))) + letterSpacing);
}

TextShape::Tick TextShape::characterTick(int index) const
{
    if (characterTicks.isEmpty())
        return {};
    if (characterTicks.size() == 1)
        return characterTicks.first();
    index = qBound(0, index, qMax(0, text.size() - 1));
    // layoutOnPath() can stop before the end of the text, so there may be fewer ticks than
    // characters.
    index = qMin(index, characterTicks.size() - 1);
    return characterTicks.at(index);
}

Point2 TextShape::caretPosition(int index, bool world)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int i = 0;
    // A line feed counts as one character. With lines "ab" and "cd", index 4 exceeds 2 and becomes
    // 1 in the second line; index 2 stays at the end of the first.
    while (i + 1 < lines.size() && index > lines.at(i).size()) {
        index -= lines.at(i).size() + 1;
        ++i;
    }
    const QString &line = lines.at(i);
    float q = 1.0f;
    const Point2 o = lineOrigin(line, i, -1, &q);
    const float s = layoutScale();
    const TextFontMetricsF m(font);
    float dx = float(m.width(line.left(index))) * q * s;
    if (index <= 0)
        dx = 0.0f;
    if (mirrorX())
        dx = -dx;
    // Half a pitch from the baseline is the middle of the band that characterIndexAt() assigns to
    // the line, so whole pitches lead from middle to middle.
    float half = 0.5f * (lineSpacing / 100.0f + 1.0f) * float(m.lineSpacing()) * s;
    if (!mirrorY())
        half = -half;
    const Point2 p(o.x + dx, o.y - half);
    return world ? transform.map(p) : p;
}

int TextShape::caretLineMove(int index, int lines)
{
    Point2 p = caretPosition(index, false);
    prepareFont();
    const TextFontMetricsF m(font);
    float step = float(lines) * (lineSpacing / 100.0f + 1.0f) * float(m.lineSpacing()) * layoutScale();
    if (!mirrorY())
        step = -step;
    p.y += step;
    const int found = characterIndexAt(transform.map(p));
    return found == -1 ? index : found;
}

int TextShape::characterIndexAt(Point2 world)
{
    if (pathLink) {
        float best = 1e22f;
        int k = -1;
        for (int i = 0; i < characterTicks.size(); ++i) {
            const float d = PointSegmentDistance(world, characterTicks.at(i).first, characterTicks.at(i).second);
            if (d < best) {
                best = d;
                k = i;
            }
        }
        if (k < 0)
            return 0;
        const Tick &tick = characterTicks.at(k);
        const Point2 dir = tick.second - tick.first;
        const Point2 rel = world - tick.first;
        if (dir.x * rel.x + dir.y * rel.y > 0.0f)
            ++k;
        // Undoes the reversal: of 5 characters, position 1 becomes 4, and 0 becomes 5, which is
        // clamped to 4.
        if (rightToLeft)
            k = qBound(0, text.size() - k, qMax(0, text.size() - 1));
        return k;
    }
    const Point2 p = inverseTransform().map(world);
    float r = 0.0f;
    if (bendInEffect && bendHandle.y != 0.0f)
        r = (bendHandle.x * bendHandle.x + bendHandle.y * bendHandle.y) / (2.0f * bendHandle.y);
    const bool bent = bendInEffect && r != 0.0f;
    // On a bend the distance from the centre replaces the height, for the point here and for the
    // line bands below.
    const float along = bent ? (p - Point2(0.0f, r)).length() : p.y;
    prepareFont();
    const TextFontMetricsF m(font);
    const float pitch = (lineSpacing / 100.0f + 1.0f) * float(m.lineSpacing()) * squeezeFactor();
    const float f = mirrorY() ? height / 100.0f : -height / 100.0f;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int n = lines.size();
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        const float g = (vAlign == 0 ? n * pitch : vAlign == 1 ? n * pitch / 2.0f : 0.0f)
                        - float(n - 1 - i) * pitch;
        float e1 = g * f;
        float e2 = (g - pitch) * f;
        if (bent) {
            e1 = std::fabs(e1 - r);
            e2 = std::fabs(e2 - r);
        }
        const float lo = qMin(e1, e2), hi = qMax(e1, e2);
        if (along >= lo && along < hi)
            chosen = i;
    }
    if (chosen < 0)
        return 0;
    const QString &line = lines.at(chosen);
    float q = 1.0f;
    const Point2 o = lineOrigin(line, chosen, -1, &q);
    float x = p.x;
    if (bent) {
        const float lineR = std::fabs(r - o.y);
        // The angle times the line's radius gives back x before bending, the reverse of
        // Bend::map().
        const float theta = r < 0.0f ? std::atan2(p.x, p.y - r) : std::atan2(p.x, r - p.y);
        x = theta * lineR;
    }
    const float s = layoutScale();
    int best = 0;
    float bestDistance = 0.0f;
    for (int j = 0; j <= line.size(); ++j) {
        // Zero is handled apart because width() measures the whole text for a len of 0 in an SHX
        // font.
        float w = j == 0 ? 0.0f : float(m.width(line, j)) * q * s;
        if (mirrorX())
            w = -w;
        const float d = std::fabs(o.x + w - x);
        if (j == 0 || d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    if (rightToLeft)
        best = qBound(0, line.size() - best, qMax(0, line.size() - 1));
    int index = best;
    // Adds the earlier lines with their line feeds, as caretPosition() takes them off.
    for (int i = 0; i < chosen; ++i)
        index += lines.at(i).size() + 1;
    return index;
}
