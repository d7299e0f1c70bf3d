/*
 * Keeps the process-wide, name-sorted list of open art libraries and reads, edits and rewrites
 * their files. A library file is an 8-byte big-endian header (index offset, graphic count), then
 * the thumbnail and design blobs, then an index of fixed-size records. load brings just the index
 * into memory; readDesign and readThumbnail reopen the file and fetch a blob by its offset. Added
 * graphics keep their blobs in m_pending until save writes a complete new file and gives each
 * entry its new offsets. m_entries stays sorted by NaturalCompare, which the binary search in
 * indexOf relies on, and a pending graphic is tied to its entry by name alone.
 */
#include "ArtLibrary.h"

#include "ArtNameDialog.h"
#include "GroupShape.h"
#include "MessageBoxes.h"
#include "NaturalCompare.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Rect2.h"
#include "SaveFileWriter.h"
#include "Shape.h"
#include "ShapeCloneMap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QWidget>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The list owns its libraries: unload and unloadAll delete them. Being a function-local static, it
// is built on first use, whatever the order of static initialisation elsewhere.
QVector<ArtLibrary *> &artLibraryList()
{
    static QVector<ArtLibrary *> list;
    return list;
}

ArtLibrary::FileImporter &artFileImporter()
{
    static ArtLibrary::FileImporter importer;
    return importer;
}

QString artTr(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("ArtLibrary", text, disambiguation);
}

constexpr qint64 ArtCopyBufferSize = 1048576;

// A qCompress blob unpacked to at most its declared length; empty when it does not unpack to
// exactly that, so a stream that claims little and inflates to much stops at the claim.
QByteArray inflateArtDesign(const QByteArray &packed, quint32 declared)
{
    // Callers pass at least four bytes and a declared length already checked against
    // MaxDesignBytes; the skip of the prefix and the cast to int below depend on both.
    if (declared == 0)
        return QByteArray();
    QByteArray out(int(declared), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    // qCompress puts the unpacked length in four big-endian bytes before the zlib stream, so the
    // stream itself starts at byte 4.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    stream.avail_in = uInt(packed.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(declared);
    // With Z_FINISH, zlib reports Z_STREAM_END only if the whole stream fitted the output buffer.
    // A blob that declares 10 bytes and holds 1000 stops after 10 with another result and comes
    // back empty.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != declared)
        return QByteArray();
    return out;
}

} // namespace

ArtLibrary::ArtLibrary() = default;
ArtLibrary::~ArtLibrary() = default;

int ArtLibrary::libraryCount()
{
    return artLibraryList().size();
}

// Null for an index out of range, so findLoaded can pass on the -1 of indexOfPath without checking
// it.
ArtLibrary *ArtLibrary::libraryAt(int index)
{
    const auto &list = artLibraryList();
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

int ArtLibrary::indexOfPath(const QString &path)
{
    const auto &list = artLibraryList();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->path() == path)
            return i;
    return -1;
}

// An exact path wins; failing that, the first library whose name equals the file's base name is
// taken, even from another folder. With /a/Flowers.x loaded, asking for /b/Flowers.x finds it.
ArtLibrary *ArtLibrary::findLoaded(const QString &path)
{
    if (ArtLibrary *byPath = libraryAt(indexOfPath(path)))
        return byPath;
    const QString base = QFileInfo(path).completeBaseName();
    for (ArtLibrary *library : qAsConst(artLibraryList()))
        if (library->name() == base)
            return library;
    return nullptr;
}

// The unique_ptr holds the library until addToList has accepted it, so a failed load or a refused
// path frees it. After release the list is the owner.
bool ArtLibrary::loadLibrary(const QString &path)
{
    if (indexOfPath(path) >= 0)
        return false;
    auto library = std::make_unique<ArtLibrary>();
    if (!library->load(path))
        return false;
    if (!addToList(library.get()))
        return false;
    library.release();
    return true;
}

