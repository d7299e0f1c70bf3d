#include "SaveFileWriter.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>

namespace {

// A write that stops part way (the disk fills after some of the bytes, or a buffer flush within a
// write does) leaves Qt with no reason, "Unknown error": the system's, errno of the call that
// failed, is taken here as the write returns.
class ReasonedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;
    QString reason() const { return m_reason.isEmpty() ? errorString() : m_reason; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, len);
        const int code = errno;
        if (written != len && code != 0 && m_reason.isEmpty())
            m_reason = QString::fromLocal8Bit(std::strerror(code));
        return written;
    }

private:
    QString m_reason;
};

bool fail(const ReasonedSaveFile &file, SaveFileWriter::Result why, QString *error, SaveFileWriter::Result *result)
{
    if (error)
        *error = file.reason();
    if (result)
        *result = why;
    return false;
}

// A short write leaves no reason (Qt keeps one only for a write that wrote nothing), so the rest
// is tried again: it is then written, or it fails with the system's reason (a full disk).
bool flushAll(ReasonedSaveFile &file)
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
    ReasonedSaveFile file(path);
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
