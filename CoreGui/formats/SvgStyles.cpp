// SVG colours, style declarations and style sheets.
#include "SVGTranslator.h"

#include "DebugLog.h"

#include <QDomElement>
#include <QSet>
#include <QRegularExpression>
#include <QtDebug>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

int colourComponent(QString part)
{
    part = part.trimmed();
    bool ok = false;
    if (part.endsWith(QLatin1Char('%'))) {
        const double v = part.chopped(1).toDouble(&ok);
        return ok && std::isfinite(v) ? qBound(0, int(std::lround(v * 255.0 / 100.0)), 255) : -1;
    }
    const double v = part.toDouble(&ok);
    return ok && std::isfinite(v) ? qBound(0, int(std::lround(v)), 255) : -1;
}

// The arguments of a functional colour, "a, b, c[, alpha]" or "a b c [/ alpha]"; the alpha is not
// read, as the laser has no use for it.
QStringList colourArguments(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('(')), close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    QString inner = text.mid(open + 1, close - open - 1);
    const int slash = inner.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        inner = inner.left(slash);
    return inner.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
}

// An alpha or opacity value, a number or a percentage, clamped to 0 to 1; false when it does not
// read.
bool alphaValue(QString part, float &alpha)
{
    part = part.trimmed();
    bool percent = part.endsWith(QLatin1Char('%'));
    if (percent)
        part.chop(1);
    bool ok = false;
    const double v = part.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    alpha = float(qBound(0.0, percent ? v / 100.0 : v, 1.0));
    return true;
}

// The alpha of a functional colour: its fourth argument, or what follows the '/'; 1 without one.
float colourArgumentAlpha(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('(')), close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return 1.0f;
    const QString inner = text.mid(open + 1, close - open - 1);
    const int slash = inner.indexOf(QLatin1Char('/'));
    QString part;
    if (slash >= 0) {
        part = inner.mid(slash + 1);
    } else {
        const QStringList parts = inner.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        if (parts.size() < 4)
            return 1.0f;
        part = parts[3];
    }
    float alpha = 1.0f;
    return alphaValue(part, alpha) ? alpha : 1.0f;
}

// A hue in degrees: plain, or with "deg", "grad", "rad" or "turn".
bool hueDegrees(QString part, double &degrees)
{
    part = part.trimmed().toLower();
    double scale = 1.0;
    for (const auto &unit : {std::pair<const char *, double>{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / M_PI},
                             {"turn", 360.0}}) {
        if (part.endsWith(QLatin1String(unit.first))) {
            part.chop(int(std::strlen(unit.first)));
            scale = unit.second;
            break;
        }
    }
    bool ok = false;
    const double v = part.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    degrees = std::fmod(std::fmod(v * scale, 360.0) + 360.0, 360.0);
    return true;
}

// A saturation or lightness percentage, 0 to 1.
bool unitPercent(QString part, double &fraction)
{
    part = part.trimmed();
    if (part.endsWith(QLatin1Char('%')))
        part.chop(1);
    bool ok = false;
    const double v = part.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    fraction = qBound(0.0, v / 100.0, 1.0);
    return true;
}

// The fully transparent colour keyword, which paints nothing.
bool isTransparent(const QString &text)
{
    return text.trimmed().compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0;
}

// Takes a trailing "!important" (any case, blanks after the '!') off a declaration's value.
bool takeImportant(QString &value)
{
    const int bang = value.lastIndexOf(QLatin1Char('!'));
    if (bang < 0 || value.mid(bang + 1).trimmed().compare(QLatin1String("important"), Qt::CaseInsensitive) != 0)
        return false;
    value = value.left(bang).trimmed();
    return true;
}

// A paint that draws nothing; CSS keywords are case-insensitive.
bool isNoPaint(const QString &text)
{
    return text.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || isTransparent(text);
}

// One declaration of a style text as CSS reads it: blanks around the name, the colon and the
// value, and a trailing "!important", which goes to `important`. The name keeps its case, as
// other readers take it. False for a part without a colon or without a name.
bool splitDeclaration(const QString &part, QString &name, QString &value, bool *important = nullptr)
{
    const int colon = part.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    name = part.left(colon).trimmed();
    value = part.mid(colon + 1).trimmed();
    const bool marked = takeImportant(value);
    if (important)
        *important = marked;
    return !name.isEmpty();
}

