/*
 * Asks Qt for the writable download location of the platform.
 */
#include "NestHost.h"

#include <QStandardPaths>

QString NestHost::downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}
