#include "Translator.h"

#include "SaveFileWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

Shape *Translator::importShapes(const char *, qint64)
{
    return nullptr;
}

bool Translator::exportShapes(const QVector<Shape *> &, QIODevice *)
{
    return false;
}

bool Translator::exportToFile(const QVector<Shape *> &shapes, const QString &path, QString *error)
{
    bool declined = false;
    const auto exportAll = [&](QSaveFile &file) {
        if (exportShapes(shapes, &file))
            return true;
        declined = file.error() == QFileDevice::NoError;
        return false;
    };
    QString reason;
    if (SaveFileWriter::write(path, exportAll, &reason))
        return true;
    if (error)
        *error = declined ? QCoreApplication::translate("Translator", "Nothing could be exported.") : reason;
    return false;
}