// A value that is no paint at all (a bad colour, an unknown word, "inherit"): viewers read it as
// if it were not given, so the inherited paint applies, black at the top.
bool isInvalidPaint(const QString &text)
{
    return !isNoPaint(text) && !text.trimmed().startsWith(QLatin1String("url("), Qt::CaseInsensitive);
}

// The source whose value an element's property takes, as CSS ranks them: an important style
// attribute over important class rules over the style attribute over class rules over the
// presentation attribute; -1 when none sets it.
int decidingSource(const SvgPaint (&bySource)[3])
{
    for (int source : {1, 2})
        if (bySource[source].kind != SvgPaint::Unset && bySource[source].important)
            return source;
    for (int source : {1, 2, 0})
        if (bySource[source].kind != SvgPaint::Unset)
            return source;
    return -1;
}

} // namespace

bool svgColorByName(const QString &name, QColor &colour)
{
    // The SVG colour keywords are the names QColor knows; hexadecimal forms are not names, and
    // "transparent" paints nothing.
    if (name.isEmpty() || name.startsWith(QLatin1Char('#')) || !QColor::isValidColor(name) || isTransparent(name))
        return false;
    colour = QColor(name);
    return colour.isValid();
}

bool parseSvgColor(const QString &textIn, QColor &colour, float *alpha)
{
    float ignored = 1.0f;
    float &a = alpha ? *alpha : ignored;
    a = 1.0f;
    // "!important" belongs to declarations, which take it off; in an attribute the value is bad.
    const QString text = textIn.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return false;
    if (text.startsWith(QLatin1Char('#'))) {
        const QString hex = text.mid(1);
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        // The forms with an alpha digit (#RGBA, #RRGGBBAA) give the same colour and their alpha.
        if (hex.size() == 3 || hex.size() == 4) {
            const uint rgb = hex.size() == 4 ? v >> 4 : v;
            if (hex.size() == 4)
                a = float(v & 15) / 15.0f;
            colour = QColor(int((rgb >> 8) & 15) * 17, int((rgb >> 4) & 15) * 17, int(rgb & 15) * 17);
            return true;
        }
        if (hex.size() == 6 || hex.size() == 8) {
            const uint rgb = hex.size() == 8 ? v >> 8 : v;
            if (hex.size() == 8)
                a = float(v & 255) / 255.0f;
            colour = QColor(int((rgb >> 16) & 255), int((rgb >> 8) & 255), int(rgb & 255));
            return true;
        }
        return false;
    }
    if (text.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive)) {
        const QStringList parts = colourArguments(text);
        if (parts.size() < 3)
            return false;
        const int r = colourComponent(parts[0]), g = colourComponent(parts[1]), b = colourComponent(parts[2]);
        if (r < 0 || g < 0 || b < 0)
            return false;
        colour = QColor(r, g, b);
        a = colourArgumentAlpha(text);
        return true;
    }
    if (text.startsWith(QLatin1String("hsl"), Qt::CaseInsensitive)) {
        const QStringList parts = colourArguments(text);
        double h = 0, sat = 0, light = 0;
        if (parts.size() < 3 || !hueDegrees(parts[0], h) || !unitPercent(parts[1], sat) || !unitPercent(parts[2], light))
            return false;
        colour = QColor::fromHslF(h / 360.0, sat, light).toRgb();
        a = colourArgumentAlpha(text);
        return true;
    }
    return svgColorByName(text.toLower(), colour);
}

SvgPaint SVGTranslator::paintValue(const QString &text, const QDomElement &context) const
{
    SvgPaint paint;
    if (text.trimmed().isEmpty())
        return paint;
    float alpha = 1.0f;
    if (isNoPaint(text)) {
        paint.kind = SvgPaint::None;
    } else if (paintColor(text, paint.colour, context, &alpha)) {
        // A colour of alpha 0 paints nothing, as transparent does; any other alpha is its colour.
        paint.kind = alpha > 0.0f ? SvgPaint::Colour : SvgPaint::None;
    } else if (!isInvalidPaint(text)) {
        // A paint server that is missing, without a colour after it, paints nothing.
        paint.kind = SvgPaint::None;
    }
    return paint;
}