// On true the list has taken ownership; on false (null, or a path already listed) the library
// still belongs to the caller.
bool ArtLibrary::addToList(ArtLibrary *library)
{
    if (!library || indexOfPath(library->path()) >= 0)
        return false;
    auto &list = artLibraryList();
    // Equal names go after those already listed.
    const auto at = std::upper_bound(list.begin(), list.end(), library, [](ArtLibrary *a, ArtLibrary *b) {
        return NaturalCompare(a->name(), b->name(), false) < 0;
    });
    list.insert(at, library);
    return true;
}

// The library is deleted here, so pointers to it from libraryAt or findLoaded, and entry pointers
// from entryAt, are dead afterwards.
bool ArtLibrary::unload(const QString &path)
{
    ArtLibrary *library = findLoaded(path);
    if (!library)
        return false;
    artLibraryList().removeOne(library);
    delete library;
    return true;
}

void ArtLibrary::unloadAll()
{
    auto &list = artLibraryList();
    // The list is emptied before the first delete, so nothing that runs during destruction can
    // find a half-deleted library in it.
    const QVector<ArtLibrary *> gone = list;
    list.clear();
    qDeleteAll(gone);
}

void ArtLibrary::saveLoadedList()
{
    if (!GlobalPrefs)
        return;
    GlobalPrefs->artLibraries.clear();
    for (ArtLibrary *library : qAsConst(artLibraryList()))
        GlobalPrefs->artLibraries.append(library->path());
}

// A file that is gone has no valid time and is passed over, which keeps its entries in memory. A
// reload goes through load, so it drops graphics not yet saved and invalidates entry pointers.
// True means that a newer file was seen, not that it could be read.
bool ArtLibrary::anyChangedOnDisk()
{
    bool any = false;
    for (ArtLibrary *library : qAsConst(artLibraryList())) {
        const QDateTime now = QFileInfo(library->path()).lastModified();
        if (now.isValid() && library->modifiedTime() < now) {
            library->load(library->path());
            any = true;
        }
    }
    return any;
}

void ArtLibrary::setFileImporter(FileImporter importer)
{
    artFileImporter() = std::move(importer);
}

QImage ArtLibrary::decodeThumbnail(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the picture's header, before any pixels are decoded, so an oversized
    // picture is refused without allocating memory for it. A format that cannot tell its size in
    // advance is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxThumbnailSide || size.height() > MaxThumbnailSide)
        return QImage();
    return reader.read();
}

