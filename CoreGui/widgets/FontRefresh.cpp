/*
 * Registers a font from the program's resources with Qt and unregisters it at once; a missing or
 * empty resource ends the call without effect.
 */
#include "FontRefresh.h"

#include <QFile>
#include <QFontDatabase>

void RefreshFontDatabase()
{
    QFile font(QStringLiteral(":/res/fonts/GarbageFont.ttf"));
    if (!font.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = font.readAll();
    if (bytes.isEmpty())
        return;
    // The id is -1 when Qt cannot load the data, and then there is nothing to remove.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}
