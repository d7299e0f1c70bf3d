#pragma once

#include "ShxFont.h"

#include <QFont>
#include <QString>

// The font of a text: a system font, or an SHX font when kind has the SHX bit, whose QFont is
// then unused. Copies are cheap: the SHX glyphs are shared.
class ZTFont
{
public:
    enum KindBit { Kind_Shx = 2, Kind_Hidden = 0x80 };

    bool isShx() const { return (kind & Kind_Shx) != 0; }

    void setWeight(bool bold);
    void setStyle(int style);
    void setLetterSpacing(QFont::SpacingType type, double spacing);
    void setPixelSize(int px);

    qint32 kind = 0;
    QString family; // system: the family; SHX: the font's own name, else its file base name
    QString name;   // system: the family; SHX: the file base name. Lower-cased, the registry key
    QFont font;
    ShxFont shx;
};
