// The DXF text entities TEXT, ATTRIB and MTEXT and their format codes.
#include "DXFTranslator.h"

#include "DebugLog.h"
#include "FontRegistry.h"
#include "GroupShape.h"
#include "Prefs.h"
#include "TextFontMetrics.h"
#include "TextShape.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

QString defaultFontName(const Prefs *prefs)
{
    return prefs ? prefs->defaultFontName : QStringLiteral("Arial");
}

// The index of the first c at or after from that is the first character or does not follow a
// backslash; -1 when there is none.
int unescaped(const QString &text, QChar c, int from)
{
    for (int i = from; i < text.size(); ++i)
        if (text.at(i) == c && (i == 0 || text.at(i - 1) != QLatin1Char('\\')))
            return i;
    return -1;
}

// The content of the first "\<letter>...;" code; false when there is none.
bool codeContent(const QString &text, const QString &code, QString &content)
{
    // The search is case-sensitive, so \c does not find \C. On failure content is left untouched.
    const int at = text.indexOf(code);
    if (at < 0)
        return false;
    const int end = text.indexOf(QLatin1Char(';'), at + code.size());
    if (end < 0)
        return false;
    content = text.mid(at + code.size(), end - at - code.size());
    return true;
}

// Older files write characters outside their code page as "\\U+XXXX" (four hex digits). In
// MTEXT a doubled backslash is a literal one, so what follows it is no escape.
QString decodeUnicodeEscapes(const QString &text, bool mtext)
{
    if (!text.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The pair is copied whole and stepped over, so its second backslash cannot start an
        // escape: in MTEXT \\U+0041 stays as it is, while \U+0041 becomes A.
        if (c == QLatin1Char('\\') && mtext && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
            ++i;
            continue;
        }
        // "\\U+" and four hex digits: seven characters from i.
        if (c == QLatin1Char('\\') && i + 6 < text.size() && text.at(i + 1).toUpper() == QLatin1Char('U')
            && text.at(i + 2) == QLatin1Char('+')) {
            const QString digits = text.mid(i + 3, 4);
            bool ok = false;
            const uint code = digits.toUInt(&ok, 16);
            // toUInt ignores surrounding blanks, so four characters with fewer than four digits
            // could pass without this test.
            const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar d) { return std::isxdigit(d.toLatin1()); });
            if (ok && hex && code != 0) {
                // An escape gives one UTF-16 unit; a character beyond U+FFFF takes two in a row, a
                // surrogate pair.
                out += QChar(ushort(code));
                i += 6;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

float DXFTranslator::codedHeight(const QString &text, float height) const
{
    // The code's height is in drawing units like code 40's.
    float coded = std::nanf("");
    // NaN marks that no height was read, as the parser writes only finite values. \H2.5; gives 2.5
    // * unitFactor, while \H0.7x; is no plain number and keeps the entity's height.
    parseMTextHeightCode(text, coded);
    return std::isnan(coded) ? height : coded * unitFactor;
}

// Removes the codes of this letter, case-sensitively, up to and including the semicolon: \A1;Hi
// becomes Hi. With no semicolon following, the rest of the text goes too.
void stripMTextCode(QChar letter, QString &text)
{
    const QString code = QStringLiteral("\\") + letter;
    for (int at = text.indexOf(code); at >= 0; at = text.indexOf(code, at)) {
        const int end = text.indexOf(QLatin1Char(';'), at);
        text.remove(at, end < 0 ? text.size() - at : end - at + 1);
    }
}

// Returns a hAlign value (0 left, 1 centre, 2 right), or -1 to leave the attachment's alignment in
// force. Rows are tried in table order, so \pxql; wins over a \pxqr; that stands earlier in the
// text.
int mtextAlignment(const QString &text)
{
    struct Row
    {
        const char *pattern;
        int result;
        const char *debug;
    };
    static const Row rows[] = {
        {"\\\\pxql;", 0, "xrec left found:"},
        {"\\\\pxqc;", 1, "xrec centered found:"},
        {"\\\\pxqr;", 2, "xrec right found:"},
        {"\\\\W[0-9]+\\.[0-9]+; ", 1, "AC1015 positioning found:"},
        {"\\\\pi[0-9]+\\.[0-9]+;", 1, "AC1018 positioning found:"},
    };
    for (const Row &row : rows) {
        if (QRegularExpression(QLatin1String(row.pattern)).match(text).hasMatch()) {
            if (DebugLogging())
                qDebug() << row.debug << text;
            return row.result;
        }
    }
    if (DebugLogging())
        qDebug() << "No position found" << text;
    return -1;
}

// The extension picks the fonts searched, by the name without its four-character ending; names
// without a known extension are looked up whole. An empty result.name means nothing was found yet
// and leads to the next fallback: the default font, the application's font family, then the
// application font itself.
ZTFont resolveDxfFont(const QString &fontName, const Prefs *prefs)
{
    const FontRegistry &fonts = FontRegistry::instance();
    ZTFont result;
    const QString name = fontName.isEmpty() ? defaultFontName(prefs) : fontName;
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".shx"))) {
        const QString base = name.left(name.size() - 4);
        if (fonts.hasShxFont(base))
            result = fonts.shxFont(base);
    } else if (lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))) {
        const QString base = name.left(name.size() - 4);
        if (fonts.hasSystemFont(base))
            result = fonts.systemFont(base);
    } else if (fonts.contains(name)) {
        result = fonts.findFont(name);
    }
    if (result.name.isEmpty()) {
        if (fonts.contains(defaultFontName(prefs)))
            result = fonts.findFont(defaultFontName(prefs));
        else
            result = fonts.findFont(QGuiApplication::font().family());
    }
    if (result.name.isEmpty()) {
        // Not even the program's own font is listed: it is still a font every text can use.
        result.font = QGuiApplication::font();
        result.family = result.font.family();
        result.name = result.family;
    }
    return result;
}

