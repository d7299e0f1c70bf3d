#pragma once

#include <QFont>
#include <QString>

// The font of a text: a system font, or an SHX font when the SHX flag is set.
class ZTFont
{
public:
    enum Flag { Flag_Shx = 2 };

    bool isShx() const { return (flags & Flag_Shx) != 0; }
    bool operator==(const ZTFont &o) const
    {
        return flags == o.flags && familyName == o.familyName && name == o.name && font == o.font;
    }
    bool operator!=(const ZTFont &o) const { return !(*this == o); }

    int flags = 0;
    QString familyName;
    QString name; // for an SHX font its file name; the name that lists and files keep
    QFont font;   // unused for SHX fonts
};
