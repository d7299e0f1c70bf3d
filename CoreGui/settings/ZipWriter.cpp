/*
 * Gathers members from bytes or files into a libzip archive that is written only by close. Members
 * can be added while state is 1; close and discard both end that for good. The destructor closes
 * an archive that is still open, so a caller who wants no file must call discard first.
 */
#include "ZipWriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

ZipWriter::ZipWriter(const QString &fileName) : fileName(fileName)
{
    // libzip creates the file only when closing; a folder that is missing fails here already.
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (!folder.isDir() || !folder.isWritable() || QFileInfo(fileName).isDir()) {
        error = QStringLiteral("cannot create a file in %1").arg(folder.filePath());
        qDebug() << "zip file" << fileName << "failed to open";
        return;
    }
    int code = 0;
    archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive) {
        state = 1;
        return;
    }
    // zip_open reports a failure as a bare number; the error object is needed only to turn it into
    // text.
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    error = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    qDebug() << "zip file" << fileName << "failed to open";
}

ZipWriter::~ZipWriter()
{
    if (state == 1)
        close();
}

bool ZipWriter::addSource(const QString &memberName, const QByteArray &bytes)
{
    // The source keeps a plain pointer to these bytes, so the list must hold them until the
    // archive is closed or discarded.
    buffers.append(bytes);
    const QByteArray &kept = buffers.last();
    zip_source_t *source = zip_source_buffer(archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(archive, memberName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // The archive takes over the source only when adding succeeds; otherwise it has to be freed
    // here.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) == 0;
}

bool ZipWriter::addData(const QString &memberName, const QByteArray &bytes)
{
    if (state != 1)
        return false;
    if (addSource(memberName, bytes))
        return true;
    failed.append(memberName);
    return false;
}

bool ZipWriter::addFile(const QString &memberName, const QString &sourcePath)
{
    if (state != 1)
        return false;
    // Read now: a file that vanishes before closing would otherwise fail the whole archive.
    QFile file(sourcePath);
    if (QFileInfo(sourcePath).isFile() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError && addSource(memberName, bytes))
            return true;
    }
    failed.append(memberName);
    return false;
}

bool ZipWriter::close()
{
    // A repeated call gives the earlier outcome: true after a good close, false after a failed one
    // or when the constructor set error.
    if (state != 1)
        return state == 0 && archive == nullptr && error.isEmpty();
    if (zip_close(archive) == 0) {
        archive = nullptr;
        state = 0;
        buffers.clear();
        return true;
    }
    // The text belongs to the archive, so it is copied before zip_discard frees it.
    error = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    archive = nullptr;
    state = 2;
    buffers.clear();
    qDebug() << "zip file" << fileName << "failed to close";
    return false;
}

void ZipWriter::discard()
{
    if (state == 1)
        zip_discard(archive);
    archive = nullptr;
    state = 0;
    buffers.clear();
}