void reassignShapeColor(ImportColorMap &registry, const QColor &colour, Shape *shape)
{
    const QVector<ImportColorGroup> &groups = registry.colorGroups();
    // importColorMark is the group's index plus one, with 0 for no group: mark 3 means
    // groups.at(2).
    const int old = shape->importColorMark - 1;
    if (old >= 0 && old < groups.size())
        registry.removeShape(QColor(groups.at(old).red, groups.at(old).green, groups.at(old).blue), shape);
    shape->importColorMark = 0;
    // Alpha is not compared. When no group has this colour, the shape stays without one, its mark
    // at 0.
    for (const ImportColorGroup &g : groups)
        if (g.red == colour.red() && g.green == colour.green() && g.blue == colour.blue()) {
            registry.addShape(colour, shape);
            return;
        }
}

// Strips an enclosing pair of braces and the \f or \F codes from text. {\fArial|b1|i0;Hi} gives
// font Arial, bold, not italic, and text Hi. fontName keeps its value when no code names a font,
// but bold and italic are reset in any case.
void parseMTextFontCode(QString &text, QString &fontName, bool &bold, bool &italic)
{
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')) && text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    bold = false;
    italic = false;
    bool first = true;
    for (int at = text.indexOf(QLatin1String("\\f"), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("\\f"), at, Qt::CaseInsensitive)) {
        const int end = text.indexOf(QLatin1Char(';'), at + 2);
        if (end < 0)
            break;
        // Later codes are only removed, since the shape has one font for its whole text.
        if (first) {
            const QStringList parts = text.mid(at + 2, end - at - 2).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                if (part == QLatin1String("b1")) {
                    bold = true;
                } else if (part == QLatin1String("i1")) {
                    italic = true;
                } else if (part == QLatin1String("b0") || part == QLatin1String("i0") || part.startsWith(QLatin1Char('c'))
                           || part.startsWith(QLatin1Char('p'))) {
                } else {
                    if (DebugLogging())
                        qDebug() << "Font:" << part;
                    fontName = part;
                }
            }
            first = false;
        }
        text.remove(at, end - at + 1);
    }
}

