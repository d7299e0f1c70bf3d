#pragma once

#include "ShxFont.h"

#include <QString>

// One SHX font loaded from the user's folder.
struct ShxFontEntry
{
    QString fontName;
    QString path;
    QString baseName;   // the file name without its last suffix
    ShxFont font;
    float height = 0.0f; // cap height plus descent in font units
};
