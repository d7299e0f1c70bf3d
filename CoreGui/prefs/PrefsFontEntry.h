#pragma once

#include <QString>

// What the preferences keep of a font in their favourite, recent and hidden lists: its kind
// flags and its name. The whole font is looked up in the font registry by that name.
struct PrefsFontEntry
{
    enum Kind { Kind_Shx = 2 };

    bool isShx() const { return (kind & Kind_Shx) != 0; }
    bool operator==(const PrefsFontEntry &o) const { return kind == o.kind && name == o.name; }
    bool operator!=(const PrefsFontEntry &o) const { return !(*this == o); }

    int kind = 0;
    QString name; // for an SHX font its file base name
};
