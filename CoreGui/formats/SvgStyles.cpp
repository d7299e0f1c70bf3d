// SVG colours, style declarations and style sheets.
#include "SVGTranslator.h"

#include "DebugLog.h"

#include <QDomElement>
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

// A paint that draws nothing; CSS keywords are case-insensitive.
bool isNoPaint(const QString &text)
{
    return text.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || isTransparent(text);
}

// One declaration of a style text as CSS reads it: blanks around the name, the colon and the
// value. The name keeps its case, as other readers take it. False for a part without a colon
// or without a name.
bool splitDeclaration(const QString &part, QString &name, QString &value)
{
    const int colon = part.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    name = part.left(colon).trimmed();
    value = part.mid(colon + 1).trimmed();
    return !name.isEmpty();
}

// A value that is no paint at all (a bad colour, an unknown word, "inherit"): viewers read it as
// if it were not given, so the inherited paint applies, black at the top.
bool isInvalidPaint(const QString &text)
{
    return !isNoPaint(text) && !text.trimmed().startsWith(QLatin1String("url("), Qt::CaseInsensitive);
}

// The source whose value an element's property takes: the style attribute over class rules over
// the presentation attribute, as CSS ranks them; -1 when none sets it.
int decidingSource(const SvgPaint (&bySource)[3])
{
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

bool parseSvgColor(const QString &textIn, QColor &colour)
{
    QString text = textIn.trimmed();
    const int important = text.indexOf(QLatin1Char('!'));
    if (important >= 0)
        text = text.left(important).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return false;
    if (text.startsWith(QLatin1Char('#'))) {
        const QString hex = text.mid(1);
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        // The forms with an alpha digit (#RGBA, #RRGGBBAA) give the same colour; alpha is not read.
        if (hex.size() == 3 || hex.size() == 4) {
            const uint rgb = hex.size() == 4 ? v >> 4 : v;
            colour = QColor(int((rgb >> 8) & 15) * 17, int((rgb >> 4) & 15) * 17, int(rgb & 15) * 17);
            return true;
        }
        if (hex.size() == 6 || hex.size() == 8) {
            const uint rgb = hex.size() == 8 ? v >> 8 : v;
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
        return true;
    }
    if (text.startsWith(QLatin1String("hsl"), Qt::CaseInsensitive)) {
        const QStringList parts = colourArguments(text);
        double h = 0, sat = 0, light = 0;
        if (parts.size() < 3 || !hueDegrees(parts[0], h) || !unitPercent(parts[1], sat) || !unitPercent(parts[2], light))
            return false;
        colour = QColor::fromHslF(h / 360.0, sat, light).toRgb();
        return true;
    }
    return svgColorByName(text.toLower(), colour);
}

SvgPaint SVGTranslator::paintValue(const QString &text, const QDomElement &context) const
{
    SvgPaint paint;
    if (text.trimmed().isEmpty())
        return paint;
    if (isNoPaint(text)) {
        paint.kind = SvgPaint::None;
    } else if (paintColor(text, paint.colour, context)) {
        paint.kind = SvgPaint::Colour;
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
        if (!splitDeclaration(part, name, value))
            continue;
        SvgPaint *target = name == QLatin1String("stroke") ? &stroke : name == QLatin1String("fill") ? &fill : nullptr;
        if (!target)
            continue;
        // A declaration no reader takes is dropped, so an earlier one stands.
        const SvgPaint paint = paintValue(value, context);
        if (paint.kind != SvgPaint::Unset)
            *target = paint;
    }
}

QColor SVGTranslator::currentColor(const QDomElement &context) const
{
    // The inherited "color" property; its initial value is black.
    for (QDomElement e = context; !e.isNull();) {
        QString value = e.attribute(QStringLiteral("color"));
        QString declared;
        if (findDeclaration(e.attribute(QStringLiteral("style")), QStringLiteral("color"), declared))
            value = declared;
        else if (value.isEmpty() && findDeclaration(classDeclarations(e), QStringLiteral("color"), declared))
            value = declared;
        QColor c;
        if (value.trimmed().compare(QLatin1String("currentColor"), Qt::CaseInsensitive) != 0 && parseSvgColor(value, c))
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

bool SVGTranslator::paintColor(const QString &textIn, QColor &colour, const QDomElement &context) const
{
    const QString text = textIn.trimmed();
    if (text.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        colour = currentColor(context);
        return true;
    }
    if (!text.startsWith(QLatin1String("url("), Qt::CaseInsensitive))
        return parseSvgColor(text, colour);
    const int close = text.indexOf(QLatin1Char(')'));
    if (close < 0)
        return false;
    QString ref = text.mid(4, close - 4).trimmed();
    if (ref.size() >= 2 && (ref.startsWith(QLatin1Char('"')) || ref.startsWith(QLatin1Char('\''))))
        ref = ref.mid(1, ref.size() - 2);
    // A gradient takes its stops from the gradient it refers to when it has none of its own.
    QDomElement server = ref.startsWith(QLatin1Char('#')) ? elementsById.value(ref.mid(1)) : QDomElement();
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
        QString next = server.attribute(QStringLiteral("href"));
        if (next.isEmpty())
            next = server.attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
        if (next.isEmpty())
            next = server.attribute(QStringLiteral("xlink:href"));
        server = next.startsWith(QLatin1Char('#')) ? elementsById.value(next.mid(1)) : QDomElement();
    }
    // The fallback after the reference, for a server that is missing or has no stops; it may
    // itself be the current colour.
    const QString fallback = text.mid(close + 1).trimmed();
    if (fallback.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        colour = currentColor(context);
        return true;
    }
    return parseSvgColor(fallback, colour);
}

QColor SVGTranslator::stopColor(const QDomElement &stop) const
{
    // "inherit" takes the stop colour of the element around the stop (the gradient), which is
    // not inherited otherwise; a stop colour that is missing or does not read is black.
    for (QDomElement e = stop; !e.isNull();) {
        QString value = e.attribute(QStringLiteral("stop-color"));
        QString styled;
        if (findDeclaration(e.attribute(QStringLiteral("style")), QStringLiteral("stop-color"), styled))
            value = styled;
        value = value.trimmed();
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
        for (const QString &part : e.attribute(QStringLiteral("style")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString name, value;
            // The nearest element wins; a part of more than one colon is not read.
            if (part.count(QLatin1Char(':')) == 1 && splitDeclaration(part, name, value) && !map.contains(name))
                map.insert(name, value);
        }
        const QDomNode parent = e.parentNode();
        e = parent.isElement() ? parent.toElement() : QDomElement();
    }
    return map;
}

bool findDeclaration(const QString &text, const QString &name, QString &value)
{
    if (name.isEmpty())
        return false;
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
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            v = v.mid(1, v.size() - 2);
        value = v;
        return true;
    }
    return false;
}

void SVGTranslator::readStyleSheet(const QDomElement &element)
{
    QString text = element.text();
    // Comments are not rules.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QStringList selectors = text.mid(pos, open - pos).split(QLatin1Char(','));
        const QString body = text.mid(open + 1, close - open - 1).trimmed();
        bool understood = true;
        for (QString sel : selectors) {
            sel = sel.trimmed();
            if (!sel.startsWith(QLatin1Char('.')) || sel.size() < 2 || sel.contains(QLatin1Char(' '))) {
                understood = false;
                break;
            }
            QString &entry = classStyles[sel.mid(1)];
            if (!entry.isEmpty() && !entry.endsWith(QLatin1Char(';')))
                entry += QLatin1Char(';');
            entry += body;
        }
        // A rule this reader does not understand ends the sheet.
        if (!understood)
            break;
        pos = close + 1;
    }
}
