// SVG text: text elements and their spans become text shapes in system fonts.
#include "SVGTranslator.h"

#include "FontRegistry.h"
#include "GroupShape.h"
#include "Prefs.h"
#include "SvgTransformList.h"
#include "TextFontMetrics.h"
#include "TextShape.h"

#include <QDomElement>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <utility>

namespace {

QString tagOf(const QDomNode &n)
{
    const QString name = n.isElement() ? n.toElement().tagName() : QString();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The first family of a list, without the quotes CSS puts around names with blanks.
QString firstFamily(QString family)
{
    if (family.contains(QLatin1Char(','))) {
        const QString first = family.section(QLatin1Char(','), 0, 0).trimmed();
        if (!first.isEmpty())
            family = first;
    }
    family = family.trimmed();
    if (family.size() >= 2
        && ((family.startsWith(QLatin1Char('\'')) && family.endsWith(QLatin1Char('\'')))
            || (family.startsWith(QLatin1Char('"')) && family.endsWith(QLatin1Char('"')))))
        family = family.mid(1, family.size() - 2);
    return family;
}

int baselineCode(const QString &text)
{
    if (text == QLatin1String("top") || text == QLatin1String("hanging"))
        return 0;
    if (text == QLatin1String("middle") || text == QLatin1String("central"))
        return 1;
    return 2;
}

int anchorCode(const QString &text)
{
    if (text == QLatin1String("middle"))
        return 1;
    if (text == QLatin1String("end"))
        return 2;
    return 0;
}

// The family when it is installed, else the preferred default, else the toolkit's own.
ZTFont textFont(const QString &family, const Prefs *prefs)
{
    const FontRegistry &registry = FontRegistry::instance();
    if (!family.isEmpty() && registry.hasSystemFont(family))
        return registry.systemFont(family);
    const QString fallback = prefs ? prefs->defaultFontName : QStringLiteral("Arial");
    if (registry.hasSystemFont(fallback))
        return registry.systemFont(fallback);
    ZTFont f;
    f.font = QFont();
    f.family = f.name = f.font.family();
    return f;
}

bool finite(const Transform2 &t)
{
    return std::isfinite(t.m11) && std::isfinite(t.m12) && std::isfinite(t.m21) && std::isfinite(t.m22)
           && std::isfinite(t.dx) && std::isfinite(t.dy);
}

} // namespace

bool SVGTranslator::textLength(const QString &text, float &out) const
{
    // A list places each glyph; a run is placed by its first value.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QString first = text.trimmed().section(separators, 0, 0);
    float v = 0;
    SvgLengthUnit unit;
    if (!parseSvgLength(first, v, unit))
        return false;
    switch (unit) {
    case SvgUnit_mm:
    case SvgUnit_cm:
    case SvgUnit_in:
    case SvgUnit_pt:
    case SvgUnit_pc:
        // User units are the page's pixels, which the element's transform brings to millimetres.
        v = toMillimetres(v, unit) / pixelSize;
        break;
    default:
        break;
    }
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

void SVGTranslator::readText(const QDomElement &element, const Transform2 &parentT, GroupShape *parent,
                             QColor colour)
{
    bool unpainted = false;
    resolveColor(element, colour, unpainted);
    if (unpainted)
        return;
    auto attribute = [&](const char *name) { return element.attribute(QLatin1String(name)).trimmed(); };
    QString family = attribute("font-family");
    QString size = attribute("font-size");
    QString weight = attribute("font-weight");
    QString anchor = attribute("text-anchor");
    QString baseline = attribute("alignment-baseline");
    if (baseline.isEmpty())
        baseline = attribute("dominant-baseline");
    // Style attributes, here or above, win over class rules, which win over the attributes.
    const QString classes = classDeclarations(element);
    if (!classes.isEmpty()) {
        findDeclaration(classes, QStringLiteral("font-weight"), weight);
        findDeclaration(classes, QStringLiteral("font-family"), family);
        findDeclaration(classes, QStringLiteral("font-size"), size);
    }
    const QMap<QString, QString> styles = inheritedStyleMap(element);
    family = styles.value(QStringLiteral("font-family"), family);
    size = styles.value(QStringLiteral("font-size"), size);
    weight = styles.value(QStringLiteral("font-weight"), weight);
    anchor = styles.value(QStringLiteral("text-anchor"), anchor);
    // The element's own important declaration wins over all of them.
    for (auto property : {std::make_pair("font-family", &family), std::make_pair("font-size", &size),
                          std::make_pair("font-weight", &weight), std::make_pair("text-anchor", &anchor)}) {
        QString value;
        bool important = false;
        if (specifiedValue(element, QLatin1String(property.first), value, &important) && important)
            *property.second = value;
    }
    float spacing = 0;
    if (!textLength(styles.value(QStringLiteral("letter-spacing")), spacing))
        spacing = 0;

    SvgTextStyle style;
    float s = 0;
    if (textLength(size, s) && s > 0)
        style.size = s;
    style.letterSpacing = 100.0f / style.size * spacing;
    style.color = colour;
    style.family = firstFamily(family);
    style.transform = parseSvgTransform(element.attribute(QStringLiteral("transform"))) * parentT;
    style.bold = weight == QLatin1String("bold");
    style.verticalAlign = baselineCode(baseline);
    style.anchor = anchorCode(anchor);
    Point2 position;
    if (!textLength(attribute("x"), position.x))
        position.x = 0;
    if (!textLength(attribute("y"), position.y))
        position.y = 0;

    if (parent) {
        readTextRuns(element, position, style, parent);
        return;
    }
    // Without a parent the runs are a definition (in defs) or nothing; they are never added to a
    // parent that is not there.
    auto holder = std::make_unique<GroupShape>();
    readTextRuns(element, position, style, holder.get());
    if (!inDefinitions || stopped || holder->childCount() == 0) {
        for (Shape *leaf : holder->leafShapes())
            forget(leaf);
        return;
    }
    Shape *result = holder.get();
    if (holder->childCount() == 1) {
        result = holder->firstChild();
        holder->removeChild(result, false);
    } else {
        holder.release();
    }
    storeDefinition(element, result, Transform2());
}

void SVGTranslator::readTextRuns(const QDomElement &element, Point2 &position, SvgTextStyle style,
                                 GroupShape *parent)
{
    if (stopped)
        return;
    if (!enterLevel())
        return;
    for (QDomNode n = element.firstChild(); !n.isNull() && !stopped; n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection()) {
            addTextRun(n, element, position, style, parent);
        } else if (n.isElement()) {
            const QString name = tagOf(n);
            // Descriptions are not drawn, nor is a style sheet (it applies to the whole drawing).
            if (name == QLatin1String("title") || name == QLatin1String("desc") || name == QLatin1String("metadata")
                || name == QLatin1String("style"))
                continue;
            // A span the drawing hides takes no room either.
            if (displayNone(n.toElement())) {
                if (drawingPass() && !n.toElement().text().trimmed().isEmpty())
                    ++hiddenShapes;
                continue;
            }
            SvgTextStyle span = style;
            if (readTextSpan(n.toElement(), position, span))
                readTextRuns(n.toElement(), position, span, parent);
        }
    }
    leaveLevel();
}

bool SVGTranslator::readTextSpan(const QDomElement &element, Point2 &position, SvgTextStyle &style) const
{
    bool unpainted = false;
    QColor colour = style.color;
    if (resolveColor(element, colour, unpainted))
        style.color = colour;
    if (unpainted)
        return false;
    auto attribute = [&](const char *name) { return element.attribute(QLatin1String(name)).trimmed(); };
    QString family = attribute("font-family");
    QString size = attribute("font-size");
    QString weight = attribute("font-weight");
    QString anchor = attribute("text-anchor");
    // The span's own rules only: what its ancestors say is already in the style it copies.
    specifiedValue(element, QStringLiteral("font-family"), family);
    specifiedValue(element, QStringLiteral("font-size"), size);
    specifiedValue(element, QStringLiteral("font-weight"), weight);
    specifiedValue(element, QStringLiteral("text-anchor"), anchor);
    family = firstFamily(family);
    if (!family.isEmpty())
        style.family = family;
    float v = 0;
    if (textLength(attribute("x"), v))
        position.x = v;
    if (textLength(attribute("y"), v))
        position.y = v;
    if (textLength(size, v) && v > 0)
        style.size = v;
    if (!weight.isEmpty())
        style.bold = weight == QLatin1String("bold");
    if (!anchor.isEmpty())
        style.anchor = anchorCode(anchor);
    return true;
}

void SVGTranslator::addTextRun(const QDomNode &node, const QDomElement &element, Point2 &position,
                               const SvgTextStyle &style, GroupShape *parent)
{
    QString run = node.nodeValue();
    // Text laid out over several source lines is one line of words.
    const bool trimmed = run.contains(QLatin1Char('\n'));
    if (trimmed)
        run = run.simplified();
    if (run.trimmed().isEmpty())
        return;
    const bool mirrorX = prefs() && prefs()->mirrorX;
    const bool mirrorY = prefs() && prefs()->mirrorY;
    // Upright on the canvas, whose y axis points the other way.
    const Transform2 placement = Transform2(mirrorX ? -1.0f : 1.0f, 0, 0, mirrorY ? 1.0f : -1.0f, 0, 0)
                                 * Transform2::fromTranslation(position) * style.transform;
    if (!finite(placement) || !std::isfinite(style.size) || !std::isfinite(style.letterSpacing))
        return;
    // A run that is not visible is not cut, but the runs after it keep their places.
    const bool hidden = visibilityHidden(element);
    if (!hidden && !countShapes(1))
        return;

    auto *text = new TextShape;
    text->font = textFont(style.family, prefs());
    text->height = style.size;
    text->bold = style.bold;
    text->letterSpacing = style.letterSpacing;
    text->hAlign = style.anchor;
    text->vAlign = style.verticalAlign;
    text->setText(run);

    // The next run starts after this one and, unless two spans follow each other directly, a blank.
    const QDomNode next = element.nextSibling();
    const bool adjoining = !trimmed && tagOf(element) == QLatin1String("tspan") && tagOf(next) == QLatin1String("tspan");
    ZTFont measured = text->font;
    measured.setPixelSize(100);
    measured.setWeight(style.bold);
    measured.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    const TextFontMetrics metrics(measured);
    const float advance = float(metrics.width(adjoining ? run : run + QLatin1Char(' '))) * style.size / 100.0f;
    if (std::isfinite(advance))
        position.x += advance;
    if (hidden) {
        delete text;
        if (drawingPass())
            ++hiddenShapes;
        return;
    }

    text->setTransform(placement);
    text->updateBounds();
    const Rect2 &b = text->bounds;
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.right()) || !std::isfinite(b.top())) {
        delete text;
        return;
    }
    colorMap.addShape(style.color, text);
    shapeColours.insert(text, style.color);
    parent->addChild(text, false);
}
