#pragma once

#include <QString>

class BitmapShape;
class ImageCache;
class ProjectDocument;
class QXmlStreamAttributes;
class QXmlStreamWriter;

// The Bitmap shape element of project and shapes files: size, adjustments, source file, mask
// and image data, each distinct image stored once per file through the image cache.
class BitmapElement
{
public:
    // The cache the document's bitmaps share through: the current document's, else its own.
    static ImageCache *cacheFor(ProjectDocument &doc);

    // Numbers the cached images for one save.
    static void prepareSave(ProjectDocument &doc);
    static void write(BitmapShape *bitmap, QXmlStreamWriter &w, ProjectDocument &doc,
                      int formatVersion);

    // Reads the attributes of one element; false when the shape is to be rejected.
    static bool read(const QXmlStreamAttributes &a, BitmapShape *bitmap, ProjectDocument &doc,
                     qint64 line);
    // After a load with sharing off: the bitmaps keep private images and the cache forgets.
    static void finishLoad(ProjectDocument &doc, bool sharingWasOn);
};
