#include "ZTFont.h"

void ZTFont::setWeight(bool bold)
{
    if (!isShx())
        font.setWeight(bold ? 75 : 50);
}

void ZTFont::setStyle(int style)
{
    if (!isShx())
        font.setStyle(QFont::Style(style & 0xff));
    shx.setStyle(style);
}

void ZTFont::setLetterSpacing(QFont::SpacingType type, double spacing)
{
    if (!isShx())
        font.setLetterSpacing(type, spacing);
    shx.setLetterSpacing(float(spacing));
}

void ZTFont::setPixelSize(int px)
{
    if (isShx())
        shx.setSize(px);
    else if (px > 0)
        font.setPixelSize(px);
}