void SVGTranslator::applyDeclarations(const QString &text, SvgPaint &stroke, SvgPaint &fill,
                                      const QDomElement &context) const
{
    for (const QString &part : text.split(QLatin1Char(';'))) {
        QString name, value;
        bool important = false;
        if (!splitDeclaration(part, name, value, &important))
            continue;
        SvgPaint *target = name == QLatin1String("stroke") ? &stroke : name == QLatin1String("fill") ? &fill : nullptr;
        if (!target)
            continue;
        // A declaration no reader takes is dropped, so an earlier one stands; so does an
        // important one before a later one that is not.
        SvgPaint paint = paintValue(value, context);
        paint.important = important;
        if (paint.kind != SvgPaint::Unset && (important || !target->important))
            *target = paint;
    }
}

QColor SVGTranslator::currentColor(const QDomElement &context, float *alpha) const
{
    // The inherited "color" property; its initial value is black.
    if (alpha)
        *alpha = 1.0f;
    for (QDomElement e = context; !e.isNull();) {
        QString value;
        specifiedValue(e, QStringLiteral("color"), value);
        QColor c;
        if (isTransparent(value)) {
            if (alpha)
                *alpha = 0.0f;
            return QColor(0, 0, 0);
        }
        if (value.trimmed().compare(QLatin1String("currentColor"), Qt::CaseInsensitive) != 0
            && parseSvgColor(value, c, alpha))
            return c;
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return QColor(0, 0, 0);
}

// The first colour painted inside a pattern tile; a tile whose shapes name none fills black.
static bool patternColor(const QDomElement &pattern, QColor &colour)
{
    if (pattern.firstChildElement().isNull())
        return false;
    QVector<QDomElement> stack{pattern};
    while (!stack.isEmpty()) {
        const QDomElement e = stack.takeFirst();
        if (e != pattern) {
            QString declared;
            const QString style = e.attribute(QStringLiteral("style"));
            for (const char *property : {"stroke", "fill"}) {
                QString value = e.attribute(QLatin1String(property));
                if (findDeclaration(style, QLatin1String(property), declared))
                    value = declared;
                if (parseSvgColor(value, colour))
                    return true;
            }
        }
        QVector<QDomElement> children;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            children.append(c);
        stack = children + stack;
    }
    colour = QColor(0, 0, 0);
    return true;
}

bool SVGTranslator::paintColor(const QString &textIn, QColor &colour, const QDomElement &context,
                              float *alpha) const
{
    const QString text = textIn.trimmed();
    if (alpha)
        *alpha = 1.0f;
    if (text.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        colour = currentColor(context, alpha);
        return true;
    }
    if (!text.startsWith(QLatin1String("url("), Qt::CaseInsensitive))
        return parseSvgColor(text, colour, alpha);
    const int close = text.indexOf(QLatin1Char(')'));
    if (close < 0)
        return false;
    // A gradient takes its stops from the gradient it refers to when it has none of its own.
    QDomElement server = elementsById.value(svgUrlId(text));
    for (int hops = 0; !server.isNull() && hops < 16; ++hops) {
        if (server.tagName().section(QLatin1Char(':'), -1) == QLatin1String("pattern") && patternColor(server, colour))
            return true;
        for (QDomElement stop = server.firstChildElement(); !stop.isNull(); stop = stop.nextSiblingElement()) {
            const QString name = stop.tagName().section(QLatin1Char(':'), -1);
            if (name != QLatin1String("stop"))
                continue;
            colour = stopColor(stop);
            return true;
        }
        server = hrefTarget(server);
    }
    // The fallback after the reference, for a server that is missing or has no stops; it may
    // itself be the current colour.
    const QString fallback = text.mid(close + 1).trimmed();
    if (fallback.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        colour = currentColor(context, alpha);
        return true;
    }
    return parseSvgColor(fallback, colour, alpha);
}

QColor SVGTranslator::stopColor(const QDomElement &stop) const
{
    // "inherit" takes the stop colour of the element around the stop (the gradient), which is
    // not inherited otherwise; a stop colour that is missing or does not read is black.
    for (QDomElement e = stop; !e.isNull();) {
        QString value;
        specifiedValue(e, QStringLiteral("stop-color"), value);
        if (value.compare(QLatin1String("inherit"), Qt::CaseInsensitive) == 0) {
            const QDomNode parent = e.parentNode();
            e = parent.isElement() ? parent.toElement() : QDomElement();
            continue;
        }
        // Only a plain colour or currentColor: a stop that named a paint server could loop.
        if (value.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0)
            return currentColor(e);
        QColor c;
        return parseSvgColor(value, c) ? c : QColor(0, 0, 0);
    }
    return QColor(0, 0, 0);
}

QString SVGTranslator::classDeclarations(const QDomElement &element) const
{
    QString joined;
    for (const QString &name : element.attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString text = classStyles.value(name);
        if (text.isEmpty())
            continue;
        if (!joined.isEmpty() && !joined.endsWith(QLatin1Char(';')))
            joined += QLatin1Char(';');
        joined += text;
    }
    return joined;
}

bool SVGTranslator::resolveColor(const QDomElement &start, QColor &colour, bool &unpainted) const
{
    // Stroke and fill are inherited each on its own, as viewers draw them: once an element sets
    // one to none, an ancestor's colour for it does not count, and an element whose two are none
    // paints nothing inside a painted group. Iterative, so a deep tree cannot exhaust the stack.
    bool strokeNone = false, fillNone = false, passedOver = false;
    // What is wholly transparent paints nothing: an opacity of 0 hides the element, a fill or
    // stroke opacity of 0 is a paint of none.
    if (mentionsOpacity) {
        if (opacityZero(start)) {
            unpainted = true;
            return false;
        }
        strokeNone = paintOpacityZero(start, QStringLiteral("stroke-opacity"));
        fillNone = paintOpacityZero(start, QStringLiteral("fill-opacity"));
        if (strokeNone && fillNone) {
            unpainted = true;
            return false;
        }
    }
    for (QDomElement e = start; !e.isNull();) {
        // By source, in the order that picks the colour of the layer: attribute, style, class.
        SvgPaint stroke[3], fill[3];
        stroke[0] = paintValue(e.attribute(QStringLiteral("stroke")), e);
        fill[0] = paintValue(e.attribute(QStringLiteral("fill")), e);
        applyDeclarations(e.attribute(QStringLiteral("style")), stroke[1], fill[1], e);
        applyDeclarations(classDeclarations(e), stroke[2], fill[2], e);
        const int s = decidingSource(stroke), f = decidingSource(fill);
        const bool strokeColour = s >= 0 && stroke[s].kind == SvgPaint::Colour;
        const bool fillColour = f >= 0 && fill[f].kind == SvgPaint::Colour;
        const bool strokeTaken = strokeColour && !strokeNone, fillTaken = fillColour && !fillNone;
        // The earlier source wins; at one source the stroke wins over the fill.
        if (strokeTaken || fillTaken) {
            colour = strokeTaken && (!fillTaken || s <= f) ? stroke[s].colour : fill[f].colour;
            unpainted = false;
            return true;
        }
        passedOver = passedOver || strokeColour || fillColour;
        strokeNone = strokeNone || (s >= 0 && stroke[s].kind == SvgPaint::None);
        fillNone = fillNone || (f >= 0 && fill[f].kind == SvgPaint::None);
        if (strokeNone && fillNone) {
            unpainted = true;
            return false;
        }
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    // What no element sets takes its initial value: no stroke, a black fill.
    unpainted = fillNone;
    if (passedOver && !unpainted) {
        // The colour handed down is an ancestor's that this element set to none.
        colour = QColor(0, 0, 0);
        return true;
    }
    return false;
}

QMap<QString, QString> inheritedStyleMap(const QDomElement &start)
{
    QMap<QString, QString> map;
    for (QDomElement e = start; !e.isNull();) {
        // On one element the first declaration of a name stands, unless a later one is important.
        QMap<QString, QPair<QString, bool>> own;
        for (const QString &part : e.attribute(QStringLiteral("style")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString name, value;
            bool important = false;
            // A part of more than one colon is not read.
            if (part.count(QLatin1Char(':')) != 1 || !splitDeclaration(part, name, value, &important))
                continue;
            auto it = own.find(name);
            if (it == own.end() || (important && !it->second))
                own.insert(name, qMakePair(value, important));
        }
        // The nearest element wins.
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            if (!map.contains(it.key()))
                map.insert(it.key(), it->first);
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return map;
}

bool findDeclaration(const QString &text, const QString &name, QString &value, bool *important)
{
    if (name.isEmpty())
        return false;
    // The first declaration of the name, or the last important one, which wins over the others.
    bool found = false, foundImportant = false;
    for (int at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        // A whole property name only: "font-size" is no match inside "-font-size-adjust".
        if (at > 0 && (text[at - 1].isLetterOrNumber() || text[at - 1] == QLatin1Char('-')))
            continue;
        int i = at + name.size();
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i >= text.size() || text[i] != QLatin1Char(':'))
            continue;
        const int end = text.indexOf(QLatin1Char(';'), i + 1);
        QString v = text.mid(i + 1, end < 0 ? -1 : end - i - 1).trimmed();
        const bool marked = takeImportant(v);
        if (found && !marked)
            continue;
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            v = v.mid(1, v.size() - 2);
        value = v;
        found = true;
        foundImportant = marked;
    }
    if (found && important)
        *important = foundImportant;
    return found;
}

bool SVGTranslator::specifiedValue(const QDomElement &element, const QString &name, QString &value,
                                   bool *important) const
{
    QString styled, classed;
    bool styleImportant = false, classImportant = false;
    const bool inStyle = findDeclaration(element.attribute(QStringLiteral("style")), name, styled, &styleImportant);
    const bool inClass = findDeclaration(classDeclarations(element), name, classed, &classImportant);
    // As CSS ranks the sources of one element.
    const bool styleWins = inStyle && (styleImportant || !classImportant);
    if (styleWins || inClass) {
        value = styleWins ? styled : classed;
        if (important)
            *important = styleWins ? styleImportant : classImportant;
        return true;
    }
    if (!element.hasAttribute(name))
        return false;
    value = element.attribute(name).trimmed();
    if (important)
        *important = false;
    return true;
}

bool SVGTranslator::opacityZero(const QDomElement &start) const
{
    // Not inherited, but a group of opacity 0 hides all it holds.
    if (!mentionsOpacity)
        return false;
    for (QDomElement e = start; !e.isNull();) {
        QString value;
        float opacity = 1.0f;
        if (specifiedValue(e, QStringLiteral("opacity"), value) && alphaValue(value, opacity) && opacity <= 0.0f)
            return true;
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return false;
}

bool SVGTranslator::paintOpacityZero(const QDomElement &start, const QString &name) const
{
    // Inherited: the nearest element that gives a value that reads decides; 1 at the top.
    for (QDomElement e = start; !e.isNull();) {
        QString value;
        float opacity = 1.0f;
        if (specifiedValue(e, name, value) && alphaValue(value, opacity))
            return opacity <= 0.0f;
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return false;
}

bool SVGTranslator::displayNone(const QDomElement &element) const
{
    QString value;
    return mentionsDisplay && specifiedValue(element, QStringLiteral("display"), value)
           && value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

int SVGTranslator::ownVisibility(const QDomElement &element) const
{
    QString value;
    if (!specifiedValue(element, QStringLiteral("visibility"), value))
        return -1;
    if (value.compare(QLatin1String("visible"), Qt::CaseInsensitive) == 0)
        return 1;
    if (value.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("collapse"), Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

bool SVGTranslator::visibilityHidden(const QDomElement &start) const
{
    // Inherited: the nearest element that says visible or hidden decides; visible at the top.
    if (!mentionsVisibility)
        return false;
    for (QDomElement e = start; !e.isNull();) {
        const int own = ownVisibility(e);
        if (own >= 0)
            return own == 0;
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return false;
}

namespace {

// The end of a CSS string that starts at `at` (its quote), past the closing quote.
int skipCssString(const QString &text, int at)
{
    const QChar quote = text[at];
    for (int i = at + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == quote || text[i] == QLatin1Char('\n'))
            return i + 1;
    }
    return text.size();
}

// From `at`, the first of the characters in `stops` outside strings and brackets, or the end.
int findCssStop(const QString &text, int at, const char *stops)
{
    int depth = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            at = skipCssString(text, at);
            continue;
        }
        if (depth == 0 && c.unicode() != 0 && c.unicode() < 128 && std::strchr(stops, c.toLatin1()))
            return at;
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        ++at;
    }
    return at;
}

// Past the block whose '{' is at `open`, nested blocks and strings included.
int skipCssBlock(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = skipCssString(text, i);
            continue;
        }
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && --depth == 0)
            return i + 1;
        ++i;
    }
    return text.size();
}

// A selector the reader applies: one class, ".name"; anything else (an element, an id, a
// compound, a child or attribute selector) matches elements in ways the reader does not follow.
bool classSelector(const QString &selector)
{
    static const QRegularExpression plain(QStringLiteral("^\\.[A-Za-z0-9_\\-\\x{80}-\\x{10FFFF}]+$"));
    return plain.match(selector).hasMatch();
}

// A declaration text sets a property the reader takes to other than its initial value: a rule
// that is not applied then changes what is cut.
bool setsWhatIsRead(const QString &body)
{
    static const QSet<QString> read{QStringLiteral("fill"),         QStringLiteral("stroke"),
                                    QStringLiteral("color"),        QStringLiteral("opacity"),
                                    QStringLiteral("fill-opacity"), QStringLiteral("stroke-opacity"),
                                    QStringLiteral("stop-color"),   QStringLiteral("display"),
                                    QStringLiteral("visibility"),   QStringLiteral("overflow"),
                                    QStringLiteral("clip-path"),    QStringLiteral("font-family"),
                                    QStringLiteral("font-size"),    QStringLiteral("font-weight"),
                                    QStringLiteral("text-anchor")};
    for (const QString &part : body.split(QLatin1Char(';'))) {
        QString name, value;
        if (!splitDeclaration(part, name, value) || !read.contains(name))
            continue;
        const QString v = value.toLower();
        const bool initial = (name.endsWith(QLatin1String("opacity")) && v == QLatin1String("1"))
                             || (name == QLatin1String("display") && v == QLatin1String("inline"))
                             || (name == QLatin1String("visibility") && v == QLatin1String("visible"));
        if (!initial)
            return true;
    }
    return false;
}

// One compound selector of a rule (type, classes, ids, attribute conditions); pseudo-classes
// are taken to hold.
struct CssSubject
{
    QString type; // empty: any
    QStringList classes;
    QStringList ids;
    struct Condition
    {
        QString name, op, value;
    };
    QVector<Condition> conditions;
    bool never = false; // a pseudo-element, which is no element of the drawing
};

bool cssNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

CssSubject cssCompound(const QString &text)
{
    CssSubject subject;
    auto name = [&](int &i) {
        const int from = i;
        while (i < text.size() && cssNameChar(text[i]))
            ++i;
        return text.mid(from, i - from);
    };
    int i = 0;
    if (i < text.size() && text[i] == QLatin1Char('*'))
        ++i;
    else
        subject.type = name(i);
    if (i < text.size() && text[i] == QLatin1Char('|')) {
        ++i;
        subject.type = i < text.size() && text[i] == QLatin1Char('*') ? (++i, QString()) : name(i);
    }
    while (i < text.size()) {
        const QChar c = text[i++];
        if (c == QLatin1Char('.')) {
            subject.classes << name(i);
        } else if (c == QLatin1Char('#')) {
            subject.ids << name(i);
        } else if (c == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), i);
            const QString inside = text.mid(i, (close < 0 ? text.size() : close) - i);
            i = close < 0 ? text.size() : close + 1;
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*([^\\s~|^$*=]+)\\s*(?:([~|^$*]?=)\\s*"
                                                                                 "(\"[^\"]*\"|'[^']*'|[^\\s]*))?"))
                                                  .match(inside);
            CssSubject::Condition condition;
            condition.name = m.captured(1).section(QLatin1Char('|'), -1);
            condition.op = m.captured(2);
            condition.value = m.captured(3);
            if (condition.value.size() >= 2 && (condition.value.startsWith(QLatin1Char('"')) || condition.value.startsWith(QLatin1Char('\''))))
                condition.value = condition.value.mid(1, condition.value.size() - 2);
            subject.conditions << condition;
        } else if (c == QLatin1Char(':')) {
            if (i < text.size() && text[i] == QLatin1Char(':')) {
                subject.never = true;
                break;
            }
            const QString pseudo = name(i).toLower();
            if (pseudo == QLatin1String("before") || pseudo == QLatin1String("after"))
                subject.never = true;
            if (i < text.size() && text[i] == QLatin1Char('(')) {
                int level = 0;
                for (; i < text.size(); ++i) {
                    level += text[i] == QLatin1Char('(') ? 1 : text[i] == QLatin1Char(')') ? -1 : 0;
                    if (level == 0) {
                        ++i;
                        break;
                    }
                }
            }
        } else {
            // Something this reading does not know: the rule is taken to match nothing.
            subject.never = true;
            break;
        }
    }
    return subject;
}

bool cssMatches(const CssSubject &subject, const QDomElement &e)
{
    if (subject.never || (!subject.type.isEmpty() && e.tagName().section(QLatin1Char(':'), -1) != subject.type))
        return false;
    const QStringList classes = e.attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &c : subject.classes)
        if (!classes.contains(c))
            return false;
    for (const QString &id : subject.ids)
        if (e.attribute(QStringLiteral("id")) != id)
            return false;
    for (const CssSubject::Condition &c : subject.conditions) {
        if (!e.hasAttribute(c.name))
            return false;
        const QString v = e.attribute(c.name);
        const bool holds = c.op.isEmpty() || (c.op == QLatin1String("=") && v == c.value)
                           || (c.op == QLatin1String("~=") && v.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(c.value))
                           || (c.op == QLatin1String("|=") && (v == c.value || v.startsWith(c.value + QLatin1Char('-'))))
                           || (c.op == QLatin1String("^=") && !c.value.isEmpty() && v.startsWith(c.value))
                           || (c.op == QLatin1String("$=") && !c.value.isEmpty() && v.endsWith(c.value))
                           || (c.op == QLatin1String("*=") && !c.value.isEmpty() && v.contains(c.value));
        if (!holds)
            return false;
    }
    return true;
}

