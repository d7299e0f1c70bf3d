#pragma once

#include "CutSetting.h"

#include <QString>

// One ready-made cut setting of a material library, filed by material, thickness and title.
class CutLibraryEntry
{
public:
    // The key a linked layer stores in its LinkPath: "material/thickness/description", the
    // thickness in millimetres with 4 decimals, or the no-thickness title for thickness -1.
    QString path() const;
    // "material > thickness > description", the thickness times distanceScale followed by the
    // unit label; "no thickness" stands in for a missing thickness without a title.
    QString displayName(float distanceScale, const QString &unitLabel) const;
    // The thickness as the file writes it, 4 decimals, a negative zero written as zero.
    static QString thicknessText(float thickness);
    // The value that text reads back as, so that an entry keeps its path across save and load.
    static float normalisedThickness(float thickness);

    QString material;
    float thickness = 0.0f;     // millimetres; -1 exactly: no thickness
    QString description;
    QString noThickTitle;
    int id = 0;
    bool locked = false;
    CutSetting setting;
};

// How layers find the entry their LinkPath names. Null (the default) finds nothing: until a
// library is loaded every layer cuts with its own values.
using CutLibraryLookup = CutLibraryEntry *(*)(const QString &path);
extern CutLibraryLookup FindCutLibraryEntry;
