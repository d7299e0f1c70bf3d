#pragma once

#include <QColor>
#include <QString>

// Layer record (palette entry) that a cut setting points to. Palette records are shared and never
// owned by a setting; a stand-alone setting makes its own record and frees it with itself.
class CutLayer
{
public:
    CutLayer() = default;
    CutLayer(int index, const QColor &colour, int kind, bool owned)
        : index(index), colour(colour), kind(kind), owned(owned) {}

    // Copies what identifies the layer; the use count of the copy starts at zero.
    CutLayer *cloneRecord() const;

    bool isToolKind() const { return kind == 2 || index >= 30; }
    // The tool layers in slots 30 and 31 are named T1 and T2.
    static QString toolName(int slot) { return QStringLiteral("T%1").arg(slot - 29); }

    int index = 0;          // palette slot 0-31, 30 and 31 the tool layers; -1 none
    QColor colour;          // invalid for a setting's own record
    int kind = 0;           // 1 colour layer, 2 tool layer, 0 none
    bool owned = true;      // the setting pointing to it deletes it
    bool flag2 = false;
    QString text;
    int refCount = 0;       // shapes on this layer, kept by the shape model
    int scratchCount = 0;   // left at zero by copies
};
