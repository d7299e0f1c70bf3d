#pragma once

#include "ArtEntry.h"
#include "PendingArtEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class QFile;
class QIODevice;
class Shape;

// One art library file: named graphics, each a PNG thumbnail and a compressed shapes document,
// kept in natural name order. All libraries in use sit in one global list that owns them, in
// natural order of their names.
//
// The file is big-endian: the index offset and the entry count, the blobs (thumbnail then
// design, per entry, no padding) and at the index offset one 136-byte record per entry.
class ArtLibrary
{
public:
    static constexpr int NameUnits = 52;
    static constexpr int RecordSize = 136;
    // A design that claims to be larger than this is not unpacked.
    static constexpr quint32 MaxDesignBytes = 64u * 1024u * 1024u;
    // Thumbnails are decoded only up to this many pixels a side.
    static constexpr int MaxThumbnailSide = 1024;

    ArtLibrary();
    ~ArtLibrary();
    ArtLibrary(const ArtLibrary &) = delete;
    ArtLibrary &operator=(const ArtLibrary &) = delete;

    // The global list.
    static int libraryCount();
    static ArtLibrary *libraryAt(int index);
    static int indexOfPath(const QString &path);
    // By path, else by the path's complete base name; never loads.
    static ArtLibrary *findLoaded(const QString &path);
    static bool loadLibrary(const QString &path);
    // The list takes the library when it returns true.
    static bool addToList(ArtLibrary *library);
    static bool unload(const QString &path);
    static void unloadAll();
    // The loaded paths, in list order, into the preference ArtLibraries.
    static void saveLoadedList();
    // Loads again every library whose file is newer than when it was read; true when any was.
    static bool anyChangedOnDisk();

    // Turns a design file into one shape (possibly a group) owned by the caller, or null.
    using FileImporter = std::function<Shape *(const QString &path)>;
    static void setFileImporter(FileImporter importer);

    // Decodes a stored thumbnail; a null image when it is no picture or too large to decode.
    static QImage decodeThumbnail(const QByteArray &bytes);

    // False when the file cannot be opened or is not an art library (see lastError).
    bool load(const QString &path);
    // Writes a new file beside the old one and puts it in its place; the old file stays on
    // any failure.
    bool save();
    bool create(const QString &path);
    bool isWritable() const;

    // The entry's index, else the ones' complement of where it would go.
    int indexOf(const QString &name) const;
    const ArtEntry *entryAt(int index) const;
    int entryCount() const { return int(m_entries.size()); }
    int listIndex() const;

    bool readDesign(int index, QByteArray &design) const;
    bool readThumbnail(int index, QByteArray &thumbnail) const;

    // Copies of the shapes become a pending graphic; the shapes stay the caller's.
    bool addShapes(const QVector<Shape *> &shapes, const QString &name);
    // Imports one design file, asking what to do when its name is taken; beforeAsking runs
    // before that question, so a caller's progress window can step out of its way.
    bool addFile(const QString &filePath, QString &name, const std::function<void()> &beforeAsking = {});
    bool removeEntry(int index);
    bool renameEntry(int index, const QString &newName, int *newIndex = nullptr);
    qint64 pendingBytes() const;

    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    const QDateTime &modifiedTime() const { return m_modified; }
    const std::vector<PendingArtEntry> &pendingEntries() const { return m_pending; }
    // Why the last load or save failed; empty after one that succeeded.
    const QString &lastError() const { return m_error; }

private:
    // The pending entry of that exact name, or -1.
    int pendingIndexOf(const QString &name) const;
    void insertPending(PendingArtEntry pending);
    void storeModifiedTime();
    bool writeContents(QIODevice &out, QFile &old, qint64 blobBytes, std::vector<ArtEntry> &work);

    QString m_path;
    QString m_name;
    std::vector<ArtEntry> m_entries;
    std::vector<PendingArtEntry> m_pending;
    QDateTime m_modified;
    QString m_error;
};
