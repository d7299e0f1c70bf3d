/*
 * Measures text like TextFontMetrics but without rounding, so sums of many advances do not drift.
 * metrics is null for an SHX font, and isShx decides in the methods which source is read.
 */
#include "TextFontMetricsF.h"

TextFontMetricsF::TextFontMetricsF(const ZTFont &f) : font(f), isShx(f.isShx())
{
    if (!isShx)
        metrics = std::make_unique<QFontMetricsF>(font.font);
}

double TextFontMetricsF::width(const QString &text, int len) const
{
    if (isShx) {
        ShxFont copy = font.shx;
        return copy.textWidth(len <= 0 ? text : text.left(len));
    }
    // Zero characters measure nothing here, while the SHX branch above takes a len of 0 as the
    // whole text.
    if (len == 0)
        return 0.0;
    return metrics->horizontalAdvance(len < 0 ? text : text.left(len));
}

double TextFontMetricsF::charWidth(QChar c) const
{
    if (isShx) {
        ShxFont copy = font.shx;
        return copy.charWidth(c.unicode());
    }
    return metrics->horizontalAdvance(c);
}

double TextFontMetricsF::horizontalAdvance(const QString &text, int len) const
{
    if (isShx)
        return width(text, len);
    return metrics->tightBoundingRect(len < 0 ? text : text.left(len)).width();
}

double TextFontMetricsF::ascent() const
{
    return isShx ? double(font.shx.scale * font.shx.capHeight) : metrics->ascent();
}

double TextFontMetricsF::capHeight() const
{
    return isShx ? double(font.shx.scale * font.shx.capHeight) : metrics->capHeight();
}

double TextFontMetricsF::lineSpacing() const
{
    if (!isShx)
        return metrics->lineSpacing();
    const float s = font.shx.scale;
    const float c = font.shx.capHeight;
    const float d = font.shx.descent;
    // A scaled cap height of 20 and descent of 5 give a leading of 2.5 and a spacing of 27.5.
    const float leading = float(0.1 * double(c + d) * double(s));
    return double(s * d + s * c + leading);
}

double FontStrikeOutPosF(const TextFontMetricsF &m)
{
    if (!m.isShx)
        return m.metrics->strikeOutPos();
    const float x = m.font.shx.scale * m.font.shx.capHeight * 0.5f;
    // Stays fractional: a half cap height of 4.5 is returned as it is.
    return x > 0.0f ? double(x) : 1.0;
}
