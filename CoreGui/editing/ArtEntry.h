#pragma once

#include <QString>
#include <QtGlobal>

// One graphic of an art library: where its two blobs lie in the library file and the size of
// its shapes in millimetres. A graphic added since the last save has both offsets 0.
class ArtEntry
{
public:
    QString name;
    qint32 thumbOffset = 0;
    qint32 thumbSize = 0;
    qint32 designOffset = 0;
    qint32 designSize = 0;
    float width = 0.0f;
    float height = 0.0f;
};