// A selector as its compounds, left to right, and the combinator before each but the first.
struct CssSelector
{
    QVector<CssSubject> compounds;
    QVector<QChar> combinators;
};

CssSelector cssSelector(const QString &selector)
{
    CssSelector out;
    QString compound;
    QChar pending;
    int depth = 0;
    auto flush = [&]() {
        if (compound.isEmpty())
            return;
        if (!out.compounds.isEmpty())
            out.combinators << (pending.isNull() ? QLatin1Char(' ') : pending);
        out.compounds << cssCompound(compound);
        compound.clear();
        pending = QChar();
    };
    for (const QChar c : selector) {
        if (c == QLatin1Char('[') || c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(']') || c == QLatin1Char(')'))
            --depth;
        if (depth == 0 && (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~'))) {
            flush();
            if (!c.isSpace())
                pending = c;
            continue;
        }
        compound += c;
    }
    flush();
    return out;
}

// Whether the rule could style the element: its last compound matches it, and the compounds
// before a descendant or child combinator match ancestors in turn. Sibling combinators are
// taken to hold.
bool cssSelects(const CssSelector &selector, const QDomElement &e)
{
    if (selector.compounds.isEmpty() || !cssMatches(selector.compounds.last(), e))
        return false;
    QDomElement at = e;
    for (int i = selector.compounds.size() - 2; i >= 0; --i) {
        const QChar join = selector.combinators.at(i);
        if (join == QLatin1Char('+') || join == QLatin1Char('~'))
            continue;
        const CssSubject &want = selector.compounds.at(i);
        QDomNode up = at.parentNode();
        for (; up.isElement(); up = up.parentNode()) {
            if (cssMatches(want, up.toElement()))
                break;
            if (join == QLatin1Char('>'))
                return false;
        }
        if (!up.isElement())
            return false;
        at = up.toElement();
    }
    return true;
}

} // namespace

