/*
 * Measures text in whole units for both kinds of font. The constructor creates a QFontMetrics just
 * for a system font and leaves metrics null for an SHX one, so the methods test isShx before
 * touching it; SHX values are glyph sizes times the font's scale, rounded.
 */
#include "TextFontMetrics.h"

namespace {

int nearest(float x)
{
    return qRound(x);
}

} // namespace

TextFontMetrics::TextFontMetrics(const ZTFont &f) : font(f), isShx(f.isShx())
{
    if (!isShx)
        metrics = std::make_unique<QFontMetrics>(font.font);
}

float TextFontMetrics::shxWidth(const QString &text, int len) const
{
    ShxFont copy = font.shx;
    return copy.textWidth(len <= 0 ? text : text.left(len));
}

int TextFontMetrics::width(const QString &text, int len) const
{
    if (isShx)
        return nearest(shxWidth(text, len));
    return metrics->horizontalAdvance(text, len);
}

int TextFontMetrics::charWidth(QChar c) const
{
    if (isShx) {
        ShxFont copy = font.shx;
        return nearest(copy.charWidth(c.unicode()));
    }
    return metrics->horizontalAdvance(c);
}

int TextFontMetrics::horizontalAdvance(const QString &text, int len) const
{
    if (isShx)
        return width(text, len);
    return metrics->tightBoundingRect(len < 0 ? text : text.left(len)).width();
}

int TextFontMetrics::ascent() const
{
    return isShx ? nearest(font.shx.scale * font.shx.capHeight) : metrics->ascent();
}

int TextFontMetrics::capHeight() const
{
    return isShx ? nearest(font.shx.scale * font.shx.capHeight) : metrics->capHeight();
}

int TextFontMetrics::descent() const
{
    return isShx ? nearest(font.shx.scale * font.shx.descent) : metrics->descent();
}

int TextFontMetrics::height() const
{
    if (!isShx)
        return metrics->height();
    const float s = font.shx.scale;
    // Rounded once, after adding, so it can differ from ascent() + descent(): 10.4 and 3.3 give 14
    // here, but 10 and 3 there.
    return nearest(s * font.shx.descent + s * font.shx.capHeight);
}

int FontStrikeOutPos(const TextFontMetrics &m)
{
    if (!m.isShx)
        return m.metrics->strikeOutPos();
    const float x = m.font.shx.scale * m.font.shx.capHeight * 0.5f;
    // A height that is not positive counts as 1; a half cap height of 4.5 gives 5.
    return int((x > 0.0f ? x : 1.0f) + 0.5f);
}
