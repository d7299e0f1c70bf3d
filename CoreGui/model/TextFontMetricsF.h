#pragma once

#include "ZTFont.h"

#include <QFontMetricsF>

#include <memory>

// The floating-point twin of TextFontMetrics.
class TextFontMetricsF
{
public:
    explicit TextFontMetricsF(const ZTFont &font);

    double width(const QString &text, int len = -1) const;
    double charWidth(QChar c) const;
    double horizontalAdvance(const QString &text, int len = -1) const;
    double ascent() const;
    double capHeight() const;
    // SHX: ascent plus descent plus a tenth of their sum as leading.
    double lineSpacing() const;

    ZTFont font;
    bool isShx = false;
    std::unique_ptr<QFontMetricsF> metrics;
};

double FontStrikeOutPosF(const TextFontMetricsF &metrics);