QString svgUrlId(const QString &valueIn)
{
    const QString value = valueIn.trimmed();
    const int close = value.indexOf(QLatin1Char(')'));
    if (!value.startsWith(QLatin1String("url("), Qt::CaseInsensitive) || close < 0)
        return QString();
    QString ref = value.mid(4, close - 4).trimmed();
    if (ref.size() >= 2 && (ref.startsWith(QLatin1Char('"')) || ref.startsWith(QLatin1Char('\''))))
        ref = ref.mid(1, ref.size() - 2);
    return ref.startsWith(QLatin1Char('#')) ? ref.mid(1) : QString();
}

QStringList SVGTranslator::unappliedSheetRules() const
{
    if (unappliedRules.isEmpty())
        return {};
    // Matched against what the drawing shows and what it uses: not the content of markers,
    // patterns, masks and clip paths, whose colours pick no layer.
    static const QSet<QString> skipped{QStringLiteral("metadata"), QStringLiteral("pattern"), QStringLiteral("marker"),
                                       QStringLiteral("mask"),     QStringLiteral("clipPath"), QStringLiteral("style"),
                                       QStringLiteral("title"),    QStringLiteral("desc"),    QStringLiteral("script")};
    QVector<CssSelector> subjects;
    for (const QString &selector : unappliedRules)
        subjects << cssSelector(selector);
    QVector<bool> matched(subjects.size(), false);
    int left = subjects.size();
    QVector<QDomElement> stack{rootElement};
    while (!stack.isEmpty() && left > 0) {
        const QDomElement e = stack.takeLast();
        if (skipped.contains(e.tagName().section(QLatin1Char(':'), -1)))
            continue;
        for (int i = 0; i < subjects.size(); ++i)
            if (!matched[i] && cssSelects(subjects[i], e)) {
                matched[i] = true;
                --left;
            }
        for (QDomElement c = e.lastChildElement(); !c.isNull(); c = c.previousSiblingElement())
            stack.append(c);
    }
    QStringList out;
    for (int i = 0; i < subjects.size(); ++i)
        if (matched[i])
            out << unappliedRules[i];
    return out;
}