// The old contents are dropped before the file is opened, so after a failure the library is empty
// but has the new path and name, with the reason in m_error. A bad header or truncated index fails
// the whole load; a single bad record is skipped and the load still succeeds.
bool ArtLibrary::load(const QString &path)
{
    m_entries.clear();
    // The pending graphics belonged to the entries just dropped.
    m_pending.clear();
    m_error.clear();
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = artTr("The file could not be opened");
        return false;
    }
    const qint64 fileSize = file.size();
    const QByteArray header = file.read(8);
    const auto notALibrary = [this, &path] {
        qDebug() << "Art library" << path << "has a header that does not fit the file";
        m_error = artTr("not an art library");
        return false;
    };
    if (header.size() != 8)
        return notALibrary();
    const quint32 indexOffset = qFromBigEndian<quint32>(header.constData());
    const quint32 count = qFromBigEndian<quint32>(header.constData() + 4);
    // The tests run in this order so that the subtraction cannot go below zero, and in 64 bits so
    // that a huge count cannot wrap. An empty library passes: index offset 8, count 0, file size
    // 8.
    if (indexOffset < 8 || qint64(indexOffset) > fileSize
        || quint64(count) * RecordSize > quint64(fileSize - qint64(indexOffset)))
        return notALibrary();
    if (!file.seek(indexOffset))
        return notALibrary();
    const QByteArray index = file.read(qint64(count) * RecordSize);
    if (index.size() != qint64(count) * RecordSize)
        return notALibrary();

    // Offsets are kept as signed 32-bit values; the blob area ends where the index starts.
    const quint64 blobEnd = qMin<quint64>(indexOffset, quint64(INT_MAX));
    // The sum is made in 64 bits: an offset near the top of the 32-bit range plus a size would
    // otherwise wrap to a small number and pass. A blob at 8 of 100 bytes needs the index to start
    // at 108 or later.
    const auto inBlobArea = [blobEnd](quint32 offset, quint32 size) {
        return offset >= 8 && quint64(offset) + size <= blobEnd;
    };
    m_entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char *record = index.constData() + qint64(i) * RecordSize;
        int length = 0;
        // A name ends at its first zero unit; one that fills all NameUnits has no terminator, so
        // the length test has to come first.
        while (length < NameUnits && qFromBigEndian<quint16>(record + 2 * length) != 0)
            ++length;
        QString name(length, Qt::Uninitialized);
        for (int u = 0; u < length; ++u)
            name[u] = QChar(qFromBigEndian<quint16>(record + 2 * u));
        const char *numbers = record + 2 * NameUnits;
        const quint32 thumbOffset = qFromBigEndian<quint32>(numbers);
        const quint32 thumbSize = qFromBigEndian<quint32>(numbers + 4);
        const quint32 designOffset = qFromBigEndian<quint32>(numbers + 8);
        const quint32 designSize = qFromBigEndian<quint32>(numbers + 12);
        const double width = qFromBigEndian<double>(numbers + 16);
        const double height = qFromBigEndian<double>(numbers + 24);
        if (!inBlobArea(thumbOffset, thumbSize) || !inBlobArea(designOffset, designSize)) {
            qDebug() << "Art library" << path << "entry" << name << "points outside the file; dropped";
            continue;
        }
        // Files are written in name order: most records go after the last one read.
        int at = ~int(m_entries.size());
        // at follows the convention of indexOf: zero or more is an existing entry, negative is the
        // complement of the place to insert. With three entries read, ~3 is -4 and the insert
        // below turns it back into 3, the end. The search runs only when the record does not sort
        // after the last one, which keeps loading a sorted file fast.
        if (m_entries.empty() || NaturalCompare(m_entries.back().name, name, false) >= 0)
            at = indexOf(name);
        if (at >= 0) {
            qDebug() << "Duplicate entry?  This shouldn't happen";
            continue;
        }
        ArtEntry entry;
        entry.name = name;
        entry.thumbOffset = qint32(thumbOffset);
        entry.thumbSize = qint32(thumbSize);
        entry.designOffset = qint32(designOffset);
        entry.designSize = qint32(designSize);
        entry.width = float(width);
        entry.height = float(height);
        m_entries.insert(m_entries.begin() + ~at, entry);
    }
    storeModifiedTime();
    return true;
}

// Until the new file is completely written, m_entries and m_pending are left alone, so after a
// failure they still match the old file and saving can be tried again.
bool ArtLibrary::save()
{
    m_error.clear();
    if (!isWritable()) {
        m_error = artTr("The library file cannot be written");
        return false;
    }
    qint64 blobBytes = 0;
    bool needsOldFile = false;
    for (const ArtEntry &e : m_entries) {
        blobBytes += qint64(e.thumbSize) + e.designSize;
        // One graphic without pending blobs is enough to need the old file; when all are pending
        // it is not opened at all.
        if (pendingIndexOf(e.name) < 0)
            needsOldFile = true;
    }
    // Offsets are stored as signed 32-bit numbers, so the whole file has to stay within INT_MAX.
    // The check comes before any writing, and writeContents relies on it for its narrowing casts.
    const qint64 total = 8 + blobBytes + qint64(RecordSize) * qint64(m_entries.size());
    if (total > INT_MAX) {
        m_error = artTr("The library would grow beyond 2147483647 bytes, the largest an art library file can be");
        return false;
    }
    QFile old(m_path);
    if (needsOldFile && !old.open(QIODevice::ReadOnly)) {
        m_error = artTr("The library file could not be read");
        return false;
    }
    // The new file takes the old one's place only once all of it is written.
    std::vector<ArtEntry> work = m_entries;
    if (!SaveFileWriter::write(m_path, [&](QSaveFile &out) { return writeContents(out, old, blobBytes, work); })) {
        if (m_error.isEmpty())
            m_error = artTr("The library file could not be written");
        return false;
    }
    // The working copy carries the new offsets. It may replace m_entries only now, because until
    // the write succeeded the old offsets were the ones that fitted the file on disk.
    m_entries = std::move(work);
    m_pending.clear();
    // Taking the time again keeps anyChangedOnDisk from mistaking this save for a change made by
    // another program.
    storeModifiedTime();
    return true;
}

