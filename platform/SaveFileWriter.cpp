#include "SaveFileWriter.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace {

bool fail(const QSaveFile &file, SaveFileWriter::Result why, QString *error, SaveFileWriter::Result *result)
{
    if (error)
        *error = file.errorString();
    if (result)
        *result = why;
    return false;
}

// A short write leaves no reason (Qt keeps one only for a write that wrote nothing), so the rest
// is tried again: it is then written, or it fails with the system's reason (a full disk).
bool flushAll(QSaveFile &file)
{
    for (qint64 left = file.bytesToWrite(); !file.flush();) {
        const qint64 now = file.bytesToWrite();
        if (now == 0 || now >= left)
            return false;
        left = now;
    }
    return true;
}

} // namespace

bool SaveFileWriter::write(const QString &path, const Fill &fill, QString *error, Result *result)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, Write_NotOpened, error, result);
    // A failed flush leaves no mark that commit() would see; the unfinished copy goes with the
    // object.
    if (!fill(file) || !flushAll(file) || !file.commit()) {
        fail(file, Write_Failed, error, result);
        // After the reason is taken: cancelling puts its own text in its place.
        file.cancelWriting();
        return false;
    }
    if (error)
        error->clear();
    if (result)
        *result = Write_Ok;
    return true;
}

bool SaveFileWriter::write(const QString &path, const QByteArray &bytes, QString *error, Result *result)
{
    return write(path, [&bytes](QSaveFile &file) { return file.write(bytes) == bytes.size(); }, error, result);
}