void SVGTranslator::readStyleSheet(const QDomElement &element)
{
    // Read as CSS recovers from what it does not know: a rule or at-rule the reader cannot apply
    // is skipped whole, and the sheet is read on.
    QString text = element.text();
    // Comments are not rules; one left open runs to the end.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?(\\*/|\\z)"), QRegularExpression::DotMatchesEverythingOption));
    int pos = 0;
    while (pos < text.size()) {
        if (text[pos].isSpace()) {
            ++pos;
            continue;
        }
        // The markers that hide a sheet from old readers are not rules.
        if (text.midRef(pos, 4) == QLatin1String("<!--")) {
            pos += 4;
            continue;
        }
        if (text.midRef(pos, 3) == QLatin1String("-->")) {
            pos += 3;
            continue;
        }
        if (text[pos] == QLatin1Char('@')) {
            // A statement (@charset, @import) ends at ';', any other at-rule after its block.
            const int stop = findCssStop(text, pos, ";{");
            pos = stop < text.size() && text[stop] == QLatin1Char('{') ? skipCssBlock(text, stop) : stop + 1;
            continue;
        }
        const int open = findCssStop(text, pos, "{");
        if (open >= text.size())
            break;
        const int end = skipCssBlock(text, open);
        const int close = end <= text.size() && end > open && text[end - 1] == QLatin1Char('}') ? end - 1 : end;
        const QString body = text.mid(open + 1, close - open - 1).trimmed();
        // Each class of a list takes the rule; other selectors of the list match nothing here.
        const QString prelude = text.mid(pos, open - pos);
        for (int from = 0; from <= prelude.size();) {
            const int comma = findCssStop(prelude, from, ",");
            const QString sel = prelude.mid(from, comma - from).trimmed();
            from = comma + 1;
            if (!classSelector(sel)) {
                // Said at the end when it would style something; a few are enough to name.
                const QString named = sel.simplified();
                if (!named.isEmpty() && unappliedRules.size() < 64 && !unappliedRules.contains(named)
                    && setsWhatIsRead(body))
                    unappliedRules << named;
                continue;
            }
            QString &entry = classStyles[sel.mid(1)];
            if (!entry.isEmpty() && !entry.endsWith(QLatin1Char(';')))
                entry += QLatin1Char(';');
            entry += body;
        }
        pos = end;
    }
}