// Header, graphics and index; work gets the graphics' new places. False (with the reason when it
// is not the file's) when something could not be copied or written.
bool ArtLibrary::writeContents(QIODevice &out, QFile &old, qint64 blobBytes, std::vector<ArtEntry> &work)
{
    const auto fail = [this](const QString &why) {
        m_error = why;
        return false;
    };
    // The header goes out first, so the index position is worked out from the blob total instead
    // of being read back after writing.
    const qint32 indexOffset = qint32(8 + blobBytes);
    char header[8];
    qToBigEndian<qint32>(indexOffset, header);
    qToBigEndian<qint32>(qint32(m_entries.size()), header + 4);
    if (out.write(header, 8) != 8)
        return fail(artTr("The library file could not be written"));

    // Unchanged graphics lie end to end in the old file: they are copied as runs of bytes.
    QByteArray buffer(int(ArtCopyBufferSize), Qt::Uninitialized);
    qint64 runFrom = 0, runSize = 0;
    // Copies the collected run in pieces of at most ArtCopyBufferSize, so memory use does not grow
    // with the library. With no run collected it does nothing and succeeds.
    const auto flushRun = [&]() {
        if (runSize == 0)
            return true;
        if (!old.seek(runFrom))
            return false;
        qint64 left = runSize;
        runSize = 0;
        while (left > 0) {
            const qint64 ask = qMin(left, ArtCopyBufferSize);
            const qint64 got = old.read(buffer.data(), ask);
            if (got != ask || out.write(buffer.constData(), got) != got)
                return false;
            left -= got;
        }
        return true;
    };
    // Extends the current run when the blob starts where the run ends, otherwise writes the run
    // out and starts a new one. A thumbnail at 8 of 100 bytes, its design at 108 of 400 and the
    // next thumbnail at 508 make one run. True may mean collected but not yet written, hence the
    // last flushRun after the loop.
    const auto copyBlob = [&](qint64 from, qint64 size) {
        if (runSize > 0 && runFrom + runSize == from) {
            runSize += size;
            return true;
        }
        if (!flushRun())
            return false;
        runFrom = from;
        runSize = size;
        return true;
    };
    qint64 position = 8;
    for (ArtEntry &e : work) {
        const int p = pendingIndexOf(e.name);
        bool written = false;
        if (p >= 0) {
            // The run collected so far belongs to earlier graphics, so it has to be written before
            // these blobs or the offsets assigned below would point at the wrong bytes.
            const PendingArtEntry &pending = m_pending.at(size_t(p));
            written = flushRun() && out.write(pending.thumbnail) == pending.thumbnail.size()
                      && out.write(pending.design) == pending.design.size();
        } else {
            // Blob by blob, so a design that does not follow its thumbnail still comes along.
            written = copyBlob(e.thumbOffset, e.thumbSize) && copyBlob(e.designOffset, e.designSize);
        }
        if (!written)
            return fail(artTr("The graphic '%1' could not be copied; the library was left as it was").arg(e.name));
        // Comes after the copying, which still needed the old offsets. Position 8 with a 100-byte
        // thumbnail and a 400-byte design gives offsets 8 and 108, and the next graphic starts at
        // 508.
        e.thumbOffset = qint32(position);
        e.designOffset = qint32(position + e.thumbSize);
        position += qint64(e.thumbSize) + e.designSize;
    }
    if (!flushRun())
        return fail(artTr("The graphics could not be copied; the library was left as it was"));

    QByteArray index(int(work.size()) * RecordSize, Qt::Uninitialized);
    char *record = index.data();
    // The layout has to match what load reads: NameUnits 16-bit units padded with zeros, four
    // 32-bit numbers, then width and height widened to doubles.
    for (const ArtEntry &e : work) {
        for (int u = 0; u < NameUnits; ++u)
            qToBigEndian<quint16>(u < e.name.size() ? e.name.at(u).unicode() : 0, record + 2 * u);
        char *numbers = record + 2 * NameUnits;
        qToBigEndian<qint32>(e.thumbOffset, numbers);
        qToBigEndian<qint32>(e.thumbSize, numbers + 4);
        qToBigEndian<qint32>(e.designOffset, numbers + 8);
        qToBigEndian<qint32>(e.designSize, numbers + 12);
        qToBigEndian<double>(double(e.width), numbers + 16);
        qToBigEndian<double>(double(e.height), numbers + 24);
        record += RecordSize;
    }
    if (out.write(index) != index.size())
        return fail(artTr("The library file could not be written"));
    // The new file replaces this one after the return, and Windows does not normally let an open
    // file be replaced.
    old.close();
    return true;
}

