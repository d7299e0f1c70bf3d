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
    QString reason;
    if (SaveFileWriter::write(path, [&](QSaveFile &file) { return exportShapes(shapes, &file); }, &reason))
        return true;
    if (error)
        *error = !reason.isEmpty() ? reason : QCoreApplication::translate("Translator", "Nothing could be exported.");
    return false;
}
