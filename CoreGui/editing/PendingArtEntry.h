#pragma once

#include <QByteArray>
#include <QString>

// The blobs of a graphic added since the last save; an entry of the same name always exists.
class PendingArtEntry
{
public:
    QString name;
    QByteArray thumbnail;
    QByteArray design; // already compressed
};