void parseMTextHeightCode(const QString &text, float &height)
{
    QString content;
    if (!codeContent(text, QStringLiteral("\\H"), content))
        return;
    bool ok = false;
    const float v = content.toFloat(&ok);
    if (ok && std::isfinite(v))
        height = v;
}

// The number holds red in its lowest byte, then green, then blue: 255 is red, 65280 green and
// 16711680 blue. Without a readable number colour is unchanged.
void parseMTextColourCode(const QString &text, QColor &colour)
{
    QString content;
    if (!codeContent(text, QStringLiteral("\\c"), content))
        return;
    bool ok = false;
    const int v = content.toInt(&ok, 10);
    if (ok)
        colour = QColor(v & 255, (v >> 8) & 255, (v >> 16) & 255);
}

// Styles are keyed by upper-case name. A given widthFactor is written on both paths, as 1 for an
// unknown style. The font file stands in for a missing family, and its extension then steers
// resolveDxfFont; an empty name leads there to the default font.
QString DXFTranslator::styleFontName(const QString &style, float *widthFactor) const
{
    const auto it = textStyles.constFind(style.toUpper());
    if (style.isEmpty() || it == textStyles.constEnd()) {
        if (widthFactor)
            *widthFactor = 1.0f;
        return QString();
    }
    if (widthFactor)
        *widthFactor = it->widthFactor;
    return it->fontFamily.isEmpty() ? it->fontFile.toLower() : it->fontFamily;
}

// Replaces brace groups by their content without font codes. The first group's font applies to the
// whole text: {\fArial|b1;Hi} there becomes "Hi there" in bold Arial.
void DXFTranslator::applyBraceGroups(QString &text, QString &fontName, bool &bold, bool &italic) const
{
    bool found = false;
    for (int from = 0;;) {
        const int open = unescaped(text, QLatin1Char('{'), from);
        if (open < 0)
            break;
        const int close = unescaped(text, QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        QString group = text.mid(open, close - open + 1);
        text.remove(open, close - open + 1);
        if (!found) {
            parseMTextFontCode(group, fontName, bold, italic);
            found = true;
        } else {
            // Later groups are parsed into throwaway variables, just to lose their braces and font
            // codes.
            QString name;
            bool b = false, i = false;
            parseMTextFontCode(group, name, b, i);
        }
        if (!group.isEmpty())
            text.insert(open, group);
        from = open + 1;
    }
    if (!found)
        parseMTextFontCode(text, fontName, bold, italic);
}

// Measures at 100 pixels, so callers scale by 100 / capHeight. It also sets shape->font; the
// second attempt's empty name resolves to the default font. On false the callers delete the shape.
bool DXFTranslator::textMetrics(TextShape *shape, const QString &fontName, int &capHeight, int &ascent, int &descent)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A font without a cap height would make the size infinite: the default font stands in.
        shape->font = resolveDxfFont(attempt == 0 ? fontName : QString(), prefs());
        ZTFont sized = shape->font;
        sized.setPixelSize(100);
        const TextFontMetrics metrics(sized);
        capHeight = metrics.capHeight();
        ascent = metrics.ascent();
        descent = metrics.descent();
        if (capHeight > 0)
            return true;
    }
    return false;
}

void DXFTranslator::readText()
{
    readTextEntity(false);
}

void DXFTranslator::readAttrib()
{
    readTextEntity(true);
}