bool ArtLibrary::create(const QString &path)
{
    m_error.clear();
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
    char header[8];
    // An empty library is just the header: the index starts right behind it, at 8, and holds 0
    // records.
    qToBigEndian<qint32>(8, header);
    qToBigEndian<qint32>(0, header + 4);
    // A new library chosen over an older file replaces it only once the header is on disk.
    QString reason;
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
    if (!SaveFileWriter::write(path, QByteArray(header, 8), &reason, &result)) {
        m_error = (result == SaveFileWriter::Write_NotOpened ? artTr("The file could not be created")
                                                             : artTr("The library file could not be written"))
                  + QStringLiteral(": ") + reason;
        return false;
    }
    storeModifiedTime();
    return true;
}

// Really opens the file, without truncating it, rather than trusting permission flags. The answer
// holds for this moment, so save can still fail after a true.
bool ArtLibrary::isWritable() const
{
    if (m_path.isEmpty())
        return false;
    QFile file(m_path);
    // ExistingOnly: a file another program removed is not made again by asking.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

// The index of the name, or the complement of the place where it would go, which is negative even
// for place 0. With A, C, E, looking for D ends with low at 2 and returns ~2, that is -3; applying
// ~ again gives 2, between C and E.
int ArtLibrary::indexOf(const QString &name) const
{
    int low = 0, high = int(m_entries.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = NaturalCompare(m_entries[size_t(mid)].name, name, false);
        if (c == 0)
            return mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return ~low;
}

// The pointer leads into m_entries, so adding, removing, renaming, saving or reloading may
// invalidate it.
const ArtEntry *ArtLibrary::entryAt(int index) const
{
    return index >= 0 && index < entryCount() ? &m_entries[size_t(index)] : nullptr;
}

int ArtLibrary::listIndex() const
{
    return indexOfPath(m_path);
}

bool ArtLibrary::readDesign(int index, QByteArray &design) const
{
    const ArtEntry *e = entryAt(index);
    // A graphic not yet saved has nothing in the file.
    if (!e || e->designOffset < 8)
        return false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(e->designOffset))
        return false;
    const QByteArray packed = file.read(e->designSize);
    if (packed.size() != e->designSize)
        return false;
    // Too short to hold the length prefix: counts as a design that was read and is empty.
    if (packed.size() < 4) {
        design.clear();
        return true;
    }
    const quint32 declared = qFromBigEndian<quint32>(packed.constData());
    // The declared length comes from the file, so it is limited before a buffer of that size is
    // allocated.
    if (declared > MaxDesignBytes)
        return false;
    design = inflateArtDesign(packed, declared);
    return true;
}

bool ArtLibrary::readThumbnail(int index, QByteArray &thumbnail) const
{
    const ArtEntry *e = entryAt(index);
    if (!e || e->thumbOffset < 8)
        return false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    thumbnail.clear();
    if (file.seek(e->thumbOffset))
        thumbnail = file.read(e->thumbSize);
    return true;
}

// Works on clones in a temporary document, so the shapes passed in stay with the caller. The
// result is held in memory, with both offsets 0, until save writes it; readDesign and
// readThumbnail return false for it until then.
bool ArtLibrary::addShapes(const QVector<Shape *> &shapes, const QString &name)
{
    if (shapes.isEmpty())
        return false;
    const int at = indexOf(name);
    if (at >= 0 || !isWritable())
        return false;
    ProjectDocument doc;
    ShapeCloneMap map;
    map.document = &doc;
    map.cloneAll(shapes, 0);
    map.relinkReferences();
    for (Shape *copy : qAsConst(map.copies))
        doc.addShape(copy, false);
    map.registerLinks();

    // Starting from a real box keeps the union from taking in the origin, as it could if it
    // started from an empty rectangle at 0,0.
    Rect2 bounds = shapes.first()->boundingBox();
    for (Shape *copy : qAsConst(map.copies))
        bounds.include(copy->boundingBox());

    QByteArray xml;
    xml.reserve(32768);
    {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::WriteOnly);
        doc.formatVersion = 1;
        ProjectFile::writeShapes(doc, &buffer, map.copies);
    }
    doc.renderThumbnail();

    ArtEntry entry;
    entry.name = name;
    PendingArtEntry pending;
    pending.name = name;
    pending.thumbnail = doc.thumbnail;
    // qCompress adds the length prefix that readDesign checks; -1 selects zlib's default level.
    pending.design = qCompress(xml, -1);
    entry.thumbSize = pending.thumbnail.size();
    entry.designSize = pending.design.size();
    entry.width = bounds.width;
    entry.height = bounds.height;
    m_entries.insert(m_entries.begin() + ~at, entry);
    insertPending(std::move(pending));
    map.unlinkCopies(true);
    return true;
}

