#pragma once

#include <functional>

class QByteArray;
class QSaveFile;
class QString;

// Replaces a file only once all of its new content is written. Qt 5's QSaveFile commits a file
// whose buffered tail failed to reach the disk (a file under its 16 KiB buffer is written only by
// that flush), so a full disk would pass for a saved file: here the flush is checked first.
class SaveFileWriter
{
public:
    enum Result { Write_Ok, Write_NotOpened, Write_Failed };
    // Fills the open file; false when it could not write all of it.
    using Fill = std::function<bool(QSaveFile &file)>;

    // The file at path is left as it was unless true comes back; error then gets the file's
    // reason, and result tells a file that could not be created from one that could not be written.
    static bool write(const QString &path, const Fill &fill, QString *error = nullptr, Result *result = nullptr);
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                      Result *result = nullptr);
};