// TEXT and ATTRIB differ in the code for vertical alignment (73 or 74), in which repeated code 72
// counts (last or first) and in the handling of horizontal alignment 4.
void DXFTranslator::readTextEntity(bool attrib)
{
    if (!readToGeometry())
        return;
    QString text, style;
    Point2 insertion, alignment;
    bool hasAlignment = false;
    double height = 0, width = 1, rotation = 0;
    int h = 0, v = 0;
    bool hSeen = false, vSeen = false;
    // One bit for each required value: 1 and 2 for the insertion point, 4 for the height, 8 for
    // the text of code 1. Only 15, all four, yields a shape.
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 1: text += QString::fromUtf8(valueBuffer); seen |= 8; break;
        case 3: text += QString::fromUtf8(valueBuffer); break;
        case 7: style = QString::fromUtf8(valueBuffer); break;
        case 10: insertion.x = float(toMmX(number(valueBuffer))); seen |= 1; break;
        case 20: insertion.y = float(toMmY(number(valueBuffer))); seen |= 2; break;
        case 11: alignment.x = float(toMmX(number(valueBuffer))); hasAlignment = true; break;
        case 21: alignment.y = float(toMmY(number(valueBuffer))); break;
        case 40: height = number(valueBuffer) * unitFactor; seen |= 4; break;
        case 41: width = number(valueBuffer); break;
        case 50: rotation = number(valueBuffer); break;
        case 71: break;
        case 72:
            if (!attrib || !hSeen)
                h = integer(valueBuffer);
            hSeen = true;
            break;
        case 73:
            if (!attrib)
                v = integer(valueBuffer);
            break;
        case 74:
            if (attrib && !vSeen)
                v = integer(valueBuffer);
            vSeen = vSeen || attrib;
            break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    if (!visible || seen != 15 || badNumber)
        return;
    text = decodeUnicodeEscapes(text, false);
    parseMTextColourCode(text, currentColour);
    auto *shape = new TextShape;
    shape->weld = false;
    Transform2 rotate;
    // Degrees become radians with the sign turned: 90 gives -1.5708.
    rotate.setRotation(float(-rotation * M_PI / 180.0));
    const Point2 s = prefs() ? prefs()->applyMirror(Point2(float(width), 1)) : Point2(float(width), 1);
    Transform2 t = Transform2(s.x, 0, 0, s.y, 0, 0) * rotate;
    Point2 at = insertion;
    // The second point (codes 11 and 21) replaces the insertion point only when a non-default
    // alignment comes with it.
    if (attrib) {
        if ((h != 0 || v != 0) && hasAlignment)
            at = alignment;
    } else if (h == 4) {
        if (hasAlignment)
            at = alignment;
        h = 1;
    } else if (!(h == 0 && v == 0) && hasAlignment) {
        at = alignment;
    }
    t.setTranslation(at);
    QString fontName = styleFontName(style, nullptr);
    bool bold = false, italic = false;
    applyBraceGroups(text, fontName, bold, italic);
    const float textHeight = codedHeight(text, float(height));
    // Horizontal values outside 0 to 2 become left. DXF counts vertical alignment from the
    // baseline up (0 baseline, 1 bottom, 2 middle, 3 top), the shape from the top down, with
    // baseline and bottom sharing 2.
    shape->hAlign = h >= 0 && h <= 2 ? h : 0;
    shape->vAlign = v == 2 ? 1 : v == 3 ? 0 : 2;
    int m = 0, ascent = 0, descent = 0;
    if (text.isEmpty() || !textMetrics(shape, fontName, m, ascent, descent)) {
        delete shape;
        return;
    }
    shape->bold = bold;
    shape->italic = italic;
    // The entity gives the height of capitals, the shape needs the font size: with a cap height of
    // 70 at 100 pixels, height 3.5 needs size 5.
    const float size = 100.0f / m * textHeight;
    const float full = float(ascent + descent);
    // Middle and top need a further shift along y. With ascent 90, descent 20 and size 5 it is 20
    // / 110 * 5 = 0.91 for middle and 70 / 110 * 5 = 3.18 for top.
    if (full > 0 && shape->vAlign != 2) {
        const float u = shape->vAlign == 1 ? (ascent - full) / full : (descent - ascent) / full;
        t = t * Transform2(1, 0, 0, 1, 0, -u * size);
    }
    shape->setTransform(t);
    shape->height = size;
    shape->setText(text);
    place(shape);
}

