#pragma once

#include "ImportColorMap.h"

#include <QString>
#include <QVector>

class QIODevice;
class Shape;

// A design format's reader and writer; one instance serves one import or one export.
class Translator
{
public:
    Translator() = default;
    virtual ~Translator() = default;
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

    virtual QString formatName() const = 0;
    // A new shape tree built from the whole file content, owned by the caller; null when
    // nothing was imported.
    virtual Shape *importShapes(const char *data, qint64 length);
    // Writes the given top-level shapes to a device opened for writing.
    virtual bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device);
    // Exports into a new file that takes the place of path only once the whole export was
    // written, so a failed export never leaves half a file over a good one.
    bool exportToFile(const QVector<Shape *> &shapes, const QString &path, QString *error = nullptr);

    // Groups the imported shapes by colour and gives each colour a layer.
    ImportColorMap colorMap;
};
