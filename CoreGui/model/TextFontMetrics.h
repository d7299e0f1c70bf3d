#pragma once

#include "ZTFont.h"

#include <QFontMetrics>

#include <memory>

// Integer metrics of a ZTFont: QFontMetrics for a system font, computed from the glyphs for an
// SHX font. Widths of SHX text are measured on copies, so measuring never moves the pen of the
// font kept here.
class TextFontMetrics
{
public:
    explicit TextFontMetrics(const ZTFont &font);

    // The advance of the first len characters; len < 0 is the whole text, for SHX also 0.
    int width(const QString &text, int len = -1) const;
    int charWidth(QChar c) const;
    // System font: the inked extent; SHX: the advance.
    int horizontalAdvance(const QString &text, int len = -1) const;
    int ascent() const;
    int capHeight() const;
    int descent() const;
    int height() const;

    ZTFont font;
    bool isShx = false;
    std::unique_ptr<QFontMetrics> metrics;

private:
    float shxWidth(const QString &text, int len) const;
};

int FontStrikeOutPos(const TextFontMetrics &metrics);