// Width, font, height and alignment are read from the format codes before these are stripped near
// the end; that order has to stay.
void DXFTranslator::readMText()
{
    QString text, style, dictionary;
    Point2 insertion;
    double dirX = 1, dirY = 0, rotation = 0, height = 0, width = 0, spacing = 0;
    int attachment = 1;
    // The bits are 1 and 2 for the insertion point, 4 height, 8 width, 16 attachment, 32 direction
    // and 64 text, 127 in all.
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 1: text += QString::fromUtf8(valueBuffer); seen |= 64; break;
        case 3: text += QString::fromUtf8(valueBuffer); break;
        case 7: style = QString::fromUtf8(valueBuffer); break;
        case 10: insertion.x = float(toMmX(number(valueBuffer))); seen |= 1; break;
        case 20: insertion.y = float(toMmY(number(valueBuffer))); seen |= 2; break;
        // The direction vector (11, 21) and the angle (50) reset each other, so whichever comes
        // last counts.
        case 11: dirX = number(valueBuffer); rotation = 0; break;
        case 21: dirY = number(valueBuffer); rotation = 0; break;
        case 40: height = number(valueBuffer) * unitFactor; seen |= 4; break;
        case 41: width = number(valueBuffer) * unitFactor; seen |= 8; break;
        // Extra space per line break in units of the font size: factor 1 gives 0, factor 2 gives
        // 1.375.
        case 44: spacing = (number(valueBuffer) - 1) * 1.375; break;
        case 50:
            rotation = number(valueBuffer);
            dirX = 1;
            dirY = 0;
            break;
        case 71: attachment = integer(valueBuffer); seen |= 16; break;
        case 72: seen |= 32; break;
        case 102:
            // Reads the group up to its closing 102 here, so its pairs do not reach the switch.
            // Its 360 value is the key for the xrecord lookup below; an ENDSEC ends the loop and
            // drops the key.
            while (readPair(code, valueBuffer) && code != 102) {
                if (code == 360) {
                    dictionary = QString::fromUtf8(valueBuffer);
                } else if (code == 0 && valueBuffer == "ENDSEC") {
                    dictionary.clear();
                    break;
                }
            }
            break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    }, 101);
    // Code 72 (the drawing direction) is read and not used; writers leave it out at its
    // default, so it is not required. Without a width (41) the text is not wrapped, and the
    // alignment works from the insertion point.
    if (!visible || (seen | 8 | 32) != 127 || badNumber)
        return;
    // Attachment points are 1 to 9; anything else reads as top left.
    if (attachment < 1 || attachment > 9)
        attachment = 1;
    parseMTextColourCode(text, currentColour);
    auto *shape = new TextShape;
    shape->weld = false;
    Transform2 t;
    double r = 0;
    // A direction other than (1, 0) wins over the angle. r is in degrees: direction (0, 1) gives
    // 360 - 90 = 270, the same turn as the -90 that code 50 gives for 90.
    if (dirX != 1 || dirY != 0)
        r = (2 * M_PI - std::atan2(dirY, dirX)) * 57.29578;
    else
        r = -rotation;
    if (r != 0)
        t.setRotation(float(r * M_PI / 180.0));
    t.setTranslation(insertion);
    // A missing link in this double lookup yields an empty string, and the entity's own text
    // stays.
    const QString raw = xrecordText.value(mtextDictionaries.value(dictionary));
    if (!dictionary.isEmpty() && !raw.isEmpty()) {
        if (DebugLogging())
            qDebug() << "MTEXT using xrecord raw string instead of code 1 string";
        text = raw;
    }
    text = decodeUnicodeEscapes(text, true);
    float styleWidth = 1.0f;
    QString fontName = styleFontName(style, &styleWidth);
    float codeWidth = 1.0f;
    {
        // The first \W code multiplies the style's width factor: \W0.8; with a style factor of 1.5
        // scales by 1.2. A missing or unreadable value counts as 1.
        const int at = text.indexOf(QLatin1String("\\W"));
        const int end = at < 0 ? -1 : text.indexOf(QLatin1Char(';'), at + 2);
        bool ok = false;
        const float l = end < 0 ? 1.0f : text.mid(at + 2, end - at - 2).toFloat(&ok);
        codeWidth = ok && std::isfinite(l) ? l : 1.0f;
    }
    const Point2 mirror = prefs() ? prefs()->applyMirror(Point2(codeWidth * styleWidth, 1))
                                  : Point2(codeWidth * styleWidth, 1);
    t = Transform2(mirror.x, 0, 0, mirror.y, 0, 0) * t;
    bool bold = false, italic = false;
    applyBraceGroups(text, fontName, bold, italic);
    const float textHeight = codedHeight(text, float(height));
    // Attachment runs along rows of three from the top left: 6 gives hAlign 2 and vAlign 1, right
    // and middle.
    shape->hAlign = (attachment - 1) % 3;
    shape->vAlign = (attachment - 1) / 3;
    int m = 0, ascent = 0, descent = 0;
    if (!textMetrics(shape, fontName, m, ascent, descent)) {
        delete shape;
        return;
    }
    shape->bold = bold;
    shape->italic = italic;
    // Must be counted before \P is replaced by newlines below.
    const int breaks = text.count(QLatin1String("\\P"));
    const int lines = breaks + 1;
    const double size = double(textHeight) * 100 / m;
    shape->height = float(size);
    shape->lineSpacing = float(spacing * 100);
    // The vertical shift for the attachment's row, 0 for the bottom one. With size 5, text height
    // 3.5, three lines and no extra spacing, top gives -3.5 - 15 = -18.5 and middle (3.5 - 15) *
    // 0.5 = -5.75.
    double e = 0;
    if (shape->vAlign == 0)
        e = lines > 1 ? -textHeight - lines * size - size * spacing * breaks : -textHeight;
    else if (shape->vAlign == 1)
        e = (lines > 1 ? textHeight - lines * size - size * spacing * breaks : textHeight) * 0.5;
    // The horizontal shift: forward for an alignment code, back for the attachment's column,
    // fractions cut after each step. Width 25, centred by code at attachment 2, gives 12.5, cut to
    // 12, then 12 - 12.5 = -0.5, cut to 0.
    double f = 0;
    const int alignment = mtextAlignment(text);
    switch (alignment) {
    case 0: shape->hAlign = 0; break;
    case 1: shape->hAlign = 1; f = width / 2; break;
    case 2: shape->hAlign = 2; f = width; break;
    default:
        if (DebugLogging())
            qDebug() << "UNHANDLED JUSTIFICATION:" << alignment;
        break;
    }
    f = std::trunc(f);
    if (attachment % 3 == 0)
        f -= width;
    else if (attachment % 3 == 2)
        f -= width / 2;
    f = std::trunc(f);
    // e now carries the vertical placement, so the shape's own alignment is set to the baseline,
    // after the tests of vAlign above.
    shape->vAlign = 2;
    t = Transform2(1, 0, 0, 1, float(f * mirror.x), float(e * mirror.y)) * t;
    shape->setTransform(t);
    text.replace(QLatin1String("\\P"), QLatin1String("\n"));
    for (const char letter : {'W', 'H', 'A', 'C', 'c', 'X', 'O', 'o', 'L', 'l', 'K', 'k', 'p', 'Q'})
        stripMTextCode(QLatin1Char(letter), text);
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    text.replace(QLatin1String("\\{"), QLatin1String("{"));
    text.remove(QLatin1String("{}"));
    text.remove(QLatin1String("{ }"));
    // Text made up of codes alone is empty by now.
    if (text.isEmpty()) {
        delete shape;
        return;
    }
    shape->setText(text);
    if (!place(shape))
        return;
    // Without a dictionary the box's attachment point is moved onto the insertion point, whatever
    // e and f gave; they settle the position only for text that names one.
    if (dictionary.isEmpty()) {
        const Point2 anchor = shape->boundingBox().anchorPoint((attachment - 1) % 3, (attachment - 1) / 3);
        shape->translate(insertion - anchor);
    }
}
