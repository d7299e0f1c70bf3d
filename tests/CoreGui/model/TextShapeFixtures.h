/*
 * Builds the fonts, texts and straight paths the text tests share. The caller owns each returned
 * text or path until it releases the pointer.
 */
#pragma once

#include "ShxFontFixtures.h"

#include "PathShape.h"
#include "TextShape.h"
#include "ZTFont.h"

#include <memory>

// Texts in the hand-made SHX font, whose geometry is exact, and in an installed system font.
inline ZTFont basicShxZTFont()
{
    ZTFont f;
    f.kind = ZTFont::Kind_Shx;
    f.name = QStringLiteral("basic");
    f.family = QStringLiteral("Basic");
    f.shx = ShxFixtures::basicFont();
    return f;
}

inline ZTFont systemZTFont(const QString &family = QStringLiteral("DejaVu Sans"))
{
    ZTFont f;
    f.family = family;
    f.name = family;
    f.font = QFont(family);
    return f;
}

// The defaults align left with the last baseline on the origin. The other fields are written
// directly, but the string goes through setText, which replaces tabs, counts the lines and marks
// the outline stale.
inline std::unique_ptr<TextShape> makeText(const QString &text, float height, const ZTFont &font,
                                           int hAlign = 0, int vAlign = 2)
{
    auto t = std::make_unique<TextShape>();
    t->font = font;
    t->height = height;
    t->hAlign = hAlign;
    t->vAlign = vAlign;
    t->setText(text);
    return t;
}

inline std::unique_ptr<PathShape> straightPath(Point2 a, Point2 b)
{
    auto p = std::make_unique<PathShape>();
    p->addLine(a, b);
    return p;
}