// True means that the file was imported, not that a graphic was added: after a skip, name is left
// untouched. Saving the added graphic is left to the caller.
bool ArtLibrary::addFile(const QString &filePath, QString &name, const std::function<void()> &beforeAsking)
{
    if (!isWritable() || !artFileImporter())
        return false;
    Shape *imported = artFileImporter()(filePath);
    if (!imported)
        return false;
    QVector<Shape *> list;
    if (imported->type() == Shape::Kind_Group && !(GlobalPrefs && GlobalPrefs->groupImportedShapes)) {
        auto *group = static_cast<GroupShape *>(imported);
        // The group's transform is folded into each child, so the shapes keep their place and size
        // once the group is gone. The group has been emptied by the time it is deleted.
        while (Shape *child = group->firstChild()) {
            group->removeChild(child, false);
            child->setTransform(child->transform * group->transform);
            list.append(child);
        }
        delete group;
    } else {
        list.append(imported);
    }

    // An index record has room for NameUnits units, so a longer file name is cut here, before it
    // is compared with the existing names.
    QString candidate = QFileInfo(filePath).completeBaseName().left(NameUnits);
    auto *parent = qobject_cast<QWidget *>(CurrentMainWindow);
    for (;;) {
        if (indexOf(candidate) < 0) {
            addShapes(list, candidate);
            name = candidate;
            break;
        }
        if (beforeAsking)
            beforeAsking();
        const int answer = ShowWarningChoice(
            artTr("Name already in use"),
            artTr("That name is already in use.\nWould you like to skip this file, rename it, or replace the existing one?"),
            artTr("Skip", "skip importing this file"), artTr("Replace", "Replace the existing file"),
            artTr("Rename", "Rename the file being imported"), 0, parent);
        if (answer == 1) {
            // Replace: without a writable file nothing is removed; skip instead of asking again.
            if (!removeEntry(indexOf(candidate)))
                break;
            // With the old graphic removed the name is free, so the next pass finds no clash and
            // adds the new one under it.
            save();
            continue;
        }
        if (answer == 2) {
            AskArtName(parent, artTr("Enter new name", "enter a new name for the file being imported"),
                       artTr("Name:", "name prompt for the text entry box"), NameUnits, candidate);
            // The new name goes through the same clash test, so the question comes back if that
            // one is taken too.
            continue;
        }
        break; // Skip, or the box closed
    }
    // Reached from every way out of the loop. addShapes kept clones, so the imported shapes can go
    // whether or not they were added.
    qDeleteAll(list);
    return true;
}

