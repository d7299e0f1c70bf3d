/*
 * Supplies what a format inherits when it does not import or export, and the one export to a path
 * that formats share. That export hands SaveFileWriter a callback, which calls the virtual
 * exportShapes with the opened file.
 */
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
        // A false result without a file error means the format itself gave nothing, so the fixed
        // message is shown. After a device error, or a failure outside this callback, the writer's
        // own reason is reported.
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

QString Translator::pastClipNote(int shapes)
{
    // Two whole sentences, so that each can be translated with its own grammar.
    return shapes == 1 ? QCoreApplication::translate("File_Import", "One shape reaches past the clip that would hide "
                                                                    "part of it: clips are not applied, so it was "
                                                                    "imported whole.")
                       : QCoreApplication::translate("File_Import", "%1 shapes reach past the clip that would hide "
                                                                    "part of them: clips are not applied, so they "
                                                                    "were imported whole.")
                             .arg(shapes);
}
