/*
 * Saves bitmap shapes as XML attributes and restores them, storing pixels used by several bitmaps
 * once when sharing is on. The first bitmap with a given hash carries an id and the data, later
 * ones the id alone. Reading maps ids back to hashes as they turn up, so the element with the data
 * has to come before those that only name it. prepareSave assigns the ids and so belongs before
 * the writes; finishLoad belongs after the last read, as it may empty the cache.
 */
#include "BitmapElement.h"

#include "DebugLog.h"
#include "BitmapShape.h"
#include "ImageCache.h"
#include "ProjectDocument.h"
#include "ShapeFileNumbers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

using ShapeFileNumbers::g8;
using ShapeFileNumbers::toInt;
using ShapeFileNumbers::toReal;

namespace {

// An attribute that is present but empty counts as missing, so the bitmap keeps the value it
// already had.
bool hasValue(const QXmlStreamAttributes &a, const char *name)
{
    const QLatin1String key(name);
    return a.hasAttribute(key) && !a.value(key).isEmpty();
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

// The cached pixels of hash as a private copy for the bitmap; false when the cache has none.
bool takeCopy(ImageCache *cache, const QString &hash, BitmapShape *bitmap)
{
    QImage *cached = cache ? cache->imageForHash(hash) : nullptr;
    if (!cached)
        return false;
    // Taken before the release, after which cached is not touched again. QImage shares its pixels
    // implicitly, so the copy keeps them alive whatever the cache does with its own object.
    const QImage copy = *cached;
    cache->release(hash);
    return bitmap->setImage(copy, false, false, false);
}

} // namespace

ImageCache *BitmapElement::cacheFor(ProjectDocument &doc)
{
    // The cache set for bitmaps wins over the document's own. Saving and loading both ask here, so
    // that ids and images end up in the same place.
    ImageCache *cache = BitmapShape::documentImageCache();
    return cache ? cache : &doc.imageCache;
}

void BitmapElement::prepareSave(ProjectDocument &doc)
{
    cacheFor(doc)->assignIds();
}

void BitmapElement::write(BitmapShape *b, QXmlStreamWriter &w, ProjectDocument &doc,
                          int formatVersion)
{
    if (b->mask && b->testUser(Shape::hasPartner)) {
        // A mask without an id in shapeIds gives -1, and the bitmap is then written without a
        // MaskID.
        const int maskId = doc.shapeIds.value(b->mask, -1);
        if (maskId >= 0)
            w.writeAttribute(QStringLiteral("MaskID"), QString::number(maskId));
    }
    w.writeAttribute(QStringLiteral("W"), g8(b->halfWidth * 2.0f));
    w.writeAttribute(QStringLiteral("H"), g8(b->halfHeight * 2.0f));
    w.writeAttribute(QStringLiteral("Gamma"), g8(b->gamma));
    w.writeAttribute(QStringLiteral("Contrast"), g8(b->contrast));
    w.writeAttribute(QStringLiteral("Brightness"), g8(b->brightness));
    w.writeAttribute(QStringLiteral("EnhanceAmount"), g8(b->enhanceAmount));
    w.writeAttribute(QStringLiteral("EnhanceRadius"), QString::number(b->enhanceRadius));
    w.writeAttribute(QStringLiteral("EnhanceDenoise"), QString::number(b->enhanceDenoise));
    w.writeAttribute(QStringLiteral("File"), b->fileName);

    ImageCache *cache = cacheFor(doc);
    const bool sharing = BitmapShape::imageSharingOn();
    const QString &hash = b->sourceHash;
    // The id stays empty when the bitmap has no hash or the hash was given no id; the data is then
    // written in full.
    const QString id = hash.isEmpty() ? QString() : cache->ids.value(hash);
    const bool idWritten = formatVersion >= 1 && sharing && !id.isEmpty();
    if (idWritten)
        w.writeAttribute(QStringLiteral("SourceHash"), id);
    // Data may be left out only if this element names the id and an earlier one has stored the
    // pixels. With two bitmaps of one hash, the first finds it absent from written, adds it and
    // goes on to write Data; the second finds it and stops at the id. Testing after the insert
    // would make even the first skip its data.
    const bool dataKnown = idWritten && formatVersion != 0 && sharing
            && cache->written.contains(hash);
    if (sharing && !hash.isEmpty())
        cache->written.insert(hash);
    if (dataKnown)
        return;
    // Encodes only when no usable source bytes exist, and keeps the result so that the next save
    // can reuse it. If there are still no bytes, Data is written empty, which read takes as a
    // request to load from File.
    if ((!b->sourceBytesValid || b->sourceBytes.isEmpty()) && b->sourceImage) {
        const QByteArray png = pngOf(*b->sourceImage);
        if (!png.isEmpty()) {
            b->sourceBytes = png;
            b->sourceBytesValid = true;
        }
    }
    w.writeAttribute(QStringLiteral("Data"), QString::fromLatin1(b->sourceBytes.toBase64()));
}

bool BitmapElement::read(const QXmlStreamAttributes &a, BitmapShape *b, ProjectDocument &doc,
                         qint64 line)
{
    // Only the id is noted, as the shape it names may not have been read yet.
    if (a.hasAttribute(QLatin1String("MaskID")))
        doc.pendingRefs.insert(b, toInt(a.value(QLatin1String("MaskID"))));
    // The size comes first: an image loaded afterwards keeps it.
    b->halfWidth = toReal(a.value(QLatin1String("W"))) * 0.5f;
    b->halfHeight = toReal(a.value(QLatin1String("H"))) * 0.5f;
    if (hasValue(a, "Gamma"))
        b->gamma = toReal(a.value(QLatin1String("Gamma")));
    if (hasValue(a, "Contrast"))
        b->contrast = toReal(a.value(QLatin1String("Contrast")));
    if (hasValue(a, "Brightness"))
        b->brightness = toReal(a.value(QLatin1String("Brightness")));
    if (hasValue(a, "EnhanceAmount"))
        b->enhanceAmount = toReal(a.value(QLatin1String("EnhanceAmount")));
    if (hasValue(a, "EnhanceRadius"))
        b->enhanceRadius = toInt(a.value(QLatin1String("EnhanceRadius")));
    if (hasValue(a, "EnhanceDenoise"))
        b->enhanceDenoise = toInt(a.value(QLatin1String("EnhanceDenoise")));
    b->fileName = a.value(QLatin1String("File")).toString();

    bool loaded = false;
    if (a.hasAttribute(QLatin1String("Data"))) {
        const QStringRef data = a.value(QLatin1String("Data"));
        if (data.isEmpty()) {
            loaded = b->loadFromFile(b->fileName, &doc);
        } else {
            const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
            loaded = b->loadImageData(bytes, false);
            if (!loaded) {
                doc.loadMessages.append(
                        QCoreApplication::translate("Project_Loading",
                                                    "The image of a bitmap at line %1 could not "
                                                    "be read; the bitmap was kept without it.")
                                .arg(line));
                // Written back unchanged on the next save rather than lost.
                b->sourceBytes = bytes;
                // Marking the undecoded bytes as valid keeps write from encoding a new PNG over
                // them.
                b->sourceBytesValid = true;
            }
        }
    }

    ImageCache *cache = cacheFor(doc);
    if (a.hasAttribute(QLatin1String("SourceHash"))) {
        const QString id = a.value(QLatin1String("SourceHash")).toString();
        if (loaded) {
            QString hash = b->sourceHash;
            if ((hash.isEmpty() || !cache->contains(hash)) && b->sourceImage) {
                // A private image is still numbered, so later elements can name it.
                auto *mine = new QImage(*b->sourceImage);
                // The cache owns mine only if insert answers that same pointer. Otherwise it holds
                // another image for this content, and mine must be deleted here. The hash is
                // passed by pointer so that the id below is tied to the one the cache uses.
                if (cache->insert(mine, &hash) != mine)
                    delete mine;
            }
            if (!hash.isEmpty())
                cache->loadIds.insert(id, hash);
            return true;
        }
        const QString hash = cache->loadIds.value(id);
        if (hash.isEmpty())
            return true; // an id no earlier element gave: the bitmap stays without an image
        // Sharing is tried first unless this load keeps images private; a private copy is the
        // fallback. Only when that fails too does read answer false.
        if (!doc.imagesPrivateDuringLoad && b->shareImageByHash(hash))
            return true;
        if (takeCopy(cache, hash, b))
            return true;
        if (DebugLogging())
            qDebug().noquote() << "Failed to load image from cache: " + hash;
        return false;
    }
    // A bitmap with neither loadable data nor an id still counts as read, so it stays in the
    // document without its image.
    if (!loaded)
        if (DebugLogging())
            qDebug() << "Failed to load image from data or image cache!";
    return true;
}

void BitmapElement::finishLoad(ProjectDocument &doc, bool sharingWasOn)
{
    if (sharingWasOn)
        return;
    // Bitmaps are detached before the cache is cleared, so that none still depends on an image the
    // cache is about to drop.
    for (Shape *s : doc.allShapes(false)) {
        if (s->type() != Shape::Kind_Bitmap)
            continue;
        static_cast<BitmapShape *>(s)->detachFromCache();
    }
    cacheFor(doc)->clear();
}
