#pragma once

#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class QImage;

// The images of one project keyed by a hash of their pixels, so that bitmaps showing the same
// pixels share them in memory and the project file stores them once. Bitmaps keep handles of
// their own on the cached pixels (implicitly shared QImages); the cache owns only its own
// handles, so forgetting or destroying the cache never leaves a bitmap without its image.
class ImageCache
{
public:
    ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;
    ~ImageCache();

    // Lower-case hex MD5 over the size, the pixel ratio and the pixel bytes of every line.
    QString imageHash(const QImage &image);
    // Takes the image unless identical pixels are held already; then the cached image is
    // returned and the caller keeps (and deletes) its own. The count of a cached image is
    // not raised here.
    QImage *insert(QImage *image, QString *hash);
    // Raises the count; null when the hash is unknown.
    QImage *imageForHash(const QString &hash);
    // Lowers the count; the last release deletes the image.
    void release(const QString &hash);
    // False when the image is not one of the cache's own.
    bool releaseImage(QImage *image);
    // Forgets every image; ids of the current load or save are kept.
    void clear();
    // Numbers the hashes 0, 1, 2 … in ascending order for writing a file.
    void assignIds();

    bool contains(const QString &hash) const { return images.contains(hash); }
    int count(const QString &hash) const { return counts.value(hash, 0); }
    int size() const { return images.size(); }
    // Expires with the cache, so a bitmap that outlives it knows not to release into it.
    std::weak_ptr<int> lifetime() const { return m_alive; }

    QCryptographicHash hasher{QCryptographicHash::Md5};
    QMap<QString, QImage *> images;
    QHash<QImage *, QString> hashes;
    QHash<QString, int> counts;
    QHash<QString, QString> ids;        // hash -> id of the file being written
    QHash<QString, QString> loadIds;    // id read from a file -> hash
    QSet<QString> written;              // hashes whose data the current file holds

private:
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