// Changes memory only; the blobs stay in the file until save writes one without them.
bool ArtLibrary::removeEntry(int index)
{
    if (!entryAt(index) || !isWritable())
        return false;
    // The pending blobs are looked up by the entry's name, so this has to happen before the entry
    // is erased.
    const int p = pendingIndexOf(m_entries[size_t(index)].name);
    if (p >= 0)
        m_pending.erase(m_pending.begin() + p);
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool ArtLibrary::renameEntry(int index, const QString &newName, int *newIndex)
{
    if (!isWritable() || !entryAt(index))
        return false;
    const QString oldName = m_entries[size_t(index)].name;
    if (oldName == newName)
        return true;
    const int p = pendingIndexOf(oldName);
    // A change of letter case alone is made in place, without a search for a clash, and newIndex
    // is not written because the position stays the same.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
        m_entries[size_t(index)].name = newName;
        if (p >= 0)
            m_pending[size_t(p)].name = newName;
        return true;
    }
    const int found = indexOf(newName);
    if (found >= 0)
        return false;
    int at = ~found;
    ArtEntry entry = m_entries[size_t(index)];
    entry.name = newName;
    m_entries.erase(m_entries.begin() + index);
    // The place was found with the old entry still in the list, so it moves down by one if that
    // entry stood before it. In A, B, C, D, renaming A to Cx finds place 3; with A erased it
    // becomes 2, giving B, C, Cx, D.
    if (index < at)
        --at;
    m_entries.insert(m_entries.begin() + at, entry);
    // save matches blobs to entries by exact name, so the pending graphic has to be renamed and
    // moved along with its entry.
    if (p >= 0) {
        PendingArtEntry pending = std::move(m_pending[size_t(p)]);
        m_pending.erase(m_pending.begin() + p);
        pending.name = newName;
        insertPending(std::move(pending));
    }
    if (newIndex)
        *newIndex = at;
    return true;
}

qint64 ArtLibrary::pendingBytes() const
{
    // Starts from the number of pending graphics, so the result is above zero whenever one is
    // waiting, even if its blobs are empty.
    qint64 total = qint64(m_pending.size());
    for (const PendingArtEntry &p : m_pending)
        total += p.thumbnail.size() + p.design.size();
    return total;
}

// Compares names exactly, unlike indexOf, so an entry and its pending graphic must carry the very
// same spelling.
int ArtLibrary::pendingIndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_pending.size(); ++i)
        if (m_pending[i].name == name)
            return int(i);
    return -1;
}

void ArtLibrary::insertPending(PendingArtEntry pending)
{
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), pending,
                                     [](const PendingArtEntry &a, const PendingArtEntry &b) {
                                         return NaturalCompare(a.name, b.name, false) < 0;
                                     });
    m_pending.insert(at, std::move(pending));
}

void ArtLibrary::storeModifiedTime()
{
    m_modified = QFileInfo(m_path).lastModified();
}
