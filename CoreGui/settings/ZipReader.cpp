/*
 * Opens a zip archive from a path or from bytes in memory and lets callers look up, read, compare
 * or extract single members. Both constructors leave archive null when opening fails; locate then
 * answers -1, so the member methods report failure without testing the handle themselves. Reading,
 * comparing and extracting share one chunk loop and differ in the sink they hand it and in the
 * limit.
 */
#include "ZipReader.h"

#include "SaveFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <functional>

namespace {

constexpr qint64 ZipReaderChunk = 65536;

// Streams the member in chunks; stops with false on a read error or past limit.
bool StreamZipMember(zip *archive, qint64 index, qint64 limit,
                     const std::function<bool(const char *, qint64)> &sink)
{
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    QByteArray chunk(int(ZipReaderChunk), Qt::Uninitialized);
    qint64 total = 0;
    bool good = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0) {
            good = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        // The total is checked before the sink sees the chunk, so a sink never gets more than
        // limit bytes. With a limit of 100000 a first chunk of 65536 passes; a second full one
        // makes 131072 and ends the loop.
        if (total > limit || !sink(chunk.constData(), n)) {
            good = false;
            break;
        }
    }
    // A checksum mismatch shows only at the end.
    if (zip_fclose(file) != 0)
        good = false;
    return good;
}

} // namespace

ZipReader::ZipReader(const QString &path)
{
    // A pipe or a device would block the reader for good.
    if (!QFileInfo(path).isFile())
        return;
    int code = 0;
    archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
}

ZipReader::ZipReader(const QByteArray &bytes, int) : memory(bytes)
{
    // libzip takes no bytes for an empty archive; a bundle is never that.
    if (memory.isEmpty())
        return;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves the bytes in our ownership: libzip reads them straight from memory, which must
    // stay unchanged while the archive is open.
    zip_source_t *source = zip_source_buffer_create(memory.constData(), zip_uint64_t(memory.size()), 0, &err);
    if (source) {
        archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
        // An opened archive owns the source; after a failed open it is still ours to free.
        if (!archive)
            zip_source_free(source);
    }
    zip_error_fini(&err);
}

ZipReader::~ZipReader()
{
    if (archive)
        zip_discard(archive);
}

qint64 ZipReader::locate(const QString &memberName) const
{
    if (!archive || memberName.isEmpty())
        return -1;
    // libzip also answers -1 for a name it does not find, so callers need only test for a negative
    // index.
    return zip_name_locate(archive, memberName.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool ZipReader::hasMember(const QString &memberName) const
{
    return locate(memberName) >= 0;
}

QByteArray ZipReader::readMember(const QString &memberName, qint64 limit, bool *ok) const
{
    // Cleared first, so that each early return below reports a failure.
    if (ok)
        *ok = false;
    const qint64 index = locate(memberName);
    if (index < 0)
        return QByteArray();
    QByteArray bytes;
    const bool good = StreamZipMember(archive, index, limit, [&](const char *data, qint64 n) {
        bytes.append(data, int(n));
        return true;
    });
    if (!good)
        return QByteArray();
    if (ok)
        *ok = true;
    return bytes;
}

bool ZipReader::sameContent(const QString &memberName, const QString &filePath) const
{
    const qint64 index = locate(memberName);
    const QFileInfo info(filePath);
    if (index < 0 || !info.isFile())
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    // Comparing the sizes first settles most differences without inflating anything.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || zip_uint64_t(info.size()) != st.size)
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool same = true;
    const bool good = StreamZipMember(archive, index, info.size(), [&](const char *data, qint64 n) {
        const QByteArray disk = file.read(n);
        same = disk.size() == n && memcmp(disk.constData(), data, size_t(n)) == 0;
        return same;
    });
    // A checksum mismatch makes good false even when the bytes matched. The atEnd test catches a
    // file that grew after its size was taken.
    return good && same && file.atEnd();
}

bool ZipReader::extractTo(const QString &memberName, const QString &filePath, qint64 limit) const
{
    const qint64 index = locate(memberName);
    if (index < 0 || QFileInfo(filePath).isSymLink())
        return false;
    return SaveFileWriter::write(filePath, [&](QSaveFile &out) {
               // A short write makes the sink return false, which ends the inflating and hands the
               // failure to the writer.
               return StreamZipMember(archive, index, limit,
                                      [&](const char *data, qint64 n) { return out.write(data, n) == n; });
           });
}
