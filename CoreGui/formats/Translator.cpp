#include "Translator.h"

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!exportShapes(shapes, &file)) {
        file.cancelWriting();
        if (error)
            *error = file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QCoreApplication::translate("Translator", "Nothing could be exported.");
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
